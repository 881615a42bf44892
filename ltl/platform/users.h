// The signed-in user, as the user module (VXRCMP32.DLL) tells it. Screens ask before the actions
// their rules guard (for example the terminal screen hides lease amounts below level 9); launchers
// ask nothing.
#pragma once

#include <cstddef>
#include <string>

#include "os/messages.h"

namespace ltl {

// The user's level; -1 after "Cannot Load VXRCMP(32) :: VXRGetCurrentUserLevel" (no user module)
// or "Cannot Find ReturnCurrentUserLevel :: VXRGetCurrentUserLevel" (no such function), each with
// caption "Tallowmere" and no owner. The window argument is the caller's and is not used.
int VXRGetCurrentUserLevel(os::Hwnd caller);

// The user's name; "" after "Cannot Load VXRCMP(32) :: VXRGetCurrentUserName" or
// "Cannot Find ReturnCurrentUserName :: VXRGetCurrentUserName" (caption "Tallowmere", no owner).
std::string VXRGetCurrentUserName(os::Hwnd caller);
// The same into a caller's buffer of `size` bytes (cut to fit, always terminated).
void VXRGetCurrentUserName(os::Hwnd caller, char* buffer, std::size_t size);

}  // namespace ltl
