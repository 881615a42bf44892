// The freight bill entry screen's commands beyond saving: rebill, delete, print, moving between
// bills, the line grid, interline carry-over, the 214 statuses, images and protection.
#include <gtest/gtest.h>

#include <string>

#include "os/modules.h"
#include "q32015/comment.h"
#include "tests/ltl/freight/billscreen_fixture.h"

namespace {

using os::Answer;
using namespace ltltest;

// Holds what the fake report module was asked to do, so Print can be checked without a real
// module.
std::string g_printed;
// Registered by address as the module's SetBillNumber entry; starts the record afresh and reports
// success.
extern "C" int fakeSetBillNumber(const char* pro) {
  g_printed = std::string("set ") + pro;
  return 1;
}
// Appends, so the string shows that the bill number was set before printing.
extern "C" int fakeDoInvoice(os::Hwnd) {
  g_printed += " printed";
  return 1;
}

class BillScreenActions : public BillScreenTest {
 protected:
  // The fake module is removed before the base teardown so later tests start with no report
  // module.
  void TearDown() override {
    os::unregisterModule("Q32LTLR.DLL");
    BillScreenTest::TearDown();
  }
  // Typing a number and tabbing out of the field loads the stored bill.
  os::Driver openStored(const std::string& pro) {
    os::Driver w = openBills();
    w.type(bs::BillNumber, pro);
    w.leave(bs::BillNumber, os::Key::Tab);
    return w;
  }
};

// Rebill: X "Z" i negates the bill, X "R" i copies it for this customer and is shown.
TEST_P(BillScreenActions, RebillMakesNegativeAndNewBill) {
  // The rep row for "clerk", which the new bill made by the rebill carries as its rep.
  exec({"INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('clerk','The Clerk',2)"});
  storeBill("5000", 50);
  storeBill("5000Z1", 51);  // an earlier pair took digit 1
  exec(
      {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
       "('5000','2','Boxes','100.00',7)"});
  os::Driver w = openStored("5000");
  // The box and dialog are queued before the press; the dialog's Cancel label is checked before
  // choosing this customer.
  desk.expectBox("Create Negative Freight Bill 5000Z2", "Confirm", Answer::Yes);
  desk.expectDialog("Negative Freight Bill Created", [](os::Driver& d) {
    EXPECT_EQ(d.text(os::IdCancel), "&Cancel - Do not Create new Freight Bill");
    d.press(101);  // "Create New Freight Bill - &This Customer"
  });
  w.press(bs::Rebill);
  // The negative bill keeps the source's rep JS; the new bill is positive, keeps the customer,
  // takes the clerk as rep and is picked up today.
  EXPECT_EQ(rows("SELECT BILLAMT,INVAMT,BILLREP FROM VXRLTL81 WHERE BILLNUMBER = '5000Z2'"),
            "-100.00|-100.00|JS");
  EXPECT_EQ(rows("SELECT TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '5000Z2'"), "-100.00");
  EXPECT_EQ(rows("SELECT BILLAMT,BILLTO,BILLREP FROM VXRLTL81 WHERE BILLNUMBER = '5000R2'"),
            "100.00|ACME01|clerk");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER = '5000R2' AND PICKUPDATE = TODAY()"),
            "1");
  // The screen moves to the new bill, Rebill is disabled and the cursor waits on Accept.
  EXPECT_EQ(w.text(bs::BillNumber), "5000R2");
  EXPECT_FALSE(w.enabled(bs::Rebill));
  EXPECT_EQ(w.focusId(), bs::Accept);
}

