// The customer class-rate screen: the header's checks in order, lanes and fuel steps through their
// editors, stored and read back, point sources and the rate line description, Find/Delete/New, the
// screen opened for one customer, and the save proved all-or-nothing.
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

constexpr const char* kInvalidClass =
    "Valid Entries :\n50,55,60,65,70,77.5,\n85,92.5,100,110,125,\n150,175,200,250,300,\n400 and 500";

int classField(const std::string& freightClass) {
  const auto& c = ltl::freightClasses();
  return rt::FirstClass + static_cast<int>(std::find(c.begin(), c.end(), freightClass) - c.begin());
}

class ClassRates : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    exec(
        {"INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('ACME','Acme Freight','Cleveland','OH','44103',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('BETA','Beta Mills','Dayton','OH','45402',2)",
         "INSERT INTO VXRTR59 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('DOCK9','Dock Nine','Erie','PA','16501',1)",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2023','11',1)",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2024','06',2)"});
  }

  // The plain launcher, as the menu calls it.
  os::Driver openEmpty() {
    EXPECT_EQ(ltl::launch("CreateCustRating2", host), 1);
    return os::Driver::active();
  }

  static void page(os::Driver& w, int n) { w.selectTab(rt::Pages, n); }
  // A lane typed into the editor and accepted.
  static void addLane(os::Driver& w, const std::vector<std::pair<int, std::string>>& fields) {
    page(w, 0);
    for (const auto& [id, text] : fields) w.type(id, text);
    w.press(rt::LaneAccept);
  }
  static void addFuel(os::Driver& w, const std::string& price, const std::string& fsc,
                      const std::string& tr) {
    page(w, 1);
    w.type(rt::Price, price);
    w.type(rt::Fsc, fsc);
    w.type(rt::TrFsc, tr);
    w.press(rt::FuelAccept);
  }
  static std::string gridRows(os::Driver& w, int id, int columns) {
    auto g = w.grid(id);
    std::string out;
    for (int r = 0; r < g.rows(); ++r) {
      out += r ? ";" : "";
      for (int c = 0; c < columns; ++c) out += (c ? "|" : "") + g.cell(r, c);
    }
    return out;
  }
  static const char* lanesQuery() {
    return "SELECT ORGPNT,ORGZIP,ORGST,DESTPNT,DESTZIP,DESTST,DISCOUNT,MINCHG,MAXCHRG,ORGSRCH,DESTSRCH "
           "FROM VXRLTL71 WHERE REFERENCE = 'ACME' ORDER BY RECNO";
  }
};

