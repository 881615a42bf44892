/*
 * Posts ready vendor charges to A/P by calling the module's PostApUnattended export with the frame
 * and the first argument as the due date, then prints the summary the export writes.
 */
#include "apps/cli/post_ap.h"

#include <cstdio>

namespace cli {

int postAp(host::LtlModule& module, os::Hwnd frame, const std::vector<std::string>& args) {
  using PostFn = int (*)(os::Hwnd, const char*, char*, int);
  auto post = reinterpret_cast<PostFn>(module.symbol("PostApUnattended"));
  if (!post) {
    std::fprintf(stderr, "ltl-cli: the module %s has no export PostApUnattended\n",
                 module.file().string().c_str());
    return 1;
  }
  // The export gets a zero-filled 64 KiB buffer and its size, so the summary stays terminated if
  // it writes less.
  std::vector<char> summary(64 * 1024, '\0');
  int made = post(frame, args.at(0).c_str(), summary.data(), static_cast<int>(summary.size()));
  std::printf("%s\n", summary.data());
  // A positive count of invoices made gives status 0; zero or a negative result gives 1.
  return made > 0 ? 0 : 1;
}

}  // namespace cli
