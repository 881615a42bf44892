// The customer unit-rate screen: one table per customer and unit, lanes with cities that keep their
// record numbers, the price ladder written at once, the fuel flags and steps shared by all unit
// types of a customer, the screen opened for one customer, and its writes all-or-nothing.
#include <gtest/gtest.h>

#include "ltl/host/exports.h"
#include "ltl/host/launchers.h"
#include "ltl/rating/ratetable.h"
#include "os/controls.h"
#include "q32015/comment.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
namespace btn = os::btn;
namespace rt = ltl::ratetable;

// Drives the customer unit-rate screen through os::Driver and checks what it stores through rows()
// and scalar(). SetUp seeds two customers, one point and two unit types, returning early when the
// base fixture skipped. Each test opens the screen through openEmpty() before any other helper
// touches it. The helpers fill the screen's pages the way a user would: page 0 holds lanes, page 1
// the ladder and page 2 the fuel settings. column() reads a grid back as one ";"-joined string, so
// a whole column can be compared in one assertion.
class UnitRates : public ltltest::ScreenTest {
 protected:
  // ACME has city, state and zip so a point lookup can fill the lane; BETA has only a name; DOCK9
  // is the destination point, and PALLET and CARTON are the unit types the tests enter.
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    exec(
        {"INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('ACME','Acme Freight','Cleveland','OH','44103',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('BETA','Beta Mills',2)",
         "INSERT INTO VXRTR59 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('DOCK9','Dock Nine','Erie','PA','16501',1)",
         "INSERT INTO VXRLTL79 (REFERENCE,DESCRIPT,RECNO) VALUES ('PALLET','Pallets',1)",
         "INSERT INTO VXRLTL79 (REFERENCE,DESCRIPT,RECNO) VALUES ('CARTON','Cartons',2)"});
  }

  // EXPECT rather than ASSERT, so a failed launch is reported but the test still gets the active
  // window to drive.
  os::Driver openEmpty() {
    EXPECT_EQ(ltl::launch("CreateCustRating3", host), 1);
    return os::Driver::active();
  }
  // Leaving with Enter runs the field's leave handling, such as filling Name from Customer, which
  // typing alone does not do.
  static void enter(os::Driver& w, int id, const std::string& text) {
    w.type(id, text);
    w.leave(id, os::Key::Enter);
  }
  static void page(os::Driver& w, int n) { w.selectTab(rt::Pages, n); }
  // Fields are typed on page 0 in the order given, then LaneAccept adds the lane; the outcome is
  // left to the caller to check.
  static void addLane(os::Driver& w, const std::vector<std::pair<int, std::string>>& fields) {
    page(w, 0);
    for (const auto& [id, text] : fields) w.type(id, text);
    w.press(rt::LaneAccept);
  }
  // Each step goes through page 1 and LadderAccept, which writes it to the database at once when a
  // lane is chosen.
  static void addStep(os::Driver& w, const std::string& units, const std::string& amount) {
    page(w, 1);
    w.type(rt::NumUnits, units);
    w.type(rt::RateAmt, amount);
    w.press(rt::LadderAccept);
  }
  // For a ladder whose column 1 holds 1, 10 and 20 this gives "1;10;20"; a grid with no rows gives
  // an empty string.
  static std::string column(os::Driver& w, int grid, int col) {
    auto g = w.grid(grid);
    std::string out;
    for (int r = 0; r < g.rows(); ++r) out += (r ? ";" : "") + g.cell(r, col);
    return out;
  }
};

