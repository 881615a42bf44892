// Another workstation for the quote numbering tests:
//   ltl_quote_helper save URL STARTFILE N   saves N new quotes numbered "AUTO" and prints their numbers.
// It waits for STARTFILE to exist, so that all helpers start together.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ltl/quotes/quote_record.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s save URL STARTFILE N\n", argv[0]);
    return 2;
  }
  q32::Failure f;
  auto db = q32::Database::open(argv[2], &f);
  if (!db) {
    std::fprintf(stderr, "open: %s\n", f.text().c_str());
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ltl::freight::KeptMessages messages;
  for (long n = std::atol(argv[4]); n > 0; --n) {
    ltl::quotes::SaveInput in;
    in.quote.set("REFERENCE", "AUTO");
    in.quote.set("BILLTO", "ACME01");
    in.user = "helper";
    in.lines = {{"1", "", "Crate", "100", "500", "", "", 0, ""}};
    ltl::quotes::SaveOutcome out;
    if (!ltl::quotes::SaveQuote(*db, in, out, messages, f)) {
      std::fprintf(stderr, "save: %s\n", f.text().c_str());
      return 1;
    }
    std::printf("%s\n", in.quote.get("REFERENCE").c_str());
  }
  return 0;
}
