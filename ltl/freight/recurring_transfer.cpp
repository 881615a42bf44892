// The transfer of recurring bills: a delivery route is chosen, its templates are listed, and the one
// chosen is handed to the "Transfer Recurring Bills" bill screen through the recurring preset.
#include "ltl/freight/recurring.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/lookup.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl {

namespace rc = recurring;

namespace {

// Name of the sibling export that transfer() looks up to open the bill screen. It is a
// function-local static, so it is made on first use and setTransferExport can replace it for the
// rest of the run.
std::string& transferExport() {
  static std::string name = "CreateFreight2";
  return name;
}

// Copies the trimmed view into an owned string, so the result does not depend on the buffer the
// view points into.
std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

}  // namespace

void recurring::setTransferExport(std::string name) {
  // An empty name puts back the default rather than storing "", so transfer() always has an export
  // name to look up.
  transferExport() = name.empty() ? "CreateFreight2" : std::move(name);
}

bool recurring::RouteTemplates(q32::Database& db, const std::string& route,
                               std::vector<std::vector<std::string>>& rows, q32::Failure& failure) {
  // Both outputs are reset first, so a failed call returns false with no rows and only this call's
  // failure text.
  rows.clear();
  failure.clear();
  const q32::Sql sql =
      q32::Sql(
          "SELECT TYPE,BILLNUMBER,CONNAME,SHIPNAME,BILLNAME FROM VXRLTL91 WHERE ROUTE = ? ORDER BY RECNO")
          .bind(route);
  auto st = db.prepare(sql.text(), failure);
  // A null statement from prepare and a failed execute both return false, with failure filled in
  // by the call that failed.
  if (!st || !st->execute(sql.params(), failure)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    // Each row holds the selected columns right-trimmed, in SELECT order (TYPE, BILLNUMBER,
    // CONNAME, SHIPNAME, BILLNAME), which is the column order of the dialog's grid. A route
    // without templates gives zero rows and still returns true.
    for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trimRight(st->text(i)));
    rows.push_back(std::move(row));
  }
  return true;
}

const os::DialogTemplate& transferRecurringTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Transfer Recurring Freight Bills")
      .row().edit(rc::TransferRoute, "Route", 10).button(q32::lookupButtonId(rc::TransferRoute), "...")
            .edit(rc::TransferRouteName, "", 60).readOnly()
      .row().grid(rc::TransferList, "Recurring Bills",
                  {{"Type", 60}, {"Bill Number", 100}, {"Consignee", 200}, {"Shipper", 200}, {"Bill To", 200}},
                  os::ctl::ReadOnly)
      .row().button(rc::TransferDisplay, "&Display", os::ctl::DefaultButton)
            .button(rc::TransferButton, "&Transfer")
            .button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrltl92Dlg::PVvxrltl92Dlg(os::Hwnd parent) : PVDialog(parent, transferRecurringTemplate()) {}

void PVvxrltl92Dlg::setupWindow() {
  // Uses the database of the view module's instance when that instance exists, and falls back to
  // the default database otherwise.
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db_ = q32::databaseFor(instance);
  if (!db_) db_ = q32::defaultDatabase();
  q32::CenterDialog(HWindow());
  os::setFocus(item(rc::TransferRoute));
}

