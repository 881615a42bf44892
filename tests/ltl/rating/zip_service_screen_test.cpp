// The zip code service file screen driven as a clerk drives it: the save checks in their order, the
// cleared form, Direct or Non-Direct, zips shared by several cities, the vendor and route lookups,
// Find, the form opened on a record by CreateZipcodeService2, and both screens of the service area
// files reached from the setup menu.
#include <gtest/gtest.h>

#include "ltl/host/catalogue.h"
#include "ltl/host/launchers.h"
#include "ltl/host/state.h"
#include "ltl/rating/zipservice.h"
#include "os/controls.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace btn = os::btn;
namespace zs = ltl::zipservice;

// Seeds two vendors in VXRAP50 and route R1 in VXRLTL24. VXRLTL98 starts each test empty, as the
// counts of 0 show.
class ZipServiceScreen : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // If the base SetUp skipped the test or failed fatally, no seed rows are written.
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('ABF','Arkansas Best Freight',1)",
          "INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('ODFL','Old Dominion',2)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('R1','North Route',1)"});
  }
};

TEST_P(ZipServiceScreen, SaveChecksComeInTheirOrderAndTheFormClearsForTheNextRow) {
  // The form opens with focus on the zip field.
  os::Driver w = open("CreateZipcodeService");
  EXPECT_EQ(w.caption(), "Zipcode Service File");
  EXPECT_EQ(w.focusId(), zs::Zip);
  // Each step types one value, presses Accept and expects the box raised by the next unmet check.
  // It also expects the field that then has focus.
  struct Step {
    int field;
    const char* value;
    const char* text;
    const char* caption;
    int focus;
  } steps[] = {
      {zs::City, "CLEVELAND", "Vendor  is Required", "Missing Data", zs::Vendor},
      {zs::Vendor, " NOPE ", "Zip Code  is Required", "Missing Data", zs::Zip},
      {zs::Zip, "44101", "Invalid Vendor", "Invalid Data", zs::Vendor},
      {zs::Vendor, "ABF", "Invalid Route", "Invalid Data", zs::Route},
      {zs::Route, "R1", "Service Time Must Be a Number", "Invalid Data", zs::ServTime},
  };
  // Route and service time get bad values first, so each later check fails only once the earlier
  // ones pass. The order comes out as vendor missing, zip missing, vendor invalid, route invalid,
  // then service time not a number.
  w.type(zs::Route, "NOPE");
  w.type(zs::ServTime, "2 days");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    w.type(s.field, s.value);
    desk.expectBox(s.text, s.caption);
    w.press(btn::Accept);
    EXPECT_EQ(w.focusId(), s.focus);
    // Nothing is stored after any rejected Accept.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL98"), "0");
  }
  // With every check met, State, IntCode and one unticked weekday complete the row.
  w.type(zs::ServTime, "2");
  w.type(zs::State, "OH");
  w.type(zs::IntCode, "CLE");
  w.untick(zs::Wednesday);
  w.press(btn::Accept);
  // Wednesday unticked stores 0 among the 1s of the other weekdays, and DIRECT defaults to 1.
  // VENDNAME is taken from ABF's VXRAP50 row.
  EXPECT_EQ(rows("SELECT ZIPCODE,CITY,STATE,INTCODE,VENDOR,VENDNAME,ROUTE,SERVTIME,MONDAY,TUESDAY,WEDNESDAY,"
                 "THURSDAY,FRIDAY,DIRECT FROM VXRLTL98"),
            "44101|CLEVELAND|OH|CLE|ABF|Arkansas Best Freight|R1|2|1|1|0|1|1|1");
  // A record number other than 0 was given to the row.
  EXPECT_NE(rows("SELECT RECNO FROM VXRLTL98"), "0");

  // Cleared for the next row: every weekday served, Direct.
  EXPECT_EQ(w.text(zs::Zip), "");
  // The vendor name, filled by lookup, is cleared as well.
  EXPECT_EQ(w.text(zs::VendorName), "");
  for (int id : {zs::Monday, zs::Tuesday, zs::Wednesday, zs::Thursday, zs::Friday})
    EXPECT_TRUE(w.checked(id));
  EXPECT_TRUE(w.checked(zs::Direct));
  EXPECT_FALSE(w.checked(zs::NonDirect));
  EXPECT_EQ(w.focusId(), zs::Zip);
}

