// The "Post Freight Bills" chooser (CreatePost) and the "Post To A/R" screen (CreatePostAr).
#include "ltl/accounting/post_ar_screens.h"

#include "ltl/accounting/post_ar.h"
#include "ltl/host/exports.h"
#include "ltl/host/screens.h"
#include "os/controls.h"

namespace ltl {

// The template is built once, on the first call, and every chooser dialog reuses it.
const os::DialogTemplate& postChooserTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Post Freight Bills")
      .heading("Post Freight Bills To")
      .row().button(postmenu::Receivable, "Accounts &Receivable").button(postmenu::Payable, "Accounts &Payable");
  // clang-format on
  return t;
}

PVvxrlt22Dlg::PVvxrlt22Dlg(os::Hwnd parent) : PVDialog(parent, postChooserTemplate()) {}

// Only click notifications are handled, and 1 marks a command as handled. Each button opens its
// screen over this dialog's window.
std::intptr_t PVvxrlt22Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  if (id == postmenu::Receivable) {
    CreatePostAr(HWindow());
    return 1;
  }
  if (id == postmenu::Payable) {
    CreatePostAp(HWindow());
    return 1;
  }
  return 0;
}

const os::DialogTemplate& postArTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Post To A/R")
      .row().date(postar::ThroughDate, "Through Date ")
      .row().button(postar::ListNotReady, "&List Freight Bills Not Ready")
            .button(postar::ListReady, "List Freight Bills &Ready")
      .row().button(postar::Post, "&Post To Accounts Receivable").defaultButton()
            .button(postar::Consolidated, "Consolidated Posting")
            .button(os::IdCancel, "Cancel");
  // clang-format on
  return t;
}

PVvxrlt23Dlg::PVvxrlt23Dlg(os::Hwnd parent) : PVDialog(parent, postArTemplate()) {}

// The through date text is read on every click and passed untrimmed, because each run function
// does its own trimming and checking. Cancel falls to default and returns 0.
std::intptr_t PVvxrlt23Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  const std::string date = itemText(postar::ThroughDate);
  switch (id) {
    case postar::ListNotReady:
      accounting::RunArList(HWindow(), date, accounting::ArSelection::NotReady);
      return 1;
    case postar::ListReady:
      accounting::RunArList(HWindow(), date, accounting::ArSelection::Ready);
      return 1;
    case postar::Post:
      // Only posting keeps its outcome, in lastOutcome_; the list and consolidated runs return
      // nothing.
      lastOutcome_ = accounting::RunArPosting(HWindow(), date);
      return 1;
    case postar::Consolidated:
      accounting::RunArConsolidated(HWindow(), date);
      return 1;
    default:
      return 0;
  }
}

LTL_REGISTER_SCREEN(PVvxrlt22Dlg);
LTL_REGISTER_SCREEN(PVvxrlt23Dlg);

}  // namespace ltl
