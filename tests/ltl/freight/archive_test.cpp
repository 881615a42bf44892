// Freight bill history: archiving (screen and service, each bill all-or-nothing), the removal of
// duplicate history copies and the filling of empty entry dates, on both engines.
#include <gtest/gtest.h>

#include <string>

#include "ltl/freight/archive.h"
#include "ltl/freight/earlier_screens.h"
#include "q32015/catalog.h"
#include "q32015/comment.h"
#include "q32015/searchwin.h"
#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
using namespace ltltest;
namespace ar = ltl::archive;

// The four live bill tables and then their four history tables; the edit log (VXRLTL81a) and
// manifest links (VXRLTLMN) are not in the list, so tests that must also watch them append them or
// clear them separately.
const std::vector<std::string> kBillTables = {"VXRLTL81", "VXRLTL82", "VXRLTL83", "VXRTRPO",
                                              "VXRLTLH1", "VXRLTLH2", "VXRLTLH3", "VXRTRHPO"};

// Fixture that builds bills with a full set of child rows and reports, for one pro number, how
// many rows sit in each live and each history table.
class BillHistory : public BillScreenTest {
 protected:
  // A bill with two lines, a comment, a PO number of its own and one of a pickup with the same
  // reference, an edit-log row and a manifest link.
  void billWithChildren(const std::string& pro, long long recno, const std::string& pickupDate) {
    storeBill(pro, recno, pickupDate);
    const std::string r = std::to_string(recno);
    // The second VXRTRPO row has SOURCE 'P' but the same SOURCEREF as the bill, so counts by
    // SOURCEREF include it even though archiving leaves it live.
    exec({"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES ('" + pro +
              "','1','Boxes','60.00'," + r + "1)",
          "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES ('" + pro +
              "','2','Crates','40.00'," + r + "2)",
          "INSERT INTO VXRLTL83 (LINK,COMMENTS,RECNO) VALUES ('" + pro + "','Call first'," + r + ")",
          "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('" + pro + "','F','PO-" + pro +
              "'," + r + "1)",
          "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('" + pro + "','P','PU-" + pro +
              "'," + r + "2)",
          "INSERT INTO VXRLTL81a (BILLNUMBER,EDITUSER,EDITTYPE,RECNO) VALUES ('" + pro + "','clerk','A'," +
              r + ")",
          "INSERT INTO VXRLTLMN (BILLNUMBER,MANIFEST,RECNO) VALUES ('" + pro + "','M1'," + r + ")"});
  }
  // Result reads "live header,lines,comments,POs / history header,lines,comments,POs"; a fresh
  // bill gives "1,2,1,2 / 0,0,0,0" and an archived one "0,0,0,1 / 1,2,1,1", the 1 left live being
  // the pickup's PO row.
  std::string where(const std::string& pro) {
    return rows("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRLTL83 WHERE LINK = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRTRPO WHERE SOURCEREF = '" + pro + "'") + " / " +
           rows("SELECT COUNT(*) FROM VXRLTLH1 WHERE BILLNUMBER = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRLTLH2 WHERE BILLNUMBER = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRLTLH3 WHERE LINK = '" + pro + "'") + "," +
           rows("SELECT COUNT(*) FROM VXRTRHPO WHERE SOURCEREF = '" + pro + "'");
  }
};