TEST_P(BillScreenActions, RebillForAnotherCustomerOrCancelled) {
  exec({"INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('clerk','The Clerk',2)"});
  storeBill("5000", 50);
  os::Driver w = openStored("5000");
  // Answering with the default, which is button 1, creates nothing.
  desk.expectBox("Create Negative Freight Bill 5000Z1", "Confirm", Answer::None);  // No is the default
  w.press(bs::Rebill);
  EXPECT_EQ(desk.transcript().back().defaultButton, 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "1");

  desk.expectBox("Create Negative Freight Bill 5000Z1", "Confirm", Answer::Yes);
  // Button 102 makes the new bill with no bill-to and puts the cursor on Bill To for a new
  // customer.
  desk.expectDialog("Negative Freight Bill Created", [](os::Driver& d) { d.press(102); });
  w.press(bs::Rebill);
  EXPECT_EQ(rows("SELECT BILLTO,BILLNAME FROM VXRLTL81 WHERE BILLNUMBER = '5000R1'"), "|");
  EXPECT_EQ(w.focusId(), bs::BillTo);

  os::Driver v = openStored("5000");
  desk.expectBox("Create Negative Freight Bill 5000Z2", "Confirm", Answer::Yes);
  // Cancel in the dialog still leaves the negative bill, so 5000, Z1, R1 and Z2 make four.
  desk.expectDialog("Negative Freight Bill Created", [](os::Driver& d) { d.press(os::IdCancel); });
  v.press(bs::Rebill);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER LIKE '5000%'"), "4");
}

TEST_P(BillScreenActions, DeleteByLevelAndPostingState) {
  storeBill("5000", 50);
  storeBill("5100", 51);
  exec(
      {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES ('5000','2','Boxes','100.00',7)",
       "UPDATE VXRLTL20 SET PASSLEV1 = '7'"});
  // PASSLEV1 is 7, so a user at level 6 is refused before any question.
  setUserLevel(6);
  os::Driver w = openStored("5000");
  desk.expectBox("Insufficient User Level\nCan not Delete", "Denied");
  w.press(bs::Delete);

  setUserLevel(9);
  // An AR-posted bill is locked: Bill To cannot be edited, its lookup button is hidden and Delete
  // is refused.
  exec({"UPDATE VXRLTL81 SET ARPOSTED = '1' WHERE RECNO = 51"});
  os::Driver posted = openStored("5100");
  EXPECT_FALSE(posted.enabled(bs::BillTo) && !posted.readOnly(bs::BillTo));
  EXPECT_FALSE(posted.visible(bs::lookupButtonId(bs::BillTo)));
  desk.expectBox("AR Posted or AP Ready\nFreight Bill has been posted to AR,\nCan not Delete", "Denied");
  posted.press(bs::Delete);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "2");

  // Confirming deletes the header and its lines and moves the screen to the next stored bill.
  os::Driver v = openStored("5000");
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  v.press(bs::Delete);
  EXPECT_EQ(rows("SELECT BILLNUMBER FROM VXRLTL81"), "5100");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82"), "0");
  EXPECT_EQ(v.text(bs::BillNumber), "5100") << "the next bill is shown";
}

TEST_P(BillScreenActions, PrintThroughTheReportModule) {
  storeBill("5000", 50);
  os::Driver w = openStored("5000");
  // Without the report module Print stops at the load message.
  desk.expectBox("Unable to load DLL ", "Tallowmere");
  w.press(bs::Print);

  os::registerModule("Q32LTLR.DLL",
                     {{"SetBillNumber", reinterpret_cast<os::ProcAddress>(&fakeSetBillNumber)}});
  desk.expectBox("Unable to find report ", "Report Error");
  // A module lacking DoInvoice stops at the report message.
  w.press(bs::Print);

  // The module is removed first so it can be registered again with both entry points.
  os::unregisterModule("Q32LTLR.DLL");
  os::registerModule("Q32LTLR.DLL", {{"SetBillNumber", reinterpret_cast<os::ProcAddress>(&fakeSetBillNumber)},
                                     {"DoInvoice", reinterpret_cast<os::ProcAddress>(&fakeDoInvoice)}});
  w.press(bs::Print);
  EXPECT_EQ(g_printed, "set 5000 printed");

  // A new bill asks to print once saved.
  g_printed.clear();
  // A new bill saved with Accept asks to print and prints the number allocated from NEXTNUM, 1000.
  os::Driver n = openBills();
  fillRequired(n);
  desk.expectBox("Print Freight Bill?", "Print", Answer::Yes);
  n.press(bs::Accept);
  EXPECT_EQ(g_printed, "set 1000 printed");
}

