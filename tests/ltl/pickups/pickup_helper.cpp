// Another workstation for the pickup-number tests:
//   ltl_pickup_helper URL STARTFILE N   takes N pickup numbers and prints them, one a line.
// It waits for STARTFILE to exist, so that all helpers start together.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ltl/pickups/pickup_record.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s URL STARTFILE N\n", argv[0]);
    return 2;
  }
  q32::Failure f;
  auto db = q32::Database::open(argv[1], &f);
  if (!db) {
    std::fprintf(stderr, "open: %s\n", f.text().c_str());
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (long n = std::atol(argv[3]); n > 0; --n) {
    auto number = ltl::pickups::TakePickupNumber(*db, f);
    if (!number) {
      std::fprintf(stderr, "take: %s\n", f.text().c_str());
      return 1;
    }
    std::printf("%lld\n", *number);
  }
  return 0;
}
