// The carrier A/P discount rating screen (launcher CreateCarrierDiscounts): per carrier of the
// trucking carrier file, table VXRLTL32, with its discount lanes (VXRLTL33) in a grid.
#pragma once

#include "ltl/framework/lined_file.h"

namespace ltl {

namespace carrierdisc {
inline constexpr int Name = 315;   // the carrier's name, read-only
inline constexpr int Lanes = 105;  // Pickup Zip, Dest Zip, Discount
}  // namespace carrierdisc

const os::DialogTemplate& carrierDiscountTemplate();

class PVvxrltl32Data : public q32::PVData {
 public:
  PVvxrltl32Data();
};

class PVvxrltl32Dlg : public LinedFileDlg {
 public:
  explicit PVvxrltl32Dlg(os::Hwnd parent);

 protected:
  bool validateFields() override;
};

}  // namespace ltl
