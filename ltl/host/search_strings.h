// The lookup texts other modules of the suite ask this module for by name (export ReturnSrchStr):
// SQL statements ending in "STR(RECNO)" and the column layouts that go with them.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace ltl {

// The text for a key (compared exactly, case included); "" for any other key.
const char* searchString(std::string_view key);
// Every key with its text, in table order.
const std::vector<std::pair<const char*, const char*>>& searchStrings();

}  // namespace ltl
