// Calling functions of the suite's other modules (their signatures: ltl/platform/siblings.h).
//
// Screen form, for calls a user asked for: the host is asked for the module (message 7000 to its
// frame), the function is taken by name from the handle it returns, and when there is no such
// function the user sees "Unknown function call." (caption "Abort", exclamation icon):
//
//   if (auto* fn = ltl::siblingFunction<ltl::sib::CreateStopFileFn>(parent, ltl::sib::kTrucking,
//                                                                  "CreateStopFile"))
//     return fn(parent);
//   return 0;
//
// Query form, for calls whose caller has its own message or none: the host is told (message
// 7000, its answer unused) and the function is looked up in the module as the process already
// has it loaded; null when it is not there.
//
// The module itself ("Q32LTL.DLL", "VXRLTL32.DLL", "VXRLTL.DLL") is answered from its own exports,
// whatever the host knows of it.
#pragma once

#include <string_view>

#include "os/desktop.h"
#include "os/modules.h"
#include "os/window.h"

namespace ltl {

// "Unknown function call.", caption "Abort", exclamation icon, owned by `owner` (0: none).
os::Answer unknownFunctionCall(os::Hwnd owner);

// The function, or null. With `report` the user is told when it is missing.
os::ProcAddress siblingProc(os::Hwnd caller, std::string_view module, std::string_view function,
                            bool report = true);
os::ProcAddress loadedSiblingProc(os::Hwnd caller, std::string_view module, std::string_view function);

template <class Fn>
Fn* siblingFunction(os::Hwnd caller, std::string_view module, std::string_view function, bool report = true) {
  return reinterpret_cast<Fn*>(siblingProc(caller, module, function, report));
}
template <class Fn>
Fn* loadedSiblingFunction(os::Hwnd caller, std::string_view module, std::string_view function) {
  return reinterpret_cast<Fn*>(loadedSiblingProc(caller, module, function));
}

// True for the names under which the suite calls this module.
bool isThisModule(std::string_view module);
// One of this module's own exports by name (null when there is none).
os::ProcAddress ownExport(std::string_view function);

}  // namespace ltl
