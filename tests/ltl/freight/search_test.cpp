// Freight bill search: the statement the criteria make (on both engines), and the screen as a
// clerk uses it: results, modes, loading in batches with Cancel, showing a chosen bill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ltl/freight/archive.h"
#include "ltl/freight/search.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "tests/ltl/freight/billscreen_fixture.h"

namespace {

using os::Answer;
using namespace ltltest;
namespace bsr = ltl::billsearch;

// Test fixture that puts bills straight into VXRLTL81 and runs the search statement outside the
// screen, so each criterion can be checked against known rows. Every TEST_P below runs once for
// each engine that LTL_ENGINES instantiates at the end of the file.
class BillSearch : public BillScreenTest {
 protected:
  // A bill with the columns the search reads; dates as "MM/DD/YYYY" or "" for none.
  struct Row {
    // The brace lists in seed() fill these members in declaration order, so inserting or
    // reordering a field shifts every seeded value. The defaults give an Ohio consignee and
    // shipper, no delivery date, delivery status "0", the default bill-to and billing type "0".
    std::string pro, pudate, conname, constate = "OH", shipname = "Shipper", shipstate = "OH";
    std::string deldate = "", delstatus = "0", billto = "ACME01", billtype = "0";
  };
  // The two dates are spliced into the statement text, while every other column goes through a
  // placeholder. The bind() calls must follow the order of the ? marks: pro, recno, then delivery
  // status through billing type. The last three columns are fixed empty strings.
  void add(const Row& r, long long recno) {
    // For example, "03/04/2024" becomes {03/04/2024} in the text and "" becomes NULL.
    auto date = [](const std::string& d) { return d.empty() ? std::string("NULL") : "{" + d + "}"; };
    q32::Sql sql(
        "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,PICKUPDATE,DELDATE,DELSTATUS,CONNAME,CONSTATE,SHIPNAME,"
        "SHIPSTATE,BILLTO,BILLTYPE,CLPRONUM,SHIPNUM,MANIFEST) VALUES (?,?," +
        date(r.pudate) + "," + date(r.deldate) + ",?,?,?,?,?,?,?,'','','')");
    sql.bind(r.pro).bind(recno).bind(r.delstatus).bind(r.conname).bind(r.constate).bind(r.shipname);
    sql.bind(r.shipstate).bind(r.billto).bind(r.billtype);
    q32::Failure f;
    // A fatal assertion in a void helper only leaves add(); the calling test goes on, so a failed
    // insert also shows up as a wrong search result.
    ASSERT_TRUE(db().run(sql, f)) << f.text();
  }
  // Six bills, each chosen for one edge of the criteria: J SMITH against SMITHS SUPPLY for
  // ends-with and begins-with, literal % and _ in names, AXB beside A_B, a quote and ampersand in
  // a shipper, and a 40-character consignee.
  void seed() {
    add({"1000", "03/04/2024", "J SMITH"}, 1);
    add({"1001", "03/05/2024", "SMITHS SUPPLY", "IN"}, 2);
    // Only the shipper state is IN here, while bill 1001 has only the consignee state IN, so the
    // two state criteria can be told apart.
    add({"1010", "03/04/2024", "100% COTTON", "OH", "Shipper", "IN"}, 3);
    add({"1100", "03/06/2024", "A_B FREIGHT"}, 4);
    // Bills 2000 and 2001 are the only delivered ones; 2001 also differs in status, bill-to and
    // billing type.
    add({"2000", "03/07/2024", "AXB FREIGHT", "OH", "O'BRIEN & SONS", "OH", "03/08/2024", "2"}, 5);
    add({"2001", "03/07/2024", std::string(40, 'W'), "OH", "Shipper", "OH", "03/09/2024", "3", "17270", "4"},
        6);
  }
  // The pro numbers a search finds, sorted, comma-separated; "refused: <criterion>" for a bad date.
  std::string found(const bsr::Criteria& c) {
    // buildSearch either fills sql or returns false with the label of the bad criterion in
    // problem. Prepare and execute errors come back as "failed: ..." text, so they fail the
    // comparison instead of stopping the test.
    q32::Sql sql;
    std::string problem;
    if (!bsr::buildSearch(db(), c, sql, problem)) return "refused: " + problem;
    q32::Failure f;
    auto st = db().prepare(sql.text(), f);
    if (!st || !st->execute(sql.params(), f)) return "failed: " + f.text();
    std::vector<std::string> pros;
    while (st->next()) pros.emplace_back(q32::trim(st->text(0)));
    // Sorting makes the answer independent of the row order the statement or engine returns.
    std::sort(pros.begin(), pros.end());
    std::string out;
    // Joins the sorted pros with commas, for example {"1000","1001"} gives "1000,1001"; no rows
    // gives "".
    for (const auto& p : pros) out += (out.empty() ? "" : ",") + p;
    return out;
  }
  os::Driver openSearch() { return open("CreateFBSrch"); }
};

// Each case starts from default Criteria and changes only the fields it names. In the "begins
// with" case, an untouched conMatch behaves as BeginsWith.
TEST_P(BillSearch, CriteriaFindTheBillsTheyName) {
  seed();
  struct Case {
    const char* what;
    bsr::Criteria c;
    std::string expected;
  };
  auto with = [](auto set) {
    bsr::Criteria c;
    set(c);
    return c;
  };
  // "10" as a lone start pro matches as a prefix, so 1100 (which begins "11") is left out. A lone
  // end pro of "1001" keeps 1000 and 1001. A start date of "3/4/24" alone means exactly that day,
  // giving bills 1000 and 1010.
  const Case cases[] = {
      {"start pro alone is a prefix", with([](auto& c) { c.startNum = "10"; }), "1000,1001,1010"},
      {"start and end are an inclusive range", with([](auto& c) {
         // Both ends are included: 1001 and 1100 are found along with 1010 between them.
         c.startNum = "1001";
         c.endNum = "1100";
       }),
       "1001,1010,1100"},
      {"end pro alone is an upper bound", with([](auto& c) { c.endNum = "1001"; }), "1000,1001"},
      {"start pickup date alone is that day", with([](auto& c) { c.startDate = "3/4/24"; }), "1000,1010"},
      {"pickup date range", with([](auto& c) {
         // The two ends are typed in different formats and are still read as the same calendar,
         // covering 03/05 to 03/06.
         c.startDate = "03/05/2024";
         c.endDate = "2024-03-06";
       }),
       "1001,1100"},
      {"end delivery date alone", with([](auto& c) { c.delDate2 = "03/08/2024"; }), "2000"},
      {"ends with SMITH: J SMITH, not SMITHS", with([](auto& c) {
         // EndsWith "SMITH" takes J SMITH but not SMITHS SUPPLY, whose name only begins with
         // SMITH.
         c.consignee = "SMITH";
         c.conMatch = bsr::EndsWith;
       }),
       "1000"},
      {"begins with", with([](auto& c) { c.consignee = "SMITH"; }), "1001"},
      {"equals", with([](auto& c) {
         // No consignee is exactly "SMITH", so Equals finds nothing.
         c.consignee = "SMITH";
         c.conMatch = bsr::Equals;
       }),
       ""},
      {"a typed % is a percent sign", with([](auto& c) {
         // "0%" matches only "100% COTTON". If % acted as a wildcard, "0" followed by anything
         // would also match.
         c.consignee = "0%";
         c.conMatch = bsr::Contains;
       }),
       "1010"},
      {"a typed _ is an underscore", with([](auto& c) {
         // If _ were a wildcard, "A_B" would also match "AXB FREIGHT" (bill 2000); only 1100 may
         // come back.
         c.consignee = "A_B";
         c.conMatch = bsr::Contains;
       }),
       "1100"},
      {"a quote in a name", with([](auto& c) {
         // The quote must reach the engine as data; an Equals on the full name finds bill 2000.
         c.shipper = "O'BRIEN & SONS";
         c.shipMatch = bsr::Equals;
       }),
       "2000"},
      {"forty characters", with([](auto& c) {
         // The full 40-character name still matches with Equals.
         c.consignee = std::string(40, 'W');
         c.conMatch = bsr::Equals;
       }),
       "2001"},
      {"shipper state whatever the consignee state", with([](auto& c) { c.shipState = "IN"; }), "1010"},
      {"consignee state", with([](auto& c) { c.conState = "IN"; }), "1001"},
      {"bill-to", with([](auto& c) { c.billTo = "17270"; }), "2001"},
      {"billing type after All", with([](auto& c) { c.billType = 5; }), "2001"},
      {"uncompleted delivery: delivered and status not transferred", with([](auto& c) {
         // With the default bill-to, only 2000 is both delivered and in status "2". Bill 2001 is
         // delivered but billed to 17270, and the others have no delivery date.
         c.billTo = "ACME01";
         c.uncompletedDelivery = true;
       }),
       "2000"},
      {"a date that is none is refused", with([](auto& c) { c.endDate = "13/45/2024"; }),
       "refused: End PU Date"},
      {"a pro of quotes and wildcards finds nothing", with([](auto& c) { c.startNum = "'%_"; }), ""},
  };
  // The case text goes into each failure message, so the failing criterion is named.
  for (const auto& k : cases) EXPECT_EQ(found(k.c), k.expected) << k.what;
}

// On SQLite the names' trigram table is asked first for "Contains" and "Ends With"; whatever it
// answers, the exact LIKE decides, so the rows found must be those of the plain statement, also
// after bills were added, renamed, deleted and archived once the table was built.
TEST_P(BillSearch, NameTrigramsNeverChangeWhatIsFound) {
  // The trigram table is expected on SQLite and on no other engine.
  const bool sqlite = db().engine() == q32::Engine::SQLite;
  ASSERT_EQ(bsr::hasNameTrigrams(db()), sqlite) << "this SQLite has FTS5 with trigrams";
  // Bill 3000 repeats J SMITH in lower case, to show that matching keeps case. Bill 3001 adds a
  // shipper with a backslash, a % and an _.
  seed();
  add({"3000", "03/08/2024", "j smith"}, 7);
  add({"3001", "03/08/2024", "BIG SMITH", "OH", "HALF\\50%_OFF"}, 8);
  // The conditional picks either the consignee or the shipper field pair as the target of both
  // assignments.
  auto name = [](const char* typed, int match, bool shipper = false) {
    bsr::Criteria c;
    (shipper ? c.shipper : c.consignee) = typed;
    (shipper ? c.shipMatch : c.conMatch) = match;
    return c;
  };
  // Builds the statement through the overload that takes no database, with false, and treats that
  // result as the plain statement. Its return value is ignored because none of these cases carries
  // a date.
  auto plain = [&](const bsr::Criteria& c) {
    q32::Sql sql;
    std::string problem;
    bsr::buildSearch(c, sql, problem, false);
    q32::Failure f;
    auto st = db().prepare(sql.text(), f);
    std::string out;
    if (!st || !st->execute(sql.params(), f)) return "failed: " + f.text();
    std::vector<std::string> pros;
    while (st->next()) pros.emplace_back(q32::trim(st->text(0)));
    std::sort(pros.begin(), pros.end());
    for (const auto& p : pros) out += (out.empty() ? "" : ",") + p;
    return out;
  };
  struct Case {
    const char* what;
    bsr::Criteria c;
    std::string expected;
  };
  // Every case must give the same pros through found() and through the plain statement.
  auto check = [&](const std::vector<Case>& cases) {
    for (const auto& k : cases) {
      EXPECT_EQ(found(k.c), k.expected) << k.what;
      EXPECT_EQ(plain(k.c), k.expected) << k.what << " (plain statement)";
    }
    if (sqlite) {
      // The table must agree with the bills it indexes, not only give the right answers today.
      q32::Failure f;
      // The FTS5 'integrity-check' command fails when the index disagrees with what it indexes.
      // With rank 1, it is also compared against the content table.
      EXPECT_TRUE(db().run(std::string_view("INSERT INTO VXRLTL81_NAMES (VXRLTL81_NAMES, rank) "
                                            "VALUES ('integrity-check', 1)"),
                           f))
          << f.text();
    }
  };
  // EndsWith "SMITH" finds J SMITH and BIG SMITH, but not "j smith". "MI" is shorter than one
  // trigram, and the exact LIKE must still find all three upper-case SMITH names. A lone "%" finds
  // only the name that holds one.
  check({
      {"ends with SMITH, not SMITHS, case kept", name("SMITH", bsr::EndsWith), "1000,3001"},
      {"contains in lower case", name("smith", bsr::Contains), "3000"},
      {"typed % is a percent sign", name("0% C", bsr::Contains), "1010"},
      {"typed _ is an underscore", name("_B FR", bsr::Contains), "1100"},
      {"a lone %", name("%", bsr::Contains), "1010"},
      {"two characters", name("MI", bsr::Contains), "1000,1001,3001"},
      {"shipper with a quote", name("O'BRIEN", bsr::Contains, true), "2000"},
      {"shipper with a backslash and wildcards", name("HALF\\50%_OFF", bsr::EndsWith, true), "3001"},
      {"shipper not matching a wildcard as text", name("HALF\\50X_OFF", bsr::EndsWith, true), ""},
      {"40 characters", name(std::string(40, 'W').c_str(), bsr::Contains), "2001"},
  });

  // These changes come after the trigram table was built, so the second round checks that it
  // follows updates, deletes, inserts and archiving.
  q32::Failure f;
  ASSERT_TRUE(
      db().run(std::string_view("UPDATE VXRLTL81 SET CONNAME = 'SMITHSON' WHERE BILLNUMBER = '1000'"), f))
      << f.text();
  ASSERT_TRUE(
      db().run(std::string_view("UPDATE VXRLTL81 SET SHIPNAME = 'A SMITH' WHERE BILLNUMBER = '1001'"), f))
      << f.text();
  ASSERT_TRUE(db().run(std::string_view("DELETE FROM VXRLTL81 WHERE BILLNUMBER = '3000'"), f)) << f.text();
  add({"3002", "03/09/2024", "NEW SMITH"}, 9);
  // Archiving bill 3001 (record 8) takes it out of VXRLTL81, as the "renamed away and archived"
  // case expects.
  ASSERT_TRUE(ltl::history::archiveBill(db(), 8, "3001", f)) << f.text();
  // EndsWith "SMITH" now finds only NEW SMITH: 1000 became SMITHSON and 3001 was archived.
  // Lower-case "smith" finds nothing once 3000 is deleted. Shipper EndsWith finds 1001's new "A
  // SMITH".
  check({
      {"renamed away and archived", name("SMITH", bsr::EndsWith), "3002"},
      {"renamed to", name("SMITHSON", bsr::Contains), "1000"},
      {"deleted", name("smith", bsr::Contains), ""},
      {"shipper renamed", name("SMITH", bsr::EndsWith, true), "1001"},
  });
}

TEST_P(BillSearch, DisplayFillsTheGridWithStatusesAndSortableDates) {
  seed();
  os::Driver w = openSearch();
  EXPECT_EQ(w.caption(), "Freight Bill Search");
  // The consignee match starts on BeginsWith.
  EXPECT_EQ(w.selection(bsr::ConMatch), bsr::BeginsWith);
  // Prefix "200" selects bills 2000 and 2001.
  w.type(bsr::StartNum, "200");
  w.press(bsr::Display);
  auto g = w.grid(bsr::Grid);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.heading(4), "Status");
  std::vector<std::string> r = g.row(0);
  // The grid's row order is not fixed, so the test takes whichever row holds 2000.
  if (r[0] != "2000") r = g.row(1);
  EXPECT_EQ(r[0], "2000");
  EXPECT_EQ(r[1], "03/07/2024");
  EXPECT_EQ(r[2], "03/08/2024");
  // Delivery status "2" is shown as Received.
  EXPECT_EQ(r[4], "Received");
  EXPECT_EQ(r[8], "O'BRIEN & SONS");
  // Hidden columns carry the record number and ISO copies of the dates, which sort correctly as
  // text.
  EXPECT_EQ(r[bsr::gRecno], "5");
  EXPECT_EQ(r[bsr::gPuDate], "2024-03-07");
  EXPECT_EQ(r[bsr::gDelDate], "2024-03-08");