TEST_P(BillScreenActions, ImagesAndMissingModules) {
  storeBill("5000", 50);
  exec({"INSERT INTO VXRSCAN (PACKAGE,TYPE,LINK,RECNO) VALUES ('LTL','FB','5000',1)"});
  os::Driver w = openStored("5000");
  // A bill with a scan row makes the Images caption blink: each 900-unit advance turns it off,
  // then on again.
  EXPECT_EQ(w.text(bs::Images), "Images");
  desk.advanceTime(900);
  EXPECT_EQ(w.text(bs::Images), "");
  desk.advanceTime(900);
  EXPECT_EQ(w.text(bs::Images), "Images");
  // Pressing Images with no image module shows the unknown call message.
  desk.expectBox("Unknown function call.", "Abort");
  w.press(bs::Images);

  storeBill("5100", 51);
  os::Driver v = openStored("5100");
  desk.advanceTime(900);
  // With no scan row the caption stays put.
  EXPECT_EQ(v.text(bs::Images), "Images") << "a bill without images does not blink";
}

TEST_P(BillScreenActions, NoTimerIsToldAndTheScreenWorks) {
  // With no timers the screen says so when it opens, then still saves a bill.
  os::setTimerCapacity(0);
  desk.expectBox("Out Of Timers \nPlease Close Some Windows And Try Again", "Tallowmere");
  os::Driver w = openBills();
  os::setTimerCapacity(-1);
  fillRequired(w);
  saveNew(w);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "1");
}

TEST_P(BillScreenActions, NextPreviousAndCloseAskBeforeLosingChanges) {
  storeBill("5000", 50);
  storeBill("5100", 51);
  os::Driver w = openStored("5000");
  // Next past the last bill only beeps.
  w.press(bs::Next);
  EXPECT_EQ(w.text(bs::BillNumber), "5100");
  w.press(bs::Next);
  EXPECT_EQ(desk.beepCount(), 1);
  w.type(bs::Driver, "D9");
  // With unsaved changes, Cancel stays on 5100, while Yes saves the driver to 5100 (record 51) and
  // then moves.
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::Cancel);
  w.press(bs::Previous);
  EXPECT_EQ(w.text(bs::BillNumber), "5100");
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::Yes);
  w.press(bs::Previous);
  EXPECT_EQ(w.text(bs::BillNumber), "5000");
  EXPECT_EQ(scalar("SELECT DRIVER FROM VXRLTL81 WHERE RECNO = 51"), "D9");

  w.type(bs::Driver, "D1");
  // Closing with changes asks; Cancel keeps the window open and No closes it without saving the
  // driver.
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Cancel);
  w.close();
  EXPECT_TRUE(w);
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.close();
  EXPECT_FALSE(w);
  EXPECT_EQ(scalar("SELECT DRIVER FROM VXRLTL81 WHERE RECNO = 50"), "");
}

