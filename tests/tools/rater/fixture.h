// Shared by the rater tests: a throwaway rate directory and a small hand-made tariff edition
// whose numbers the tests can check by hand.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rater/freight.h"
#include "tools/rater/tariff.h"

namespace ratertest {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "rater-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Class 100 rates of scale A, L5C to M40M; other classes are these times (index + 1) / 9, to
// the cent, so that every class differs.
inline constexpr const char* kScaleA100 = "50.00 40.00 30.00 25.00 20.00 15.00 12.00 10.00 9.00";
// Scale B: the next break up (1,000 lb) is no cheaper for a 900 lb shipment, but 2,000 lb is.
inline constexpr const char* kScaleB100 = "50.00 40.00 39.00 17.00 16.00 15.00 14.00 13.00 12.00";
// Scale C: a tie case for rounding (150 lb x 10.03 = 15.045).
inline constexpr const char* kScaleC100 = "10.03 10.03 10.03 10.03 10.03 10.03 10.03 10.03 10.03";

inline std::string scaleLines(const std::string& scale, const std::string& class100) {
  std::string out;
  for (int c = 0; c < rater::kClassCount; ++c) {
    out += scale + " " + std::string(rater::kClassNames[c]);
    if (rater::kClassNames[c] == "100") {
      out += " " + class100 + "\n";
      continue;
    }
    std::istringstream in(class100);
    std::string rate;
    while (in >> rate) {
      long cents = std::lround(std::stod(rate) * 100) * (c + 1) / 9;
      if (cents < 1) cents = 1;
      char text[32];
      std::snprintf(text, sizeof text, " %ld.%02ld", cents / 100, cents % 100);
      out += text;
    }
    out += "\n";
  }
  return out;
}

inline constexpr const char* kEditionText =
    "# demo edition\n"
    "name     MARS 500\n"
    "year     2006\n"
    "month    04\n"
    "release  03\n"
    "title    Test tariff\n";

// Lanes, by line:
//  4  Ohio 441xx to 430xx-458xx on scale A, minimum 95.00
//  5  44101 to anywhere on scale B, minimum 80.00 (narrower origin than line 4)
//  6  441xx to 44100-44199 on scale C, no minimum (same origin as line 4, narrower destination)
//  7  450xx to 460xx on scale A, no minimum
//  8  450xx to 46050-46149 on scale B (as wide as line 7 and later: loses where they overlap)
inline constexpr const char* kLanesText =
    "# origin  destination  scale  minimum\n"
    "\n"
    "# Ohio\n"
    "441       430-458      A      95.00\n"
    "44101     *            B      80.00   # Cleveland main office\n"
    "441       44100-44199  C      0\n"
    "450       460          A      0.00\n"
    "450       46050-46149  B      0.00\n";

// Writes the test edition "MARS 500" 2006/04 release 03 into the rate directory.
inline fs::path writeEdition(const fs::path& rateDir) {
  fs::path folder = rateDir / "MARS500-200604-R03";
  fs::create_directories(folder);
  writeText(folder / "edition.txt", kEditionText);
  writeText(folder / "rates.txt", "# scale class L5C M5C M1M M2M M5M M10M M20M M30M M40M\n" +
                                      scaleLines("A", kScaleA100) + scaleLines("B", kScaleB100) +
                                      scaleLines("C", kScaleC100));
  writeText(folder / "lanes.txt", kLanesText);
  return folder;
}

struct Result {
  int exitCode = -1;
  std::string err;
};

// Runs a program (path first) in a working folder, its standard error into a file, and waits.
inline Result runProgram(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& errFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(errFile)};
}

inline int classOf(const char* name) {
  return *rater::classIndex(name);
}

}  // namespace ratertest
