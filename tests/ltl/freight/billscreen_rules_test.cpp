// The freight bill entry screen's checks before a save, its field rules and its bad-input answers.
#include <gtest/gtest.h>

#include "ltl/freight/delivery_rules.h"
#include "tests/ltl/freight/billscreen_fixture.h"

namespace {

using os::Answer;
using namespace ltltest;

class BillScreenRules : public BillScreenTest {
 protected:
  // Puts a value into a field as the program would, so that only the save's checks speak.
  // The focus is parked on a field without rules, so that pressing Accept leaves nothing to check.
  void put(os::Driver& w, int id, const std::string& v) {
    os::setControlText(w.control(id), v);
    os::setFocus(w.control(bs::Miles));
  }
};

// The first failing check speaks, with its caption, and puts the focus on its field; nothing is
// stored until the last one passes.
TEST_P(BillScreenRules, ValidationMessagesComeInOrder) {
  os::Driver w = openBills();
  exec({"INSERT INTO VXRTR37 (REFERENCE,DESCRIPT,RECNO) VALUES ('OSD','Over short damaged',1)"});
  struct Step {
    int id;
    std::string value;          // the fix typed after the message
    std::string text, caption;  // the message before the fix
    int focus;
  };
  // Each step's message comes from the values put by the steps before it, and is expected on
  // Accept before that step's own value is put. Steps with no text only set up the next failure.
  // Values such as NOBODY, XX and ZZZ satisfy the required checks first, and their invalid checks
  // fail later in the order.
  const Step steps[] = {
      {bs::BillTo, "NOBODY", "Bill To is Required", "Missing Data", bs::BillTo},
      {bs::BillRep, "XX", "Bill Rep is Required", "Missing Data", bs::BillRep},
      {bs::OrgTerm, "ZZZ", "Origin Terminal is Required", "Missing Data", bs::OrgTerm},
      {bs::DestTerm, "DAY", "Destination Terminal is Required", "Missing Data", bs::DestTerm},
      {bs::Consignee, "ACME01", "", "", 0},
      {bs::Shipper, "NOSHIP", "", "", 0},
      {bs::Shipper, "ACME01", "Invalid Shipper", "Tallowmere", bs::Shipper},
      {bs::OrgTerm, "CLE", "Invalid Terminal", "Invalid Data", bs::OrgTerm},
      {bs::BillRep, "JS", "Invalid Bill Rep", "Invalid Data", bs::BillRep},
      {bs::FailCode, "XYZ", "", "", 0},
      {bs::FailCode, "OSD", "Invalid Failure Code", "Invalid Data", bs::FailCode},
      {bs::ArAccount, "", "", "", 0},
      {bs::ArAccount, "NOPE", "A/R Account is Required", "Missing Data", bs::ArAccount},
      {bs::BillTo, "ACME01", "Invalid Customer", "Invalid Data", bs::BillTo},
      {bs::legControl(1, bs::LegVendor), "NOVEND", "", "", 0},
      {bs::legControl(1, bs::LegVendor), "HOOSXP", "Invalid Vendor", "Invalid Data",
       bs::legControl(1, bs::LegVendor)},
      {bs::Route, "R9", "Invalid A/R Account", "Invalid Data", bs::ArAccount},
  };
  // For every step that has a message, the test checks the focus and that nothing was stored
  // before it puts the fix.
  for (const Step& s : steps) {
    if (!s.text.empty()) {
      desk.expectBox(s.text, s.caption);
      w.press(bs::Accept);
      EXPECT_EQ(w.focusId(), s.focus) << s.text;
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0") << s.text;
    }
    put(w, s.id, s.value);
    // The "Invalid A/R Account" step's focus is on ArAccount, so the A/R account is fixed with FRT
    // together with the bad route R9. That leaves the route as the last failure.
    if (s.id == bs::Route) put(w, bs::ArAccount, "FRT");
  }
  desk.expectBox("Invalid Route", "Invalid Data");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::Route);
  put(w, bs::Route, "R1");
  saveNew(w);
  // After the route is fixed the last check passes and exactly one row is stored.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "1");
}

