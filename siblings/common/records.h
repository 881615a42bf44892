// The field records the LTL module hands to the accounting modules: each field is its text
// followed by the byte 0x01.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sib {

inline constexpr char kFieldEnd = '\x01';

// The fields of a record, nullopt when it is not one (a last field without its 0x01).
std::optional<std::vector<std::string>> splitRecord(std::string_view record);

}  // namespace sib
