// tariffgen --zipcodes CSV --rates DIR [--name NAME] [--year YYYY] [--month MM] [--release RR] [--all-states]
//
// Builds a tariff edition folder in the rate directory DIR from zip code coordinates.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/rater/generator.h"

namespace {
// Prints the accepted flags to standard error; callers return its 2 as the exit status for a
// malformed command line, distinct from the 1 used when generation fails.
int usage() {
  std::cerr << "usage: tariffgen --zipcodes CSV --rates DIR [--name NAME] [--year YYYY] [--month MM]\n"
               "                 [--release RR] [--all-states]\n"
               "Writes a generated tariff edition (edition.txt, rates.txt, lanes.txt, index) into DIR.\n";
  return 2;
}

// Accepts only a whole decimal integer within lo..hi. An empty text, trailing characters such as
// "12x", or a value outside the range return false and leave out untouched; for example "13" for
// --month fails and "06" succeeds as 6.
bool number(const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string csv, dir;
  rater::GeneratorOptions options;
  // Every flag except --all-states consumes the next argument, so a value-taking or unknown flag
  // in the last position ends the run with usage.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--all-states") {
      options.contiguousOnly = false;
    } else if (!hasValue) {
      return usage();
    } else if (a == "--zipcodes") {
      csv = argv[++i];
    } else if (a == "--rates") {
      dir = argv[++i];
    } else if (a == "--name") {
      options.edition.name = argv[++i];
    } else if (a == "--year") {
      if (!number(argv[++i], 1900, 2999, options.edition.year)) return usage();
    } else if (a == "--month") {
      if (!number(argv[++i], 1, 12, options.edition.month)) return usage();
    } else if (a == "--release") {
      if (!number(argv[++i], 1, 99, options.edition.release)) return usage();
    } else {
      return usage();
    }
  }
  if (csv.empty() || dir.empty()) return usage();
  // The name is checked before the zip code file is read, so a bad name costs no reading or
  // writing.
  if (!rater::validTariffName(options.edition.name)) {
    std::cerr << "tariffgen: the name must be letters, digits, blanks, \"-\" or \"_\"\n";
    return 2;
  }
  try {
    // Any exception from reading the CSV, generating the edition or writing its files lands in the
    // catch below and gives exit status 1.
    auto g = rater::generateEdition(rater::readZipCodes(csv), options, dir);
    std::cout << g.folder.string() << ": " << g.prefixes << " zip prefixes, " << g.lanes << " lanes, "
              << g.scales << " rate scales\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tariffgen: " << e.what() << "\n";
    return 1;
  }
}
