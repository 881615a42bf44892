// The rating engine on both engines: lane search, rate-as classes, the batch rater through the
// file protocol, deficit, minimum, unit ladders, totals, fuel surcharge, the bill amount check,
// bad input, failed statements, and two processes rating with the same bill rep at once.
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "os/process.h"
#include "rating_support.h"

namespace {

using namespace ratingtest;
using ltl::freight::BillLine;
using ltl::freight::FreightBill;
using ltl::rating::Focus;
using ltl::rating::LaneCriteria;
using ltl::rating::LaneTerms;
using ltl::rating::RatingType;
using q32::Decimal;

// Builds an expected line amount the way the tests compare it: rate times weight times the factor
// Decimal::fromUnits(1, 2), formatted to two places. It matches the engine's TOTAL strings only if
// the engine rounds the same way.
std::string times(const std::string& rate, const std::string& weight) {
  return (Decimal::numval(rate) * Decimal::numval(weight) * Decimal::fromUnits(1, 2)).format(2);
}

// Fixture for every test below. Each test gets a fresh Wired, which holds the engine, built over
// the base fixture's database, context and scripted prompts. Tests change context and prompts
// directly between calls to steer the engine.
class RatingEngine : public RatingTest {
 protected:
  // Returns before building Wired when the base setup skipped or failed, so no engine is made over
  // a database that is not ready.
  void SetUp() override {
    RatingTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    wired = std::make_unique<Wired>(db(), context, prompts, channelOptions());
  }
  // Drops the engine first so it is gone before the base fixture tears down the database it was
  // built on.
  void TearDown() override {
    wired.reset();
    RatingTest::TearDown();
  }
  ltl::rating::RatingEngine& engine() { return wired->engine; }

  // Inserts one lane row for reference ACME01, with an empty destination point and 'C' in both
  // search columns. An empty minimum or maximum stays an empty string. Because ASSERT_TRUE inside
  // a void helper only leaves the helper, a failed insert marks the test failed but the caller
  // keeps going.
  void addLane(const std::string& orgPnt, const std::string& orgZip, const std::string& orgSt,
               const std::string& destZip, const std::string& destSt, const std::string& discount,
               const std::string& minimum = "", const std::string& maximum = "") {
    q32::Failure f;
    ASSERT_TRUE(
        db().run(q32::Sql("INSERT INTO VXRLTL71 (REFERENCE,ORGPNT,ORGZIP,ORGST,DESTPNT,DESTZIP,DESTST,"
                          "DISCOUNT,MINCHG,MAXCHRG,ORGSRCH,DESTSRCH,RECNO) VALUES "
                          "('ACME01',?,?,?,'',?,?,?,?,?,'C','C',?)")
                     .bind(orgPnt)
                     .bind(orgZip)
                     .bind(orgSt)
                     .bind(destZip)
                     .bind(destSt)
                     .bind(discount)
                     .bind(minimum)
                     .bind(maximum)
                     .bind(++laneRecno),
                 f))
        << f.text();
  }

  // Created in SetUp and reset in TearDown; engine() dereferences it without a check.
  std::unique_ptr<Wired> wired;
  // Pre-incremented for each lane, so the first lane of a test gets RECNO 101 and later ones never
  // collide.
  long long laneRecno = 100;
};

// ---- lane search ------------------------------------------------------------------------------

TEST_P(RatingEngine, LaneSearchOrderAndZipShortening) {
  // The bill's shipper zip stays at its default, which the whole-zip case expects to be 44103; the
  // consignee zip is set to 44135.
  FreightBill b = bill();
  b.CONZIP = "44135";
  struct Lane {
    std::string orgPnt, orgZip, orgSt, destZip, destSt, discount;
  };
  // Each case lists the lanes present, the discount the winning lane carries, and the zips the
  // criteria hold after the search. Where a zip reads "441", the search shortened it to find a
  // match.
  struct Case {
    const char* name;
    std::vector<Lane> lanes;
    std::string discount, orgZip, destZip;
  } cases[] = {
      {"state to zip prefix, after shortening", {{"", "", "OH", "441", "", "10"}}, "10", "441", "441"},
      {"point to zip beats state to zip",
       {{"", "", "OH", "441", "", "10"}, {"ACME01", "", "", "441", "", "20"}},
       "20",
       "441",
       "441"},
      {"whole zips before any shortening",
       {{"", "", "OH", "", "OH", "40"}, {"", "44103", "", "44135", "", "30"}},
       "30",
       "44103",
       "44135"},
      {"state to state",
       {{"", "", "OH", "", "OH", "40"}, {"", "", "PA", "441", "", "50"}},
       "40",
       "44103",
       "44135"},
  };
  // Every case starts from an empty lane table, so one case's lanes cannot win another's search.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec({"DELETE FROM VXRLTL71"});
    for (auto& l : c.lanes) addLane(l.orgPnt, l.orgZip, l.orgSt, l.destZip, l.destSt, l.discount);
    // Rebuilt on each pass because LaneLookup shortens the criteria's zips in place; a reused one
    // would start already shortened.
    LaneCriteria crit = ltl::rating::CriteriaForBill(b, context.config);
    LaneTerms terms;
    // Both are passed by reference and may be rewritten by the lookup, so they are reset on each
    // pass.
    std::string cls = "100", tariff = "200605";
    q32::Failure f;
    // The outer result says whether the lookup ran without failure; its value says whether a lane
    // or header was found.
    auto has = engine().LaneLookup("ACME01", terms, cls, tariff, crit, RatingType::Class, false, f);
    ASSERT_TRUE(has) << f.text();
    EXPECT_TRUE(*has);
    EXPECT_EQ(terms.discount, c.discount);
    EXPECT_EQ(crit.orgZip, c.orgZip);
    EXPECT_EQ(crit.destZip, c.destZip);
  }
}

