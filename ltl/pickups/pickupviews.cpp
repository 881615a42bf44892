/*
 * Runs the pickup lookup screens and the end-of-day transfer. The view screen and the history view
 * share PickupList, which is set up from a flag; the two registered subclasses fix that flag.
 * PickupList gathers its filters from the dialog, lists the lines through pickups::ListPickups or
 * ListHistory with running totals, and opens a row either in history or in the pickup screen.
 * PVvxrltl5Dlg takes a through-date and either moves each closed pickup to history in its own
 * transaction or passes the date to the manifest callback set by setManifestTransfer.
 */
#include "ltl/pickups/pickupviews.h"

#include <cstdio>
#include <cstdlib>

#include "ltl/host/exports.h"
#include "ltl/host/launchers.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "ltl/pickups/pickup_record.h"
#include "ltl/pickups/pickupscreen.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/mywin.h"
#include "q32015/settings.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = pickupviews;
using pickups::DispatchState;

namespace {

// The key under which the grid's column sort is stored: headerClicked saves it and list() applies
// it again after each refill.
constexpr const char* kGridName = "DataTblIDC_DATATBL3";

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// The callback lives in a function-local static, so it starts empty until setManifestTransfer sets
// it, and run() checks for that before calling it.
ManifestTransfer& manifestTransfer() {
  static ManifestTransfer t;
  return t;
}

// All eighteen columns are 90 wide. Their order must match the row that list() appends, and the
// RECNO column is hidden but still read by openRow to open the pickup.
std::vector<os::GridColumn> listColumns() {
  std::vector<os::GridColumn> c;
  for (const char* h : {"Shipper Name", "Orig Term", "Route", "Consignee ", "City ", "Dest Term", "Pallets",
                        "Weight", "Exp PU", "Shipping Hours", "Ready At", "Cmnt", "RECNO", "Origin Address",
                        "City", "Phone #", "Contact", "Driver"})
    c.push_back(os::GridColumn{h, 90, false, true, 0});
  c[ids::RecnoColumn].hidden = true;
  return c;
}

// The history form has a shipper row and no driver filter; the live form has the driver filter and
// the dispatch-state radios that state() reads. The controls left out of a form are never read
// there, because filter() checks history_ first.
os::DialogTemplate listTemplate(bool history) {
  os::DialogTemplate d(history ? "View Pick Up History" : "View Pick Ups");
  d.row().date(ids::StartDate, "Start/End Pick Up &Date").date(ids::EndDate, "");
  if (!history) d.edit(ids::Driver, "Driver", 10);
  d.edit(ids::Origin, "&Origin", 10).edit(ids::Destination, "De&stination", 10);
  if (history) {
    d.row()
        .edit(ids::Shipper, "Shipper", 15)
        .edit(ids::ShipperName, "", 40)
        .widthChars(22)
        .readOnly()
        .edit(ids::ShipperCity, "Shipper City", 30);
  } else {
    d.row()
        .radio(ids::NotAssigned, "&Not Assigned")
        .radio(ids::Assigned, "A&ssigned")
        .radio(ids::ExpPickup, "&Exp Pickup")
        .radio(ids::PickedUp, "Picked &Up")
        .radio(ids::Delivered, "Deli&vered")
        .radio(ids::All, "A&ll");
  }
  d.row().grid(ids::Rows, "", listColumns(), os::ctl::ReadOnly);
  d.row()
      .edit(ids::TotalPallets, "Total Pallets", 15)
      .readOnly()
      .edit(ids::TotalWeight, "Total Weight", 15)
      .readOnly()
      .button(ids::List, "L&ist", os::ctl::DefaultButton)
      .button(ids::Print, "&Print")
      .button(os::btn::Close, "&Close");
  return d;
}

// Each form is built once, on first use, and kept for the life of the program.
const os::DialogTemplate& viewTemplate() {
  static const os::DialogTemplate t = listTemplate(false);
  return t;
}
const os::DialogTemplate& historyTemplate() {
  static const os::DialogTemplate t = listTemplate(true);
  return t;
}

// "%.0f" rounds to a whole number with no separators, e.g. a total of 1234.6 shows as "1235".
std::string wholeText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// The list screens: filters above, one row per pickup line, totals below.
class PickupList : public q32::SQLViewDlg {
 public:
  // The name passed to SQLViewDlg is the registered screen name, so each form keeps its own
  // identity.
  PickupList(os::Hwnd parent, bool history)
      : SQLViewDlg(parent, history ? historyTemplate() : viewTemplate(),
                   history ? "PVvxrltl35Dlg" : "PVvxrltl25Dlg"),
        history_(history) {}