// Delete and Insert ask; "D" ends the lines; an accessorial code becomes its line.
TEST_P(BillScreenActions, LineGridRules) {
  // LIFT has a flat 35.00; RES rates 5 percent of the charges with a 20.00 minimum.
  exec(
      {"INSERT INTO VXRLTL84 (REFERENCE,DESCRIPT,FLATAMT,BILLRATE,MINAMT,MAXAMT,RECNO) "
       "VALUES ('LIFT','Liftgate','35.00','','','',1)",
       "INSERT INTO VXRLTL84 (REFERENCE,DESCRIPT,FLATAMT,BILLRATE,MINAMT,MAXAMT,RECNO) "
       "VALUES ('RES','Residential','','5','20','',2)"});
  os::Driver w = openBills();
  fillRequired(w);
  addLine(w, "2", "Boxes", "300");
  addLine(w, "1", "Crate", "100");
  auto g = w.grid(bs::LinesGrid);
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.cell(2, 0), "NEW");
  EXPECT_EQ(w.text(bs::BillAmt), "400.00");

  // Delete answered No keeps the row, Insert adds one and Delete answered Yes removes it again.
  g.click(1, 0);
  desk.expectBox("Delete This Row", "Confirm", Answer::No);
  g.key(os::Key::Delete);
  desk.expectBox("Insert Row", "Confirm", Answer::Yes);
  g.key(os::Key::Insert);
  EXPECT_EQ(g.rows(), 4);
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  g.key(os::Key::Delete);
  EXPECT_EQ(g.rows(), 3);

  // Accessorials: a flat amount, and a percent of the charges with its minimum.
  g.edit(2, 0, "LIFT");
  g.click(2, 0);
  g.key(os::Key::Enter);
  EXPECT_EQ(g.row(2).at(2), "Liftgate");
  EXPECT_EQ(g.cell(2, 6), "35.00");
  EXPECT_EQ(g.current(), (os::GridCell{2, 6}));
  EXPECT_EQ(g.cell(3, 0), "NEW");
  g.edit(3, 0, "RES");
  g.click(3, 0);
  g.key(os::Key::Tab);
  // 300 + 100 + 35 = 435, and 5 percent of that is 21.75, above the 20.00 minimum.
  EXPECT_EQ(g.cell(3, 6), "21.75") << "5% of 435.00";

  // "d" ends the lines: four lines, Sub Total, Invoice Total and the entry row make seven, and the
  // invoice total's 3 pieces count only the numeric rows.
  g.edit(4, 0, "d");
  g.click(4, 0);
  g.key(os::Key::Enter);
  // The bill is rated with its totals: "Sub Total" and "Invoice Total" (with the pieces) follow.
  EXPECT_EQ(g.rows(), 7);
  EXPECT_EQ(g.cell(6, 0), "NEW");
  EXPECT_EQ(w.focusId(), bs::Discount);
  EXPECT_EQ(w.text(bs::BillAmt), "456.75");
  saveNew(w);
  EXPECT_EQ(rows("SELECT PIECES,DESCRIPT,TOTAL FROM VXRLTL82 ORDER BY RECNO"),
            "2|Boxes|300.00;1|Crate|100.00;LIFT|Liftgate|35.00;RES|Residential|21.75;|Sub Total|456.75;"
            "3|Invoice Total|456.75");
}

// Leaving a weight rates the line; a class that is not one stops rating at the grid. Ending the
// lines with a fuel surcharge percent set offers the surcharge.
TEST_P(BillScreenActions, RatingFromTheLineGrid) {
  // With a 10 percent fuel surcharge, ending the lines offers 10 percent of the 300.00 sub total.
  exec({"UPDATE VXRLTL20 SET FUELSRCHG = '10'"});
  os::Driver w = openBills();
  fillRequired(w);
  addLine(w, "2", "Boxes", "300");
  auto g = w.grid(bs::LinesGrid);
  g.edit(1, 0, "1");
  g.click(1, 0);
  g.key(os::Key::Tab);
  g.edit(1, bs::line::Class, "45");
  g.edit(1, bs::line::Weight, "100");
  g.click(1, bs::line::Weight);
  // Class 45 is refused with the list of valid classes; the rating stops, the cursor stays in the
  // grid and the class is not changed.
  desk.expectBox(
      "Valid Entries :\n50,55,60,65,70,77.5,\n85,92.5,100,110,125,\n150,175,200,250,300,\n400 and 500",
      "Invalid Class");
  g.key(os::Key::Tab);
  EXPECT_EQ(w.focusId(), bs::LinesGrid);
  EXPECT_EQ(g.cell(1, bs::line::Class), "45") << "a stopped run changes no line";

  // The bad line is removed and "D" ends the lines, which asks about the fuel surcharge.
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  g.click(1, 0);
  g.key(os::Key::Delete);
  g.edit(1, 0, "D");
  g.click(1, 0);
  desk.expectBox("Apply Fuel Surcharge", "Tallowmere", Answer::Yes);
  g.key(os::Key::Enter);
  EXPECT_EQ(w.focusId(), bs::Discount);
  std::string lines;
  for (int r = 0; r < g.rows(); ++r) lines += g.cell(r, 0) + "|" + g.cell(r, 2) + "|" + g.cell(r, 6) + ";";
  // Sub Total, the FSC line of 30.00 and an invoice total of 330.00 follow the one line.
  EXPECT_EQ(lines, "2|Boxes|300.00;|Sub Total|300.00;FSC|Fuel Surcharge|30.00;2|Invoice Total|330.00;NEW||;");
  EXPECT_EQ(w.text(bs::BillAmt), "330.00");
}

