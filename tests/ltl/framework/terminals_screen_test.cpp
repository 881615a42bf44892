// The terminal screen: what sets it apart from the pattern (lease fields by user level, the
// Leased/Owned choice, the read-only vendor name, the A/R category check).
#include <gtest/gtest.h>

#include "os/controls.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
namespace btn = os::btn;

// Control ids of the two radio buttons; choosing kLeased stores TERMTYPE 'L'.
constexpr int kLeased = 140, kOwned = 141;

class Terminals : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A skipped engine leaves no database to insert into, so setup stops there.
    if (IsSkipped()) return;
    // An A/R category, a vendor, and one stored terminal whose lease data and RECNO 50 the tests
    // below check.
    exec({"INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
          "INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('LESSOR','Dock Leasing Co',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,TERMTYPE,LEASEAMT,PAYFREQ,RECNO) "
          "VALUES ('CLE','Cleveland','L','1500.00','Monthly',50)"});
  }
};

TEST_P(Terminals, NewTerminalStoredWithTypeAndVendorName) {
  os::Driver w = open("CreateTerminals");
  EXPECT_EQ(w.caption(), "Terminals");
  // 373 is read-only from the start; leaving 326 with Tab fills it with the NAME stored for LESSOR
  // in VXRAP50.
  EXPECT_TRUE(w.readOnly(373));
  w.type(401, "TOL");
  w.type(315, "Toledo");
  w.type(221, "FRT");
  w.tick(357);
  w.click(kLeased);
  w.type(326, "LESSOR");
  w.leave(326, os::Key::Tab);
  EXPECT_EQ(w.text(373), "Dock Leasing Co");
  w.type(115, "3/7/24");
  w.leave(115, os::Key::Tab);
  // A short date is rewritten as MM/DD/YYYY when the field is left.
  EXPECT_EQ(w.text(115), "03/07/2024");
  w.press(btn::Accept);
  // After the single tick, MONDAY is stored as 1 and TUESDAY as 0.
  EXPECT_EQ(rows("SELECT NAME,ARACCOUNT,MONDAY,TUESDAY,TERMTYPE,VENDNAME,OPENDATE FROM VXRLTL87 WHERE "
                 "REFERENCE = 'TOL'"),
            "Toledo|FRT|1|0|L|Dock Leasing Co|03/07/2024");
  // The new terminal must get a record number other than that of the existing row.
  EXPECT_NE(rows("SELECT RECNO FROM VXRLTL87 WHERE REFERENCE = 'TOL'"), "50");
  // A successful Accept clears the screen for the next entry.
  EXPECT_EQ(w.text(401), "");

  // Neither chosen stores "O".
  w.type(401, "DAY");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT TERMTYPE FROM VXRLTL87 WHERE REFERENCE = 'DAY'"), "O");
}

TEST_P(Terminals, UnknownCategoryAndBadDatesAreRefused) {
  os::Driver w = open("CreateTerminals");
  w.type(401, "TOL");
  w.type(221, "NOPE");
  // The expected box is queued before the press that raises it; the bad category blocks the save
  // and focus goes back to 221.
  desk.expectBox("Invalid A/R Category", "Invalid Data");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), 221);
  EXPECT_EQ(desk.transcript().back().icon, os::Icon::Exclamation);
  w.type(221, "");
  w.type(127, "13/45/2024");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(btn::Accept);
  // Both refused saves leave only the row inserted in SetUp.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL87"), "1");
}

// Runs at the fixture's default level of 9, and the stored 'L' shows as kLeased checked.
TEST_P(Terminals, LeaseShownFromLevelNine) {
  os::Driver w = open("CreateTerminals");
  w.type(401, "CLE");
  w.leave(401, os::Key::Tab);
  EXPECT_TRUE(w.visible(130));
  EXPECT_TRUE(w.visible(131));
  EXPECT_EQ(w.text(130), "1500.00");
  EXPECT_TRUE(w.checked(kLeased));
  EXPECT_FALSE(w.checked(kOwned));
}

TEST_P(Terminals, BelowLevelNineTheLeaseIsNeverShownNorLost) {
  setUserLevel(8);
  os::Driver w = open("CreateTerminals");
  EXPECT_FALSE(w.visible(130));
  EXPECT_FALSE(w.visible(131));
  w.type(401, "CLE");
  w.leave(401, os::Key::Tab);
  EXPECT_EQ(w.text(315), "Cleveland");
  EXPECT_EQ(w.text(130), "") << "the amount is not put into the hidden field either";
  EXPECT_EQ(w.text(131), "");
  w.type(315, "Cleveland East");
  w.press(btn::Accept);
  // The lease amount and frequency that the level-8 user could not see are still there after the
  // record is saved with a new name.
  EXPECT_EQ(rows("SELECT NAME,LEASEAMT,PAYFREQ FROM VXRLTL87 WHERE RECNO = 50"),
            "Cleveland East|1500.00|Monthly");
}

TEST_P(Terminals, NoUserModuleHidesTheLease) {
  // With the user module gone, the level cannot be asked for; a box is shown and the lease fields
  // stay hidden.
  os::unregisterModule("VXRCMP32.DLL");
  desk.expectBox("Cannot Load VXRCMP(32) :: VXRGetCurrentUserLevel", "Tallowmere");
  os::Driver w = open("CreateTerminals");
  EXPECT_FALSE(w.visible(130));
}

LTL_ENGINES(Terminals);

}  // namespace
