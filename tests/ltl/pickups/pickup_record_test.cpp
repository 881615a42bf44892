// The pickup record's services on both engines: pickup numbers (also from several processes at
// once), storing and reading a pickup, the all-or-nothing save and end-of-day move, the dispatch
// lists and the making of pickups from repetitive templates.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ltl/pickups/pickup_record.h"
#include "tests/support/db_fixture.h"
#include "tests/support/fault_check.h"

namespace {

namespace fs = std::filesystem;
using namespace ltl::pickups;
using Effect = q32::FaultPlan::Effect;

class PickupRecord : public ltltest::DbTest {
 protected:
  PickupRecord() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The pickup counter starts at 500. It is the only configuration row, and one test deletes it.
    exec({"INSERT INTO VXRLTL20 (RECNO,PICKUPNUM) VALUES (1,'500')"});
  }

  static Pickup pickup(const std::string& date, const std::string& shipper = "ACME01") {
    Pickup p;
    p.set("PUDATE", date);
    p.set("SHIPREF", shipper);
    p.set("NAME", "Acme Tool");
    p.set("CITY", "Cleveland");
    p.set("TERMS", "CLE");
    p.set("TAKENBY", "JS");
    return p;
  }
  static PickupLine line(const std::string& name, const std::string& terminal, const std::string& number,
                         const std::string& weight = "1000", const std::string& pos = "") {
    PickupLine l;
    l.NAME = name;
    // CITY is derived from the name, for example Beta gives "Beta City", which the PO rows later
    // show as DESTCITY.
    l.CITY = name + " City";
    l.TERMINAL = terminal;
    l.PICKUPNUM = number;
    l.WEIGHT = weight;
    l.PALLETS = "2";
    l.poNumbers = pos;
    return l;
  }
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  // The pickup is taken by value, and SavePickup's assigned RECNO is read back from the copy. The
  // true argument marks a new pickup; re-saves of a stored one pass false.
  long long save(Pickup p, std::vector<PickupLine> lines, const SaveOptions& options = {}) {
    q32::Failure f;
    EXPECT_TRUE(SavePickup(db(), p, lines, true, options, f)) << f.text();
    return p.RECNO;
  }
};

// Worked example: the counter is 500 and bills carry 501 and 502. The first take returns 500. The
// next candidate, 501, and then 502 are skipped, so 503 is returned and the counter is left at
// 504.
TEST_P(PickupRecord, PickupNumbersSkipThoseABillCarriesAndMoveTheCounterPastThem) {
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,PICKUPNUM,RECNO) VALUES ('9001','501',1)",
        "INSERT INTO VXRLTL81 (BILLNUMBER,PICKUPNUM,RECNO) VALUES ('9002','502',2)"});
  q32::Failure f;
  EXPECT_EQ(TakePickupNumber(db(), f), 500);
  EXPECT_EQ(TakePickupNumber(db(), f), 503);
  EXPECT_EQ(scalar("SELECT PICKUPNUM FROM VXRLTL20 WHERE RECNO = 1"), "504");
}

TEST_P(PickupRecord, PickupNumberWithoutConfigurationRowFails) {
  exec({"DELETE FROM VXRLTL20"});
  q32::Failure f;
  EXPECT_FALSE(TakePickupNumber(db(), f));
  EXPECT_TRUE(f.failed());
}

TEST_P(PickupRecord, ProcessesTakingNumbersAtOnceNeverShareOne) {
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,PICKUPNUM,RECNO) VALUES ('9001','510',1)"});
  // Six helper processes take 20 numbers each. A bill carries 510, so 510 must never be handed
  // out.
  const int processes = 6, each = 20;
  fs::path start = fs::temp_directory_path() / ("pickup-start-" + std::to_string(::getpid()));
  fs::remove(start);
  std::vector<FILE*> pipes;
  // The URL and start path are single-quoted for the shell. Each helper waits until the start file
  // exists, so all of them race for numbers together.
  for (int p = 0; p < processes; ++p)
    pipes.push_back(popen(
        (std::string(LTL_PICKUP_HELPER) + " '" + url() + "' '" + start.string() + "' " + std::to_string(each))
            .c_str(),
        "r"));
  // Creating the file releases every helper at once.
  std::ofstream(start) << "go\n";
  std::multiset<long long> seen;
  for (FILE* pipe : pipes) {
    ASSERT_TRUE(pipe);
    char buf[64];
    while (std::fgets(buf, sizeof buf, pipe)) seen.insert(std::atoll(buf));
    EXPECT_EQ(pclose(pipe), 0);
  }
  fs::remove(start);
  EXPECT_EQ(seen.size(), static_cast<size_t>(processes * each));
  EXPECT_EQ(std::set<long long>(seen.begin(), seen.end()).size(), seen.size())
      << "a number was handed out twice";
  EXPECT_EQ(seen.count(510), 0u);
}