// A unit-rated customer: a piece count makes the line one of its unit types.
TEST_P(BillScreenActions, UnitTypeOfALine) {
  // A customer rated by unit with two unit types: entering pieces offers a menu and the chosen
  // type leads the description.
  exec({"UPDATE VXRAR50 SET FBILLRATE = '1', FBRATETYPE = 'U' WHERE REFERENCE = 'ACME01'",
        "INSERT INTO VXRLTL75 (REFERENCE,DEFUNIT,RECNO) VALUES ('ACME01','DRUM',1)",
        "INSERT INTO VXRLTL75 (REFERENCE,DEFUNIT,RECNO) VALUES ('ACME01','PALLET',2)"});
  os::Driver w = openBills();
  fillRequired(w);
  EXPECT_TRUE(w.checked(bs::AutoRated));
  auto g = w.grid(bs::LinesGrid);
  g.edit(0, 0, "3");
  g.click(0, 0);
  desk.expectMenuItem("PALLET", "Select Type of Unit");
  g.key(os::Key::Tab);
  EXPECT_EQ(g.row(0).at(bs::line::UnitType), "PALLET");
  EXPECT_EQ(g.cell(0, bs::line::Descript), "PALLET-");
}

// Interline bills carry the bill-to, rep, pickup date, trailer, SCAC, origin and manifests over.
TEST_P(BillScreenActions, InterlineCarriesOver) {
  // The interline screen opens as the active window with an empty bill number to type.
  ASSERT_EQ(CreateNewerInterline(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "New Interline Freight Bills");
  EXPECT_EQ(w.text(bs::BillNumber), "");
  w.type(bs::BillNumber, "IL-1");
  fillRequired(w);
  w.type(bs::PickupDate, "03/08/2024");
  w.selectTab(bs::Pages, bs::StatusPage);
  w.grid(bs::ManifestGrid).edit(0, 0, "M7");
  w.press(bs::Accept);  // no print question for interline bills
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER = 'IL-1'"), "1");
  // New keeps the bill-to, rep, pickup date, origin terminal and manifests of the saved bill but
  // clears the bill number.
  w.press(bs::New);
  EXPECT_EQ(w.text(bs::BillTo), "ACME01");
  EXPECT_EQ(w.text(bs::BillRep), "JS");
  EXPECT_EQ(w.text(bs::PickupDate), "03/08/2024");
  EXPECT_EQ(w.text(bs::OrgTerm), "CLE");
  EXPECT_EQ(w.grid(bs::ManifestGrid).cell(0, 0), "M7");
  EXPECT_EQ(w.text(bs::BillNumber), "");
}

// A 214 customer: the pickup and delivery statuses follow the dates.
TEST_P(BillScreenActions, Edi214StatusesFollowTheDates) {
  // Both the bill-to ACME01 and 17270 get EDI 214 messages.
  exec({"INSERT INTO VXREDI03 (REFERENCE,EDI214,FORM214,RECNO) VALUES ('ACME01','1','',1)",
        "INSERT INTO VXREDI03 (REFERENCE,EDI214,FORM214,RECNO) VALUES ('17270','1','',2)"});
  os::Driver w = openBills();
  fillRequired(w);
  w.choose(bs::InterlineRole, 4);  // "Within Region": both messages
  // Filling a date marks its status Ready and clearing it goes back to Not Ready.
  w.type(bs::PickupDate, "3/8/24");
  w.leave(bs::PickupDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::PuStatus), "Ready");
  w.type(bs::DelDate, "3/9/24");
  w.leave(bs::DelDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::DelStatus), "Ready");
  w.type(bs::DelDate, "");
  w.leave(bs::DelDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::DelStatus), "Not Ready");

  w.type(bs::PickupDate, "");
  w.leave(bs::PickupDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::PuStatus), "Not Ready");

  // The partner's pickup message needs the C/L date: the date is taken back.
  w.choose(bs::InterlineRole, 2);
  w.type(bs::BillTo, "17270");
  w.leave(bs::BillTo, os::Key::Tab);
  w.type(bs::PickupDate, "3/8/24");
  desk.expectBox("Pickup Date and CL Date are required\nPrior to Sending EDI214 Pickup Message",
                 "Missing Data for EDI 214 Customer");
  w.leave(bs::PickupDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::PickupDate), "");
  EXPECT_EQ(w.focusId(), bs::PickupDate);
}