TEST_P(RatingEngine, LaneTermsFallBackOnTheHeader) {
  // Header terms for ACME01: discount 7, minimum 95, maximum 900 and a tariff name. The lane added
  // next sets only a maximum, so the discount and minimum must come from the header and the
  // maximum from the lane.
  exec({"UPDATE VXRLTL70 SET GLOBDISC = '7', MINCHG = '95', MAXCHG = '900', TARIFF = 'MARS 2006 04'"});
  addLane("", "", "OH", "", "OH", "", "", "500");
  // The class and tariff given in are rewritten by the lookup; the header's tariff name is turned
  // into the edition 200604.
  LaneCriteria crit = ltl::rating::CriteriaForBill(bill(), context.config);
  LaneTerms terms;
  std::string cls = "92.5", tariff = "200605";
  q32::Failure f;
  ASSERT_TRUE(*engine().LaneLookup("ACME01", terms, cls, tariff, crit, RatingType::Class, false, f));
  EXPECT_EQ(terms.discount, "7");
  EXPECT_EQ(terms.minimum, "95");
  EXPECT_EQ(terms.maximum, "500");
  EXPECT_EQ(cls, "85");         // CLASS92 holds the rate-as class
  EXPECT_EQ(tariff, "200604");  // the table names its edition

  // No lane at all: the header's terms. No table: false, nothing changed.
  exec({"DELETE FROM VXRLTL71"});
  // With the lane table empty, the header alone supplies the terms, so the maximum becomes the
  // header's 900 rather than the lane's 500.
  ASSERT_TRUE(*engine().LaneLookup("ACME01", terms, cls, tariff, crit, RatingType::Class, false, f));
  EXPECT_EQ(terms.maximum, "900");
  // Reset so the next check can show that a reference with no table leaves the class untouched.
  cls = "100";
  EXPECT_FALSE(*engine().LaneLookup("NOBODY", terms, cls, tariff, crit, RatingType::Class, false, f));
  EXPECT_EQ(cls, "100");
}

// ---- rating through the batch rater -----------------------------------------------------------

TEST_P(RatingEngine, RateAsClassWithItsSuffixOnce) {
  FreightBill b = bill();
  // One class 92.5 line and the blank new row; the engine adds the total rows between them.
  std::vector<BillLine> lines = {line("2", "Widgets", "92.5", "600"), newRow()};
  // The reference answer for this zip pair, class 85 and 600 lb, against which the engine's rate
  // is compared.
  auto want = expected("44103", "43215", "85", "600.00");  // rated as class 85
  // Rating twice must give the same lines, so the "Rated as Class" suffix is added only once and
  // the total rows are not doubled.
  for (int pass = 0; pass < 2; ++pass) {
    auto r = engine().RateBill(b, lines);
    ASSERT_TRUE(r.done);
    // The streamed message reads said[0] only when the check fails, which gtest does lazily, so it
    // never indexes an empty vector.
    EXPECT_TRUE(prompts.said.empty()) << prompts.said[0].text;
  }
  // The expected amount follows from the reference rate for 600 lb.
  std::string amount = times(want.rate, "600");
  EXPECT_EQ(lines[0].DESCRIPT, "Widgets : Rated as Class 85");
  // The line keeps the class the user typed; only the description names the rate-as class.
  EXPECT_EQ(lines[0].CLASS, "92.5");
  EXPECT_EQ(lines[0].CWT, want.rate);
  // amounts joins each row as DESCRIPT=TOTAL with "|"; the trailing "|=" is the blank new row,
  // which stays last.
  EXPECT_EQ(amounts(lines), "Widgets : Rated as Class 85=" + amount + "|Sub Total=" + amount +
                                "|Invoice Total=" + amount + "|=");
  // lines[2] is the Invoice Total row, expected to carry "2", the pieces of the only freight line.
  EXPECT_EQ(lines[2].PIECES, "2");
  EXPECT_EQ(lines.back().PIECES, "NEW");
  EXPECT_EQ(b.BILLAMT, amount);  // a new bill takes the total
  EXPECT_EQ(b.INVAMT, amount);
}

