// Posting vendor charges to A/P on both engines: which charges are taken, the checks in their
// order, the invoices the payables stand-in makes, the marks on the bills, all-or-nothing.
#include <gtest/gtest.h>

#include "ltl/accounting/post_ap.h"
#include "ltl/accounting/post_ap_screen.h"
#include "os/driver.h"
#include "q32015/connection.h"
#include "tests/ltl/payables/payables_fixture.h"
#include "tests/support/fault_check.h"

// For the leak checker of sanitizer builds: the report module prints through Qt, and what the font
// library keeps for the life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // Each line is a leak: pattern. These two match leaks reported from inside the font
  // configuration and D-Bus libraries.
  return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

using aptest::Slot;
using Kept = ltl::freight::KeptMessages::Message;

// Adds nothing to the payables fixture. post(), gathered(), the Answers hooks and the kept
// messages all come from it.
class PostAp : public aptest::PayablesTest {};

TEST_P(PostAp, EachOpenSlotBecomesOneVendorInvoiceAndTheBillIsPostedWhenAllAre) {
  // Slots 1 and 3; slot 3's invoice is not due for another 21 days.
  bill("B1", {{"V100", "125.00", "INV-1", daysAgo(60)}, {}, {"V100", "40", "ABCD1234567890", daysAgo(10)}});
  // Only slot 1 is old enough, so one invoice is made and slot 3 is counted as waiting. APPOSTED
  // stays 0 until every open slot on the bill is transferred.
  auto r = post();
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(r.gathered.waiting, 1);
  EXPECT_EQ(rows("SELECT TRANSAP1,TRANSAP3,APPOSTED FROM VXRLTL81"), "1|0|0");
  EXPECT_EQ(rows("SELECT REFERENCE,VENDNAME,INVREF,TYPE,INVAMT,BILLNUMBER,DUEDATE,PAYACC,PAYDEPT,PAYLOC FROM "
                 "VXRAP1"),
            "V100|Valley Cartage|INV-1|1|125.00|B1|04/30/2026|2000|00|00");
  EXPECT_EQ(rows("SELECT ACCOUNT,DEPT,LOCATION,INVREF,AMOUNT FROM VXRAP2"), "5000|10|01|INV-1|125.00");

  // Three weeks on, slot 3 is due: its 14-character invoice number is kept as its last 10.
  q32::Date::setToday(q32::Date::fromMdy(kToday)->addDays(21));
  r = post();
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(rows("SELECT TRANSAP1,TRANSAP3,APPOSTED FROM VXRLTL81"), "1|1|1");
  EXPECT_EQ(rows("SELECT INVREF,INVAMT FROM VXRAP1 ORDER BY RECNO"), "INV-1|125.00;1234567890|40.00");
  EXPECT_TRUE(messages.said.empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLT2"), "0");
  // Each posting run calls the transfer report once. The second call carries the posted-report
  // title as its third argument, quoted.
  auto reports = sib::callsOf("DoApTransferReport");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].args.at(2), "\"Vendor Payments Posted To A/P\"");
  // A third run finds nothing more to pay, and its report says so.
  desk.expectBox("There are no vendor payments in posting run 3.", "Report");
  EXPECT_EQ(post().invoices, 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), "2");
}

// gathered() lists due slots as bill|slot|vendor|invoice|amount|message, with an empty message
// when every check passes. Each vendor gets one bill a day short of its limit and one at the
// limit.
TEST_P(PostAp, TermsDecideWhenASlotIsDue) {
  struct Case {
    const char* bill;
    const char* vendor;
    long age;
    bool due;
  } cases[] = {
      {"T1", "V100", 30, false},  // no terms: 31 days
      {"T2", "V100", 31, true},
      {"T3", "V200", 10, false},  // 10 days' terms: 11 days
      {"T4", "V200", 11, true},
  };
  for (const Case& c : cases) bill(c.bill, {{c.vendor, "10.00", std::string("I") + c.bill, daysAgo(c.age)}});
  EXPECT_EQ(gathered(), "T2|1|V100|IT2|10.00|;T4|1|V200|IT4|10.00|");
}

