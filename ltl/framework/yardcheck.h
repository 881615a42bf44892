// The tractor/trailer yard check screen (launcher CreateYardCheck): a check is a terminal, a date
// and a time, with the tractors and trailers found in the yard as its lines. The check itself is a
// row of VXRLTL90 with an empty LINK; its lines are rows whose LINK is the check's RECNO, listed
// newest first.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace yard {
inline constexpr int Terminal = 401, Date = 115, Time = 116, Lines = 105;
}  // namespace yard

const os::DialogTemplate& yardCheckTemplate();

class PVyardchkData : public q32::PVData {
 public:
  PVyardchkData();
};

class PVyardchkDlg : public q32::MyWin {
 public:
  explicit PVyardchkDlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateKey() override;
  bool validateFields() override;
  q32::Sql keyCondition() const override;
  bool storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  bool deleteChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  void afterShow() override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
};

}  // namespace ltl
