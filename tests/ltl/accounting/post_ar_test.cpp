// Posting freight bills to A/R on both engines: the screen as a clerk uses it, the invoices the
// receivables module (the real stand-in library) writes, and a failure at every statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/accounting/post_ar.h"
#include "ltl/accounting/post_ar_screens.h"
#include "ltl/framework/viewinvoices.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "q32015/text.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
namespace pa = ltl::postar;
using ltl::accounting::ArModule;
using ltl::accounting::ArPosting;
using ltl::accounting::ArSelection;

// The report module as a fake of the tests' own: each A/R report keeps the run's work rows as they
// were when it printed (bill, error message), the consolidated posting what it was given.
struct Printed {
  // Caption the screen passed to the report call; the tests use it to tell the ready, not-ready
  // and posted reports apart.
  std::string title;
  std::vector<std::string> rows;  // "BILLNUM|ERRORMSG|PONUMBER|PUDATE"
};
// Filled by fakeArReport with one entry per report call, in call order; SetUp empties it, and the
// validation test also clears it before each case.
std::vector<Printed> g_printed;
// Records the consolidated calls in order, so one press of the Consolidated button reads as a
// start entry followed by "post".
std::vector<std::string> g_consolidated;

// Copies the run's rows from VXRLTLT1 at the moment of the call, because the screen removes those
// work rows afterwards. The first three columns are trimmed and the pickup text is kept as given.
// Rows come sorted by bill number, so the validation test's BAD lists before GOOD. If preparing or
// running the query fails, an entry with no rows is still recorded, and the caller is always told
// the report succeeded.
extern "C" int fakeArReport(os::Hwnd, const char* run, const char* title, const char*) {
  Printed p{title, {}};
  q32::Failure f;
  auto db = q32::defaultDatabase();
  auto st =
      db->prepare("SELECT BILLNUM,ERRORMSG,PONUMBER,PUDATE FROM VXRLTLT1 WHERE LINK = ? ORDER BY BILLNUM", f);
  std::vector<q32::Value> params{q32::Value(run)};
  if (st && st->execute(params, f))
    while (st->next())
      p.rows.push_back(std::string(q32::trim(st->text(0))) + "|" + std::string(q32::trim(st->text(1))) + "|" +
                       std::string(q32::trim(st->text(2))) + "|" + std::string(st->text(3)));
  g_printed.push_back(p);
  return 1;
}
// The date text is kept exactly as received, so a test sees how the screen formatted what the
// clerk typed.
extern "C" int fakeSetReportStart(const char* date) {
  g_consolidated.push_back(std::string("start ") + date);
  return 1;
}
extern "C" int fakePostARConsolidated(os::Hwnd) {
  g_consolidated.push_back("post");
  return 1;
}

