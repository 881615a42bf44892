/*
 * Runs the non-service days screen over table VXRLTL97. dayFields binds the date and comments
 * columns to controls 401 and 332, and dayDef builds the screen definition from them. The same
 * definition holds the key column and the Find window. After every show, fillList reloads the
 * read-only grid from the table, newest RECNO first, and selects the row of the stored record on
 * screen. A double click in the grid shows that record, first asking to save pending changes, as
 * Find would.
 */
#include "ltl/framework/nonsrvdays.h"

#include <cstdlib>

#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/text.h"

namespace ltl {
namespace {

namespace ns = nonsrv;

// The vector is built once and shared by PVnonsrvdayData and dayDef, so both bind the same field
// list.
const std::vector<q32::Field>& dayFields() {
  static const std::vector<q32::Field> f = {
      {"NONSERVDAY", ns::Day, 10, "Date", q32::FieldKind::Date},
      {"COMMENTS", ns::Comments, 80, "Comments"},
  };
  return f;
}

q32::RecordScreenDef dayDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL97";
  d.module = kViewModuleName;
  d.fields = dayFields();
  d.numChange = true;
  // The date is the key; keyCondition binds it as a date.
  d.keyColumn = "NONSERVDAY";
  d.orderColumn = "RECNO";
  d.keyLabel = "Date";
  d.form = q32::ValidationForm::Labelled;
  d.findTitle = "Non Service Days";
  // The Find window's layout follows the same four-items-per-column form as the field lookups.
  d.findSpec = "NONSERVDAY,Date,15,-5,COMMENTS,Comments,60,0";
  d.findStatement = "SELECT NONSERVDAY,COMMENTS,STR(RECNO) FROM VXRLTL97";
  return d;
}

}  // namespace

// The grid's third column holds RECNO with zero width; screenMessage reads it back as cell index
// 2.
const os::DialogTemplate& nonServiceDaysTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Non Service Days")
      .row().date(ns::Day, "Date").edit(ns::Comments, "Comments", 80)
      .row().grid(ns::List, "Days", {{"Date", 90}, {"Comments", 300}, {"RECNO", 0, true}}, os::ctl::ReadOnly)
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVnonsrvdayData::PVnonsrvdayData() : PVData(dayFields()) {}

PVnonsrvdayDlg::PVnonsrvdayDlg(os::Hwnd parent)
    : MyWin(parent, nonServiceDaysTemplate(), dayDef(), std::make_unique<PVnonsrvdayData>()) {}

q32::Sql PVnonsrvdayDlg::keyCondition() const {
  // The typed text is trimmed and bound as a date, matching the Date kind of NONSERVDAY.
  return q32::Sql("NONSERVDAY = ?").bindDate(q32::trim(itemText(ns::Day)));
}

void PVnonsrvdayDlg::afterShow() {
  fillList();
}

void PVnonsrvdayDlg::fillList() {
  os::Hwnd grid = item(ns::List);
  if (!grid || !database()) return;
  // The grid is cleared first so rows do not pile up across shows.
  os::gridClearRows(grid);
  q32::Failure f;
  auto st = database()->prepare("SELECT NONSERVDAY,COMMENTS,RECNO FROM VXRLTL97 ORDER BY RECNO DESC", f);
  if (!st || !st->execute({}, f)) {
    showSqlFailure(f);
    return;
  }
  int current = -1;
  while (st->next()) {
    // Trailing spaces are trimmed from the comments; the RECNO text is kept for the match below.
    std::vector<std::string> cells{std::string(st->text(0)), std::string(q32::trimRight(st->text(1))),
                                   std::string(st->text(2))};
    int row = os::gridAppendRow(grid, cells);
    // RECNO is compared as a number. For example, the cell "42" gives 42.0, which matches a record
    // with RECNO 42. Only a stored record can be matched.
    if (std::atof(cells[2].c_str()) == data().RECNO && data().stored()) current = row;
  }
  // With no match, for example a new record, no row is made current.
  if (current >= 0) os::gridSetCurrent(grid, current, 0);
}

std::intptr_t PVnonsrvdayDlg::screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Choosing a day in the list shows it, as Find would.
  if (msg != os::msg::GridDoubleClick || static_cast<int>(wParam) != ns::List) return 0;
  auto* e = reinterpret_cast<os::GridEvent*>(lParam);
  // A double click that hits no row is handled but shows nothing.
  if (e->row < 0) return 1;
  double recno = std::atof(os::gridCell(e->grid, e->row, 2).c_str());
  if (changed()) {
    os::Answer a = os::messageBox(HWindow(), "Changes have been made! Save changes?", "Changed",
                                  os::Buttons::YesNoCancel, os::Icon::Question);
    // Cancel, or a save that fails, keeps the current record on screen. No discards the changes.
    if (a == os::Answer::Cancel || (a == os::Answer::Yes && !Save())) return 1;
  }
  ShowRecord(recno);
  return 1;
}

// Registers the screen with the host.
LTL_REGISTER_SCREEN(PVnonsrvdayDlg);

}  // namespace ltl
