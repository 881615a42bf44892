// Audit Freight Bills: the bills carrying review marks, filtered, sorted, opened in the entry screen,
// their marks cleared with an edit-log entry; the window's size kept in vxrlocal.ini.
#include <gtest/gtest.h>

#include <string>

#include "ltl/freight/audit.h"
#include "ltl/freight/audit_list.h"
#include "ltl/freight/bill_record.h"
#include "os/profile.h"
#include "q32015/settings.h"
#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
using namespace ltltest;
namespace au = ltl::audit;

class AuditWindow : public BillScreenTest {
 protected:
  void SetUp() override {
    BillScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    storeBill("7001", 71, "03/01/2024");
    storeBill("7002", 72, "02/15/2024");
    storeBill("7003", 73, "03/05/2024");
    storeBill("7004", 74, "03/02/2024");  // no mark: never listed
    exec({"UPDATE VXRLTL81 SET FBAUDIT = '1', FBHOLD = '1' WHERE BILLNUMBER = '7001'",
          "UPDATE VXRLTL81 SET FBRATE = '1' WHERE BILLNUMBER = '7002'",
          "UPDATE VXRLTL81 SET FBOVER = '1' WHERE BILLNUMBER = '7003'",
          "UPDATE VXRLTL81 SET FBAUTO = '1' WHERE BILLNUMBER = '7004'"});
  }
  os::Driver openAudit() {
    EXPECT_EQ(Audit(host), 1);
    return os::Driver::active();
  }
  static std::string pros(os::Driver& w) {
    auto g = w.grid(au::List);
    std::string s;
    for (int r = 0; r < g.rows(); ++r) s += (s.empty() ? "" : ",") + g.cell(r, au::kProColumn);
    return s;
  }
  static std::string ini(const char* section, const char* key) {
    return os::getProfileString(section, key, "", q32::settings::kLocalFile);
  }
};

TEST_P(AuditWindow, ListsMarkedBillsFilteredByMarkAndPickupDate) {
  os::Driver w = openAudit();
  EXPECT_EQ(w.caption(), "Audit Freight Bills");
  EXPECT_EQ(w.items(au::Mark).at(0), "All Marks");
  // Oldest pickup first; the bill with only "Auto Rated" is no review case.
  EXPECT_EQ(pros(w), "7002,7001,7003");
  EXPECT_EQ(w.grid(au::List).cell(1, au::kMarksColumn), "Audit Requested, Print Hold Freight");

  w.choose(au::Mark, "Rate Audit");
  w.press(au::Display);
  EXPECT_EQ(pros(w), "7002");

  w.choose(au::Mark, "All Marks");
  w.type(au::PickupFrom, "3/1/24");
  w.type(au::PickupTo, "03/04/2024");
  w.press(au::Display);
  EXPECT_EQ(w.text(au::PickupFrom), "03/01/2024");
  EXPECT_EQ(pros(w), "7001");

  w.choose(au::Mark, "Print Hold Freight");
  w.type(au::PickupFrom, "");
  w.type(au::PickupTo, "02/29/2024");
  w.press(au::Display);
  EXPECT_EQ(pros(w), "");  // nothing matches: an empty list, no box

  w.type(au::PickupTo, "13/45/2024");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(au::Display);
  EXPECT_EQ(w.focusId(), au::PickupTo);
}

TEST_P(AuditWindow, SortIsKeptForTheNextWindow) {
  os::Driver w = openAudit();
  w.grid(au::List).header(au::kProColumn);
  w.grid(au::List).header(au::kProColumn);  // second click: descending
  EXPECT_EQ(pros(w), "7003,7002,7001");
  EXPECT_EQ(ini("DataTableSorts", "Trips2"), "0");
  EXPECT_EQ(ini("DataTableOrder", "Trips2"), "0");
  w.close();
  os::Driver again = openAudit();
  EXPECT_EQ(pros(again), "7003,7002,7001");
}

TEST_P(AuditWindow, RowOpensTheBillInTheEntryScreen) {
  os::Driver w = openAudit();
  w.grid(au::List).doubleClick(1, 0);
  os::Driver bill = os::Driver::active();
  EXPECT_NE(bill.hwnd(), w.hwnd());
  EXPECT_EQ(bill.text(bs::BillNumber), "7001");
  EXPECT_TRUE(bill.checked(bs::AuditRequested));

  // "&Open" with no row chosen says so.
  exec({"UPDATE VXRLTL81 SET FBAUDIT = '0', FBHOLD = '0', FBRATE = '0', FBOVER = '0'"});
  w.press(au::Display);
  desk.expectBox("Select a Freight Bill First", "Missing Data");
  w.press(au::Open);
}

