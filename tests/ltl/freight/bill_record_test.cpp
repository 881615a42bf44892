// The freight bill record on both engines: pro numbers across processes, replace-all saving of a
// bill's children, copies for negative bills and rebills, the edit log and its table, and the
// updates by record number.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ltl/freight/bill_record.h"
#include "q32015/text.h"
#include "tests/ltl/freight/bill_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace ltl::freight;
using ltltest::flat;
using ltltest::FreightBillTest;
using Said = KeptMessages::Message;

// A settings folder of the test's own, for .\VXRSQL.INI.
class SettingsFolder {
 public:
  // Builds a folder name from two random_device draws so concurrent runs do not share a folder,
  // creates it, and points LTL_SETTINGS_DIR at it; the overwrite flag 1 replaces any value left in
  // the environment.
  SettingsFolder() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("ltl-freight-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    setenv("LTL_SETTINGS_DIR", dir_.c_str(), 1);
  }
  // The variable is cleared before the folder goes, and remove_all takes an error_code so a failed
  // removal cannot throw out of the destructor.
  ~SettingsFolder() {
    unsetenv("LTL_SETTINGS_DIR");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The temporary ofstream truncates any earlier file and is closed at the end of this statement,
  // so the whole text is on disk before the next read.
  void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

 private:
  fs::path dir_;
};

// Adds nothing to FreightBillTest; it gives the TEST_P tests below a suite name to run under on
// each engine.
class BillRecord : public FreightBillTest {};

// ---- pro numbers --------------------------------------------------------------------------------

struct HelperRun {
  // Stays -1 when popen gave no pipe or the helper did not exit normally.
  int exitCode = -1;
  std::vector<std::string> lines;
};

// Allocates `each` pro numbers in each of `processes` helper processes released at one moment.
std::vector<HelperRun> allocateInProcesses(const std::string& url, int processes, int each) {
  // The pid and a per-call serial keep the start file apart between calls in one process and
  // between test processes.
  static int serial = 0;
  fs::path start = fs::temp_directory_path() /
                   ("ltl_freight_start_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
  // Wraps an argument in single quotes for the shell; each embedded quote becomes '\'' (close,
  // escaped quote, reopen), so O'Brien is passed as 'O'\''Brien'.
  auto quoted = [](const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::vector<FILE*> pipes;
  // Every helper is launched before the start file exists; a failed popen leaves a null entry that
  // is kept so runs still line up with processes.
  for (int p = 0; p < processes; ++p)
    pipes.push_back(popen((quoted(LTL_FREIGHT_HELPER) + " " + quoted(url) + " " + quoted(start.string()) +
                           " " + std::to_string(each))
                              .c_str(),
                          "r"));
  // Writing the start file only after all helpers are running makes this the single release point
  // for all of them.
  std::ofstream(start) << "go\n";
  std::vector<HelperRun> runs;
  // Pipes are drained in launch order; reading to end of file and then pclose waits for that
  // helper before the next one is read.
  for (FILE* pipe : pipes) {
    HelperRun run;
    if (pipe) {
      char line[128];
      // A line longer than the buffer would arrive in pieces; each helper prints pro numbers,
      // which are far shorter.
      while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        run.lines.push_back(s);
      }
      int status = pclose(pipe);
      // WEXITSTATUS is only meaningful when the helper exited normally; a helper ended by a signal
      // counts as -1.
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    runs.push_back(std::move(run));
  }
  std::error_code ec;
  // The error_code form makes a missing start file harmless.
  fs::remove(start, ec);
  return runs;
}

// Bills 1003 and 1010 are stored by hand first, so allocation starting from NEXTNUM 1000 must step
// over them.
TEST_P(BillRecord, ProcessesAllocatingAtOnceNeverShareANumberAndSkipHandEnteredBills) {
  storeBill("1003");
  storeBill("1010");
  const int processes = 8, each = 25;
  auto runs = allocateInProcesses(url(), processes, each);
  std::set<long long> seen;
  for (auto& r : runs) {
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), static_cast<size_t>(each));
    for (auto& line : r.lines)
      EXPECT_TRUE(seen.insert(std::stoll(line)).second) << "handed out twice: " << line;
  }
  // Every number from 1000 on was handed out once, except the two the hand-entered bills hold.
  const long long last = 1000 + processes * each + 1;
  // 8 processes of 25 give 200 numbers; the set would be smaller if any number had been handed out
  // twice.
  EXPECT_EQ(seen.size(), static_cast<size_t>(processes * each));
  // The range 1000..1201 holds 202 numbers; without 1003 and 1010 that is exactly the 200
  // allocated, so last is 1000 + 200 + 1 and NEXTNUM must end at 1202.
  for (long long n = 1000; n <= last; ++n) EXPECT_EQ(seen.count(n), n == 1003 || n == 1010 ? 0u : 1u) << n;
  EXPECT_EQ(nextnum(), std::to_string(last + 1));
}

// NEXTNUM starts at 1000 from the fixture; 1000 and 1001 are taken, so the first call returns
// 1002, the second 1003, and NEXTNUM is left at 1004 without any message.
TEST_P(BillRecord, AllocationSkipsNumbersInUse) {
  storeBill("1000");
  storeBill("1001");
  q32::Failure f;
  EXPECT_EQ(AllocateProNumber(db(), messages, f), "1002") << f.text();
  EXPECT_EQ(AllocateProNumber(db(), messages, f), "1003");
  EXPECT_EQ(nextnum(), "1004");
  EXPECT_TRUE(messages.said.empty());
}

// A read or claim that fails once is shown with its statement and an empty caption, and the
// allocation goes on; a number claimed before a failure is never handed out twice.
TEST_P(BillRecord, AllocationShowsAFailingStatementAndGoesOn) {
  // The fault hits the nth statement of one allocation. n = 1 and n = 2 still give 1000 and 1001;
  // at n = 3 the check of 1002 fails after 1002 was claimed, so 1003 is returned, which is the (n
  // == 3) term.
  for (long long n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    messages.said.clear();
    q32::FaultPlan plan;
    plan.nth = n;
    // The fault is cleared right after the call so the fixture's own queries and the next
    // iteration run normally.
    db().injectFault(plan);
    q32::Failure f;
    auto number = AllocateProNumber(db(), messages, f);
    db().clearFault();
    ASSERT_TRUE(number) << f.text();
    EXPECT_EQ(*number, std::to_string(999 + n + (n == 3)))
        << "the number claimed before the failed check is skipped";
    ASSERT_EQ(messages.said.size(), 1u);
    EXPECT_EQ(messages.said[0].caption, "");
  }
  // Messages are cleared at the top of each iteration, so this is the n = 3 message: the failed
  // check of 1002.
  EXPECT_EQ(messages.said[0].text, "SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = '1002'");
}

// A NEXTNUM that cannot be trusted goes on above the largest all-digit pro number in use.
TEST_P(BillRecord, AllocationRepairsANextNumberThatIsNotANumber) {
  // Only "77" is all digits; "100001Z1" and "AB12" are not, so 77 is the largest pro number in use
  // and 78 the repaired value.
  storeBill("77");
  storeBill("100001Z1");
  storeBill("AB12");
  // Each value is written into NEXTNUM afresh, so every iteration repairs from the same state and
  // must again give 78 and leave 79: empty, letters, trailing letters, zero, negative, a fraction,
  // NULL and a 12-digit value.
  for (const char* bad : {"''", "'abc'", "'12abc'", "'0'", "'-4'", "'1.5'", "NULL", "'123456789012'"}) {
    SCOPED_TRACE(bad);
    exec({std::string("UPDATE VXRLTL20 SET NEXTNUM = ") + bad + " WHERE RECNO = 1"});
    q32::Failure f;
    auto number = AllocateProNumber(db(), messages, f);
    EXPECT_EQ(number, "78") << f.text();
    EXPECT_EQ(nextnum(), "79");
  }
  // With no bills at all numbering starts at 1.
  exec({"DELETE FROM VXRLTL81", "UPDATE VXRLTL20 SET NEXTNUM = 'x' WHERE RECNO = 1"});
  q32::Failure f;
  EXPECT_EQ(AllocateProNumber(db(), messages, f), "1");
  // Repairing NEXTNUM is silent: neither this case nor the loop above adds a message.
  EXPECT_TRUE(messages.said.empty());
}

// With the table present but no configuration row, allocation fails and names the missing row in
// its message.
TEST_P(BillRecord, AllocationWithoutAConfigurationRowOrTableFailsClearly) {
  exec({"DELETE FROM VXRLTL20"});
  q32::Failure f;
  EXPECT_FALSE(AllocateProNumber(db(), messages, f));
  EXPECT_NE(f.message.find("configuration row"), std::string::npos) << f.text();

  // A read that keeps failing is shown (statement, empty caption) a few times, then given up.
  exec({"DROP TABLE VXRLTL20"});
  // Nothing was said by the first failure, so all five messages come from retrying the read of the
  // dropped table before giving up.
  EXPECT_FALSE(AllocateProNumber(db(), messages, f));
  EXPECT_TRUE(f.failed());
  ASSERT_EQ(messages.said.size(), 5u);
  for (auto& m : messages.said) EXPECT_EQ(m, (Said{"SELECT NEXTNUM FROM VXRLTL20 WHERE RECNO = 1", ""}));
}

// own is the record number to ignore, with 0 meaning none: 2001 counts as in use unless the caller
// owns it; " 2002 " is matched after trimming; the quoted text is looked up as a literal number
// and matches nothing.
TEST_P(BillRecord, ProNumberInUseLooksAtOtherBillsOnly) {
  FreightBill a = storeBill("2001");
  FreightBill b = storeBill("2002");
  struct Case {
    std::string number;
    long long own;
    bool inUse;
  } cases[] = {{"2001", 0, true},  {"2001", b.RECNO, true},   {"2001", a.RECNO, false},
               {"2003", 0, false}, {" 2002 ", a.RECNO, true}, {"2001' OR '1'='1", 0, false}};
  for (auto& c : cases) {
    q32::Failure f;
    EXPECT_EQ(ProNumberInUse(db(), c.number, c.own, f), c.inUse) << c.number << " " << c.own << f.text();
  }
}

// ---- children -----------------------------------------------------------------------------------

TEST_P(BillRecord, LinesAreStoredInGridOrderWithoutEntryAndEndRows) {
  // A line on another bill and an old line on this bill show that saving replaces this bill's
  // lines only.
  FreightBill b = storeBill("3001");
  FreightBill other = storeBill("3002");
  saveLines(other, {{"1", "", "Other bill", "50", "100", "10.00", "10.00", 0, ""}});
  saveLines(b, {{"9", "", "Old line", "70", "900", "12.00", "108.00", 0, ""}});

  // Nine grid rows: both "NEW" entry rows and the "d"/"D" end rows are dropped, leaving five; the
  // quotes in the description test escaping and RECNO 77 is ignored.
  std::vector<BillLine> grid = {
      {"4", "X", "Drums of O'Brien's \"best\"", "85", "1200", "20.00", "240.00", 77, "DRUM"},
      {"NEW", "", "", "", "", "", "", 0, ""},
      {"2", "", "Skids", "70", "800", "15.00", "120.00", 0, ""},
      {"d", "", "typed to end", "", "", "", "", 0, ""},
      {"D", "", "typed to end", "", "", "", "", 0, ""},
      {"", "", std::string(kSubTotal), "", "", "", "360.00", 0, ""},
      {"FSC", "", std::string(kFuelSurcharge), "", "", "", "66.60", 0, ""},
      {"6", "", std::string(kInvoiceTotal), "", "2000", "", "426.60", 0, ""},
      {"NEW", "", "", "", "", "", "", 0, ""},
  };
  saveLines(b, grid);

  std::vector<BillLine> lines;
  q32::Failure f;
  ASSERT_TRUE(LoadLines(db(), "3001", lines, f)) << f.text();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].DESCRIPT, "Drums of O'Brien's \"best\"");
  EXPECT_EQ(lines[0].UNITTYPE, "DRUM");
  EXPECT_EQ(lines[1].DESCRIPT, "Skids");
  EXPECT_EQ(lines[2].DESCRIPT, "Sub Total");
  EXPECT_EQ(lines[3].PIECES, "FSC");
  EXPECT_EQ(lines[4].TOTAL, "426.60");
  // Fresh record numbers are given in grid order, so loading returns the lines in the order they
  // were shown.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LT(lines[i - 1].RECNO, lines[i].RECNO);
  EXPECT_NE(lines[0].RECNO, 77) << "a row's own record number is not reused";
  // The old line went; the other bill's line stayed.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82 WHERE DESCRIPT = 'Old line'"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER = '3002'"), "1");

  // Saving what was loaded changes nothing but the record numbers.
  saveLines(b, lines);
  std::vector<BillLine> again;
  ASSERT_TRUE(LoadLines(db(), "3001", again, f));
  ASSERT_EQ(again.size(), lines.size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_GT(again[i].RECNO, lines.back().RECNO);
    again[i].RECNO = lines[i].RECNO;
    EXPECT_EQ(again[i], lines[i]);
  }
  // An empty grid leaves the bill without lines.
  saveLines(b, {{"NEW", "", "", "", "", "", "", 0, ""}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER = '3001'"), "0");
  EXPECT_TRUE(messages.said.empty());
}

TEST_P(BillRecord, PoNumbersCarryTheBillAndLeaveOtherDocumentsAlone) {
  FreightBill b = storeBill("4001");
  // The 'Q' row belongs to another document with the same reference and must survive; the old 'F'
  // row with RECNO 2 is replaced.
  exec({"INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('4001','Q','QUOTE-PO',1)",
        "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('4001','F','OLD-PO',2)"});
  q32::Failure f;
  // "NEW" and "d" rows are not stored, and the row after "d" still is; the row carrying RECNO 2 is
  // written under a new record number.
  ASSERT_TRUE(
      SavePoNumbers(db(), b, {{"PO-1", 0}, {"NEW", 0}, {"d", 0}, {"PO-'2'", 2}, {"NEW", 0}}, messages, f))
      << f.text();
  // Each PO row copies the bill's customer, name, record number, pickup date and the ship and
  // consignee cities.
  EXPECT_EQ(
      flat(query("SELECT SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PUDATE,ORIGCITY,DESTCITY,PONUMBER FROM "
                 "VXRTRPO WHERE SOURCE = 'F' ORDER BY RECNO")),
      "4001|ACME01|Acme Tool & Die|F|" + std::to_string(b.RECNO) + "|03/04/2024|Cleveland|Columbus|PO-1;" +
          "4001|ACME01|Acme Tool & Die|F|" + std::to_string(b.RECNO) +
          "|03/04/2024|Cleveland|Columbus|PO-'2'");
  EXPECT_EQ(scalar("SELECT PONUMBER FROM VXRTRPO WHERE SOURCE = 'Q'"), "QUOTE-PO");
  std::vector<PoNumberRow> rows;
  ASSERT_TRUE(LoadPoNumbers(db(), "4001", rows, f));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].PONUMBER, "PO-1");
  EXPECT_LT(rows[0].RECNO, rows[1].RECNO);
  EXPECT_NE(rows[1].RECNO, 2);
}

