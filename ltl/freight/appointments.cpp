/*
 * Builds the Appointments list screen on ListScreen: a filter row, a read-only grid of bills
 * needing an appointment, and an entry row for setting one. RunDisplay reads the filter fields,
 * calls loadAppointments and fills the grid, keeping each bill's RECNO in a zero-width last
 * column. OpenRow and SetAppointment read that column from the chosen row. evCommand routes the
 * Open and Set buttons. The Display button is handed to ListScreen as its fill button.
 */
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
#include "q32015/text.h"

namespace ltl {

namespace {

namespace ap = appointments;

// The column order here must match kProColumn through kRecnoColumn; the ninth column, zero wide,
// holds the record number.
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

PVappmntsDlg::PVappmntsDlg(os::Hwnd parent)
    : ListScreen(parent, appointmentsTemplate(),
                 {.grid = ap::List,
                  .section = ap::kGridName,
                  .fillButton = ap::Display,
                  .viewModule = kViewModuleName,
                  .enterOpens = false}) {}

void PVappmntsDlg::setupWindow() {
  ListScreen::setupWindow();
  // The list is filled once as the window opens, using whatever the filter fields hold then. Only
  // after that does focus go to the first date.
  RunDisplay();
  q32::CenterDialog(HWindow());
  os::setFocus(item(ap::DateFrom));
}

// Returns the number of bills listed. It returns 0 when there is no database or the load failed,
// and -1 when checkDates refuses a date. The grid is cleared first, so a failed run leaves it
// empty.
int PVappmntsDlg::RunDisplay() {
  os::gridClearRows(grid());
  if (!db()) return 0;
  if (!checkDates({ap::DateFrom, ap::DateTo})) return -1;
  freight::AppointmentFilter filter{text(*this, ap::DateFrom), text(*this, ap::DateTo),
                                    q32::upper(text(*this, ap::Terminal))};
  std::vector<freight::AppointmentRow> rows;
  q32::Failure f;
  bool ok;
  {
    os::WaitCursor wait;
    ok = freight::loadAppointments(*db(), filter, rows, f);
  }
  if (!ok) {
    sqlFailure(f);
    return 0;
  }
  std::vector<Row> shown;
  for (const auto& r : rows)
    shown.push_back({r.BILLNUMBER, r.PICKUPDATE, r.CONNAME, r.CONCITY, r.DESTTERM, r.ESTDELDATE, r.ESTDELTIME,
                     r.statusText(), std::to_string(r.RECNO)});
  fill(shown);
  return static_cast<int>(rows.size());
}

bool PVappmntsDlg::OpenRow(int row) {
  if (!validRow(row)) {
    refuse(HWindow(), "Select a Freight Bill First", "Missing Data");
    return false;
  }
  const std::string recno = os::gridCell(grid(), row, ap::kRecnoColumn);
  _ViewFreightBill(HWindow(), recno.c_str());
  return true;
}

bool PVappmntsDlg::SetAppointment(int row) {
  os::Hwnd list = grid();
  if (!db()) return false;
  // A row that validRow rejects is refused before either appointment field is read.
  if (!validRow(row)) {
    refuse(HWindow(), "Select a Freight Bill First", "Missing Data");
    return false;
  }
  const std::string date = text(*this, ap::ApptDate), time = text(*this, ap::ApptTime);
  const freight::AppointmentCheck check = freight::checkAppointment(date, time);
  // On a refused appointment, focus goes to the field the check blamed, so the dispatcher can
  // retype just that one.
  if (!check.ok) {
    refuse(HWindow(), check.text, check.caption);
    os::setFocus(item(check.dateAtFault ? ap::ApptDate : ap::ApptTime));
    return false;
  }
  // The date field is rewritten in month/day/year form, and that rewritten text is what gets
  // stored.
  setItemText(ap::ApptDate, q32::makeDate(date)->mdy());
  // The record number comes back from the hidden column as text; atoll gives 0 for an empty cell.
  const long long recno = std::atoll(os::gridCell(list, row, ap::kRecnoColumn).c_str());
  q32::Failure f;
  if (!freight::setAppointment(*db(), recno, itemText(ap::ApptDate), time, VXRGetCurrentUserName(HWindow()),
                               f)) {
    sqlFailure(f);
    return false;
  }
  // The pro number is captured before RunDisplay rebuilds the grid, because the row index may then
  // point at another bill.
  const std::string pro = os::gridCell(list, row, ap::kProColumn);
  RunDisplay();
  // Stay on the bill just set, wherever the sort put it.
  for (int r = 0; r < os::gridRowCount(list); ++r)
    if (os::gridCell(list, r, ap::kProColumn) == pro) os::gridSetCurrent(list, r, 0);
  return true;
}

std::intptr_t PVappmntsDlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Only clicks on Open and Set are handled here; every other notification or id returns 0.
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case ap::Open:
      OpenRow(currentRow());
      return 1;
    case ap::Set:
      SetAppointment(currentRow());
      return 1;
    default:
      return 0;
  }
}

LTL_REGISTER_SCREEN(PVappmntsDlg);

}  // namespace ltl
