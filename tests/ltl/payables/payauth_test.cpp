// Payment authorization on both engines: finding the bill and the vendor's slot, the variance
// check, save validation, the grid of open authorizations, printing, and posting into the bills.
#include <gtest/gtest.h>

#include "ltl/accounting/payauth.h"
#include "ltl/accounting/payauth_screen.h"
#include "os/driver.h"
#include "q32015/searchwin.h"
#include "tests/ltl/payables/payables_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using aptest::Slot;
using ltl::accounting::SearchKey;
using Kept = ltl::freight::KeptMessages::Message;
namespace pa = ltl::payauth;

// Adds helpers to the payables fixture. They set up bills awaiting authorization, turn search
// results into text, and open the entry screen with a vendor already chosen.
class PayAuth : public aptest::PayablesTest {
 protected:
  // A bill ready for A/R whose vendors are not authorized yet.
  void openBill(const std::string& number, std::vector<Slot> slots, const std::string& clPro = "") {
    // bill() makes the bill with its vendor slots. The update then clears APREADY and derives the
    // CL pro, BOL and pickup numbers from the bill number, so bill P1 gets BOLP1 and PUP1, which
    // the searches below look up.
    bill(number, std::move(slots));
    VXRSConnection c(instance());
    // A failed ASSERT here returns from this helper only, so the calling test keeps running on a
    // bill that was not set up.
    ASSERT_TRUE(c.ExecSQL(
        q32::Sql(
            "UPDATE VXRLTL81 SET APREADY = '0',CLPRONUM = ?,SHIPNUM = ?,PICKUPNUM = ? WHERE BILLNUMBER = ?")
            .bind(clPro)
            .bind("BOL" + number)
            .bind("PU" + number)
            .bind(number)));
  }
  // Runs FindOpenBills for one vendor and key and joins the matches as bill|slot|amount with
  // semicolons between them. Two matches read P1|1|100.00;P2|2|70.00. A failed search records a
  // test failure carrying the failure text and yields an empty string.
  std::string matches(SearchKey key, const std::string& value, const std::string& vendor = "V100") {
    q32::Failure f;
    auto m = ltl::accounting::FindOpenBills(db(), vendor, key, value, false, f);
    EXPECT_TRUE(m) << f.text();
    std::string out;
    // When the search fails the loop runs over an empty vector, so nothing is added.
    for (const auto& x : m ? *m : std::vector<ltl::accounting::BillMatch>{})
      out += (out.empty() ? "" : ";") + x.bill + "|" + x.slot + "|" + x.amount;
    return out;
  }
  // The entry screen with the vendor typed and left.
  os::Driver entry(const std::string& vendor = "V100") {
    // The vendor is typed and then left because leaving the field is what makes the screen look
    // the vendor up and fill in its name.
    os::Driver w = open("CreateFreightBillPayments");
    w.type(pa::Vendor, vendor);
    w.leave(pa::Vendor);
    return w;
  }
};