// Shows the route's name and its templates. Grid, name and listed_ are cleared before any check,
// so every failure leaves nothing listed and transfer() will list again. With tell false, an
// unknown route fails silently. Returns true only when the rows are in.
bool PVvxrltl92Dlg::showRoute(bool tell) {
  const std::string route = trimmed(itemText(rc::TransferRoute));
  setItemText(rc::TransferRoute, route);
  os::Hwnd list = item(rc::TransferList);
  os::gridClearRows(list);
  setItemText(rc::TransferRouteName, "");
  listed_.clear();
  std::optional<std::string> name;
  // A blank route, or no database, leaves name empty, and that counts the same as a route with no
  // VXRLTL24 record.
  if (!route.empty() && db_) name = q32::getField(*db_, "VXRLTL24", "REFERENCE", route, "DESCRIPT");
  if (!name) {
    if (tell) {
      os::messageBox(HWindow(), "Please Select A Valid Route", "No Route", os::Buttons::Ok,
                     os::Icon::Exclamation);
      os::setFocus(item(rc::TransferRoute));
    }
    return false;
  }
  setItemText(rc::TransferRouteName, q32::trimRight(*name));
  std::vector<std::vector<std::string>> rows;
  q32::Failure f;
  // On a SQL failure the route name stays shown while listed_ stays empty, so the next Transfer
  // tries the listing again.
  if (!rc::RouteTemplates(*db_, route, rows, f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  for (auto& r : rows) os::gridAppendRow(list, std::move(r));
  // Selects the first row at the bill-number column, the cell that transfer() reads.
  if (os::gridRowCount(list) > 0) os::gridSetCurrent(list, 0, rc::tNumber);
  // listed_ is set only after the rows are in, so it always names the route whose templates the
  // grid shows.
  listed_ = route;
  return true;
}

void PVvxrltl92Dlg::chooseRoute() {
  // At most the first 50 characters are given to the search window, which writes the chosen
  // reference back into value.
  std::string value = itemText(rc::TransferRoute).substr(0, 50);
  double r = SearchWin(HWindow(), 0, value, "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                       "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL24", "", "", "Route File");
  // A result of zero or less means nothing was chosen, and the typed route is left as it was.
  if (r <= 0) {
    os::setFocus(item(rc::TransferRoute));
    return;
  }
  setItemText(rc::TransferRoute, value);
  if (showRoute(true)) os::setFocus(item(rc::TransferList));
}

void PVvxrltl92Dlg::transfer() {
  os::Hwnd list = item(rc::TransferList);
  // A route typed but not listed yet is listed first, so that the clerk sees what is chosen.
  const std::string route = trimmed(itemText(rc::TransferRoute));
  // For example, after route A is listed the clerk types B: the first Transfer only lists B, and a
  // second press is needed to transfer.
  if (route.empty() || route != listed_) {
    showRoute(true);
    return;
  }
  if (os::gridRowCount(list) == 0) {
    os::messageBox(HWindow(), "No Recurring Bills For This Route", "No Recurring Bills", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return;
  }
  // With no current row the row is negative and the number stays empty, which gives the same
  // prompt as a blank cell.
  const int row = os::gridCurrent(list).row;
  const std::string number = row >= 0 ? trimmed(os::gridCell(list, row, rc::tNumber)) : std::string();
  if (number.empty()) {
    os::messageBox(HWindow(), "Please Select A Recurring Bill", "No Recurring Bill", os::Buttons::Ok,
                   os::Icon::Exclamation);
    os::setFocus(list);
    return;
  }
  // The bill screen reads the template's number from the preset while it opens.
  if (!state().recurringPreset.set(number)) return;
  auto* open = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf, transferExport());
  if (!open) {
    // When the export is not found, the number is taken back out of the preset, so no bill screen
    // opened later picks it up.
    state().recurringPreset.clear();
    return;
  }
  open(HWindow());
}

std::intptr_t PVvxrltl92Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Only clicks are handled. The return is 1 when the command was handled and 0 to leave it to
  // others.
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case rc::TransferDisplay:
      showRoute(true);
      return 1;
    case rc::TransferButton:
      transfer();
      return 1;
    case q32::lookupButtonId(rc::TransferRoute):
      chooseRoute();
      return 1;
    default:
      return 0;
  }
}

// Tab-out from the route, F2 in it, and double-click or Enter in the grid are handled here;
// everything else goes to PVDialog.
std::intptr_t PVvxrltl92Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::FieldExit: {
      // Moving on from the route lists its templates (or says it is no route); clicking elsewhere
      // leaves it to the buttons.
      const auto& e = *reinterpret_cast<const os::FieldExit*>(lParam);
      // Only a forward exit from the route field lists anything.
      if (e.id != rc::TransferRoute || !e.forward()) break;
      const std::string route = trimmed(itemText(rc::TransferRoute));
      // A blank route clears name, grid and listed_, so a later Transfer asks for a route.
      if (route.empty()) {
        setItemText(rc::TransferRoute, "");
        setItemText(rc::TransferRouteName, "");
        os::gridClearRows(item(rc::TransferList));
        listed_.clear();
        break;
      }
      // An unknown route returns 1 without passing the exit on to PVDialog, after showRoute has
      // warned and put focus back on the route.
      if (route != listed_ && !showRoute(true)) return 1;
      break;
    }
    case os::msg::Key:
      if (static_cast<os::Key>(wParam) == os::Key::F2 &&
          os::controlId(static_cast<os::Hwnd>(lParam)) == rc::TransferRoute) {
        chooseRoute();
        return 1;
      }
      break;
    case os::msg::GridDoubleClick:
      // A double-click where the row is negative is consumed without a transfer.
      if (reinterpret_cast<os::GridEvent*>(lParam)->row >= 0) transfer();
      return 1;
    case os::msg::GridKey:
      if (reinterpret_cast<os::GridEvent*>(lParam)->key == os::Key::Enter) {
        transfer();
        return 1;
      }
      break;
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltl92Dlg);

}  // namespace ltl