TEST_P(ClassRates, HeaderChecksInOrderWithTheirTexts) {
  exec({"INSERT INTO VXRLTL70 (REFERENCE,NAME,RECNO) VALUES ('BETA','Beta Mills',7)",
        "INSERT INTO VXRLTL70 (REFERENCE,NAME,RECNO) VALUES ('OMEGA','Omega',8)"});
  os::Driver w = openEmpty();
  EXPECT_EQ(w.caption(), "Customer Rating");
  EXPECT_EQ(w.items(rt::Tariff), (std::vector<std::string>{"MARS CURRENT", "MARS 2024 06", "MARS 2023 11"}));
  EXPECT_EQ(w.selection(rt::Tariff), 0);
  EXPECT_EQ(w.text(classField("77.5")), "77.5") << "empty classes show their own class";

  desk.expectBox("Customer is Required", "Missing Data");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), rt::Customer);

  // A customer that has a table loads it; changing its reference to another table's is refused.
  w.type(rt::Customer, "BETA");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::Name), "Beta Mills");
  EXPECT_TRUE(w.enabled(btn::Delete));
  w.type(rt::Customer, "OMEGA");
  w.type(classField("92.5"), "92");
  desk.expectBox("Customer Must Be Unique", "Duplication");
  w.press(btn::Accept);

  // A new table: the classes are checked in class order, the first wrong one is named.
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.press(btn::New);
  w.type(rt::Customer, "ACME");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::Name), "Acme Freight");
  EXPECT_FALSE(w.enabled(btn::Delete)) << "a new table";
  struct Case {
    const char* freightClass;
    const char* value;
    bool ok;
  } cases[] = {{"92.5", "92", false}, {"77.5", "77", false}, {"55", "Y", true},   {"60", "P", true},
               {"85", "", true},      {"500", "77.5", true}, {"50", "5O", false}, {"110", " 100 ", true}};
  for (const auto& c : cases) w.type(classField(c.freightClass), c.value);
  w.type(classField("300"), "3000");
  for (const char* wrong : {"50", "77.5", "92.5", "300"}) {
    SCOPED_TRACE(wrong);
    desk.expectBox(kInvalidClass, "Invalid Class");
    w.press(btn::Accept);
    EXPECT_EQ(w.focusId(), classField(wrong));
    w.type(classField(wrong), "");
  }
  // Lanes need both ends: a point, a zip or a state each.
  w.type(rt::OrgSt, "OH");
  desk.expectBox("Destination is required\rPoint, Zipcode or State", "Missing Data");
  w.press(rt::LaneAccept);
  EXPECT_EQ(w.focusId(), rt::DestPnt);
  w.type(rt::OrgSt, "");
  w.type(rt::DestZip, "441");
  desk.expectBox("Origin is required\rPoint, Zipcode or State", "Missing Data");
  w.press(rt::LaneAccept);
  EXPECT_EQ(w.focusId(), rt::OrgPnt);
  w.type(rt::OrgSt, "OH");
  w.press(rt::LaneAccept);
  EXPECT_EQ(w.grid(rt::Lanes).rows(), 1);
  // Fuel steps need a price and an FSC.
  page(w, 1);
  w.type(rt::TrFsc, "2");
  desk.expectBox("Price is Required", "Missing Data");
  w.press(rt::FuelAccept);
  w.type(rt::Price, "3.10");
  desk.expectBox("FSC is Required", "Missing Data");
  w.press(rt::FuelAccept);

  w.type(rt::Fsc, "12");
  w.press(btn::Accept);  // the fuel step still in its editor is stored with the table
  EXPECT_EQ(rows("SELECT REFERENCE,NAME,CLASS50,CLASS55,CLASS60,CLASS77,CLASS85,CLASS92,CLASS110,CLASS300,"
                 "CLASS500,TARIFF FROM VXRLTL70 WHERE REFERENCE = 'ACME'"),
            "ACME|Acme Freight|50|Y|P|77.5|85|92.5|100|300|77.5|MARS CURRENT");
  EXPECT_EQ(rows("SELECT ORGST,DESTZIP FROM VXRLTL71 WHERE REFERENCE = 'ACME'"), "OH|441");
  EXPECT_EQ(rows("SELECT PRICE,FSC,TRFSC FROM VXRLTL72 WHERE REFERENCE = 'ACME'"), "3.10|12|2");
  EXPECT_EQ(w.text(rt::Customer), "") << "a new table leaves the form ready for the next customer";
  EXPECT_EQ(w.grid(rt::Lanes).rows(), 0);
}