// Each row holds projected, pay and percent plus the expected verdict. 110 on 100 at 10 percent
// sits exactly on the limit and passes, and 110.01 is over it. Paying less than projected passes,
// and 0 percent allows no excess at all. A zero projection accepts any pay, and an empty percent
// still accepts an equal pay.
TEST(PayAuthVariance, APayAmountMayExceedTheProjectedCostByThePercentAllowed) {
  struct Case {
    const char *projected, *pay, *percent;
    bool ok;
  } cases[] = {
      {"100", "110", "10", true},    {"100", "110.01", "10", false}, {"100", "99", "10", true},
      {"100", "100.01", "0", false}, {"0", "5000", "10", true},      {"80", "80", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ltl::accounting::WithinVariance(q32::Decimal::numval(c.projected), q32::Decimal::numval(c.pay),
                                              q32::Decimal::numval(c.percent)),
              c.ok)
        << c.projected << " " << c.pay << " " << c.percent;
}

// P1 and P2 share CL9 and each has a V100 slot, so the CL pro search for V100 finds both, each
// with V100's slot number on that bill (slot 2 on P2). The same search for V200 finds only P2's
// slot 1. P3's slot already carries an invoice, a date and a transfer flag, so it is no longer
// open.
TEST_P(PayAuth, SearchesFindOpenSlotsOfTheVendorByEveryKey) {
  openBill("P1", {{"V100", "100.00", "", ""}}, "CL9");
  openBill("P2", {{"V200", "5.00", "", ""}, {"V100", "70.00", "", ""}}, "CL9");
  openBill("P3", {{"V100", "1.00", "INV3", daysAgo(3), "1"}}, "CL9");  // transferred to A/P already
  openBill("P4", {{"V100", "1.00", "", ""}}, "CL9");
  // ARREADY '0' keeps P4 out of every search even though its slot is open and its CL pro matches.
  exec({"UPDATE VXRLTL81 SET ARREADY = '0' WHERE BILLNUMBER = 'P4'"});
  EXPECT_EQ(matches(SearchKey::ClPro, "CL9"), "P1|1|100.00;P2|2|70.00");
  EXPECT_EQ(matches(SearchKey::ClPro, "CL9", "V200"), "P2|1|5.00");
  EXPECT_EQ(matches(SearchKey::FreightBill, "P2"), "P2|2|70.00");
  EXPECT_EQ(matches(SearchKey::Bol, "BOLP1"), "P1|1|100.00");
  EXPECT_EQ(matches(SearchKey::Pickup, "PUP1"), "P1|1|100.00");
  // P3's only V100 slot was transferred, so even a search by its own bill number finds nothing.
  EXPECT_EQ(matches(SearchKey::FreightBill, "P3"), "");
}

TEST_P(PayAuth, TwoBillsMatchingOneClProAreOfferedForChoice) {
  openBill("P1", {{"V100", "100.00", "", ""}}, "CL9");
  openBill("P2", {{"V200", "5.00", "", ""}, {"V100", "70.00", "", ""}}, "CL9");
  os::Driver w = entry();
  EXPECT_EQ(w.text(pa::VendorName), "Valley Cartage");
  // The dialog handler is registered before the CL pro is left, because leaving that field is what
  // opens the choice between the two matching bills.
  desk.expectDialog("Matching Freight Bills", [](os::Driver& d) {
    auto g = d.grid(q32::lookup::Rows);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cell(0, 0), "P1");
    EXPECT_EQ(g.cell(1, 0), "P2");
    g.click(1, 0);
    d.press(os::IdOk);
  });
  w.type(pa::ClPro, "CL9");
  w.leave(pa::ClPro);
  EXPECT_EQ(w.text(pa::Bill), "P2");
  EXPECT_EQ(w.text(pa::Bol), "BOLP2");
  EXPECT_EQ(w.text(pa::Pickup), "PUP2");
  EXPECT_EQ(w.text(pa::ProjAmt), "70.00");
  // The search work table holds no rows once the choice is made.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM LTLSRCH"), "0");
  w.type(pa::Invoice, "CAR-77");
  w.type(pa::Date, "03/20/2026");
  w.type(pa::VendAmt, "72.00");
  w.type(pa::PayAmt, "72.00");
  w.press(os::btn::Accept);
  // WHATVENDOR holds V100's slot number on P2, which is 2. LTLORLOG is 0 here, whereas the
  // logistics authorization in the posting test carries 1. POSTED stays 0 until a posting run.
  EXPECT_EQ(
      rows("SELECT "
           "VENDREF,VENDNAME,BILLNUMBER,CLPRONUM,BOLNUM,VENDINV,PROJAMT,VENDAMT,PAYAMT,DATEREC,WHATVENDOR,"
           "LTLORLOG,POSTED FROM VXRLTL94"),
      "V100|Valley Cartage|P2|CL9|BOLP2|CAR-77|70.00|72.00|72.00|03/20/2026|2|0|0");
  // The grid of open authorizations lists it.
  auto g = w.grid(pa::Open);
  ASSERT_EQ(g.rows(), 1);
  // The last column is the authorization's record number, read back from the table rather than
  // fixed in the test.
  EXPECT_EQ(g.row(0),
            (std::vector<std::string>{"Valley Cartage", "P2", "CL9", "BOLP2", "CAR-77", "70.00", "72.00",
                                      "03/20/2026", scalar("SELECT RECNO FROM VXRLTL94")}));
  EXPECT_EQ(g.heading(2), "CL Pro#");
  // A line of the grid calls the authorization up again; Delete takes it off the list.
  EXPECT_EQ(w.text(pa::Invoice), "");
  g.doubleClick(0, 0);
  EXPECT_EQ(w.text(pa::Invoice), "CAR-77");
  EXPECT_EQ(w.text(pa::Bill), "P2");
  EXPECT_TRUE(w.enabled(os::btn::Delete));
  // The confirmation box is registered before the press. Answering Yes removes the row from both
  // the grid and VXRLTL94.
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", os::Answer::Yes);
  w.press(os::btn::Delete);
  EXPECT_EQ(w.grid(pa::Open).rows(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL94"), "0");
}

// A pay amount of 110.01 on a projected 100.00 is over the allowed variance. The box appears, the
// field is emptied and focus returns to it. 110 is within the limit, so the second leave raises no
// box.
TEST_P(PayAuth, APayAmountOverTheVarianceIsClearedAndRefused) {
  openBill("V1", {{"V100", "100.00", "", ""}});
  os::Driver w = entry();
  w.type(pa::Bill, "V1");
  w.leave(pa::Bill);
  ASSERT_EQ(w.text(pa::ProjAmt), "100.00");
  desk.expectBox("Variance from Projected Amount Exceeds Limits", "Invalid Data");
  w.type(pa::PayAmt, "110.01");
  w.leave(pa::PayAmt);
  EXPECT_EQ(w.text(pa::PayAmt), "");
  EXPECT_EQ(w.focusId(), pa::PayAmt);
  w.type(pa::PayAmt, "110");
  w.leave(pa::PayAmt);
  // The only box shown came from 110.01; accepting 110 added none.
  EXPECT_EQ(desk.boxes().size(), 1u);
}

// Each press of Accept checks the fields in a fixed order and stops at the first problem. Each
// step therefore types the value that clears one message and expects the next: required fields
// come first, then the vendor code, then the bill number.
TEST_P(PayAuth, SavingNamesWhatIsMissingOrInvalidInOrder) {
  openBill("S1", {{"V100", "10.00", "", ""}});
  // The no-records box that the bill lookup raises is answered Ok whenever it shows, so it does
  // not take the place of the boxes each step expects.
  desk.alwaysAnswer("No Records Match", "Tallowmere", os::Answer::Ok);
  os::Driver w = open("CreateFreightBillPayments");
  struct Step {
    int field;
    const char* value;
    const char* text;
    const char* caption;
  } steps[] = {
      {0, "", "Vendor is Required", "Missing Data"},
      {pa::Vendor, "V555", "Freight Bill is Required", "Missing Data"},
      {pa::Bill, "NOPE", "Invoice Number is Required", "Missing Data"},
      {pa::Invoice, "INV1", "Pay Amount is Required", "Missing Data"},
      {pa::PayAmt, "5", "Date is Required", "Missing Data"},
      {pa::Date, "03/01/2026", "Invalid Vendor", "Invalid Data"},
      {pa::Vendor, "V100", "Invalid Freight Bill", "Tallowmere"},
      {pa::Bill, "S1", "", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    // Field 0 marks the first step, which presses Accept with nothing typed.
    if (s.field) w.type(s.field, s.value);
    // The last step expects no box because every check passes and the save goes through.
    if (*s.text) desk.expectBox(s.text, s.caption);
    w.press(os::btn::Accept);
  }
  // Only the final press writes a row: slot 1 of S1 as WHATVENDOR and the pay amount written with
  // two decimals.
  EXPECT_EQ(rows("SELECT VENDREF,BILLNUMBER,WHATVENDOR,PAYAMT FROM VXRLTL94"), "V100|S1|1|5.00");
}

// A typed invoice number is looked up in the vendor's slots. On a bill that is not A/R ready the
// lookup shows a box and fills in no bill. After ARREADY is set, leaving the field again finds N1
// and takes the slot's invoice date.
TEST_P(PayAuth, AnInvoiceAlreadyOnABillNotReadyForAr) {
  openBill("N1", {{"V100", "10.00", "CAR-1", "03/01/2026"}});
  exec({"UPDATE VXRLTL81 SET ARREADY = '0'"});
  os::Driver w = entry();
  desk.expectBox("Not A/R Ready", "Tallowmere");
  w.type(pa::Invoice, "CAR-1");
  w.leave(pa::Invoice);
  EXPECT_EQ(w.text(pa::Bill), "");
  // Once the bill is ready its slot is found by the invoice number.
  exec({"UPDATE VXRLTL81 SET ARREADY = '1'"});
  // The invoice number is still in the field, so leaving it again repeats the lookup.
  w.leave(pa::Invoice);
  EXPECT_EQ(w.text(pa::Bill), "N1");
  EXPECT_EQ(w.text(pa::Date), "03/01/2026");
}

// Q1's V100 slot is 2, so its amount, invoice and date land in the second set of columns while
// slot 1 keeps its 5.00. The authorization's delivery date goes to Q1, which had none, while Q2
// keeps the one already on the bill. LG1, marked LTLORLOG 1, fills the VXRLOG84 leg whose SCAC is
// the vendor and sets APREADY on VXRLOG81.
TEST_P(PayAuth, PostingWritesEachAuthorizationIntoItsBillsSlot) {
  openBill("Q1", {{"V200", "5.00", "", ""}, {"V100", "70.00", "", ""}});
  openBill("Q2", {{"V100", "30.00", "", ""}});
  exec({"UPDATE VXRLTL81 SET DELDATE = {03/02/2026} WHERE BILLNUMBER = 'Q2'",
        "INSERT INTO VXRLTL94 "
        "(VENDREF,BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,LTLORLOG,POSTED,DELDATE,RECNO) "
        "VALUES ('V100','Q1','CAR-7','72.00',{03/20/2026},'2','0','0',{03/05/2026},1)",
        "INSERT INTO VXRLTL94 "
        "(VENDREF,BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,LTLORLOG,POSTED,DELDATE,RECNO) "
        "VALUES ('V100','Q2','CAR-8','30.00',{03/21/2026},'1','0','0',{03/06/2026},2)",
        "INSERT INTO VXRLOG81 (BILLNUMBER,APREADY,APPOSTED,RECNO) VALUES ('LG1','0','0',1)",
        "INSERT INTO VXRLOG84 (BILLNUMBER,SCAC,PROJAMT,POSTED,RECNO) VALUES ('LG1','V100','40.00','0',1)",
        "INSERT INTO VXRLTL94 (VENDREF,BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,LTLORLOG,POSTED,RECNO) "
        "VALUES ('V100','LG1','CAR-9','41.00',{03/22/2026},'0','1','0',3)"});
  os::Driver menu = open("FBPMenu");
  EXPECT_EQ(menu.caption(), "Freight Bill Payments");
  menu.press(pa::Post);
  EXPECT_EQ(rows("SELECT BILLNUMBER,APREADY,AMOUNT1,VENDINV1,INVDATE1,AMOUNT2,VENDINV2,INVDATE2,DELDATE FROM "
                 "VXRLTL81 "
                 "ORDER BY BILLNUMBER"),
            "Q1|1|5.00|||72.00|CAR-7|03/20/2026|03/05/2026;Q2|1|30.00|CAR-8|03/21/2026||||03/02/2026");
  EXPECT_EQ(rows("SELECT APREADY FROM VXRLOG81"), "1");
  EXPECT_EQ(rows("SELECT ACTAMT,INVNUM,DATEREC FROM VXRLOG84"), "41.00|CAR-9|03/22/2026");
  EXPECT_EQ(rows("SELECT POSTED FROM VXRLTL94 ORDER BY RECNO"), "1;1;1");
  EXPECT_EQ(desk.progressWindows().back().title, "Posting Payment Authorizations");
  // Nothing is left to post.
  desk.expectBox("No Records Match", "Tallowmere");
  menu.press(pa::Post);
}

// The slot went to A/P before the authorization was posted, so there is no open slot to fill. The
// posting counts it in notFound, leaves it unposted, keeps the slot's old invoice and amount, and
// keeps one message.
TEST_P(PayAuth, AnAuthorizationWhoseSlotWentToApMeanwhileStaysOpen) {
  openBill("X1", {{"V100", "70.00", "OLD", daysAgo(40), "1"}});
  exec(
      {"INSERT INTO VXRLTL94 (VENDREF,BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,LTLORLOG,POSTED,RECNO) "
       "VALUES ('V100','X1','NEW','99.00',{03/20/2026},'1','0','0',1)"});
  ltl::accounting::SilentProgress p;
  auto r = ltl::accounting::PostPaymentAuthorizations(db(), p, messages);
  EXPECT_EQ(r.notFound, 1);
  EXPECT_EQ(rows("SELECT AMOUNT1,VENDINV1 FROM VXRLTL81"), "70.00|OLD");
  EXPECT_EQ(scalar("SELECT POSTED FROM VXRLTL94"), "0");
  EXPECT_EQ(messages.said.size(), 1u);
}

TEST_P(PayAuth, PostingOneAuthorizationIsAllOrNothing) {
  openBill("Z1", {{"V100", "70.00", "", ""}});
  exec(
      {"INSERT INTO VXRLTL94 "
       "(VENDREF,BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,LTLORLOG,POSTED,DELDATE,RECNO) "
       "VALUES ('V100','Z1','CAR-1','70.00',{03/20/2026},'1','0','0',{03/19/2026},1)"});
  // Carries the same bill, invoice, amount, date and vendor as the row inserted above, so the post
  // finds that row and slot 1.
  ltl::accounting::Authorization a{"Z1", "CAR-1", "70.00", "03/20/2026", "1", "1", "0", "V100", "03/19/2026"};
  // The post is checked under each fault kind over the two tables it writes. The lambda is true
  // only when PostAuthorization succeeds and found the slot.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    // Each round resets the authorization to unposted and the slot to open, so the second fault
    // kind starts from the same state as the first.
    exec({"UPDATE VXRLTL94 SET POSTED = '0'",
          "UPDATE VXRLTL81 SET APREADY = '0',AMOUNT1 = '70.00',VENDINV1 = '',"
          "INVDATE1 = NULL,DELDATE = NULL"});
    ltltest::expectAllOrNothing(
        db(), {"VXRLTL81", "VXRLTL94"},
        [&] {
          bool found = false;
          q32::Failure f;
          return ltl::accounting::PostAuthorization(db(), a, found, f) && found;
        },
        effect);
    // Afterwards the bill shows the posted state: the A/P-ready flag, the invoice in slot 1 and
    // the authorization's delivery date.
    EXPECT_EQ(rows("SELECT APREADY,VENDINV1,DELDATE FROM VXRLTL81"), "1|CAR-1|03/19/2026");
  }
}

// Printing with no open authorizations shows an empty-report box yet still calls DoPayAuthRep
// once. With the report module unregistered, two error boxes follow. Once it is registered with
// only DoApTransferReport, the report function is not found.
TEST_P(PayAuth, PrintingGoesToTheReportModule) {
  os::Driver menu = open("CreateFreightBillPaymentMenu");
  desk.expectBox("There are no open payment authorizations.", "Report");
  menu.press(pa::Print);
  EXPECT_EQ(sib::callsOf("DoPayAuthRep").size(), 1u);
  os::unregisterModule("Q32LTLR.DLL");
  desk.expectBox("Unable to load DLL Q32LTLR.DLL", "Report Error");
  desk.expectBox("Q32LTLR.DLL is not currently installed. Please install DLL and retry.", "Report Error");
  menu.press(pa::Print);
  os::registerModule("Q32LTLR.DLL", {{"DoApTransferReport",
                                      aptest::libraryFunction(Q32LTLR_LIBRARY, "DoApTransferReport")}});
  desk.expectBox("Unable to find report in Q32LTLR.DLL", "Report Error");
  menu.press(pa::Print);
  // The menu opens the entry screen.
  menu.press(pa::Enter);
  EXPECT_TRUE(os::Driver::exists("PVvxrltl94Dlg"));
}

// Runs each TEST_P above once per engine.
LTL_ENGINES(PayAuth);

}  // namespace
