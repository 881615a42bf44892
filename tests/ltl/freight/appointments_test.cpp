// Appointments: the bills that need a delivery appointment, filtered by pickup date and terminal;
// the dispatcher sets date and time under the entry screen's rules and the 214 status becomes "Ready".
#include <gtest/gtest.h>

#include <string>

#include "ltl/freight/appointment_list.h"
#include "ltl/freight/appointments.h"
#include "ltl/freight/bill_record.h"
#include "os/profile.h"
#include "q32015/settings.h"
#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using namespace ltltest;
namespace ap = ltl::appointments;

class Appointments : public BillScreenTest {
 protected:
  void SetUp() override {
    BillScreenTest::SetUp();
    // A fatal failure while storing bills in the base setup would leave nothing to change, so
    // setup stops.
    if (IsSkipped() || HasFatalFailure()) return;
    storeBill("8001", 81, "03/01/2024");
    storeBill("8002", 82, "02/20/2024");
    storeBill("8003", 83, "03/04/2024");
    // 8001 to 8003 get REQAPP '1'; 8003 alone has CLE as its destination terminal, and 8002
    // already carries a date, a time and ESTDELSTAT '2'.
    storeBill("8004", 84, "03/02/2024");  // no appointment needed
    exec(
        {"UPDATE VXRLTL81 SET REQAPP = '1', CONNAME = 'Buckeye Supply', CONCITY = 'Dayton' "
         "WHERE BILLNUMBER IN ('8001','8002','8003')",
         "UPDATE VXRLTL81 SET DESTTERM = 'CLE' WHERE BILLNUMBER = '8003'",
         "UPDATE VXRLTL81 SET ESTDELDATE = {03/06/2024}, ESTDELTIME = '0900', ESTDELSTAT = '2' "
         "WHERE BILLNUMBER = '8002'"});
  }
  os::Driver openAppointments() { return open("CreateAppointments"); }
  // Joins the PRO column of every row with commas; an empty grid gives "".
  static std::string pros(os::Driver& w) {
    auto g = w.grid(ap::List);
    std::string s;
    for (int r = 0; r < g.rows(); ++r) s += (s.empty() ? "" : ",") + g.cell(r, ap::kProColumn);
    return s;
  }
};

TEST_P(Appointments, ListsBillsNeedingAnAppointmentByDateAndTerminal) {
  os::Driver w = openAppointments();
  EXPECT_EQ(w.caption(), "Appointments");
  // Ordered by pickup date: 8002 (02/20), 8001 (03/01), 8003 (03/04); 8004 is missing because it
  // needs no appointment.
  EXPECT_EQ(pros(w), "8002,8001,8003");
  EXPECT_EQ(w.grid(ap::List).row(0).at(ap::kDateColumn), "03/06/2024");
  EXPECT_EQ(w.grid(ap::List).row(0).at(ap::kStatusColumn), "Transfered");
  // 8002's stored status '2' shows as "Transfered", and 8001, which has none, shows as "Not
  // Ready".
  EXPECT_EQ(w.grid(ap::List).row(1).at(ap::kStatusColumn), "Not Ready");

  w.type(ap::Terminal, "day");
  w.press(ap::Display);
  // The terminal filter drops 8003, whose destination is CLE.
  EXPECT_EQ(pros(w), "8002,8001");
  w.type(ap::DateFrom, "3/1/24");
  w.press(ap::Display);
  // The from date is inclusive: 8001, picked up 03/01, stays and 8002 drops.
  EXPECT_EQ(pros(w), "8001");
  w.type(ap::Terminal, "");
  w.type(ap::DateTo, "03/01/2024");
  w.type(ap::DateFrom, "03/02/2024");
  w.press(ap::Display);
  // A from date after the to date gives an empty list, not an error.
  EXPECT_EQ(pros(w), "");

  // Month 31 is refused and focus moves to the bad field.
  w.type(ap::DateTo, "31/31/2024");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(ap::Display);
  EXPECT_EQ(w.focusId(), ap::DateTo);

  // The sort chosen is kept under the grid's name.
  w.type(ap::DateTo, "");
  w.type(ap::DateFrom, "");
  w.press(ap::Display);
  // Clicking the PRO header twice leaves the order reversed, and that sort is saved in the local
  // settings file under DataTableSorts/Appointments.
  w.grid(ap::List).header(ap::kProColumn);
  w.grid(ap::List).header(ap::kProColumn);
  EXPECT_EQ(os::getProfileString("DataTableSorts", "Appointments", "", q32::settings::kLocalFile), "0");
  w.close();
  os::Driver again = openAppointments();
  // A freshly opened screen applies the saved sort, so the list comes back reversed.
  EXPECT_EQ(pros(again), "8003,8002,8001");
}

