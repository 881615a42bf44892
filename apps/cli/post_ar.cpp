/*
 * Runs the module's PostToARThrough export for one through date, prints its summary under a
 * heading, and turns the count of posted bills into the exit status.
 */
#include "apps/cli/post_ar.h"

#include <cstdio>

namespace cli {

int postToAr(host::LtlModule& module, os::Hwnd frame, const std::string& throughDate) {
  using PostFn = int(os::Hwnd parent, const char* throughDate, char* summary, int size);
  auto* post = reinterpret_cast<PostFn*>(module.symbol("PostToARThrough"));
  if (!post) {
    std::fprintf(stderr, "ltl-cli: the module %s has no export PostToARThrough\n", module.file().c_str());
    return 1;
  }
  // Starts empty, so only the heading is printed if the export writes no summary.
  char summary[1024] = "";
  int posted = post(frame, throughDate.c_str(), summary, static_cast<int>(sizeof summary));
  std::printf("A/R posting through %s\n%s", throughDate.c_str(), summary);
  // Zero or a negative count is a failure even though the summary was already printed.
  if (posted <= 0) {
    std::fprintf(stderr, "ltl-cli: no freight bill was posted to A/R\n");
    return 1;
  }
  return 0;
}

}  // namespace cli
