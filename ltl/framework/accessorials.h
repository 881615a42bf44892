// The accessorial charge screen (launcher CreateAssCharge): extra service charges, table VXRLTL84,
// each a flat amount or a percent of the bill kept between a minimum and a maximum.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace accessorial {
inline constexpr int Flat = 150;  // radio "Flat Billing Amount"
inline constexpr int Rate = 151;  // radio "% Billing Rate"
}  // namespace accessorial

const os::DialogTemplate& accessorialTemplate();

class PVvxrltl84Data : public q32::PVData {
 public:
  PVvxrltl84Data();
};

class PVvxrltl84Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl84Dlg(os::Hwnd parent);

 protected:
  bool validateKey() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
};

}  // namespace ltl
