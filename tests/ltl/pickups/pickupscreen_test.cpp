// The pickup screen driven as a dispatcher drives it, on both engines: filling a pickup from the
// customer file, pickup numbers on the lines, the save checks in their order, the date-change rule,
// the zip service look-up, the hand-over to the freight bill screen, printing and searching.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/state.h"
#include "q32015/comment.h"
#include "q32015/searchwin.h"
#include "tests/ltl/pickups/pickup_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using ltltest::creditAnswer;
using ltltest::creditCalls;
using ltltest::ps::col::Invoice;
using ltltest::ps::col::PickupNum;
using os::Answer;
namespace ps = ltltest::ps;

class PickupScreen : public ltltest::PickupScreenTest {};

// Every TEST_P of this fixture runs once per parameter, through the LTL_ENGINES instantiation at
// the end of this namespace.
TEST_P(PickupScreen, NewPickupWithTwoConsigneesIsStoredAndTheScreenClears) {
  os::Driver w = openPickups();
  EXPECT_EQ(w.caption(), "Pick Ups");
  fillPickup(w);
  // The shipper came from the customer file, its second contact and its defaults.
  EXPECT_EQ(w.text(ps::Name), "Acme Tool & Die");
  EXPECT_EQ(w.text(ps::Address2), "Dock 2");
  EXPECT_EQ(w.text(ps::Contact), "Pat Doe");
  EXPECT_EQ(w.text(ps::Phone), "216-555-0100");
  EXPECT_EQ(w.text(ps::Terms), "CLE");
  EXPECT_EQ(w.text(ps::ShipHours), "8-4");
  EXPECT_EQ(w.text(ps::EntryTime), "09:30");
  auto g = w.grid(ps::Lines);
  // Three rows are expected: the two consignee lines that fillPickup adds, then a trailing "<NEW>"
  // placeholder row. The save does not store the placeholder, so VXRLTL2 gets only two rows.
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.cell(0, 0), "North Co");
  // Pickup numbers follow grid order. The first line gets 500 and the second 501, and the stored
  // rows and the PO source reference below repeat these numbers.
  EXPECT_EQ(g.cell(0, PickupNum), "500");
  EXPECT_EQ(g.cell(1, PickupNum), "501");
  EXPECT_EQ(g.cell(2, 0), "<NEW>");
  // The unit weight is set here so that the checks after the save can show it is the one field the
  // clear keeps.
  enter(w, ps::UnitWght, "P");
  // Both PO numbers go in one comma-separated cell on the second line. The save splits it into one
  // VXRTRPO row per number, and each row takes that line's pickup number, 501, as SOURCEREF.
  g.edit(1, ps::col::PoNumbers, "PO1, PO2");
  w.press(os::btn::Accept);
  // rows() joins columns with '|' and rows with ';'. COMMENT stays "N" because no comment was
  // entered for this pickup.
  EXPECT_EQ(rows("SELECT SHIPREF,NAME,TERMS,TAKENBY,PUDATE,CUSTSRCH,COMMENT FROM VXRLTL1"),
            "ACME01|Acme Tool & Die|CLE|JS|03/04/2024|C|N");
  EXPECT_EQ(rows("SELECT NAME,TERMINAL,PICKUPNUM,REFERENCE FROM VXRLTL2 ORDER BY PICKUPNUM"),
            "North Co|CLE|500|NORTH;South Supply|DAY|501|SOUTH");
  EXPECT_EQ(rows("SELECT SOURCEREF,PONUMBER FROM VXRTRPO ORDER BY PONUMBER"), "501|PO1;501|PO2");
  // The credit check runs exactly once for one save.
  EXPECT_EQ(creditCalls(), 1);
  // Cleared for the next pickup, the unit weight carried over.
  EXPECT_EQ(w.text(ps::ShipRef), "");
  EXPECT_EQ(w.text(ps::UnitWght), "P");
  EXPECT_EQ(w.grid(ps::Lines).rows(), 1);
  // After the clear, focus goes back to the pickup date, ready for the next entry.
  EXPECT_EQ(w.focusId(), ps::PickupDate);
}