TEST_P(RatingEngine, DeficitLineAfterTheLastRatedLine) {
  FreightBill b = bill();
  b.SHIPZIP = "44101";  // lane B: a 900 lb shipment is cheaper at 2,000 lb
  std::vector<BillLine> lines = {line("3", "Castings", "100", "900"), newRow()};
  // The reference answer for a 900 lb class 100 shipment from 44101; its deficit fields give the
  // extra line's weight, rate and charge.
  auto want = expected("44101", "43215", "100", "900.00");
  // Checks the reference rater itself reports a deficit, otherwise the checks below would not test
  // the deficit line.
  ASSERT_EQ(want.status, "DEFICIT");
  // Two passes, so a second rating must not add a second deficit line.
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(engine().RateBill(b, lines).done);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].TOTAL, times(want.rate, "900"));
  EXPECT_EQ(lines[1].DESCRIPT, "Deficit Weight");
  EXPECT_EQ(lines[1].CLASS, "100");
  EXPECT_EQ(lines[1].WEIGHT, want.deficitWeight);
  EXPECT_EQ(lines[1].CWT, want.deficitRate);
  EXPECT_EQ(lines[1].TOTAL, want.deficitCharge);
  EXPECT_EQ(lines[2].DESCRIPT, "Sub Total");
  EXPECT_EQ(lines[2].TOTAL, want.charge);  // line and deficit line make the rater's charge
}

TEST_P(RatingEngine, MinimumAnswerGivesMc) {
  // The scripted rater answers with a minimum of 9500, which the line shows as 95.00.
  script("MINIMUM 9500");
  FreightBill b = bill();
  std::vector<BillLine> lines = {line("1", "Box", "85", "50"), newRow()};
  ASSERT_TRUE(engine().RateBill(b, lines).done);
  // A minimum charge puts "MC" in the rate column in place of a rate.
  EXPECT_EQ(lines[0].CWT, "MC");
  EXPECT_EQ(lines[0].TOTAL, "95.00");
  EXPECT_EQ(b.INVAMT, "95.00");
}

TEST_P(RatingEngine, RaterFailureLeavesTheLineEmptyAndGoesOn) {
  // The scripted rater reports an error for every call.
  script("ERRORS0");
  FreightBill b = bill();
  // The Box line starts with an old rate 9.99 and total 59.94, which must be cleared. The Handling
  // line has no class or weight and keeps its 10.00.
  std::vector<BillLine> lines = {line("1", "Box", "85", "600", "9.99", "59.94"),
                                 line("1", "Handling", "", "", "", "10.00"), newRow()};
  auto r = engine().RateBill(b, lines);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(lines[0].CWT, "");
  EXPECT_EQ(lines[0].TOTAL, "");
  // Only Handling's 10.00 reaches the Sub Total and Invoice Total, since the failed line is empty.
  EXPECT_EQ(amounts(lines), "Box=|Handling=10.00|Sub Total=10.00|Invoice Total=10.00|=");
  // Two messages: first the calculation error, then the summary. Both carry false in the third
  // field, where the yes/no prompts further down carry true.
  ASSERT_EQ(prompts.said.size(), 2u);
  EXPECT_EQ(prompts.said[0],
            (Said{"Error in Calculation\nNormally Caused By Invalid Zip Codes", "Error", false}));
  EXPECT_EQ(prompts.said[1], (Said{"Could Not Calculate", "Error", false}));
}

