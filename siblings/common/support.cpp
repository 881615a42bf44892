/*
 * Shared helpers for the sibling libraries: name checks, the not-included notice, buffer copying
 * and reading a single value from the database.
 */
#include "siblings/common/support.h"

#include <cctype>

#include "os/desktop.h"
#include "q32015/text.h"

namespace sib {

std::shared_ptr<q32::Database> database() {
  return q32::defaultDatabase();
}

bool plainName(std::string_view name) {
  // A name has at most 63 characters and a letter first: A_1 passes, while _A and 1A do not.
  if (name.empty() || name.size() > 63 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string notIncludedText(std::string_view screen, std::string_view area, std::string_view module) {
  return std::string(screen) + " is a screen of " + std::string(area) + " (" + std::string(module) +
         "), which this installation does not include.\nThe request has been recorded.";
}

void showNotIncluded(os::Hwnd parent, std::string_view screen, std::string_view area,
                     std::string_view module) {
  os::messageBox(parent, notIncludedText(screen, area, module), module, os::Buttons::Ok,
                 os::Icon::Information);
}

bool copyOut(char* buffer, size_t size, std::string_view text) {
  return q32::copyToBuffer(buffer, size, text);
}

std::optional<std::string> scalar(q32::Database& db, const q32::Sql& sql, q32::Failure& failure) {
  // The database mutex is held across prepare, execute and the first fetch, so no other holder of
  // that mutex uses db in between.
  std::lock_guard lock(db.mutex());
  auto st = db.prepare(sql.text(), failure);
  // Only the first column of the first row is read; any further rows are left unread.
  if (!st || !st->execute(sql.params(), failure) || !st->next()) return std::nullopt;
  return std::string(st->text(0));
}

}  // namespace sib