// Each case leaves the form one step further along the save checks. So the first check that fails
// names the expected message, and the order of the vector is the order in which Accept checks.
TEST_P(PickupScreen, SaveChecksInTheirOrder) {
  // fill prepares the freshly cleared form; text and caption describe the box Accept must raise;
  // focus is the control that must hold focus afterwards.
  struct Case {
    std::function<void(os::Driver&)> fill;
    std::string text, caption;
    int focus;
  };
  // Some cases hold two bad values, such as terminal XXX with vendor NOPE, or vendor NOPE with
  // driver NOPE. The message expected for such a case shows which check runs first.
  const std::vector<Case> cases = {
      {[](os::Driver&) {}, "Shipper is Required", "Missing Data", ps::ShipRef},
      {[](os::Driver& w) { w.type(ps::ShipRef, "ACME01"); }, "User is Required", "Missing Data", ps::TakenBy},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
       },
       "Terminal is Required", "Missing Data", ps::Terms},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "XXX");
         w.type(ps::VendRef, "NOPE");
       },
       "Invalid Terminal", "Invalid Data", ps::Terms},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         w.type(ps::VendRef, "NOPE");
         w.type(ps::Driver, "NOPE");
       },
       "Invalid Vendor", "Invalid Data", ps::VendRef},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         w.type(ps::Driver, "NOPE");
       },
       "Invalid Driver", "Invalid Data", ps::Driver},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         w.type(ps::Failure, "NOPE");
       },
       "Invalid Failure Code", "Invalid Data", ps::Failure},
      {[](os::Driver& w) {
         // Every required field is filled but the shipper reference is not on file, so only the
         // shipper look-up can fail here.
         w.type(ps::ShipRef, "GHOST");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
       },
       "Invalid Shipper", "Tallowmere", ps::ShipRef},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         // A line that holds only a name: the table check looks at that line's terminal column.
         ltltest::addLine(w.grid(ps::Lines), {"Someone"});
         w.grid(ps::Lines).edit(0, ps::col::Terminal, "ZZZ");
       },
       "Invalid Terminal in Table", "Invalid Data", ps::Lines},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         // The same bare line without a terminal edit. This shows the table's missing-terminal
         // check, which is separate from the invalid one above.
         ltltest::addLine(w.grid(ps::Lines), {"Someone"});
       },
       "Terminal Is Required", "Missing Data", ps::Lines},
      {[](os::Driver& w) {
         w.type(ps::ShipRef, "ACME01");
         w.type(ps::TakenBy, "JS");
         w.type(ps::Terms, "CLE");
         w.type(ps::Carrier, "NOPE");
       },
       "Invalid Carrier", "Invalid Data", ps::Carrier},
  };
  os::Driver w = openPickups();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    // This is a standing No to the unsaved-changes prompt. New on the form left dirty by the
    // previous case then discards its entries instead of storing them.
    desk.alwaysAnswer("Information has changed, Save Changes?", "Changes", Answer::No);
    w.press(os::btn::New);
    cases[i].fill(w);
    // The box is queued before Accept because it must appear during the press.
    desk.expectBox(cases[i].text, cases[i].caption);
    w.press(os::btn::Accept);
    EXPECT_EQ(w.focusId(), cases[i].focus);
  }
  // No case got past its check, so no header was stored.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "0");
}

TEST_P(PickupScreen, CreditRefusalClearsTheShipper) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  // With the credit answer set to "1", the credit check refuses on the next Accept. The save
  // stops, the shipper fields are emptied and focus returns to the shipper reference.
  creditAnswer() = "1";
  w.press(os::btn::Accept);
  EXPECT_EQ(w.text(ps::ShipRef), "");
  EXPECT_EQ(w.text(ps::Name), "");
  EXPECT_EQ(w.text(ps::Contact), "");
  EXPECT_EQ(w.focusId(), ps::ShipRef);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "0");
}

TEST_P(PickupScreen, ChangedDateOfAStoredPickupNeedsAFailureCode) {
  os::Driver w = openPickups();
  // storedPickup returns the record number of a pickup already saved, whose pickup date the checks
  // below show as 03/04/2024.
  long long recno = storedPickup(w);
  // Leaving the changed date goes to the failure code; leaving that empty is refused.
  enter(w, ps::PickupDate, "3/6/24");
  EXPECT_EQ(w.focusId(), ps::Failure);
  // The warning comes when the empty failure code is left with Enter, and focus stays on the
  // failure field.
  desk.expectBox("Pickup date has changes\nPlease enter a valid failure code!", "Warning");
  w.leave(ps::Failure, os::Key::Enter);
  EXPECT_EQ(w.focusId(), ps::Failure);
  // Accept raises the same warning and stores nothing: the stored date is still the old one.
  desk.expectBox("Pickup date has changes\nPlease enter a valid failure code!", "Warning");
  w.press(os::btn::Accept);
  EXPECT_EQ(scalar("SELECT PUDATE FROM VXRLTL1 WHERE RECNO = " + std::to_string(recno)), "03/04/2024");
  // Once a failure code is present, the save stores the new date and the code together.
  w.type(ps::Failure, "LATE");
  w.press(os::btn::Accept);
  EXPECT_EQ(rows("SELECT PUDATE,FAILURE FROM VXRLTL1 WHERE RECNO = " + std::to_string(recno)),
            "03/06/2024|LATE");
}