// Each test gets its own screen host and database from ScreenTest, a pinned today, the real
// receivables module, the fake report module and a small reference set: a configuration row, two
// customers, two A/R categories and two accessorial codes.
class PostAr : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // When the base setup was skipped or failed, nothing is loaded; TearDown copes because
    // receivables_ is still 0.
    if (IsSkipped() || HasFatalFailure()) return;
    // Pinned so that an empty through date, the invoice dates and the ship dates all compare
    // against a known day in the expected rows.
    q32::Date::setToday(q32::Date::make(2026, 3, 10));
    g_printed.clear();
    g_consolidated.clear();
    // The receivables module is the real stand-in, loaded from beside the test program.
    os::setModuleDirectory({});
    receivables_ = os::loadModule("Q32AR.DLL");
    // A failure here ends SetUp with receivables_ still 0, so TearDown skips freeing it.
    ASSERT_NE(receivables_, 0) << os::moduleError();
    // The screen resolves its report and consolidated entry points by this module name, so
    // registering it sends those calls to the fakes above.
    os::registerModule("Q32LTLR.DLL",
                       {{"DoARTransferReport", reinterpret_cast<os::ProcAddress>(&fakeArReport)},
                        {"SetReportStart", reinterpret_cast<os::ProcAddress>(&fakeSetReportStart)},
                        {"PostARConsolidated", reinterpret_cast<os::ProcAddress>(&fakePostARConsolidated)}});
    // C100 has a full address and C200 only a name, which is why B3's invoice has empty address
    // columns. ARTRANDATE starts at '0', and the statement-options test sets it to '1'.
    exec({"INSERT INTO VXRLTL20 (ARTRANDATE,RECNO) VALUES ('0',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY,RECNO) VALUES "
          "('C100','Acme Freight','1 Dock St','Suite 2','Cleveland','OH','44101','USA',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('C200','Beta Supply',2)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('4000','Freight',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('4000-ACC','Accessorials',2)",
          // LIFT has its own sales category, INSD a sales account without a category, ZZ no row.
          "INSERT INTO VXRLTL84 (REFERENCE,SALESACC,RECNO) VALUES ('LIFT','ACC',1)",
          "INSERT INTO VXRLTL84 (REFERENCE,SALESACC,RECNO) VALUES ('INSD','77',2)"});
  }
  // Undoes SetUp before the base fixture tears the host down; clearing the date pin lets later
  // tests see the real today.
  void TearDown() override {
    os::unregisterModule("Q32LTLR.DLL");
    if (receivables_) os::freeModule(receivables_);
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }

  // Because this helper returns void, a failed statement ends only this call; the test goes on to
  // its own checks, which then fail.
  void run(const q32::Sql& sql) {
    q32::Failure f;
    ASSERT_TRUE(db().run(sql, f)) << f.text();
  }
  // A ready bill picked up on 03/01/2026 unless said otherwise.
  void bill(const std::string& number, const std::string& billTo, const std::string& amount,
            const std::string& pickup = "03/01/2026", const std::string& ready = "1",
            const std::string& category = "4000") {
    // recno_ is shared with line(), so bill rows and line rows never reuse a RECNO within a test.
    ++recno_;
    // The category goes into ARACCOUNT, and BILLNAME is built from the bill-to code, so invoices
    // show names such as "C100 Name" rather than the customer file's name. SHIPNUM and CLPRONUM
    // get the "BOL" and "CL" prefixes so the two PO sources can be told apart. Every bill starts
    // unposted.
    run(q32::Sql("INSERT INTO VXRLTL81 (BILLNUMBER,BILLAMT,ARACCOUNT,BILLTO,BILLNAME,RECNO,SHIPNUM,CLPRONUM,"
                 "PICKUPDATE,ARREADY,ARPOSTED) VALUES (?,?,?,?,?,?,?,?,?,?,'0')")
            .bind(number)
            .bind(amount)
            .bind(category)
            .bind(billTo)
            .bind(billTo + " Name")
            .bind(recno_)
            .bind("BOL" + number)
            .bind("CL" + number)
            .bindDate(pickup)
            .bind(ready));
  }
  // The pieces text doubles as an accessorial code: a value found in VXRLTL84, such as LIFT,
  // becomes its own invoice line, while a count like "2" or an unknown code like ZZ stays in the
  // freight line.
  void line(const std::string& billNumber, const std::string& pieces, const std::string& descript,
            const std::string& total) {
    ++recno_;
    run(q32::Sql("INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES (?,?,?,?,?)")
            .bind(billNumber)
            .bind(pieces)
            .bind(descript)
            .bind(total)
            .bind(recno_));
  }
  // Opens the posting screen through its export and fills the through date, as a clerk would
  // before pressing a button.
  os::Driver openPosting(const std::string& date) {
    os::Driver w = open("CreatePostAr");
    w.type(pa::ThroughDate, date);
    return w;
  }
  // Looks up the three invoice entry points of the loaded receivables module, for tests that drive
  // ArPosting without the screen.
  ArModule arModule() {
    ArModule ar;
    ar.header =
        os::getProc<ltl::sib::VXRARTransferInvoiceHeaderFn*>(receivables_, "VXRARTransferInvoiceHeader");
    ar.detail =
        os::getProc<ltl::sib::VXRARTransferInvoiceDetailFn*>(receivables_, "VXRARTransferInvoiceDetail");
    ar.finish =
        os::getProc<ltl::sib::VXRARTransferInvoiceFinishFn*>(receivables_, "VXRARTransferInvoiceFinish");
    return ar;
  }

  os::ModuleHandle receivables_ = 0;
  // Starts at 100 so that the first row gets 101, clear of the RECNO values SetUp uses.
  long long recno_ = 100;
};

