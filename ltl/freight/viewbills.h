// The Freight Bills list (launcher CreateViewBills, "Freight Bills"): bills by pickup date and pro
// number range; a chosen bill opens in a new entry screen.
#pragma once

#include "q32015/list_screen.h"
#include "q32015/quote.h"

namespace ltl {

namespace viewbills {
inline constexpr int StartDate = 401, EndDate = 402, StartNum = 403, EndNum = 404;
inline constexpr int Grid = 105;
inline constexpr int Display = 365, View = 367;
// Hidden columns: the record number and the pickup date as it sorts.
inline constexpr int gRecno = 3, gPuDate = 4;
inline constexpr unsigned kLoadTimer = 42;
inline constexpr int kBatchRows = 200;
inline constexpr const char* kSection = "ViewBills";

// The list's statement; false with the criterion named when a typed date is no date.
bool buildList(const std::string& startDate, const std::string& endDate, const std::string& startNum,
               const std::string& endNum, q32::Sql& sql, std::string& problem);
}  // namespace viewbills

const os::DialogTemplate& viewBillsTemplate();

class PVviewbillDlg : public q32::ListScreen {
 public:
  explicit PVviewbillDlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  void display() override;
  void openRow(int row) override;
  int sortColumn(int shown) const override;

 private:
  void viewSelected();
};

}  // namespace ltl