// M10 and M12 are saved on the bill itself before the linehaul rows are added.
TEST_P(BillRecord, ManifestsComeFromTheBillAndFromTheLinehaulLinesThatCarryIt) {
  FreightBill b = storeBill("5001");
  q32::Failure f;
  ASSERT_TRUE(SaveManifests(db(), b, {{"M10", 0}, {"NEW", 0}, {"M12", 0}}, messages, f)) << f.text();
  // M12 repeats a saved manifest and must not appear twice, M15 is new, the empty link is ignored
  // and M99 belongs to another bill.
  exec({"INSERT INTO VXRLTL51 (PRONUM,LINK,RECNO) VALUES ('5001','M12',1)",
        "INSERT INTO VXRLTL51 (PRONUM,LINK,RECNO) VALUES ('5001','M15',2)",
        "INSERT INTO VXRLTL51 (PRONUM,LINK,RECNO) VALUES ('5001','',3)",
        "INSERT INTO VXRLTL51 (PRONUM,LINK,RECNO) VALUES ('5002','M99',4)"});
  std::vector<ManifestRow> rows;
  ASSERT_TRUE(LoadManifests(db(), "5001", rows, f)) << f.text();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].MANIFEST, "M10");
  EXPECT_EQ(rows[1].MANIFEST, "M12");
  // A manifest learned only from a linehaul line has record number 0, since it is not stored in
  // VXRLTLMN yet.
  EXPECT_EQ(rows[2], (ManifestRow{"M15", 0}));
  // Saving the loaded list stores the manifest learned from the linehaul lines too.
  ASSERT_TRUE(SaveManifests(db(), b, rows, messages, f));
  EXPECT_EQ(flat(query("SELECT MANIFEST FROM VXRLTLMN WHERE BILLNUMBER = '5001' ORDER BY RECNO")),
            "M10;M12;M15");
}

