// The customer defaults screen (launchers CreateCustSetUp, CreateCustSetUp2): defaults a bill takes
// from its customer or stop, table VXRLTL23, one row per reference and file (TYPE "C" customer
// file, "S" stop file). The trucking side is told after each save (UpdateCustLTL of Q32TR2.DLL).
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace custsetup {
inline constexpr int Name = 315;
inline constexpr int CustomerFile = 142;  // radio: TYPE "C"
inline constexpr int StopFile = 143;      // radio: TYPE "S"
inline constexpr int Terminal = 116;
inline constexpr int ArAccount = 221;
inline constexpr int BillType = 117;
}  // namespace custsetup

// The bill types of this screen, in list order, and the position each has in a bill's list of
// billing types (-1 for "None Set").
const std::vector<std::string>& customerBillTypes();
int billTypeOfBills(int customerBillType);

const os::DialogTemplate& customerDefaultsTemplate();

class PVvxrltl23Data : public q32::PVData {
 public:
  PVvxrltl23Data();
};

class PVvxrltl23Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl23Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateKey() override;
  bool validateFields() override;
  q32::Sql keyCondition() const override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  void afterSaved(const q32::PVData& data) override;
  bool fieldLeft(int id) override;
  std::optional<q32::FieldLookup> lookupFor(int id) const override;

 private:
  char type() const;
  void showName();
  char defaultType_ = 'C';
};

}  // namespace ltl
