// ltl-cli post-ar DATE: posts the ready freight bills picked up through DATE to A/R, through the
// module's own posting run (the one the "Post To A/R" screen starts).
#pragma once

#include <string>

#include "apps/common/module.h"
#include "os/messages.h"

namespace cli {

// Writes the run's summary on standard output; 0 when at least one bill was posted, 1 when none
// could be (nothing ready, invalid data, the receivables module missing, every bill refused).
int postToAr(host::LtlModule& module, os::Hwnd frame, const std::string& throughDate);

}  // namespace cli
