// Freight classes and weight breaks the rater prices by.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rater {

constexpr int kClassCount = 18;
constexpr std::array<std::string_view, kClassCount> kClassNames = {"50",  "55",   "60",  "65",  "70",  "77.5",
                                                                   "85",  "92.5", "100", "110", "125", "150",
                                                                   "175", "200",  "250", "300", "400", "500"};

// Index into kClassNames of an exact class name ("77.5", not "77" or "77.50").
inline std::optional<int> classIndex(std::string_view name) {
  for (int i = 0; i < kClassCount; ++i)
    if (kClassNames[i] == name) return i;
  return std::nullopt;
}

// Weight breaks in pounds: a shipment is rated at the heaviest break not above its weight.
constexpr int kBreakCount = 9;
constexpr std::array<int64_t, kBreakCount> kBreakPounds = {0,     500,   1000,  2000, 5000,
                                                           10000, 20000, 30000, 40000};
// Column headings of the tariff files: L5C is "under 500", M5C "500 and over", M1M "1,000 and over" ...
constexpr std::array<std::string_view, kBreakCount> kBreakNames = {"L5C",  "M5C",  "M1M",  "M2M", "M5M",
                                                                   "M10M", "M20M", "M30M", "M40M"};

// Break index for a weight in hundredths of a pound.
inline int breakIndex(int64_t weightHundredths) {
  int b = 0;
  for (int i = 1; i < kBreakCount; ++i)
    if (weightHundredths >= kBreakPounds[i] * 100) b = i;
  return b;
}

}  // namespace rater