TEST_P(Appointments, SettingAnAppointmentFollowsTheEntryScreenRules) {
  os::Driver w = openAppointments();
  auto g = w.grid(ap::List);
  // In the default order, row 1 is 8001.
  g.click(1, 0);  // 8001
  const char* format = "Invalid Appointment Date or Time\r\nFormat needs to be MM/DD/YYYY : HHMM";
  struct Case {
    const char* date;
    const char* time;
    const char* text;
    const char* caption;
    int focus;
  };
  // Each case raises its box and moves focus to the field at fault; none of them writes anything,
  // as the check after the loop shows.
  for (const Case& c : {
           Case{"", "0930", format, "Invalid EDI Data", ap::ApptDate},
           Case{"03/12/2024", "930", format, "Invalid EDI Data", ap::ApptTime},
           Case{"03/12/2024", "2401", format, "Invalid EDI Data", ap::ApptTime},
           Case{"03/12/2024", "12:3", format, "Invalid EDI Data", ap::ApptTime},
           Case{"", "", "Ready to Transfer 214 Appointment\nA Valid Date", "Missing Data", ap::ApptDate},
           Case{"03/12/2024", "", "Ready to Transfer 214 Appointment\nA Valid Time", "Missing Data",
                ap::ApptTime},
           // Within the field's own limit, but not a time the appointment message can carry.
           Case{"03/12/2024", "2400", "Invalid Time. A Four Digit VALID numeric value is Needed",
                "Tallowmere", ap::ApptTime},
       }) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    w.type(ap::ApptDate, c.date);
    w.type(ap::ApptTime, c.time);
    desk.expectBox(c.text, c.caption);
    w.press(ap::Set);
    EXPECT_EQ(w.focusId(), c.focus);
  }
  // Time still empty and status 0, so no refused attempt changed the bill.
  EXPECT_EQ(rows("SELECT ESTDELTIME,ESTDELSTAT FROM VXRLTL81 WHERE BILLNUMBER = '8001'"), "|0");

  w.type(ap::ApptDate, "3/12/24");
  // A short date is accepted; the stored result is 03/12/2024, 1430 and status 1, with an 'E'
  // entry in the edit log.
  w.type(ap::ApptTime, "1430");
  w.press(ap::Set);
  EXPECT_EQ(rows("SELECT ESTDELDATE,ESTDELTIME,ESTDELSTAT FROM VXRLTL81 WHERE BILLNUMBER = '8001'"),
            "03/12/2024|1430|1");
  EXPECT_EQ(rows("SELECT EDITTYPE FROM " + ltl::freight::EditLogTable() + " WHERE BILLNUMBER = '8001'"), "E");
  EXPECT_EQ(g.row(1).at(ap::kStatusColumn), "Ready");
  // After the update, the grid shows Ready and the selection stays on the same row.
  EXPECT_EQ(g.current().row, 1);

  // A new appointment for a bill whose message went out is to be sent again.
  g.click(0, 0);
  w.type(ap::ApptDate, "03/07/2024");
  w.type(ap::ApptTime, "0800");
  w.press(ap::Set);
  // 8002's status goes from 2 back to 1.
  EXPECT_EQ(rows("SELECT ESTDELDATE,ESTDELTIME,ESTDELSTAT FROM VXRLTL81 WHERE BILLNUMBER = '8002'"),
            "03/07/2024|0800|1");

  // Opening the bill shows the appointment in the entry screen.
  g.doubleClick(1, 0);
  // Double-clicking opens the bill's entry screen as the active window.
  os::Driver bill = os::Driver::active();
  EXPECT_EQ(bill.text(bs::BillNumber), "8001");
  EXPECT_EQ(bill.text(bs::EstDelTime), "1430");
}

TEST_P(Appointments, SettingIsAllOrNothingAndRefusesAGoneBill) {
  // The call is run under expectAllOrNothing, watching both the bill table and the edit log; the
  // successful run leaves time 1000 and status 1 on record 83.
  expectAllOrNothing(db(), {"VXRLTL81", ltl::freight::EditLogTable()}, [&] {
    q32::Failure f;
    return ltl::freight::setAppointment(db(), 83, "03/15/2024", "1000", "clerk", f);
  });
  EXPECT_EQ(rows("SELECT ESTDELTIME,ESTDELSTAT FROM VXRLTL81 WHERE RECNO = 83"), "1000|1");
  q32::Failure f;
  // An unknown record number fails with a message rather than updating anything.
  EXPECT_FALSE(ltl::freight::setAppointment(db(), 999, "03/15/2024", "1000", "clerk", f));
  EXPECT_EQ(f.message, "Freight Bill Not Found");
  // The function itself refuses 2400, just as the screen does.
  EXPECT_FALSE(ltl::freight::setAppointment(db(), 83, "03/15/2024", "2400", "clerk", f));
}

LTL_ENGINES(Appointments);

}  // namespace
