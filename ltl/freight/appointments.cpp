#include "ltl/freight/appointments.h"

#include <string>
#include <vector>

#include "ltl/freight/appointment_list.h"
#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl {

namespace {

namespace ap = appointments;

const os::DialogTemplate& appointmentsTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Appointments")
      .row().date(ap::DateFrom, "PU Date From").date(ap::DateTo, "PU Date To").edit(ap::Terminal, "Terminal", 3)
            .button(ap::Display, "&Display", os::ctl::DefaultButton)
      .row().grid(ap::List, "Appointments Needed",
                  {GridColumn{"Pro #", 65, false, true}, GridColumn{"PU Date", 82, false, true},
                   GridColumn{"Consignee", 133, false, true}, GridColumn{"City", 90, false, true},
                   GridColumn{"Term", 38, false, true}, GridColumn{"Est. Del Date", 82, false, true},
                   GridColumn{"Time", 40, false, true}, GridColumn{"Appt 214", 70, false, true},
                   GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
      .row().date(ap::ApptDate, "Est. Del Date").edit(ap::ApptTime, "Time", 4)
            .button(ap::Set, "&Set Appointment")
      .row().button(ap::Open, "&Open Bill").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string text(const q32::PVDialog& d, int id) {
  return std::string(q32::trim(d.itemText(id)));
}

void refuse(os::Hwnd owner, const std::string& message, const std::string& caption) {
  os::messageBox(owner, message, caption, os::Buttons::Ok, os::Icon::Exclamation);
}

}  // namespace

PVappmntsDlg::PVappmntsDlg(os::Hwnd parent) : PVDialog(parent, appointmentsTemplate()) {}

void PVappmntsDlg::setupWindow() {
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db_ = q32::databaseFor(instance);
  if (!db_) db_ = q32::defaultDatabase();
  RunDisplay();
  q32::CenterDialog(HWindow());
  os::setFocus(item(ap::DateFrom));
}

int PVappmntsDlg::RunDisplay() {
  os::Hwnd grid = item(ap::List);
  os::gridClearRows(grid);
  if (!db_) return 0;
  for (int c : {ap::DateFrom, ap::DateTo}) {
    const std::string typed = text(*this, c);
    if (typed.empty()) continue;
    auto d = q32::makeDate(typed);
    if (!d) {
      refuse(HWindow(), "Invalid Date", "Invalid Data");
      os::setFocus(item(c));
      return -1;
    }
    setItemText(c, d->mdy());
  }
  freight::AppointmentFilter filter{text(*this, ap::DateFrom), text(*this, ap::DateTo),
                                    q32::upper(text(*this, ap::Terminal))};
  std::vector<freight::AppointmentRow> rows;
  q32::Failure f;
  bool ok;
  {
    os::WaitCursor wait;
    ok = freight::loadAppointments(*db_, filter, rows, f);
  }
  if (!ok) {
    refuse(HWindow(), f.text(), "Sql Failure");
    return 0;
  }
  for (const auto& r : rows)
    os::gridAppendRow(grid, {r.BILLNUMBER, r.PICKUPDATE, r.CONNAME, r.CONCITY, r.DESTTERM, r.ESTDELDATE,
                             r.ESTDELTIME, r.statusText(), std::to_string(r.RECNO)});
  q32::settings::applyGridSort(grid, ap::kGridName);
  return static_cast<int>(rows.size());
}

int PVappmntsDlg::currentRow() const {
  return os::gridCurrent(item(ap::List)).row;
}

bool PVappmntsDlg::OpenRow(int row) {
  os::Hwnd grid = item(ap::List);
  if (row < 0 || row >= os::gridRowCount(grid)) {
    refuse(HWindow(), "Select a Freight Bill First", "Missing Data");
    return false;
  }
  const std::string recno = os::gridCell(grid, row, ap::kRecnoColumn);
  _ViewFreightBill(HWindow(), recno.c_str());
  return true;
}

bool PVappmntsDlg::SetAppointment(int row) {
  os::Hwnd grid = item(ap::List);
  if (!db_) return false;
  if (row < 0 || row >= os::gridRowCount(grid)) {
    refuse(HWindow(), "Select a Freight Bill First", "Missing Data");
    return false;
  }
  const std::string date = text(*this, ap::ApptDate), time = text(*this, ap::ApptTime);
  const freight::AppointmentCheck check = freight::checkAppointment(date, time);
  if (!check.ok) {
    refuse(HWindow(), check.text, check.caption);
    os::setFocus(item(check.dateAtFault ? ap::ApptDate : ap::ApptTime));
    return false;
  }
  setItemText(ap::ApptDate, q32::makeDate(date)->mdy());
  const long long recno = std::atoll(os::gridCell(grid, row, ap::kRecnoColumn).c_str());
  q32::Failure f;
  if (!freight::setAppointment(*db_, recno, itemText(ap::ApptDate), time, VXRGetCurrentUserName(HWindow()),
                               f)) {
    refuse(HWindow(), f.text(), "Sql Failure");
    return false;
  }
  const std::string pro = os::gridCell(grid, row, ap::kProColumn);
  RunDisplay();
  // Stay on the bill just set, wherever the sort put it.
  for (int r = 0; r < os::gridRowCount(grid); ++r)
    if (os::gridCell(grid, r, ap::kProColumn) == pro) os::gridSetCurrent(grid, r, 0);
  return true;
}

std::intptr_t PVappmntsDlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Command:
      if (os::commandCode(wParam) != os::notify::Clicked) break;
      switch (os::commandId(wParam)) {
        case ap::Display:
          RunDisplay();
          return 1;
        case ap::Open:
          OpenRow(currentRow());
          return 1;
        case ap::Set:
          SetAppointment(currentRow());
          return 1;
        default:
          break;
      }
      break;
    case os::msg::GridHeaderClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      q32::settings::headerClicked(e->grid, ap::kGridName, e->column);
      return 1;
    }
    case os::msg::GridDoubleClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      if (e->id == ap::List) OpenRow(e->row);
      return 1;
    }
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVappmntsDlg);

}  // namespace ltl
