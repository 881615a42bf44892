// The "Post To A/P" screen (launcher CreatePostAp): the due date of the invoices to make, a list of
// what is ready, and the posting (ltl/accounting/post_ap.h does the work).
#pragma once

#include "q32015/screen.h"

namespace ltl {

namespace postap {
inline constexpr int DueDate = 101;
inline constexpr int List = 102;
inline constexpr int Post = 103;
}  // namespace postap

const os::DialogTemplate& postApTemplate();

class PVvxrlt24Dlg : public q32::PVDialog {
 public:
  explicit PVvxrlt24Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
};

}  // namespace ltl