// The comment row already linked to 7001 makes COMMENT read back as Y. The PO text " A1, ,B2 ,,"
// is trimmed and its blanks dropped, giving "A1,B2". These are stored as two VXRTRPO rows carrying
// the line's pickup number 600 and the header's RECNO.
TEST_P(PickupRecord, SavedPickupReadsBackWithLinesPoNumbersAndCommentFlag) {
  Pickup p = pickup("03/04/2024");
  p.set("DATE2", "03/05/2024");
  p.set("TIME2", "09:30");
  long long reserved = 7001;  // a number reserved for comments before the first save
  exec({"INSERT INTO VXRLTL1C (LINK,COMMENTS,RECNO) VALUES ('7001','call first',1)"});
  p.RECNO = reserved;
  std::vector<PickupLine> lines = {line("Beta", "DAY", "600", "1200", " A1, ,B2 ,,"),
                                   line("Gamma", "CLE", "601")};
  q32::Failure f;
  ASSERT_TRUE(SavePickup(db(), p, lines, true, {.carrierMode = false, .trackPickups = true}, f)) << f.text();
  EXPECT_EQ(p.RECNO, reserved);
  EXPECT_GT(lines[0].RECNO, 0);

  Pickup back;
  std::vector<PickupLine> backLines;
  ASSERT_TRUE(LoadPickup(db(), reserved, back, backLines, f)) << f.text();
  EXPECT_EQ(back.get("PUDATE"), "03/04/2024");
  EXPECT_EQ(back.get("DATE2"), "03/05/2024");
  // DATE1 was never set and reads back blank.
  EXPECT_EQ(back.get("DATE1"), "");
  EXPECT_EQ(back.get("COMMENT"), "Y");
  ASSERT_EQ(backLines.size(), 2u);
  EXPECT_EQ(backLines[0].NAME, "Beta");
  EXPECT_EQ(backLines[0].poNumbers, "A1,B2");
  EXPECT_EQ(backLines[1].poNumbers, "");
  EXPECT_EQ(rows("SELECT SOURCEREF,SOURCERCNO,PONUMBER,CUSTREF,DESTCITY FROM VXRTRPO ORDER BY PONUMBER"),
            "600|7001|A1|ACME01|Beta City;600|7001|B2|ACME01|Beta City");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL99 WHERE RECNO = 7001"), "1");

  // Saved again with one line gone: the gone line's PO numbers go with it.
  backLines.erase(backLines.begin());
  // Re-saved as stored with Beta removed. Its two PO rows go, one line remains, and VXRLTL99 still
  // holds a single row for 7001.
  ASSERT_TRUE(SavePickup(db(), back, backLines, false, {.carrierMode = false, .trackPickups = true}, f))
      << f.text();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL2"), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL99 WHERE RECNO = 7001"), "1");
}

TEST_P(PickupRecord, CarrierModeStoresTheFirstColumnAsCarrier) {
  // In carrier mode the first column's text is stored as CARRIER, and NAME is left blank.
  long long recno = save(pickup("03/04/2024"), {line("KWRL", "DAY", "")}, {.carrierMode = true});
  EXPECT_EQ(rows("SELECT NAME,CARRIER FROM VXRLTL2 WHERE LINK = '" + std::to_string(recno) + "'"), "|KWRL");
}