// Selecting by bill number up to 1001 takes 1000 and 1001 but not 1002, even though 1002 has the
// earliest pickup date, so the confirm box counts 2.
TEST_P(BillHistory, ArchivingUpToAProMovesTheWholeBillAndLeavesLogAndManifests) {
  billWithChildren("1000", 10, "01/02/2024");
  billWithChildren("1001", 11, "01/03/2024");
  billWithChildren("1002", 12, "01/01/2024");
  os::Driver w = open("CreateArchive");
  EXPECT_EQ(w.caption(), "Archive Freight Bills");
  w.type(ar::BillNumber, "1001");
  // Each expected box is queued before the press that raises it, with its text, caption and
  // answer, in the order the boxes appear.
  desk.expectBox("2 Freight Bills will be Archived", "Confirm", Answer::Ok);
  desk.expectBox("Freight Bill Archiving Finished", "Tallowmere");
  w.press(ar::Archive);
  EXPECT_EQ(where("1000"), "0,0,0,1 / 1,2,1,1");  // the pickup's PO number is not the bill's
  EXPECT_EQ(where("1001"), "0,0,0,1 / 1,2,1,1");
  EXPECT_EQ(where("1002"), "1,2,1,2 / 0,0,0,0");
  // Only the bill's own 'F' PO row reached history; the 'P' row stayed live.
  EXPECT_EQ(rows("SELECT SOURCE,PONUMBER FROM VXRTRHPO WHERE SOURCEREF = '1000'"), "F|PO-1000");
  // The history header keeps the live values, RECNO 10 included.
  EXPECT_EQ(rows("SELECT BILLTO,PICKUPDATE,RECNO FROM VXRLTLH1 WHERE BILLNUMBER = '1000'"),
            "ACME01|01/02/2024|10");
  // Edit-log and manifest rows of all three bills stay where they were.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81a"), "3");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLMN"), "3");

  // By pickup date: up to and including the day.
  w.click(ar::ByPickupDate);
  // Up to and including 01/01/2024: bill 1002, picked up that day, is the only live bill left that
  // qualifies, so the count is 1.
  w.type(ar::PickupDate, "1/1/24");
  desk.expectBox("1 Freight Bills will be Archived", "Confirm", Answer::Ok);
  desk.expectBox("Freight Bill Archiving Finished", "Tallowmere");
  w.press(ar::Archive);
  EXPECT_EQ(where("1002"), "0,0,0,1 / 1,2,1,1");
}

// Each missing or invalid entry raises its own box and archives nothing: no bill number, then no
// pickup date, then 2/30/24, which is not a real date.
TEST_P(BillHistory, ArchiveRefusesAnEmptySelectionAndStopsOnCancel) {
  billWithChildren("1000", 10, "01/02/2024");
  os::Driver w = open("CreateArchive");
  desk.expectBox("Please enter a Bill Number", "Missing Data");
  w.press(ar::Archive);
  w.click(ar::ByPickupDate);
  desk.expectBox("Please enter a PU date", "Missing Data");
  w.press(ar::Archive);
  w.type(ar::PickupDate, "2/30/24");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(ar::Archive);
  // Every bill, but the clerk thinks better of it at the count.
  w.click(ar::ByRepPeriod);
  desk.expectBox("1 Freight Bills will be Archived", "Confirm", Answer::Cancel);
  w.press(ar::Archive);
  EXPECT_EQ(where("1000"), "1,2,1,2 / 0,0,0,0");
}

// Cancelling stops after the bill in hand: what was archived stays archived, the rest stays live.
TEST_P(BillHistory, CancelledArchiveKeepsWhatItMoved) {
  // stop() answers false on its first call and true on every later call, so the run moves one bill
  // and then stops as cancelled.
  struct StopAfterOne : ltl::accounting::BatchProgress {
    int asked = 0;
    std::vector<std::string> texts;
    void text(std::string_view t) override { texts.emplace_back(t); }
    void range(long) override {}
    void position(long) override {}
    bool stop() override { return ++asked > 1; }
  } progress;
  billWithChildren("1000", 10, "01/02/2024");
  billWithChildren("1001", 11, "01/03/2024");
  // An empty filter puts every live bill in the run, which is why the first progress text says "1
  // of 2".
  auto r = ltl::history::archiveBills(db(), q32::Sql(""), progress);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.archived, 1);
  EXPECT_EQ(where("1000"), "0,0,0,1 / 1,2,1,1");
  EXPECT_EQ(where("1001"), "1,2,1,2 / 0,0,0,0");
  ASSERT_FALSE(progress.texts.empty());
  // rfind with position 0 is a starts-with test; the time estimate after the prefix varies, so
  // only the prefix is compared.
  EXPECT_EQ(progress.texts.front().rfind("1 of 2  : Time Remaining : ", 0), 0u) << progress.texts.front();
}