TEST_P(ZipServiceScreen, OneZipTakesSeveralCitiesAndNonDirectIsStoredAndShown) {
  os::Driver w = open("CreateZipcodeService");
  // Both cities use zip 44101. The second must be stored as a new row, not as an update of the
  // first.
  for (const char* city : {"CLEVELAND", "BROOKLYN"}) {
    w.type(zs::Zip, "44101");
    // Leaving the zip does not load the stored Cleveland row, which is what lets a second city be
    // entered under the same zip.
    w.leave(zs::Zip, os::Key::Tab);
    EXPECT_EQ(w.text(zs::City), "") << "leaving the zip starts a new row, it shows no stored one";
    w.type(zs::City, city);
    w.type(zs::Vendor, "ODFL");
    // Leaving the vendor field fills its name from VXRAP50.
    w.leave(zs::Vendor, os::Key::Tab);
    EXPECT_EQ(w.text(zs::VendorName), "Old Dominion");
    if (std::string(city) == "BROOKLYN") w.click(zs::NonDirect);
    w.press(btn::Accept);
  }
  // In record order, Cleveland is Direct (1) and Brooklyn Non-Direct (0), each with the looked-up
  // name.
  EXPECT_EQ(rows("SELECT CITY,DIRECT,VENDNAME FROM VXRLTL98 WHERE ZIPCODE = '44101' ORDER BY RECNO"),
            "CLEVELAND|1|Old Dominion;BROOKLYN|0|Old Dominion");

  // Find: the window's columns and rows; the chosen row is shown as stored.
  desk.expectDialog("Zip Code Service File", [](os::Driver& d) {
    auto list = d.grid(q32::lookup::Rows);
    ASSERT_EQ(list.rows(), 2);
    EXPECT_EQ(list.heading(0), "Vendor");
    EXPECT_EQ(list.heading(1), "Name");
    EXPECT_EQ(list.heading(5), "Zipcode");
    EXPECT_EQ(list.heading(6), "Int Code");
    for (int r = 0; r < 2; ++r)
      if (list.cell(r, 3) == "BROOKLYN") list.doubleClick(r, 0);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(zs::City), "BROOKLYN");
  EXPECT_TRUE(w.checked(zs::NonDirect));
  EXPECT_FALSE(w.checked(zs::Direct));
  // Delete is enabled once a stored row is shown.
  EXPECT_TRUE(w.enabled(btn::Delete));

  // Changing a stored row keeps it one row.
  w.click(zs::Direct);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT COUNT(*),MIN(DIRECT) FROM VXRLTL98"), "2|1");
}

TEST_P(ZipServiceScreen, VendorAndRouteLookupsFillTheirFields) {
  os::Driver w = open("CreateZipcodeService");
  // The handler scans the vendor list for ODFL. Picking it fills both the code and the read-only
  // name.
  desk.expectDialog("Vendors", [](os::Driver& d) {
    auto list = d.grid(q32::lookup::Rows);
    for (int r = 0; r < list.rows(); ++r)
      if (list.cell(r, 0) == "ODFL") list.doubleClick(r, 0);
  });
  w.press(q32::lookupButtonId(zs::Vendor));
  EXPECT_EQ(w.text(zs::Vendor), "ODFL");
  EXPECT_EQ(w.text(zs::VendorName), "Old Dominion");
  EXPECT_TRUE(w.readOnly(zs::VendorName));

  // The route table holds only R1, so row 0 is R1.
  desk.expectDialog("Route File", [](os::Driver& d) {
    EXPECT_EQ(d.grid(q32::lookup::Rows).heading(1), "Name");
    d.grid(q32::lookup::Rows).doubleClick(0, 0);
  });
  w.press(q32::lookupButtonId(zs::Route));
  EXPECT_EQ(w.text(zs::Route), "R1");
}

TEST_P(ZipServiceScreen, TheRecordPositionedFormShowsTheRowOfTheKeyPreset) {
  // DIRECT and MONDAY are stored as '0', so the form shows stored values rather than the defaults.
  exec(
      {"INSERT INTO VXRLTL98 (ZIPCODE,CITY,VENDOR,DIRECT,MONDAY,RECNO) VALUES "
       "('45402','DAYTON','ABF','0','0',17)"});
  // withPreset holds the key preset at "17" while the launcher runs. Exactly one window is then
  // found under "17".
  int opened = ltl::withPreset(ltl::state().keyPreset, "17",
                               [&] { return ltl::launch("CreateZipcodeService2", host); });
  ASSERT_EQ(opened, 1);
  auto frames = os::findWindows("17");
  ASSERT_EQ(frames.size(), 1u);
  os::Driver w(frames.front());
  EXPECT_EQ(w.caption(), "Zipcode Service File");
  EXPECT_EQ(w.text(zs::City), "DAYTON");
  EXPECT_FALSE(w.checked(zs::Monday)) << "a stored row shows its own weekdays";
  EXPECT_TRUE(w.checked(zs::NonDirect));
  // The opened form is registered as the current zip service screen.
  EXPECT_NE(ltl::currentScreen(ltl::ScreenKind::ZipService), nullptr);

  // A preset that names no row leaves the form empty for a new row.
  opened = ltl::withPreset(ltl::state().keyPreset, "999",
                           [&] { return ltl::launch("CreateZipcodeService2", host); });
  ASSERT_EQ(opened, 1);
  os::Driver empty(os::findWindows("999").front());
  EXPECT_EQ(empty.text(zs::City), "");
  EXPECT_TRUE(empty.checked(zs::Direct));
}

TEST_P(ZipServiceScreen, TheSetupMenuOpensBothServiceAreaScreens) {
  exec({"INSERT INTO VXRLTL20 (CUSTCODE,RECNO) VALUES ('DEMO',1)"});
  // Each entry in the menu text is searched as label, comma, launcher name, comma.
  std::string setup = ltl::whatCanIDo("SETUP");
  for (auto [label, launcher, caption] :
       {std::tuple{"Zipcode Service File", "CreateZipcodeService", "Zipcode Service File"},
        std::tuple{"Terminal Service Days", "x1a", "Terminal to Terminal Service Days"}}) {
    SCOPED_TRACE(launcher);
    EXPECT_NE(setup.find(std::string(label) + "," + launcher + ","), std::string::npos) << setup;
    // Each launcher named in the menu opens a window with the expected caption. Terminal service
    // days opens through x1a.
    os::Driver w = open(launcher);
    EXPECT_EQ(w.caption(), caption);
  }
}

LTL_ENGINES(ZipServiceScreen);

}  // namespace
