// The manifests' services on both engines: counters, pro lookups and totals, the lines with their
// bill-to-manifest index, the delivery update of a bill, trip sheets, history and search, and
// every multi-statement service under a failure at each of its statements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ltl/manifests/manifest_service.h"
#include "q32015/money.h"
#include "tests/support/db_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using namespace ltl::manifests;
using Effect = q32::FaultPlan::Effect;

// TEST_P together with LTL_ENGINES at the end runs every test below once per engine. SetUp seeds
// the bills, pickups and trucking records that the tests read by their keys.
class ManifestService : public ltltest::DbTest {
 protected:
  void SetUp() override {
    // The schema choice is made before the base SetUp runs, because the seed rows below reach far
    // past the manifest tables.
    useFullSchema();
    DbTest::SetUp();
    // When the base SetUp skips the test, no seed data is written.
    if (IsSkipped()) return;
    // VXRLTL20's rates feed the pay-line cases: 0.10 is added to a driver's mileage rate, 0.05
    // more with a second trailer, 0.03 more with a third. VXRTR39's 500 is the trip counter, and
    // the invoices of 100.00 and 50.51 feed the per-stop total.
    exec({
        "INSERT INTO VXRLTL20 (RECNO,MANIFEST,LHAULRATE,TRLR2RATE,TRLR3RATE) VALUES "
        "(1,'100','0.10','0.05','0.03')",
        "INSERT INTO VXRTR39 (RECNO,NEXTPRONUM) VALUES (1,'500')",
        // An LTL bill, collect, for an EDI customer that takes 214s; its totals lines must not count.
        "INSERT INTO VXRLTL81 "
        "(RECNO,BILLNUMBER,CONSIGNEE,CONNAME,CONADD1,CONCITY,CONSTATE,CONZIP,BILLTYPE,BTYPE,"
        "BILLTO,INVAMT,PICKUPDATE) VALUES (1,'1001','ACME01','ACME TOOLS','1 MAIN "
        "ST','AKRON','OH','44301','7','1',"
        "'C1','100.00',{03/01/2026})",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(1,'1001','','PALLETS','3','1200')",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(2,'1001','X','DRUMS','2','300')",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(3,'1001','','Invoice Total','5','1500')",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES (4,'1001','','RATED "
        "AS','','2000')",
        "INSERT INTO VXRLTL81 (RECNO,BILLNUMBER,CONNAME,CONCITY,BILLTYPE,BTYPE,BILLTO,INVAMT,PICKUPDATE) "
        "VALUES "
        "(2,'1002','BOLT CO','AKRON','0','0','C2','50.51',{03/01/2026})",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,DESCRIPT,PIECES,WEIGHT) VALUES (5,'1002','BOXES','4','450')",
        "INSERT INTO VXREDI03 (RECNO,REFERENCE,EDI214) VALUES (1,'C1','1')",
        // A logistics bill whose pickup came from pickup 42.
        "INSERT INTO VXRLOG81 (RECNO,BILLNUMBER,PICKUPNUM,CONNAME,CONCITY,BILLTYPE) VALUES "
        "(1,'L900','P77','LOGCO','CANTON','7')",
        "INSERT INTO VXRLOG82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(1,'L900','','CRATES','6','600')",
        "INSERT INTO VXRLOG84 (RECNO,BILLNUMBER,ACTION) VALUES (1,'L900','3')",
        "INSERT INTO VXRLOG84 (RECNO,BILLNUMBER,ACTION) VALUES (2,'L900','1')",
        "INSERT INTO VXRLTL1 (RECNO,SHIPREF) VALUES (42,'SHIP1')",
        "INSERT INTO VXRLTL2 (RECNO,LINK,PICKUPNUM) VALUES (1,'42','P77')",
        // Trucking files of the trip sheet.
        "INSERT INTO VXRTR30 (RECNO,REFERENCE,DESCRIPT) VALUES (1,'T1','KENWORTH')",
        "INSERT INTO VXRTR31 (RECNO,REFERENCE,DESCRIPT) VALUES (1,'TR1','53 DRY VAN')",
        "INSERT INTO VXRTR31 (RECNO,REFERENCE,DESCRIPT) VALUES (2,'TR2','28 PUP')",
        "INSERT INTO VXRTR32 (RECNO,REFERENCE,NAME,PAYRATE1) VALUES (1,'D1','DAN DRIVER','0.40')",
        "INSERT INTO VXRTR32 (RECNO,REFERENCE,NAME,PAYRATE1) VALUES (2,'D2','HOURLY HAL','22.50')",
        "INSERT INTO VXRTR59 (RECNO,REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE) VALUES "
        "(7,'CLE','CLEVELAND TERMINAL','9 DOCK RD','CLEVELAND','OH','44101')",
        "INSERT INTO VXRTR59A (RECNO,LINK,PHONE,FAX,CONTACT) VALUES "
        "(1,'7','216-555-0100','216-555-0101','PAT')",
        "INSERT INTO VXRTR34 (RECNO,REFERENCE,REGION) VALUES (1,'OH','MIDWEST')",
        "INSERT INTO VXRTR35 (RECNO,REFERENCE,PAYAMT) VALUES (1,'STOP','15.00')",
    });
  }

  // With tractor, driver, first trailer and depart time all set, tripSheetProblem of this header
  // is empty. RECNO is always 10, and the type is "D" unless the test passes another, such as "L".
  Header manifest(const std::string& ref, const std::string& type = "D") {
    Header h;
    h.RECNO = 10;
    h.REFERENCE = ref;
    h.ENTDATE = "03/05/2026";
    h.BILLREP = "JS";
    h.TRACTOR = "T1";
    h.DRIVER = "D1";
    h.TRAILER1 = "TR1";
    h.ORIGTERM = "CLE";
    h.ORIGTIME = "0600";
    h.DESTTIME = "1800";
    h.MNFSTTYPE = type;
    return h;
  }
  // Stores some of the header's columns with TRANSFERED '0', so that makeTripSheet has a stored
  // manifest to mark. The trip-sheet test then expects '1' there.
  void storeHeader(const Header& h, const std::string& extra = "") {
    exec({"INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,DRIVER,TRACTOR,MNFSTTYPE,TRANSFERED) VALUES (" +
          std::to_string(static_cast<long long>(h.RECNO)) + ",'" + h.REFERENCE + "',{" + h.ENTDATE + "},'" +
          h.DRIVER + "','" + h.TRACTOR + "','" + h.MNFSTTYPE + "','0')"});
  }
  // Only pro, consignee, city, weight and pieces are set. Every other Line field keeps its
  // default, which lets a test see what a lookup or a delivery filled in.
  static Line line(const std::string& pro, const std::string& consignee = "", const std::string& city = "",
                   const std::string& weight = "", const std::string& pieces = "") {
    Line l;
    l.PRONUM = pro;
    l.CONSIGNEE = consignee;
    l.CITY = city;
    l.WEIGHT = weight;
    l.PIECES = pieces;
    return l;
  }
  // ltltest::flat puts '|' between columns and ';' between rows, as in "1002|M1;L900|M1"; a NULL
  // or empty column shows as nothing between bars.
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  // The check with a failed statement (round 0), then a dropped connection (round 1).
  void allOrNothing(const std::vector<std::string>& tables, const std::function<bool(int round)>& op) {
    // op gets 0 under the failed statement and 1 under the dropped connection. It can then pass
    // different values each round, so that a clean run in round 1 still changes data.
    int round = 0;
    for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
      SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
      // The result must be positive. After a failure the loop returns, so a broken first effect is
      // not reported a second time under the next one.
      EXPECT_GT(ltltest::expectAllOrNothing(
                    db(), tables, [&] { return op(round); }, effect),
                0);
      if (HasFailure()) return;
      ++round;
    }
  }
};