TEST_P(BillHistory, MissingHistoryTablesAreMadeOnFirstUse) {
  billWithChildren("1000", 10, "01/02/2024");
  // Only two of the four history tables are dropped, so ensureHistoryTables has to cope with some
  // tables present and some absent.
  exec({"DROP TABLE VXRLTLH1", "DROP TABLE VXRTRHPO"});
  q32::Failure f;
  ASSERT_TRUE(ltl::history::ensureHistoryTables(db(), f)) << f.text();
  auto live = q32::tableColumns(db(), "VXRLTL81", f);
  auto hist = q32::tableColumns(db(), "VXRLTLH1", f);
  ASSERT_TRUE(live && hist);
  // The history header table is made with exactly the live header's column list.
  EXPECT_EQ(*hist, *live);
  ASSERT_TRUE(ltl::history::archiveBill(db(), 10, "1000", f)) << f.text();
  EXPECT_EQ(where("1000"), "0,0,0,1 / 1,2,1,1");
}

// A failure at any statement of one bill's move leaves it whole where it was.
TEST_P(BillHistory, EachBillIsArchivedAllOrNothing) {
  // Each effect starts from emptied tables and a rebuilt bill, because the last, unfailed run of
  // the previous round left the bill archived.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    for (const auto& t : kBillTables) exec({"DELETE FROM " + t});
    exec({"DELETE FROM VXRLTL81a", "DELETE FROM VXRLTLMN"});
    billWithChildren("1000", 10, "01/02/2024");
    long long statements = expectAllOrNothing(
        db(), kBillTables,
        [&] {
          q32::Failure f;
          return ltl::history::archiveBill(db(), 10, "1000", f);
        },
        effect);
    // The move of one bill takes more than eight statements, each of which was made to fail in
    // turn.
    EXPECT_GT(statements, 8);
    // The run that finally succeeded archived the bill in full.
    EXPECT_EQ(where("1000"), "0,0,0,1 / 1,2,1,1");
  }
}

// A run commits its bills together: a bill that fails half way is rolled back alone and stays
// live and whole while the others move; a commit that fails leaves every bill of the run live.
TEST_P(BillHistory, ARunMovesEachBillWholeWhateverFails) {
  // Progress that never asks to stop, so the whole run goes through.
  struct Quiet : ltl::accounting::BatchProgress {
    void text(std::string_view) override {}
    void range(long) override {}
    void position(long) override {}
    bool stop() override { return false; }
  } progress;
  billWithChildren("1000", 10, "01/02/2024");
  billWithChildren("1001", 11, "01/03/2024");
  billWithChildren("1002", 12, "01/04/2024");
  db().injectFault({0, "DELETE FROM VXRLTL83"});  // the first bill's comments cannot be deleted
  // Bill 1000 fails at its comment delete and is rolled back alone; 1001 and 1002 are still
  // archived, giving archived 2 and failed 1.
  auto r = ltl::history::archiveBills(db(), q32::Sql(""), progress);
  db().clearFault();
  EXPECT_EQ(r.archived, 2);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(where("1000"), "1,2,1,2 / 0,0,0,0");
  EXPECT_EQ(where("1001"), "0,0,0,1 / 1,2,1,1");
  EXPECT_EQ(where("1002"), "0,0,0,1 / 1,2,1,1");

  billWithChildren("1003", 13, "01/05/2024");
  // A failed COMMIT undoes the whole run, so neither selected bill is archived and both count as
  // failed.
  db().injectFault({0, "COMMIT"});
  // The filter limits this run to the still-live 1000 and the newly added 1003.
  r = ltl::history::archiveBills(db(), q32::Sql(" WHERE BILLNUMBER IN ('1000','1003')"), progress);
  db().clearFault();
  EXPECT_EQ(r.archived, 0);
  EXPECT_EQ(r.failed, 2);
  EXPECT_EQ(where("1000"), "1,2,1,2 / 0,0,0,0");
  EXPECT_EQ(where("1003"), "1,2,1,2 / 0,0,0,0");
}