TEST_P(PickupRecord, SaveOfNewAndStoredPickupIsAllOrNothing) {
  const std::vector<std::string> tables = {"VXRLTL1", "VXRLTL2", "VXRTRPO", "VXRLTL99"};
  // Both fault kinds are tried against the four tables a new save writes. The helper's count must
  // be above zero.
  for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
    SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    Pickup p = pickup("03/04/2024");
                    std::vector<PickupLine> lines = {line("Beta", "DAY", "600", "1", "P1,P2"),
                                                     line("Gamma", "CLE", "601")};
                    q32::Failure f;
                    return SavePickup(db(), p, lines, true, {.carrierMode = false, .trackPickups = true}, f);
                  },
                  effect),
              0);
  }
  // The second half updates a stored pickup. One save both changes the header, by appending "1" to
  // WEIGHT, and adds the line Echo with a PO number.
  long long recno =
      save(pickup("03/06/2024"), {line("Delta", "DAY", "700", "5", "Z9")}, {.trackPickups = true});
  for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    Pickup p;
                    std::vector<PickupLine> lines;
                    q32::Failure f;
                    if (!LoadPickup(db(), recno, p, lines, f)) return false;
                    p.set("WEIGHT", p.get("WEIGHT") + "1");
                    lines.push_back(line("Echo", "CLE", "701", "2", "Q1"));
                    return SavePickup(db(), p, lines, false, {.carrierMode = false, .trackPickups = true}, f);
                  },
                  effect),
              0);
  }
}

// Lines read before their bills were made carry no mark; the stored marks stay. A line is known by
// its record number, or by its pickup number alone once another save has renumbered the lines.
TEST_P(PickupRecord, SaveKeepsTheBillMarksStoredOnItsLines) {
  // Three lines are saved, then read into held before any bill marks exist.
  long long recno = save(pickup("03/04/2024"), {line("Beta", "DAY", "600"), line("Gamma", "CLE", "601"),
                                                line("Delta", "CLE", "602")});
  Pickup p;
  std::vector<PickupLine> held;
  q32::Failure f;
  ASSERT_TRUE(LoadPickup(db(), recno, p, held, f)) << f.text();
  const std::string link = std::to_string(recno);
  const long long beta = held[0].RECNO;
  exec({"UPDATE VXRLTL2 SET INVOICE = '1000' WHERE PICKUPNUM = '600'",
        "UPDATE VXRLTL2 SET INVOICE = '1001' WHERE PICKUPNUM = '601'",
        // Another workstation wrote Gamma again under a new record number.
        "UPDATE VXRLTL2 SET RECNO = RECNO + 5000 WHERE NAME = 'Gamma'"});
  // held carries no INVOICE values. After the save, Beta keeps 1000, Gamma is matched by pickup
  // number 601 despite its new RECNO and keeps 1001, Delta stays blank, and held is filled with
  // the stored marks.
  ASSERT_TRUE(SavePickup(db(), p, held, false, {}, f)) << f.text();
  EXPECT_EQ(rows("SELECT NAME,INVOICE FROM VXRLTL2 WHERE LINK = '" + link + "' ORDER BY NAME"),
            "Beta|1000;Delta|;Gamma|1001");
  // A bill screen opened on Beta finds it by the same record number after the save.
  EXPECT_EQ(held[0].RECNO, beta);
  EXPECT_EQ(scalar("SELECT NAME FROM VXRLTL2 WHERE RECNO = " + std::to_string(beta)), "Beta");
  EXPECT_EQ(held[0].INVOICE, "1000");
  EXPECT_EQ(held[1].INVOICE, "1001");
}

TEST_P(PickupRecord, UpdatingAPickupAnotherUserRemovedFails) {
  Pickup p = pickup("03/04/2024");
  // No pickup with RECNO 4242 is stored, so the update has nothing to change and must fail.
  p.RECNO = 4242;
  std::vector<PickupLine> none;
  q32::Failure f;
  EXPECT_FALSE(SavePickup(db(), p, none, false, {}, f));
  EXPECT_TRUE(f.failed());
}

