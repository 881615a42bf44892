// What the sibling libraries share besides the call log: the host's database, table structures,
// the note shown for screens this installation does not include, and text helpers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"
#include "q32015/catalog.h"
#include "q32015/db.h"

namespace sib {

// The database the host registered (the one the LTL module works on); null when there is none.
std::shared_ptr<q32::Database> database();

// Columns of a table as the suite's DDL declares them: see q32015/catalog.h.
using q32::ColumnDef;
using q32::tableColumns;

// A column name fit for DDL: a letter, then letters, digits or '_' (keywords such as CURRENT are
// left to the dialect translator).
bool plainName(std::string_view name);

// The text shown when the LTL module opens a screen that belongs to a module this installation
// does not include: "<screen> is a screen of <area> (<module>), which this installation does not
// include.\nThe request has been recorded." Caption: the module's file name.
std::string notIncludedText(std::string_view screen, std::string_view area, std::string_view module);
// Shows it (information icon) over the caller's window.
void showNotIncluded(os::Hwnd parent, std::string_view screen, std::string_view area,
                     std::string_view module);

// Copies text into an out buffer of size bytes; false when it had to be cut. Null or 0 takes nothing.
bool copyOut(char* buffer, size_t size, std::string_view text);

// Text of an argument that may be null.
inline std::string_view str(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

// The value's first row and column, nullopt when there is no row or the statement failed.
std::optional<std::string> scalar(q32::Database& db, const q32::Sql& sql, q32::Failure& failure);

}  // namespace sib
