// The comment editor: free lines of text kept for one record in a comment table.
//
// A comment table has the columns LINK (the key of the owning record), COMMENTS (one line) and
// RECNO (the line order, numbered by the table's counter). The editor shows the lines of one key in
// a text box; OK stores them, replacing the key's lines in one transaction; Cancel leaves them as
// they were.
//
//   DoComment(dlg, "VXRLTL73", customerRef, 0);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"
#include "q32015/db.h"

namespace q32 {

// Identifiers in the comment editor.
namespace comment {
inline constexpr int Text = 101;
inline constexpr int LineLength = 254;  // a longer line is kept as several lines
}  // namespace comment

// The lines kept for a key, in order. False with the failure when they could not be read.
bool readComments(Database& db, std::string_view table, std::string_view link,
                  std::vector<std::string>& lines, Failure& failure);
// Replaces the key's lines (trailing empty lines dropped, long lines split) in one transaction.
bool writeComments(Database& db, std::string_view table, std::string_view link,
                   const std::vector<std::string>& lines, Failure& failure);

}  // namespace q32

// Opens the editor over the parent for the key's comments in the table, on the host's database.
// Returns 1 when the user stored the comments, 0 when cancelled or nothing could be done (no key:
// nothing is opened; a table name that is not a plain name or a failing statement is shown with
// caption "Sql Failure"). The last argument is accepted for the suite's callers.
int DoComment(os::Hwnd parent, std::string_view table, std::string_view key, int options = 0);

namespace q32 {
using ::DoComment;
}  // namespace q32