TEST_P(RatingEngine, BadInputStopsAndChangesNothing) {
  // Each case spoils one input and names the message, caption and field the engine must point back
  // to. focusLine is the index of the bad line, or -1 when the fault is on the bill itself.
  struct Case {
    const char* name;
    std::function<void(FreightBill&, std::vector<BillLine>&)> spoil;
    std::string text, caption;
    Focus focus;
    int focusLine;
  } cases[] = {
      {"class", [](FreightBill&, std::vector<BillLine>& l) { l[1].CLASS = "92"; },
       std::string(ltl::rating::kValidClassesText), "Invalid Class", Focus::LineGrid, 1},
      {"no weight", [](FreightBill&, std::vector<BillLine>& l) { l[1].WEIGHT = "0"; },
       "Need Weight To Calculate", "Error", Focus::LineGrid, 1},
      {"weight not a number", [](FreightBill&, std::vector<BillLine>& l) { l[1].WEIGHT = "lots"; },
       "Need Weight To Calculate", "Error", Focus::LineGrid, 1},
      {"consignee zip", [](FreightBill& b, std::vector<BillLine>&) { b.CONZIP = ""; },
       "Consignee Zip Code Needed for Class Rating", "Error", Focus::ConsigneeZip, -1},
      {"shipper zip", [](FreightBill& b, std::vector<BillLine>&) { b.SHIPZIP = " "; },
       "Shipper Zip Code Needed for Class Rating", "Error", Focus::ShipperZip, -1},
      {"bill rep", [](FreightBill& b, std::vector<BillLine>&) { b.BILLREP = ""; },
       "Bill rep is Needed for Class Rating", "Error", Focus::BillRep, -1},
      {"bill rep that names no table", [](FreightBill& b, std::vector<BillLine>&) { b.BILLREP = "J;S"; },
       "Invalid Bill Rep", "Invalid Data", Focus::BillRep, -1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreightBill b = bill();
    b.DISCOUNT = "";
    // Three priced lines, an existing Deficit Weight line and the new row, so any clearing or
    // re-totalling before validation would show as a change.
    std::vector<BillLine> lines = {line("1", "Box", "85", "100", "20.00", "20.00"),
                                   line("1", "Crate", "100", "200", "30.00", "60.00"),
                                   line("", "Deficit Weight", "100", "300", "20.00", "60.00"), newRow()};
    // The snapshots below are taken after spoiling, so they catch only what the engine changed.
    c.spoil(b, lines);
    const FreightBill billBefore = b;
    const auto linesBefore = lines;
    // Set to 1 so a run that resets the customer minimum before stopping would be caught.
    context.customerMinimum = Decimal(1);
    auto r = engine().RateBill(b, lines);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(r.focusLine, c.focusLine);
    ASSERT_EQ(prompts.said.size(), 1u);
    EXPECT_EQ(prompts.said[0], (Said{c.text, c.caption, false}));
    // Cleared so the next case's count of one message holds.
    prompts.said.clear();
    EXPECT_EQ(b, billBefore);
    EXPECT_EQ(lines, linesBefore);
    EXPECT_EQ(context.customerMinimum, Decimal(1));
  }
}

TEST_P(RatingEngine, FailedStatementChangesNothing) {
  // The scripted rater returns a rated answer for every call.
  script("RATED 2000 12000");
  const FreightBill start = bill();
  const std::vector<BillLine> startLines = {line("1", "Box", "85", "600"),
                                            line("A", "Handling", "", "", "", "5.00"), newRow()};
  // One run with no fault gives the lines a successful rating produces, used to tell a rater
  // failure from a harmless one below.
  FreightBill clean = start;
  auto cleanLines = startLines;
  ASSERT_TRUE(engine().RateBill(clean, cleanLines).done);
  prompts.said.clear();
  // Fails the nth database statement on each pass. The loop ends when n is past the last statement
  // rating uses and the fault never fires, and ASSERT_LT caps it at 200.
  for (long long n = 1;; ++n) {
    SCOPED_TRACE("statement " + std::to_string(n));
    FreightBill b = start;
    auto lines = startLines;
    // An empty text in the fault plan is passed as given; the pass relies only on the statement
    // count n.
    db().injectFault({n, "", q32::FaultPlan::Effect::FailStatement});
    auto r = engine().RateBill(b, lines);
    bool fired = db().faultFired();
    db().clearFault();
    if (!fired) {
      EXPECT_TRUE(r.done);
      break;
    }
    // A run that stops must leave bill and lines as they were. A run that completes with different
    // lines must show the rater failure, and one that completes with the clean result is accepted
    // as is.
    if (!r.done) {
      EXPECT_EQ(b, start);
      EXPECT_EQ(lines, startLines);
    } else if (lines != cleanLines) {
      // A failure inside the batch rater's call is the rater's failure: that line is left empty.
      EXPECT_EQ(lines[0].CWT, "");
      EXPECT_EQ(lines[0].TOTAL, "");
      ASSERT_FALSE(prompts.said.empty());
      EXPECT_EQ(prompts.said.back().text, "Could Not Calculate");
    }
    // Cleared so each pass checks only its own messages.
    prompts.said.clear();
    ASSERT_LT(n, 200);
  }
}

TEST_P(RatingEngine, WorkTableIsPrivateToTheConnection) {
  script("RATED 2000 12000");
  FreightBill b = bill();
  std::vector<BillLine> lines = {line("1", "Box", "85", "600"), newRow()};
  // After rating, this connection sees one row in TMPJS.
  ASSERT_TRUE(engine().RateBill(b, lines).done);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TMPJS"), "1");
  q32::Failure f;
  // A second connection to the same database must not see that table: either preparing or
  // executing the count has to fail.
  auto other = q32::Database::open(url(), &f);
  ASSERT_TRUE(other) << f.text();
  auto st = other->prepare("SELECT COUNT(*) FROM TMPJS", f);
  EXPECT_FALSE(st && st->execute({}, f)) << "another workstation sees this one's work table";
}

// ---- unit rating ------------------------------------------------------------------------------

TEST_P(RatingEngine, UnitLadderPricesAtTheLargestStepNotAbove) {
  // Customer UNIT01 is set to rate type U, with PALLET as its default unit, and has a city-to-city
  // lane whose RECNO 50 is the ITEMRECNO of its rate steps. The steps are 1 unit at 50.00, 10 at
  // 40.00 and 20 at 30.00.
  exec(
      {"INSERT INTO VXRAR50 (REFERENCE,NAME,FBILLRATE,FBRATETYPE,RECNO) VALUES ('UNIT01','Units "
       "Inc','1','U',2)",
       "INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,MINCHG,MAXCHG,PAYFSC,FSCMONTH,RECNO) "
       "VALUES ('UNIT01','Units Inc','PALLET','','','0','0',1)",
       "INSERT INTO VXRLTL76 (REFERENCE,ORGPNT,ORGCITY,ORGZIP,ORGST,DESTPNT,DESTCITY,DESTZIP,DESTST,DISCOUNT,"
       "MINCHG,MAXCHRG,ORGSRCH,DESTSRCH,RECNO) VALUES "
       "('UNIT01*PALLET','','Cleveland','','','','Columbus','','',"
       "'','','','C','C',50)",
       "INSERT INTO VXRUNIT (REFERENCE,ITEMRECNO,RATEUNIT,NUMUNITS,RATEAMT,RECNO) VALUES "
       "('UNIT01','50','PALLET',1,'50.00',1)",
       "INSERT INTO VXRUNIT (REFERENCE,ITEMRECNO,RATEUNIT,NUMUNITS,RATEAMT,RECNO) VALUES "
       "('UNIT01','50','PALLET',10,'40.00',2)",
       "INSERT INTO VXRUNIT (REFERENCE,ITEMRECNO,RATEUNIT,NUMUNITS,RATEAMT,RECNO) VALUES "
       "('UNIT01','50','PALLET',20,'30.00',3)"});
  q32::Failure f;
  // Loads UNIT01's settings into the context; the next two checks confirm it became unit-rated and
  // auto-rated.
  ASSERT_TRUE(ltl::rating::LoadBillToRating(db(), "UNIT01", context, f)) << f.text();
  ASSERT_EQ(context.ratingType, RatingType::Unit);
  ASSERT_TRUE(context.autoRated);
  FreightBill b = bill();
  b.BILLTO = "UNIT01";
  // The line has no class or weight; its unit type picks the PALLET steps.
  BillLine l = line("15", "PALLET-", "", "");
  l.UNITTYPE = "PALLET";
  std::vector<BillLine> lines = {l, newRow()};
  ASSERT_TRUE(engine().RateBill(b, lines).done);
  EXPECT_TRUE(prompts.said.empty()) << prompts.said[0].text;
  // 15 pallets fall between the 10 and 20 steps, so the 10-unit price 40.00 applies, and 15 times
  // 40.00 is 600.00.
  EXPECT_EQ(lines[0].CWT, "40.00");  // the 10-unit price for 15 units (city lanes count for units)
  EXPECT_EQ(lines[0].TOTAL, "600.00");
  EXPECT_EQ(b.INVAMT, "600.00");
}

// ---- totals -----------------------------------------------------------------------------------

TEST_P(RatingEngine, TotalsDiscountsAndAdjustments) {
  // Each case sets the bill discount, the auto-rated flag and the customer minimum and maximum,
  // then calls Totals alone on the given lines. The expected strings end at Sub Total: Totals adds
  // no Invoice Total row.
  struct Case {
    const char* name;
    std::string discount;
    bool autoRated;
    int minimum, maximum;
    std::vector<BillLine> lines;
    std::string want;
  } cases[] = {
      {"dollar discount",
       "$25",
       false,
       0,
       0,
       {line("5", "Freight", "100", "500", "", "500.00")},
       "Freight=500.00|Discount=-25.00|Sub Total=475.00"},
      {"percent discount",
       "10",
       false,
       0,
       0,
       {line("5", "Freight", "100", "500", "", "500.00")},
       "Freight=500.00|Discount=-50.00|Sub Total=450.00"},
      {"A lines and the FSC line",
       "10",
       false,
       0,
       0,
       {line("5", "Freight", "100", "400", "", "400.00"), line("A", "Storage", "", "", "", "100.00"),
        line("FSC", "Fuel", "", "", "", "100.00")},
       "Freight=400.00|Storage=100.00|Fuel=90.00|Discount=-40.00|Sub Total=550.00"},
      {"old totals removed",
       "",
       false,
       0,
       0,
       {line("5", "Freight", "100", "400", "", "80.00"), line("", "Discount", "", "", "", "-9.00"),
        line("", "Sub Total", "", "", "", "1.00"), line("", "TOTAL", "", "", "", "1.00"),
        line("", "Invoice Total", "", "", "", "1.00"), newRow()},
       "Freight=80.00|Sub Total=80.00"},
      {"minimum",
       "",
       true,
       95,
       0,
       {line("1", "Freight", "100", "100", "", "80.00")},
       "Freight=80.00|Minimum Charge Adjustment=15.00|Sub Total=95.00"},
      {"maximum",
       "",
       true,
       0,
       70,
       {line("1", "Freight", "100", "100", "", "80.00")},
       "Freight=80.00|Maximum Charge Adjustment=-10.00|Sub Total=70.00"},
      {"maximum tested first",
       "",
       true,
       95,
       70,
       {line("1", "Freight", "100", "100", "", "80.00")},
       "Freight=80.00|Maximum Charge Adjustment=-10.00|Sub Total=70.00"},
      {"no adjustment unless auto rated",
       "",
       false,
       95,
       0,
       {line("1", "Freight", "100", "100", "", "80.00")},
       "Freight=80.00|Sub Total=80.00"},
  };
  // In these expectations a minimum or maximum of 0 means none. In "minimum", 80.00 is above a
  // maximum of 0, yet no maximum adjustment is expected.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreightBill b = bill();
    // "$25" is taken as 25.00 off, while "10" is 10% of the 500.00 freight, 50.00. In the A-line
    // case the discount is 10% of the 400.00 freight only, and the fuel line drops from 100.00 to
    // 90.00, so 400 + 100 + 90 - 40 = 550.
    b.DISCOUNT = c.discount;
    context.autoRated = c.autoRated;
    // For "maximum tested first" 80.00 is both below 95 and above 70; only the maximum adjustment
    // of -10.00 is expected.
    context.customerMinimum = c.minimum;
    context.customerMaximum = c.maximum;
    q32::Failure f;
    ASSERT_TRUE(engine().Totals(b, c.lines, f)) << f.text();
    // In "old totals removed" the earlier Discount, Sub Total, TOTAL and Invoice Total rows and
    // the blank new row are all gone, and a fresh Sub Total of 80.00 follows Freight.
    EXPECT_EQ(amounts(c.lines), c.want);
  }
}