TEST_P(PickupScreen, NewPickupNeedsNoFailureCodeForItsDate) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  enter(w, ps::PickupDate, "3/9/24");
  // A pickup with no stored record has no earlier date to compare with, so the changed date does
  // not send focus to the failure code.
  EXPECT_NE(w.focusId(), ps::Failure);
  w.press(os::btn::Accept);
  EXPECT_EQ(scalar("SELECT PUDATE FROM VXRLTL1"), "03/09/2024");
}

TEST_P(PickupScreen, ZipIsShortenedDownToFiveCharactersAndNoFurther) {
  // Registering the zip screen by name makes each opening of it appear in screens.log.seen.
  // keyPreset holds the RECNO it was opened on.
  screens.add("PVvxrltl98Dlg");
  exec({"INSERT INTO VXRLTL98 (ZIPCODE,CITY,RECNO) VALUES ('44101','',31)",
        "INSERT INTO VXRLTL98 (ZIPCODE,CITY,RECNO) VALUES ('4520','',32)"});
  os::Driver w = openPickups();
  // A ten-character zip is cut down until it matches a stored one. "44101" matches at five
  // characters, so the screen opens on record 31.
  enter(w, ps::Zip, "4410123456");
  ASSERT_EQ(screens.log.seen.size(), 1u);
  EXPECT_EQ(screens.log.seen[0].keyPreset, "31");
  // "4520" is shorter than five: a zip of "45201234" never reaches it.
  enter(w, ps::Zip, "45201234");
  // The count is still one: the second zip opened nothing.
  EXPECT_EQ(screens.log.seen.size(), 1u);
}

TEST_P(PickupScreen, FreightBillHandsTheLineOverOnceAndNeverTwice) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  // Clicking row 0 makes it the line that the FreightBill button hands over.
  w.grid(ps::Lines).click(0, 0);
  // A new pickup is stored first, so that the bill screen can read its line.
  desk.expectBox("Make Freight Bill ?", "Freight Bill", Answer::Yes);
  w.press(ps::FreightBill);
  // The line has a RECNO only because the press stored the pickup before the hand-over.
  const std::string line = scalar("SELECT RECNO FROM VXRLTL2");
  ASSERT_FALSE(line.empty());
  // The bill screen opened on the line and took it from the slot.
  os::Driver bill = os::Driver::active();
  EXPECT_EQ(bill.caption(), "Freight Bill From Pickup");
  // The bill screen's consignee name comes from the grid line that was handed over.
  EXPECT_EQ(bill.text(ltl::billscreen::ConName), w.grid(ps::Lines).cell(0, 0));
  EXPECT_TRUE(ltl::state().billTransferSlot.empty());
  bill.close();

  // The bill screen records its bill in the line; the line cannot make another.
  exec({"UPDATE VXRLTL2 SET INVOICE = '9001'"});
  screenOf(w)->reloadRecord();
  EXPECT_EQ(w.grid(ps::Lines).cell(0, Invoice), "9001");
  w.grid(ps::Lines).click(0, 0);
  // Once the line carries an invoice, the press is refused and nothing is put into the slot.
  desk.expectBox("Freight Bill Already Made\nFor This Entry", "Freight Bill");
  w.press(ps::FreightBill);
  EXPECT_TRUE(ltl::state().billTransferSlot.empty());
}

// A bill made from a line while the pickup screen stays open, through the real bill screen: the
// pickup screen still shows the line unmarked, as it read it before the bill.
class PickupBill : public ltltest::PickupScreenTest {
 protected:
  void SetUp() override {
    PickupScreenTest::SetUp();
    // The setup stops early when the base fixture skipped or failed, so no rows are inserted into
    // a broken database.
    if (IsSkipped() || HasFatalFailure()) return;
    // What the bill screen needs to store a bill for shipper ACME01 and consignee SOUTH.
    exec({"UPDATE VXRLTL20 SET NEXTNUM = '1000', ARCATAGORY = 'FRT', DEFSRVTYPE = 'STD' WHERE RECNO = 1",
          "INSERT INTO VXRLTL28 (REFERENCE,DESCRIPT,RECNO) VALUES ('STD','Standard',1)",
          "INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('JS','Jane Smith',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
          "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('ACME01','10000',1)",
          "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,RECNO) VALUES ('ACME01','100','',1)"});
    // Q32LOG.DLL is registered with a counting UpdatePUScreenInvoice, so calls() can show how
    // often the bill screen notifies.
    registerCountingSibling("Q32LOG.DLL", {"UpdatePUScreenInvoice"});
  }
  void TearDown() override {
    // The module is unregistered before the base teardown, the reverse of the order in SetUp.
    os::unregisterModule("Q32LOG.DLL");
    PickupScreenTest::TearDown();
  }