// The counter holds 100, but 100 and 101 are taken in VXRLTL50, so the claims give 102 and 103 and
// the stored value is left at 104. The trip counter's 500 is a PRONUMBER in VXRTR01, so 501 comes
// back.
TEST_P(ManifestService, CountersSkipNumbersInUseAndNeverRepeat) {
  exec({"INSERT INTO VXRLTL50 (RECNO,REFERENCE) VALUES (1,'100')",
        "INSERT INTO VXRLTL50 (RECNO,REFERENCE) VALUES (2,'101')",
        "INSERT INTO VXRTR01 (RECNO,PRONUMBER) VALUES (1,'500')"});
  q32::Failure f;
  EXPECT_EQ(claimNumber(db(), kManifestCounter, f).value_or("?"), "102") << f.text();
  EXPECT_EQ(claimNumber(db(), kManifestCounter, f).value_or("?"), "103") << f.text();
  EXPECT_EQ(scalar("SELECT MANIFEST FROM VXRLTL20"), "104");
  EXPECT_EQ(claimNumber(db(), kTripCounter, f).value_or("?"), "501") << f.text();

  exec({"DELETE FROM VXRTR39"});
  // Without the counter row there is no value, and the Failure says why.
  EXPECT_FALSE(claimNumber(db(), kTripCounter, f).has_value());
  EXPECT_TRUE(f.failed());
}

