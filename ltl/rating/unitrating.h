// The customer unit-rate screen (launchers CreateCustRating3 and, for one customer,
// CreateUnitCustRatingWithCust; title "Customer Rating"): one table per customer and unit type
// (VXRLTL75) with its lanes (VXRLTL76, cities included), the price ladder of each lane (VXRUNIT),
// the edit history (VXRLT79) and comments (VXRLTL78). Fuel surcharge steps (VXRLTL77) and the two
// fuel flags belong to the customer: they are written for all its unit types at once.
//
// A lane keeps the record number it got at its first Accept, so that its price ladder stays
// attached across saves. Ladder rows are written as soon as they are accepted or deleted.
#pragma once

#include "ltl/rating/ratetable.h"

namespace ltl {

const os::DialogTemplate& unitRateTemplate();

class PVvxrltl75Data : public q32::PVData {
 public:
  PVvxrltl75Data();
};

class PVvxrltl75Dlg : public RateTableDlg {
 public:
  explicit PVvxrltl75Dlg(os::Hwnd parent);

  // The ladder editor's Accept: writes the row (a changed row is replaced under its own record
  // number) in one transaction. False when nothing was written.
  bool ladderAccept();
  bool ladderDelete();

 protected:
  std::string tableKey() const override;
  q32::Sql keyCondition() const override;
  bool validateKey() override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  bool showStoredTable(const std::string& customer) override;
  void newTableFor(const std::string& customer) override;
  bool storeMore(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  void laneSelected(int row) override;
  bool applyPendingMore() override;
  void gridRowChosen(int grid, int row) override;
  void afterAccept() override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  std::intptr_t screenCommand(int id, unsigned code) override;

 private:
  std::string unit() const;
  std::vector<std::string> fillUnitList(const std::string& customer);
  void unitChosen();
  void unitLeft();
  std::optional<double> headerOf(const std::string& customer, const std::string& unit);
  void loadLadder();
  void endLadderEdit();
  bool numberOrEmpty(int id, const std::string& label);

  int ladderSelected_ = -1;
};

}  // namespace ltl