  // Makes and stores the bill of the pickup's first line; returns its pro number.
  std::string billFirstLine(os::Driver& w) {
    w.grid(ps::Lines).click(0, 0);
    desk.expectBox("Make Freight Bill ?", "Freight Bill", Answer::Yes);
    w.press(ps::FreightBill);
    os::Driver bill = os::Driver::active();
    EXPECT_EQ(bill.caption(), "Freight Bill From Pickup");
    bill.type(ltl::billscreen::BillTo, "ACME01");
    // Leaving BillTo with Tab lets the screen take up the bill-to reference before Accept.
    bill.leave(ltl::billscreen::BillTo, os::Key::Tab);
    desk.expectBox("Print Freight Bill?", "Print", Answer::No);
    bill.press(ltl::billscreen::Accept);
    EXPECT_TRUE(desk.failures().empty());
    const std::string pro = bill.text(ltl::billscreen::BillNumber);
    // The pro number is 1000 because SetUp put NEXTNUM at '1000'.
    EXPECT_EQ(pro, "1000");
    // The bill screen wrote its pro number into the stored consignee line, South Supply, which is
    // the first grid line.
    EXPECT_EQ(scalar("SELECT INVOICE FROM VXRLTL2 WHERE NAME = 'South Supply'"), pro);
    EXPECT_EQ(calls("UpdatePUScreenInvoice"), 1);
    bill.close();
    // Nothing brings the mark into the open pickup screen.
    EXPECT_EQ(w.grid(ps::Lines).cell(0, Invoice), "");
    return pro;
  }
  // This checks that the stored mark refuses a second bill, even when the grid cell was empty
  // before the press, and that only one bill row exists.
  void expectNoSecondBill(os::Driver& w, const std::string& pro) {
    w.grid(ps::Lines).click(0, 0);
    desk.expectBox("Freight Bill Already Made\nFor This Entry", "Freight Bill");
    w.press(ps::FreightBill);
    EXPECT_TRUE(desk.failures().empty());
    EXPECT_TRUE(ltl::state().billTransferSlot.empty());
    // After the refusal, the grid shows the stored pro number.
    EXPECT_EQ(w.grid(ps::Lines).cell(0, Invoice), pro);
    EXPECT_EQ(rows("SELECT BILLNUMBER FROM VXRLTL81"), pro);
  }
};

TEST_P(PickupBill, SavingThePickupAfterwardsKeepsTheLinesBill) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH", "NORTH"});
  const std::string pro = billFirstLine(w);
  // The clerk goes on with the pickup and stores it: the line keeps its bill, the other none.
  enter(w, ps::Weight, "900");
  // The edit makes the screen's copy of the line dirty. The save must still not overwrite the
  // INVOICE that the bill stored.
  w.grid(ps::Lines).edit(0, ps::col::Pallets, "3");
  w.press(os::btn::Accept);
  EXPECT_TRUE(desk.failures().empty());
  // When ordered by RECNO, South Supply comes first, with its pallets edit and its bill. North Co
  // has neither.
  EXPECT_EQ(rows("SELECT NAME,PALLETS,INVOICE FROM VXRLTL2 ORDER BY RECNO"),
            "South Supply|3|" + pro + ";North Co||");
  EXPECT_EQ(scalar("SELECT WEIGHT FROM VXRLTL1"), "900");
  EXPECT_EQ(w.grid(ps::Lines).cell(0, Invoice), pro);
  EXPECT_EQ(w.grid(ps::Lines).cell(1, Invoice), "");
  expectNoSecondBill(w, pro);
}

