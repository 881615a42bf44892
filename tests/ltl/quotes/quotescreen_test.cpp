// The quotes screen opened from the host's menu and driven as a clerk drives it, on both engines:
// a new quote saved with its number, lines and PO numbers; the per-field checks; credit status
// changes in the log and the list; the credit e-mail of a new quote; Find, Next and Delete with
// its neighbour; Print through the report module; and a freight bill made from the quote, whose
// save puts its pro number in front of the quote's list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/exports.h"
#include "ltl/quotes/quotescreen.h"
#include "os/controls.h"
#include "os/driver.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "q32015/settings.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

namespace fs = std::filesystem;
namespace qs = ltl::quotescreen;
namespace bs = ltl::billscreen;

// Collects each quote number passed to the report entry, followed by ';'; SetUp empties it.
std::string g_reported;
// Registered as RunQuoteReport in the Print test; records the quote and reports success with 1.
extern "C" int recordQuoteReport(os::Hwnd, const char* quote) {
  g_reported += std::string(quote) + ";";
  return 1;
}

class QuoteScreen : public ltltest::ScreenTest {
 protected:
  // Besides the fixed date and configuration row, it stores the rows the screen looks up: service
  // type STD, sales rep JS, customers ACME01 and BUCK02 with credit data for ACME01, ACME01's
  // quote defaults (billing type 2, discount 12), terminals CLE and DAY, and vendor HOOSXP.
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    q32::Date::setToday(q32::Date::make(2024, 3, 10));
    exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM,ARCATAGORY,DEFSRVTYPE) VALUES (1,'1000','FRT','STD')",
          "INSERT INTO VXRLTL28 (REFERENCE,DESCRIPT,RECNO) VALUES ('STD','Standard',1)",
          "INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('JS','Jane Smith',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
          "VALUES ('ACME01','Acme Tool & Die','1 Main St','Cleveland','OH','44101',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
          "VALUES ('BUCK02','Buckeye Supply','9 High St','Columbus','OH','43215',2)",
          "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('ACME01','10000',1)",
          "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,RECNO) VALUES ('ACME01','100','',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
          "INSERT INTO VXRLTL23 (REFERENCE,TYPE,BILLTYPE2,DISCOUNT,RECNO) VALUES ('ACME01','C','2','12',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('DAY','Dayton',2)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,REVENUE,RECNO) VALUES ('HOOSXP','Hoosier Express','10',1)"});
    g_reported.clear();
  }
  // The report module, mail program and date are reset so no later test sees them.
  void TearDown() override {
    os::unregisterModule("Q32LTLR.DLL");
    ltl::setQuoteMailProgram({});
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }

  os::Driver openQuotes() {
    os::Driver w = open("CreateQuotes");
    EXPECT_EQ(w.caption(), "Quotes");
    return w;
  }
  // What a quote needs, typed as a clerk types it, with two lines and a PO number.
  void fillQuote(os::Driver& w) {
    w.type(qs::BillTo, "ACME01");
    w.leave(qs::BillTo);
    w.type(qs::SalesRep, "JS");
    w.type(qs::Consignee, "BUCK02");
    w.leave(qs::Consignee);
    w.type(qs::OrigTerm, "CLE");
    w.type(qs::DestTerm, "DAY");
    ltltest::addLine(w.grid(qs::LinesGrid), {"2", "", "Bob's crates", "85", "400"});
    ltltest::addLine(w.grid(qs::LinesGrid), {"1", "", "Pallet", "100", "100"});
    w.selectTab(qs::Pages, 1);
    ltltest::addLine(w.grid(qs::PoGrid), {"PO-1"});
    w.selectTab(qs::Pages, 0);
  }
  std::string stored(const std::string& sql) { return rows(sql); }
};