// Worked sums: 1001's PALLETS 3/1200 and DRUMS 2/300 give 5 pieces and 1500 pounds. Its Invoice
// Total and RATED AS lines are left out, and DRUMS' 'X' becomes the pro's HM. The BILLTYPE '7' of
// 1001 and L900 goes with COLLECT '1', and the '0' of 1002 goes with '0'.
TEST_P(ManifestService, ProLookedUpInLtlThenLogisticsBills) {
  struct Case {
    std::string pro, consignee, city, collect, fb, hm, pieces, weight;
  } cases[] = {
      // Totals and rated-as lines never count; one hazardous line marks the pro.
      {"1001", "ACME TOOLS", "AKRON", "1", "1", "X", "5", "1500"},
      {"1002", "BOLT CO", "AKRON", "0", "1", "", "4", "450"},
      {"L900", "LOGCO", "CANTON", "1", "1", "", "6", "600"},
      // No bill anywhere: listed as typed, FB empty.
      {"9999", "TYPED", "HERE", "0", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pro);
    // Every case starts with TYPED/HERE, so a found bill visibly overwrites them and a missing one
    // leaves them.
    Line l = line(c.pro, "TYPED", "HERE");
    q32::Failure f;
    ASSERT_TRUE(lookUpPro(db(), l, f)) << f.text();
    EXPECT_EQ(l.CONSIGNEE, c.consignee);
    EXPECT_EQ(l.CITY, c.city);
    EXPECT_EQ(l.COLLECT, c.collect);
    EXPECT_EQ(l.FB, c.fb);
    EXPECT_EQ(l.HM, c.hm);
    EXPECT_EQ(l.PIECES, c.pieces);
    EXPECT_EQ(l.WEIGHT, c.weight);
  }
}

