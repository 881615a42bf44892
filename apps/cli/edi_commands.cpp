/*
 * Implements the EDI commands of the command-line host. One reads the 214InProgress flag from the
 * settings file and, on request, clears it, without any module loaded. The others look up a
 * function in the EDI sibling module through the host and call it with the host's main frame,
 * printing its report text and count. Each returns a process exit status.
 */
#include "apps/cli/edi_commands.h"

#include <cstdio>

#include "apps/common/host.h"
#include "ltl/platform/siblings.h"
#include "os/modules.h"
#include "q32015/ediflag.h"

namespace cli {

int ediFlag(bool clear) {
  const std::string file = q32::edi::settingsFile();
  q32::edi::FlagState state = q32::edi::readFlag(file);
  std::printf("214InProgress in %s: %s\n", file.c_str(), q32::edi::describeFlag(state).c_str());
  if (!clear) return 0;
  std::string error;
  if (!q32::edi::clearFlag(file, &error)) {
    std::fprintf(stderr, "ltl-cli: cannot clear the flag: %s\n", error.c_str());
    return 1;
  }
  std::printf("214InProgress cleared.\n");
  return 0;
}

namespace {

template <class Fn>
Fn* ediFunction(host::Host& h, const char* name) {
  std::intptr_t module = h.moduleHandle(ltl::sib::kEdi);
  if (!module) {
    std::fprintf(stderr, "ltl-cli: cannot load %s\n", ltl::sib::kEdi);
    return nullptr;
  }
  auto* fn = os::getProc<Fn*>(module, name);
  if (!fn) std::fprintf(stderr, "ltl-cli: %s has no %s\n", ltl::sib::kEdi, name);
  return fn;
}

int report(const char* what, int result, const char* text) {
  if (*text) std::printf("%s", text);
  std::printf("%s: %d\n", what, result);
  // Only a negative result counts as failure, so a run that handled zero items still exits 0.
  return result < 0 ? 1 : 0;
}

}  // namespace

int ediImport(host::Host& h, const std::vector<std::string>& rest) {
  auto* fn = ediFunction<ltl::sib::ImportEDI214FilesFn>(h, "ImportEDI214Files");
  if (!fn) return 1;
  // A static buffer of kEdiReportSize. It is emptied before the call, so an export that writes
  // nothing makes report print no text.
  static char text[ltl::sib::kEdiReportSize];
  text[0] = 0;
  int n = fn(h.frame(), rest.empty() ? "" : rest[0].c_str(), text, sizeof text);
  return report("214 messages imported", n, text);
}

int ediSend214(host::Host& h) {
  auto* fn = ediFunction<ltl::sib::SendEDI214StatusesFn>(h, "SendEDI214Statuses");
  if (!fn) return 1;
  static char text[ltl::sib::kEdiReportSize];
  text[0] = 0;
  int n = fn(h.frame(), text, sizeof text);
  return report("214 statuses sent", n, text);
}

}  // namespace cli
