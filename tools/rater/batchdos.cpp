// batchdos REQUEST-FILE
//
// Rates the rate request in REQUEST-FILE from the tariff editions in the file's folder, writes
// the answer into the same file and replaces batchrun.log in that folder. See batch.h.
//
// One process answers one request, so its start-up is most of its cost: it writes its messages
// straight to the standard error, without the stream library and the locales it sets up.
#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "tools/rater/batch.h"

namespace {

void say(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;  // nowhere to tell it
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '\0') {
    say("usage: batchdos REQUEST-FILE\n"
        "Rates a rate request record from the tariff editions in the file's folder, writes the\n"
        "answer into the file and the outcome into batchrun.log beside it.\n");
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : rater::kExitRefused;
  }
  std::string messages;
  int code;
  try {
    code = rater::runBatch(argv[1], messages);
  } catch (const std::exception& e) {
    messages += std::string("batchdos: ") + e.what() + "\n";
    code = rater::kExitIoError;
  }
  say(messages);
  return code;
}
