// The non-service days screen (launcher CreateNonSrvDays): days on which no deliveries are made,
// table VXRLTL97, listed newest entry first beside the form.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace nonsrv {
inline constexpr int Day = 401, Comments = 332, List = 105;
}  // namespace nonsrv

const os::DialogTemplate& nonServiceDaysTemplate();

class PVnonsrvdayData : public q32::PVData {
 public:
  PVnonsrvdayData();
};

class PVnonsrvdayDlg : public q32::MyWin {
 public:
  explicit PVnonsrvdayDlg(os::Hwnd parent);

 protected:
  q32::Sql keyCondition() const override;
  void afterShow() override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void fillList();
};

}  // namespace ltl
