// Grids: cells, the entry row, keys the screen sees before the grid moves, edits, header clicks.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/headless_gtest.h"
#include "recorder.h"

namespace os {
namespace {

using testing::Recorder;
using Log = std::vector<std::string>;

// Control id of the editable grid. The recorder logs a grid by this id, so the expected log
// strings below contain 105.
const int Lines = 105;

// Builds the template once and keeps it in a function-local static, so every test's dialog comes
// from the same object. The Lines grid has eight columns. Its last column has width 0 and the
// third field true, and gridColumns reports it as hidden (index 7). Description's fifth field, 40,
// is the length the edit test cuts to. Grid 106 is created ReadOnly and gets no entry row.
const DialogTemplate& bill() {
  // clang-format off
  static const DialogTemplate t = DialogTemplate("New Freight Bills")
      .row().edit(401, "Freight Bill #", 15)
      .row().grid(Lines, "Lines", {{"Pieces", 50}, {"HM", 30}, {"Description", 200, false, false, 40}, {"Class", 50},
                                   {"Wt(lbs)", 60}, {"Rate/CWT", 60}, {"Amount", 70}, {"", 0, true}})
      .row().grid(106, "Edit Log", {{"User"}, {"Date"}, {"Time"}, {"Action"}}, ctl::ReadOnly)
      .standardButtons();
  // clang-format on
  return t;
}

// Each test gets a fresh dialog built from bill() with the Recorder's procedure, so notifications
// from the dialog land in rec.log.
class Grids : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    dlg = createDialog(bill(), 0, rec.proc());
    grid = dlgItem(dlg, Lines);
    // Clearing last keeps messages sent while the dialog is built out of every test's expected
    // log.
    rec.clear();
  }
  // Returns a new driver on each call. It acts as a user would, whereas the plain grid functions
  // act as the program: a program's gridSetCell logs nothing, while a driver edit logs edited and
  // changed.
  GridDriver g() { return Driver(dlg).grid(Lines); }

  Recorder rec;
  Hwnd dlg = 0, grid = 0;
};

// Only the editable grid starts with a row: the entry row, marked "NEW" in its first cell. The
// read-only log grid 106 starts empty.
TEST_F(Grids, AnEditableGridStartsWithItsEntryRowAListGridWithNone) {
  EXPECT_EQ(gridRowCount(grid), 1);
  EXPECT_EQ(gridCell(grid, 0, 0), "NEW");
  EXPECT_TRUE(gridIsEntryRow(grid, 0));
  EXPECT_EQ(gridRowCount(dlgItem(dlg, 106)), 0);
  EXPECT_EQ(gridColumns(grid)[7].hidden, true);
  EXPECT_EQ(g().heading(4), "Wt(lbs)");
  // Ensuring the entry row twice adds it once.
  EXPECT_TRUE(gridEnsureEntryRow(grid));
  EXPECT_EQ(gridRowCount(grid), 1);
}

TEST_F(Grids, EnterOnTheEntryRowTurnsItIntoALineAndAddsANewEntryRow) {
  g().click(0, 0);
  rec.clear();
  g().key(Key::Enter);
  // The screen hears the key first, then the grid reports the cell being left, with the key that
  // left it.
  EXPECT_EQ(rec.log, (Log{"gridkey 105 Enter 0,0", "cellexit 105 Enter 0,0"}));
  EXPECT_EQ(gridRowCount(grid), 2);
  EXPECT_EQ(gridCell(grid, 0, 0), "");
  EXPECT_EQ(gridCell(grid, 1, 0), "NEW");
  EXPECT_EQ(g().current(), (GridCell{0, 1}));  // the line's second column
  // What the person typed into the entry row stays: it becomes the line.
  g().click(1, 0);
  // Leaving the new entry row by Tab converts it too: the count goes from 2 to 3 and row 2 becomes
  // the entry row.
  g().edit(1, 0, "5");
  g().key(Key::Tab);
  EXPECT_EQ(gridRow(grid, 1)[0], "5");
  EXPECT_EQ(gridRowCount(grid), 3);
  EXPECT_TRUE(gridIsEntryRow(grid, 2));
}

TEST_F(Grids, EnterActsAsTabSkippingHiddenAndProtectedColumnsAndWrapping) {
  // gridClearRows removes the entry row as well, and none is added back here, so only two rows
  // exist and row 1 is the last. The seven values per row are padded to eight columns.
  gridClearRows(grid);
  gridAppendRow(grid, {"1", "", "Pallets", "70", "500", "", ""});
  gridAppendRow(grid, {"2", "", "Boxes", "85", "200", "", ""});
  gridSetColumnReadOnly(grid, 3, true);  // a unit-rated bill protects the class
  // Trace: from column 2, Enter skips read-only column 3 and lands on 4. Tab, Tab reaches 6. Enter
  // then skips hidden column 7 and wraps to (1,0). Shift-Tab wraps back to (0,6).
  g().click(0, 2);
  g().key(Key::Enter);
  EXPECT_EQ(g().current(), (GridCell{0, 4}));
  g().key(Key::Tab);
  g().key(Key::Tab);
  g().key(Key::Enter);  // past "Amount": the hidden record number column is skipped
  EXPECT_EQ(g().current(), (GridCell{1, 0}));
  g().key(Key::ShiftTab);
  EXPECT_EQ(g().current(), (GridCell{0, 6}));
  g().key(Key::Down);
  EXPECT_EQ(g().current(), (GridCell{1, 6}));
  g().key(Key::Down);  // last row: stays
  EXPECT_EQ(g().current(), (GridCell{1, 6}));
}