TEST_P(UnitRates, OneTablePerCustomerAndUnit) {
  os::Driver w = openEmpty();
  EXPECT_EQ(w.caption(), "Customer Rating");
  // The box is expected before Accept, since no customer has been entered yet.
  desk.expectBox("Customer is Required", "Missing Data");
  w.press(btn::Accept);
  enter(w, rt::Customer, "ACME");
  EXPECT_EQ(w.text(rt::Name), "Acme Freight");
  desk.expectBox("Unit is Required", "Missing Data");
  w.press(btn::Accept);
  // After the missing-unit box, focus lands on Unit so the user can fill it.
  EXPECT_EQ(w.focusId(), rt::Unit);

  enter(w, rt::Unit, "PALLET");
  w.type(rt::MinChg, "45");
  w.press(btn::Accept);
  EXPECT_EQ(w.text(rt::Customer), "ACME") << "a new table stays on screen";
  EXPECT_TRUE(w.enabled(btn::Delete));
  EXPECT_EQ(w.items(rt::UnitList), std::vector<std::string>{"PALLET"});
  // Saving a new table adds a history row whose column 3 reads "Entered".
  EXPECT_EQ(w.grid(rt::History).cell(0, 3), "Entered");

  // Another unit type of the same customer is a table of its own.
  enter(w, rt::Unit, "CARTON");
  // Delete is off because CARTON has no stored table for ACME yet.
  EXPECT_FALSE(w.enabled(btn::Delete));
  w.type(rt::MinChg, "30");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE,DEFUNIT,MINCHG FROM VXRLTL75 ORDER BY DEFUNIT"),
            "ACME|CARTON|30;ACME|PALLET|45");
  EXPECT_EQ(w.items(rt::UnitList), (std::vector<std::string>{"CARTON", "PALLET"}));
  // The history reference joins customer and unit with "*", one row per table in the order they
  // were saved.
  EXPECT_EQ(rows("SELECT REFERENCE,EDITTYPE FROM VXRLT79 ORDER BY RECNO"), "ACME*PALLET|N;ACME*CARTON|N");

  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "cartons banded");
    d.press(os::IdOk);
  });
  w.press(btn::Comments);
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL78"), "ACME*CARTON|cartons banded");

  // Choosing from the list shows that table; the customer alone shows its first unit type.
  w.choose(rt::UnitList, "PALLET");
  EXPECT_EQ(w.text(rt::MinChg), "45");
  w.press(btn::New);
  enter(w, rt::Customer, "ACME");
  EXPECT_EQ(w.text(rt::Unit), "CARTON");
  EXPECT_EQ(w.text(rt::MinChg), "30");

  // A second PALLET table for ACME is refused.
  w.type(rt::Unit, "PALLET");
  // PALLET already has a table for ACME, so Accept shows the duplication box and the count below
  // stays at 2.
  desk.expectBox("Customer/Unit Must Be Unique", "Duplication");
  w.press(btn::Accept);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL75"), "2");
}

