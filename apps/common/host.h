// What a host is to the module: an instance handle the database is registered under, a main
// frame with an MDI client that answers the host messages, and the sibling modules it hands out.
//
//   host::Host h;
//   h.createFrame("LTL", true, [](std::string_view text) { statusBar(text); });
//   module.initialize(h.instance());
//   module.callWithWindow("CreateTerminals", h.frame());
//
// Host messages answered by the frame:
//   7000 (module handle): the module file name ("Q32TR.DLL") is loaded from the module folder
//        (libQ32TR.so) once and its handle returned; 0 when it cannot be had. The LTL module's
//        own suite names ("Q32LTL.DLL", "VXRLTL32.DLL") answer with the functions the suite
//        calls in it, once adoptModule() has been called.
//   7001 (status text): handed to the status callback.
//   7002 (host setting): setting() below.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/module.h"
#include "os/window.h"
#include "q32015/db.h"

namespace host {

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  q32::InstanceHandle instance() const { return &instanceTag_; }

  using StatusFn = std::function<void(std::string_view text)>;
  // The main frame of the window system (os::mainFrame()), hidden when !visible (the CLI).
  os::Hwnd createFrame(std::string_view caption, bool visible, StatusFn status = {});
  os::Hwnd frame() const { return frame_; }

  // Message 7000.
  std::intptr_t moduleHandle(std::string_view fileName);
  // Registers the LTL module's other suite names with the functions the suite calls there.
  void adoptModule(const LtlModule& module);

  // Message 7002: the [Host] section of ltl.ini in the settings folder, read as a whole number.
  // "RetrieveTranConnOne" is 1 unless set; other settings are 0 unless set.
  static std::intptr_t setting(std::string_view name);

  // Reasons a module asked for could not be loaded, in order (for the status line or a log).
  const std::vector<std::string>& moduleProblems() const { return problems_; }

 private:
  char instanceTag_ = 0;
  os::Hwnd frame_ = 0;
  StatusFn status_;
  std::map<std::string, std::intptr_t> modules_;  // upper-case file name -> handle (0: failed)
  std::vector<std::intptr_t> loaded_;             // to free
  std::vector<std::string> aliases_;              // registered in-process names
  std::vector<std::string> problems_;
};

}  // namespace host
