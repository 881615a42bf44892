// Browsing in key order: ties broken by record number, windows of rows, ends, positioning,
// filters, and rows others add or remove meanwhile.
#include <gtest/gtest.h>

#include "os/controls.h"
#include "os/dialog.h"
#include "q32015/browse.h"
#include "tests/q32015/screen_fixture.h"

namespace {

// Adds five rows whose key order is AKR 3, CLE 2, CLE 5, DAY 4, TOL 1, although they are inserted
// in a different order.
class Browse : public ltltest::ScreenDbTest {
 protected:
  void SetUp() override {
    ScreenDbTest::SetUp();
    // Out of key order on purpose; "CLE" twice (a key is unique only when a screen says so).
    exec({"INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('TOL','Toledo',1)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('CLE','Cleveland B',5)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('AKR','Akron',3)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('CLE','Cleveland A',2)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('DAY','Dayton',4)"});
  }
  // Calls InternalGetNext or InternalGetPrev until it returns nothing, collecting record numbers.
  // The position stays wherever the last call left it.
  std::vector<double> walk(q32::OrderedFetch& b, bool forward) {
    std::vector<double> seen;
    while (auto r = forward ? b.InternalGetNext() : b.InternalGetPrev()) seen.push_back(*r);
    return seen;
  }
};

TEST_P(Browse, WalksBothWaysInKeyOrderAcrossWindows) {
  // The last argument, 2, makes the browse read two rows per window, as the windowsRead check
  // expects.
  q32::OrderedFetch b(dbPtr(), "VXRLTL24", "REFERENCE", "REFERENCE", 2);
  ASSERT_TRUE(b.OpenConnection());
  // The two CLE rows come out by record number, 2 before 5.
  EXPECT_EQ(walk(b, true), (std::vector<double>{3, 2, 5, 4, 1}));
  EXPECT_EQ(b.CurrentRecno(), 1) << "the end keeps the position";
  EXPECT_GE(b.windowsRead(), 3) << "two rows at a time";
  // The backward walk starts from TOL 1, where the forward walk stopped, so it yields only the
  // four rows before it.
  EXPECT_EQ(walk(b, false), (std::vector<double>{4, 5, 2, 3}));
  // Last and First return record numbers: 1 for TOL and 3 for AKR.
  EXPECT_EQ(b.Last(), 1);
  EXPECT_EQ(b.First(), 3);
}

TEST_P(Browse, PositionsOnAConditionAndMovesFromThere) {
  q32::OrderedFetch b(instance(), "VXRLTL24", "REFERENCE", "REFERENCE", 50);
  // Positioning on record 5, the second CLE, makes the previous row CLE 2.
  ASSERT_TRUE(b.PositionOn(q32::Sql("RECNO = ?").bind(5)));
  EXPECT_EQ(b.InternalGetPrev(), 2);
  ASSERT_TRUE(b.PositionOn(q32::Sql("REFERENCE = ?").bind("CLE")));
  EXPECT_EQ(b.CurrentRecno(), 2) << "the first of equal keys";
  EXPECT_EQ(b.InternalGetNext(), 5);
  // The quoted text is bound as a value, so no row matches. A failed PositionOn leaves the
  // position at 5, where InternalGetNext moved it.
  EXPECT_FALSE(b.PositionOn(q32::Sql("REFERENCE = ?").bind("' OR '1'='1")));
  EXPECT_EQ(b.CurrentRecno(), 5);
}

TEST_P(Browse, SeesRowsAddedAndRemovedByOthers) {
  q32::OrderedFetch b(dbPtr(), "VXRLTL24", "REFERENCE", "REFERENCE", 50);
  ASSERT_TRUE(b.PositionOn(q32::Sql("RECNO = ?").bind(3)));
  exec({"INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('BOS','Boston',9)",
        "DELETE FROM VXRLTL24 WHERE RECNO = 4"});
  // A position set afresh reads afresh.
  ASSERT_TRUE(b.PositionOn(q32::Sql("RECNO = ?").bind(3)));
  // Positioning afresh on AKR 3 shows the new BOS 9 right after it, with the deleted DAY 4 gone:
  // 9, 2, 5, 1.
  EXPECT_EQ(walk(b, true), (std::vector<double>{9, 2, 5, 1}));
}

TEST_P(Browse, FilterAndModuleCheck) {
  exec({"INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('ZZZ','no number',0)"});
  q32::VXRBase b(dbPtr(), "VXRLTL24", "REFERENCE", "REFERENCE", 2);
  // ZZZ with RECNO 0 would sort last by key, yet Last still gives TOL 1.
  EXPECT_EQ(b.Last(), 1) << "a row without a record number is passed over";
  // The filter keeps descriptions starting with C, leaving only the Cleveland rows, 2 then 5.
  b.SetFetchScript(q32::Sql("DESCRIPT LIKE ?").bind("C%"));
  EXPECT_EQ(b.First(), 2);
  EXPECT_EQ(walk(b, true), (std::vector<double>{5}));
}

TEST_P(Browse, RecnoOrderAndBadNames) {
  q32::OrderedFetch byNumber(dbPtr(), "VXRLTL24", "RECNO", "RECNO", 2);
  EXPECT_EQ(walk(byNumber, true), (std::vector<double>{1, 2, 3, 4, 5}));
  // A table name carrying a comment marker is refused at OpenConnection, and reading afterwards
  // yields nothing.
  q32::OrderedFetch bad(dbPtr(), "VXRLTL24 --", "REFERENCE", "REFERENCE");
  EXPECT_FALSE(bad.OpenConnection());
  EXPECT_FALSE(bad.InternalGetNext());
}

TEST_P(Browse, ListFillsAGridAWindowAtATime) {
  static const os::DialogTemplate t =
      os::DialogTemplate("List").grid(105, "", {{"Ref", 60}, {"Name", 90}, {"Recno", 0}});
  os::Hwnd grid = os::dlgItem(os::createDialog(t, 0), 105);
  q32::VXRStandardDialogBase list(dbPtr(), "VXRLTL24", "REFERENCE", "REFERENCE", 2);
  list.setListStatement(
      q32::Sql("SELECT REFERENCE,DESCRIPT,RECNO FROM VXRLTL24 WHERE RECNO > ? ORDER BY RECNO").bind(1));
  EXPECT_EQ(list.fillGrid(grid), 2);
  EXPECT_EQ(os::gridCell(grid, 0, 0), "CLE");
  // After two data rows the entry row sits at index 2.
  EXPECT_TRUE(os::gridIsEntryRow(grid, 2)) << "the entry row stays last";
  EXPECT_EQ(list.fillMore(grid), 2);
  EXPECT_EQ(list.fillMore(grid), 0);
  EXPECT_TRUE(list.complete());
  // Four data rows plus the entry row make 5. Row 3 is record 5, "Cleveland B".
  EXPECT_EQ(os::gridRowCount(grid), 5);
  EXPECT_EQ(os::gridCell(grid, 3, 1), "Cleveland B");
}

// Instantiates the parameterized Browse tests.
LTL_ENGINES(Browse);

}  // namespace