TEST_P(UnitRates, LanesKeepTheirNumbersAndTheLadderStaysAttached) {
  os::Driver w = openEmpty();
  enter(w, rt::Customer, "ACME");
  enter(w, rt::Unit, "PALLET");
  w.type(rt::OrgCity, "Cleveland");
  // The two lines of the message are separated by a carriage return.
  desk.expectBox("Destination is required\rPoint, City, Zipcode or State", "Missing Data");
  w.press(rt::LaneAccept);
  w.type(rt::OrgCity, "");
  w.type(rt::DestSt, "PA");
  desk.expectBox("Origin is required\rPoint, City, Zipcode or State", "Missing Data");
  w.press(rt::LaneAccept);
  w.type(rt::OrgCity, "Cleveland");
  // An origin city and a destination state are enough for a lane.
  w.press(rt::LaneAccept);
  // A point brings its city, zip and state.
  w.type(rt::OrgPnt, "ACME");
  w.leave(rt::OrgPnt);
  EXPECT_EQ(w.text(rt::OrgCity), "Cleveland");
  EXPECT_EQ(w.text(rt::OrgZip), "44103");
  w.press(rt::DestSource);
  w.type(rt::DestPnt, "DOCK9");
  w.leave(rt::DestPnt);
  EXPECT_EQ(w.text(rt::DestCity), "Erie");
  w.type(rt::LaneMin, "80");
  w.press(rt::LaneAccept);
  // Column 11 of the lane grid holds each lane's record number, kept to compare after Accept.
  const std::string laneRecnos = column(w, rt::Lanes, 11);
  EXPECT_EQ(w.grid(rt::Lanes).rows(), 2);

  // Without a chosen lane the ladder writes nothing.
  int beeps = desk.beepCount();
  addStep(w, "5", "1.00");
  EXPECT_EQ(desk.beepCount(), beeps + 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRUNIT"), "0");
  w.type(rt::NumUnits, "");
  w.type(rt::RateAmt, "");

  page(w, 0);
  w.press(btn::Accept);
  EXPECT_EQ(
      rows("SELECT REFERENCE,ORGPNT,ORGCITY,ORGZIP,DESTPNT,DESTCITY,DESTST,DISCOUNT,MINCHG,ORGSRCH,DESTSRCH "
           "FROM VXRLTL76 ORDER BY RECNO"),
      "ACME*PALLET||Cleveland||||PA|||C|C;ACME*PALLET|ACME|Cleveland|44103|DOCK9|Erie|PA||80|C|S");
  // The numbers shown before Accept must match the stored ones, or ladders written against them
  // would point at nothing.
  EXPECT_EQ(column(w, rt::Lanes, 11), laneRecnos) << "numbers given at Accept are the stored ones";

  // The ladder of the second lane, written as each step is accepted, shown by number of units.
  page(w, 0);
  w.grid(rt::Lanes).click(1, 0);
  // Clicking a lane loads it, and the lane button changes to Update.
  EXPECT_EQ(w.text(rt::LaneAccept), "Update");
  page(w, 1);
  desk.expectBox("Number of Units is Required", "Missing Data");
  w.press(rt::LadderAccept);
  // A letter O in place of a zero, so the value is not a number.
  w.type(rt::NumUnits, "1O");
  desk.expectBox("Number of Units Must Be a Number", "Invalid Data");
  w.press(rt::LadderAccept);
  w.type(rt::RateUnit, "PALLET");
  addStep(w, "10", "2.50");
  addStep(w, "1", "3.00");
  addStep(w, "20", "2.00");
  // Steps entered as 10, 1, 20 are shown sorted by units.
  EXPECT_EQ(column(w, rt::Ladder, 1), "1;10;20");
  EXPECT_EQ(rows("SELECT RATEAMT FROM VXRUNIT ORDER BY NUMUNITS"), "3.00;2.50;2.00");
  // The typed RateUnit is stored with the step.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRUNIT WHERE NUMUNITS = 10 AND RATEUNIT = 'PALLET'"), "1");
  const std::string lane = w.grid(rt::Lanes).cell(1, 11);
  // Every step carries the record number of the lane it was written under.
  EXPECT_EQ(rows("SELECT DISTINCT REFERENCE,ITEMRECNO FROM VXRUNIT"), "ACME|" + lane);

  // A changed step keeps its record number; a deleted one is gone at once.
  w.grid(rt::Ladder).click(1, 0);
  EXPECT_EQ(w.text(rt::NumUnits), "10");
  const std::string step = scalar("SELECT RECNO FROM VXRUNIT WHERE RATEAMT = '2.50'");
  w.type(rt::RateAmt, "2.40");
  w.press(rt::LadderAccept);
  EXPECT_EQ(scalar("SELECT RECNO FROM VXRUNIT WHERE RATEAMT = '2.40'"), step);
  w.grid(rt::Ladder).click(2, 0);
  w.press(rt::LadderDelete);
  EXPECT_EQ(rows("SELECT RATEAMT FROM VXRUNIT ORDER BY NUMUNITS"), "3.00;2.40");

  // Editing the lane and saving keeps its number, so its ladder stays attached; read back it shows.
  page(w, 0);
  w.type(rt::LaneMax, "500");
  w.press(rt::LaneAccept);
  w.press(btn::Accept);
  EXPECT_EQ(scalar("SELECT MAXCHRG FROM VXRLTL76 WHERE RECNO = " + lane), "500");
  w.press(btn::New);
  enter(w, rt::Customer, "ACME");
  w.grid(rt::Lanes).click(1, 0);
  EXPECT_EQ(column(w, rt::Ladder, 1), "1;10");
  EXPECT_EQ(column(w, rt::Ladder, 2), "3.00;2.40");
}

TEST_P(UnitRates, FuelFlagsAndStepsBelongToTheCustomer) {
  // Both ACME tables and the BETA table start with both flags off; ACME has one fuel step of its
  // own.
  exec(
      {"INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,PAYFSC,FSCMONTH,RECNO) VALUES "
       "('ACME','Acme','PALLET','0','0',1)",
       "INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,PAYFSC,FSCMONTH,RECNO) VALUES "
       "('ACME','Acme','CARTON','0','0',2)",
       "INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,PAYFSC,FSCMONTH,RECNO) VALUES "
       "('BETA','Beta','PALLET','0','0',3)",
       "INSERT INTO VXRLTL77 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME','3.00','12','9',1)"});
  os::Driver w = openEmpty();
  enter(w, rt::Customer, "ACME");
  // With only the customer given, CARTON is the table shown.
  EXPECT_EQ(w.text(rt::Unit), "CARTON");
  // FscMonth stays disabled until PayFsc is ticked.
  EXPECT_FALSE(w.enabled(rt::FscMonth));
  page(w, 2);
  w.tick(rt::PayFsc);
  EXPECT_TRUE(w.enabled(rt::FscMonth));
  w.tick(rt::FscMonth);
  w.type(rt::Price, "4.00");
  w.type(rt::Fsc, "15");
  w.press(rt::FuelAccept);
  w.press(btn::Accept);
  // The flags reach both ACME tables and leave BETA's untouched.
  EXPECT_EQ(rows("SELECT REFERENCE,DEFUNIT,PAYFSC,FSCMONTH FROM VXRLTL75 ORDER BY RECNO"),
            "ACME|PALLET|1|1;ACME|CARTON|1|1;BETA|PALLET|0|0");
  EXPECT_EQ(rows("SELECT REFERENCE,PRICE,FSC FROM VXRLTL77 ORDER BY PRICE"), "ACME|3.00|12;ACME|4.00|15");

  // The other unit type shows the same steps and flags; a new one starts with them.
  w.choose(rt::UnitList, "PALLET");
  EXPECT_EQ(w.text(rt::Unit), "PALLET");
  EXPECT_TRUE(w.checked(rt::FscMonth));
  EXPECT_EQ(w.grid(rt::FuelSteps).rows(), 2);
  enter(w, rt::Unit, "DRUM");
  EXPECT_FALSE(w.enabled(btn::Delete));
  EXPECT_TRUE(w.checked(rt::PayFsc));
  EXPECT_EQ(w.grid(rt::FuelSteps).rows(), 2);
  page(w, 2);
  w.untick(rt::FscMonth);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT DEFUNIT,PAYFSC,FSCMONTH FROM VXRLTL75 WHERE REFERENCE = 'ACME' ORDER BY DEFUNIT"),
            "CARTON|1|0;DRUM|1|0;PALLET|1|0");
  // DRUM's save shares ACME's two steps rather than copying them.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL77"), "2") << "the customer's steps are kept once";

  // Delete takes the header only.
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  // The DRUM table is the one shown, so deleting it leaves ACME's other two tables and the fuel
  // steps.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL75 WHERE REFERENCE = 'ACME'"), "2");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL77"), "2");
}