TEST_P(RatingEngine, AccessorialLines) {
  // Three charge codes: LIFT is 5% with a 20 minimum, CAP is 50% with a 100 maximum, and INSIDE is
  // a flat 35.
  exec(
      {"INSERT INTO VXRLTL84 (REFERENCE,DESCRIPT,FLATAMT,BILLRATE,MINAMT,MAXAMT,RECNO) "
       "VALUES ('LIFT','Liftgate','','5','20','',1)",
       "INSERT INTO VXRLTL84 (REFERENCE,DESCRIPT,FLATAMT,BILLRATE,MINAMT,MAXAMT,RECNO) "
       "VALUES ('CAP','Capped','','50','','100',2)",
       "INSERT INTO VXRLTL84 (REFERENCE,DESCRIPT,FLATAMT,BILLRATE,MINAMT,MAXAMT,RECNO) "
       "VALUES ('INSIDE','Inside Delivery','35','','','',3)"});
  struct Case {
    const char* code;
    bool accessorial;
    std::string want;
  } cases[] = {{"LIFT", true, "Liftgate=20.00"},  // 5% of 300.00 is 15.00, raised to its minimum
               {"CAP", true, "Capped=100.00"},
               {"INSIDE", true, "Inside Delivery=35.00"},
               {"FSC", false, "="},
               {"NONE", false, "="}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The third row, index 2, is the one PriceAccessorial prices; the freight and Sub Total rows
    // are both 300.00.
    std::vector<BillLine> lines = {line("3", "Freight", "100", "300", "", "300.00"),
                                   line("", "Sub Total", "", "", "", "300.00"), line(c.code, "", "", "")};
    q32::Failure f;
    auto r = engine().PriceAccessorial(lines, c.code, 2, f);
    ASSERT_TRUE(r) << f.text();
    EXPECT_EQ(*r, c.accessorial);
    EXPECT_EQ(lines[2].DESCRIPT + "=" + lines[2].TOTAL, c.want);
  }
}

