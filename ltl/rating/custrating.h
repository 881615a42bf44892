// The customer class-rate screen (launchers CreateCustRating2 and, for one customer,
// CreateCustRatingWithCust; title "Customer Rating"): a customer's class-rate header (VXRLTL70)
// with the class each freight class is rated as, the tariff edition and the default discount,
// minimum and maximum; its lanes (VXRLTL71), fuel surcharge steps (VXRLTL72), edit history
// (VXRLTL74) and comments (VXRLTL73).
//
// Deleting a table removes the header only: the customer's lanes, fuel steps, comments and history
// stay and come back when a table is entered for the customer again.
#pragma once

#include "ltl/rating/ratetable.h"

namespace ltl {

const os::DialogTemplate& classRateTemplate();

class PVvxrltl70Data : public q32::PVData {
 public:
  PVvxrltl70Data();
};

class PVvxrltl70Dlg : public RateTableDlg {
 public:
  explicit PVvxrltl70Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  bool showStoredTable(const std::string& customer) override;
  void afterAccept() override;

 private:
  void fillTariffs();
  void fillEmptyClasses();
};

}  // namespace ltl