// An empty list gives zeros and leaves both per-values empty rather than dividing by zero stops.
TEST_P(ManifestService, TotalsPerStopAndPerCwt) {
  Totals t;
  q32::Failure f;
  ASSERT_TRUE(computeTotals(db(), {}, t, f));
  EXPECT_EQ(t.stops, "0");
  EXPECT_EQ(t.cwt, "0.00");
  EXPECT_EQ(t.perStop, "");
  EXPECT_EQ(t.perCwt, "");

  // Weights 1500+450+51 give 2001, i.e. 20.01 cwt, and 6.67 matches 20.01 / 3 stops. Pieces 5+4+1
  // give 10. The bill-less pro 9999 adds no invoice but still counts as a stop.
  ASSERT_TRUE(computeTotals(
      db(),
      {line("1001", "", "", "1500", "5"), line("1002", "", "", "450", "4"), line("9999", "", "", "51", "1")},
      t, f))
      << f.text();
  EXPECT_EQ(t.stops, "3");
  EXPECT_EQ(t.cwt, "20.01");
  EXPECT_EQ(t.perCwt, "6.67");
  EXPECT_EQ(t.perStop, "50.17");  // (100.00 + 50.51) / 3
  EXPECT_EQ(t.weight, "2001");
  EXPECT_EQ(t.pieces, "10");
}

// The second save replaces M1's lines with 1002 and L900, in RECNO order.
TEST_P(ManifestService, LinesReplacedAndIndexedOncePerBill) {
  q32::Failure f;
  ASSERT_TRUE(writeLines(db(), "M1", {line("1001"), line("1002")}, f)) << f.text();
  ASSERT_TRUE(writeLines(db(), "M1", {line("1002"), line("L900")}, f)) << f.text();
  EXPECT_EQ(rows("SELECT PRONUM,LINK FROM VXRLTL51 ORDER BY RECNO"), "1002|M1;L900|M1");
  // The index keeps every pro ever saved on the manifest, once each.
  EXPECT_EQ(rows("SELECT BILLNUMBER,MANIFEST FROM VXRLTLMN ORDER BY BILLNUMBER"), "1001|M1;1002|M1;L900|M1");
  std::vector<Line> back;
  ASSERT_TRUE(loadLines(db(), "M1", false, back, f));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].PRONUM, "L900");

  // Round 1 uses pro 3003 instead of 2003, so its clean run still adds a new index row instead of
  // finding every pro already indexed.
  allOrNothing({"VXRLTL51", "VXRLTLMN"}, [&](int round) {
    q32::Failure g;
    return writeLines(db(), "M1", {line("1001"), line("2002"), line(round ? "3003" : "2003")}, g);
  });
}

// Date and driver come from the header's ENTDATE and DRIVER. 1001's bill-to C1 has EDI214 '1' in
// VXREDI03, so DELSTATUS becomes 1.
TEST_P(ManifestService, DeliveryWritesDateDriverExceptionsAnd214) {
  Header m = manifest("M7");
  Line l = line("1001");
  l.FAILURE = "DMG";
  l.EXCEPTION = "1";
  q32::Failure f;
  Delivery d = deliverBill(db(), m, l, 0, f);
  ASSERT_EQ(d.outcome, Delivery::Outcome::Updated) << f.text();
  EXPECT_TRUE(d.ltl);
  EXPECT_EQ(d.billTo, "C1");
  EXPECT_EQ(
      rows("SELECT DELDATE,DRIVER,DELEXCCODE,EXEPTIONS,DELSTATUS FROM VXRLTL81 WHERE BILLNUMBER = '1001'"),
      "03/05/2026|D1|DMG|1|1");
  // A customer without 214s gets no delivery status.
  d = deliverBill(db(), m, line("1002"), 0, f);
  ASSERT_EQ(d.outcome, Delivery::Outcome::Updated) << f.text();
  EXPECT_EQ(rows("SELECT DELDATE,DRIVER,EXEPTIONS,DELSTATUS FROM VXRLTL81 WHERE BILLNUMBER = '1002'"),
            "03/05/2026|D1|0|");
  // Neither kind of bill: nothing written.
  EXPECT_EQ(deliverBill(db(), m, line("9999"), 0, f).outcome, Delivery::Outcome::NotABill);
}

