/*
 * Reads the zip code CSV into ZipCode records, one per data line, stopping at the first bad line
 * with a runtime_error that names the file and its 1-based line number. The header line must match
 * exactly. A trailing CR is dropped first, so CRLF files read the same, and blank lines after the
 * header are skipped.
 */
#include "tools/rater/zipcodes.h"

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace rater {

std::vector<ZipCode> readZipCodes(const std::filesystem::path& csv) {
  std::ifstream in(csv);
  if (!in) throw std::runtime_error(csv.string() + ": cannot be read");
  std::vector<ZipCode> out;
  std::string line;
  int number = 0;
  // The message uses the current line count, so it points at the line being parsed when the check
  // fails.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(csv.string() + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != "zip,state,city,longitude,latitude")
        fail("expected the header zip,state,city,longitude,latitude");
      continue;
    }
    if (line.empty()) continue;
    std::string_view rest = line;
    std::string_view f[5];
    for (int i = 0; i < 5; ++i) {
      size_t comma = rest.find(',');
      // Exactly five fields: the first four must end at a comma and the last must not, so both
      // "a,b,c,d" and "a,b,c,d,e,f" fail. Fields are not unquoted, so a quoted city holding a
      // comma fails too.
      if ((comma == std::string_view::npos) != (i == 4)) fail("expected 5 comma-separated fields");
      f[i] = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    ZipCode z;
    // The field must be five characters that all parse as digits. A leading zero is kept only as a
    // numeric value, so "01001" becomes 1001.
    if (f[0].size() != 5 || std::from_chars(f[0].data(), f[0].data() + 5, z.zip).ptr != f[0].data() + 5)
      fail("zip \"" + std::string(f[0]) + "\" is not 5 digits");
    z.state = std::string(f[1]);
    z.city = std::string(f[2]);
    auto number_of = [&](std::string_view s, double& v, double lo, double hi) {
      // The whole field must parse as a double and lie inside the inclusive range. A leading blank
      // or "+" stops the parse at the first character and fails.
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        fail("coordinate \"" + std::string(s) + "\" is not a number from " + std::to_string(lo) + " to " +
             std::to_string(hi));
    };
    number_of(f[3], z.longitude, -180, 180);
    number_of(f[4], z.latitude, -90, 90);
    out.push_back(std::move(z));
  }
  return out;
}

}  // namespace rater