// A PO number or manifest the database refuses is told and skipped; the bill's other rows are
// still written. Lines are all or nothing.
TEST_P(BillRecord, ARefusedChildRowIsToldAndTheOthersAreStillWritten) {
  FreightBill b = storeBill("5101");
  // Unique indexes make the database refuse TAKEN, M-TAKEN and duplicate descriptions; the 'OLD'
  // PO row must still be removed by the replace-all save.
  exec({"CREATE UNIQUE INDEX TEST_PO_UNIQUE ON VXRTRPO (PONUMBER)",
        "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('Q77','Q','TAKEN',1)",
        "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('5101','F','OLD',2)",
        "CREATE UNIQUE INDEX TEST_MN_UNIQUE ON VXRLTLMN (MANIFEST)",
        "INSERT INTO VXRLTLMN (BILLNUMBER,MANIFEST,RECNO) VALUES ('5199','M-TAKEN',1)",
        "CREATE UNIQUE INDEX TEST_LINE_UNIQUE ON VXRLTL82 (DESCRIPT)",
        "INSERT INTO VXRLTL82 (BILLNUMBER,DESCRIPT,RECNO) VALUES ('5101','Kept line',1)"});
  q32::Failure f;
  // TAKEN is refused, yet PO-A and PO-C are written and the call still reports failure with the
  // database's code.
  EXPECT_FALSE(SavePoNumbers(db(), b, {{"PO-A", 0}, {"TAKEN", 0}, {"PO-C", 0}}, messages, f));
  EXPECT_FALSE(f.code.empty()) << "the database's error is returned";
  EXPECT_EQ(flat(query("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = '5101' ORDER BY RECNO")), "PO-A;PO-C");
  EXPECT_FALSE(SaveManifests(db(), b, {{"M-TAKEN", 0}, {"M-2", 0}}, messages, f));
  EXPECT_EQ(flat(query("SELECT MANIFEST FROM VXRLTLMN WHERE BILLNUMBER = '5101'")), "M-2");
  // One message per refused row, for the PO and the manifest: the failing INSERT, then the code, a
  // blank line and the database's message.
  ASSERT_EQ(messages.said.size(), 2u);
  for (auto& m : messages.said) {
    EXPECT_EQ(m.caption, "Sql Failure");
    EXPECT_EQ(m.text.find("INSERT INTO"), 0u) << m.text;
    EXPECT_NE(m.text.find("\n\n"), std::string::npos) << "statement, code, blank line, message";
  }

  // Two lines the database refuses together: the old line stays, nothing new is stored.
  messages.said.clear();
  // The two lines collide with each other under the unique index; because lines are saved as one
  // unit, the old line is kept and one message is shown.
  EXPECT_FALSE(SaveLines(db(), b,
                         {{"1", "", "Same", "", "", "", "", 0, ""}, {"2", "", "Same", "", "", "", "", 0, ""}},
                         messages, f));
  EXPECT_EQ(flat(query("SELECT DESCRIPT FROM VXRLTL82 WHERE BILLNUMBER = '5101'")), "Kept line");
  ASSERT_EQ(messages.said.size(), 1u);
  EXPECT_EQ(messages.said[0].caption, "Sql Failure");
}

