/*
 * Generates a tariff edition folder from a list of zip codes. generateEdition groups zips into
 * prefixes by zip / 100, each placed at its zips' mean coordinates. It measures every
 * origin-destination pair with roadMiles, maps the distance to a mileage block with bandOf, and
 * compresses each origin's destinations into prefix ranges. Rates and minimums depend only on a
 * block's midpoint, through integer formulas. The edition, rates and lanes texts are written after
 * the old index is removed, and the index is rebuilt last.
 */
#include "tools/rater/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "tools/rater/freight.h"

namespace rater {
namespace {

namespace fs = std::filesystem;

// A 500-mile great-circle distance counts as 600 road miles, which falls in block D0600.
constexpr double kRoadFactor = 1.2;  // road miles per great-circle mile
// Class ratios to class 100, in thousandths.
constexpr int kClassPermille[kClassCount] = {560,  600,  640,  680,  730,  780,  840,  910,  1000,
                                             1100, 1250, 1480, 1720, 1960, 2400, 2860, 3680, 4480};
// Share of the under-500 rate paid at each break, in thousandths.
constexpr int kBreakPermille[kBreakCount] = {1000, 780, 660, 550, 420, 300, 240, 200, 170};

// Consulted only when contiguousOnly is set; zips with any other state code are skipped before
// grouping.
const std::set<std::string> kContiguous = {
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "ID", "IL", "IN", "IA", "KS", "KY", "LA",
    "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH",
    "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

struct Prefix {
  uint32_t number;
  double latitude, longitude;
};

// Haversine distance on a sphere of radius 3958.8 miles. min(1.0, ...) keeps asin's argument in
// range when rounding pushes the square root slightly above 1.
double roadMiles(const Prefix& a, const Prefix& b) {
  constexpr double kEarthMiles = 3958.8, kRad = 3.14159265358979323846 / 180.0;
  double dLat = (b.latitude - a.latitude) * kRad, dLon = (b.longitude - a.longitude) * kRad;
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRad) *
                                                           std::cos(b.latitude * kRad) * std::sin(dLon / 2) *
                                                           std::sin(dLon / 2);
  return 2 * kEarthMiles * std::asin(std::min(1.0, std::sqrt(h))) * kRoadFactor;
}

// Mileage blocks widen with distance, as tariffs have them: 50 miles up to 500, 100 miles up
// to 1,000, 250 miles beyond. A block is named by its upper bound.
std::vector<int> blockBounds() {
  // Yields 27 bounds: ten from 50 to 500, five from 600 to 1000 and twelve from 1250 to 4000.
  std::vector<int> b;
  for (int m = 50; m <= 500; m += 50) b.push_back(m);
  for (int m = 600; m <= 1000; m += 100) b.push_back(m);
  for (int m = 1250; m <= 4000; m += 250) b.push_back(m);
  return b;
}
const std::vector<int> kBlocks = blockBounds();

// Index of the block holding a distance; the last block takes anything farther.
int bandOf(double miles) {
  // A distance equal to a bound belongs to that block: 500 miles is block 500, 501 miles block
  // 600.
  for (size_t i = 0; i < kBlocks.size(); ++i)
    if (miles <= kBlocks[i]) return static_cast<int>(i);
  return static_cast<int>(kBlocks.size() - 1);
}
int64_t bandMidMiles(int band) {
  // Block 0 spans 0 to 50, so its midpoint is 25. Block 600 spans 500 to 600, so its midpoint is
  // 550.
  return (int64_t{band == 0 ? 0 : kBlocks[band - 1]} + kBlocks[band]) / 2;
}

// Integer arithmetic throughout so that the files are the same on every machine.
int64_t baseCents(int band) {
  // The +5 before /10 rounds 5.2 cents a mile to the nearest cent: midpoint 550 gives 4200 + 28605
  // / 10 = 7060 cents.
  return 4200 + (52 * bandMidMiles(band) + 5) / 10;
}  // $42 + 5.2 cents a mile
int64_t rateCents(int band, int cls, int brk) {
  int64_t scaled = baseCents(band) * kClassPermille[cls] * kBreakPermille[brk];
  // Two permille factors leave the product in millionths of a cent, and adding half a million
  // rounds it to the cent: 7060 x 560 x 780 = 3,083,808,000, which gives 3084 cents for class 50
  // at M5C.
  return (scaled + 500000) / 1000000;
}
int64_t minimumCents(int band) {
  // Dividing by 100 before multiplying drops the cents: midpoint 550 gives 1650 / 100 x 100 =
  // 1600, for 11100 cents in all.
  return 9500 + (3 * bandMidMiles(band) / 100) * 100;
}  // whole dollars

std::string money(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

std::string scaleName(int band) {
  char text[16];
  // Zero-padded to four digits, so block 600 is D0600 in both the rates file and the lanes file.
  std::snprintf(text, sizeof text, "D%04d", kBlocks[band]);
  return text;
}

std::string prefixRange(uint32_t lo, uint32_t hi) {
  char text[16];
  // Prefixes print as three digits with leading zeros (5 is "005"), and a range prints as "lo-hi".
  if (lo == hi)
    std::snprintf(text, sizeof text, "%03u", lo);
  else
    std::snprintf(text, sizeof text, "%03u-%03u", lo, hi);
  return text;
}

void writeText(const fs::path& file, const std::string& text) {
  // Binary mode keeps line ends as \n. Checking the stream after close also catches a write that
  // fails when the buffer is flushed.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace

GeneratedEdition generateEdition(const std::vector<ZipCode>& zips, const GeneratorOptions& options,
                                 const fs::path& rateDir) {
  // Checked before any file is touched, so a bad name leaves rateDir unchanged.
  if (!validTariffName(options.edition.name)) throw std::invalid_argument("bad tariff name");
  struct Sum {
    double lat = 0, lon = 0;
    int n = 0;
  };
  std::map<uint32_t, Sum> sums;
  for (const ZipCode& z : zips) {
    if (options.contiguousOnly && !kContiguous.count(z.state)) continue;
    // Zips sharing zip / 100 form one prefix, so 94107 and 94110 both fall under 941. The std::map
    // keeps prefixes in ascending order, and the range merging below relies on that order.
    Sum& s = sums[z.zip / 100];
    s.lat += z.latitude;
    s.lon += z.longitude;
    ++s.n;
  }
  // Also reached when contiguousOnly filters out every zip.
  if (sums.empty()) throw std::invalid_argument("no zip codes to build lanes from");
  std::vector<Prefix> prefixes;
  for (const auto& [number, s] : sums) prefixes.push_back({number, s.lat / s.n, s.lon / s.n});

  // One row per origin: destination prefix ranges with their band.
  struct Cell {
    uint32_t lo, hi;
    int band;
    bool operator==(const Cell&) const = default;
  };
  std::vector<std::vector<Cell>> rows(prefixes.size());
  std::set<int> bands;
  for (size_t o = 0; o < prefixes.size(); ++o) {
    for (size_t d = 0; d < prefixes.size(); ++d) {
      int band = bandOf(roadMiles(prefixes[o], prefixes[d]));
      // Only blocks some pair uses end up in bands, so the rates file lists just those scales, in
      // ascending order.
      bands.insert(band);
      auto& row = rows[o];
      // A destination extends the previous cell only when it is the next prefix number and falls
      // in the same block. A gap in the numbering, such as 005 followed by 010, starts a new cell
      // even at the same distance. Each row includes its own origin at distance 0, in block 50.
      if (!row.empty() && row.back().band == band && row.back().hi + 1 == prefixes[d].number)
        row.back().hi = prefixes[d].number;
      else
        row.push_back({prefixes[d].number, prefixes[d].number, band});
    }
  }

  GeneratedEdition out;
  out.prefixes = prefixes.size();
  out.scales = bands.size();
  out.folder = rateDir / editionFolderName(options.edition);
  // An existing folder is kept; writeText truncates each file in it.
  fs::create_directories(out.folder);

  char head[160];
  std::snprintf(head, sizeof head, "name     %s\nyear     %04d\nmonth    %02d\nrelease  %02d\n",
                options.edition.name.c_str(), options.edition.year, options.edition.month,
                options.edition.release);
  std::string edition = "# Tariff edition (generated from zip code coordinates)\n" + std::string(head) +
                        "title    LTL base rates by mileage block between " +
                        std::to_string(prefixes.size()) + " zip prefixes\n";

  std::string rates =
      "# Rates per hundredweight (dollars per 100 lb) by scale, class and weight break.\n"
      "# Scale Dnnnn: road distance up to nnnn miles.\n"
      "# scale class     L5C     M5C     M1M     M2M     M5M    M10M    M20M    M30M    M40M\n";
  // Each used block gets eighteen class lines, each with the nine break rates in dollars,
  // right-aligned under the heading.
  for (int band : bands) {
    for (int c = 0; c < kClassCount; ++c) {
      char text[32];
      std::snprintf(text, sizeof text, "%-6s %-5s", scaleName(band).c_str(),
                    std::string(kClassNames[c]).c_str());
      rates += text;
      for (int b = 0; b < kBreakCount; ++b) {
        std::snprintf(text, sizeof text, " %7s", money(rateCents(band, c, b)).c_str());
        rates += text;
      }
      rates += "\n";
    }
  }

  std::string lanes =
      "# Lanes: origin and destination zip prefix or prefix range, rate scale, absolute minimum charge.\n"
      "# origin   destination  scale  minimum\n";
  for (size_t o = 0; o < prefixes.size();) {
    // Neighbouring origins with the same row share lane lines.
    size_t last = o;
    // Origins merge only while their prefix numbers stay consecutive and their whole rows compare
    // equal through Cell's defaulted ==. o then jumps past the merged run.
    while (last + 1 < prefixes.size() && prefixes[last + 1].number == prefixes[last].number + 1 &&
           rows[last + 1] == rows[o])
      ++last;
    std::string origin = prefixRange(prefixes[o].number, prefixes[last].number);
    for (const Cell& cell : rows[o]) {
      char text[96];
      std::snprintf(text, sizeof text, "%-10s %-12s %-6s %9s\n", origin.c_str(),
                    prefixRange(cell.lo, cell.hi).c_str(), scaleName(cell.band).c_str(),
                    money(minimumCents(cell.band)).c_str());
      lanes += text;
      // Counts lane lines written, not origin-destination pairs.
      ++out.lanes;
    }
    o = last + 1;
  }

  // The index goes first out of date, then the text, then the index again: a reader never
  // pairs new text with an old index.
  std::error_code ec;
  // The error_code overload lets a missing index pass without throwing.
  fs::remove(out.folder / kIndexFile, ec);
  writeText(out.folder / kEditionFile, edition);
  writeText(out.folder / kRatesFile, rates);
  writeText(out.folder / kLanesFile, lanes);
  writeIndex(out.folder);
  return out;
}

}  // namespace rater
