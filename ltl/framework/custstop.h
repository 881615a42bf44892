// The customer/stop search window (PVcuststopDlg): customers of the A/R customer file and stops of
// the trucking stop file in one list, filtered by reference, name and city prefixes.
//
//   auto pick = ltl::searchCustomersAndStops(dlg, itemText(dlg, 401));
//   if (pick) { setItemText(dlg, 401, pick->reference); label(ltl::sourceLabel(pick->source)); }
//
// The start text goes into Ref, or into Name when its first two characters are not digits. The
// list fills at once and can be refilled with Display; Cancel while it fills stops the filling and
// keeps the rows read so far. Clicking a column heading sorts by it (again: the other way round),
// and the sort, the column widths and the file choice are kept in vxrlocal.ini.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "os/messages.h"

namespace ltl {

namespace custstop {
inline constexpr int Ref = 401, Name = 315, City = 339;
inline constexpr int Both = 101, Customers = 102, Stops = 104;
inline constexpr int Grid = 105;
inline constexpr int Display = 364, Clear = 363, Ok = 113;
inline constexpr const char* kGridName = "CustStops";     // its sort under DataTableSorts/DataTableOrder
inline constexpr const char* kWidthSection = "CustStop";  // its column widths
inline constexpr const char* kTitle = "Search Customers and/or Stops";
// Grid columns: the eight columns read, then the file the row came from ("C" or "S").
inline constexpr int kSourceColumn = 8;
}  // namespace custstop

struct CustStopChoice {
  std::string reference;
  std::string name;
  char source = 'C';  // 'C' customer file, 'S' stop file
};

// "Cust File" or "Stop File": how a field labels the file its reference came from.
const char* sourceLabel(char source);

// Where a start text goes: true when it is a name (at least two characters, the first two not
// digits); `text` is then the name to search (a leading "/" blanked and trimmed away).
bool startTextIsName(std::string& text);

// Runs the window over `parent`; nullopt when the user gave up.
std::optional<CustStopChoice> searchCustomersAndStops(os::Hwnd parent, std::string_view startText,
                                                      std::string_view title = custstop::kTitle);

}  // namespace ltl