TEST_P(PostAr, ReadyBillsBecomeWholeInvoicesWithAccessorialsSplitBySalesAccount) {
  bill("12345678901", "C100", "150.00");  // 11 characters: invoiced without its first
  line("12345678901", "2", "Machine parts", "100.00");
  line("12345678901", "LIFT", "Lift gate", "30.00");
  line("12345678901", "ZZ", "Unknown charge", "20.00");  // no accessorial row: stays in the freight
  bill("1234567890", "C100", "80.00");                   // 10 characters, no lines at all
  bill("B3", "C200", "50.00");
  line("B3", "INSD", "Inside delivery", "10.00");  // sales account without its category
  // NOTREADY is not ready, and LATER picks up after the through date, so neither bill is taken.
  bill("NOTREADY", "C100", "5.00", "03/01/2026", "0");
  bill("LATER", "C100", "5.00", "03/11/2026");

  os::Driver w = openPosting("03/10/2026");
  EXPECT_EQ(w.caption(), "Post To A/R");
  // Answering Ok to the question prints the posted report, which the fake sees with the three
  // posted bills.
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Ok);
  w.press(pa::Post);

  EXPECT_EQ(
      rows("SELECT INVOICENUM,CUSTREF,CUSTNAME,INVDATE,SHIPDATE,INVAMT,PONUMBER,OPENCLOSED,ISTRANS,SOURCE,"
           "ADDRESS1,CITY,COUNTRY FROM VXRAR1 ORDER BY INVOICENUM"),
      "1234567890|C100|C100 Name|03/01/2026|03/10/2026|80.00|BOL1234567890|O|0|LTL|1 Dock St|Cleveland|USA;"
      "2345678901|C100|C100 Name|03/01/2026|03/10/2026|150.00|BOL12345678901|O|0|LTL|1 Dock St|Cleveland|USA;"
      "B3|C200|C200 Name|03/01/2026|03/10/2026|50.00|BOLB3|O|0|LTL|||");
  EXPECT_EQ(
      rows("SELECT INVOICENUM,DESCRIPT,QTYORDERED,QTYSHIPPED,PRICE,DISCOUNT,ENTRYTOTAL,CATEGORY,TAXABLE,"
           "NONSTOCK,POSTED FROM VXRAR2 ORDER BY RECNO"),
      "1234567890||1|1|80.00|0|80.00|4000|0|1|0;"
      "2345678901|Lift gate|1|1|30.00|0|30.00|4000-ACC|0|1|0;"
      "2345678901||1|1|120.00|0|120.00|4000|0|1|0;"
      "B3|Inside delivery|1|1|10.00|0|10.00|4000|0|1|0;"
      "B3||1|1|40.00|0|40.00|4000|0|1|0");
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED,STATNUM FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "1234567890|1|1234567890;12345678901|1|2345678901;B3|1|B3;LATER|0|;NOTREADY|0|");
  // One window covers gathering and one covers posting; each ends by showing the last bill it
  // handled.
  ASSERT_EQ(desk.progressWindows().size(), 2u);
  EXPECT_EQ(desk.progressWindows()[0].title, "Sorting Freight Bills");
  EXPECT_EQ(desk.progressWindows()[0].text, "Adding Freight Bill : B3");
  EXPECT_EQ(desk.progressWindows()[1].title, "Posting Freight Bills");
  EXPECT_EQ(desk.progressWindows()[1].text, "Posting Freight Bill : B3");
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0].title, "LTL Freight Bills - Posted To A/R");
  EXPECT_EQ(g_printed[0].rows.size(), 3u);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLT1"), "0") << "the run's work rows are gone";
  // The invoice lines reach View Invoices' file.
  os::Driver list = open("CreateViewInvoices");
  EXPECT_EQ(list.grid(ltl::invoices::List).rows(), 3);
  EXPECT_EQ(list.grid(ltl::invoices::List).row(0),
            (std::vector<std::string>{"1234567890", "C100", "C100 Name", "03/01/2026", "O", "0", "80.00"}));

  // Posted bills are never taken again.
  w = os::Driver::find("PVvxrlt23Dlg");
  // C4 is not ready and the earlier three are already posted, so the second run finds nothing to
  // post.
  bill("C4", "C100", "1.00", "03/01/2026", "0");
  desk.expectBox("No Records Match", "Tallowmere");
  w.press(pa::Post);
}