TEST_P(PickupRecord, EndOfDayTakesPickedUpPickupsUpToTheDateOnly) {
  Pickup picked = pickup("03/04/2024");
  picked.set("DATE3", "03/04/2024");
  Pickup notPicked = pickup("03/03/2024");  // before the date, never picked up: stays current
  Pickup later = pickup("03/09/2024");
  later.set("DATE3", "03/09/2024");
  long long a = save(picked, {line("Beta", "DAY", "600")});
  save(notPicked, {});
  save(later, {});
  q32::Failure f;
  // With the date 03/05: picked (DATE3 03/04) is taken. notPicked has no DATE3. later's DATE3 of
  // 03/09 is past the date. Only picked is returned.
  auto found = EndOfDayPickups(db(), *q32::Date::make(2024, 3, 5), f);
  ASSERT_TRUE(found) << f.text();
  EXPECT_EQ(*found, std::vector<long long>{a});
}

TEST_P(PickupRecord, MoveToHistoryIsAllOrNothingAndKeepsRecordNumbers) {
  Pickup picked = pickup("03/04/2024");
  picked.set("DATE3", "03/04/2024");
  const std::vector<std::string> tables = {"VXRLTL1", "VXRLTL2", "VXRLTL3", "VXRLTL4"};
  for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
    SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
    // Each effect saves a fresh pickup, so each run moves a new RECNO. Afterwards the header is in
    // VXRLTL3 under the same RECNO and both lines are in VXRLTL4.
    long long recno = save(picked, {line("Beta", "DAY", "600"), line("Gamma", "CLE", "601")});
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    q32::Failure f;
                    return MovePickupToHistory(db(), recno, f);
                  },
                  effect),
              0);
    const std::string r = std::to_string(recno);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1 WHERE RECNO = " + r), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL3 WHERE RECNO = " + r), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL4 WHERE LINK = '" + r + "'"), "2");
  }
  q32::Failure f;
  // 99999 has no open pickup to move.
  EXPECT_FALSE(MovePickupToHistory(db(), 99999, f)) << "a pickup no longer open";
}

TEST_P(PickupRecord, ListsSelectByStateDestinationAndSumTotals) {
  exec({"INSERT INTO VXRLTL98 (ZIPCODE,ROUTE,RECNO) VALUES ('44101','R7',1)"});
  Pickup open = pickup("03/04/2024");
  open.set("ZIP", "44101");
  Pickup assigned = pickup("03/04/2024", "ZED");
  assigned.set("DATE1", "03/04/2024");
  Pickup delivered = pickup("03/05/2024");
  for (auto d : {"DATE1", "DATE2", "DATE3", "DATE4"}) delivered.set(d, "03/05/2024");
  long long first = save(open, {line("Beta", "DAY", "600", "1000.4"), line("Gamma", "CLE", "601", "250")});
  // COMMENT Y set directly makes the first list row show comment X.
  const std::string flag = "UPDATE VXRLTL1 SET COMMENT = 'Y' WHERE RECNO = " + std::to_string(first);
  exec({flag});
  save(assigned, {line("Delta", "CLE", "602", "300")});
  save(delivered, {});

  struct Case {
    DispatchState state;
    std::string destination;
    std::vector<std::string> consignees;
    double weight;
  };
  // Worked totals: All is 1000.4 + 250 + 300 = 1550.4, and NotAssigned leaves out Delta's 300. The
  // delivered pickup has no lines, yet it still lists one row with a blank consignee and weight 0.
  // CLE selects lines by terminal, 250 + 300 = 550.
  for (const auto& c : std::vector<Case>{{DispatchState::All, "", {"Beta", "Gamma", "Delta", ""}, 1550.4},
                                         {DispatchState::NotAssigned, "", {"Beta", "Gamma"}, 1250.4},
                                         {DispatchState::Assigned, "", {"Delta"}, 300},
                                         {DispatchState::Delivered, "", {""}, 0},
                                         {DispatchState::All, "CLE", {"Gamma", "Delta"}, 550},
                                         {DispatchState::All, "DAY", {"Beta"}, 1000.4},
                                         {DispatchState::PickedUp, "", {}, 0}}) {
    SCOPED_TRACE(std::string(StateName(c.state)) + c.destination);
    ListFilter filter;
    filter.state = c.state;
    filter.destination = c.destination;
    PickupList list;
    q32::Failure f;
    ASSERT_TRUE(ListPickups(db(), filter, false, list, f)) << f.text();
    std::vector<std::string> names;
    for (const auto& r : list.rows) names.push_back(r.consignee);
    EXPECT_EQ(names, c.consignees);
    EXPECT_DOUBLE_EQ(list.totalWeight, c.weight);
  }
  ListFilter byDate;
  // Only the delivered pickup is dated 03/05/2024.
  byDate.startDate = "03/05/2024";
  PickupList list;
  q32::Failure f;
  ASSERT_TRUE(ListPickups(db(), byDate, false, list, f));
  EXPECT_EQ(list.rows.size(), 1u);
  ListFilter all;
  ASSERT_TRUE(ListPickups(db(), all, false, list, f));
  // Route R7 comes from VXRLTL98 through zip 44101, which only the open pickup has. The row shows
  // weight 1000 for 1000.4, while the total above keeps the fraction. Row 2, Delta, has no zip and
  // so no route.
  EXPECT_EQ(list.rows[0].route, "R7");
  EXPECT_EQ(list.rows[0].comment, "X");
  EXPECT_EQ(list.rows[0].weight, "1000");
  EXPECT_EQ(list.rows[2].route, "");
}

