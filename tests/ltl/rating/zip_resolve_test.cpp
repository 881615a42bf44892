// Zip resolution for a side of a freight bill: the per-user match list, the choice among several
// cities (through the real "Matching Zipcodes" window), the usage counter, the interline vendor, the
// EDI lookups and bad input, on both engines.
#include <gtest/gtest.h>

#include "ltl/framework/configure.h"
#include "ltl/rating/zipchooser.h"
#include "ltl/rating/zipresolve.h"
#include "q32015/catalog.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

using ltl::zip::InterlineLegs;
using ltl::zip::InterlineResult;
using ltl::zip::ZipResolution;
using Outcome = ZipResolution::Outcome;
using Leg = InterlineResult::Outcome;

// Each test starts from the same rows. OWN is the own-vendor code in VXRLTL20, and two interline
// vendors are in VXRLTL29. VXRLTL98 holds four zip rows: 44101 is shared by Cleveland and
// Brooklyn, 45402 has one city, and 63366 has the vendor NOSUCH, which has no VXRLTL29 row.
class ZipResolve : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // If the base SetUp skipped the test or failed fatally, there is no usable database, so no
    // seed rows are written.
    if (IsSkipped() || HasFatalFailure()) return;
    // ZIPUSAGE NULL marks a row that was never counted. The tests expect such a row to read 1 once
    // a match list has held it, and each choice adds one after that.
    exec({"INSERT INTO VXRLTL20 (OWNVENDOR,RECNO) VALUES ('OWN',1)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,RECNO) VALUES ('INTL1','Interline One',1)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,RECNO) VALUES ('INTL2','Interline Two',2)",
          // Two cities under one zip; Brooklyn was chosen twice, Cleveland never counted yet.
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,ZIPUSAGE,RECNO) "
          "VALUES ('44101','CLEVELAND','OH','CLE','OWN',NULL,1)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,ZIPUSAGE,RECNO) "
          "VALUES ('44101','BROOKLYN','OH','CLE','INTL1',2,2)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,ZIPUSAGE,RECNO) "
          "VALUES ('45402','DAYTON','OH','DAY','INTL2',NULL,3)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,ZIPUSAGE,RECNO) "
          "VALUES ('63366','O''FALLON','MO','STL','NOSUCH',1,4)"});
  }

  // Builds a request for user "clerk" and reads the own-vendor code from the database on every
  // call. A code saved on the configuration screen is therefore seen by the next resolve. Legs
  // default to all empty.
  ZipResolution resolve(const std::string& zip, const ltl::zip::ZipChooser& choose, InterlineLegs legs = {}) {
    ltl::zip::ZipRequest r{zip, "clerk", ltl::zip::ownVendorCode(db()), legs};
    return ltl::zip::resolveZip(db(), r, choose);
  }

  // A chooser that must not be asked.
  static double neverAsked(const ltl::zip::MatchList& list) {
    // Records a failure but still returns, so resolveZip can finish. 0 matches no seed row, whose
    // record numbers run from 1 to 4.
    ADD_FAILURE() << "the chooser was asked about " << list.zip;
    return 0;
  }
};