 protected:
  void setupWindow() override {
    // Both list forms connect to VXRLTL1 or VXRLTL3; the queries themselves are run by the pickups
    // functions on db_.
    connectView("ltl", history_ ? "VXRLTL3" : "VXRLTL1");
    if (db_) {
      q32::Failure f;
      // A failed read is ignored, so settings_ keeps its defaults, including the carrierMode that
      // list() passes on.
      pickups::ReadPickupSettings(*db_, settings_, f);
    }
    // With All checked at the start, state() returns DispatchState::All until the user picks
    // another radio.
    if (!history_) os::setChecked(item(ids::All), true);
    restrictToUsersTerminal();
    q32::CenterDialog(HWindow());
  }

  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    switch (msg) {
      case os::msg::Command:
        if (os::commandCode(wParam) == os::notify::Clicked) {
          switch (os::commandId(wParam)) {
            case ids::List:
              list();
              return 1;
            case ids::Print:
              print();
              return 1;
            default:
              break;
          }
        }
        break;
      case os::msg::FieldExit: {
        const auto& e = *reinterpret_cast<const os::FieldExit*>(lParam);
        // When completeDate finds an invalid date it has already put the focus back, and the
        // message answers 1.
        if (e.id == ids::StartDate || e.id == ids::EndDate) return completeDate(e.id) ? 0 : 1;
        if (e.id == ids::Shipper && history_) shipperLeft();
        return 0;
      }
      case os::msg::GridHeaderClick: {
        const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
        // Answers 1 so the base dialog doesn't handle the header click too.
        q32::settings::headerClicked(e.grid, kGridName, e.column);
        return 1;
      }
      case os::msg::GridDoubleClick: {
        const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
        openRow(e.row);
        return 1;
      }
      case os::msg::GridKey: {
        const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
        if (e.key == os::Key::Enter) {
          openRow(e.row);
          return 1;
        }
        break;
      }
      default:
        break;
    }
    return SQLViewDlg::dialogFunction(msg, wParam, lParam);
  }

 private:
  // A user kept to terminals sees the pickups of his terminal as origin, and no other.
  void restrictToUsersTerminal() {
    if (!db_) return;
    std::string user = VXRGetCurrentUserName(HWindow());
    q32::Failure f;
    auto st = db_->prepare("SELECT TERMINAL FROM VXRLTL26 WHERE USER = ?", f);
    q32::Value u(user);
    if (!st || !st->execute(std::span<const q32::Value>(&u, 1), f) || !st->next()) return;
    const std::string terminal = trimmed(st->text(0));
    if (terminal.empty()) return;
    restrictedTerminal_ = terminal;
    setItemText(ids::Origin, terminal);
    os::setReadOnly(item(ids::Origin), true);
  }

