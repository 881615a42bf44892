// Recurring bills as a clerk keeps them: templates numbered from NEXTRECNUM, their checks in order,
// their lines kept with them, and the transfer that hands a route's template to the bill screen.
#include <gtest/gtest.h>

#include <optional>

#include "ltl/framework/custstop.h"
#include "ltl/freight/recurring.h"
#include "ltl/host/state.h"
#include "os/controls.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
namespace btn = os::btn;
namespace rc = ltl::recurring;
using ltltest::addLine;

class Recurring : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    // New templates look consignees up among customers and shippers among stops.
    exec(
        {"INSERT INTO VXRLTL20 (RECNO,NEXTNUM,NEXTRECNUM,CONSEARCH,SHIPSEARCH) VALUES "
         "(1,'1000','500','0','1')",
         "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('R1','North loop',1)",
         "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('R2','South loop',2)",
         "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
         "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('PIT','Pittsburgh',2)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('ACME','Acme Freight','1 Main St','Cleveland','OH','44101',1)",
         "INSERT INTO VXRAR57 (CUSTLINK,TELEPHONE,FAX,RECNO) VALUES ('1','216-555-0100','216-555-0101',1)",
         "INSERT INTO VXRTR59 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('DOCK9','Dock Nine','9 Pier Rd','Akron','OH','44301',7)",
         "INSERT INTO VXRTR59A (LINK,PHONE,FAX,RECNO) VALUES ('7','330-555-0199','',1)"});
  }

  // A template that passes every check, typed (not left) field by field.
  void fillValid(os::Driver& w) {
    w.type(rc::Consignee, "ACME");
    w.type(rc::Shipper, "DOCK9");
    w.type(rc::Route, "R1");
    w.type(rc::OrgTerm, "CLE");
    w.type(rc::DestTerm, "PIT");
    w.type(rc::BillTo, "ACME");
  }

  const std::string lines500 =
      "SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL92 "
      "WHERE BILLNUMBER = '500' ORDER BY RECNO";
};