// The list is sorted by usage, most first. Brooklyn (2) comes before Cleveland (NULL) in round 0.
TEST_P(ZipResolve, TwoCitiesAreListedMostChosenFirstAndAChoiceCountsOneUse) {
  // Each call opens the real Matching Zipcodes window. desk.expectDialog scripts it before resolve
  // runs.
  auto chooser = ltl::zip::matchingZipcodesChooser(host);
  // Cleveland chosen from the window: its usage starts at one and goes up with each choice.
  for (int round = 0; round < 2; ++round) {
    // Both rounds pick Cleveland by its city cell, not by its position. After round 0 Cleveland's
    // usage is 2, which ties Brooklyn's 2, so its place in round 1 is not fixed.
    desk.expectDialog("Matching Zipcodes", [round](os::Driver& d) {
      auto list = d.grid(q32::lookup::Rows);
      ASSERT_EQ(list.rows(), 2);
      if (round == 0) {
        auto first = list.row(0);
        first.pop_back();  // the record number
        EXPECT_EQ(first, (std::vector<std::string>{"44101", "BROOKLYN", "OH", "CLE", "INTL1"}));
        EXPECT_EQ(list.cell(1, 1), "CLEVELAND");
        EXPECT_EQ(list.heading(2), "St");
        EXPECT_EQ(list.heading(3), "Int Code");
        EXPECT_EQ(list.heading(4), "Carrier");
      }
      for (int r = 0; r < 2; ++r)
        if (list.cell(r, 1) == "CLEVELAND") list.doubleClick(r, 0);
    });
    ZipResolution z = resolve("44101", chooser);
    ASSERT_EQ(z.outcome, Outcome::Matched) << z.failure.text();
    // Both rows under 44101 count as matches, even though only one is chosen.
    EXPECT_EQ(z.matches, 2);
    EXPECT_EQ(z.chosen.city, "CLEVELAND");
    EXPECT_EQ(z.chosen.intcode, "CLE");
    EXPECT_EQ(z.interline.outcome, Leg::None) << "the carrier's own vendor is no interline vendor";
    // No leg was filled because no vendor was added.
    EXPECT_EQ(z.legs[0].ref, "");
  }
  // Cleveland went from NULL to 1 when first listed, then gained one for each of the two choices,
  // giving 3. Brooklyn was only listed and keeps 2, because listing counts only rows that have no
  // usage yet.
  EXPECT_EQ(rows("SELECT RECNO,ZIPUSAGE FROM VXRLTL98 WHERE ZIPCODE = '44101' ORDER BY RECNO"), "1|3;2|2");

  // Now Cleveland leads the list; cancelling chooses nothing and counts nothing.
  desk.expectDialog("Matching Zipcodes", [](os::Driver& d) {
    // Cleveland's 3 now sorts ahead of Brooklyn's 2.
    EXPECT_EQ(d.grid(q32::lookup::Rows).cell(0, 1), "CLEVELAND");
    d.press(os::IdCancel);
  });
  EXPECT_EQ(resolve("44101", chooser).outcome, Outcome::Cancelled);
  // The counts are the same as before the cancel.
  EXPECT_EQ(rows("SELECT RECNO,ZIPUSAGE FROM VXRLTL98 WHERE ZIPCODE = '44101' ORDER BY RECNO"), "1|3;2|2");

  // Choosing Brooklyn brings its interline vendor onto the bill.
  ZipResolution z = resolve("44101", [](const ltl::zip::MatchList& list) {
    EXPECT_EQ(list.user, "clerk");
    return list.matches.at(1).recno;
  });
  ASSERT_EQ(z.outcome, Outcome::Matched);
  EXPECT_EQ(z.chosen.city, "BROOKLYN");
  // INTL1 exists in VXRLTL29 and differs from OWN, so it goes into leg 0 with its VXRLTL29 name.
  EXPECT_EQ(z.interline.outcome, Leg::Added);
  EXPECT_EQ(z.legs[0].ref, "INTL1");
  EXPECT_EQ(z.legs[0].name, "Interline One");
}

TEST_P(ZipResolve, OneMatchFillsTheSideAndTheVendorTakesTheFirstFreeLeg) {
  // Legs 0 and 2 are taken and leg 1 is empty. The vendor must land in the first empty slot, 1,
  // and not after the last filled one.
  InterlineLegs legs;
  legs[0] = {"AAA", "First Leg"};
  legs[2] = {"CCC", "Third Leg"};
  // The spaces around the zip must be trimmed for 45402 to match. neverAsked shows that a single
  // match is taken without a choice.
  ZipResolution z = resolve(" 45402 ", neverAsked, legs);
  ASSERT_EQ(z.outcome, Outcome::Matched) << z.failure.text();
  EXPECT_EQ(z.matches, 1);
  EXPECT_EQ(z.chosen.city, "DAYTON");
  EXPECT_EQ(z.chosen.state, "OH");
  EXPECT_EQ(z.chosen.intcode, "DAY");
  EXPECT_EQ(z.interline.outcome, Leg::Added);
  EXPECT_EQ(z.interline.leg, 1);
  EXPECT_EQ(z.legs[1].ref, "INTL2");
  EXPECT_EQ(z.legs[1].name, "Interline Two");
  EXPECT_EQ(z.legs[2].ref, "CCC");
  EXPECT_EQ(z.legs[3].ref, "");
  // A single match is no choice: nothing counted beyond the first use every row gets.
  EXPECT_EQ(rows("SELECT ZIPUSAGE FROM VXRLTL98 WHERE RECNO = 3"), "1");

  // sideColumns gives the column names for each side of the bill. Shipper uses the origin terminal
  // and consignee the destination terminal.
  auto shipper = ltl::zip::sideColumns(ltl::zip::BillSide::Shipper);
  auto consignee = ltl::zip::sideColumns(ltl::zip::BillSide::Consignee);
  EXPECT_STREQ(shipper.terminal, "ORGTERM");
  EXPECT_STREQ(shipper.city, "SHIPCITY");
  EXPECT_STREQ(consignee.state, "CONSTATE");
  EXPECT_STREQ(consignee.terminal, "DESTTERM");
}