  // Clicking "PU Date" sorts by the hidden ISO copy and is kept for the normal mode only.
  g.header(1);
  // The saved sort names the hidden column gPuDate, not the visible column 1 that was clicked, and
  // it is stored under the normal-mode section.
  EXPECT_EQ(q32::settings::gridSort(bsr::kNormalSection), (q32::settings::GridSort{bsr::gPuDate, true}));
  EXPECT_FALSE(q32::settings::gridSort(bsr::kDeliverySection));

  // A second open brings this window forward instead of making another.
  EXPECT_EQ(CreateFBSrch(host), 0);
  EXPECT_EQ(os::Driver::active().hwnd(), w.hwnd());

  w.press(bsr::Clear);
  EXPECT_EQ(w.text(bsr::StartNum), "");
}

TEST_P(BillSearch, UncompletedModeNeedsABillToAndHasItsOwnTitleAndSort) {
  seed();
  // A delivery-mode sort is already saved before the screen opens.
  q32::settings::saveGridSort(bsr::kDeliverySection, {0, false});
  os::Driver w = openSearch();
  // Switching to uncompleted mode changes the caption.
  w.click(bsr::UncompletedSearch);
  EXPECT_EQ(w.caption(), "Uncompleted Del Date/Time Freight Bill Search");
  // The expected message box is registered before the press that raises it. Without a bill-to,
  // Display shows it and leaves the grid empty.
  desk.expectBox("Bill to is needed for Uncompleted Delivery Search", "Tallowmere");
  w.press(bsr::Display);
  EXPECT_EQ(w.grid(bsr::Grid).rows(), 0);
  w.type(bsr::BillTo, "ACME01");
  w.press(bsr::Display);
  // With the bill-to filled in, only bill 2000 qualifies, as in the criteria test.
  ASSERT_EQ(w.grid(bsr::Grid).rows(), 1);
  EXPECT_EQ(w.grid(bsr::Grid).cell(0, 0), "2000");
  w.click(bsr::NormalSearch);
  EXPECT_EQ(w.caption(), "Freight Bill Search");

  // A date typed anyhow is completed; one that is no date stops the search with a message.
  w.type(bsr::StartDate, "3/7/24");
  // Leaving the field with Tab completes "3/7/24" to a full date.
  w.leave(bsr::StartDate, os::Key::Tab);
  EXPECT_EQ(w.text(bsr::StartDate), "03/07/2024");
  w.type(bsr::StartDate, "99/99");
  // "99/99" is no date, so Display must show the Invalid Date box that is registered just before
  // it.
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(bsr::Display);
}

