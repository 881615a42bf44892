// Reads of the configuration row (VXRLTL20, RECNO 1) that the module frame needs before any
// screen is open.
#pragma once

#include <optional>
#include <string>

namespace ltl {

// CUSTCODE of the configuration row as stored (blanks included); nullopt when there is no
// configuration row or the query fails (no database, no table).
std::optional<std::string> readConfigCustCode();

// The database instance Initialize recorded, as the connection classes take it.
const void* connectionInstance();

}  // namespace ltl
