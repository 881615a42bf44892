// Screens of the stand-in modules as MDI children of the host's frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "os/messages.h"
#include "q32015/screen.h"

namespace sib {

// Opens a screen as an MDI child of the host frame of `parent` (or of the main frame), under the
// window key `key`; an open window with that key is brought forward instead (0). 1 when a window
// was made, 0 when none could be.
int openMdiScreen(os::Hwnd parent, const std::string& key, const char* title,
                  const std::function<std::unique_ptr<q32::PVDialog>(os::Hwnd)>& build);

}  // namespace sib