TEST_P(ClassRates, LanesFuelStepsAndHistoryStoredAndReadBack) {
  os::Driver w = openEmpty();
  w.type(rt::Customer, "ACME");
  w.leave(rt::Customer, os::Key::Enter);
  w.choose(rt::Tariff, "MARS 2024 06");
  w.type(rt::GlobDisc, "55");
  page(w, 1);
  w.tick(rt::PayFsc);
  // With the override on, Tab goes on to the first price; past an empty price, to the lanes.
  w.leave(rt::PayFsc, os::Key::Tab);
  EXPECT_EQ(w.focusId(), rt::Price);
  w.leave(rt::Price, os::Key::Tab);
  EXPECT_EQ(w.focusId(), rt::OrgPnt);
  EXPECT_TRUE(w.visible(rt::OrgPnt));
  addLane(w, {{rt::OrgZip, "441"}, {rt::DestSt, "PA"}, {rt::Discount, "60"}, {rt::LaneMin, "95"}});
  addLane(w, {{rt::OrgSt, "OH"}, {rt::DestSt, "MI"}, {rt::LaneMax, "900"}});
  addLane(w, {{rt::OrgZip, "430"}, {rt::DestZip, "152"}, {rt::Discount, "62"}});
  addFuel(w, "2.50", "10", "8");
  addFuel(w, "10.00", "30", "25");
  addFuel(w, "3.00", "12", "9");
  w.press(btn::Accept);
  EXPECT_EQ(rows(lanesQuery()), "|441||||PA|60|95||C|C;||OH|||MI|||900|C|C;|430|||152||62|||C|C");
  EXPECT_EQ(rows("SELECT GLOBDISC,PAYFSC,FSCMONTH,TARIFF FROM VXRLTL70"), "55|1|0|MARS 2024 06");
  EXPECT_EQ(rows("SELECT EDITUSER,EDITTYPE FROM VXRLTL74 WHERE REFERENCE = 'ACME'"), "clerk|N");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL74 WHERE EDITDATE IS NULL OR EDITTIME = ''"), "0");

  // Read back: lanes in their order, fuel steps by price as the database orders the text.
  w.type(rt::Customer, "ACME");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::Tariff), "MARS 2024 06");
  EXPECT_TRUE(w.checked(rt::PayFsc));
  EXPECT_TRUE(w.enabled(rt::FscMonth));
  EXPECT_EQ(gridRows(w, rt::Lanes, 3), "|441|;||OH;|430|");
  EXPECT_EQ(gridRows(w, rt::FuelSteps, 3),
            rows("SELECT PRICE,FSC,TRFSC FROM VXRLTL72 WHERE REFERENCE = 'ACME' ORDER BY PRICE DESC"));
  EXPECT_EQ(w.grid(rt::History).cell(0, 3), "Entered");

  // Choosing a lane puts it into the editor; Update replaces it in place, Delete takes one away.
  page(w, 0);
  w.grid(rt::Lanes).click(1, 0);
  EXPECT_EQ(w.text(rt::OrgSt), "OH");
  EXPECT_EQ(w.text(rt::LaneAccept), "Update");
  EXPECT_TRUE(w.enabled(rt::LaneDelete));
  w.type(rt::LaneMax, "950");
  w.press(rt::LaneAccept);
  EXPECT_EQ(w.text(rt::LaneAccept), "Accept");
  EXPECT_FALSE(w.enabled(rt::LaneDelete));
  EXPECT_EQ(w.text(rt::OrgSt), "");
  w.grid(rt::Lanes).click(0, 0);
  w.press(rt::LaneDelete);
  const std::string top = w.grid(rt::FuelSteps).cell(0, 0);
  page(w, 1);
  w.grid(rt::FuelSteps).click(0, 0);
  EXPECT_EQ(w.text(rt::Price), top);
  w.type(rt::Fsc, "31");  // left in the editor: applied by the save
  w.untick(rt::PayFsc);
  EXPECT_FALSE(w.enabled(rt::FscMonth));
  w.press(btn::Accept);
  EXPECT_EQ(rows(lanesQuery()), "||OH|||MI|||950|C|C;|430|||152||62|||C|C");
  EXPECT_EQ(rows("SELECT FSC FROM VXRLTL72 WHERE PRICE = '" + top + "'"), "31");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL72"), "3");
  EXPECT_EQ(rows("SELECT EDITTYPE FROM VXRLTL74 ORDER BY RECNO"), "N;E");
  // Passing through the customer field again keeps what was typed; comments go under the customer.
  w.type(rt::GlobDisc, "57");
  w.leave(rt::Customer, os::Key::Tab);
  EXPECT_EQ(w.text(rt::GlobDisc), "57");
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "renegotiate in March");
    d.press(os::IdOk);
  });
  w.press(btn::Comments);
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL73"), "ACME|renegotiate in March");
  // A stored table is shown again after its save, its new history row first.
  EXPECT_EQ(w.text(rt::Customer), "ACME");
  EXPECT_FALSE(w.checked(rt::PayFsc));
  EXPECT_EQ(w.grid(rt::History).rows(), 2);
  EXPECT_EQ(w.grid(rt::History).cell(0, 3), "Edited");
  EXPECT_EQ(w.grid(rt::History).cell(0, 0), "clerk");
}

