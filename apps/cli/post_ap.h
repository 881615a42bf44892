// ltl-cli post-ap DUEDATE: posts the vendor charges that are ready to A/P, as the "Post To A/P"
// screen does with that due date.
#pragma once

#include <string>
#include <vector>

#include "apps/common/module.h"
#include "os/window.h"

namespace cli {

// The exit status: 0 when at least one invoice was made, 1 otherwise.
int postAp(host::LtlModule& module, os::Hwnd frame, const std::vector<std::string>& args);

}  // namespace cli
