// Audit Freight Bills: an MDI child of its own listing the bills that carry a review mark, filtered
// by mark and pickup date. A row opens the bill in the entry screen; "C&lear Mark" takes the mark
// off a reviewed bill (the mark chosen in the filter, or every mark with "All Marks") and records
// the change in the bill's edit log.
//
// The window takes its size from "WindowPos" of section "Trips2" in vxrlocal.ini and writes it back
// when it closes (not when minimised), with its column widths under "Trips2"; on a screen smaller
// than 801 x 601 it opens at 0,0, and a stored size larger than the screen is cut to the screen.
// The list's sort is kept under "Trips2" too.
#pragma once

#include "q32015/list_screen.h"

namespace ltl {

namespace audit {
inline constexpr int Mark = 601, PickupFrom = 602, PickupTo = 603;
inline constexpr int List = 610;
inline constexpr int Display = 620, Open = 621, ClearMark = 622;
inline constexpr const char* kGridName = "Trips2";
inline constexpr const char* kWindowKey = "PVauditDlg";
inline constexpr const char* kTitle = "Audit Freight Bills";
// List columns: pro, pickup date, bill-to, name, origin, destination, amount, marks, RECNO (hidden).
inline constexpr int kProColumn = 0, kMarksColumn = 7, kRecnoColumn = 8;
}  // namespace audit

class PVauditDlg : public q32::ListScreen {
 public:
  explicit PVauditDlg(os::Hwnd parent);

  // Fills the list from the filter; returns how many bills were listed (-1 on a refused filter).
  int RunDisplay();
  // Opens the bill of a list row in the entry screen.
  bool OpenRow(int row);
  // Clears the chosen mark of the current row's bill after the user confirms.
  bool ClearMarkOfRow(int row);

 protected:
  void setupWindow() override;
  void cleanupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  void display() override { RunDisplay(); }
  void openRow(int row) override { OpenRow(row); }
};

// The "Audit" export's work: brings an open audit window forward (0) or opens one (1; 0 when it
// could not be made).
int OpenAuditWindow(os::Hwnd parent);

}  // namespace ltl