TEST_P(ClassRates, PointsTheirSourcesAndTheRateLineDescription) {
  exec({"INSERT INTO VXRLTL20 (CONSEARCH,SHIPSEARCH,RECNO) VALUES ('1','0',1)",
        "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('45402','Dayton','OH',1)",
        "INSERT INTO VXRTR34 (REFERENCE,NAME,RECNO) VALUES ('MI','Michigan',1)"});
  os::Driver w = openEmpty();
  w.type(rt::Customer, "ACME");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::OrgSource), "Stop File") << "CONSEARCH 1: origins from the stop file";
  EXPECT_EQ(w.text(rt::DestSource), "Cust File");

  // A known stop brings its zip and state.
  w.type(rt::OrgPnt, "DOCK9");
  w.leave(rt::OrgPnt);
  EXPECT_EQ(w.text(rt::OrgZip), "16501");
  EXPECT_EQ(w.text(rt::OrgSt), "PA");
  // A customer typed while the button says "Stop File" is looked for in both files.
  desk.expectDialog("Search Customers and/or Stops", [](os::Driver& d) {
    os::processPosted();
    auto g = d.grid(105);
    for (int r = 0; r < g.rows(); ++r)
      if (g.cell(r, 0) == "BETA") g.click(r, 0);
    d.press(113);
  });
  w.type(rt::DestPnt, "BE");
  w.press(rt::DestSource);  // "Cust File" -> "Stop File"
  EXPECT_EQ(w.text(rt::DestSource), "Stop File");
  EXPECT_EQ(w.focusId(), rt::DestPnt);
  w.leave(rt::DestPnt, os::Key::Tab);
  EXPECT_EQ(w.text(rt::DestPnt), "BETA");
  EXPECT_EQ(w.text(rt::DestSource), "Cust File");
  EXPECT_EQ(w.text(rt::DestZip), "45402");

  desk.expectBox(
      "Origin Point: Stop: DOCK9 Dock Nine\rCity: Erie   State: PA   Zipcode: 16501\r\r"
      "Destination Point: Customer: BETA Beta Mills\rCity: Dayton   State: OH   Zipcode: 45402",
      "Rate Line Info");
  w.press(rt::RateLineInfo);
  w.press(rt::LaneAccept);
  EXPECT_EQ(w.text(rt::OrgSource), "Stop File") << "the next lane starts from the defaults again";

  // Without points: a zip from the zip file, a state by its name; what is not found is left out.
  w.type(rt::OrgZip, "45402");
  w.type(rt::DestSt, "MI");
  desk.expectBox("Origin:\rCity: Dayton   State: OH   Zipcode: 45402\r\rDestination:\rState: MI - Michigan",
                 "Rate Line Info");
  w.press(rt::RateLineInfo);
  w.type(rt::DestSt, "ZZ");
  desk.expectBox("Origin:\rCity: Dayton   State: OH   Zipcode: 45402", "Rate Line Info");
  w.press(rt::RateLineInfo);
  w.press(rt::LaneAccept);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT ORGPNT,ORGSRCH,DESTPNT,DESTSRCH FROM VXRLTL71 ORDER BY RECNO"),
            "DOCK9|S|BETA|C;|S||C");

  // New keeps the point sources of the configuration.
  w.press(rt::OrgSource);
  w.press(btn::New);
  EXPECT_EQ(w.text(rt::OrgSource), "Stop File");
}

TEST_P(ClassRates, UnknownCustomerOpensTheCustomerSearch) {
  os::Driver w = openEmpty();
  // Two letters first: the list by name.
  desk.expectDialog("Customer File", [](os::Driver& d) {
    EXPECT_EQ(d.grid(105).heading(0), "Name");
    d.press(os::IdOk);
  });
  w.type(rt::Customer, "Be");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::Customer), "BETA");
  EXPECT_EQ(w.text(rt::Name), "Beta Mills");
  // Cancelled: the reference stays, no name.
  desk.expectDialog("Customer File", [](os::Driver& d) {
    EXPECT_EQ(d.grid(105).heading(0), "Reference");
    d.press(os::IdCancel);
  });
  w.type(rt::Customer, "9X");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.text(rt::Customer), "9X");
  EXPECT_EQ(w.text(rt::Name), "");
}

