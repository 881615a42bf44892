// A second process for the tests that need several at once.
//   q32015_db_helper nextnum URL STARTFILE COUNTER N BLOCK   prints N numbers, one a line
//   q32015_db_helper schema URL STARTFILE DIR                prints the files it applied
// Each waits for STARTFILE to exist, so that all start together.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "q32015/nextnum.h"
#include "q32015/schema.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s nextnum|schema URL STARTFILE ...\n", argv[0]);
    return 2;
  }
  std::string mode = argv[1];
  q32::Failure f;
  auto db = q32::Database::open(argv[2], &f);
  if (!db) {
    std::fprintf(stderr, "open: %s\n", f.text().c_str());
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  if (mode == "nextnum" && argc == 7) {
    long long n = std::atoll(argv[5]), block = std::atoll(argv[6]);
    for (long long i = 0; i < n; ++i) {
      long long v = q32::nextNumber(*db, argv[4], 1, block, f);
      if (v < 0) {
        std::fprintf(stderr, "NextNum: %s\n", f.text().c_str());
        return 1;
      }
      std::printf("%lld\n", v);
    }
    return 0;
  }
  if (mode == "schema" && argc == 5) {
    auto r = q32::installSchema(*db, argv[4]);
    if (!r.ok) {
      std::fprintf(stderr, "schema: %s\n", r.message().c_str());
      return 1;
    }
    for (auto& name : r.applied) std::printf("%s\n", name.c_str());
    return 0;
  }
  std::fprintf(stderr, "bad arguments\n");
  return 2;
}
