// The zip code reference file (data/zipcodes/zipcodes.csv): a header line, then
// zip,state,city,longitude,latitude per line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rater {

struct ZipCode {
  uint32_t zip = 0;
  std::string state;
  std::string city;
  double longitude = 0;
  double latitude = 0;
};

// Throws std::runtime_error naming the file and line of the first bad line.
std::vector<ZipCode> readZipCodes(const std::filesystem::path& csv);

}  // namespace rater