// Only L900's action '3' row takes driver, date, failure code and manifest; its action '1' row
// stays blank. Pickup P77 leads through VXRLTL2 LINK '42' to VXRLTL1 row 42, which gets the date
// and the manifest reference.
TEST_P(ManifestService, DeliveryOfLogisticsBillMarksItsPickupDelivered) {
  Header m = manifest("M7");
  Line l = line("L900");
  l.FAILURE = "REF";
  exec({"INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM,FB) VALUES (5,'M7','L900','')"});
  q32::Failure f;
  // The 5 is the RECNO of the VXRLTL51 row inserted above, whose FB then reads '1'.
  Delivery d = deliverBill(db(), m, l, 5, f);
  ASSERT_EQ(d.outcome, Delivery::Outcome::Updated) << f.text();
  EXPECT_FALSE(d.ltl);
  EXPECT_EQ(rows("SELECT ACTION,DRIVER,ACTDELDATE,FAILURE,MANIFEST FROM VXRLOG84 ORDER BY RECNO"),
            "3|D1|03/05/2026|REF|M7;1||||");
  EXPECT_EQ(rows("SELECT DATE4,CONTACT4 FROM VXRLTL1 WHERE RECNO = 42"), "03/05/2026|M7");
  EXPECT_EQ(scalar("SELECT FB FROM VXRLTL51 WHERE RECNO = 5"), "1");
}

// Covers one LTL and one logistics bill, each against every table a delivery can write.
TEST_P(ManifestService, DeliveryOfOneBillIsAllOrNothing) {
  Header m = manifest("M7");
  exec({"INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM,FB) VALUES (5,'M7','1001','')",
        "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM,FB) VALUES (6,'M7','L900','')"});
  // VXRLTL81 and VXRLOG84 hold the bills, VXRLTL1 the pickup, and VXRLTL51 the line whose FB is
  // set.
  const std::vector<std::string> tables = {"VXRLTL81", "VXRLOG84", "VXRLTL1", "VXRLTL51"};
  Line ltlLine = line("1001");
  ltlLine.EXCEPTION = "1";
  allOrNothing(tables, [&](int round) {
    q32::Failure f;
    Header h = m;
    h.ENTDATE = round ? "03/06/2026" : "03/05/2026";  // each clean run changes the bill
    return deliverBill(db(), h, ltlLine, 5, f).outcome == Delivery::Outcome::Updated;
  });
  allOrNothing(tables, [&](int round) {
    q32::Failure f;
    Header h = m;
    h.ENTDATE = round ? "03/06/2026" : "03/05/2026";
    return deliverBill(db(), h, line("L900"), 6, f).outcome == Delivery::Outcome::Updated;
  });
}