TEST_P(PickupRecord, HistoryListFiltersByShipperAndDestination) {
  Pickup a = pickup("03/04/2024");
  a.set("DATE3", "03/04/2024");
  Pickup b = pickup("03/04/2024", "ZED");
  b.set("DATE3", "03/04/2024");
  long long ra = save(a, {line("Beta", "DAY", "600")});
  long long rb = save(b, {line("Gamma", "CLE", "601")});
  q32::Failure f;
  ASSERT_TRUE(MovePickupToHistory(db(), ra, f) && MovePickupToHistory(db(), rb, f)) << f.text();
  ListFilter filter;
  filter.shipper = "ZED";
  PickupList list;
  ASSERT_TRUE(ListHistory(db(), filter, list, f)) << f.text();
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].consignee, "Gamma");
  // The filter is reset, so the shipper ZED does not also apply to the destination search.
  filter = {};
  filter.destination = "DAY";
  ASSERT_TRUE(ListHistory(db(), filter, list, f));
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].consignee, "Beta");
}

TEST_P(PickupRecord, GenerationSkipsNonServiceDaysAndUncheckedWeekdays) {
  // 03/04/2024 is a Monday. The template runs Monday and Wednesday; Wednesday the 6th is a holiday.
  exec(
      {"INSERT INTO VXRLTL1R (SHIPREF,NAME,TERMS,TAKENBY,MON,WED,RECNO) VALUES "
       "('ACME01','Acme','CLE','JS','1','1',1)",
       "INSERT INTO VXRLTL2R (NAME,TERMINAL,LINK,PONUMS,RECNO) VALUES ('Beta','DAY','1','PO7',1)",
       "INSERT INTO VXRLTL97 (NONSERVDAY,RECNO) VALUES ({03/06/2024},1)"});
  // The range runs from Monday 03/04 to Monday 03/11. The template's days in it are the 4th, the
  // 6th (a non-service day) and the 11th, so two pickups are made. They are numbered 500 and 501
  // from the counter, and each gets its own copy of PO7.
  GenerateRequest r{*q32::Date::make(2024, 3, 4), *q32::Date::make(2024, 3, 11), {}, {}};
  q32::Failure f;
  auto made = GeneratePickups(db(), r, f);
  ASSERT_TRUE(made) << f.text();
  EXPECT_EQ(*made, 2);
  EXPECT_EQ(rows("SELECT PUDATE,LINK FROM VXRLTL1 ORDER BY PUDATE"), "03/04/2024|R1;03/11/2024|R1");
  EXPECT_EQ(rows("SELECT PICKUPNUM FROM VXRLTL2 ORDER BY PICKUPNUM"), "500;501");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO WHERE PONUMBER = 'PO7'"), "2");

  // A second run over the same days asks; answered no, nothing more is made.
  int asked = 0;
  // Over the same range the callback is asked twice. Because it answers false, nothing more is
  // made.
  r.alreadyGenerated = [&] {
    ++asked;
    return false;
  };
  made = GeneratePickups(db(), r, f);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, 0);
  EXPECT_EQ(asked, 2);
}

LTL_ENGINES(PickupRecord);

}  // namespace