// Each bill fails a different check, and only the message of the first failing check is kept on
// its row. The checks are a duplicate invoice, an unknown vendor, a vendor with no G/L account,
// one with an invalid account, a bill not cleared with A/R, and an amount that is not a number.
TEST_P(PostAp, ChecksStopAtTheFirstFailureAndTheirMessagesAreKeptForTheReport) {
  // Two existing V100 invoices in A/P: DUP1 is type 1 and blocks E1, while VOID1 is type 4 and
  // does not block E2.
  exec({"INSERT INTO VXRAP1 (REFERENCE,INVREF,TYPE,RECNO) VALUES ('V100','DUP1','1',1)",
        "INSERT INTO VXRAP1 (REFERENCE,INVREF,TYPE,RECNO) VALUES ('V100','VOID1','4',2)"});
  const std::string old = daysAgo(45);
  bill("E1", {{"V100", "1.00", "DUP1", old}});
  bill("E2", {{"V100", "1.00", "VOID1", old}});  // a voided invoice holds no number
  bill("E3", {{"V999", "1.00", "X3", old}});
  bill("E4", {{"V300", "1.00", "X4", old}});
  bill("E5", {{"V400", "1.00", "X5", old}});
  // The third argument is the bill's A/R status. OPEN fails the A/R check.
  bill("E6", {{"V100", "1.00", "X6", old}}, "OPEN");
  bill("E7", {{"V100", "abc", "X7", old}});
  bill("E8", {{"V100", "1.00", "", old}});  // no invoice yet: not a charge to check
  EXPECT_EQ(
      gathered(),
      "E1|1|V100|DUP1|1.00|Duplicate Invoice Number : DUP1 For Vendor : V100, Cannot Post;"
      "E2|1|V100|VOID1|1.00|;"
      "E3|1|V999|X3|1.00|Vendor Ref : V999 on Bill Number : E3 Is Invalid  Cannot Post;"
      "E4|1|V300|X4|1.00|Vendor Ref : V300 on Bill Number : E4 Has No G/L Account Set Up, Cannot Post;"
      "E5|1|V400|X5|1.00|Vendor Ref : V400 on Bill Number : E5 Has Invalid G/L Account Set Up, Cannot Post;"
      "E6|1|V100|X6|1.00|This Freight Bill Has Not Cleared AR;"
      "E7|1|V100|X7|abc|Vendor Ref : V100 on Bill Number : E7 Has an Amount That Is Not a Number, Cannot "
      "Post");

  // The trucking fallback expense account stands in for a vendor's missing or invalid one.
  exec({"INSERT INTO VXRTR39 (ACCOUNT1,DEPT1,LOC1,RECNO) VALUES ('9000','00','00',1)"});
  // Gather alone writes the run's rows to VXRLTLT2 under its run number, so the account each row
  // took can be read without posting. With VXRTR39 filled, E4 and E5 take its account and lose
  // their error messages.
  ltl::accounting::ApPosting posting(db(), host, messages);
  ltl::accounting::SilentProgress p;
  auto g = posting.Gather(p);
  EXPECT_EQ(
      rows(
          q32::Sql("SELECT BILLNUM,ENTRYACC,ERRORMSG FROM VXRLTLT2 WHERE LINK = ? AND BILLNUM IN ('E4','E5') "
                   "ORDER BY BILLNUM")
              .bind(g.run)),
      "E4|L9000|;E5|L9000|");
}

// An unpaid or never-invoiced bill holds back its vendor, but V900 passes even with OPEN status.
// Setting SKIPAR on VXRLTL20 lifts the A/R check for all three bills.
TEST_P(PostAp, UnpaidCustomersHoldBackVendorsUnlessSkippedOrIntercompany) {
  const std::string old = daysAgo(45);
  bill("A1", {{"V100", "1.00", "X1", old}}, "OPEN");
  bill("A2", {{"V900", "1.00", "X2", old}}, "OPEN");  // a company of our own
  bill("A3", {{"V100", "1.00", "X3", old}}, "");      // never invoiced to the customer
  EXPECT_EQ(gathered(),
            "A1|1|V100|X1|1.00|This Freight Bill Has Not Cleared AR;A2|1|V900|X2|1.00|;"
            "A3|1|V100|X3|1.00|This Freight Bill Has Not Cleared AR");
  exec({"UPDATE VXRLTL20 SET SKIPAR = '1'"});
  EXPECT_EQ(gathered(), "A1|1|V100|X1|1.00|;A2|1|V900|X2|1.00|;A3|1|V100|X3|1.00|");
}