// Expected: 9999 is not a bill and the pickup stop L900 keeps the FB it had. Only 1002 reaches the
// delivered callback, and L900's action '3' row gets no driver.
TEST_P(ManifestService, ManifestDeliveryGoesOnPastAFailedBill) {
  Header m = manifest("M7");
  std::vector<Line> lines = {line("1001"), line("1002"), line("9999"), line("L900")};
  lines[0].FAILURE = "DMG";
  lines[3].PICKUP = "1";  // a pickup stop is not delivered
  lines[3].FB = "1";
  // The first bill's last update fails: that bill is left whole, the next one is delivered.
  db().injectFault(q32::FaultPlan{0, "SET DELEXCCODE", Effect::FailStatement});
  std::vector<std::string> delivered;
  DeliveryQuestions ask;
  ask.delivered = [&](const Line& l, const Delivery&) { delivered.push_back(l.PRONUM); };
  deliverManifest(db(), m, lines, ask);
  db().clearFault();
  EXPECT_EQ(lines[0].FB, "0");
  EXPECT_EQ(lines[1].FB, "1");
  EXPECT_EQ(lines[2].FB, "0");
  EXPECT_EQ(lines[3].FB, "1");
  EXPECT_EQ(delivered, std::vector<std::string>{"1002"});
  EXPECT_EQ(rows("SELECT BILLNUMBER,DELDATE,DRIVER,DELEXCCODE FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "1001|||;1002|03/05/2026|D1|");
  EXPECT_EQ(rows("SELECT DRIVER FROM VXRLOG84 WHERE ACTION = '3'"), "");

  // A commit that fails leaves every bill as it was, and says so on every line.
  const std::string before = rows("SELECT BILLNUMBER,DELDATE,DRIVER FROM VXRLTL81 ORDER BY BILLNUMBER");
  m.ENTDATE = "03/06/2026";
  std::vector<Line> again = {line("1001"), line("1002")};
  db().injectFault(q32::FaultPlan{0, "COMMIT", Effect::FailStatement});
  EXPECT_FALSE(deliverManifest(db(), m, again, {}));
  db().clearFault();
  EXPECT_EQ(again[0].FB, "0");
  EXPECT_EQ(again[1].FB, "0");
  EXPECT_EQ(rows("SELECT BILLNUMBER,DELDATE,DRIVER FROM VXRLTL81 ORDER BY BILLNUMBER"), before);
}

// Blanking any one of the four fields gives kTripSheetRequired. A third trailer alone also meets
// the trailer rule.
TEST_P(ManifestService, TripSheetNeedsTractorDriverDepartTimeAndATrailer) {
  Header m = manifest("M7");
  EXPECT_EQ(tripSheetProblem(m), "");
  // A pointer to member lets one loop blank a different Header field on each pass.
  for (std::string Header::*field :
       {&Header::TRACTOR, &Header::DRIVER, &Header::ORIGTIME, &Header::TRAILER1}) {
    Header h = m;
    h.*field = "";
    EXPECT_EQ(tripSheetProblem(h), kTripSheetRequired);
  }
  Header third = m;
  third.TRAILER1 = "";
  third.TRAILER3 = "TR9";
  EXPECT_EQ(tripSheetProblem(third), "");
}

TEST_P(ManifestService, PayLineByHoursOrByMilesWithTrailerAdders) {
  struct Case {
    std::string driver, hours, miles, trailer2, trailer3, type, rate, amount;
  } cases[] = {
      {"D2", "8", "300", "", "", "3", "22.50", "180.00"},  // hours win over miles
      {"D1", "", "300", "", "", "0", "0.50", "150.00"},    // 0.40 + 0.10 linehaul
      {"D1", "", "300", "TR2", "", "0", "0.55", "165.00"},
      {"D1", "", "301", "TR2", "TR9", "0", "0.58", "174.58"},
      {"D1", "", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver + "/" + c.hours + "/" + c.miles + "/" + c.trailer2 + c.trailer3);
    Header m = manifest("M7");
    // The comma operator just runs the five assignments in order.
    m.DRIVER = c.driver, m.HOURS = c.hours, m.MILES = c.miles, m.TRAILER2 = c.trailer2,
    m.TRAILER3 = c.trailer3;
    PayLine p;
    q32::Failure f;
    ASSERT_TRUE(payLine(db(), m, p, f)) << f.text();
    EXPECT_EQ(p.type, c.type);
    if (c.type.empty()) continue;
    // The rate is normalised to two places before comparing, so only its value counts.
    EXPECT_EQ(q32::Decimal::numval(p.rate).format(2), c.rate);
    EXPECT_EQ(p.amount, c.amount);
  }
}

// VXRTR01 has no rows here, so the counter's 500 is the trip number. The load comes from terminal
// CLE: region MIDWEST via state OH in VXRTR34, phone and contact via VXRTR59A LINK '7'. Weight
// 1500+450+100 = 2050 and pieces 10. Pay is 100 miles × 0.50 = 50.00.
TEST_P(ManifestService, TripSheetOfDeliveryManifestWithStopsByConsigneeAndCity) {
  Header m = manifest("M7");
  m.MILES = "100";
  m.BEGHUB = "1000", m.ENDHUB = "1100", m.TOTHUB = "100";
  storeHeader(m);
  std::vector<Line> lines = {line("1001", "ACME TOOLS", "AKRON", "1500", "5"),
                             line("1002", "BOLT CO", "AKRON", "450", "4"),
                             line("9999", "ACME TOOLS", "AKRON", "100", "1")};
  q32::Failure f;
  auto trip = makeTripSheet(db(), m, lines, f);
  ASSERT_TRUE(trip) << f.text();
  EXPECT_EQ(*trip, "500");
  EXPECT_EQ(
      rows("SELECT PRONUMBER,BILLTYPE,WHOTOPAY,LOADNAME,LOADCITY,LOADREG,LOADPHONE,LOADCONT,LOAD,RPDATE,"
           "RPTIME1,RDDATE,RDTIME1,OWEIGHT,ONUMPIECES,TRACTOR,TDESCRIPT,DRIVER1,D1NAME,TRAILER1,T1DESCRIPT,"
           "PAYTYPE1,AMOUNT1,TOTAL1,ACCOUNTREP,BEGHUB,ENDHUB,TOTALHUB FROM VXRTR01"),
      "500|2|0|CLEVELAND "
      "TERMINAL|CLEVELAND|MIDWEST|216-555-0100|PAT|CLE|03/05/2026|0600|03/05/2026|1800|2050|"
      "10|T1|KENWORTH|D1|DAN DRIVER|TR1|53 DRY VAN|0|100|50.00|JS|1000|1100|100");
  // 1001 and 9999 share ACME TOOLS/AKRON and form stop 1: weight 1600, pieces 6, 1001's address
  // and its 100.00, and both pros as qualifiers. Each stop gets the 15.00 of VXRTR35's STOP row.
  EXPECT_EQ(rows("SELECT STOPNUM,NAME,CITY,ADDRESS1,WEIGHT,NUMPIECES,PAYAMT,BILLAMT,QUALIFY1,QUALIFY2,PRONUM,"
                 "REQDATE FROM VXRTR11 ORDER BY STOPNUM"),
            "1|ACME TOOLS|AKRON|1 MAIN ST|1600|6|15.00|100.00|1001|9999|500|03/05/2026;"
            "2|BOLT CO|AKRON||450|4|15.00|50.51|1002||500|03/05/2026");
  // The stored manifest is marked transferred and carries the trip number.
  EXPECT_EQ(rows("SELECT TRANSFERED,PRONUM FROM VXRLTL50"), "1|500");
}

// A manifest of type "L" writes the trip sheet but no stop rows, even with a line given.
TEST_P(ManifestService, LinehaulTripSheetHasNoStops) {
  Header m = manifest("M8", "L");
  storeHeader(m);
  q32::Failure f;
  ASSERT_TRUE(makeTripSheet(db(), m, {line("1001", "ACME TOOLS", "AKRON", "1500", "5")}, f)) << f.text();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR11"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR01"), "1");
}

