// Appointments (PVappmntsDlg): the bills whose consignee needs a delivery appointment, with their
// estimated delivery date and time and appointment 214 status, filtered by pickup date and
// delivering terminal. The dispatcher picks a bill, types the appointment date and time and sets it:
// the entry screen's appointment rules apply and the status becomes "Ready". The list's sort is kept
// under "Appointments"; a row opens the bill in the entry screen.
#pragma once

#include "q32015/list_screen.h"

namespace ltl {

namespace appointments {
inline constexpr int DateFrom = 651, DateTo = 652, Terminal = 653;
inline constexpr int List = 660;
inline constexpr int Display = 670, Open = 671, Set = 672;
inline constexpr int ApptDate = 681, ApptTime = 682;
inline constexpr const char* kGridName = "Appointments";
// List columns: pro, pickup date, consignee, city, terminal, est. del date, time, status, RECNO.
inline constexpr int kProColumn = 0, kDateColumn = 5, kTimeColumn = 6, kStatusColumn = 7, kRecnoColumn = 8;
}  // namespace appointments

class PVappmntsDlg : public q32::ListScreen {
 public:
  explicit PVappmntsDlg(os::Hwnd parent);

  int RunDisplay();  // bills listed; -1 on a refused filter
  bool OpenRow(int row);
  // Sets the appointment typed below the list on the bill of a row.
  bool SetAppointment(int row);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  void display() override { RunDisplay(); }
  void openRow(int row) override { OpenRow(row); }
};

}  // namespace ltl
