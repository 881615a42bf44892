// The lookup window: a list of rows to pick one from, driven by a column layout and a
// statement whose last column is the row's record number.
//
//   std::string ref = currentFieldText;       // the starting text
//   double recno = SearchWin(dlg, 0, ref, "REFERENCE,Reference,30,0,NAME,Name,100,0",
//                            "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL87", "", "", "Terminal File");
//   if (recno > 0) setItemText(dlg, 401, ref);
//
// The window lists the statement's rows in the order of the first column, with the search text
// above them: typing moves the choice to the first row whose first column starts with the text
// (upper or lower case alike), else to the first row that would follow it. OK, Enter or a double
// click takes the chosen row; Cancel gives up. The statement is the program's own text; values
// never go into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"

namespace q32 {

// One group of a column layout: column name, heading, width, display flag.
struct LookupColumn {
  std::string column;
  std::string heading;
  int width = 0;
  int flag = 0;
};
// Groups of four, blanks after commas allowed; a trailing incomplete group is ignored.
std::vector<LookupColumn> parseLookupSpec(std::string_view spec);

// Identifiers in the lookup window, for scripts that drive it.
namespace lookup {
inline constexpr int Search = 101;  // the search text
inline constexpr int Rows = 105;    // the grid of rows
}  // namespace lookup

}  // namespace q32

// The chosen row's RECNO, 0 when the user cancelled (or there was nothing to choose). On a choice
// `buffer` receives the row's first column (its second when byName is 1: the list starts with the
// name and the field holds the reference); on cancel it is left as it was. Works on the database
// the host registered (q32::defaultDatabase()). A failing statement is shown with caption
// "Sql Failure" and gives 0. extra1, extra2 and the last two numbers are accepted for the
// suite's callers and change nothing.
double SearchWin(os::Hwnd parent, int byName, std::string& buffer, std::string_view spec,
                 std::string_view statement, std::string_view extra1, std::string_view extra2,
                 std::string_view title, int unused1 = 0, int unused2 = 0);
// The same with a caller's buffer of `size` bytes (terminator included): it holds the starting
// text (up to 50 characters are used) and receives the choice, cut to fit.
double SearchWin(os::Hwnd parent, int byName, char* buffer, size_t size, const char* spec,
                 const char* statement, const char* extra1, const char* extra2, const char* title,
                 int unused1 = 0, int unused2 = 0);

namespace q32 {
using ::SearchWin;
}  // namespace q32
