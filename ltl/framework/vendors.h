// The vendor defaults screen (launcher CreateVendorSetUp): interline carriers' defaults, table
// VXRLTL29, keyed by a vendor of the A/P file, with the G/L expense account their charges post to.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace vendor {
inline constexpr int Name = 315;
inline constexpr int Account = 124, Dept = 126, Loc = 127;
}  // namespace vendor

const os::DialogTemplate& vendorDefaultsTemplate();

class PVvxrltl29Data : public q32::PVData {
 public:
  PVvxrltl29Data();
};

class PVvxrltl29Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl29Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateKey() override;
  bool validateFields() override;
  bool fieldLeft(int id) override;
  void lookedUp(int id, double recno) override;
};

}  // namespace ltl