// The bill was never inserted, so each save stops before writing; the three counts are
// concatenated, giving "000" only when every table is empty.
TEST_P(BillRecord, ChildrenOfABillThatIsNotStoredAreRefused) {
  FreightBill ghost;
  ghost.BILLNUMBER = "NOSUCH";
  q32::Failure f;
  EXPECT_FALSE(SaveLines(db(), ghost, {{"1", "", "x", "", "", "", "", 0, ""}}, messages, f));
  EXPECT_FALSE(SavePoNumbers(db(), ghost, {{"PO", 0}}, messages, f));
  EXPECT_FALSE(SaveManifests(db(), ghost, {{"M1", 0}}, messages, f));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82") + scalar("SELECT COUNT(*) FROM VXRTRPO") +
                scalar("SELECT COUNT(*) FROM VXRLTLMN"),
            "000");
  ASSERT_EQ(messages.said.size(), 3u);
  for (auto& m : messages.said) EXPECT_EQ(m, (Said{"Freight Bill NOSUCH Not Found", "Error"}));
}

// ---- copies -------------------------------------------------------------------------------------

TEST_P(BillRecord, NegativeCopyNegatesEveryAmountAndDropsTheVendorLegs) {
  FreightBill b = storeBill("6001");
  // The discount line is already negative and the note line has no total, to show how each is
  // negated.
  saveLines(b, {{"4", "", "Machinery", "85", "1000", "8.00", "80.00", 0, "SKID"},
                {"", "", "Fuel Surcharge", "", "", "", "20.00", 0, ""},
                {"", "", "Discount", "", "", "", "-5.00", 0, ""},
                {"", "", "Keep dry", "", "", "", "", 0, ""},
                {"4", "", "Invoice Total", "", "1000", "", "100.00", 0, ""}});
  q32::Failure f;
  ASSERT_TRUE(SavePoNumbers(db(), b, {{"PO-9", 0}}, messages, f));
  // A snapshot of the source header, compared at the end to prove the copy left it alone.
  const std::string before = flat(query("SELECT * FROM VXRLTL81 WHERE BILLNUMBER = '6001'"));

  // The fifth argument asks for a negative copy and the sixth keeps the customer; "MK" is passed,
  // yet a negative copy keeps the source's rep.
  auto recno = CopyBill(db(), "6001", "6001Z1", "MK", true, false, messages, f);
  ASSERT_TRUE(recno) << f.text();
  EXPECT_TRUE(messages.said.empty());

  FreightBill copy;
  ASSERT_TRUE(LoadBill(db(), "6001Z1", copy, f)) << f.text();
  EXPECT_EQ(copy.RECNO, *recno);
  EXPECT_NE(copy.RECNO, b.RECNO);
  EXPECT_EQ(copy.INVAMT, "-100.00");
  EXPECT_EQ(copy.BILLAMT, "-100.00");
  EXPECT_EQ(copy.BILLTO, "ACME01");
  EXPECT_EQ(copy.BILLREP, "JS") << "a negative bill keeps its rep";
  EXPECT_EQ(copy.PICKUPDATE, "03/04/2024");
  for (const char* c :
       {"VENDREF1", "VENDNAME1", "RATE1", "AMOUNT1", "VENDINV1", "INVDATE1", "ODTE1", "DELEXCCODE"})
    EXPECT_EQ(copy.get(c), "") << c;
  // On the copy only ARREADY is set; the posting, AP and EDI flags go back to 0.
  EXPECT_EQ(
      flat({{copy.ARREADY, copy.ARPOSTED, copy.APREADY, copy.APPOSTED, copy.TRANSAP1, copy.EDI210SENT}}),
      "1|0|0|0|0|0");

  std::vector<BillLine> lines;
  ASSERT_TRUE(LoadLines(db(), "6001Z1", lines, f));
  ASSERT_EQ(lines.size(), 5u);
  // Each total is negated: -5.00 becomes 5.00 and the blank total of the note line becomes 0.00.
  EXPECT_EQ(flat({{lines[0].TOTAL, lines[1].TOTAL, lines[2].TOTAL, lines[3].TOTAL, lines[4].TOTAL}}),
            "-80.00|-20.00|5.00|0.00|-100.00");
  EXPECT_EQ(lines[0].UNITTYPE, "SKID");
  EXPECT_EQ(lines[4].DESCRIPT, "Invoice Total");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LT(lines[i - 1].RECNO, lines[i].RECNO);
  // The PO row is copied and points at the copy's record number.
  EXPECT_EQ(flat(query("SELECT PONUMBER,SOURCERCNO FROM VXRTRPO WHERE SOURCEREF = '6001Z1'")),
            "PO-9|" + std::to_string(*recno));

  // The source is as it was.
  EXPECT_EQ(flat(query("SELECT * FROM VXRLTL81 WHERE BILLNUMBER = '6001'")), before);
  // The source lines still hold their original totals, the blank one included.
  EXPECT_EQ(flat(query("SELECT TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '6001' ORDER BY RECNO")),
            "80.00;20.00;-5.00;;100.00");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO WHERE SOURCEREF = '6001'"), "1");
}

