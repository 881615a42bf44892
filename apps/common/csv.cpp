/*
 * Splits comma-separated lines into fields, honouring double-quoted fields with doubled quotes
 * inside, and reads whole files into a header and rows of equal width. readCsv feeds each
 * non-blank line to parseCsvLine, takes the first as the header and checks every later row against
 * its field count.
 */
#include "apps/common/csv.h"

#include <fstream>

namespace host {

std::optional<std::vector<std::string>> parseCsvLine(std::string_view line) {
  // A trailing CR from CRLF files is dropped before splitting, so it never ends up in the last
  // field.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  // An unclosed quote makes the whole line invalid rather than running to its end.
  if (quoted) return std::nullopt;
  // The last field is always added, so an empty line gives one empty field and "a," gives two
  // fields.
  fields.push_back(std::move(field));
  return fields;
}

std::optional<CsvFile> readCsv(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  CsvFile out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank lines still advance the line number, so error messages name the real line in the file.
    if (line.empty() || line == "\r") continue;
    auto fields = parseCsvLine(line);
    if (!fields) {
      error = file.string() + ":" + std::to_string(number) + ": a quoted field is not closed";
      return std::nullopt;
    }
    // The first non-blank line becomes the header, and every later line must match its field
    // count.
    if (out.header.empty()) {
      out.header = std::move(*fields);
      continue;
    }
    if (fields->size() != out.header.size()) {
      error = file.string() + ":" + std::to_string(number) + ": " + std::to_string(fields->size()) +
              " fields where the header has " + std::to_string(out.header.size());
      return std::nullopt;
    }
    out.rows.push_back(std::move(*fields));
  }
  // A file with only blank lines has no header and is an error.
  if (out.header.empty()) {
    error = file.string() + " is empty";
    return std::nullopt;
  }
  return out;
}

}  // namespace host
