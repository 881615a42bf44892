// The report module's manifest printing: the manifest, the bills of a manifest and the manifest
// search list.
#pragma once

#include <string>

#include "os/window.h"

namespace ltl::manifests {

// Calls `function` of the report module with the caller's window and one text. A missing module
// is told with "Unable to load DLL Q32LTLR.DLL" (the host does not know it) or "Q32LTLR.DLL is not
// currently installed. Please install DLL and retry." (not loaded), a missing function with
// "Unable to find Function in Q32LTLR.DLL", all with caption "Report Error". True when the
// function was called.
bool callReport(os::Hwnd parent, const char* function, const std::string& argument);

}  // namespace ltl::manifests