TEST_P(QuoteScreen, NewQuoteIsNumberedStoredAndListed) {
  os::Driver w = openQuotes();
  EXPECT_EQ(w.text(qs::QuoteNum), "AUTO");
  // The heading carries a trailing blank.
  EXPECT_EQ(w.grid(qs::LinesGrid).heading(3), "Class ");
  fillQuote(w);
  // The bill-to's name, and its default billing type and discount for quotes.
  EXPECT_EQ(w.text(qs::BillName), "Acme Tool & Die");
  EXPECT_EQ(w.selection(qs::BillingType), 2);
  EXPECT_EQ(w.text(qs::Discount), "12");
  EXPECT_EQ(w.text(qs::ConCity), "Columbus");
  w.press(qs::Accept);
  EXPECT_TRUE(desk.boxes().empty()) << desk.lastBox().text;
  EXPECT_EQ(w.text(qs::QuoteNum), "10000");
  EXPECT_TRUE(w.readOnly(qs::QuoteNum));
  // After the first save the number is read-only and holds the focus.
  EXPECT_EQ(w.focusId(), qs::QuoteNum);
  EXPECT_EQ(stored("SELECT REFERENCE,BILLTO,BILLTYPE,SALESREP,CONSRCH,ENTEREDBY FROM VXRLTLQ1"),
            "10000|ACME01|2|JS|C|clerk");
  EXPECT_EQ(stored("SELECT DESCRIPT FROM VXRLTLQ2 ORDER BY RECNO"), "Bob`s crates;Pallet");
  EXPECT_EQ(stored("SELECT PONUMBER,SOURCE FROM VXRTRPO"), "PO-1|Q");
  EXPECT_EQ(stored("SELECT NEXTQNUM FROM VXRLTL20"), "10001");
  auto list = w.grid(qs::ListGrid);
  ASSERT_EQ(list.rows(), 1);
  // Weight 400+100 = 500 and pieces 2+1 = 3; column 13 is compared with itself, so its value is
  // not checked.
  EXPECT_EQ(list.row(0),
            (std::vector<std::string>{"10000", "03/10/2024", "ACME01", "Acme Tool & Die", "", "43215", "500",
                                      "3", "", "One Time", "Prelim", "", "", list.cell(0, 13)}));

  // Saved again: an edit-log row, shown newest first.
  w.type(qs::Contact, "Pat");
  w.press(qs::Accept);
  // Changing the contact and saving again adds one edit-log row instead of a second header.
  EXPECT_EQ(w.grid(qs::EditLogGrid).rows(), 1);
  EXPECT_EQ(w.grid(qs::EditLogGrid).cell(0, 0), "clerk");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM VXRLTLQ1"), "1");
}