// R1 is made with the sixth argument true and comes out with no customer, name or discount; R2
// keeps them. Both take rep MK, today's dates, positive amounts and no vendor leg.
TEST_P(BillRecord, RebillIsDatedTodayForTheRepAndMayLeaveTheCustomer) {
  storeBill("7001");
  q32::Failure f;
  ASSERT_TRUE(CopyBill(db(), "7001", "7001R1", "MK", false, true, messages, f)) << f.text();
  ASSERT_TRUE(CopyBill(db(), "7001", "7001R2", "MK", false, false, messages, f)) << f.text();
  // The copy's entry date is read back as today's date in the engine's format; it must differ from
  // the source's date.
  const std::string today = scalar("SELECT ENTRYDATE FROM VXRLTL81 WHERE BILLNUMBER = '7001R1'");
  EXPECT_NE(today, "03/04/2024");
  EXPECT_EQ(
      flat(query(
          "SELECT BILLNUMBER,PICKUPDATE,ENTRYDATE,BILLREP,BILLTO,BILLNAME,DISCOUNT,INVAMT,VENDREF1 FROM "
          "VXRLTL81 WHERE BILLNUMBER LIKE '7001R%' ORDER BY BILLNUMBER")),
      "7001R1|" + today + "|" + today + "|MK||||100.00|;7001R2|" + today + "|" + today +
          "|MK|ACME01|Acme Tool & Die|10|100.00|");
}