// The pickup stored while its bill screen is still open: the bill, saved afterwards, still finds
// and marks its line.
TEST_P(PickupBill, PickupSavedWhileItsBillIsOpenLeavesTheBillItsLine) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  w.grid(ps::Lines).click(0, 0);
  desk.expectBox("Make Freight Bill ?", "Freight Bill", Answer::Yes);
  w.press(ps::FreightBill);
  os::Driver bill = os::Driver::active();
  bill.type(ltl::billscreen::BillTo, "ACME01");
  bill.leave(ltl::billscreen::BillTo, os::Key::Tab);
  // The pickup is changed and stored while the bill screen is still open, before the bill is
  // accepted.
  enter(w, ps::Weight, "900");
  w.press(os::btn::Accept);
  desk.expectBox("Print Freight Bill?", "Print", Answer::No);
  bill.press(ltl::billscreen::Accept);
  EXPECT_TRUE(desk.failures().empty());
  const std::string pro = bill.text(ltl::billscreen::BillNumber);
  EXPECT_EQ(pro, "1000");
  // Saving the pickup in between did not stop the bill from finding its line and marking it.
  EXPECT_EQ(rows("SELECT NAME,INVOICE FROM VXRLTL2"), "South Supply|" + pro);
  EXPECT_EQ(scalar("SELECT WEIGHT FROM VXRLTL1"), "900");
  bill.close();
  expectNoSecondBill(w, pro);
}

// Without a save in between the screen still holds the line unmarked; the stored mark refuses it.
TEST_P(PickupBill, UnchangedScreenRefusesASecondBill) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  const std::string pro = billFirstLine(w);
  expectNoSecondBill(w, pro);
  // The refusal leaves the pickup screen unchanged, so it will not prompt to save.
  EXPECT_FALSE(screenOf(w)->changed());
}

TEST_P(PickupScreen, FreightBillExportMissingIsToldAndTheSlotEmptied) {
  // This names an export for the bill hand-over that does not exist. The press then raises
  // "Unknown function call." after the confirmation and still empties the slot.
  ltl::setFreightFromPickupExport("NoSuchLauncher");
  os::Driver w = openPickups();
  storedPickup(w);
  w.grid(ps::Lines).click(0, 0);
  desk.expectBox("Make Freight Bill ?", "Freight Bill", Answer::Yes);
  desk.expectBox("Unknown function call.", "Abort");
  w.press(ps::FreightBill);
  EXPECT_TRUE(ltl::state().billTransferSlot.empty());
}

TEST_P(PickupScreen, PrintCallsTheReportModuleOrSaysItIsMissing) {
  os::Driver w = openPickups();
  storedPickup(w);
  // With no report module registered, the first press only raises the box.
  desk.expectBox("Q32LTLR.DLL is not currently installed. Please install DLL and retry.", "Report Error");
  w.press(ps::Print);
  registerCountingSibling("Q32LTLR.DLL", {"PrintPickup"});
  // Once Q32LTLR.DLL is registered, the same press reaches PrintPickup exactly once.
  w.press(ps::Print);
  EXPECT_EQ(calls("PrintPickup"), 1);
}

TEST_P(PickupScreen, SearchByPickupNumberShowsItsPickup) {
  os::Driver w = openPickups();
  long long recno = storedPickup(w);
  // New clears the screen first, so the search below has to load the pickup rather than find it
  // already shown.
  w.press(os::btn::New);
  // Searching by the first line's pickup number, 500, shows the pickup that owns the line.
  enter(w, ps::SearchPu, "500");
  EXPECT_EQ(screenOf(w)->recno(), recno);
  EXPECT_EQ(w.text(ps::ShipRef), "ACME01");
  desk.expectBox("Pick Up Number Not Found", "Search PU #");
  // An unknown number only raises the box.
  enter(w, ps::SearchPu, "999");
}

TEST_P(PickupScreen, MilestoneTimesTakeTheClockOnEnter) {
  os::Driver w = openPickups();
  storedPickup(w);
  enter(w, ps::VendRef, "V1");
  // "3/4" is completed to a full date, and leaving the date with Enter stamps Time1 with the
  // clock, 09:30.
  enter(w, ps::Date1, "3/4");
  EXPECT_EQ(w.text(ps::Date1), "03/04/2024");
  EXPECT_EQ(w.text(ps::Time1), "09:30");
  // Enter on an empty time field fills it from the clock.
  w.leave(ps::Time3, os::Key::Enter);
  EXPECT_EQ(w.text(ps::Time3), "09:30");
  w.leave(ps::Time4, os::Key::Tab);
  EXPECT_EQ(w.text(ps::Time4), "") << "Tab passes through";
  enter(w, ps::Driver, "D1");
  // Looking up the driver fills the second contact with the driver's name. In the same way, the
  // carrier look-up fills the carrier name.
  EXPECT_EQ(w.text(ps::Contact2), "Dan Driver");
  enter(w, ps::Carrier, "ODFL");
  EXPECT_EQ(w.text(ps::CarrierName), "Old Freight");
  w.press(os::btn::Accept);
  // The vendor name is never shown in these checks, yet it is stored from the vendor reference V1.
  EXPECT_EQ(rows("SELECT DATE1,TIME1,TIME3,DRIVER,CONTACT2,CARRIER,VENDREF,VENDNAME FROM VXRLTL1"),
            "03/04/2024|09:30|09:30|D1|Dan Driver|ODFL|V1|Vendor One");
}