// "AUTO" takes the next NEXTRECNUM value at each save and skips a number a template holds; a memo
// of another module with that number does not matter. Lines go in replace-all, come back with the
// template, and go with it.
TEST_P(Recurring, AutoNumbersLinesKeptWithTheTemplate) {
  exec({"INSERT INTO VXRATW91 (MEMONUM,RECNO) VALUES ('500',1)",
        "INSERT INTO VXRLTL91 (BILLNUMBER,ROUTE,RECNO) VALUES ('501','R2',90)",
        "INSERT INTO VXRLTL92 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('501','kept',90)"});
  os::Driver w = open("CreateRecurringBills");
  EXPECT_EQ(w.caption(), "Recurring Freight Bills");
  EXPECT_EQ(w.text(rc::Number), "AUTO");
  EXPECT_EQ(w.text(rc::ConFile), "Cus&t File");
  EXPECT_EQ(w.text(rc::ShipFile), "Stop Fi&le");

  // Leaving a party fills it from its file; leaving the bill-to fills its name.
  w.type(rc::Consignee, "ACME");
  w.leave(rc::Consignee);
  EXPECT_EQ(w.text(rc::ConName), "Acme Freight");
  EXPECT_EQ(w.text(rc::ConName + 3), "Cleveland");
  EXPECT_EQ(w.text(rc::ConName + 6), "216-555-0100");
  w.type(rc::Shipper, "DOCK9");
  w.leave(rc::Shipper);
  EXPECT_EQ(w.text(rc::ShipName), "Dock Nine");
  EXPECT_EQ(w.text(rc::ShipName + 6), "330-555-0199");
  w.type(rc::Route, "R1");
  w.type(rc::BillTo, "ACME");
  w.leave(rc::BillTo);
  EXPECT_EQ(w.text(rc::BillName), "Acme Freight");
  w.choose(rc::BillingType, "Collect");
  auto g = w.grid(rc::Lines);
  addLine(g, {"2", "", "Pallets", "70", "1200", "10.50", "126.00"});
  addLine(g, {"d", "", "typed by mistake"});
  addLine(g, {"1", "X", "Drum", "85", "300"});
  w.press(btn::Accept);

  EXPECT_EQ(
      rows("SELECT BILLNUMBER,CONSIGNEE,CONNAME,CONSRCH,SHIPPER,SHIPSRCH,ROUTE,BILLTO,BILLNAME,BILLTYPE "
           "FROM VXRLTL91 WHERE BILLNUMBER = '500'"),
      "500|ACME|Acme Freight|C|DOCK9|S|R1|ACME|Acme Freight|2");
  EXPECT_EQ(rows(lines500), "2||Pallets|70|1200|10.50|126.00;1|X|Drum|85|300||");
  EXPECT_EQ(w.text(rc::Number), "AUTO") << "the form is ready for the next template";
  EXPECT_EQ(w.grid(rc::Lines).rows(), 1);

  // The second takes the next number free: 501 was typed by hand on another template.
  w.type(rc::Route, "R2");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT BILLNUMBER FROM VXRLTL91 ORDER BY BILLNUMBER"), "500;501;502");
  EXPECT_EQ(rows("SELECT NEXTRECNUM FROM VXRLTL20"), "503");

  // Found again through the template list, with its lines and the files its parties came from.
  desk.expectDialog("Freight Bills", [](os::Driver& d) {
    auto list = d.grid(q32::lookup::Rows);
    ASSERT_EQ(list.rows(), 3);
    EXPECT_EQ(list.heading(1), "Consignee");
    for (int r = 0; r < list.rows(); ++r)
      if (list.cell(r, 0) == "500") list.click(r, 0);
    d.press(os::IdOk);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(rc::Number), "500");
  EXPECT_EQ(w.text(rc::ShipFile), "Stop Fi&le");
  EXPECT_EQ(w.selection(rc::BillingType), 2);
  ASSERT_EQ(w.grid(rc::Lines).rows(), 3);
  EXPECT_EQ(w.grid(rc::Lines).cell(1, 2), "Drum");

  // Replace-all: the first line taken off and the second changed.
  w.grid(rc::Lines).click(0, 0);
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  w.grid(rc::Lines).key(os::Key::Delete);
  w.grid(rc::Lines).edit(0, 4, "350");
  w.press(btn::Accept);
  EXPECT_EQ(rows(lines500), "1|X|Drum|85|350||");

  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(rows("SELECT BILLNUMBER FROM VXRLTL91 ORDER BY BILLNUMBER"), "501;502");
  EXPECT_EQ(rows("SELECT BILLNUMBER,DESCRIPT FROM VXRLTL92 ORDER BY RECNO"), "501|kept")
      << "only the deleted template's lines go";
}

// The checks at save, in the order the clerk meets them; nothing is stored while one fails.
TEST_P(Recurring, ChecksInOrderWithTheirMessages) {
  exec({"INSERT INTO VXRLTL91 (BILLNUMBER,ROUTE,RECNO) VALUES ('777','R1',90)",
        "INSERT INTO VXRLTL91 (BILLNUMBER,ROUTE,RECNO) VALUES ('778','R1',91)"});
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", Answer::No);
  struct Case {
    const char* what;
    std::function<void(os::Driver&)> spoil;
    const char* text;
    const char* caption;
    int focus;
  };
  const Case cases[] = {
      // Consignee and shipper come first, whatever else is wrong.
      {"consignee not a customer",
       [](os::Driver& w) {
         w.type(rc::Consignee, "DOCK9");
         w.type(rc::Route, "");
       },
       "Invalid Consignee", "Tallowmere", rc::Consignee},
      {"shipper not a stop", [](os::Driver& w) { w.type(rc::Shipper, "ACME"); }, "Invalid Shipper",
       "Tallowmere", rc::Shipper},
      {"number of another template, before the route",
       [](os::Driver& w) {
         w.type(rc::Number, "777");
         w.leave(rc::Number);
         w.type(rc::Route, "");
       },
       "Bill Number Must Be Unique", "Duplication", rc::Number},
      {"no route", [](os::Driver& w) { w.type(rc::Route, " "); }, "Route is Required", "Missing Data",
       rc::Route},
      {"route not on file", [](os::Driver& w) { w.type(rc::Route, "R9"); }, "Invalid Route", "Invalid Data",
       rc::Route},
      {"origin terminal", [](os::Driver& w) { w.type(rc::OrgTerm, "XXX"); }, "Invalid Terminal",
       "Invalid Data", rc::OrgTerm},
      {"destination terminal", [](os::Driver& w) { w.type(rc::DestTerm, "XXX"); }, "Invalid Terminal",
       "Invalid Data", rc::DestTerm},
      {"bill-to", [](os::Driver& w) { w.type(rc::BillTo, "NOBODY"); }, "Invalid Customer", "Invalid Data",
       rc::BillTo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    os::Driver w = open("CreateRecurringBills");
    fillValid(w);
    c.spoil(w);
    desk.expectBox(c.text, c.caption);
    w.press(btn::Accept);
    EXPECT_EQ(w.focusId(), c.focus);
    EXPECT_EQ(rows("SELECT BILLNUMBER,ROUTE FROM VXRLTL91 ORDER BY BILLNUMBER"), "777|R1;778|R1");
    w.close();
  }

  // A stored template saved under its own number is no duplicate; under another's it is.
  os::Driver s = open("CreateRecurringBills");
  desk.expectDialog("Freight Bills", [](os::Driver& d) {
    auto list = d.grid(q32::lookup::Rows);
    for (int r = 0; r < list.rows(); ++r)
      if (list.cell(r, 0) == "778") list.click(r, 0);
    d.press(os::IdOk);
  });
  s.press(btn::Find);
  s.type(rc::Miles, "12");
  s.press(btn::Accept);
  s.type(rc::Number, "777");
  desk.expectBox("Bill Number Must Be Unique", "Duplication");
  s.press(btn::Accept);
  EXPECT_EQ(rows("SELECT BILLNUMBER,MILES FROM VXRLTL91 ORDER BY BILLNUMBER"), "777|;778|12");
  s.close();

  // The file buttons decide where a party is looked for; a bill-to may be a stop.
  os::Driver w = open("CreateRecurringBills");
  fillValid(w);
  w.type(rc::Consignee, "DOCK9");
  w.type(rc::Shipper, "ACME");
  w.type(rc::BillTo, "DOCK9");
  w.press(rc::ConFile);
  EXPECT_EQ(w.text(rc::ConFile), "S&top File");
  w.press(rc::ShipFile);
  EXPECT_EQ(w.text(rc::ShipFile), "Cust Fi&le");
  w.press(btn::Accept);
  EXPECT_EQ(
      rows("SELECT BILLNUMBER,CONSIGNEE,CONSRCH,SHIPPER,SHIPSRCH,BILLTO FROM VXRLTL91 ORDER BY BILLNUMBER"),
      "500|DOCK9|S|ACME|C|DOCK9;777|||||;778||C||C|");
}

// An unknown party left forward opens the customer/stop search; its choice sets the file too.
TEST_P(Recurring, UnknownPartyOffersTheCustomerStopSearch) {
  os::Driver w = open("CreateRecurringBills");
  w.type(rc::Consignee, "DOCK");
  desk.expectDialog(ltl::custstop::kTitle, [](os::Driver& d) {
    os::processPosted();
    auto g = d.grid(ltl::custstop::Grid);
    for (int r = 0; r < g.rows(); ++r)
      if (g.cell(r, 0) == "DOCK9") g.click(r, 0);
    d.press(ltl::custstop::Ok);
  });
  w.leave(rc::Consignee);
  EXPECT_EQ(w.text(rc::Consignee), "DOCK9");
  EXPECT_EQ(w.text(rc::ConName), "Dock Nine");
  EXPECT_EQ(w.text(rc::ConFile), "S&top File");
}

// Header and lines are stored, and deleted, together or not at all.
TEST_P(Recurring, SaveAndDeleteAreAllOrNothing) {
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", Answer::No);
  desk.alwaysAnswer("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  desk.alwaysAnswer("", "", Answer::Ok);  // each failure is told
  const std::vector<std::string> tables = {"VXRLTL91", "VXRLTL92", "VXRLTL20"};
  std::optional<os::Driver> w;
  auto failuresTold = [&] {
    for (const auto& b : desk.boxes())
      if (b.caption != "Delete Item?") return true;
    return false;
  };
  auto reset = [&](bool stored) {
    if (w) w->close();
    exec({"DELETE FROM VXRLTL91", "DELETE FROM VXRLTL92",
          "INSERT INTO VXRLTL91 (BILLNUMBER,ROUTE,RECNO) VALUES ('600','R1',60)",
          "INSERT INTO VXRLTL92 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('600','one',61)",
          "INSERT INTO VXRLTL92 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('600','two',62)"});
    w = open("CreateRecurringBills");
    if (stored) {
      // A stored template renumbered: its header and lines move together.
      desk.expectDialog("Freight Bills", [](os::Driver& d) {
        d.grid(q32::lookup::Rows).click(0, 0);
        d.press(os::IdOk);
      });
      w->press(btn::Find);
      ASSERT_EQ(w->grid(rc::Lines).rows(), 3);
      w->type(rc::Number, "610");
      w->grid(rc::Lines).edit(0, 2, "one, changed");
    } else {
      w->type(rc::Number, "650");
      fillValid(*w);
      addLine(w->grid(rc::Lines), {"2", "", "Pallets", "70", "1200"});
      addLine(w->grid(rc::Lines), {"1", "", "Drum", "85", "300"});
    }
    desk.clearTranscript();
  };
  auto press = [&](int button) {
    return [&, button] {
      w->press(button);
      return !failuresTold();
    };
  };
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(static_cast<int>(effect));
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables, press(btn::Accept), [&] { reset(false); }, effect),
              3);
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables, press(btn::Accept), [&] { reset(true); }, effect),
              3);
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables, press(btn::Delete), [&] { reset(true); }, effect),
              2);
  }
  w->close();
}

