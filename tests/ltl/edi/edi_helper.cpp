// Another workstation for the EDI tests:
//   ltl_edi_helper generate URL STARTFILE ROOT   runs the 210 generation unattended (settings in
//                                                ROOT/settings) until it gets the flag once, and
//                                                prints how many bills it sent.
// It waits for STARTFILE to exist, so that all helpers start together.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ltl/edi/generate210.h"
#include "os/modules.h"
#include "os/window.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "generate") {
    std::fprintf(stderr, "usage: %s generate URL STARTFILE ROOT\n", argv[0]);
    return 2;
  }
  setenv("LTL_SETTINGS_DIR", (std::filesystem::path(argv[4]) / "settings").c_str(), 1);
  os::setModuleDirectory(std::filesystem::read_symlink("/proc/self/exe").parent_path());
  q32::Failure f;
  auto db = q32::Database::open(argv[2], &f);
  if (!db) {
    std::fprintf(stderr, "open: %s\n", f.text().c_str());
    return 1;
  }
  static char tag = 0;
  q32::registerDatabase(&tag, db);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  ltl::edi::Generate210Options options;
  options.interactive = false;
  options.settingsFile = q32::edi::settingsFile();
  // A host frame that hands out the trucking module, as the command-line host does.
  if (!os::loadModule("Q32TR.DLL")) {
    std::fprintf(stderr, "Q32TR.DLL: %s\n", os::moduleError().c_str());
    return 1;
  }
  os::HostCallbacks callbacks;
  callbacks.moduleHandle = [](std::string_view m) -> std::intptr_t { return os::getModuleHandle(m); };
  os::Hwnd host = os::createHostFrame("Helper", callbacks);
  auto writer = ltl::edi::siblingWriter210(host, false);
  while (std::chrono::steady_clock::now() < deadline) {
    ltl::accounting::SilentProgress progress;
    ltl::freight::KeptMessages messages;
    auto r = ltl::edi::Generate210s(*db, *writer, progress, messages, options);
    for (auto& m : messages.said)
      if (m.caption != "Busy" && m.caption != "Note") std::fprintf(stderr, "told: %s [%s]\n", m.text.c_str(), m.caption.c_str());
    if (r.outcome == ltl::edi::Generate210Result::Outcome::Finished) {
      std::printf("%ld\n", r.sent);
      return r.failed == 0 ? 0 : 1;
    }
    if (r.outcome != ltl::edi::Generate210Result::Outcome::Busy) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::fprintf(stderr, "never got the flag\n");
  return 1;
}