// C100's row picks the connecting-line pro as the PO and, with ARTRANDATE set, today as the
// invoice date. C200's row is of type S, so its bills are skipped by both posting and listing.
TEST_P(PostAr, StatementOptionsChooseThePoNumberAndWhoIsInvoicedHere) {
  exec({"INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,LTLFIELD,RECNO) VALUES ('C100','I','C',1)",
        "INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,LTLFIELD,RECNO) VALUES ('C200','S','',2)",
        "UPDATE VXRLTL20 SET ARTRANDATE = '1'"});
  bill("P1", "C100", "10.00");
  bill("P2", "C200", "20.00");  // statements of another kind: never posted here
  os::Driver w = openPosting("03/10/2026");
  // Cancel answers the report question, so no report is printed.
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
  w.press(pa::Post);
  EXPECT_TRUE(g_printed.empty());
  EXPECT_EQ(rows("SELECT INVOICENUM,PONUMBER,INVDATE FROM VXRAR1"), "P1|CLP1|03/10/2026")
      << "connecting-line pro as PO, today as invoice date";
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "P1|1;P2|0");
  w.press(pa::ListReady);
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_TRUE(g_printed[0].rows.empty()) << "P2 is not even listed";
}

// Each case adds one BAD bill with a single invalid field beside a valid GOOD bill. The whole run
// is refused, and neither bill is posted.
TEST_P(PostAr, OneInvalidBillMakesTheWholeRunUnpostableAndTheReportSaysWhy) {
  struct Case {
    std::string billTo, category, amount, message;
  };
  const Case cases[] = {
      {"NOBODY", "4000", "10.00", "Bill To Ref : NOBODY On Bill # : BAD Is Invalid"},
      {"C100", "9999", "10.00", "A/R Category : 9999 On Bill # : BAD Is Invalid"},
      {"C100", "4000", "12x", "Amount : 12x On Bill # : BAD Is Invalid"},
  };
  bill("GOOD", "C200", "25.00");
  os::Driver w = openPosting("03/10/2026");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    g_printed.clear();
    // BAD is deleted at the end of each pass, so every case starts with GOOD alone.
    bill("BAD", c.billTo, c.amount, "03/01/2026", "1", c.category);
    desk.expectBox("There was invalid data\nRun report to Identify invalid records.", "Cannot Transfer");
    w.press(pa::Post);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "0");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81 WHERE ARPOSTED = '1'"), "0");
    w.press(pa::ListReady);
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0].title, "LTL Freight Bills - Ready To Post To A/R");
    // The ready list shows every bill of the run with its message; a valid bill has an empty one.
    EXPECT_EQ(g_printed[0].rows, (std::vector<std::string>{"BAD|" + c.message + "|BOLBAD|03/01/2026",
                                                           "GOOD||BOLGOOD|03/01/2026"}));
    run(q32::Sql("DELETE FROM VXRLTL81 WHERE BILLNUMBER = 'BAD'"));
  }
  // Neither the refused runs nor the listings leave work rows behind.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLT1"), "0");
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
  w.press(pa::Post);
  EXPECT_EQ(rows("SELECT INVOICENUM FROM VXRAR1"), "GOOD");
}

TEST_P(PostAr, DatesListsAndConsolidatedPosting) {
  bill("R1", "C100", "10.00");
  bill("N1", "C100", "10.00", "03/01/2026", "0");
  // An empty ready flag counts as not ready, the same as '0'.
  bill("N2", "C100", "10.00", "03/10/2026", "");  // never set: not ready either
  bill("N3", "C100", "10.00", "03/11/2026", "0");
  os::Driver w = open("CreatePostAr");
  desk.expectBox("Please Enter a Through Date", "Tallowmere");
  w.press(pa::Post);
  // With no through date typed, listing uses today: N1 and N2 are listed, N3 picks up too late,
  // and R1 is ready, so it is not listed here.
  w.press(pa::ListNotReady);  // empty: through today
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0].title, "LTL Freight Bills - Not Ready To Post To A/R");
  EXPECT_EQ(g_printed[0].rows.size(), 2u);
  // A short date is accepted and expanded, as the consolidated start entry shows; no bill picks up
  // that early, so the ready list has nothing.
  w.type(pa::ThroughDate, "2/1/26");
  desk.expectBox("No Records Match", "Tallowmere");
  w.press(pa::ListReady);
  // The consolidated button hands the through date to the report module and then posts; it writes
  // no invoices itself.
  w.press(pa::Consolidated);
  EXPECT_EQ(g_consolidated, (std::vector<std::string>{"start 02/01/2026", "post"}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLT1"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "0");
}

TEST_P(PostAr, CancellingAsksAndYesEndsTheRunWithNothingHalfDone) {
  for (const char* b : {"K1", "K2", "K3"}) bill(b, "C100", "10.00");
  os::Driver w = openPosting("03/10/2026");
  // Cancel is signalled at the second progress step; answering Yes ends the run before any invoice
  // or work row remains.
  desk.cancelProgressAt(2);  // while gathering
  desk.expectBox("Cancel Operation?", "Confirm", Answer::Yes);
  w.press(pa::Post);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLT1"), "0");

  desk.cancelProgressAt(2);
  // Answering No lets the same run go on and post all three bills.
  desk.expectBox("Cancel Operation?", "Confirm", Answer::No);  // goes on
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
  w.press(pa::Post);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "3");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81 WHERE ARPOSTED = '1'"), "3");
}