// Each case opens a fresh screen, types a valid bill-to and rep, then the bad value; leaving with
// Tab may open a lookup, which is cancelled, then the message box; Accept must show the same box,
// return the focus to the field and store nothing.
TEST_P(QuoteScreen, FieldChecksRefuseWithTheirMessagesAndStoreNothing) {
  struct Case {
    const char* name;
    int id;
    std::string value;
    std::string text, caption;
    std::string lookup;  // the lookup window leaving the field opens (the clerk cancels it)
  } cases[] = {
      {"no bill-to", qs::BillTo, "", "Bill To is Required", "Missing Data", ""},
      {"unknown bill-to", qs::BillTo, "NOPE", "Invalid Customer", "Invalid Data", "Customer File"},
      {"sales rep naming no table", qs::SalesRep, "J'S", "Invalid Sales Rep", "Invalid Data", ""},
      {"sales rep with a blank", qs::SalesRep, "J S", "Invalid Sales Rep", "Invalid Data", ""},
      {"unknown sales rep", qs::SalesRep, "ZZ", "Invalid Sales Rep", "Invalid Data", ""},
      {"unknown shipper", qs::Shipper, "NOPE", "Invalid Shipper", "Tallowmere",
       "Search Customers and/or Stops"},
      {"unknown terminal", qs::DestTerm, "XXX", "Invalid Terminal", "Invalid Data", "Terminal File"},
      {"unknown vendor", qs::Vendor, "NOPE", "Invalid Vendor", "Invalid Data", "Vendors"},
      {"bad date", qs::ExpDate, "02/30/2024", "Invalid Date", "Invalid Data", ""},
      {"letters in an amount", qs::InvAmt, "12a", "Inv Amt Must Be a Number", "Invalid Data", ""},
      {"letters in the discount", qs::Discount, "ten", "Discount Must Be a Number", "Invalid Data", ""},
      {"typed number with a quote", qs::QuoteNum, "Q'1", "Quote # may hold only letters, digits and dashes",
       "Invalid Data", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os::Driver w = openQuotes();
    w.type(qs::BillTo, "ACME01");
    w.type(qs::SalesRep, "JS");
    w.type(c.id, c.value);
    // The dialog handler is set before leaving, since leaving the field opens the lookup.
    if (!c.lookup.empty()) desk.expectDialog(c.lookup, [](os::Driver& d) { d.press(os::IdCancel); });
    w.leave(c.id, os::Key::Tab);
    desk.expectBox(c.text, c.caption);
    w.press(qs::Accept);
    EXPECT_EQ(desk.lastBox(), os::Box(c.text, c.caption));
    EXPECT_EQ(w.focusId(), c.id);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM VXRLTLQ1"), "0");
    // Closing asks to save the changes; answering No discards them before the next case.
    desk.expectBox("Information has changed, Save Changes? ", "Changes", os::Answer::No);
    w.close();
    desk.clearTranscript();
  }

  // Letters in a line's weight: the cell has the focus.
  os::Driver w = openQuotes();
  w.type(qs::BillTo, "ACME01");
  // The weight holds a letter o, so Accept refuses and puts the cursor in that cell.
  ltltest::addLine(w.grid(qs::LinesGrid), {"1", "", "Crate", "85", "4o0"});
  desk.expectBox("Wt(lbs) Must Be a Number", "Invalid Data");
  w.press(qs::Accept);
  EXPECT_EQ(w.grid(qs::LinesGrid).current().row, 0);
  EXPECT_EQ(w.grid(qs::LinesGrid).current().column, qs::line::Weight);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM VXRLTLQ2"), "0");
}

// A fixed clock makes every attempt stamp the same times, so the table snapshots compare;
// Restore's destructor resets the clock even when an assertion ends the test early.
TEST_P(QuoteScreen, AcceptIsAllOrNothingAsTheClerkPressesIt) {
  // Every run stamps the same times, so that runs compare.
  const auto fixed = std::chrono::system_clock::now();
  ltl::setQuoteScreenClock([fixed] { return fixed; });
  struct Restore {
    ~Restore() { ltl::setQuoteScreenClock({}); }
  } restore;
  // The save prompt on close is answered No, so reset never stores the quote being discarded.
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", os::Answer::No);
  desk.alwaysAnswer("", "", os::Answer::Ok);
  const std::vector<std::string> tables = {"VXRLTLQ1", "VXRLTLQ2", "VXRLTLQ3", "VXRLTLQ4", "VXRLTL20"};
  os::Driver w;
  bool existing = false;  // the second round changes a stored quote
  // reset closes the old screen, empties the tables and counter and refills a new quote with
  // "Check Needed"; in the stored round it saves that quote first and then changes the status and
  // adds a line, so the faulted Accept updates it.
  auto reset = [&] {
    if (w) w.close();
    exec({"DELETE FROM VXRLTLQ1", "DELETE FROM VXRLTLQ2", "DELETE FROM VXRLTLQ3", "DELETE FROM VXRLTLQ4",
          "DELETE FROM VXRTRPO", "UPDATE VXRLTL20 SET NEXTQNUM = ''"});
    w = openQuotes();
    fillQuote(w);
    w.choose(qs::CrStatus, "Check Needed");
    if (existing) {
      w.press(qs::Accept);
      w.choose(qs::CrStatus, "Credit Declined");
      ltltest::addLine(w.grid(qs::LinesGrid), {"7", "", "More crates", "85", "70"});
    }
  };
  for (bool stored : {false, true}) {
    existing = stored;
    SCOPED_TRACE(stored ? "stored quote" : "new quote");
    for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
      SCOPED_TRACE(static_cast<int>(effect));
      reset();
      EXPECT_GT(ltltest::expectAllOrNothing(
                    db(), tables,
                    [&] {
                      // An attempt succeeds only when Accept showed no new box and the screen,
                      // found through the dialog owning the number field, no longer reports
                      // changes.
                      size_t shown = desk.boxes().size();
                      w.press(qs::Accept);
                      auto* screen = dynamic_cast<ltl::PVvxrltlq1Dlg*>(
                          q32::WindowObject::fromWindow(os::ownerDialog(w.control(qs::QuoteNum))));
                      return desk.boxes().size() == shown && !screen->changed();
                    },
                    reset, effect),
                4);
    }
  }
}