TEST_P(ZipResolve, InterlineVendorCases) {
  // full fills all four legs, so a new vendor finds no free slot. holding already has INTL1 in the
  // last slot, so adding it again counts as already on the bill even though slots 0 to 2 are free.
  InterlineLegs full;
  for (int i = 0; i < 4; ++i) full[i] = {"V" + std::to_string(i), "Leg"};
  InterlineLegs holding;
  holding[3] = {"INTL1", "Interline One"};
  struct Case {
    const char* vendor;
    InterlineLegs legs;
    Leg outcome;
    const char* message;
  } cases[] = {
      {"NOSUCH", {}, Leg::InvalidVendor, "Invalid Vendor : NOSUCH\nCannot add vendor"},
      {"OWN", {}, Leg::None, ""},
      {"  ", {}, Leg::None, ""},
      {"INTL1", holding, Leg::AlreadyOnBill, ""},
      {"INTL1", full, Leg::NoFreeLeg, "All four vendor legs are taken\nCannot add vendor INTL1"},
      {"O'BRIEN", {}, Leg::InvalidVendor, "Invalid Vendor : O'BRIEN\nCannot add vendor"},
  };
  // Each case works on a copy of its legs and checks afterwards that no leg changed. None of these
  // outcomes may add a leg.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    InterlineLegs legs = c.legs;
    // The third argument is the own-vendor code. A vendor equal to it, or a blank vendor, gives
    // Leg::None with no message.
    InterlineResult r = ltl::zip::addInterlineVendor(db(), c.vendor, "OWN", legs);
    EXPECT_EQ(r.outcome, c.outcome) << r.failure.text();
    EXPECT_EQ(r.message, c.message);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(legs[i].ref, c.legs[i].ref) << "the legs are left as they were";
  }
  // The row of a zip whose vendor is unknown still fills the side, with the message to show.
  ZipResolution z = resolve("63366", neverAsked);
  ASSERT_EQ(z.outcome, Outcome::Matched);
  EXPECT_EQ(z.chosen.city, "O'FALLON");
  EXPECT_EQ(z.interline.message, "Invalid Vendor : NOSUCH\nCannot add vendor");
}

TEST_P(ZipResolve, NoMatchAndBadInputChangeNothing) {
  // Empty, blank, unknown, non-digit, quote-bearing and raw non-ASCII zips must all give NoMatch
  // without asking the chooser.
  for (const char* zip :
       {"", "   ", "99999", "ABC 12", "44'01", "4410Z", "44101' OR '1'='1", "\xc3\xa9\xc3"}) {
    SCOPED_TRACE(zip);
    ZipResolution z = resolve(zip, neverAsked);
    EXPECT_EQ(z.outcome, Outcome::NoMatch) << z.failure.text();
    EXPECT_EQ(z.matches, 0);
  }
  // ZIPTEMP gained no row and VXRLTL98 keeps its four seed rows. So none of these inputs, the
  // quote-bearing ones included, wrote or removed anything.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ZIPTEMP"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL98"), "4");
}