TEST_P(PickupScreen, UnknownReferencesOpenTheirLookups) {
  os::Driver w = openPickups();
  desk.expectBox("Shipper Reference Is Required", "Tallowmere");
  // Leaving an empty shipper reference with Enter raises the box and keeps focus there.
  w.leave(ps::ShipRef, os::Key::Enter);
  EXPECT_EQ(w.focusId(), ps::ShipRef);
  // A shipper not on file: the customer lookup; the choice fills the shipper.
  desk.expectDialog("Customer File", [](os::Driver& d) {
    d.type(q32::lookup::Search, "SOUTH");
    d.press(os::IdOk);
  });
  enter(w, ps::ShipRef, "SOU");
  EXPECT_EQ(w.text(ps::ShipRef), "SOUTH");
  EXPECT_EQ(w.text(ps::Name), "South Supply");
  // When the terminal look-up is cancelled, focus stays on the unknown terminal.
  desk.expectDialog("Terminal File", [](os::Driver& d) { d.press(os::IdCancel); });
  enter(w, ps::Terms, "ZZZ");
  EXPECT_EQ(w.focusId(), ps::Terms);
  desk.expectDialog("Failure File", [](os::Driver& d) { d.press(os::IdCancel); });
  enter(w, ps::Failure, "ZZZ");
  // Leaving an empty TakenBy with Enter raises this box, with no caption given.
  desk.expectBox("Bill Rep is Required");
  w.leave(ps::TakenBy, os::Key::Enter);
}

TEST_P(PickupScreen, CommentsOfANewPickupKeepTheirNumberForItsFirstSave) {
  os::Driver w = openPickups();
  fillPickup(w, {"SOUTH"});
  // The comment is entered before the pickup was ever saved.
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "dock 4 only");
    d.press(os::IdOk);
  });
  w.press(ps::Comments);
  // The comment row is stored at once, under a link number reserved for the new pickup.
  const std::string link = scalar("SELECT LINK FROM VXRLTL1C");
  ASSERT_FALSE(link.empty());
  w.press(os::btn::Accept);
  // The first save gives the pickup that same number as its RECNO and sets COMMENT to "Y".
  EXPECT_EQ(rows("SELECT RECNO,COMMENT FROM VXRLTL1"), link + "|Y");
}

TEST_P(PickupScreen, DeletingALineAndThePickup) {
  os::Driver w = openPickups();
  fillPickup(w);
  w.grid(ps::Lines).edit(0, ps::col::PoNumbers, "PO1");
  w.press(os::btn::Accept);
  const std::string recno = scalar("SELECT RECNO FROM VXRLTL1");
  // showRecord takes a floating-point record number, so the RECNO string is converted with atof.
  ASSERT_TRUE(screenOf(w)->showRecord(std::atof(recno.c_str())));
  w.grid(ps::Lines).click(1, 0);
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  // Deleting a grid row with the Delete key, once confirmed, removes the stored line at once,
  // without an Accept.
  w.grid(ps::Lines).key(os::Key::Delete);
  EXPECT_EQ(rows("SELECT NAME FROM VXRLTL2"), "North Co");
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue?", "Delete Item?", Answer::Yes);
  // Deleting the pickup takes its header, its remaining lines and its PO rows, and then clears the
  // screen.
  w.press(os::btn::Delete);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL2"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO"), "0");
  EXPECT_EQ(w.text(ps::ShipRef), "");
}