// A target that already exists is refused for both kinds, and so is a missing source; the second
// message line names the kind of copy refused, and no bill is added.
TEST_P(BillRecord, CopyRefusesAnExistingTargetAndAMissingSource) {
  storeBill("8001");
  storeBill("8001Z1");
  q32::Failure f;
  EXPECT_FALSE(CopyBill(db(), "8001", "8001Z1", "JS", true, false, messages, f));
  EXPECT_FALSE(CopyBill(db(), "8001", "8001Z1", "JS", false, false, messages, f));
  EXPECT_FALSE(CopyBill(db(), "8099", "8099R1", "JS", false, false, messages, f));
  EXPECT_EQ(messages.said,
            (std::vector<Said>{
                {"Freight Bill 8001Z1 Already Exists\nCannot Create Negative Freight Bill", "Tallowmere"},
                {"Freight Bill 8001Z1 Already Exists\nCannot Create New Freight Bill", "Tallowmere"},
                {"Freight Bill 8099 Not Found\nCannot Create New Freight Bill", "Tallowmere"},
            }));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "2");
}

TEST_P(BillRecord, SuffixIsTheFirstDigitFreeForBothKindsAndTheTenthRebillIsRefused) {
  storeBill("9001");
  q32::Failure f;
  // Only the source exists, so digit 1 is free for both the negative and the rebill number.
  EXPECT_EQ(ChooseCopySuffix(db(), "9001", messages, f), 1);
  storeBill("9001Z1");
  storeBill("9001R2");
  // Z1 blocks 1 and R2 blocks 2, so a digit counts as free only when neither form uses it, giving
  // 3.
  EXPECT_EQ(ChooseCopySuffix(db(), "9001", messages, f), 3);
  // Each pass fills the chosen digit with both a negative bill and a rebill, so the next call must
  // return the next digit up.
  for (int i = 3; i <= 9; ++i) {
    auto suffix = ChooseCopySuffix(db(), "9001", messages, f);
    ASSERT_EQ(suffix, i);
    ASSERT_TRUE(CopyBill(db(), "9001", NegativeBillNumber("9001", *suffix), "JS", true, false, messages, f));
    ASSERT_TRUE(CopyBill(db(), "9001", RebillNumber("9001", *suffix), "JS", false, false, messages, f));
  }
  EXPECT_TRUE(messages.said.empty());
  // With digits 1 through 9 all used, no suffix is returned and a "Duplicate" message with CRLF
  // line breaks is shown once.
  EXPECT_FALSE(ChooseCopySuffix(db(), "9001", messages, f));
  EXPECT_EQ(messages.said,
            (std::vector<Said>{
                {"BILLNUMBER 9001\r\nCannot Rebill Freight Bill More than 9 times\r\n(R9 or Z9 has been "
                 "reached)",
                 "Duplicate"}}));
}