TEST_P(BillScreenRules, DuplicateConnectingProNumberAsksOnce) {
  storeBill("5000", 50);
  exec({"UPDATE VXRLTL81 SET CLPRONUM = 'CL-9' WHERE RECNO = 50"});
  os::Driver w = openBills();
  fillRequired(w);
  w.selectTab(bs::Pages, bs::VendorPage);
  w.type(bs::ClProNum, "CL-9");
  // Answering No to the duplicate question leaves only the stored bill 5000 and the focus on the
  // CL pro. Yes on the next Accept stores a second bill with CL-9.
  desk.expectBox("CL Pronumber CL-9 has been used already\nAllow This Value", "Duplication", Answer::No);
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::ClProNum);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "1");
  desk.expectBox("CL Pronumber CL-9 has been used already\nAllow This Value", "Duplication", Answer::Yes);
  saveNew(w);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE CLPRONUM = 'CL-9'"), "2");
}

// Two legs with one vendor: asked once, No (the default) keeps the bill unsaved on the later leg.
TEST_P(BillScreenRules, DuplicateVendorQuestion) {
  os::Driver w = openBills();
  fillRequired(w);
  w.selectTab(bs::Pages, bs::VendorPage);
  // Legs 2 and 4 share HOOSXP, and the question points at the later one, leg 4. Typing leg 4's
  // vendor also fills in its name.
  w.type(bs::legControl(2, bs::LegVendor), "HOOSXP");
  w.type(bs::legControl(4, bs::LegVendor), "HOOSXP");
  w.type(bs::legControl(3, bs::LegVendor), "MIDWST");
  EXPECT_EQ(w.text(bs::legControl(4, bs::LegName)), "Hoosier Express");
  // Answer::None takes the box's default button, which leaves the bill unsaved.
  desk.expectBox("Duplicate Vendor - Allow Entry ?", "Tallowmere", Answer::None);
  w.press(bs::Accept);
  EXPECT_EQ(desk.transcript().back().defaultButton, 1);
  EXPECT_EQ(w.focusId(), bs::legControl(4, bs::LegVendor));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
  desk.expectBox("Duplicate Vendor - Allow Entry ?", "Tallowmere", Answer::Yes);
  saveNew(w);
  EXPECT_EQ(rows("SELECT VENDREF2,VENDREF3,VENDREF4 FROM VXRLTL81"), "HOOSXP|MIDWST|HOOSXP");
}

// The "17270" partner's loads are advance or beyond legs.
TEST_P(BillScreenRules, PartnerLoadsNeedAdvanceOrBeyond) {
  exec({"INSERT INTO VXREDI03 (REFERENCE,EDI214,FORM214,RECNO) VALUES ('17270','1','',1)"});
  // Each pair holds an InterlineRole index and whether the save passes. Only indexes 1 and 2 pass,
  // so two bills are stored in the end.
  const std::pair<int, bool> cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {0, false}};
  for (auto [role, passes] : cases) {
    SCOPED_TRACE(role);
    os::Driver w = openBills();
    fillRequired(w);
    w.type(bs::BillTo, "17270");
    w.leave(bs::BillTo, os::Key::Tab);
    w.choose(bs::InterlineRole, role);
    if (passes) {
      saveNew(w);
      // After a successful save the bill number becomes read-only.
      EXPECT_TRUE(w.readOnly(bs::BillNumber));
    } else {
      desk.expectBox("R&L Loads Require a Bill Type of\nAdvance or Beyond\nPlease Correct This", "Error");
      w.press(bs::Accept);
      EXPECT_EQ(w.focusId(), bs::InterlineRole);
      // A refused bill is closed without saving, so each loop opens a fresh screen.
      desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
    }
    w.close();
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "2");
}