// Accept as the clerk presses it on a stored pickup, reads before and after the save included: a
// failure at any statement is shown and the pickup is stored whole or not at all. (A new pickup's
// save is proved at the service, where its record number can be held still.)
TEST_P(PickupScreen, AcceptIsAllOrNothing) {
  // This is a standing No to the unsaved-changes prompt, so reopening the screen during a round
  // never stores anything by accident.
  desk.alwaysAnswer("Information has changed, Save Changes?", "Changes", Answer::No);
  desk.alwaysAnswer("", "", Answer::Ok);
  // A fixed record number lets each reset store the same pickup again and lets showRecord find it.
  const long long recno = 900;
  os::Driver w;
  // start reopens the screen on the stored pickup and makes changes that touch all three tables:
  // the header weight, a new NORTH line and its terminal, and two PO numbers.
  auto start = [&] {
    if (w) w.close();
    w = openPickups();
    ASSERT_TRUE(screenOf(w)->showRecord(recno));
    w.type(ps::Weight, "1234");
    enter(w, ps::Consignee, "NORTH");
    w.grid(ps::Lines).edit(1, ps::col::Terminal, "CLE");
    w.grid(ps::Lines).edit(1, ps::col::PoNumbers, "PO1,PO2");
  };
  // reset empties the three tables and sets the pickup counter back to 600, so each round numbers
  // the new line the same way. It then stores pickup 900 with one line through SavePickup and
  // calls start again.
  auto reset = [&] {
    exec({"DELETE FROM VXRLTL1", "DELETE FROM VXRLTL2", "DELETE FROM VXRTRPO",
          "UPDATE VXRLTL20 SET PICKUPNUM = '600'"});
    ltl::pickups::Pickup p;
    for (auto [c, v] :
         {std::pair{"PUDATE", "03/04/2024"}, {"SHIPREF", "ACME01"}, {"TAKENBY", "JS"}, {"TERMS", "CLE"}})
      p.set(c, v);
    p.RECNO = recno;
    std::vector<ltl::pickups::PickupLine> lines(1);
    lines[0].NAME = "South Supply", lines[0].TERMINAL = "DAY", lines[0].PICKUPNUM = "501",
    lines[0].poNumbers = "S1";
    q32::Failure f;
    // ASSERT in a lambda only leaves the lambda. The failure text is streamed so a broken reset
    // explains itself.
    ASSERT_TRUE(ltl::pickups::SavePickup(db(), p, lines, true, {}, f)) << f.text();
    start();
  };
  reset();
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    // expectAllOrNothing is given the tables to watch, the action, reset and the fault effect. The
    // action counts as a success only if Accept raised no new box and the screen no longer holds
    // changes. Its result must exceed 5.
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), {"VXRLTL1", "VXRLTL2", "VXRTRPO"},
                  [&] {
                    size_t shown = desk.boxes().size();
                    w.press(os::btn::Accept);
                    return desk.boxes().size() == shown && !screenOf(w)->changed();
                  },
                  reset, effect),
              5);
    // Reset between the two effects, so the second effect starts from the same stored pickup.
    reset();
  }
}

// These macros create the parametrized runs of each fixture.
LTL_ENGINES(PickupScreen);
LTL_ENGINES(PickupBill);

}  // namespace

