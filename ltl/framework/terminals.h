// The terminal file screen (launcher CreateTerminals): terminals with their address, working days
// and lease, table VXRLTL87. The lease amount and frequency are shown only to users of level 9.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace terminal {
inline constexpr int Leased = 140;  // radio "Leased"
inline constexpr int Owned = 141;   // radio "Owned"
}  // namespace terminal

const os::DialogTemplate& terminalTemplate();

class PVvxrltl87Data : public q32::PVData {
 public:
  PVvxrltl87Data();
};

class PVvxrltl87Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl87Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  bool fieldLeft(int id) override;

 private:
  bool leaseShown_ = false;
  // The lease values of the record shown, kept here while their fields are hidden so that a save
  // by a lower-level user keeps them without their ever being put on the screen.
  std::string leaseAmt_, payFreq_;
};

}  // namespace ltl