TEST_P(ZipResolve, MatchListIsEachUsersOwnAndIsMadeWhenMissing) {
  exec({"DROP TABLE IF EXISTS ZIPTEMP"});
  q32::Failure f;
  auto mine = ltl::zip::fillMatchList(db(), "44101", "clerk", f);
  // fillMatchList does not create ZIPTEMP itself. It returns an empty optional when the table is
  // missing.
  EXPECT_FALSE(mine) << "without the table there is no list";
  ASSERT_TRUE(ltl::zip::prepareMatchList(db(), f)) << f.text();
  // prepareMatchList must accept a table that already exists, so it can run before every fill.
  ASSERT_TRUE(ltl::zip::prepareMatchList(db(), f)) << "a second time changes nothing: " << f.text();
  // Ann's 44101 list is filled first. Clerk's later fill for 45402 must leave her rows in place,
  // because lists are kept per user.
  ASSERT_TRUE(ltl::zip::fillMatchList(db(), "44101", "ann", f)) << f.text();
  mine = ltl::zip::fillMatchList(db(), "45402", "clerk", f);
  ASSERT_TRUE(mine) << f.text();
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ(mine->front().carrier, "INTL2");
  // Ann has Cleveland with usage 1 (NULL counted on listing) and Brooklyn with 2, and clerk has
  // only Dayton. CARRIER carries the VXRLTL98 vendor.
  EXPECT_EQ(rows("SELECT USER,ZIPCODE,CITY,CARRIER,RECNO,ZIPUSAGE FROM ZIPTEMP ORDER BY USER,RECNO"),
            "ann|44101|CLEVELAND|OWN|1|1;ann|44101|BROOKLYN|INTL1|2|2;clerk|45402|DAYTON|INTL2|3|1");
  // Record 1 is only in ann's list, so chosenMatch refuses it for clerk. It matches on the user as
  // well as the record number.
  EXPECT_FALSE(ltl::zip::chosenMatch(db(), "clerk", 1, f)) << "another user's row is not a choice";

  // A match list of an older version, without the usage column, gets it.
  exec({"DROP TABLE ZIPTEMP",
        "CREATE TABLE ZIPTEMP (CITY CHAR(40), ZIPCODE CHAR(15), USER CHAR(15), RECNO NUMERIC(15))"});
  // The old four-column ZIPTEMP must gain ZIPUSAGE. COUNT(ZIPUSAGE) on the empty table reads 0
  // only if the column exists, since the query fails without it.
  ASSERT_TRUE(ltl::zip::prepareMatchList(db(), f)) << f.text();
  EXPECT_EQ(rows("SELECT COUNT(ZIPUSAGE) FROM ZIPTEMP"), "0");
}