// trips collects only numbers that a successful run returned.
TEST_P(ManifestService, TripSheetIsAllOrNothingAndItsNumberNeverReused) {
  Header m = manifest("M7");
  m.HOURS = "8";
  storeHeader(m);
  std::vector<Line> lines = {line("1001", "ACME TOOLS", "AKRON", "1500", "5"),
                             line("1002", "BOLT CO", "AKRON", "450", "4")};
  std::vector<std::string> trips;
  allOrNothing({"VXRTR01", "VXRTR11", "VXRLTL50"}, [&](int) {
    q32::Failure f;
    auto trip = makeTripSheet(db(), m, lines, f);
    if (trip) trips.push_back(*trip);
    return trip.has_value();
  });
  // One clean run per round leaves exactly two numbers, and they differ, so a rolled-back claim is
  // never handed out again.
  ASSERT_EQ(trips.size(), 2u);
  EXPECT_NE(trips[0], trips[1]);
}

// M1 and M2 are dated on or before 03/02/2026, and M3 after it.
TEST_P(ManifestService, HistoryMovesEachManifestWhole) {
  exec({"INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE) VALUES (1,'M1',{03/01/2026})",
        "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE) VALUES (2,'M2',{03/02/2026})",
        "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE) VALUES (3,'M3',{03/09/2026})",
        "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (1,'M1','1001')",
        "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (2,'M1','1002')",
        "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (3,'M3','1003')"});
  std::vector<std::string> refs;
  q32::Failure f;
  ASSERT_TRUE(manifestsThrough(db(), "03/02/2026", refs, f)) << f.text();
  EXPECT_EQ(refs, (std::vector<std::string>{"M1", "M2"}));
  // M1 moves with its two lines, then M3 with its one. M2 never moves, and VXRLTL51 ends empty.
  allOrNothing({"VXRLTL50", "VXRLTL51", "VXRLTL52", "VXRLTL53"}, [&](int round) {
    q32::Failure g;
    return moveToHistory(db(), round ? "M3" : "M1", g);
  });
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL50 ORDER BY RECNO"), "M2");
  EXPECT_EQ(rows("SELECT REFERENCE,ENTDATE FROM VXRLTL52 ORDER BY RECNO"), "M1|03/01/2026;M3|03/09/2026");
  EXPECT_EQ(rows("SELECT LINK,PRONUM FROM VXRLTL53 ORDER BY RECNO"), "M1|1001;M1|1002;M3|1003");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51"), "0");
}