// Three copies of pro 5000 share RECNO 50; copy c has lines with RECNOs c1 and c2, so copy 0 has 1
// and 2, copy 1 has 11 and 12, copy 2 has 21 and 22, and only COPY0 with L0a and L0b should
// remain.
TEST_P(BillHistory, DeleteDuplicatesKeepsTheOldestCopyAndItsOldestLines) {
  for (int copy = 0; copy < 3; ++copy) {
    const std::string c = std::to_string(copy);
    exec({"INSERT INTO VXRLTLH1 (BILLNUMBER,BILLTO,RECNO) VALUES ('5000','COPY" + c + "',50)",
          "INSERT INTO VXRLTLH2 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5000','L" + c + "a'," + c + "1)",
          "INSERT INTO VXRLTLH2 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5000','L" + c + "b'," + c + "2)"});
  }
  // Pro 5000 is not the only pro: 5001 has a single copy and must come through untouched.
  exec({"INSERT INTO VXRLTLH1 (BILLNUMBER,BILLTO,RECNO) VALUES ('5001','ONLY',51)",
        "INSERT INTO VXRLTLH2 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5001','M',9)"});
  // Snapshot of both history tables, to prove that declining changes nothing.
  const std::string before = tableContents(db(), {"VXRLTLH1", "VXRLTLH2"});

  // Declined: nothing happens.
  desk.expectBox("Delete Duplicate Freight Bill History Records?", "Confirm", Answer::No);
  // DD returns 0 when the user declines and 1 once the clean-up has run.
  EXPECT_EQ(DD(host), 0);
  EXPECT_EQ(tableContents(db(), {"VXRLTLH1", "VXRLTLH2"}), before);

  // One pro number's clean-up is all-or-nothing.
  expectAllOrNothing(db(), {"VXRLTLH1", "VXRLTLH2"}, [&] {
    q32::Failure f;
    return ltl::history::removeDuplicateCopies(db(), "5000", f);
  });
  // The all-or-nothing check ended with a successful clean-up of 5000, so the duplicates are
  // rebuilt before the screen run.
  exec({"DELETE FROM VXRLTLH1", "DELETE FROM VXRLTLH2"});
  for (int copy = 0; copy < 3; ++copy) {
    const std::string c = std::to_string(copy);
    exec({"INSERT INTO VXRLTLH1 (BILLNUMBER,BILLTO,RECNO) VALUES ('5000','COPY" + c + "',50)",
          "INSERT INTO VXRLTLH2 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5000','L" + c + "a'," + c + "1)",
          "INSERT INTO VXRLTLH2 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5000','L" + c + "b'," + c + "2)"});
  }
  // This time 5001 has no line, and its header must still be kept.
  exec({"INSERT INTO VXRLTLH1 (BILLNUMBER,BILLTO,RECNO) VALUES ('5001','ONLY',51)"});

  desk.expectBox("Delete Duplicate Freight Bill History Records?", "Confirm", Answer::Yes);
  desk.expectBox("Finished", "Tallowmere");
  EXPECT_EQ(DD(host), 1);
  EXPECT_EQ(rows("SELECT BILLTO FROM VXRLTLH1 WHERE BILLNUMBER = '5000'"), "COPY0");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTLH2 WHERE BILLNUMBER = '5000' ORDER BY DESCRIPT"), "L0a;L0b");
  EXPECT_EQ(rows("SELECT BILLTO FROM VXRLTLH1 WHERE BILLNUMBER = '5001'"), "ONLY");
}

