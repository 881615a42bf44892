/*
 * Reaches a report function through three checks: the host holds the report module for this
 * window, the module is loaded, and the named function resolves. It shows a message and returns
 * false at the first failed check. Otherwise it calls the function with the window and the
 * argument's text, and returns true without seeing the report's outcome.
 */
#include "ltl/manifests/manifest_reports.h"

#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "os/window.h"

namespace ltl::manifests {

bool callReport(os::Hwnd parent, const char* function, const std::string& argument) {
  auto tell = [&](const char* text) {
    os::messageBox(parent, text, "Report Error", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  };
  if (!os::hostModuleHandle(parent, sib::kReports)) return tell("Unable to load DLL Q32LTLR.DLL");
  os::ModuleHandle reports = os::getModuleHandle(sib::kReports);
  if (!reports) return tell("Q32LTLR.DLL is not currently installed. Please install DLL and retry.");
  // The three manifest reports share one signature: the window and one text.
  auto* fn = os::getProc<sib::DoManifestReportFn*>(reports, function);
  if (!fn) return tell("Unable to find Function in Q32LTLR.DLL");
  fn(parent, argument.c_str());
  return true;
}

}  // namespace ltl::manifests
