/*
 * Splits a record at each 0x01 byte: A 0x01 B 0x01 gives the fields A and B, A 0x01 B gives
 * nullopt, and an empty record gives no fields.
 */
#include "siblings/common/records.h"

namespace sib {

std::optional<std::vector<std::string>> splitRecord(std::string_view record) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < record.size()) {
    size_t end = record.find(kFieldEnd, start);
    if (end == std::string_view::npos) return std::nullopt;
    fields.emplace_back(record.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

}  // namespace sib
