// batchdos REQUEST-FILE
//
// Rates the rate request in REQUEST-FILE from the tariff editions in the file's folder, writes
// the answer into the same file and replaces batchrun.log in that folder. See batch.h.
#include <cstring>
#include <iostream>

#include "tools/rater/batch.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '\0') {
    std::cerr << "usage: batchdos REQUEST-FILE\n"
                 "Rates a rate request record from the tariff editions in the file's folder, writes the\n"
                 "answer into the file and the outcome into batchrun.log beside it.\n";
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : rater::kExitRefused;
  }
  try {
    return rater::runBatch(argv[1], std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "batchdos: " << e.what() << "\n";
    return rater::kExitIoError;
  }
}