// A1 posts while A2 is refused. A2 stays unposted with no detail lines written, and a later run
// posts it without writing A1 again.
TEST_P(PostAr, ARefusedInvoiceLeavesItsBillForTheNextRunAndNoInvoiceIsMadeTwice) {
  bill("A1", "C100", "10.00");
  bill("A2", "C100", "20.00");
  line("A2", "LIFT", "Lift gate", "5.00");
  // Another source took invoice number A2 already: the receivables module refuses it.
  exec({"INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,RECNO) VALUES ('A2','OTHER',900)"});
  os::Driver w = openPosting("03/10/2026");
  desk.expectBox("Transfer failed.", "Tallowmere");
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
  w.press(pa::Post);
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "A1|1;A2|0");
  EXPECT_EQ(rows("SELECT INVOICENUM,COUNT(*) FROM VXRAR2 GROUP BY INVOICENUM"), "A1|1");

  // Freeing the number lets the next run post A2 with its 5.00 lift line and 20 - 5 = 15.00 of
  // freight.
  run(q32::Sql("DELETE FROM VXRAR1 WHERE RECNO = 900"));
  desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
  w.press(pa::Post);
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "A1|1;A2|1");
  EXPECT_EQ(rows("SELECT INVOICENUM,INVAMT FROM VXRAR1 ORDER BY INVOICENUM"), "A1|10.00;A2|20.00");
  EXPECT_EQ(rows("SELECT INVOICENUM,COUNT(*) FROM VXRAR2 GROUP BY INVOICENUM ORDER BY INVOICENUM"),
            "A1|1;A2|2");
}

// For each effect, expectAllOrNothing runs the posting with that fault at each statement in turn.
// It checks that the three tables end up either fully posted or exactly as before, and it returns
// how many statements the posting made.
TEST_P(PostAr, FailureAtAnyStatementLeavesTheBillWholePostedOrUntouched) {
  using Effect = q32::FaultPlan::Effect;
  int n = 0;
  for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
    SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
    // A new bill is needed for each effect, since the first pass posts F1.
    const std::string number = "F" + std::to_string(++n);
    bill(number, "C100", "75.00");
    line(number, "1", "Freight", "55.00");
    line(number, "LIFT", "Lift gate", "20.00");
    ltl::freight::KeptMessages messages;
    ltl::accounting::SilentProgress progress;
    // Gathered once and reused by every faulted attempt inside expectAllOrNothing.
    auto gathered = ArPosting(db(), messages).gather(ArSelection::Ready, "03/10/2026", progress);
    ASSERT_TRUE(gathered.postable());
    long long statements = ltltest::expectAllOrNothing(
        db(), {"VXRLTL81", "VXRAR1", "VXRAR2"},
        [&] {
          ArPosting posting(db(), messages);
          return posting.post(gathered, arModule(), host, progress).posted == 1;
        },
        effect);
    // The posting spans more than five statements, so the faults are tried at several points and
    // not only at the first write.
    EXPECT_GT(statements, 5);
    // The next run finds nothing left to post, and the invoice exists once.
    auto again = ArPosting(db(), messages).gather(ArSelection::Ready, "03/10/2026", progress);
    EXPECT_EQ(again.rows, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1 WHERE INVOICENUM = '" + number + "'"), "1");
    // The 75.00 bill less its 20.00 lift line leaves 55.00 of freight under 4000.
    EXPECT_EQ(
        rows("SELECT ENTRYTOTAL,CATEGORY FROM VXRAR2 WHERE INVOICENUM = '" + number + "' ORDER BY RECNO"),
        "20.00|4000-ACC;55.00|4000");
  }
}

