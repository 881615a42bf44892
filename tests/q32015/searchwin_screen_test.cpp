// The lookup window driven as a user drives it: the starting text, typing, taking a row,
// cancelling, lookups by name, and a statement that fails.
#include <gtest/gtest.h>

#include "os/driver.h"
#include "q32015/searchwin.h"
#include "tests/q32015/screen_fixture.h"

namespace {

// The spec comes in groups of four: column, heading, width, flag. The statement's last column,
// STR(RECNO), is what `SearchWin` returns: 11 for TOL.
constexpr const char* kSpec = "REFERENCE,Reference,30,0,NAME,Name,100,0";
constexpr const char* kStatement = "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL87";

class Lookup : public ltltest::ScreenDbTest {
 protected:
  // Rows are inserted out of order so the grid's sort by the first column is visible: AKR, CIN,
  // CLE, TOL.
  void SetUp() override {
    ScreenDbTest::SetUp();
    exec({"INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('TOL','Toledo',11)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',12)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CIN','Cincinnati',13)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('AKR','Akron',14)"});
    owner = os::createHostFrame("LTL");
  }
  os::Hwnd owner = 0;
};

// "cl" starts the search, so CLE (row 2) is current. Typing "CI" moves to CIN (row 1). No row
// starts with "D", and "D" sorts between CLE and TOL, so TOL (row 3) is taken. OK returns TOL's
// RECNO 11 and puts "TOL" in the string.
TEST_P(Lookup, StartsFromTheFieldsTextAndTakesTheChosenRow) {
  std::string field = "cl";
  desk.expectDialog("Terminal File", [](os::Driver& d) {
    auto rows = d.grid(q32::lookup::Rows);
    EXPECT_EQ(rows.rows(), 4);
    EXPECT_EQ(rows.cell(0, 0), "AKR") << "in the order of the first column";
    EXPECT_EQ(rows.heading(1), "Name");
    EXPECT_EQ(rows.current().row, 2) << "case does not matter for the starting text";
    d.type(q32::lookup::Search, "CI");
    EXPECT_EQ(rows.current().row, 1);
    d.type(q32::lookup::Search, "D");  // nothing starts so: the row that would follow
    EXPECT_EQ(rows.current().row, 3);
    d.press(os::IdOk);
  });
  EXPECT_EQ(SearchWin(owner, 0, field, kSpec, kStatement, "", "", "Terminal File", 0, 0), 11);
  EXPECT_EQ(field, "TOL");
}

TEST_P(Lookup, CancelGivesZeroAndLeavesTheField) {
  char field[4] = "CLE";
  desk.expectDialog("Terminal File", [](os::Driver& d) { d.press(os::IdCancel); });
  // With the buffer-and-size form, cancel returns 0 and leaves the buffer's text as it was.
  EXPECT_EQ(SearchWin(owner, 0, field, sizeof field, kSpec, kStatement, "", "", "Terminal File"), 0);
  EXPECT_STREQ(field, "CLE");
}

TEST_P(Lookup, DoubleClickByNameGivesTheReferenceCutToTheBuffer) {
  exec({"INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,RECNO) VALUES ('ACME01','Acme Freight','Akron',31)",
        "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,RECNO) VALUES ('ZED','Zebra Lines','Canton',32)"});
  // Five bytes hold four characters and the terminator, so the chosen REFERENCE "ACME01" arrives
  // as "ACME". "ze" makes Zebra Lines (row 1) current, but the double click on row 0 takes Acme.
  // The field gets REFERENCE even though NAME is the first column.
  char field[5] = "ze";
  desk.expectDialog("Customer File", [](os::Driver& d) {
    auto rows = d.grid(q32::lookup::Rows);
    EXPECT_EQ(rows.current().row, 1);
    rows.doubleClick(0, 0);
  });
  double r =
      SearchWin(owner, 1, field, sizeof field, "NAME,Name,60,0,REFERENCE,Reference,20,0,CITY,City,60,0",
                "SELECT NAME,REFERENCE,CITY,STR(RECNO) FROM VXRAR50", "", "", "Customer File");
  EXPECT_EQ(r, 31);
  EXPECT_STREQ(field, "ACME");
}

TEST_P(Lookup, FailingStatementIsShown) {
  std::string field;
  // A statement on a table that does not exist shows a box whose text names the table, and the
  // call returns 0.
  desk.expectBox("", "Sql Failure");
  EXPECT_EQ(SearchWin(owner, 0, field, kSpec, "SELECT REFERENCE,STR(RECNO) FROM NOSUCHTABLE", "", "",
                      "Terminal File"),
            0);
  EXPECT_NE(desk.lastBox().text.find("NOSUCHTABLE"), std::string::npos);
}

TEST(LookupSpec, GroupsOfFourWithBlanks) {
  // Spaces after commas are trimmed and negative flags are kept. The unfinished group "DANGLING"
  // is dropped, leaving three columns.
  auto c = q32::parseLookupSpec("REFERENCE, Reference, 15,-1,NAME, Name, 30,-4,RECNO,RECNO,0,0,DANGLING");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].heading, "Reference");
  EXPECT_EQ(c[0].flag, -1);
  EXPECT_EQ(c[1].width, 30);
  EXPECT_EQ(c[2].width, 0);
}

LTL_ENGINES(Lookup);

}  // namespace