TEST_P(BillSearch, DisplayTurnsIntoCancelWhileRowsLoad) {
  // kBatchRows*2+10 bills make three batches: two full batches and one of 10 rows.
  for (int i = 0; i < bsr::kBatchRows * 2 + 10; ++i)
    add({"P" + std::to_string(10000 + i), "03/04/2024", "X"}, i + 1);
  os::Driver w = openSearch();
  w.press(bsr::Display);
  // The first batch appears at once, and the button becomes Cancel while more rows remain.
  EXPECT_EQ(w.text(bsr::Display), "&Cancel");
  EXPECT_EQ(w.grid(bsr::Grid).rows(), bsr::kBatchRows);
  // One time step loads exactly one more batch.
  desk.advanceTime(1);
  EXPECT_EQ(w.grid(bsr::Grid).rows(), bsr::kBatchRows * 2);
  w.press(bsr::Display);  // Cancel: what is shown stays, the rest is not loaded
  EXPECT_EQ(w.text(bsr::Display), "&Display");
  // After Cancel, further time adds no rows.
  desk.advanceTime(10);
  EXPECT_EQ(w.grid(bsr::Grid).rows(), bsr::kBatchRows * 2);

  w.press(bsr::Display);
  desk.advanceTime(5);
  // A new Display ends with every bill shown exactly once, kBatchRows*2+10 rows, and the button
  // reads Display again.
  EXPECT_EQ(w.grid(bsr::Grid).rows(), bsr::kBatchRows * 2 + 10);
  EXPECT_EQ(w.text(bsr::Display), "&Display");
}