// ---- edit log -----------------------------------------------------------------------------------

TEST_P(BillRecord, TheTranslateKeyChoosesTheEditLogTable) {
  SettingsFolder settings;
  // Builds a local time with only hour and minute varying; tm_year counts from 1900, tm_mon from
  // 0, and tm_isdst -1 lets mktime decide daylight saving.
  auto stamp = [](int h, int m) {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
  };
  struct Case {
    const char* ini;
    const char* table;
  } cases[] = {
      {nullptr, "VXRLT81a"},
      {"[VXRSQL Connection One]\nTranslate=\n", "VXRLT81a"},
      {"[Other]\nTranslate=1\n", "VXRLT81a"},
      {"[vxrsql connection one]\ntranslate = Yes\n", "VXRLTL81a"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    // Both tables are emptied each pass so the counts below see only this pass's two entries.
    exec({"DELETE FROM VXRLTL81a", "DELETE FROM VXRLT81a"});
    settings.write("VXRSQL.INI", c.ini ? c.ini : "");
    // For the no-file case the file left by an earlier pass is removed after being truncated.
    if (!c.ini) fs::remove(fs::path(std::getenv("LTL_SETTINGS_DIR")) / "VXRSQL.INI");
    EXPECT_EQ(EditLogTable(), c.table);
    q32::Failure f;
    // true writes an entry of type N and false one of type E, with the hour and minute from the
    // given stamp.
    ASSERT_TRUE(LogEdit(db(), "1200", true, "clerk", f, stamp(9, 5))) << f.text();
    ASSERT_TRUE(LogEdit(db(), "1200", false, "O'Hara", f, stamp(14, 30))) << f.text();
    const std::string other = std::string(c.table) == "VXRLT81a" ? "VXRLTL81a" : "VXRLT81a";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + std::string(c.table)), "2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + other), "0");
    std::vector<EditLogEntry> log;
    ASSERT_TRUE(LoadEditLog(db(), "1200", log, f));
    ASSERT_EQ(log.size(), 2u);
    // The later entry comes back first, with the quote in O'Hara preserved and times as HH:MM.
    EXPECT_EQ(flat({{log[0].EDITUSER, log[0].EDITTIME, log[0].EDITTYPE},
                    {log[1].EDITUSER, log[1].EDITTIME, log[1].EDITTYPE}}),
              "O'Hara|14:30|E;clerk|09:05|N");
    EXPECT_EQ(log[0].EDITDATE.size(), 10u) << "today's date as MM/DD/YYYY";
  }
}

// ---- header updates -----------------------------------------------------------------------------

TEST_P(BillRecord, AmountsAreWrittenToTheCent) {
  // Amounts are rounded to the cent, half away from zero: 2.675 gives 2.68, 0.005 gives 0.01,
  // 35.004 gives 35.00 and 1234567.891 gives 1234567.89.
  FreightBill b = storeBill("1500");
  auto money = [](const char* t) { return *q32::Money::parse(t); };
  BillAmounts a{money("1"),     money("2.675"), money("0"),   money("-5"),   money("35.004"),
                money("0.005"), money("250"),   money("7.5"), money("-100"), money("1234567.891")};
  q32::Failure f;
  ASSERT_TRUE(StoreAmounts(db(), b.RECNO, a, messages, f)) << f.text();
  EXPECT_EQ(
      flat(query("SELECT ORGAMT,DESTAMT,AMOUNT1,AMOUNT2,AMOUNT3,AMOUNT4,CODAMT,CODFEE,INVAMT,BILLAMT FROM "
                 "VXRLTL81 WHERE BILLNUMBER = '1500'")),
      "1.00|2.68|0.00|-5.00|35.00|0.01|250.00|7.50|-100.00|1234567.89");

  // No bill has record number 999999, so the update fails and shows its statement under the
  // caption vxrstr82.
  EXPECT_FALSE(StoreAmounts(db(), 999999, a, messages, f));
  ASSERT_EQ(messages.said.size(), 1u);
  EXPECT_EQ(messages.said[0].caption, "vxrstr82");
  EXPECT_EQ(
      messages.said[0].text.rfind("UPDATE VXRLTL81 SET ORGAMT = '1.00',DESTAMT = '2.68',AMOUNT1= '0.00',", 0),
      0u)
      << messages.said[0].text;
}

