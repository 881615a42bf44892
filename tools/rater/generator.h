// Builds a realistic tariff edition from zip code coordinates, for demos and benchmarks.
//
// Lanes join 3-digit zip prefixes (each placed at the mean of its zips' coordinates). The road
// distance between two prefixes (great-circle miles x 1.2) picks a mileage block (50 miles wide
// up to 500, 100 up to 1,000, 250 beyond); each block is a rate scale whose class-100
// under-500-lb rate grows with distance. Classes scale that rate by the usual class ratios
// (class 50 at 0.56 of class 100 ... class 500 at 4.48), heavier breaks discount it (500 lb 22%
// off ... 40,000 lb 83% off), and each lane has an absolute minimum charge that grows with
// distance. Neighbouring destination prefixes in one block share a lane line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/rater/tariff.h"
#include "tools/rater/zipcodes.h"

namespace rater {

struct GeneratorOptions {
  Edition edition{"MARS 500", 2025, 1, 1};
  // Only the contiguous states and DC: freight to Alaska, Hawaii and the territories does not
  // move by road at these rates.
  bool contiguousOnly = true;
};

struct GeneratedEdition {
  std::filesystem::path folder;
  size_t prefixes = 0;
  size_t lanes = 0;
  size_t scales = 0;
};

// Writes the edition folder into rateDir (replacing its files) and its index.
GeneratedEdition generateEdition(const std::vector<ZipCode>& zips, const GeneratorOptions& options,
                                 const std::filesystem::path& rateDir);

}  // namespace rater