TEST_P(UnitRates, FindAndTheScreenOpenedForOneCustomer) {
  exec(
      {"INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,MINCHG,RECNO) VALUES ('ACME','Acme "
       "Freight','PALLET','45',1)",
       "INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,MINCHG,RECNO) VALUES ('BETA','Beta "
       "Mills','CARTON','60',2)"});
  // Counts calls to UpdateCustRate made through Q32TR2.DLL.
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustRate"});
  os::Driver w = openEmpty();
  desk.expectDialog("Customer Rating", [](os::Driver& d) {
    EXPECT_EQ(d.grid(105).heading(2), "Unit");
    d.type(101, "BETA");
    d.press(os::IdOk);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(rt::Unit), "CARTON");
  EXPECT_EQ(w.text(rt::MinChg), "60");
  w.press(btn::Accept);
  // Saving the screen opened from the menu makes no call to UpdateCustRate.
  EXPECT_EQ(calls("UpdateCustRate"), 0) << "the menu's screen is for no customer in particular";

  // Opens the screen for ACME alone; a save from that screen makes one UpdateCustRate call.
  EXPECT_EQ(CreateUnitCustRatingWithCust(host, "ACME"), 1);
  os::Driver one = os::Driver::find("CME");
  EXPECT_EQ(one.text(rt::Unit), "PALLET");
  EXPECT_EQ(one.text(rt::MinChg), "45");
  one.type(rt::MinChg, "50");
  one.press(btn::Accept);
  EXPECT_EQ(calls("UpdateCustRate"), 1);
  EXPECT_EQ(rows("SELECT MINCHG FROM VXRLTL75 WHERE REFERENCE = 'ACME'"), "50");
}

TEST_P(UnitRates, WritesAreAllOrNothing) {
  exec(
      {"INSERT INTO VXRLTL75 (REFERENCE,NAME,DEFUNIT,PAYFSC,FSCMONTH,RECNO) "
       "VALUES ('ACME','Acme Freight','CARTON','0','0',1)",
       "INSERT INTO VXRLTL77 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME','3.00','12','',1)"});
  // Failure boxes raised by injected faults are answered OK, so the run never waits on them.
  desk.alwaysAnswer("", "Sql Failure", Answer::Ok);
  desk.alwaysAnswer("", "SQL Error", Answer::Ok);
  using Effect = q32::FaultPlan::Effect;
  // True only if every box shown during the action is the "Changes" prompt, so the save reports no
  // failure while it succeeds.
  auto noFailureShown = [&](const std::function<void()>& action) {
    size_t before = desk.boxes().size();
    action();
    for (size_t i = before; i < desk.boxes().size(); ++i)
      if (desk.boxes()[i].caption != "Changes") return false;
    return true;
  };
  int round = 0;
  // Each fault kind gets its own round and its own unit, so the second round's new table is not a
  // duplicate of the first.
  for (auto effect : {Effect::FailStatement, Effect::DropConnection}) {
    SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
    const std::string unit = round++ ? "DRUM" : "PALLET";
    // A new unit type with a lane and a fuel step: header, lanes, the customer's fuel steps, the
    // history row and the flags of the customer's other table, together.
    os::Driver w = openEmpty();
    enter(w, rt::Customer, "ACME");
    enter(w, rt::Unit, unit);
    page(w, 2);
    w.tick(rt::PayFsc);
    addLane(w, {{rt::OrgCity, "Toledo"}, {rt::DestSt, "MI"}});
    page(w, 2);
    w.type(rt::Price, "4.00");
    w.type(rt::Fsc, "15");
    w.press(rt::FuelAccept);
    auto saveByNew = [&] {
      return noFailureShown([&] {
        desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
        w.press(btn::New);
      });
    };
    // Saving by New must write all four tables or none, under the fault kind of this round; the
    // helper's returned count must exceed 5.
    EXPECT_GT(
        ltltest::expectAllOrNothing(db(), {"VXRLTL75", "VXRLTL76", "VXRLTL77", "VXRLT79"}, saveByNew, effect),
        5);
    // The flag ticked for the new unit also reached ACME's CARTON table.
    EXPECT_EQ(rows("SELECT PAYFSC FROM VXRLTL75 WHERE DEFUNIT = 'CARTON'"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL76 WHERE REFERENCE = 'ACME*" + unit + "'"), "1");

    // The ladder: a new step, then a changed one (deleted and written again under its number).
    enter(w, rt::Customer, "ACME");
    w.choose(rt::UnitList, unit);
    page(w, 0);
    w.grid(rt::Lanes).click(0, 0);
    page(w, 1);
    w.type(rt::NumUnits, "10");
    w.type(rt::RateAmt, "2.50");
    EXPECT_GT(
        ltltest::expectAllOrNothing(
            db(), {"VXRUNIT"}, [&] { return noFailureShown([&] { w.press(rt::LadderAccept); }); }, effect),
        1);
    // Changing the step rewrites it under its number, so the rewrite as a whole must also be
    // all-or-nothing.
    w.grid(rt::Ladder).click(0, 0);
    w.type(rt::RateAmt, "2.25");
    EXPECT_GT(
        ltltest::expectAllOrNothing(
            db(), {"VXRUNIT"}, [&] { return noFailureShown([&] { w.press(rt::LadderAccept); }); }, effect),
        2);
    EXPECT_EQ(rows("SELECT RATEAMT FROM VXRUNIT WHERE ITEMRECNO = '" + w.grid(rt::Lanes).cell(0, 11) + "'"),
              "2.25");
    // Answering No discards the screen's edits, so nothing more is written before the next round.
    desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
    w.close();
  }
}

// Trailing zeros after the point and the point itself are dropped, while zeros of a whole number
// stay; record-number cells lose ".0", and an empty cell stays empty.
TEST(StoredNumbers, ShownAsEntered) {
  EXPECT_EQ(ltl::plainNumber("10.0000"), "10");
  EXPECT_EQ(ltl::plainNumber("1.5000"), "1.5");
  EXPECT_EQ(ltl::plainNumber("20"), "20");
  EXPECT_EQ(ltl::plainNumber("100"), "100");
  EXPECT_EQ(ltl::recnoCell("12.0"), "12");
  EXPECT_EQ(ltl::recnoCell(""), "");
}

// Instantiates the TEST_P cases above for each engine the macro names.
LTL_ENGINES(UnitRates);

}  // namespace