TEST_P(ClassRates, FindDeleteAndTheLanesThatStay) {
  exec({"INSERT INTO VXRLTL70 (REFERENCE,NAME,CLASS50,RECNO) VALUES ('ACME','Acme Freight','55',5)",
        "INSERT INTO VXRLTL70 (REFERENCE,NAME,CLASS50,RECNO) VALUES ('BETA','Beta Mills','50',6)",
        "INSERT INTO VXRLTL71 (REFERENCE,ORGST,DESTST,RECNO) VALUES ('ACME','OH','PA',1)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME','3.00','12','',1)"});
  os::Driver w = openEmpty();
  desk.expectDialog("Customer Rating", [](os::Driver& d) {
    auto g = d.grid(105);
    EXPECT_EQ(g.heading(0), "Ref");
    EXPECT_EQ(g.heading(1), "Name");
    d.press(os::IdOk);  // the first row, ACME
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(rt::Customer), "ACME");
  EXPECT_EQ(w.text(classField("50")), "55");
  EXPECT_EQ(w.grid(rt::Lanes).cell(0, 2), "OH");

  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(w.text(rt::Customer), "BETA") << "the next table is shown";
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL70"), "BETA");
  EXPECT_EQ(rows("SELECT ORGST FROM VXRLTL71 WHERE REFERENCE = 'ACME'"), "OH") << "the header only goes";

  // Entered again, the customer's lanes and fuel steps come back and are kept by the save.
  w.press(btn::New);
  w.type(rt::Customer, "ACME");
  w.leave(rt::Customer, os::Key::Enter);
  EXPECT_EQ(w.grid(rt::Lanes).rows(), 1);
  EXPECT_EQ(w.grid(rt::FuelSteps).cell(0, 0), "3.00");
  EXPECT_EQ(w.text(classField("50")), "50");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT ORGST FROM VXRLTL71 WHERE REFERENCE = 'ACME'"), "OH");
  EXPECT_EQ(rows("SELECT PRICE FROM VXRLTL72 WHERE REFERENCE = 'ACME'"), "3.00");

  // Deleting the last table leaves an empty form and beeps.
  exec({"DELETE FROM VXRLTL70 WHERE REFERENCE = 'ACME'"});
  w.type(rt::Customer, "BETA");
  w.leave(rt::Customer, os::Key::Enter);
  int beeps = desk.beepCount();
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(w.text(rt::Customer), "");
  EXPECT_EQ(desk.beepCount(), beeps + 1);
}

TEST_P(ClassRates, OpenedForOneCustomerAndTheTradingModuleIsTold) {
  exec({"INSERT INTO VXRLTL70 (REFERENCE,NAME,GLOBDISC,RECNO) VALUES ('ACME','Acme Freight','40',5)"});
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustRate"});
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 1);
  EXPECT_TRUE(ltl::state().keyPreset.empty()) << "the slot is cleared after the call";
  os::Driver w = os::Driver::find("ACME");
  EXPECT_EQ(w.caption(), "Customer Rating");
  EXPECT_EQ(w.text(rt::GlobDisc), "40");
  EXPECT_EQ(w.text(rt::Name), "Acme Freight");
  // The unit-rate screen of the same customer is a window of its own; asking again brings the
  // open one forward.
  EXPECT_EQ(CreateUnitCustRatingWithCust(host, "ACME"), 1);
  EXPECT_TRUE(os::Driver::exists("CME"));
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 0);
  EXPECT_EQ(os::mdiChildren(client).size(), 2u);

  w.type(rt::GlobDisc, "45");
  w.press(btn::Accept);
  EXPECT_EQ(calls("UpdateCustRate"), 1);
  EXPECT_EQ(rows("SELECT GLOBDISC FROM VXRLTL70"), "45");

  // The menu's screen is not opened for a customer: nobody is told.
  os::Driver plain = openEmpty();
  plain.type(rt::Customer, "BETA");
  plain.leave(rt::Customer, os::Key::Enter);
  plain.press(btn::Accept);
  EXPECT_EQ(calls("UpdateCustRate"), 1);
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL70 ORDER BY REFERENCE"), "ACME;BETA");
}

