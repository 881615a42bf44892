// The user/terminal restrictions screen (launcher CreateUserTerminals, "User / Terminal
// Restrictions"): per user, table VXRLTL26, up to five terminals the user works for, whether pickups
// and freight bills are restricted to them, a range of bill numbers, and free comments.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace userterm {
inline constexpr int User = 401;
// Terminal fields and the read-only descriptions beside them.
inline constexpr int Terminals[5] = {116, 117, 118, 119, 121};
inline constexpr int Descriptions[5] = {131, 132, 133, 134, 135};
inline constexpr int RestrictPickups = 159, RestrictBills = 160;
inline constexpr int StartNum = 122, EndNum = 123;
inline constexpr const char* kCommentTable = "VXRLTL26C";
}  // namespace userterm

const os::DialogTemplate& userTerminalTemplate();

class PVvxrltl26Data : public q32::PVData {
 public:
  PVvxrltl26Data();
};

class PVvxrltl26Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl26Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateFields() override;
  bool fieldLeft(int id) override;
  std::intptr_t screenCommand(int id, unsigned code) override;

 private:
  void describe(int index);
};

}  // namespace ltl