  // A blank date passes, so a filter may be open-ended. A date makeDate accepts is written back in
  // its mdy form; one it rejects shows a message, returns focus and answers false.
  bool completeDate(int id) {
    const std::string t = trimmed(itemText(id));
    if (t.empty()) return true;
    auto d = q32::makeDate(t);
    if (!d) {
      os::messageBox(HWindow(), "Invalid Date", "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
      os::setFocus(item(id));
      return false;
    }
    setItemText(id, d->mdy());
    return true;
  }

  // Any failure, and a reference with no match, blanks the shown name rather than keeping the
  // previous one.
  void shipperLeft() {
    if (!db_) return;
    q32::Failure f;
    auto st = db_->prepare("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?", f);
    q32::Value v(trimmed(itemText(ids::Shipper)));
    std::string name;
    if (st && st->execute(std::span<const q32::Value>(&v, 1), f) && st->next()) name = trimmed(st->text(0));
    setItemText(ids::ShipperName, name);
  }

  // Takes the first checked radio in this order; the All radio is not in the table, so it and the
  // case of none checked both give DispatchState::All.
  DispatchState state() const {
    const std::pair<int, DispatchState> radios[] = {{ids::NotAssigned, DispatchState::NotAssigned},
                                                    {ids::Assigned, DispatchState::Assigned},
                                                    {ids::ExpPickup, DispatchState::ExpPickup},
                                                    {ids::PickedUp, DispatchState::PickedUp},
                                                    {ids::Delivered, DispatchState::Delivered}};
    for (auto [id, s] : radios)
      if (os::isChecked(item(id))) return s;
    return DispatchState::All;
  }

  pickups::ListFilter filter() const {
    pickups::ListFilter f;
    f.startDate = trimmed(itemText(ids::StartDate));
    f.endDate = trimmed(itemText(ids::EndDate));
    // A restricted terminal always wins, even if the field's text was changed.
    f.origin = restrictedTerminal_.empty() ? trimmed(itemText(ids::Origin)) : restrictedTerminal_;
    f.destination = trimmed(itemText(ids::Destination));
    if (history_) {
      f.shipper = trimmed(itemText(ids::Shipper));
      f.shipperCity = trimmed(itemText(ids::ShipperCity));
    } else {
      f.driver = trimmed(itemText(ids::Driver));
      f.state = state();
    }
    return f;
  }

  void list() {
    // Both dates are checked first, so an invalid one stops the listing with the focus in that
    // field.
    if (!db_ || !completeDate(ids::StartDate) || !completeDate(ids::EndDate)) return;
    os::WaitCursor wait;
    pickups::PickupList rows;
    q32::Failure f;
    bool ok = history_ ? pickups::ListHistory(*db_, filter(), rows, f)
                       : pickups::ListPickups(*db_, filter(), settings_.carrierMode, rows, f);
    // On failure the grid is not cleared, so the last good rows and totals stay shown.
    if (!ok) {
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return;
    }
    os::Hwnd grid = item(ids::Rows);
    os::gridClearRows(grid);
    // Cells are appended in listColumns order; RECNO at ids::RecnoColumn is what openRow reads
    // back.
    for (const auto& r : rows.rows)
      os::gridAppendRow(grid, {r.shipperName, r.origin, r.route, r.consignee, r.city, r.destination,
                               r.pallets, r.weight, r.expPickup, r.shipHours, r.readyAt, r.comment, r.recno,
                               r.address, r.shipperCity, r.phone, r.contact, r.driver});
    q32::settings::applyGridSort(grid, kGridName);
    setItemText(ids::TotalPallets, wholeText(rows.totalPallets));
    setItemText(ids::TotalWeight, wholeText(rows.totalWeight));
  }

  // The bounds check ignores double-clicks and Enter outside the data rows; a blank RECNO opens
  // nothing.
  void openRow(int row) {
    os::Hwnd grid = item(ids::Rows);
    if (row < 0 || row >= os::gridRowCount(grid)) return;
    const std::string recno = trimmed(os::gridCell(grid, row, ids::RecnoColumn));
    if (recno.empty()) return;
    if (history_) {
      ViewPickUps(HWindow(), recno.c_str());
      return;
    }
    // The live screen is opened or brought forward by name first, so currentScreenAs finds it;
    // displayPickup then offers unsaved changes for saving before it shows this pickup.
    launch("CreatePickUps", HWindow());
    if (auto* screen = currentScreenAs<PVvxrltl1Dlg>(ScreenKind::Pickup))
      screen->displayPickup(std::atof(recno.c_str()));
  }

  void print() {
    // The reports module is used only if the host already holds it, so the handle is looked up
    // rather than loaded.
    os::ModuleHandle reports = os::hostModuleHandle(HWindow(), sib::kReports)
                                   ? os::getModuleHandle(sib::kReports)
                                   : os::ModuleHandle{};
    if (!reports) {
      os::messageBox(HWindow(), "Unable to load DLL Q32LTLR.DLL", "Report Error", os::Buttons::Ok,
                     os::Icon::Exclamation);
      return;
    }
    auto* set = os::getProc<sib::SetLTLData2Fn*>(reports, "SetLTLData2");
    if (!set) {
      os::messageBox(HWindow(), "Unable to find Function in Q32LTLR.DLL", "Report Error", os::Buttons::Ok,
                     os::Icon::Exclamation);
      return;
    }
    pickups::ListFilter f = filter();
    set(HWindow(), f.startDate.c_str(), f.endDate.c_str(), f.driver.c_str(), f.origin.c_str(),
        f.destination.c_str(), pickups::StateName(f.state));
  }

  bool history_;
  pickups::PickupSettings settings_;
  std::string restrictedTerminal_;
};

// The live list form, fixed to history = false.
class PVvxrltl25Dlg : public PickupList {
 public:
  explicit PVvxrltl25Dlg(os::Hwnd parent) : PickupList(parent, false) {}
};
class PVvxrltl35Dlg : public PickupList {
 public:
  explicit PVvxrltl35Dlg(os::Hwnd parent) : PickupList(parent, true) {}
};

// ---- end of day ---------------------------------------------------------------------------------

os::DialogTemplate endOfDayTemplate(bool manifests) {
  os::DialogTemplate d(manifests ? "Transfer Manifests to History" : "End Of Day");
  d.row()
      .date(ids::ThroughDate,
            manifests ? "&Transfer Manifests Through Date" : "&Transfer Pickups Through Date")
      .row()
      .button(os::IdOk, "&OK", os::ctl::DefaultButton)
      .button(os::IdCancel, "&Cancel");
  return d;
}

class PVvxrltl5Dlg : public q32::SQLViewDlg {
 public:
  // endOfDayMode == 1 picks both the manifests template and the starting mode; setupWindow may
  // still change manifests_.
  explicit PVvxrltl5Dlg(os::Hwnd parent)
      : SQLViewDlg(parent, templateFor(state().endOfDayMode == 1), "PVvxrltl5Dlg"),
        manifests_(state().endOfDayMode == 1) {}