// ---- fuel surcharge ---------------------------------------------------------------------------

TEST_P(RatingEngine, FuelSurchargePercent) {
  // Weekly fuel index rows with a charge and a national average, and ACME01's steps mapping a fuel
  // price to an FSC and a truckload TRFSC percentage.
  exec({"INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,RECNO) VALUES ({02/24/2006},'9','3.00',1)",
        "INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,RECNO) VALUES ({03/03/2006},'10','4.00',2)",
        "INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,RECNO) VALUES ({03/10/2006},'11','5.00',3)",
        "INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,RECNO) VALUES ({03/17/2006},'12','6.00',4)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME01','0','1','11',1)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME01','3.50','2','12',2)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME01','4.50','3','13',3)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME01','5.50','4','14',4)"});
  struct Case {
    const char* name;
    bool override, monthly, truckload;
    std::string pickup, percent;
  } cases[] = {
      {"monthly: first index on or after the 1st", true, true, false, "03/17/2006", "2"},
      {"weekly: last index on or before the day", true, false, false, "03/17/2006", "4"},
      {"truckload step", true, false, true, "03/17/2006", "14"},
      {"no fuel price yet", true, false, false, "02/01/2006", "0"},
      {"general index", false, false, false, "03/17/2006", "12"},
      {"general index before any", false, false, false, "01/01/2006", "5.00"},
      {"no pickup date", false, false, false, "", "5.00"},
  };
  // Holds for all cases; only the override and monthly flags vary.
  context.autoRated = true;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    context.fuelOverride = c.override;
    context.monthlyReindex = c.monthly;
    FreightBill b = bill();
    b.PICKUPDATE = c.pickup;
    q32::Failure f;
    auto p = engine().FuelSurchargePercent(b, c.truckload, f);
    ASSERT_TRUE(p) << f.text();
    EXPECT_EQ(*p, *Decimal::parse(c.percent));
  }
}

