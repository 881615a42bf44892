// ltl-cli print: makes one document of the report module by number or run, as the screens' print
// buttons do, into a file named with --output or else into the reports folder.
#pragma once

#include <string>
#include <vector>

#include "apps/common/host.h"

namespace cli {

extern const char kPrintUsage[];

// args: what follows "print" on the command line. Returns the exit status (0 printed, 1 not
// printed or failed, 2 wrong usage).
int printCommand(host::Host& h, const std::vector<std::string>& args);

}  // namespace cli