TEST_P(BillScreenActions, AccountingBoxesByLevel) {
  storeBill("5000", 50);
  // At level 5 the AP, leg received and credit limit boxes are disabled.
  setUserLevel(5);
  os::Driver w = openStored("5000");
  EXPECT_FALSE(w.enabled(bs::ApReady));
  EXPECT_FALSE(w.enabled(bs::legControl(1, bs::LegReceived)));
  EXPECT_FALSE(w.enabled(bs::OverCreditLimit));
  w.close();
  setUserLevel(9);
  // At level 9 they stay enabled even on an AP-posted bill.
  exec({"UPDATE VXRLTL81 SET APPOSTED = '1' WHERE RECNO = 50"});
  os::Driver v = openStored("5000");
  EXPECT_TRUE(v.enabled(bs::ApReady)) << "above level 5 the boxes stay open";
  EXPECT_TRUE(v.enabled(bs::OverCreditLimit));
}

TEST_P(BillScreenActions, CommentsOfABillWithANumber) {
  storeBill("5000", 50);
  os::Driver w = openBills();
  // Comments are kept under the bill number, so the button waits until a stored number is loaded.
  EXPECT_FALSE(w.enabled(bs::Comment)) << "an AUTO bill has no number to keep comments under";
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);
  ASSERT_TRUE(w.enabled(bs::Comment));
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "call before delivery");
    d.press(os::IdOk);
  });
  w.press(bs::Comment);
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL83"), "5000|call before delivery");
}

// A bill made from a received EDI message: the message goes once the bill is saved, and the next
// bill from a message starts with the same bill rep.
TEST_P(BillScreenActions, BillFromAReceivedMessage) {
  // The received message is row 77 of VXRLTL80; saving the bill removes it and calls the refresh
  // callback once.
  exec({"INSERT INTO VXRLTL80 (BILLNUMBER,RECNO) VALUES ('EDI-1',77)"});
  os::Driver w = openBills();
  ltl::PVvxrltl85Dlg* screen = screenOf(w);
  ltl::freight::FreightBill b;
  b.BILLNUMBER = "EDI-1";
  b.BILLTO = "ACME01";
  b.BILLREP = "JS";
  b.ORGTERM = "CLE";
  b.DESTTERM = "DAY";
  b.ARACCOUNT = "FRT";
  ltl::freight::BillLine line;
  line.PIECES = "4";
  line.DESCRIPT = "Pallets";
  line.TOTAL = "90.00";
  int refreshed = 0;
  screen->fillNewBill(b, {line}, {"PO-9"});
  screen->markFromEdiMessage("77", [&] { ++refreshed; });
  EXPECT_TRUE(screen->changed());
  saveNew(w);
  EXPECT_EQ(rows("SELECT BILLNUMBER,BILLREP FROM VXRLTL81"), "EDI-1|JS");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTL82"), "Pallets");
  EXPECT_EQ(rows("SELECT PONUMBER FROM VXRTRPO"), "PO-9");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL80"), "0");
  EXPECT_EQ(refreshed, 1);

  // After New, the next bill from a message keeps the previous rep JS.
  w.press(bs::New);
  screen->markFromEdiMessage("78");
  EXPECT_EQ(w.text(bs::BillRep), "JS");
}

LTL_ENGINES(BillScreenActions);

}  // namespace
