// Comma-separated text as the demo seed and the zip code list are written: a header line, then
// one record per line; a field may be quoted ("a, b" or "say ""hi""") to hold commas or quotes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The fields of one line; nullopt when a quoted field is not closed.
std::optional<std::vector<std::string>> parseCsvLine(std::string_view line);

struct CsvFile {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Reads a whole file. Blank lines are skipped; a line whose field count differs from the
// header's, or that does not parse, is an error naming the file and line.
std::optional<CsvFile> readCsv(const std::filesystem::path& file, std::string& error);

}  // namespace host
