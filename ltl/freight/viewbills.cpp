#include "ltl/freight/viewbills.h"

#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/dates.h"
#include "q32015/db.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "q32015/views.h"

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
  const Part parts[] = {{startDate, " AND PICKUPDATE >= ?", true, "Start Pickup Date"},
                        {endDate, " AND PICKUPDATE <= ?", true, "End Pickup Date"},
                        {startNum, " AND BILLNUMBER >= ?", false, "Start Bill Number"},
                        {endNum, " AND BILLNUMBER <= ?", false, "End Bill Number"}};
  for (const auto& p : parts) {
    std::string v(q32::trim(p.typed));
    if (v.empty()) continue;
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
  sql = q32::Sql(text + " ORDER BY BILLNUMBER,RECNO");
  for (auto& v : values) sql.bind(std::move(v));
  return true;
}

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
    : PVDialog(parent, viewBillsTemplate()),
      load_(vb::Grid, vb::Display, "&Display", vb::kLoadTimer, vb::kBatchRows) {}

void PVviewbillDlg::setupWindow() {
  q32::settings::applyGridSort(item(vb::Grid), vb::kSection);
  os::setFocus(item(vb::StartDate));
}

void PVviewbillDlg::cleanupWindow() {
  load_.stop();
}

bool PVviewbillDlg::dateLeft(int id) {
  std::string typed(q32::trim(itemText(id)));
  if (typed.empty()) {
    setItemText(id, "");
    return true;
  }
  auto d = q32::makeDate(typed);
  if (!d) {
    os::messageBox(HWindow(), "Invalid Date", "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(item(id));
    return false;
  }
  setItemText(id, d->mdy());
  return true;
}

void PVviewbillDlg::display() {
  if (!dateLeft(vb::StartDate) || !dateLeft(vb::EndDate)) return;
  q32::Sql sql;
  std::string problem;
  if (!vb::buildList(itemText(vb::StartDate), itemText(vb::EndDate), itemText(vb::StartNum),
                     itemText(vb::EndNum), sql, problem))
    return;
  std::shared_ptr<q32::Database> db;
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db = q32::databaseFor(instance);
  if (!db) db = q32::defaultDatabase();
  if (!db) return;
  os::WaitCursor wait;
  q32::Failure f;
  auto st = db->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return;
  }
  std::vector<BatchedGridLoad::Row> rows;
  while (st->next()) {
    std::string recno(q32::trim(st->text(4)));
    if (auto dot = recno.find('.'); dot != std::string::npos) recno.resize(dot);
    rows.push_back({std::string(q32::trim(st->text(0))), std::string(q32::trim(st->text(1))), recno});
  }
  load_.start(
      HWindow(), std::move(rows),
      [](const BatchedGridLoad::Row& r) -> BatchedGridLoad::Row {
        return {r[0], r[1], "", r[2], q32::isoDate(r[1]).value_or("")};
      },
      [this] { q32::settings::applyGridSort(item(vb::Grid), vb::kSection); });
}

// "Sel" marks the bills opened from the list, so the clerk sees which were looked at.
void PVviewbillDlg::viewSelected() {
  os::Hwnd grid = item(vb::Grid);
  int row = os::gridCurrent(grid).row;
  if (row < 0 || row >= os::gridRowCount(grid)) return;
  std::string recno = os::gridCell(grid, row, vb::gRecno);
  if (recno.empty()) return;
  os::gridSetCell(grid, row, 2, "X");
  ViewNewerFreightBill(HWindow(), recno.c_str());
}

std::intptr_t PVviewbillDlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  if (id == vb::Display) {
    if (load_.loading())
      load_.stop();
    else
      display();
    return 1;
  }
  if (id == vb::View) {
    viewSelected();
    return 1;
  }
  return 0;
}

std::intptr_t PVviewbillDlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Timer:
      if (load_.onTimer(static_cast<unsigned>(wParam))) return 1;
      break;
    case os::msg::FieldExit:
      if (wParam == vb::StartDate || wParam == vb::EndDate) return dateLeft(static_cast<int>(wParam)) ? 0 : 1;
      break;
    case os::msg::GridHeaderClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      q32::settings::headerClicked(e->grid, vb::kSection, e->column == 1 ? vb::gPuDate : e->column);
      return 1;
    }
    case os::msg::GridDoubleClick:
      if (reinterpret_cast<os::GridEvent*>(lParam)->row >= 0) viewSelected();
      return 1;
    case os::msg::GridKey:
      if (reinterpret_cast<os::GridEvent*>(lParam)->key == os::Key::Enter) {
        viewSelected();
        return 1;
      }
      break;
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVviewbillDlg);

}  // namespace ltl