TEST_P(BillRecord, ListIndexesOutsideTheirListsAreRefused) {
  FreightBill b = storeBill("1600");
  q32::Failure f;
  // The largest accepted index of each list: 8, 4, 3, 2 and 2.
  ASSERT_TRUE(StoreListIndexes(db(), b.RECNO, {8, 4, 3, 2, 2}, f)) << f.text();
  EXPECT_EQ(flat(query("SELECT BILLTYPE,BTYPE,PUSTATUS,DELSTATUS,ESTDELSTAT FROM VXRLTL81 WHERE RECNO = " +
                       std::to_string(b.RECNO))),
            "8|4|3|2|2");
  // Each bad set puts one index one past its largest value, or below zero, and must be refused
  // with a message.
  for (BillListIndexes bad :
       {BillListIndexes{9, 0, 0, 0, 0}, BillListIndexes{0, 5, 0, 0, 0}, BillListIndexes{0, 0, 4, 0, 0},
        BillListIndexes{0, 0, 0, -1, 0}, BillListIndexes{0, 0, 0, 0, 3}}) {
    EXPECT_FALSE(StoreListIndexes(db(), b.RECNO, bad, f));
    EXPECT_FALSE(f.message.empty());
  }
  // An unknown record number fails, and none of the refused calls changed the stored BILLTYPE.
  EXPECT_FALSE(StoreListIndexes(db(), 999999, {}, f));
  EXPECT_EQ(scalar("SELECT BILLTYPE FROM VXRLTL81 WHERE BILLNUMBER = '1600'"), "8");
}

TEST_P(BillRecord, EntryTimeIsFourDigitsWithoutAColon) {
  // The time is the zero-padded hour then minute with no separator.
  EXPECT_EQ(EntryTimeText(9, 5), "0905");
  EXPECT_EQ(EntryTimeText(0, 0), "0000");
  EXPECT_EQ(EntryTimeText(23, 59), "2359");
  FreightBill b = storeBill("1700");
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mday = 1;
  tm.tm_hour = 7;
  tm.tm_min = 3;
  tm.tm_isdst = -1;
  q32::Failure f;
  // 7:03 local time is stamped as "0703"; the last call takes the default time and fails only
  // because the record does not exist.
  ASSERT_TRUE(StampEntryTime(db(), b.RECNO, f, std::chrono::system_clock::from_time_t(std::mktime(&tm))));
  EXPECT_EQ(scalar("SELECT ENTRYTIME FROM VXRLTL81 WHERE BILLNUMBER = '1700'"), "0703");
  EXPECT_FALSE(StampEntryTime(db(), 999999, f));
}

// ---- the header record --------------------------------------------------------------------------

TEST_P(BillRecord, HeaderRoundTripsEveryColumn) {
  FreightBill b;
  int i = 0;
  // Text columns get three letters of their name, a quote and a counter so every value differs;
  // date columns get a valid day from 20 to 28 of February.
  for (const auto& c : billColumns()) {
    if (c.kind == ColumnKind::Text) b.*c.text = std::string(c.name).substr(0, 3) + "'" + std::to_string(i++);
    if (c.kind == ColumnKind::Date) b.*c.text = "02/2" + std::to_string(i++ % 9) + "/2024";
  }
  q32::Failure f;
  ASSERT_TRUE(InsertBill(db(), b, f)) << f.text();
  EXPECT_GT(b.RECNO, 0);
  FreightBill back;
  ASSERT_TRUE(LoadBill(db(), b.BILLNUMBER, back, f)) << f.text();
  EXPECT_EQ(back, b);

  // Field names are matched regardless of case; an unknown name and a non-numeric RECNO are
  // refused.
  back.set("invamt", "12.50");
  EXPECT_FALSE(back.set("NOSUCH", "x"));
  EXPECT_FALSE(back.set("RECNO", "abc"));
  ASSERT_TRUE(UpdateBill(db(), back, f)) << f.text();
  FreightBill again;
  ASSERT_TRUE(LoadBillByRecno(db(), b.RECNO, again, f));
  EXPECT_EQ(again.get("INVAMT"), "12.50");
  EXPECT_EQ(again.get("RECNO"), std::to_string(b.RECNO));

  // A missing bill fails with a message naming its number.
  EXPECT_FALSE(LoadBill(db(), "NOSUCH", again, f));
  EXPECT_EQ(f.message, "Freight Bill NOSUCH Not Found");
  // An impossible date makes the update fail, so the stored INVAMT keeps the 12.50 written before.
  back.PICKUPDATE = "02/30/2024";
  EXPECT_FALSE(UpdateBill(db(), back, f));
  EXPECT_EQ(scalar("SELECT INVAMT FROM VXRLTL81"), "12.50");
}

// Runs each test of this suite on every database engine.
LTL_ENGINES(BillRecord);

}  // namespace