TEST_P(ClassRates, MissingTradingFunctionIsReportedAfterTheSave) {
  EXPECT_EQ(CreateCustRatingWithCust(host, "BETA"), 1);
  os::Driver w = os::Driver::find("BETA");
  EXPECT_EQ(w.text(rt::Name), "Beta Mills");
  desk.expectBox("Unknown function call.", "Abort");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL70"), "BETA");
}

TEST_P(ClassRates, SaveIsAllOrNothing) {
  // A table entered again for a customer whose lanes and fuel steps stayed behind: the save writes
  // the header, rewrites both and adds the history row, or leaves everything as it was.
  exec({"INSERT INTO VXRLTL71 (REFERENCE,ORGST,DESTST,RECNO) VALUES ('ACME','OH','PA',1)",
        "INSERT INTO VXRLTL71 (REFERENCE,ORGST,DESTST,RECNO) VALUES ('ACME','OH','MI',2)",
        "INSERT INTO VXRLTL72 (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES ('ACME','3.00','12','',1)",
        "INSERT INTO VXRLTL74 (REFERENCE,EDITUSER,EDITTYPE,RECNO) VALUES ('ACME','old','N',1)"});
  desk.alwaysAnswer("", "Sql Failure", Answer::Ok);
  desk.alwaysAnswer("", "SQL Error", Answer::Ok);
  using Effect = q32::FaultPlan::Effect;
  for (auto effect : {Effect::FailStatement, Effect::DropConnection}) {
    SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
    exec({"DELETE FROM VXRLTL70", "DELETE FROM VXRLTL71 WHERE ORGZIP = '441'",
          "DELETE FROM VXRLTL72 WHERE PRICE = '4.00'"});
    os::Driver w = openEmpty();
    w.type(rt::Customer, "ACME");
    w.leave(rt::Customer, os::Key::Enter);
    ASSERT_EQ(w.grid(rt::Lanes).rows(), 2);
    addLane(w, {{rt::OrgZip, "441"}, {rt::DestZip, "152"}});
    addFuel(w, "4.00", "15", "");
    w.type(rt::GlobDisc, "50");
    auto save = [&] {
      size_t before = desk.boxes().size();
      w.press(btn::Accept);
      return desk.boxes().size() == before;
    };
    EXPECT_GT(
        ltltest::expectAllOrNothing(db(), {"VXRLTL70", "VXRLTL71", "VXRLTL72", "VXRLTL74"}, save, effect), 5);
    EXPECT_EQ(rows("SELECT GLOBDISC FROM VXRLTL70"), "50");
    EXPECT_EQ(rows("SELECT ORGZIP,DESTZIP FROM VXRLTL71 ORDER BY RECNO"), "|;|;441|152");
    EXPECT_EQ(rows("SELECT PRICE FROM VXRLTL72 ORDER BY PRICE"), "3.00;4.00");
    w.close();
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL74 WHERE EDITTYPE = 'N'"), "3");
}

TEST(ClassRateEntries, RateAsValues) {
  for (const char* ok : {"", "50", "77.5", "92.5", "500", "Y", "P"}) EXPECT_TRUE(ltl::validRateAs(ok)) << ok;
  for (const char* bad : {"92", "77", "y", "p", "50.0", "45", "1000", "YY"})
    EXPECT_FALSE(ltl::validRateAs(bad)) << bad;
  EXPECT_EQ(ltl::classColumn("77.5"), "CLASS77");
  EXPECT_EQ(ltl::classColumn("500"), "CLASS500");
}

LTL_ENGINES(ClassRates);

}  // namespace