// The delivery date against the stored pickup date, and the four-digit delivery time.
TEST_P(BillScreenRules, DeliveryDateAndTime) {
  storeBill("5000", 50, "01/01/2024");
  os::Driver w = openBills();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);

  w.type(bs::DelDate, "7/2/24");  // 183 days after the pickup
  w.leave(bs::DelDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::DelDate), "07/02/2024");
  desk.expectBox(
      "Freight Bill 5000 - Del Date 07/02/2024 is more than six months after PU Date 01/01/2024\r\n"
      "Continue",
      "Warning", Answer::No);
  // Answering No to the six-month warning keeps the focus on the date and leaves DELDATE unstored.
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::DelDate);
  EXPECT_EQ(scalar("SELECT DELDATE FROM VXRLTL81"), "");

  // A date before pickup is refused outright, with no question.
  w.type(bs::DelDate, "12/31/2023");
  desk.expectBox(
      "Freight Bill 5000 - Del Date 12/31/2023 is before PU Date 01/01/2024\r\nCannot Save Freight Bill",
      "Warning");
  w.press(bs::Accept);
  EXPECT_EQ(scalar("SELECT DELDATE FROM VXRLTL81"), "");

  w.type(bs::DelDate, "01/05/2024");
  w.selectTab(bs::Pages, bs::StatusPage);
  w.choose(bs::DelStatus, 1);
  w.selectTab(bs::Pages, bs::BillPage);
  // Each bad time is refused at Accept: 2400 and 1260 are out of range, 930 has three digits and
  // 12:3 is not all digits.
  for (const char* bad : {"2400", "930", "12:3", "1260"}) {
    w.type(bs::DelTime, bad);
    desk.expectBox(ltl::freight::kInvalidTimeText, "Tallowmere");
    w.press(bs::Accept);
    EXPECT_EQ(w.focusId(), bs::DelTime) << bad;
  }
  // Both good times save along with the date and the delivery status chosen above.
  for (const char* good : {"2359", "0930"}) {
    w.type(bs::DelTime, good);
    w.press(bs::Accept);
    EXPECT_EQ(rows("SELECT DELDATE,DELTIME,DELSTATUS FROM VXRLTL81"),
              std::string("01/05/2024|") + good + "|1");
  }
}

TEST_P(BillScreenRules, NewBillDeliveryDateIsNotChecked) {
  os::Driver w = openBills();
  fillRequired(w);
  w.type(bs::PickupDate, "01/01/2024");
  // The delivery date of a new bill is not compared with its pickup, so eleven months later still
  // saves.
  w.type(bs::DelDate, "12/01/2024");
  saveNew(w);
  EXPECT_EQ(scalar("SELECT DELDATE FROM VXRLTL81"), "12/01/2024");
}

// A "T" leg takes the vendor's revenue percent of the bill amount, kept within the vendor's limits.
TEST_P(BillScreenRules, TLegAtVendorRevenueClamped) {
  struct Case {
    std::string minimum, maximum, amount;
  };
  // The vendor's 10 percent of 250 is 25.00. A maximum of 20 caps it at 20.00, a minimum of 30
  // raises it to 30.00, and limits of 0 and 0 leave 25.00.
  const Case cases[] = {{"", "", "25.00"}, {"", "20", "20.00"}, {"30", "", "30.00"}, {"0", "0", "25.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    exec({"UPDATE VXRLTL29 SET MINAMOUNT = '" + c.minimum + "',MAXAMOUNT = '" + c.maximum +
          "' WHERE REFERENCE = 'HOOSXP'"});
    os::Driver w = openBills();
    w.type(bs::BillAmt, "250");
    w.leave(bs::BillAmt, os::Key::Tab);
    EXPECT_EQ(w.text(bs::BillAmt), "250.00");
    w.selectTab(bs::Pages, bs::VendorPage);
    w.type(bs::legControl(1, bs::LegVendor), "HOOSXP");
    // A lowercase "t" is turned into "T" when the field is left, and the vendor's REVENUE fills
    // the rate.
    w.type(bs::legControl(1, bs::LegCode), "t");
    w.leave(bs::legControl(1, bs::LegCode), os::Key::Tab);
    EXPECT_EQ(w.text(bs::legControl(1, bs::LegCode)), "T");
    EXPECT_EQ(w.text(bs::legControl(1, bs::LegRate)), "10");
    EXPECT_EQ(w.text(bs::legControl(1, bs::LegAmount)), c.amount);
    desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
    w.close();
  }
}