// A save that fails after "AUTO" claimed its number gives the number back.
TEST_P(Recurring, FailedSaveGivesTheNumberBack) {
  desk.alwaysAnswer("", "", Answer::Ok);
  os::Driver w = open("CreateRecurringBills");
  fillValid(w);
  addLine(w.grid(rc::Lines), {"2", "", "Pallets", "70", "1200"});
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    q32::FaultPlan plan;
    plan.pattern = "INSERT INTO VXRLTL92";
    plan.effect = effect;
    db().injectFault(plan);
    w.press(btn::Accept);
    db().clearFault();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL91"), "0");
    EXPECT_EQ(rows("SELECT NEXTRECNUM FROM VXRLTL20"), "500");
    EXPECT_EQ(w.text(rc::Number), "AUTO");
  }
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT BILLNUMBER,DESCRIPT FROM VXRLTL91 JOIN VXRLTL92 USING (BILLNUMBER)"), "500|Pallets");
}

TEST_P(Recurring, MenuOpensTheScreensByName) {
  os::Driver m = open("CreateRecurringMenu");
  EXPECT_EQ(m.caption(), "Recurring Menu");
  m.press(rc::MenuTemplates);
  EXPECT_TRUE(os::Driver::exists("PVvxrltl91Dlg"));
  m.press(rc::MenuTransfer);
  EXPECT_TRUE(os::Driver::exists("PVvxrltl92Dlg"));
  desk.expectBox("Option Not Avaiable Yet", "Note");
  m.press(rc::MenuPrint);
}

