// The EDI commands of ltl-cli: the "214InProgress" flag, and the EDI component's unattended runs.
#pragma once

#include <string>
#include <vector>

namespace host {
class Host;
}

namespace cli {

// edi-flag [--clear]: says whether the flag is set, since when and by whom; --clear sets it back
// to "0". Exit status 0, 1 when the settings file cannot be written.
int ediFlag(bool clear);

// edi-import [FOLDER] and edi-send214: the EDI component's runs through the host (Q32EDI.DLL).
// Exit status 0 when the run went through, 1 when not.
int ediImport(host::Host& h, const std::vector<std::string>& rest);
int ediSend214(host::Host& h);

}  // namespace cli