TEST_P(AuditWindow, ClearingAMarkAsksAndIsRecordedInTheEditLog) {
  os::Driver w = openAudit();
  w.choose(au::Mark, "Audit Requested");
  w.press(au::Display);
  ASSERT_EQ(pros(w), "7001");
  w.grid(au::List).click(0, 0);

  desk.expectBox("Clear Audit Requested on Freight Bill 7001 ?", "Audit", Answer::No);
  w.press(au::ClearMark);
  EXPECT_EQ(rows("SELECT FBAUDIT,FBHOLD FROM VXRLTL81 WHERE BILLNUMBER = '7001'"), "1|1");
  const std::string log =
      "SELECT EDITTYPE FROM " + ltl::freight::EditLogTable() + " WHERE BILLNUMBER = '7001'";
  EXPECT_EQ(rows(log), "");

  desk.expectBox("Clear Audit Requested on Freight Bill 7001 ?", "Audit", Answer::Yes);
  w.press(au::ClearMark);
  // Only the chosen mark goes; the bill leaves the filtered list.
  EXPECT_EQ(rows("SELECT FBAUDIT,FBHOLD FROM VXRLTL81 WHERE BILLNUMBER = '7001'"), "0|1");
  EXPECT_EQ(rows(log), "E");
  EXPECT_EQ(pros(w), "");

  // "All Marks" clears every review mark of the bill.
  w.choose(au::Mark, "All Marks");
  w.press(au::Display);
  w.grid(au::List).click(1, 0);
  desk.expectBox("Clear All Review Marks on Freight Bill 7001 ?", "Audit", Answer::Yes);
  w.press(au::ClearMark);
  EXPECT_EQ(rows("SELECT FBHOLD,FBAUTO FROM VXRLTL81 WHERE BILLNUMBER = '7001'"), "0|");
  EXPECT_EQ(pros(w), "7002,7003");
}

// Below level 9 "Customer Over Credit Limit" is protected, as on the entry screen.
TEST_P(AuditWindow, CreditLimitMarkIsKeptFromUsersBelowLevelNine) {
  setUserLevel(8);
  exec({"UPDATE VXRLTL81 SET FBHOLD = '1' WHERE BILLNUMBER = '7003'"});
  os::Driver w = openAudit();
  w.choose(au::Mark, "Customer Over Credit Limit");
  w.press(au::Display);
  ASSERT_EQ(pros(w), "7003");
  w.grid(au::List).click(0, 0);
  desk.expectBox("Customer Over Credit Limit\nCan Only Be Cleared at User Level 9", "Denied");
  w.press(au::ClearMark);
  w.choose(au::Mark, "All Marks");
  w.press(au::Display);
  w.grid(au::List).click(2, 0);
  desk.expectBox("Clear All Review Marks on Freight Bill 7003 ?", "Audit", Answer::Yes);
  w.press(au::ClearMark);
  EXPECT_EQ(rows("SELECT FBOVER,FBHOLD FROM VXRLTL81 WHERE BILLNUMBER = '7003'"), "1|0");
}

TEST_P(AuditWindow, ClearingIsAllOrNothingAndRefusesAGoneBill) {
  const std::string log = ltl::freight::EditLogTable();
  expectAllOrNothing(db(), {"VXRLTL81", log}, [&] {
    q32::Failure f;
    return ltl::freight::clearAuditMark(db(), 73, 4, "clerk", f);
  });
  EXPECT_EQ(rows("SELECT FBOVER FROM VXRLTL81 WHERE RECNO = 73"), "0");
  q32::Failure f;
  EXPECT_FALSE(ltl::freight::clearAuditMark(db(), 999, -1, "clerk", f));
  EXPECT_EQ(f.message, "Freight Bill Not Found");
}

TEST_P(AuditWindow, SizeReadAndWrittenBackWithTheSmallScreenRule) {
  struct Case {
    const char* stored;  // nullptr: no settings file
    int width, height;
  };
  for (const Case& c : {Case{nullptr, 1030, 563}, Case{"900,500", 900, 500}, Case{"abc,-5", 1030, 563},
                        Case{"-1,400", 1030, 563}, Case{"4000,3000", 1280, 1024}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    folders.writeLocalIni(c.stored ? std::string("[Trips2]\nWindowPos=") + c.stored + "\n" : "");
    os::Driver w = openAudit();
    os::Rect r = os::windowRect(w.hwnd());
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    w.close();
  }

  // The size the user left is written back, with the column widths; a minimised window writes none.
  folders.writeLocalIni("");
  os::Driver w = openAudit();
  os::Rect r = os::windowRect(w.hwnd());
  os::moveWindow(w.hwnd(), r.x, r.y, 880, 470);
  w.close();
  EXPECT_EQ(ini("Trips2", "WindowPos"), "880,470");
  EXPECT_EQ(ini("Trips2", "Col0"), "80");
  w = openAudit();
  EXPECT_NE(os::windowRect(w.hwnd()).x, 0);  // MDI children cascade on a screen of normal size
  os::minimize(w.hwnd());
  os::destroyWindow(w.hwnd());
  EXPECT_EQ(ini("Trips2", "WindowPos"), "880,470");

  // On a screen smaller than 801 x 601 the window opens at 0,0.
  desk.setScreenSize({800, 600});
  w = openAudit();
  r = os::windowRect(w.hwnd());
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  // Asked again, the open window is brought forward.
  EXPECT_EQ(Audit(host), 0);
  EXPECT_EQ(os::findWindows(au::kWindowKey).size(), 1u);
}

LTL_ENGINES(AuditWindow);

}  // namespace