TEST_P(QuoteScreen, CreditStatusChangesAreLoggedAndListed) {
  os::Driver w = openQuotes();
  fillQuote(w);
  w.choose(qs::CrStatus, "Check Needed");
  w.press(qs::Accept);
  w.choose(qs::CrStatus, "Checked Passed");
  w.press(qs::Accept);
  // Saving with the status unchanged adds no log row, so there are two.
  w.press(qs::Accept);  // unchanged status: no row
  auto log = w.grid(qs::CreditLogGrid);
  ASSERT_EQ(log.rows(), 2);
  // The log lists newest first; its time column is not checked.
  EXPECT_EQ(log.row(0), (std::vector<std::string>{"clerk", "03/10/2024", log.cell(0, 2), "Check Needed",
                                                  "Checked Passed"}));
  EXPECT_EQ(log.cell(1, 4), "Check Needed");
  EXPECT_EQ(w.text(qs::CrChngBy), "clerk");
  EXPECT_EQ(w.grid(qs::ListGrid).cell(0, qs::list::Credit), "Passed");
  // The last status reads "Updated" in the list.
  w.choose(qs::CrStatus, "Credit Declined");
  w.press(qs::Accept);
  EXPECT_EQ(w.grid(qs::ListGrid).cell(0, qs::list::Credit), "Updated");
}

TEST_P(QuoteScreen, NewQuoteNeedingACreditCheckSendsTheCreditMail) {
  // A random folder name keeps runs at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("ltl-quote-mail-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const fs::path record = dir / "sent";
  {
    // The mail program appends the body file given with -b (and deletes it) and each -s and -r
    // value, one a line, to the record file.
    std::ofstream s(dir / "sndmail");
    s << "#!/bin/sh\nwhile [ $# -gt 0 ]; do case \"$1\" in\n"
         "  -b) cat \"$2\" >> '"
      << record.string()
      << "'; rm -f \"$2\"; shift;;\n"
         "  -s|-r) printf '%s\\n' \"$2\" >> '"
      << record.string()
      << "'; shift;;\n"
         "esac; shift; done\n";
  }
  // The script must be executable to be run as the mail program.
  fs::permissions(dir / "sndmail", fs::perms::owner_all);
  ltl::setQuoteMailProgram(dir / "sndmail");
  exec({"UPDATE VXRLTL20 SET SENDEMAIL = '1', CREDEMAIL1 = 'credit@corvid.com', MAILDOMAIN = 'corvid'"});

  os::Driver w = openQuotes();
  fillQuote(w);
  w.choose(qs::CrStatus, "Check Needed");
  w.press(qs::Accept);
  std::ifstream in(record);
  std::string sent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The body lines end in CRLF.
  EXPECT_NE(sent.find("Credit Issue:\r\nFreight Bill Quote 10000 for Customer ACME01 - Acme Tool & Die.\r\n"
                      "Credit Check Needed "),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("credit@corvid.com"), std::string::npos);

  // A saved quote and a quote without the status send nothing more.
  fs::remove(record);
  w.press(qs::Accept);
  w.press(qs::New);
  fillQuote(w);
  w.press(qs::Accept);
  EXPECT_FALSE(fs::exists(record));
  fs::remove_all(dir);
}

// Rating needs a sales rep: an empty one and a malformed "J'S" are each refused with the focus
// back on the field, and the lines stay as typed, three rows with the entry row and no total.
TEST_P(QuoteScreen, RatingAsksForTheSalesRepThatNamesItsWorkTable) {
  os::Driver w = openQuotes();
  fillQuote(w);
  w.type(qs::ShipZip, "44103");
  w.type(qs::SalesRep, "");
  desk.expectBox("Salesrep is Needed for Class Rating", "Error");
  w.press(qs::Rate);
  EXPECT_EQ(w.focusId(), qs::SalesRep);
  w.type(qs::SalesRep, "J'S");
  desk.expectBox("Invalid Sales Rep", "Invalid Data");
  w.press(qs::Rate);
  EXPECT_EQ(w.focusId(), qs::SalesRep);
  // The lines are as typed.
  EXPECT_EQ(w.grid(qs::LinesGrid).rows(), 3);
  EXPECT_EQ(w.grid(qs::LinesGrid).cell(0, qs::line::Total), "");
}