TEST_P(BillSearch, ViewShowsTheBillInTheEntryScreenAfterTheSaveQuestion) {
  storeBill("7000", 70);
  storeBill("7001", 71);
  os::Driver bills = openBills();
  bills.type(bs::BillNumber, "7000");
  bills.leave(bs::BillNumber, os::Key::Tab);
  // The entry screen has an unsaved change on bill 7000, so View must first ask about saving it.
  bills.type(bs::Driver, "D9");  // an unsaved change
  ASSERT_TRUE(screenOf(bills)->changed());

  os::Driver w = openSearch();
  w.type(bsr::StartNum, "7001");
  w.press(bsr::Display);
  ASSERT_EQ(w.grid(bsr::Grid).rows(), 1);
  // Answering Cancel leaves the entry screen on 7000.
  desk.expectBox("Changes have been made to Freight Bill 7000\r\nSave Changes?", "Changed", Answer::Cancel);
  w.press(bsr::View);
  EXPECT_EQ(bills.text(bs::BillNumber), "7000");

  // Answering No drops the change. Enter on a grid row acts like View, and the DRIVER column of
  // 7000 stays empty because nothing was saved.
  desk.expectBox("Changes have been made to Freight Bill 7000\r\nSave Changes?", "Changed", Answer::No);
  w.grid(bsr::Grid).click(0, 0);
  w.grid(bsr::Grid).key(os::Key::Enter);
  EXPECT_EQ(bills.text(bs::BillNumber), "7001");
  EXPECT_FALSE(screenOf(bills)->changed());
  EXPECT_EQ(scalar("SELECT DRIVER FROM VXRLTL81 WHERE BILLNUMBER = '7000'"), "");

  // Multiple windows: a new entry screen for the chosen bill.
  w.click(bsr::MultipleWindows);
  w.press(bsr::View);
  os::Driver second = os::Driver::active();
  EXPECT_NE(second.hwnd(), bills.hwnd());
  EXPECT_EQ(second.text(bs::BillNumber), "7001");
}