// Three cases: 6000 has no entry date and an invoice, 6001 has neither, 6002 has its own date and
// an invoice that must not replace it.
TEST_P(BillHistory, EmptyEntryDatesTakeTheInvoiceDate) {
  storeBill("6000", 60);
  storeBill("6001", 61);
  storeBill("6002", 62);
  // Every entry date is cleared first and then only 6002's is set again.
  exec({"UPDATE VXRLTL81 SET ENTRYDATE = NULL",
        "UPDATE VXRLTL81 SET ENTRYDATE = {02/02/2024} WHERE BILLNUMBER = '6002'",
        "INSERT INTO VXRAR1 (INVOICENUM,INVDATE,RECNO) VALUES ('6000',{03/01/2024},1)",
        "INSERT INTO VXRAR1 (INVOICENUM,INVDATE,RECNO) VALUES ('6002',{03/02/2024},2)"});
  desk.expectBox("This will set all empty freight bill entry dates \nto the AR invoice date (if found)?",
                 "Confirm", Answer::No);
  // Declined: SetEDate returns 0 and both empty dates stay empty.
  EXPECT_EQ(SetEDate(host), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81 WHERE ENTRYDATE IS NULL"), "2");

  desk.expectBox("This will set all empty freight bill entry dates \nto the AR invoice date (if found)?",
                 "Confirm", Answer::Yes);
  desk.expectBox("Operation Completed", "Tallowmere");
  EXPECT_EQ(CreateSetEntryDate(host), 1);
  // 6000 takes its invoice date, 6001 stays empty because no invoice matches, and 6002 keeps its
  // own date.
  EXPECT_EQ(rows("SELECT BILLNUMBER,ENTRYDATE FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "6000|03/01/2024;6001|;6002|02/02/2024");
}

// Archived Freight Bills is the bill screen over the history tables: an archived bill shows with its
// lines, PO numbers and comments, and a save changes its history rows and nothing live.
TEST_P(BillHistory, ArchivedBillIsShownAndSavedInHistoryOnly) {
  // 1000 goes to history, while 2000 stays live so the search can be shown to leave it out and the
  // live tables can be shown unchanged.
  billWithChildren("1000", 10, "01/02/2024");
  q32::Failure f;
  ASSERT_TRUE(ltl::history::archiveBill(db(), 10, "1000", f)) << f.text();
  storeBill("2000", 20);
  // The live tables, edit log and manifests included, which saving an archived bill must leave
  // untouched.
  const std::vector<std::string> live = {"VXRLTL81", "VXRLTL82",  "VXRLTL83",
                                         "VXRTRPO",  "VXRLTL81a", "VXRLTLMN"};
  const std::string liveBefore = tableContents(db(), live);

  os::Driver w = open("CreateArchivedFreightBills");
  EXPECT_EQ(w.caption(), "Archived Freight Bills");
  // "&Search" lists the archived bills, not the live ones.
  std::vector<std::string> listed;
  // The handler runs when the lookup dialog opens: it records column 0 of every row and
  // double-clicks the first row to load that bill.
  desk.expectDialog("Archived Freight Bills", [&](os::Driver& d) {
    auto g = d.grid(q32::lookup::Rows);
    for (int r = 0; r < g.rows(); ++r) listed.push_back(g.cell(r, 0));
    g.doubleClick(0, 0);
  });
  w.press(bs::Search);
  EXPECT_EQ(listed, std::vector<std::string>{"1000"});
  EXPECT_EQ(w.text(bs::BillNumber), "1000");
  // The bill number cannot be edited once an archived bill is loaded.
  EXPECT_TRUE(w.readOnly(bs::BillNumber));
  EXPECT_EQ(w.text(bs::PickupDate), "01/02/2024");
  EXPECT_EQ(w.text(bs::BillTo), "ACME01");
  EXPECT_EQ(w.grid(bs::LinesGrid).row(0).at(bs::line::Descript), "Boxes");
  EXPECT_EQ(w.grid(bs::LinesGrid).row(1).at(bs::line::Descript), "Crates");
  EXPECT_EQ(w.grid(bs::PoGrid).cell(0, 0), "PO-1000");
  std::string comments;
  desk.expectDialog("Comments", [&](os::Driver& d) {
    comments = d.text(q32::comment::Text);
    d.press(os::IdCancel);
  });
  w.press(bs::Comment);
  EXPECT_EQ(comments, "Call first");

  // After the save the history header has the new driver, and the lines and PO numbers are still
  // there unchanged.
  w.type(bs::Driver, "D7");
  w.press(bs::Accept);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(rows("SELECT DRIVER FROM VXRLTLH1 WHERE BILLNUMBER = '1000'"), "D7");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTLH2 WHERE BILLNUMBER = '1000' ORDER BY RECNO"), "Boxes;Crates");
  EXPECT_EQ(rows("SELECT PONUMBER FROM VXRTRHPO WHERE SOURCEREF = '1000'"), "PO-1000");
  EXPECT_EQ(tableContents(db(), live), liveBefore);

  // A failure at any statement of the save leaves history (and everything live) as it was.
  desk.alwaysAnswer("", "", Answer::Ok);
  // Every box from here on is answered Ok, since a failed store may raise one; the final unfailed
  // store leaves D8 in history.
  w.type(bs::Driver, "D8");
  // The access object reaches the screen's store path directly, so the save can be repeated under
  // each injected fault.
  ltl::BillScreenAccess access(screenOf(w));
  std::vector<std::string> tables = kBillTables;
  // The edit log and manifest tables are added to the watched set, so the save must not change
  // them either.
  tables.insert(tables.end(), {"VXRLTL81a", "VXRLTLMN"});
  EXPECT_GT(expectAllOrNothing(db(), tables, [&] { return access.storeInTransaction(access.screenBill()); }),
            0);
  EXPECT_EQ(rows("SELECT DRIVER FROM VXRLTLH1 WHERE BILLNUMBER = '1000'"), "D8");
}

// Bills reach history only by archiving: the archive screen does not make new ones.
TEST_P(BillHistory, ArchivedBillsAreNotMadeInTheArchive) {
  // A number with no archived bill, required fields filled and a line added is still refused, and
  // neither header table gets a row.
  os::Driver w = open("CreateArchivedFreightBills");
  w.type(bs::BillNumber, "4000");
  w.leave(bs::BillNumber, os::Key::Tab);
  fillRequired(w);
  addLine(w, "1", "Crate", "80");
  desk.expectBox("Freight Bill 4000 Not Found\nNew freight bills are entered in Freight Bills", "Denied");
  w.press(bs::Accept);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTLH1") + "," + rows("SELECT COUNT(*) FROM VXRLTL81"), "0,0");
}

TEST_P(BillHistory, ArchivedBillsAreDeletedUnderTheRules) {
  billWithChildren("1000", 10, "01/02/2024");
  billWithChildren("1001", 11, "01/03/2024");
  q32::Failure f;
  ASSERT_TRUE(ltl::history::archiveBill(db(), 10, "1000", f)) << f.text();
  ASSERT_TRUE(ltl::history::archiveBill(db(), 11, "1001", f)) << f.text();
  // Marking 1001 as posted to AR makes it undeletable.
  exec({"UPDATE VXRLTLH1 SET ARPOSTED = '1' WHERE BILLNUMBER = '1001'"});

  os::Driver w = open("CreateArchivedFreightBills");
  w.type(bs::BillNumber, "1001");
  w.leave(bs::BillNumber, os::Key::Tab);
  desk.expectBox("AR Posted or AP Ready\nFreight Bill has been posted to AR,\nCan not Delete", "Denied");
  w.press(bs::Delete);
  EXPECT_EQ(where("1001"), "0,0,0,1 / 1,2,1,1");
  w.close();

  os::Driver v = open("CreateArchivedFreightBills");
  v.type(bs::BillNumber, "1000");
  v.leave(bs::BillNumber, os::Key::Tab);
  // The delete needs the level stored in VXRLTL20.PASSLEV1; a user at 3 against 5 is refused, and
  // at 9 is allowed.
  exec({"UPDATE VXRLTL20 SET PASSLEV1 = '5'"});
  setUserLevel(3);
  desk.expectBox("Insufficient User Level\nCan not Delete", "Denied");
  v.press(bs::Delete);
  EXPECT_EQ(where("1000"), "0,0,0,1 / 1,2,1,1");
  setUserLevel(9);
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  v.press(bs::Delete);
  EXPECT_TRUE(desk.failures().empty());
  // Its history rows are gone; the pickup's PO number stays live, as archiving left it.
  EXPECT_EQ(where("1000"), "0,0,0,1 / 0,0,0,0");
  // After a delete the screen moves on to the next archived bill, 1001.
  EXPECT_EQ(v.text(bs::BillNumber), "1001") << "the next archived bill is shown";

  // Deleting one archived bill is all-or-nothing.
  expectAllOrNothing(db(), kBillTables, [&] { return ltl::history::deleteArchivedBill(db(), "1001", f); });
}

// A site that never archived: the history tables are made when the screen opens.
TEST_P(BillHistory, ArchivedBillsOpenWithoutHistoryTables) {
  // All four history tables are dropped; opening the screen must make each one with columns and
  // raise no failure.
  exec({"DROP TABLE VXRLTLH1", "DROP TABLE VXRLTLH2", "DROP TABLE VXRLTLH3", "DROP TABLE VXRTRHPO"});
  os::Driver w = open("CreateArchivedFreightBills");
  EXPECT_EQ(w.caption(), "Archived Freight Bills");
  EXPECT_TRUE(desk.failures().empty());
  q32::Failure f;
  for (const char* t : {"VXRLTLH1", "VXRLTLH2", "VXRLTLH3", "VXRTRHPO"}) {
    auto cols = q32::tableColumns(db(), t, f);
    ASSERT_TRUE(cols) << f.text();
    EXPECT_FALSE(cols->empty()) << t;
  }
}

// Runs every test of this fixture once for each database engine.
LTL_ENGINES(BillHistory);

}  // namespace