TEST_P(RatingEngine, FuelSurchargeLineAndTruckloadQuestion) {
  // Truckload FSC is 8%, and the question is asked only when the weight is over 500.
  context.config.FUELSRCH2 = "8";
  context.config.FSCBARRIER = "500";
  context.autoRated = false;
  struct Case {
    const char* name;
    std::string weight;
    std::deque<bool> answers;
    bool asked;
    std::string fsc;
  } cases[] = {{"truckload taken", "600", {true}, true, "16.00"},
               {"truckload declined", "600", {false}, true, "10.00"},
               {"under the barrier", "400", {}, false, "10.00"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreightBill b = bill();
    std::vector<BillLine> lines = {line("6", "Freight", "100", c.weight, "", "200.00"),
                                   line("FSC", "Fuel Surcharge", "", "", "", "1.00"),
                                   line("", "Invoice Total", "", "", "", "201.00"), newRow()};
    // Scripted answers to the truckload question, taken in order.
    prompts.answers = c.answers;
    q32::Failure f;
    ASSERT_TRUE(engine().FuelSurchargeLine(b, lines, true, f)) << f.text();
    ASSERT_EQ(prompts.said.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(prompts.said[0], (Said{"Do you want to apply Truckload FSC", "Error", true}));
    }
    prompts.said.clear();
    // The old 1.00 surcharge and 201.00 total are replaced; the Invoice Total becomes 200.00 plus
    // the new surcharge.
    std::string total = (Decimal(200) + *Decimal::parse(c.fsc)).format(2);
    EXPECT_EQ(amounts(lines), "Freight=200.00|Fuel Surcharge=" + c.fsc + "|Invoice Total=" + total + "|=");
    EXPECT_EQ(lines[1].PIECES, "FSC");
  }
}

// ---- the bill amount check --------------------------------------------------------------------

TEST_P(RatingEngine, BillAmountCheckAsksBeforeChangingAStoredBill) {
  // The lines total 150.00 against a stored bill amount of 100.00.
  std::vector<BillLine> lines = {line("1", "Freight", "100", "100", "", "150.00"),
                                 line("", "Sub Total", "", "", "", "150.00"),
                                 line("", "Invoice Total", "", "", "", "150.00")};
  struct Case {
    const char* name;
    long long recno;
    std::string posted, lastTotal;
    std::deque<bool> answers;
    bool asked;
    std::string billAmt;
  } cases[] = {{"yes", 5, "0", "0", {true}, true, "150.00"},
               {"no", 5, "0", "0", {false}, true, "100.00"},
               {"posted to A/R", 5, "1", "0", {}, false, "100.00"},
               {"same as the last total", 5, "0", "150", {}, false, "100.00"},
               {"new bill", 0, "0", "0", {}, false, "150.00"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreightBill b = bill();
    b.RECNO = c.recno;
    b.BILLAMT = "100.00";
    b.ARPOSTED = c.posted;
    // The last total is reset on each pass because the check sets it to 150 every time.
    context.lastTotal = Decimal::numval(c.lastTotal);
    prompts.answers = c.answers;
    engine().BillAmountCheck(b, lines, true);
    if (c.asked) {
      ASSERT_EQ(prompts.said.size(), 1u);
      EXPECT_EQ(prompts.said[0],
                (Said{"Change Bill Amt from 100.00 to 150.00?", "Confirm Bill Amt Change", true}));
    } else {
      EXPECT_TRUE(prompts.said.empty());
    }
    prompts.said.clear();
    EXPECT_EQ(b.BILLAMT, c.billAmt);
    // INVAMT and the last total become 150 whatever the answer or case.
    EXPECT_EQ(b.INVAMT, "150.00");
    EXPECT_EQ(context.lastTotal, Decimal(150));
  }
}

// ---- two workstations -------------------------------------------------------------------------

TEST_P(RatingEngine, TwoProcessesWithTheSameBillRepGetTheirOwnAnswers) {
  // Reference answers for the two runs: class 85 at 600 lb, and a class 100 deficit shipment at
  // 900 lb.
  auto a = expected("44103", "43215", "85", "600.00");
  auto d = expected("44101", "43215", "100", "900.00");
  ASSERT_EQ(d.status, "DEFICIT");
  struct Run {
    std::string zip, cls, weight, want;
    fs::path out;
    os::ProcessResult result;
  } runs[] = {
      {"44103", "85", "600", a.rate + " " + times(a.rate, "600") + " -", root() / "a.out", {}},
      {"44101",
       "100",
       "900",
       d.rate + " " + times(d.rate, "900") + " " + d.deficitWeight,
       root() / "b.out",
       {}},
  };
  const int rounds = 6;
  std::vector<std::thread> threads;
  for (auto& r : runs)
    threads.emplace_back([&, rp = &r] {
      os::ProcessOptions o;
      o.environment = {"LTL_DRIVE_R=" + root().string()};
      o.stdoutFile = rp->out;
      o.stderrFile = rp->out.string() + ".err";
      // Both helpers rate with the same bill rep "JS" against one database at the same time, each
      // for six rounds, with stdout and stderr in separate files and a 120-second limit.
      rp->result =
          os::runProcess({RATING_HELPER_PATH, url(), "JS", rp->zip, rp->cls, rp->weight,
                          std::to_string(rounds), toolFolder(BATCHDOS_PATH).string(), moduleFolder.string()},
                         std::chrono::seconds(120), o);
    });
  // Every thread must finish before results are read; the joins also order the writes to each Run
  // before those reads.
  for (auto& t : threads) t.join();
  for (auto& r : runs) {
    SCOPED_TRACE(r.zip);
    ASSERT_TRUE(r.result.exited) << r.result.error;
    EXPECT_EQ(r.result.exitCode, 0) << readText(r.out.string() + ".err");
    // Beyond a zero exit, nothing may be written to stderr.
    EXPECT_EQ(readText(r.out.string() + ".err"), "");
    std::string want;
    for (int i = 0; i < rounds; ++i) want += r.want + "\n";
    // Every one of the six rounds must print this run's own answer, never the other process's.
    EXPECT_EQ(readText(r.out), want);
  }
}

// The parameterized tests above run only for the parameters this macro supplies.
LTL_ENGINES(RatingEngine);

}  // namespace
