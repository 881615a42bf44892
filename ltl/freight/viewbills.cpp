/*
 * Lists freight bills from VXRLTL81, filtered by an optional pickup-date range and an optional
 * bill-number range, and opens a chosen bill through ViewNewerFreightBill. buildList turns the
 * typed criteria into a bound statement. display checks the dates, runs that statement and maps
 * each result row into grid cells, adding two hidden columns: the record number and an ISO pickup
 * date used for sorting. The ListScreen base fills the grid using the grid, Display button, load
 * timer and batch size given in the constructor.
 */
#include "ltl/freight/viewbills.h"

#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/window.h"
#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl {

namespace vb = viewbills;

bool viewbills::buildList(const std::string& startDate, const std::string& endDate,
                          const std::string& startNum, const std::string& endNum, q32::Sql& sql,
                          std::string& problem) {
  // Every stored bill has a record number from 1 up; the first bill is listed as well.
  std::string text = "SELECT BILLNUMBER,PICKUPDATE,ORGTERM,DESTTERM,RECNO FROM VXRLTL81 WHERE RECNO > 0";
  std::vector<q32::Value> values;
  struct Part {
    const std::string& typed;
    const char* condition;
    bool date;
    const char* name;
  };
  // Placeholders are appended in the same order as their values are pushed, so positional binding
  // lines up. Blank criteria add neither a placeholder nor a value.
  const Part parts[] = {{startDate, " AND PICKUPDATE >= ?", true, "Start Pickup Date"},
                        {endDate, " AND PICKUPDATE <= ?", true, "End Pickup Date"},
                        {startNum, " AND BILLNUMBER >= ?", false, "Start Bill Number"},
                        {endNum, " AND BILLNUMBER <= ?", false, "End Bill Number"}};
  for (const auto& p : parts) {
    std::string v(q32::trim(p.typed));
    if (v.empty()) continue;
    // Only the two dates are validated. A bad date names its criterion in problem and leaves sql
    // untouched, while bill numbers are bound as the trimmed text.
    if (p.date) {
      auto d = q32::makeDate(v);
      if (!d) {
        problem = p.name;
        return false;
      }
      values.push_back(q32::Value::date(d->mdy()));
    } else {
      values.emplace_back(v);
    }
    text += p.condition;
  }
  // RECNO breaks ties between rows with the same bill number.
  sql = q32::Sql(text + " ORDER BY BILLNUMBER,RECNO");
  for (auto& v : values) sql.bind(std::move(v));
  return true;
}

// The static template is built once, on the first call. The hidden columns at indexes 3 and 4
// match gRecno and gPuDate.
const os::DialogTemplate& viewBillsTemplate() {
  std::vector<os::GridColumn> cols = {{"Bill Number", 110}, {"PU Date", 90}, {"Sel", 40}};
  cols.push_back({"recno", 0, true});
  cols.push_back({"pudate", 0, true});
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Freight Bills")
      .row().date(vb::StartDate, "Start Pickup Date").date(vb::EndDate, "End Pickup Date")
      .row().edit(vb::StartNum, "Start Bill Number", 15).edit(vb::EndNum, "End Bill Number", 15)
      .row().grid(vb::Grid, "Freight Bills", cols, os::ctl::ReadOnly)
      .row().button(vb::Display, "&Display", os::ctl::DefaultButton).button(vb::View, "&View")
            .button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVviewbillDlg::PVviewbillDlg(os::Hwnd parent)
    : ListScreen(parent, viewBillsTemplate(),
                 {.grid = vb::Grid,
                  .section = vb::kSection,
                  .fillButton = vb::Display,
                  .viewModule = kViewModuleName,
                  .loadTimer = vb::kLoadTimer,
                  .batchRows = vb::kBatchRows}) {}

void PVviewbillDlg::setupWindow() {
  ListScreen::setupWindow();
  applySort();
  os::setFocus(item(vb::StartDate));
}

void PVviewbillDlg::display() {
  if (!checkDates({vb::StartDate, vb::EndDate})) return;
  q32::Sql sql;
  std::string problem;
  if (!vb::buildList(itemText(vb::StartDate), itemText(vb::EndDate), itemText(vb::StartNum),
                     itemText(vb::EndNum), sql, problem))
    return;
  std::vector<Row> rows;
  if (!query(sql, rows)) return;
  load(
      std::move(rows),
      [](const Row& r) -> Row {
        // Maps SELECT columns 0, 1 and 4 into the grid. A record number read back as "1234.00" is
        // cut to "1234", and a pickup date that isoDate cannot read leaves the sort column empty.
        std::string recno = r[4];
        if (auto dot = recno.find('.'); dot != std::string::npos) recno.resize(dot);
        return {r[0], r[1], "", recno, q32::isoDate(r[1]).value_or("")};
      },
      [this] { applySort(); });
}

// Sorting on the shown PU Date column (index 1) uses the hidden ISO date instead, so rows order by
// date rather than by the displayed text.
int PVviewbillDlg::sortColumn(int shown) const {
  return shown == 1 ? vb::gPuDate : shown;
}

void PVviewbillDlg::openRow(int row) {
  if (row >= 0) viewSelected();
}

// "Sel" marks the bills opened from the list, so the clerk sees which were looked at.
void PVviewbillDlg::viewSelected() {
  int row = currentRow();
  if (!validRow(row)) return;
  // A row without a record number opens nothing. Otherwise the Sel cell (column 2) is marked
  // before the bill is opened.
  std::string recno = os::gridCell(grid(), row, vb::gRecno);
  if (recno.empty()) return;
  os::gridSetCell(grid(), row, 2, "X");
  ViewNewerFreightBill(HWindow(), recno.c_str());
}

std::intptr_t PVviewbillDlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  if (id == vb::View) {
    viewSelected();
    return 1;
  }
  return 0;
}

std::intptr_t PVviewbillDlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Leaving either date field with an invalid date answers 1, otherwise 0. Every other message
  // goes to the base.
  if (msg == os::msg::FieldExit && (wParam == vb::StartDate || wParam == vb::EndDate))
    return checkDate(static_cast<int>(wParam)) ? 0 : 1;
  return ListScreen::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVviewbillDlg);

}  // namespace ltl