TEST_P(Recurring, TransferWithoutAValidRoute) {
  os::Driver t = open("CreateTransferRecurring");
  EXPECT_EQ(t.caption(), "Transfer Recurring Freight Bills");
  desk.expectBox("Please Select A Valid Route", "No Route");
  t.press(rc::TransferButton);
  t.type(rc::TransferRoute, "R9");
  desk.expectBox("Please Select A Valid Route", "No Route");
  t.leave(rc::TransferRoute);
  EXPECT_EQ(t.focusId(), rc::TransferRoute);
  EXPECT_EQ(t.grid(rc::TransferList).rows(), 0);
  EXPECT_EQ(ltl::state().recurringPreset.view(), "");
}

// The route's templates are listed; the one chosen goes into the recurring preset and the bill
// screen's export is called by name. Its absence is told and leaves no preset behind.
TEST_P(Recurring, TransferHandsTheChosenTemplateOn) {
  exec(
      {"INSERT INTO VXRLTL91 (TYPE,BILLNUMBER,CONNAME,SHIPNAME,BILLNAME,ROUTE,RECNO) "
       "VALUES ('W','510','Acme Freight','Dock Nine','Acme Freight','R1',1)",
       "INSERT INTO VXRLTL91 (TYPE,BILLNUMBER,CONNAME,SHIPNAME,BILLNAME,ROUTE,RECNO) "
       "VALUES ('M','511','Beta Co','Dock Nine','Beta Co','R1',2)",
       "INSERT INTO VXRLTL91 (BILLNUMBER,ROUTE,RECNO) VALUES ('520','R2',3)"});
  os::Driver t = open("CreateTransferRecurring");
  desk.expectDialog("Route File", [](os::Driver& d) {
    auto routes = d.grid(q32::lookup::Rows);
    for (int r = 0; r < routes.rows(); ++r)
      if (routes.cell(r, 0) == "R1") routes.click(r, 0);
    d.press(os::IdOk);
  });
  t.press(q32::lookupButtonId(rc::TransferRoute));
  EXPECT_EQ(t.text(rc::TransferRoute), "R1");
  EXPECT_EQ(t.text(rc::TransferRouteName), "North loop");
  auto list = t.grid(rc::TransferList);
  ASSERT_EQ(list.rows(), 2);
  EXPECT_EQ(list.row(1), (std::vector<std::string>{"M", "511", "Beta Co", "Dock Nine", "Beta Co"}));

  // The tabbed bill screens' launcher sets the bill kind as it runs: proof it was called.
  ltl::state().billKind = 2;
  ltl::state().billFromRecord = 1;
  list.click(1, 1);
  t.press(rc::TransferButton);
  // Where no bill screen is registered to open and read it, the preset still holds the number.
  if (!os::Driver::exists({}, "Transfer Recurring Bills")) {
    EXPECT_EQ(ltl::state().recurringPreset.view(), "511");
  }
  EXPECT_EQ(ltl::state().billKind, 1);
  EXPECT_EQ(ltl::state().billFromRecord, 0);

  rc::setTransferExport("NoSuchBillScreen");
  ltl::state().recurringPreset.clear();
  desk.expectBox("Unknown function call.", "Abort");
  t.grid(rc::TransferList).doubleClick(0, 1);
  rc::setTransferExport("");
  EXPECT_EQ(ltl::state().recurringPreset.view(), "");
}

LTL_ENGINES(Recurring);

}  // namespace