// A non-zero return from onGridKey tells the grid the screen handled the key. The grid then makes
// no move of its own and sends no cell exit. Zero lets the default behaviour run.
TEST_F(Grids, TheScreenSeesKeysFirstAndCanTakeThemOver) {
  gridClearRows(grid);
  gridAppendRow(grid, {"1", "", "Pallets"});
  gridAppendRow(grid, {"2", "", "Boxes"});
  // Three rows: Pallets, Boxes and the entry row.
  gridEnsureEntryRow(grid);
  // Delete asks and removes the current row; Insert asks and inserts an empty row there.
  rec.onGridKey = [&](const GridEvent& e) -> std::intptr_t {
    if (e.key == Key::Delete) {
      if (messageBox(dlg, "Delete This Row", "Confirm", Buttons::YesNo) == Answer::Yes)
        gridDeleteRow(e.grid, e.row);
      return 1;
    }
    if (e.key == Key::Insert) {
      if (messageBox(dlg, "Insert Row", "Confirm", Buttons::YesNo) == Answer::Yes)
        gridInsertRow(e.grid, e.row);
      return 1;
    }
    // Rating after the weight: the cursor goes to the first column of the next line.
    if (e.key == Key::Enter && e.column == 4) {
      gridSetCurrent(e.grid, e.row + 1, 0);
      return 1;
    }
    return 0;
  };
  // With the cursor on row 0, the first Delete is answered No and three rows remain. The second is
  // answered Yes and removes Pallets, so Boxes moves up to row 0.
  g().click(0, 2);
  desk.expectBox("Delete This Row", "Confirm", Answer::No);
  g().key(Key::Delete);
  EXPECT_EQ(gridRowCount(grid), 3);
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  g().key(Key::Delete);
  EXPECT_EQ(gridRowCount(grid), 2);
  EXPECT_EQ(gridCell(grid, 0, 2), "Boxes");
  desk.expectBox("Insert Row", "Confirm", Answer::Yes);
  g().key(Key::Insert);
  // The inserted row has eight empty strings, one for every column including the hidden one, and
  // pushes Boxes down to row 1.
  EXPECT_EQ(gridRow(grid, 0), std::vector<std::string>(8));
  EXPECT_EQ(gridCell(grid, 1, 2), "Boxes");

  // Enter on Boxes' weight (1,4) is taken by the handler, which puts the cursor on row 2, the
  // entry row.
  g().click(1, 4);
  rec.clear();
  g().key(Key::Enter);
  EXPECT_EQ(rec.log, Log{"gridkey 105 Enter 1,4"});  // taken over: no default move, no cell exit
  EXPECT_EQ(g().current(), (GridCell{2, 0}));
  // Three boxes in all: No, Yes and Yes. The Enter handler showed none.
  EXPECT_EQ(desk.boxes().size(), 3u);
}

// While onCellExit returns non-zero the cursor is held. Tab stays on column 4, and a click
// elsewhere is Refused as long as the cell reads "abc". Once it reads "500" the handler returns 0
// and Tab moves on to column 5.
TEST_F(Grids, ACellExitCanKeepTheCursorWhereItIs) {
  gridClearRows(grid);
  gridAppendRow(grid, {"1", "", "Pallets", "", "abc"});
  rec.onCellExit = [&](const GridEvent& e) -> std::intptr_t {
    return e.column == 4 && gridCell(e.grid, e.row, 4) == "abc";
  };
  g().click(0, 4);
  g().key(Key::Tab);
  EXPECT_EQ(g().current(), (GridCell{0, 4}));
  EXPECT_EQ(g().click(0, 0), Status::Refused);
  g().edit(0, 4, "500");
  g().key(Key::Tab);
  EXPECT_EQ(g().current(), (GridCell{0, 5}));
}

