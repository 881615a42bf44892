// The zip code service file screen (launchers CreateZipcodeService, and CreateZipcodeService2 which
// opens it on the record whose RECNO the key preset holds): which terminal serves a zip and city, in
// how many working days, on which weekdays, through which interline vendor and route; table
// VXRLTL98. Several rows may share a zip, one per city, so the zip is no unique key: leaving it
// never jumps to a stored row.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace zipservice {
inline constexpr int Zip = 109, City = 339, State = 108, Carrier = 401, DelTerm = 102, ServTime = 103,
                     IntCode = 104, Vendor = 326, VendorName = 373, Route = 105, ServDays = 106;
inline constexpr int Monday = 357, Tuesday = 358, Wednesday = 359, Thursday = 360, Friday = 120;
inline constexpr int Direct = 140, NonDirect = 141;  // radios behind DIRECT ("1" Direct, "0" Non-Direct)
}  // namespace zipservice

const os::DialogTemplate& zipServiceTemplate();

class PVvxrltl98Data : public q32::PVData {
 public:
  PVvxrltl98Data();
};

class PVvxrltl98Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl98Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateKey() override { return true; }  // the checks run in their own order below
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  bool fieldLeft(int id) override;

 private:
  std::string vendorName(const std::string& vendor);
};

}  // namespace ltl