// Covers the default criteria, a pro with and without history, a date range with a driver, all
// types turned off, and a quoted pro.
TEST_P(ManifestService, SearchByCriteriaTypesAndHistory) {
  exec(
      {"INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
       "(1,'M1',{03/01/2026},'D','D1','T1')",
       "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
       "(2,'M2',{03/02/2026},'L','D1','T1')",
       "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
       "(3,'M3',{03/03/2026},'C','D2','T1')",
       "INSERT INTO VXRLTL52 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER) VALUES "
       "(4,'H1',{02/01/2026},'D','D1')",
       "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (1,'M1','1001')",
       "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (2,'M1','1002')",
       "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (3,'M2','1001')",
       "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (4,'M3','1003')",
       "INSERT INTO VXRLTL53 (RECNO,LINK,PRONUM) VALUES (5,'H1','1001')"});
  // Joins the references with commas and marks rows from history with "(h)".
  auto found = [&](SearchCriteria c) {
    std::vector<SearchRow> rows;
    q32::Failure f;
    EXPECT_TRUE(searchManifests(db(), c, rows, f)) << f.text();
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : ",") + r.REFERENCE + (r.history ? "(h)" : "");
    return s;
  };
  SearchCriteria all;
  // The defaults take all three manifest types, D, L and C.
  EXPECT_EQ(found(all), "M1,M2,M3");  // M1 has two lines, listed once
  SearchCriteria pro;
  pro.pro = "1001";
  EXPECT_EQ(found(pro), "M1,M2");
  pro.history = true;
  EXPECT_EQ(found(pro), "M1,M2,H1(h)");
  SearchCriteria dated;
  dated.dateFrom = "03/02/2026";
  dated.dateTo = "03/03/2026";
  dated.driver = "D1";
  // M3 is within the dates but has driver D2, and M1 falls before the range.
  EXPECT_EQ(found(dated), "M2");
  SearchCriteria none;
  none.delivery = none.lineHaul = none.dockCheck = false;
  none.history = true;
  // With every type turned off, nothing is found even with history on.
  EXPECT_EQ(found(none), "");
  SearchCriteria quoted;
  quoted.pro = "1001' OR '1'='1";
  // A pro holding quotes matches no manifest instead of widening the search.
  EXPECT_EQ(found(quoted), "");
}

// Makes the fixture's tests run once for each engine that the macro lists.
LTL_ENGINES(ManifestService);

}  // namespace