TEST_P(BillSearch, ViewWithoutAnEntryScreenOpensOne) {
  storeBill("7100", 80);
  os::Driver w = openSearch();
  w.press(bsr::Display);
  ASSERT_EQ(w.grid(bsr::Grid).rows(), 1);
  // With no entry screen open, View opens one, and it becomes the active window.
  w.press(bsr::View);
  os::Driver bills = os::Driver::active();
  EXPECT_EQ(bills.text(bs::BillNumber), "7100");
}

// The screen whose Search was pressed last gets the choice, not one opened after it.
TEST_P(BillSearch, ViewGoesToTheScreenThatAskedForTheSearch) {
  storeBill("7200", 90);
  os::Driver asked = openBills();
  // Pressing Search on an entry screen opens the search screen and makes it active. An entry
  // screen opened afterwards must not receive the chosen bill.
  asked.press(bs::Search);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "Freight Bill Search");
  os::Driver later = openBills();
  w.press(bsr::Display);
  ASSERT_EQ(w.grid(bsr::Grid).rows(), 1);
  w.press(bsr::View);
  EXPECT_EQ(asked.text(bs::BillNumber), "7200");
  EXPECT_NE(later.text(bs::BillNumber), "7200");
}

// Instantiates the parameterized BillSearch tests for each engine.
LTL_ENGINES(BillSearch);

}  // namespace