 protected:
  static const os::DialogTemplate& templateFor(bool manifests) {
    static const os::DialogTemplate pickups = endOfDayTemplate(false);
    static const os::DialogTemplate transfer = endOfDayTemplate(true);
    return manifests ? transfer : pickups;
  }

  void setupWindow() override {
    connectView("ltl", "VXRLTL1");
    // The window key tells which form the launcher opened; the mode byte decides otherwise.
    const os::Hwnd frame = os::parent(HWindow());
    // The frame's class name overrides the mode byte when it is one of the two known names, so the
    // label is set again below to match the final mode.
    if (os::classNameIs(frame, "PVvxrltl5Dlgx"))
      manifests_ = true;
    else if (os::classNameIs(frame, "PVvxrltl5Dlg"))
      manifests_ = false;
    os::setControlLabel(item(ids::ThroughDate),
                        manifests_ ? "&Transfer Manifests Through Date" : "&Transfer Pickups Through Date");
    q32::CenterDialog(HWindow());
    os::setFocus(item(ids::ThroughDate));
  }

  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    if (msg == os::msg::Command && os::commandCode(wParam) == os::notify::Clicked &&
        os::commandId(wParam) == os::IdOk) {
      run();
      return 1;
    }
    return SQLViewDlg::dialogFunction(msg, wParam, lParam);
  }

