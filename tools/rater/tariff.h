// A tariff edition: base rates per hundredweight by lane, freight class and weight break.
//
// An edition is a folder of three plain-text files (see README.md beside this file):
//   edition.txt  name, year, month and release of the edition
//   rates.txt    rate scales: for each scale and class, one rate per weight break
//   lanes.txt    origin and destination zip ranges -> rate scale and absolute minimum charge
// Loading compiles the text into a compact index (index.bin in the same folder) that a fresh
// process maps and searches without parsing; the index is rebuilt when a text file changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rater {

struct Edition {
  std::string name;  // "MARS 500"
  int year = 0;
  int month = 0;
  int release = 0;
};

// The folder of an edition inside the rate directory: the name without blanks, year and month,
// release: "MARS500-200604-R03".
std::string editionFolderName(const Edition& e);
// Appends value as "%0*d" would (zero-padded to width).
void appendPadded(std::string& out, int value, int width);
// Tariff names are letters, digits, blanks, "-" and "_" (they become part of a folder name).
bool validTariffName(std::string_view name);

inline constexpr const char* kEditionFile = "edition.txt";
inline constexpr const char* kRatesFile = "rates.txt";
inline constexpr const char* kLanesFile = "lanes.txt";
inline constexpr const char* kIndexFile = "index.bin";

// A tariff file that cannot be used. line() is 0 when the fault is not on one line.
class TariffError : public std::runtime_error {
 public:
  TariffError(std::string file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

struct ZipRange {
  uint32_t lo = 0;
  uint32_t hi = 99999;
};
// "*", a zip or zip prefix of 1-5 digits ("441"), or a range of two prefixes of one length
// ("430-458", "44100-44199").
std::optional<ZipRange> parseZipRange(std::string_view text);

struct LaneMatch {
  uint32_t scale = 0;
  int64_t minimumCents = 0;  // absolute minimum charge of the lane, 0 = none
  uint32_t line = 0;         // line of lanes.txt the lane was read from
};

class Tariff {
 public:
  enum class IndexUse {
    ReadWrite,  // map a fresh index; otherwise parse the text and write the index
    ReadOnly,   // map a fresh index; otherwise parse the text, write nothing
    None,       // parse the text, ignore any index
  };

  // Throws TariffError (with the file and line) for a missing or bad file.
  static Tariff open(const std::filesystem::path& folder, IndexUse use = IndexUse::ReadWrite);

  const Edition& edition() const { return edition_; }
  // The lane that rates a shipment between two five-digit zips (as numbers): among the lanes
  // covering both, the narrowest origin range, then the narrowest destination range, then the
  // first in the file.
  std::optional<LaneMatch> findLane(uint32_t originZip, uint32_t destZip) const;
  // Rate in cents per hundredweight of a scale for a class index and break index.
  int64_t rateCents(uint32_t scale, int freightClass, int weightBreak) const;

  size_t laneCount() const;
  size_t scaleCount() const;
  // Whether this edition was mapped from its index rather than parsed from text.
  bool mapped() const { return mapped_; }

 private:
  struct Storage;
  std::shared_ptr<const Storage> storage_;
  Edition edition_;
  bool mapped_ = false;
  const uint8_t* base_ = nullptr;
  size_t size_ = 0;
};

// Parses an edition folder and writes its index; throws TariffError, or std::runtime_error
// when the index cannot be written.
void writeIndex(const std::filesystem::path& folder);

}  // namespace rater