TEST_P(QuoteScreen, FindNextAndDeleteWithItsNeighbour) {
  os::Driver w = openQuotes();
  // Three saved quotes take 10000, 10001 and 10002.
  for (int i = 0; i < 3; ++i) {
    w.press(qs::New);
    fillQuote(w);
    w.press(qs::Accept);
  }
  EXPECT_EQ(w.text(qs::QuoteNum), "10002");
  // A stored number typed into a new quote shows that quote.
  w.press(qs::New);
  // Leaving the number field with a stored number loads that quote in place of the new one.
  w.type(qs::QuoteNum, "10001");
  w.leave(qs::QuoteNum);
  EXPECT_TRUE(w.readOnly(qs::QuoteNum));
  EXPECT_EQ(w.grid(qs::LinesGrid).cell(1, qs::line::Descript), "Pallet");
  // Find: the lookup over the quotes loads the one chosen, with its lines.
  w.press(qs::New);
  // The lookup's OK loads a quote; only its prefix is checked, since which row is chosen is not
  // fixed here.
  desk.expectDialog("Freight Bills", [](os::Driver& d) { d.press(os::IdOk); });
  w.press(qs::Find);
  EXPECT_TRUE(w.readOnly(qs::QuoteNum));
  EXPECT_EQ(w.text(qs::QuoteNum).substr(0, 4), "1000");
  EXPECT_EQ(w.grid(qs::LinesGrid).cell(0, qs::line::Descript), "Bob`s crates");
  const int beeps = desk.beepCount();
  // Next walks up to 10002 without a beep; one more Next beeps and stays on the last quote.
  for (int n = std::stoi(w.text(qs::QuoteNum)); n < 10002; ++n) w.press(qs::Next);
  EXPECT_EQ(w.text(qs::QuoteNum), "10002");
  EXPECT_EQ(desk.beepCount(), beeps);
  w.press(qs::Next);  // the last one: a beep
  EXPECT_EQ(desk.beepCount(), beeps + 1);
  EXPECT_EQ(w.text(qs::QuoteNum), "10002");
  w.press(qs::Previous);
  EXPECT_EQ(w.text(qs::QuoteNum), "10001");
  // After a delete the screen shows the next quote, else the previous one, else a new "AUTO"
  // quote.
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", os::Answer::Yes);
  w.press(qs::Delete);
  EXPECT_EQ(w.text(qs::QuoteNum), "10002");  // the next one
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", os::Answer::Yes);
  w.press(qs::Delete);
  EXPECT_EQ(w.text(qs::QuoteNum), "10000");  // else the previous one
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", os::Answer::Yes);
  w.press(qs::Delete);
  EXPECT_EQ(w.text(qs::QuoteNum), "AUTO");  // else a new quote
  EXPECT_EQ(stored("SELECT COUNT(*) FROM VXRLTLQ1"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM VXRLTLQ2"), "0");
  EXPECT_EQ(w.grid(qs::ListGrid).rows(), 0);

  // Find offers to save a changed quote first; Cancel stays.
  fillQuote(w);
  // With changes, Find asks to save first; Cancel keeps the typed quote on screen.
  desk.expectBox("Changes have been made! Save changes?", "Changed", os::Answer::Cancel);
  w.press(qs::Find);
  EXPECT_EQ(w.text(qs::BillTo), "ACME01");
}

TEST_P(QuoteScreen, PrintGoesToTheReportModule) {
  os::Driver w = openQuotes();
  // Without a stored quote, Print is refused.
  desk.expectBox("Select a Quote first", "Tallowmere");
  w.press(qs::Print);
  fillQuote(w);
  w.press(qs::Accept);
  // With no report module registered, Print shows this box; once RunQuoteReport is registered it
  // receives the quote number.
  desk.expectBox("Unknown function call.", "Abort");
  w.press(qs::Print);
  ASSERT_NE(os::registerModule("Q32LTLR.DLL",
                               {{"RunQuoteReport", reinterpret_cast<os::ProcAddress>(&recordQuoteReport)}}),
            0);
  w.press(qs::Print);
  EXPECT_EQ(g_reported, "10000;");
}

TEST_P(QuoteScreen, ListFiltersAndKeepsItsSort) {
  os::Driver w = openQuotes();
  fillQuote(w);
  w.press(qs::Accept);
  w.press(qs::New);
  fillQuote(w);
  // The second quote is 30 Day, so the type filter keeps only 10001.
  w.choose(qs::QType, "30 Day");
  w.press(qs::Accept);
  EXPECT_EQ(w.grid(qs::ListGrid).rows(), 2);
  w.selectTab(qs::Pages, 2);
  w.choose(qs::FilterType, "30 Day");
  w.press(qs::Refresh);
  ASSERT_EQ(w.grid(qs::ListGrid).rows(), 1);
  EXPECT_EQ(w.grid(qs::ListGrid).cell(0, 0), "10001");
  // Two clicks on the first heading leave that column sorted descending, and the sort is stored
  // under "FBQuotes".
  w.grid(qs::ListGrid).header(0);
  w.grid(qs::ListGrid).header(0);
  auto sort = q32::settings::gridSort("FBQuotes");
  ASSERT_TRUE(sort);
  EXPECT_EQ(sort->column, 0);
  EXPECT_FALSE(sort->ascending);
}

TEST_P(QuoteScreen, FreightBillFromTheQuoteAndItsProNumberBack) {
  os::Driver w = openQuotes();
  desk.expectBox("Select a Quote first", "Tallowmere");
  w.press(qs::MakeBill);
  fillQuote(w);
  w.press(qs::Accept);
  // An empty weight is asked again; Cancel makes nothing.
  desk.expectInput("", "Make Freight Bill from this Quote?").expectInput(std::nullopt);
  w.press(qs::MakeBill);
  EXPECT_EQ(w.hwnd(), os::Driver::active().hwnd());
  // "5OO" holds letters, so it is refused and asked again, then cancelled; VERIFIED is untouched.
  desk.expectInput("5OO", "Make Freight Bill from this Quote?")
      .expectBox("Weight Must Be a Number", "Invalid Data")
      .expectInput(std::nullopt);
  w.press(qs::MakeBill);
  EXPECT_EQ(stored("SELECT VERIFIED FROM VXRLTLQ1"), "");
  // 500.02 is 0.02 above the quoted 500, so VERIFIED becomes "N" and the bill screen opens.
  desk.expectInput("500.02", "Make Freight Bill from this Quote?");
  w.press(qs::MakeBill);
  EXPECT_EQ(stored("SELECT VERIFIED FROM VXRLTLQ1"), "N");

  os::Driver bill = os::Driver::active();
  ASSERT_NE(bill.hwnd(), w.hwnd());
  EXPECT_EQ(bill.text(bs::QuoteNum), "10000");
  EXPECT_EQ(bill.text(bs::BillTo), "ACME01");
  EXPECT_EQ(bill.text(bs::ConName), "Buckeye Supply");
  EXPECT_EQ(bill.text(bs::OrgTerm) + "|" + bill.text(bs::DestTerm), "CLE|DAY");
  EXPECT_EQ(bill.grid(bs::LinesGrid).cell(0, bs::line::Descript), "Bob`s crates");
  EXPECT_EQ(bill.grid(bs::PoGrid).cell(0, 0), "PO-1");
  bill.type(bs::BillRep, "JS");
  // Every print prompt after a bill's save is answered No.
  desk.alwaysAnswer("Print Freight Bill?", "Print", os::Answer::No);
  bill.press(bs::Accept);
  const std::string pro = stored("SELECT BILLNUMBER FROM VXRLTL81");
  ASSERT_FALSE(pro.empty()) << desk.lastBox().text;
  EXPECT_EQ(stored("SELECT QUOTENUM FROM VXRLTL81"), "10000");
  EXPECT_EQ(stored("SELECT PRONUMS FROM VXRLTLQ1"), pro);
  // Saving the bill stores its pro number on the quote, and the open quotes screen shows it.
  EXPECT_EQ(w.text(qs::ProNums), pro);  // the open quotes screen read its quote again

  // A second bill goes in front; a bill within the weight leaves VERIFIED empty.
  desk.expectInput("500", "Make Freight Bill from this Quote?");
  w.press(qs::MakeBill);
  EXPECT_EQ(stored("SELECT VERIFIED FROM VXRLTLQ1"), "");
  os::Driver second = os::Driver::active();
  second.type(bs::BillRep, "JS");
  second.press(bs::Accept);
  // The second bill is taken as the highest number; its pro number is put in front of the first in
  // PRONUMS.
  const std::string pro2 = stored("SELECT MAX(BILLNUMBER) FROM VXRLTL81");
  EXPECT_EQ(stored("SELECT PRONUMS FROM VXRLTLQ1"), pro2 + "," + pro);
}

// Runs every QuoteScreen test once per database engine.
LTL_ENGINES(QuoteScreen);

}  // namespace