 private:
  // A blank date and an invalid date are refused separately, each keeping the focus in the field;
  // a valid date is written back in mdy form before either transfer runs.
  void run() {
    const std::string typed = trimmed(itemText(ids::ThroughDate));
    if (typed.empty()) {
      os::messageBox(HWindow(), "Please Enter Date", "End Of Day", os::Buttons::Ok, os::Icon::Exclamation);
      os::setFocus(item(ids::ThroughDate));
      return;
    }
    auto through = q32::makeDate(typed);
    if (!through) {
      os::messageBox(HWindow(), "Invalid Date", "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
      os::setFocus(item(ids::ThroughDate));
      return;
    }
    setItemText(ids::ThroughDate, through->mdy());
    if (manifests_) {
      if (!manifestTransfer())
        os::messageBox(HWindow(), "Manifest transfer is not available", "End Of Day", os::Buttons::Ok,
                       os::Icon::Exclamation);
      else
        manifestTransfer()(HWindow(), *through);
      return;
    }
    transferPickups(*through);
  }

  // Steps are ordered: make sure the tracking table exists, collect the pickups through the date,
  // confirm their count, then move them one by one with progress.
  void transferPickups(const q32::Date& through) {
    if (!db_) return;
    q32::Failure f;
    // If the tracking table can't be made ready, the user is told it needs creating and nothing is
    // moved.
    if (!pickups::EnsureTrackingTable(*db_, f)) {
      os::messageBox(HWindow(), "Please contact tallowmere\nTable needs to be created", "Tallowmere",
                     os::Buttons::Ok, os::Icon::Exclamation);
      return;
    }
    auto recnos = pickups::EndOfDayPickups(*db_, through, f);
    if (!recnos) {
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return;
    }
    // An empty list is not an error: the user is told there is nothing to transfer.
    if (recnos->empty()) {
      os::messageBox(HWindow(), "No Records To transfer", "End Of Day", os::Buttons::Ok,
                     os::Icon::Information);
      return;
    }
    if (os::messageBox(HWindow(),
                       ::_Fmt("%li Records Will Be Transfered To History File,\n Continue ?",
                              static_cast<long>(recnos->size())),
                       "Confirm", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
      return;
    {
      auto progress = os::desktop().openProgress("Transfer Pickups To History", HWindow());
      progress->setRange(0, static_cast<long>(recnos->size()));
      long done = 0;
      for (long long recno : *recnos) {
        // Answering No clears the request and goes on; Yes stops at once, leaving the pickups
        // already moved in history and skipping the completion message.
        if (progress->cancelRequested()) {
          if (os::messageBox(HWindow(), "Cancel Operation?", "Confirm", os::Buttons::YesNo,
                             os::Icon::Question) == os::Answer::Yes)
            return;
          progress->clearCancel();
        }
        // Each pickup moves whole in its own transaction: a failure or a cancel leaves every
        // pickup either open or in history, never in both or neither.
        if (!pickups::MovePickupToHistory(*db_, recno, f)) {
          os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
          return;
        }
        progress->setPosition(++done);
      }
    }
    os::messageBox(HWindow(), "Transfer To History Complete.", "End Of Day", os::Buttons::Ok,
                   os::Icon::Information);
  }

  bool manifests_;
};

}  // namespace

// Replaces the manifest callback; an empty one makes run() report the transfer as not available.
void setManifestTransfer(ManifestTransfer transfer) {
  manifestTransfer() = std::move(transfer);
}

// Registers the three screens under their class names so the host launcher can open them by name.
LTL_REGISTER_SCREEN(PVvxrltl25Dlg);
LTL_REGISTER_SCREEN(PVvxrltl35Dlg);
LTL_REGISTER_SCREEN(PVvxrltl5Dlg);

}  // namespace ltl