// Answering no to the errors question stops the run before any invoice is made and clears its work
// rows. Answering yes posts G1 alone and leaves G2's slot open. The short due-date form is stored
// in full.
TEST_P(PostAp, RowsWithErrorsArePostedAroundOnlyWhenTheUserAgrees) {
  bill("G1", {{"V100", "5.00", "OK1", daysAgo(45)}});
  bill("G2", {{"V999", "5.00", "BAD1", daysAgo(45)}});
  aptest::Answers no;
  no.postOthers = false;
  auto r = post("04/30/2026", no);
  EXPECT_EQ(no.askedErrors, 1);
  EXPECT_FALSE(r.started);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLT2"), "0");
  aptest::Answers yes;
  r = post("4/30/26", yes);
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(rows("SELECT BILLNUMBER,DUEDATE FROM VXRAP1"), "G1|04/30/2026");
  EXPECT_EQ(rows("SELECT BILLNUMBER,TRANSAP1,APPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "G1|1|1;G2|0|0");
}

TEST_P(PostAp, ADueDateIsRequiredAndAMissingPayablesSetupIsAnError) {
  bill("D1", {{"V100", "5.00", "D1", daysAgo(45)}});
  // Empty, blank and impossible due dates all stop the run before gathering succeeds, each keeping
  // one due-date message.
  for (const char* due : {"", "  ", "13/45/2026"}) {
    auto r = post(due);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.gathered.ok);
  }
  EXPECT_EQ(messages.said, std::vector<Kept>(3, Kept{"Please Enter a Due Date", "Tallowmere"}));
  messages.said.clear();
  // Without the A/P setup the LTL posting account credits the invoice.
  exec({"DELETE FROM VXRAP21"});
  aptest::Answers a;
  auto r = post("04/30/2026", a);
  // The missing setup raises the errors question once and keeps one message, yet the invoice is
  // still made, credited to the fallback account.
  EXPECT_EQ(a.askedErrors, 1);
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(messages.said, (std::vector<Kept>{{"Invalid Payables Account in A/P Set up", "Tallowmere"}}));
  EXPECT_EQ(rows("SELECT PAYACC,PAYDEPT,PAYLOC FROM VXRAP1"), "2100|10|01");
}

TEST_P(PostAp, AnInvoiceThePayablesModuleRefusesLeavesItsSlotOpen) {
  // Two bills carry one invoice number of one vendor: the second is a duplicate to A/P.
  bill("R1", {{"V100", "5.00", "SAME", daysAgo(45)}});
  // Neither SAME invoice is in A/P when the run gathers, so both pass the checks. The payables
  // module refuses the second one, and its error text is kept under the Post Invoices caption
  // while R2's slot stays open.
  bill("R2", {{"V100", "7.00", "SAME", daysAgo(45)}});
  auto r = post();
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(messages.said,
            (std::vector<Kept>{{"Post Error - Record Not Posted - Error # 4 \nDuplicate Invoice "
                                "Number : SAME For Vendor : V100",
                                "Post Invoices"}}));
  EXPECT_EQ(rows("SELECT BILLNUMBER,TRANSAP1,APPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "R1|1|1;R2|0|0");
  EXPECT_EQ(rows("SELECT BILLNUMBER,INVAMT FROM VXRAP1"), "R1|5.00");
  // The next run names the duplicate in its report.
  EXPECT_EQ(gathered(), "R2|1|V100|SAME|7.00|Duplicate Invoice Number : SAME For Vendor : V100, Cannot Post");
}

// With the payables module unregistered every invoice fails, but the message is kept only once.
// Registered without SendDLLMessage, one further message is kept. registerPayables restores the
// full module, and both invoices post.
TEST_P(PostAp, AMissingPayablesModuleIsToldOnceAndNothingIsPosted) {
  bill("M1", {{"V100", "5.00", "M1", daysAgo(45)}});
  bill("M2", {{"V100", "5.00", "M2", daysAgo(45)}});
  os::unregisterModule("Q32AP.DLL");
  auto r = post();
  EXPECT_EQ(r.invoices, 0);
  EXPECT_EQ(r.failed, 2);
  os::registerModule("Q32AP.DLL", {{"ViewAPInvoiceReadOnly",
                                    aptest::libraryFunction(Q32AP_LIBRARY, "ViewAPInvoiceReadOnly")}});
  EXPECT_EQ(post().invoices, 0);
  EXPECT_EQ(messages.said,
            (std::vector<Kept>{
                {"Accounts Payable is not currently installed!", "Accounts Payable Connection Error"},
                {"Function SendDLLMessage not found in current version of Accounts Payable.",
                 "Accounts Payable Connection Error"}}));
  EXPECT_EQ(rows("SELECT TRANSAP1,APPOSTED FROM VXRLTL81"), "0|0;0|0");
  registerPayables();
  EXPECT_EQ(post().invoices, 2);
}

// Small package bills sharing one vendor invoice number become one invoice whose amount is their
// sum, 10.00 + 15.50 = 25.50, carrying the first bill's number. A group is held back when any bill
// in it has not cleared A/R or any invoice date in it is too recent. SP6 is not listed because it
// is not due, yet it still holds SP5 back.
TEST_P(PostAp, SmallPackageChargesArePaidAsOneInvoicePerVendorInvoiceNumber) {
  const std::string old = daysAgo(45);
  bill("SP1", {{"V100", "10.00", "GRP1", old}}, "PAID", "Q3SP81");
  bill("SP2", {{"V100", "15.50", "GRP1", old}}, "PAID", "Q3SP81");
  bill("SP3", {{"V100", "1.00", "GRP2", old}}, "PAID", "Q3SP81");
  bill("SP4", {{"V100", "1.00", "GRP2", old}}, "OPEN", "Q3SP81");
  bill("SP5", {{"V100", "1.00", "GRP3", old}}, "PAID", "Q3SP81");
  bill("SP6", {{"V100", "1.00", "GRP3", daysAgo(20)}}, "PAID", "Q3SP81");
  EXPECT_EQ(gathered(),
            "SP1|1|V100|GRP1|10.00|;SP2|1|V100|GRP1|15.50|;"
            "SP3|1|V100|GRP2|1.00|This Small Package Invoice Number Has Not Fully Cleared AR;"
            "SP4|1|V100|GRP2|1.00|This Small Package Bill Has Not Cleared AR;"
            "SP5|1|V100|GRP3|1.00|This Small Package Group Contains an Invoice Date < 30 Days");
  auto r = post();
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(rows("SELECT INVREF,INVAMT,BILLNUMBER FROM VXRAP1"), "GRP1|25.50|SP1");
  EXPECT_EQ(rows("SELECT AMOUNT FROM VXRAP2"), "25.50");
  EXPECT_EQ(rows("SELECT BILLNUMBER,TRANSAP1,APPOSTED FROM Q3SP81 ORDER BY BILLNUMBER"),
            "SP1|1|1;SP2|1|1;SP3|0|0;SP4|0|0;SP5|0|0;SP6|0|0");
}

// Each logistics leg with an invoice posts on its own and is marked POSTED. The bill gets APPOSTED
// only after its last leg posts. The first leg uses its actual amount, 55.00. The second has none
// and is paid its projected 20.00.
TEST_P(PostAp, LogisticsLegsArePostedOneByOneAndTheBillWhenAllAre) {
  exec(
      {"INSERT INTO VXRLOG81 (BILLNUMBER,PICKUPDATE,STATNUM,ARREADY,APREADY,APPOSTED,RECNO) VALUES "
       "('L1',{01/02/2026},'PAID','1','1','0',1)",
       "INSERT INTO VXRLOG84 (BILLNUMBER,SCAC,PROJAMT,ACTAMT,INVNUM,DATEREC,POSTED,RECNO) VALUES "
       "('L1','V100','60.00','55.00','LG1',{02/01/2026},'0',1)",
       "INSERT INTO VXRLOG84 (BILLNUMBER,SCAC,PROJAMT,ACTAMT,INVNUM,DATEREC,POSTED,RECNO) VALUES "
       "('L1','V200','20.00','','',NULL,'0',2)"});
  EXPECT_EQ(post().invoices, 1);
  EXPECT_EQ(rows("SELECT INVREF,INVAMT,BILLNUMBER FROM VXRAP1"), "LG1|55.00|L1");
  EXPECT_EQ(rows("SELECT POSTED FROM VXRLOG84 ORDER BY RECNO"), "1;0");
  EXPECT_EQ(scalar("SELECT APPOSTED FROM VXRLOG81"), "0");
  exec({"UPDATE VXRLOG84 SET INVNUM = 'LG2',DATEREC = {02/01/2026} WHERE RECNO = 2"});
  EXPECT_EQ(post().invoices, 1);
  EXPECT_EQ(rows("SELECT INVREF,INVAMT FROM VXRAP1 ORDER BY RECNO"), "LG1|55.00;LG2|20.00");
  EXPECT_EQ(scalar("SELECT APPOSTED FROM VXRLOG81"), "1");
}

// Trip sheets are gathered with slot 0 and paid to the carrier's vendor or the driver's. Posted
// trips get PAYSTATUS 2. T7 and T8 are never gathered, and every trip that is not posted keeps
// PAYSTATUS 0.
TEST_P(PostAp, TripSheetsPayTheirCarrierOrDriverOnceConfirmedAndClearedWithAr) {
  exec(
      {"INSERT INTO VXRTR65 (REFERENCE,NAME,VENDORREF,RECNO) VALUES ('CARR1','Carrier One','V100',1)",
       "INSERT INTO VXRTR32 (REFERENCE,NAME,VENDREF,PAYMETHOD,RECNO) VALUES ('DRV1','Owner Op','V200','1',1)",
       "INSERT INTO VXRTR32 (REFERENCE,NAME,VENDREF,PAYMETHOD,RECNO) VALUES ('DRV2','Company "
       "Driver','','0',2)"});
  struct Trip {
    const char *pro, *sub, *carrier, *driver, *account, *confirmed, *arStatus, *payDate, *invoice;
  } trips[] = {
      {"T1", "1", "CARR1", "", "5000", "1", "1", "03/01/2026", "TI1"},  // paid
      {"T2", "1", "", "DRV1", "5000", "", "1", "03/01/2026", "TI2"},    // a driver needs no confirmation
      {"T3", "1", "CARR1", "", "4444", "1", "1", "03/01/2026", "TI3"},  // no such account
      {"T4", "1", "CARR1", "", "5000", "0", "1", "03/01/2026", "TI4"},  // not confirmed
      {"T5", "1", "CARR1", "", "5000", "1", "2", "03/01/2026", "TI5"},  // exceptions, A/R open
      {"T6", "1", "CARR1", "", "5000", "1", "0", "03/01/2026", "TI6"},  // A/R not ready
      {"T7", "1", "CARR1", "", "5000", "1", "1", "04/15/2026", "TI7"},  // pay date to come
      {"T8", "1", "", "DRV2", "5000", "1", "1", "03/01/2026", "TI8"},   // nobody to pay
  };
  // Record numbers run from 1 in the order of the table.
  long long recno = 0;
  for (const Trip& t : trips) {
    VXRSConnection c(instance());
    ASSERT_TRUE(
        c.ExecSQL(q32::Sql("INSERT INTO VXRTR01 (PRONUMBER,SUBPRONUM,CARRIER,DRIVER1,ACCOUNT,DEPT,LOC,"
                           "CONFIRMED,ARSTATUS,PAYDATE,ADDATE,INVNUM,TOTALPAY,PAYSTATUS,RECNO) VALUES "
                           "(?,?,?,?,?,'10','01',?,?,?,{02/20/2026},?,'300.00','0',?)")
                      .bind(t.pro)
                      .bind(t.sub)
                      .bind(t.carrier)
                      .bind(t.driver)
                      .bind(t.account)
                      .bind(t.confirmed)
                      .bind(t.arStatus)
                      .bindDate(t.payDate)
                      .bind(t.invoice)
                      .bind(++recno)))
        << c.FailureText();
  }
  EXPECT_EQ(gathered(),
            "T1|0|V100|TI1|300.00|;T2|0|V200|TI2|300.00|;"
            "T3|0|V100|TI3|300.00|No Gl Account for Trip Sheet : T3 1  -  Cannot Post;"
            "T4|0|V100|TI4|300.00|Cannot pay vendor - Vendor Confirmation has not been received;"
            "T5|0|V100|TI5|300.00|Cannot pay vendor - Delivery contained Exceptions and AR is outstanding;"
            "T6|0|V100|TI6|300.00|Cannot pay vendor - AR Status Not Ready!");
  auto r = post();
  EXPECT_EQ(r.invoices, 2);
  EXPECT_EQ(rows("SELECT REFERENCE,INVREF,INVAMT,BILLNUMBER FROM VXRAP1 ORDER BY INVREF"),
            "V100|TI1|300.00|T1;V200|TI2|300.00|T2");
  EXPECT_EQ(rows("SELECT PRONUMBER,PAYSTATUS FROM VXRTR01 ORDER BY PRONUMBER"),
            "T1|2;T2|2;T3|0;T4|0;T5|0;T6|0;T7|0;T8|0");
}

// A work row under another run's link survives a posting run. Once VXRLTLT2 is dropped, the next
// run creates it again and leaves it empty.
TEST_P(PostAp, RunsKeepToTheirOwnWorkRowsAndMakeTheWorkTableWhenItIsMissing) {
  bill("W1", {{"V100", "5.00", "W1", daysAgo(45)}});
  exec({"INSERT INTO VXRLTLT2 (BILLNUM,LINK,RECNO) VALUES ('OTHER','999999',1)"});
  EXPECT_EQ(post().invoices, 1);
  EXPECT_EQ(rows("SELECT BILLNUM,LINK FROM VXRLTLT2"), "OTHER|999999");
  exec({"DROP TABLE VXRLTLT2"});
  bill("W2", {{"V100", "5.00", "W2", daysAgo(45)}});
  EXPECT_EQ(post().invoices, 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLT2"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), "2");
}

TEST_P(PostAp, AnInvoiceAndTheMarksOnItsSlotAreAllOrNothing) {
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    // Each round starts from empty bill and A/P tables, so the second fault kind meets the same
    // data as the first.
    exec({"DELETE FROM VXRLTL81", "DELETE FROM VXRAP1", "DELETE FROM VXRAP2"});
    bill("F1", {{"V100", "5.00", "F1", daysAgo(45)}, {"V200", "6.00", "F1B", daysAgo(45)}});
    ltl::accounting::ApPosting posting(db(), host, messages);
    ltl::accounting::SilentProgress p;
    auto g = posting.Gather(p);
    auto rows = posting.PostableRows(g.run);
    ASSERT_EQ(rows.size(), 2u);
    long long statements = ltltest::expectAllOrNothing(
        db(), {"VXRLTL81", "VXRAP1", "VXRAP2"},
        [&] {
          // rows[1] is the V200 slot, slot 2, so a successful post sets TRANSAP2 alone.
          return posting.PostInvoice({rows[1]}, "04/30/2026") == ltl::accounting::ApPosting::Outcome::Posted;
        },
        effect);
    // The returned count must exceed five, so the work under check spans several statements.
    EXPECT_GT(statements, 5);
    // Removing the run's work rows lets the next post() gather afresh.
    posting.DeleteRun(g.run);
    EXPECT_EQ(this->rows("SELECT TRANSAP1,TRANSAP2,APPOSTED FROM VXRLTL81"), "0|1|0");
    // The next run posts what is left; the slot posted is not invoiced again.
    EXPECT_EQ(post().invoices, 1);
    EXPECT_EQ(this->rows("SELECT INVREF FROM VXRAP1 ORDER BY INVREF"), "F1;F1B");
    EXPECT_EQ(this->rows("SELECT TRANSAP1,TRANSAP2,APPOSTED FROM VXRLTL81"), "1|1|1");
  }
}

// Both runs gather before either posts. The second PostInvoice returns Taken, makes no invoice and
// keeps no message.
TEST_P(PostAp, ASlotAnotherRunPostedMeanwhileIsNotInvoicedAgain) {
  bill("C1", {{"V100", "5.00", "C1", daysAgo(45)}});
  ltl::accounting::ApPosting first(db(), host, messages), second(db(), host, messages);
  ltl::accounting::SilentProgress p;
  auto a = first.Gather(p);
  auto b = second.Gather(p);  // both runs see the open slot
  EXPECT_EQ(first.PostInvoice(first.PostableRows(a.run), "04/30/2026"),
            ltl::accounting::ApPosting::Outcome::Posted);
  EXPECT_EQ(second.PostInvoice(second.PostableRows(b.run), "04/30/2026"),
            ltl::accounting::ApPosting::Outcome::Taken);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), "1");
  EXPECT_TRUE(messages.said.empty());
}

// List prints the ready-to-post report without posting anything. Post with no due date shows the
// due-date box. After a short date is typed, Post answers the errors box Ok and declines the
// report; the field is shown in full form, and only S1 is posted.
TEST_P(PostAp, TheScreenListsAndPostsWithTheDueDateTyped) {
  bill("S1", {{"V100", "5.00", "S1", daysAgo(45)}});
  bill("S2", {{"V999", "5.00", "S2", daysAgo(45)}});
  os::Driver w = open("CreatePostAp");
  EXPECT_EQ(w.caption(), "Post To A/P");
  EXPECT_EQ(w.label(ltl::postap::DueDate), "Due Date");
  EXPECT_EQ(w.text(ltl::postap::List), "&List Unposted Freight Bills");
  EXPECT_EQ(w.text(ltl::postap::Post), "&Post To Accounts Payable");
  w.press(ltl::postap::List);
  auto reports = sib::callsOf("DoApTransferReport");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].args.at(2), "\"Vendor Payments Ready To Post To A/P\"");
  EXPECT_EQ(desk.progressWindows().back().title, "Sorting Freight Bills");
  EXPECT_EQ(desk.progressWindows().back().text, "Checking Freight Bill : S2");

  desk.expectBox("Please Enter a Due Date", "Tallowmere");
  w.press(ltl::postap::Post);
  w.type(ltl::postap::DueDate, "4/30/26");
  desk.expectBox("There were errors\nContinue with Posting records with no Errors?!\nSee report for details",
                 "Tallowmere", os::Answer::Ok);
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", os::Answer::Cancel);
  w.press(ltl::postap::Post);
  EXPECT_EQ(w.text(ltl::postap::DueDate), "04/30/2026");
  EXPECT_EQ(rows("SELECT BILLNUMBER,DUEDATE FROM VXRAP1"), "S1|04/30/2026");
  // Small package bills are handled after freight bills in the same run, so their progress window
  // comes last.
  EXPECT_EQ(desk.progressWindows().back().title, "Small Package Bills");
  EXPECT_EQ(desk.progressWindows().at(desk.progressWindows().size() - 2).title, "Posting Freight Bills");
  EXPECT_EQ(desk.progressWindows().at(desk.progressWindows().size() - 2).text, "Posting Freight Bill : S1");
  // Declining the report leaves the List call as the only report call.
  EXPECT_EQ(sib::callsOf("DoApTransferReport").size(), 1u);
}

// Cancelling at the first progress step and confirming leaves no invoice, no work rows, and both
// slots untransferred.
TEST_P(PostAp, ACancelledRunPostsNothingAndLeavesNoWorkRows) {
  bill("K1", {{"V100", "5.00", "K1", daysAgo(45)}});
  bill("K2", {{"V100", "5.00", "K2", daysAgo(45)}});
  os::Driver w = open("CreatePostAp");
  w.type(ltl::postap::DueDate, "04/30/2026");
  desk.cancelProgressAt(1);
  desk.expectBox("Cancel Operation?", "Confirm", os::Answer::Yes);
  w.press(ltl::postap::Post);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLT2"), "0");
  EXPECT_EQ(rows("SELECT TRANSAP1 FROM VXRLTL81 ORDER BY BILLNUMBER"), "0;0");
}

// Runs each TEST_P above once per engine.
LTL_ENGINES(PostAp);

}  // namespace