// When the commit fails, none of the three bills counts as posted and the tables match their
// earlier contents; posting the same gathered set again then posts all three, once each.
TEST_P(PostAr, BillsLostWithTheirCommitAreAllLeftForTheNextRun) {
  for (const char* b : {"G1", "G2", "G3"}) {
    bill(b, "C100", "10.00");
    line(b, "LIFT", "Lift gate", "4.00");
  }
  ltl::freight::KeptMessages messages;
  ltl::accounting::SilentProgress progress;
  auto gathered = ArPosting(db(), messages).gather(ArSelection::Ready, "03/10/2026", progress);
  ASSERT_EQ(gathered.rows, 3);
  const std::string before = ltltest::tableContents(db(), {"VXRLTL81", "VXRAR1", "VXRAR2"});
  // Faults the COMMIT and is cleared right after, so the retry runs normally.
  db().injectFault({0, "COMMIT"});
  auto lost = ArPosting(db(), messages).post(gathered, arModule(), host, progress);
  db().clearFault();
  EXPECT_EQ(lost.posted, 0);
  EXPECT_EQ(lost.failed, 3);
  EXPECT_EQ(ltltest::tableContents(db(), {"VXRLTL81", "VXRAR1", "VXRAR2"}), before);
  ASSERT_FALSE(messages.said.empty());
  EXPECT_EQ(messages.said.back().caption, "Sql Failure");

  auto again = ArPosting(db(), messages).post(gathered, arModule(), host, progress);
  EXPECT_EQ(again.posted, 3);
  // Each bill gets two detail lines: its 4.00 lift line and the remaining 6.00 of freight.
  EXPECT_EQ(rows("SELECT INVOICENUM,COUNT(*) FROM VXRAR2 GROUP BY INVOICENUM ORDER BY INVOICENUM"),
            "G1|2;G2|2;G3|2");
}

// Each missing or incomplete module is reported by a message and stops that action before anything
// is posted.
TEST_P(PostAr, MissingModulesAreToldAndNothingIsPosted) {
  bill("M1", "C100", "10.00");
  os::Driver w = openPosting("03/10/2026");

  // Once freed, the receivables module cannot be had, so posting stops with a stop-icon message.
  os::freeModule(receivables_);
  receivables_ = 0;
  desk.expectBox("Unable to load DLL Q32AR.DLL", "Tallowmere");
  w.press(pa::Post);
  EXPECT_EQ(desk.transcript().back().icon, os::Icon::Stop);

  // This registration offers only the header entry, pointing at an unrelated function; the module
  // loads but lacks the detail and finish entries, so the transfer cannot run.
  os::registerModule("Q32AR.DLL",
                     {{"VXRARTransferInvoiceHeader", reinterpret_cast<os::ProcAddress>(&fakeArReport)}});
  desk.expectBox("Unable to run A/R transfer Q32AR.DLL", "Report Error");
  w.press(pa::Post);
  os::unregisterModule("Q32AR.DLL");
  EXPECT_EQ(rows("SELECT ARPOSTED FROM VXRLTL81"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLT1"), "0");

  // Without the report module, both the listing and the consolidated button report the load
  // failure.
  os::unregisterModule("Q32LTLR.DLL");
  desk.expectBox("Unable to load DLL Q32LTLR.DLL", "Report Error");
  w.press(pa::ListReady);
  desk.expectBox("Unable to load DLL Q32LTLR.DLL", "Report Error");
  w.press(pa::Consolidated);
}

// The chooser's Receivable button creates the posting screen, which did not exist before the
// press.
TEST_P(PostAr, TheChooserOpensAccountsReceivablePosting) {
  os::Driver chooser = open("CreatePost");
  EXPECT_EQ(chooser.caption(), "Post Freight Bills");
  EXPECT_FALSE(os::Driver::exists("PVvxrlt23Dlg"));
  chooser.press(ltl::postmenu::Receivable);
  EXPECT_TRUE(os::Driver::exists("PVvxrlt23Dlg"));
}

// Runs each PostAr test on every engine the macro supplies.
LTL_ENGINES(PostAr);

}  // namespace