TEST_P(ZipResolve, MatchListAndChoiceCountAreEachAllOrNothing) {
  q32::Failure f;
  ASSERT_TRUE(ltl::zip::prepareMatchList(db(), f)) << f.text();
  ASSERT_TRUE(ltl::zip::fillMatchList(db(), "45402", "clerk", f)) << f.text();
  // Each effect runs both operations. The results after the loop show that each call ends having
  // taken effect exactly once.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    // The user's list replaced by another zip's rows (and rows never chosen counted once).
    const char* zip = effect == q32::FaultPlan::Effect::FailStatement ? "44101" : "63366";
    ltltest::expectAllOrNothing(
        db(), {"ZIPTEMP", "VXRLTL98"},
        [&] {
          q32::Failure e;
          return ltl::zip::fillMatchList(db(), zip, "clerk", e).has_value();
        },
        effect);
    // countChoice on record 2 (Brooklyn) writes only VXRLTL98.
    ltltest::expectAllOrNothing(
        db(), {"VXRLTL98"},
        [&] {
          q32::Failure e;
          return ltl::zip::countChoice(db(), 2, e);
        },
        effect);
  }
  // The last fill was for 63366, so clerk's list holds only O'Fallon.
  EXPECT_EQ(rows("SELECT USER,CITY FROM ZIPTEMP"), "clerk|O'FALLON");
  // Brooklyn began at 2 and each pass counted it once: 2 + 2 = 4.
  EXPECT_EQ(rows("SELECT ZIPUSAGE FROM VXRLTL98 WHERE RECNO = 2"), "4");

  // Making the list for the first time: a failure anywhere is reported, and the table is there
  // whole (with its usage column) or not at all.
  for (long long n = 1;; ++n) {
    // Each run starts without the table, so the first-time path is the one exercised.
    exec({"DROP TABLE IF EXISTS ZIPTEMP"});
    q32::FaultPlan plan;
    plan.nth = n;
    db().injectFault(plan);
    bool made = ltl::zip::prepareMatchList(db(), f);
    // If no fault fired, statement n never ran, so every statement succeeded and the run must
    // report success.
    bool met = db().faultFired();
    db().clearFault();
    q32::Failure g;
    // tableColumns returns an empty list when ZIPTEMP is absent.
    auto cols = q32::tableColumns(db(), "ZIPTEMP", g);
    ASSERT_TRUE(cols) << g.text();
    if (!met) {
      EXPECT_TRUE(made) << f.text();
      // Eight columns is the whole table, including ZIPUSAGE.
      EXPECT_EQ(cols->size(), 8u);
      break;
    }
    EXPECT_FALSE(made) << "a failure at statement " << n << " reported as success";
    // After a failure the table is either absent or complete, never partly made or without its
    // usage column.
    EXPECT_TRUE(cols->empty() || cols->size() == 8u) << "statement " << n;
    ASSERT_LT(n, 50);
  }
  // The table made by the last run takes a real list.
  ASSERT_TRUE(ltl::zip::fillMatchList(db(), "44101", "clerk", f)) << f.text();
}

TEST_P(ZipResolve, EdiLookupsTakeTheFirstRowOfTheZip) {
  q32::Failure f;
  // The first 44101 row is Cleveland, record 1. Both 44101 rows share terminal CLE, but the vendor
  // is OWN rather than Brooklyn's INTL1.
  EXPECT_EQ(ltl::zip::terminalForZip(db(), "44101", f).value_or("none"), "CLE");
  EXPECT_EQ(ltl::zip::vendorForZip(db(), "44101", f).value_or("none"), "OWN");
  // The vendor is returned as stored, even NOSUCH, which has no vendor row.
  EXPECT_EQ(ltl::zip::vendorForZip(db(), "63366", f).value_or("none"), "NOSUCH");
  // An unknown or empty zip gives no value and is not a failure, as f.failed() confirms.
  EXPECT_FALSE(ltl::zip::terminalForZip(db(), "00000", f));
  EXPECT_FALSE(ltl::zip::terminalForZip(db(), "", f));
  EXPECT_FALSE(f.failed());
  EXPECT_EQ(ltl::zip::ownVendorCode(db()), "OWN");
}

TEST_P(ZipResolve, TheOwnVendorCodeIsKeptOnTheConfigurationScreen) {
  // Brooklyn's vendor becomes ABCD. Once ABCD is the own-vendor code, choosing Brooklyn must add
  // no interline leg.
  exec({"UPDATE VXRLTL98 SET VENDOR = 'ABCD' WHERE CITY = 'BROOKLYN'"});
  os::Driver w = open("CreateConfigure");
  EXPECT_EQ(w.text(ltl::configure::OwnVendor), "OWN");
  w.type(ltl::configure::OwnVendor, "ABCDE");
  // The field holds four characters, so typing ABCDE leaves ABCD.
  EXPECT_EQ(w.text(ltl::configure::OwnVendor), "ABCD") << "four characters";
  w.press(ltl::configure::Ok);
  // The code is saved to the database by OK, and ownVendorCode reads it from there.
  EXPECT_EQ(ltl::zip::ownVendorCode(db()), "ABCD");
  ZipResolution z =
      resolve("44101", [](const ltl::zip::MatchList& list) { return list.matches.at(0).recno; });
  ASSERT_EQ(z.chosen.city, "BROOKLYN");
  EXPECT_EQ(z.interline.outcome, Leg::None) << "now the carrier's own";
}

// Instantiates the fixture's parameterized tests for the engines.
LTL_ENGINES(ZipResolve);

}  // namespace