// The driver's edit first clicks the cell. Focus leaves edit 401 for grid 105, and the grid
// reports leaving its current cell (0,0). Then come edited and changed. The 60 characters are cut
// to Description's limit of 40.
TEST_F(Grids, EditsAreChangesAndRespectColumnLimitsAndProtection) {
  g().edit(0, 2, std::string(60, 'x'));
  EXPECT_EQ(gridCell(grid, 0, 2), std::string(40, 'x'));
  EXPECT_EQ(rec.log,
            (Log{"exit 401 Click -> 105", "cellexit 105 Click 0,0", "edited 105 0,2", "changed 105"}));
  rec.clear();
  gridSetCell(grid, 0, 3, "70");  // a program setting a cell is no change
  EXPECT_TRUE(rec.log.empty());
  // On the empty log grid a user edit is OutOfRange. Only once a row exists does its read-only
  // flag answer ReadOnly.
  EXPECT_EQ(user::gridEdit(dlgItem(dlg, 106), 0, 0, "x"), Status::OutOfRange);
  gridAppendRow(dlgItem(dlg, 106), {"ADMIN", "01/02/2024", "10:00", "Entered"});
  EXPECT_EQ(Driver(dlg).grid(106).edit(0, 0, "x"), Status::ReadOnly);
  // Protection set on a single column also stops user edits on the editable grid.
  gridSetColumnReadOnly(grid, 6, true);
  EXPECT_EQ(g().edit(0, 6, "1.00"), Status::ReadOnly);
}

// Reading outside the grid gives empty text, and setters and row operations return false. The only
// row is 0, and column 8 is past the eighth column. User actions return a Status instead: a click
// on hidden column 7 counts as out of range, and an edit aimed at the plain edit 401 is WrongKind.
// The driver's cell() raises a non-fatal failure naming the cell and the grid.
TEST_F(Grids, CellsOutOfRangeAreRefusedOrEmpty) {
  EXPECT_EQ(gridCell(grid, 5, 0), "");
  EXPECT_EQ(gridCell(grid, 0, 99), "");
  EXPECT_EQ(gridCell(grid, -1, -1), "");
  EXPECT_FALSE(gridSetCell(grid, 1, 0, "x"));
  EXPECT_FALSE(gridSetCurrent(grid, 0, 8));
  EXPECT_FALSE(gridDeleteRow(grid, 1));
  EXPECT_FALSE(gridInsertRow(grid, 2));
  EXPECT_EQ(user::gridEdit(grid, 3, 0, "x"), Status::OutOfRange);
  EXPECT_EQ(user::gridClick(grid, 0, 7), Status::OutOfRange);  // the hidden column
  EXPECT_EQ(user::headerClick(grid, 8), Status::OutOfRange);
  EXPECT_EQ(user::gridEdit(dlgItem(dlg, 401), 0, 0, "x"), Status::WrongKind);
  EXPECT_NONFATAL_FAILURE(g().cell(9, 9), "cell (9, 9) in grid 105");
  // Rows given longer than the columns are cut, shorter ones padded.
  gridAppendRow(grid, std::vector<std::string>(20, "x"));
  EXPECT_EQ(gridRow(grid, 1).size(), 8u);
}

// A header click is logged as "header 105 4" and sorts by that column. The first click sorts
// ascending, and later clicks toggle the direction. Weights are compared as numbers: 75 < 500 <
// 1200, where text order would put "1200" first. The entry row stays last in both directions.
TEST_F(Grids, HeaderClicksReachTheScreenAndSortAscendingThenDescending) {
  gridClearRows(grid);
  for (const char* w : {"500", "75", "1200"}) gridAppendRow(grid, {"", "", "", "", w});
  gridEnsureEntryRow(grid);
  // Reads column 4 of every row, including the entry row, whose cell is empty.
  auto weights = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < gridRowCount(grid); ++r) out.push_back(gridCell(grid, r, 4));
    return out;
  };
  g().header(4);
  EXPECT_EQ(rec.log, Log{"header 105 4"});
  EXPECT_EQ(weights(),
            (std::vector<std::string>{"75", "500", "1200", ""}));  // numbers by value; entry row last
  EXPECT_TRUE(gridIsEntryRow(grid, 3));
  g().header(4);
  EXPECT_EQ(weights(), (std::vector<std::string>{"1200", "500", "75", ""}));
  EXPECT_EQ(gridSortColumn(grid), 4);
  EXPECT_FALSE(gridSortAscending(grid));
  g().header(4);
  EXPECT_TRUE(gridSortAscending(grid));
}

// A double click works even on the read-only log grid. It is logged as celldbl with row,column and
// moves the current cell there.
TEST_F(Grids, DoubleClickOnARowReachesTheScreen) {
  Hwnd log = dlgItem(dlg, 106);
  gridAppendRow(log, {"ADMIN", "01/02/2024", "10:00", "Entered"});
  gridAppendRow(log, {"ADMIN", "01/03/2024", "11:00", "Edited"});
  EXPECT_EQ(Driver(dlg).grid(106).doubleClick(1, 3), Status::Ok);
  EXPECT_EQ(rec.log.back(), "celldbl 106 1,3");
  EXPECT_EQ(gridCurrent(log), (GridCell{1, 3}));
}

}  // namespace
}  // namespace os
