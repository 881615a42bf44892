/*
 * Shows the audit list screen as a sizeable MDI child and handles its buttons. OpenAuditWindow
 * makes the frame and restores the stored size, then setupWindow selects "All Marks" and fills the
 * list at once. RunDisplay reads the filter controls, loads rows through the freight audit service
 * and fills the grid with a hidden record-number column. OpenRow and ClearMarkOfRow read the pro
 * number and record number back from that row, and a successful clear refills the list.
 * cleanupWindow writes the frame size back for the next opening.
 */
#include "ltl/freight/audit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ltl/freight/audit_list.h"
#include "ltl/host/exports.h"
#include "ltl/host/launchers.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/settings.h"
#include "q32015/text.h"

namespace ltl {

namespace {

namespace au = audit;

// "All Marks" goes first, so a list selection minus one is the auditMarks() index: selection 0
// gives -1 (any mark), and selection 3 gives 2, "Quote Rated".
std::vector<std::string> markChoices() {
  std::vector<std::string> items = {"All Marks"};
  for (const auto& m : freight::auditMarks()) items.push_back(m.label);
  return items;
}

// Built once and kept in a static. The last grid column has width 0 and holds the RECNO that
// OpenRow and ClearMarkOfRow read back.
const os::DialogTemplate& auditTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(au::kTitle)
      .row().combo(au::Mark, "Mark", markChoices())
            .date(au::PickupFrom, "Pickup From").date(au::PickupTo, "Pickup To")
            .button(au::Display, "&Display", os::ctl::DefaultButton)
      .row().grid(au::List, "Freight Bills",
                  {GridColumn{"Pro #", 80, false, true}, GridColumn{"PU Date", 80, false, true},
                   GridColumn{"Bill To", 70, false, true}, GridColumn{"Name", 180, false, true},
                   GridColumn{"Orig", 40, false, true}, GridColumn{"Dest", 40, false, true},
                   GridColumn{"Inv Amt", 70, false, true}, GridColumn{"Marks", 260, false, true},
                   GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
      .row().button(au::Open, "&Open").button(au::ClearMark, "C&lear Mark").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string text(const q32::PVDialog& d, int id) {
  return std::string(q32::trim(d.itemText(id)));
}

}  // namespace

PVauditDlg::PVauditDlg(os::Hwnd parent)
    : ListScreen(parent, auditTemplate(),
                 {.grid = au::List,
                  .section = au::kGridName,
                  .fillButton = au::Display,
                  .viewModule = kViewModuleName,
                  .keepWidths = true}) {}

void PVauditDlg::setupWindow() {
  ListScreen::setupWindow();
  os::listSelect(item(au::Mark), 0);
  RunDisplay();
  os::setFocus(item(au::Mark));
}

void PVauditDlg::cleanupWindow() {
  // A minimised window's size says nothing about the size the user wants next time.
  const os::Hwnd frame = os::parent(HWindow());
  // The size is written only when the frame exists, is not minimised and has a positive width and
  // height.
  if (frame && !os::isMinimized(frame)) {
    os::Rect r = os::windowRect(frame);
    if (r.width > 0 && r.height > 0) q32::settings::saveAuditWindowSize({r.width, r.height});
  }
  ListScreen::cleanupWindow();
}

int PVauditDlg::RunDisplay() {
  os::gridClearRows(grid());
  // With no database the list stays empty and 0 is returned; a refused date range returns -1
  // instead.
  if (!db()) return 0;
  if (!checkDates({au::PickupFrom, au::PickupTo})) return -1;
  freight::AuditFilter filter;
  filter.mark = os::listSelection(item(au::Mark)) - 1;
  filter.pickupFrom = text(*this, au::PickupFrom);
  filter.pickupTo = text(*this, au::PickupTo);
  std::vector<freight::AuditRow> rows;
  q32::Failure f;
  bool ok;
  {
    os::WaitCursor wait;
    ok = freight::loadAuditList(*db(), filter, rows, f);
  }
  if (!ok) {
    sqlFailure(f);
    return 0;
  }
  std::vector<Row> shown;
  // Cells follow the template's column order, with RECNO last as text for the hidden column.
  for (const auto& r : rows)
    shown.push_back({r.BILLNUMBER, r.PICKUPDATE, r.BILLTO, r.BILLNAME, r.ORGTERM, r.DESTTERM, r.INVAMT,
                     r.marksText(), std::to_string(r.RECNO)});
  fill(shown);
  return static_cast<int>(rows.size());
}

bool PVauditDlg::OpenRow(int row) {
  if (!validRow(row)) {
    os::messageBox(HWindow(), "Select a Freight Bill First", "Missing Data", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  // The entry screen is given the hidden record number, not the pro number, so it opens this exact
  // header even when a pro number is stored twice.
  const std::string recno = os::gridCell(grid(), row, au::kRecnoColumn);
  _ViewFreightBill(HWindow(), recno.c_str());
  return true;
}

bool PVauditDlg::ClearMarkOfRow(int row) {
  if (!db()) return false;
  if (!validRow(row)) {
    os::messageBox(HWindow(), "Select a Freight Bill First", "Missing Data", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  const int mark = os::listSelection(item(au::Mark)) - 1;
  const auto& marks = freight::auditMarks();
  // An out-of-range selection and "All Marks" (-1) both read "All Review Marks" in the question.
  const std::string what = mark >= 0 && mark < static_cast<int>(marks.size()) ? std::string(marks[mark].label)
                                                                              : "All Review Marks";
  // The entry screen protects "Customer Over Credit Limit" from users below level 9; so does this one.
  const bool mayClearCredit = VXRGetCurrentUserLevel(HWindow()) >= 9;
  // Only a chosen "Customer Over Credit Limit" mark is refused here. With every mark chosen,
  // mayClearCredit goes to the service, which then leaves that column as it is for users below
  // level 9.
  if (mark == freight::kOverCreditLimitMark && !mayClearCredit) {
    os::messageBox(HWindow(), "Customer Over Credit Limit\nCan Only Be Cleared at User Level 9", "Denied",
                   os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  const std::string pro = os::gridCell(grid(), row, au::kProColumn);
  const std::string question = "Clear " + what + " on Freight Bill " + pro + " ?";
  if (os::messageBox(HWindow(), question, "Audit", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  // Read from the hidden column. A cell that is not a number gives 0, and that record is not found
  // by the service.
  const long long recno = std::atoll(os::gridCell(grid(), row, au::kRecnoColumn).c_str());
  q32::Failure f;
  if (!freight::clearAuditMark(*db(), recno, mark, VXRGetCurrentUserName(HWindow()), f, mayClearCredit)) {
    sqlFailure(f);
    return false;
  }
  // The list is refilled so the cleared bill drops out when it no longer carries the filtered
  // mark.
  RunDisplay();
  return true;
}

std::intptr_t PVauditDlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Only clicks are handled; 1 means the command was taken and 0 means it was not.
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case au::Open:
      OpenRow(currentRow());
      return 1;
    case au::ClearMark:
      ClearMarkOfRow(currentRow());
      return 1;
    default:
      return 0;
  }
}

int OpenAuditWindow(os::Hwnd parent) {
  os::Hwnd client = os::mdiClient(hostFrameFor(parent));
  if (!client) return 0;
  // A window already open under this class name is brought forward and no second one is made; the
  // call then returns 0.
  if (os::mdiBringForward(client, au::kWindowKey) > 0) return 0;
  auto screen = std::make_unique<PVauditDlg>(parent);
  screen->Attr.Style = 0;
  // A frame of its own that the user may size: the size is what the window keeps between uses.
  auto frame = std::make_unique<q32::PVmdiwinDlg>(client, au::kTitle, std::move(screen));
  frame->clearStyle(os::style::Visible | os::style::MaximizeBox);
  frame->setWindowClassName(au::kWindowKey);
  os::Hwnd w = q32::WindowObject::create(std::move(frame));
  if (!w) return 0;
  const q32::settings::WindowSize size = q32::settings::auditWindowSize();
  const os::Size screenSize = os::desktop().screenSize();
  // A size written on a larger screen must not put the window's buttons out of reach here.
  const int width = screenSize.width > 0 ? std::min(size.width, screenSize.width) : size.width;
  const int height = screenSize.height > 0 ? std::min(size.height, screenSize.height) : size.height;
  const os::Rect at = os::windowRect(w);
  os::moveWindow(w, at.x, at.y, width, height);
  // The window moves to the corner only when both sides are small, e.g. 800 x 600; 1024 x 600
  // keeps its place.
  if (screenSize.width < 801 && screenSize.height < 601) os::moveTo(w, 0, 0);
  os::setWindowText(w, au::kTitle);
  os::showWindow(w, true);
  os::setFocus(w);
  return 1;
}

// The operation's int argument is ignored.
LTL_REGISTER_OPERATION(Audit, [](os::Hwnd parent, int) { return OpenAuditWindow(parent); });

}  // namespace ltl