namespace {

class PickupEdi : public ltltest::PickupScreenTest {
 protected:
  void SetUp() override {
    PickupScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The process id in the file name keeps concurrent runs from sharing one output file. Removing
    // the file first lets the tests use its existence as evidence.
    file_ = std::filesystem::temp_directory_path() / ("pickup-216-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file_);
    const std::string config =
        "INSERT INTO VXREDI40 (FILENAME2,EDIFORMAT,RECNO) VALUES ('" + file_.string() + "','',1)";
    // The VXREDI40 row points the EDI output at the temp file. The VXREDI13 row turns 216 messages
    // on for carrier ODFL, with code OD and message "TO:OD".
    exec({config,
          "INSERT INTO VXREDI13 (REFERENCE,CODE,EDI216,REF216,SUBJECT216,MESSAGE,RECNO) "
          "VALUES ('ODFL','OD','1','R1','Pickup','TO:OD',1)"});
  }
  void TearDown() override {
    std::filesystem::remove(file_);
    PickupScreenTest::TearDown();
  }
  // Everything a 216 needs but the loose pieces.
  void fillFor216(os::Driver& w) {
    // Loose pieces are left empty on purpose. Each test either enters them or expects the refusal.
    fillPickup(w, {"SOUTH"});
    enter(w, ps::Carrier, "ODFL");
    w.tick(ps::Edi);
    enter(w, ps::Date2, "3/5/24");
    enter(w, ps::Time2, "");
    enter(w, ps::Weight, "1800");
    enter(w, ps::Pallets, "4");
    enter(w, ps::UnitWght, "P");
  }
  std::filesystem::path file_;
};

TEST_P(PickupEdi, OfferedSentAndMarked) {
  os::Driver w = openPickups();
  fillFor216(w);
  enter(w, ps::LoosePcs, "2");
  desk.expectBox("Send Pickup Via EDI?", "Confirm EDI216", Answer::Yes);
  // Confirming the offer stores EDISENT as "1" and ticks the sent box, while the pickup stays on
  // the screen.
  w.press(os::btn::Accept);
  EXPECT_EQ(scalar("SELECT EDISENT FROM VXRLTL1"), "1");
  EXPECT_TRUE(w.checked(ps::EdiSent));
  EXPECT_EQ(w.text(ps::ShipRef), "ACME01") << "a pickup sent stays on the screen";
  std::ifstream in(file_);
  std::string first, second, header;
  // The first three lines of the file are read: the message line, a second line and the header.
  std::getline(in, first), std::getline(in, second), std::getline(in, header);
  EXPECT_EQ(first, "<TO:OD>");
  // The header carries the carrier code OD, a date and time of 03052024 and 0930, and the first
  // line's pickup number, 500.
  EXPECT_EQ(header, "01OD  030520240930    500");
  // Saved again: no second offer once sent.
  w.type(ps::ReadyAt, "noon");
  // No box is queued for this save, so no offer is expected once the pickup is marked sent.
  w.press(os::btn::Accept);
}

TEST_P(PickupEdi, MissingPrerequisiteOrConfigurationLeavesItUnsent) {
  os::Driver w = openPickups();
  fillFor216(w);
  desk.expectBox("Send Pickup Via EDI?", "Confirm EDI216", Answer::Yes);
  // The refusal comes after the offer is confirmed. The pickup is still stored, but it is unsent
  // and no file is written.
  desk.expectBox("Loose Pieces is Required\nTo Send 216 Msg", "Tallowmere");
  w.press(os::btn::Accept);
  EXPECT_EQ(scalar("SELECT EDISENT FROM VXRLTL1"), "0");
  EXPECT_FALSE(std::filesystem::exists(file_));

  // The stored pickup offers again on its next save; without a configuration row it fails.
  ASSERT_TRUE(screenOf(w)->showRecord(std::atof(scalar("SELECT RECNO FROM VXRLTL1").c_str())));
  enter(w, ps::LoosePcs, "2");
  // Deleting the configuration row makes the second confirmed offer fail with two boxes, and
  // EDISENT stays "0".
  exec({"DELETE FROM VXREDI40"});
  desk.expectBox("Send Pickup Via EDI?", "Confirm EDI216", Answer::Yes);
  desk.expectBox("Cannot Find Configuration File", "Tallowmere");
  desk.expectBox("216 Generation Failed\nCannot Find Configuration File", "Tallowmere");
  w.press(os::btn::Accept);
  EXPECT_EQ(scalar("SELECT EDISENT FROM VXRLTL1"), "0");
}

class CarrierMode : public ltltest::PickupScreenTest {};

TEST_P(CarrierMode, LinesNameCarriersAndNumbersAreTypedWhenTheCounterIsEmpty) {
  // CUSTCODE 'CRVLTL' switches the screen to carrier mode, and an empty PICKUPNUM leaves no
  // counter to number lines from.
  exec({"UPDATE VXRLTL20 SET CUSTCODE = 'CRVLTL', PICKUPNUM = ''"});
  os::Driver w = openPickups();
  EXPECT_EQ(w.label(ps::Consignee), "Carrier");
  // In carrier mode the consignee file button is hidden and the grid headings name carriers.
  EXPECT_FALSE(w.visible(ps::ConsFile));
  auto g = w.grid(ps::Lines);
  EXPECT_EQ(g.heading(0), "Carrier SCAC");
  EXPECT_EQ(g.heading(1), "PU Num");
  enter(w, ps::PickupDate, "3/4/24");
  enter(w, ps::TakenBy, "JS");
  enter(w, ps::ShipRef, "ACME01");
  // A carrier reference entered in the consignee field adds a line named by its SCAC code, with
  // the pickup number left blank.
  enter(w, ps::Consignee, "ODFL");
  EXPECT_EQ(g.cell(0, 0), "ODFL");
  EXPECT_EQ(g.cell(0, PickupNum), "") << "no counter: typed by hand";
  g.edit(0, PickupNum, "A-77");
  g.edit(0, ps::col::Terminal, "DAY");
  w.press(os::btn::Accept);
  // The stored line keeps the reference in CARRIER rather than NAME, together with the pickup
  // number typed by hand.
  EXPECT_EQ(rows("SELECT NAME,CARRIER,PICKUPNUM FROM VXRLTL2"), "|ODFL|A-77");
}

LTL_ENGINES(PickupEdi);
LTL_ENGINES(CarrierMode);

}  // namespace