// Dates and amounts typed anyhow, references that do not exist, pro numbers that cannot be one:
// a message each, and nothing half-written.
TEST_P(BillScreenRules, BadInputIsToldAndNothingIsWritten) {
  os::Driver w = openBills();
  w.type(bs::PickupDate, "13/45/2024");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.leave(bs::PickupDate, os::Key::Tab);
  EXPECT_EQ(w.focusId(), bs::PickupDate);
  // Six digits are read as MMDDYY, so 030724 becomes 03/07/2024.
  w.type(bs::PickupDate, "030724");
  w.leave(bs::PickupDate, os::Key::Tab);
  EXPECT_EQ(w.text(bs::PickupDate), "03/07/2024");

  w.type(bs::BillAmt, "12abc");
  desk.expectBox("Bill Amt Must Be a Number", "Invalid Data");
  w.leave(bs::BillAmt, os::Key::Tab);
  EXPECT_EQ(w.focusId(), bs::BillAmt);
  // A leading dollar sign is accepted and the amount is formatted to two decimals.
  w.type(bs::BillAmt, "$12.5");
  w.leave(bs::BillAmt, os::Key::Tab);
  EXPECT_EQ(w.text(bs::BillAmt), "12.50");

  // An unknown bill-to opens the customer list; given up, the save names it.
  w.type(bs::BillTo, "GHOST");
  // Cancelling the customer list leaves GHOST in place. The save then reports the terminal first
  // and the customer after it.
  desk.expectDialog("Customer File", [](os::Driver& d) { d.press(os::IdCancel); });
  w.leave(bs::BillTo, os::Key::Tab);
  w.type(bs::BillRep, "JS");
  w.type(bs::OrgTerm, "CLE");
  w.type(bs::DestTerm, "NOT");
  desk.expectDialog("Terminal File", [](os::Driver& d) { d.press(os::IdCancel); });
  w.leave(bs::DestTerm, os::Key::Tab);
  desk.expectBox("Invalid Terminal", "Invalid Data");
  w.press(bs::Accept);
  w.type(bs::DestTerm, "DAY");
  w.leave(bs::DestTerm, os::Key::Tab);
  desk.expectBox("Invalid Customer", "Invalid Data");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::BillTo);

  // Pro numbers that reports and other modules could not take.
  for (const char* pro : {"12'3", "A;DROP", "\"X\""}) {
    w.type(bs::BillNumber, pro);
    desk.expectBox("Freight Bill # may hold only letters, digits and dashes", "Invalid Data");
    w.leave(bs::BillNumber, os::Key::Tab);
    EXPECT_EQ(w.focusId(), bs::BillNumber) << pro;
  }
  // The three results are joined as strings: "0" + "0" + "1000" gives "001000". Both bill tables
  // are empty and the next number was not used up.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81") + scalar("SELECT COUNT(*) FROM VXRLTL82") +
                scalar("SELECT NEXTNUM FROM VXRLTL20"),
            "001000");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.close();

  desk.expectBox("Freight Bill # can hold at most 10 characters", "Invalid Data");
  // A 30-character number is refused, but the screen still opens, with "AUTO" as its number.
  ASSERT_EQ(MakeNewerFreightBill(host, std::string(30, '9').c_str()), 1);
  os::Driver made = os::Driver::active();
  EXPECT_EQ(made.text(bs::BillNumber), "AUTO");

  // A number handed over by another screen is checked at the save.
  ltl::freight::FreightBill b;
  b.BILLNUMBER = "7'1";
  b.BILLTO = "ACME01";
  // fillNewBill places the number without the field's check, so the refusal comes at Accept and no
  // row is written.
  screenOf(made)->fillNewBill(b, {}, {});
  desk.expectBox("Freight Bill # may hold only letters, digits and dashes", "Invalid Data");
  made.press(bs::Accept);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  made.close();
}

TEST(DeliveryRules, FourDigitTimes) {
  // Delivery times must be exactly four digits from 0000 to 2359, with surrounding spaces allowed,
  // as " 1200 " shows.
  for (const char* good : {"0000", "0930", "2359", " 1200 "})
    EXPECT_TRUE(ltl::freight::isValidDeliveryTime(good)) << good;
  for (const char* bad : {"", "930", "2400", "1260", "12:30", "09300", "ab12"})
    EXPECT_FALSE(ltl::freight::isValidDeliveryTime(bad)) << bad;
  // An appointment time also accepts 2400, but not 2401.
  EXPECT_TRUE(ltl::freight::isAppointmentTime("2400"));
  EXPECT_FALSE(ltl::freight::isAppointmentTime("2401"));
}

LTL_ENGINES(BillScreenRules);

}  // namespace
