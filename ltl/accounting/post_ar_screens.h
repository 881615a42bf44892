// The "Post Freight Bills" chooser (class PVvxrlt22Dlg, launcher CreatePost) and the "Post To A/R"
// screen (class PVvxrlt23Dlg, launcher CreatePostAr). The runs themselves are in post_ar.h.
#pragma once

#include "ltl/accounting/post_ar.h"
#include "q32015/screen.h"

namespace ltl {

namespace postmenu {
inline constexpr int Receivable = 101, Payable = 102;
}  // namespace postmenu

namespace postar {
inline constexpr int ThroughDate = 401;  // POSTDATE
inline constexpr int ListNotReady = 101, ListReady = 102, Post = 103, Consolidated = 104;
}  // namespace postar

const os::DialogTemplate& postChooserTemplate();
const os::DialogTemplate& postArTemplate();

class PVvxrlt22Dlg : public q32::PVDialog {
 public:
  explicit PVvxrlt22Dlg(os::Hwnd parent);

 protected:
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
};

class PVvxrlt23Dlg : public q32::PVDialog {
 public:
  explicit PVvxrlt23Dlg(os::Hwnd parent);
  // What the last posting run did.
  const accounting::ArPostingOutcome& lastOutcome() const { return lastOutcome_; }

 protected:
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;

 private:
  accounting::ArPostingOutcome lastOutcome_;
};

}  // namespace ltl
