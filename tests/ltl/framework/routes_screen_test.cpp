// The record-maintenance pattern on the route file screen, driven as a user drives it: entering,
// the two offers to save, finding, browsing, deleting, closing.
#include <gtest/gtest.h>

#include "ltl/host/launchers.h"
#include "os/controls.h"
#include "os/dialog.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
using os::Box;
namespace btn = os::btn;

// Each test starts with the route screen open and empty. When the engine is skipped, w is never
// opened.
class Routes : public ltltest::ScreenTest {
 protected:
  os::Driver w;
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    w = open("CreateRouteFile");
  }
  // Types a new route and accepts it.
  void enter(const std::string& ref, const std::string& descript) {
    w.type(401, ref);
    w.type(332, descript);
    w.press(btn::Accept);
  }
  // Leaving the key with Tab looks the reference up and loads the stored record into the form.
  void showByKey(const std::string& ref) {
    w.type(401, ref);
    w.leave(401, os::Key::Tab);
  }
};

TEST_P(Routes, OpensEmptyWithBrowseButtonsOff) {
  EXPECT_EQ(w.caption(), "Route File");
  EXPECT_EQ(w.focusId(), 401);
  for (int id : {btn::Delete, btn::Next, btn::Previous}) EXPECT_FALSE(w.enabled(id)) << id;
  EXPECT_TRUE(w.enabled(btn::Find));
}

// Each save gets its own positive RECNO. Afterwards the form clears (including 171), focus returns
// to the key and Delete turns off.
TEST_P(Routes, NewRecordStoredWithFreshNumberAndFormCleared) {
  enter("R1", "North loop");
  enter("R2", "South loop");
  EXPECT_EQ(rows("SELECT REFERENCE,DESCRIPT FROM VXRLTL24 ORDER BY RECNO"), "R1|North loop;R2|South loop");
  auto recnos = query("SELECT RECNO FROM VXRLTL24 ORDER BY RECNO");
  ASSERT_EQ(recnos.size(), 2u);
  EXPECT_GT(std::stod(recnos[0][0]), 0);
  EXPECT_NE(recnos[0][0], recnos[1][0]);
  EXPECT_EQ(w.text(401), "");
  EXPECT_EQ(w.text(332), "");
  EXPECT_EQ(w.text(171), "");
  EXPECT_EQ(w.focusId(), 401);
  EXPECT_FALSE(w.enabled(btn::Delete));
  // Nothing was left to offer: New goes straight on.
  w.press(btn::New);
}

// A key of blanks only counts as missing. While B1 is shown, changing its key to A1 is refused and
// nothing is stored. Keeping B1 passes, because the check leaves out the record's own row.
TEST_P(Routes, ReferenceRequiredAndUniqueButOwnRowExcluded) {
  desk.expectBox("Reference Number is required.", "Note");
  w.type(332, "no key");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), 401);

  w.type(401, "  ");
  desk.expectBox("Reference Number is required.", "Note");
  w.press(btn::Accept);

  enter("A1", "first");
  enter("B1", "second");
  showByKey("B1");
  EXPECT_EQ(w.text(332), "second");
  EXPECT_TRUE(w.enabled(btn::Delete));

  w.type(401, "A1");
  desk.expectBox("Duplicate Reference Number", "Duplication");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), 401);
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL24 ORDER BY REFERENCE"), "A1;B1");

  // Saved unchanged under its own key: allowed, and it stays on screen.
  w.type(401, "B1");
  w.type(332, "second, changed");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTL24 WHERE REFERENCE = 'B1'"), "second, changed");
  EXPECT_EQ(w.text(401), "B1");
  w.press(btn::New);  // nothing pending
}

// Quotes and SQL text are stored and shown literally. The count of 1 shows the table is still
// there.
TEST_P(Routes, TypedValuesAreStoredAsTyped) {
  enter("O'K", "x'); DROP TABLE VXRLTL24; --");
  showByKey("O'K");
  EXPECT_EQ(w.text(332), "x'); DROP TABLE VXRLTL24; --");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL24"), "1");
}

// The close offer has three answers: Cancel keeps the window and the typed key, No closes and
// stores nothing, and Yes is covered in the next test.
TEST_P(Routes, CloseAsksWhileChanged) {
  w.type(401, "R9");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Cancel);
  w.press(btn::Close);
  ASSERT_TRUE(w) << "Cancel keeps the window";
  EXPECT_EQ(w.text(401), "R9");

  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.press(btn::Close);
  EXPECT_FALSE(w) << "No closes without saving";
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL24"), "0");
}

TEST_P(Routes, CloseBoxYesSavesThenCloses) {
  w.type(401, "R9");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
  // Closing from the frame goes through the same save offer, and Yes saves before the window goes.
  os::user::close(os::screenFrame(w.hwnd()));
  EXPECT_FALSE(w);
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL24"), "R9");
}

// Yes tries to save. The save fails for lack of a key, so New does not clear the form and the
// typed description stays.
TEST_P(Routes, NewWithFailedSaveStaysAndKeepsTheText) {
  w.type(332, "orphan");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
  desk.expectBox("Reference Number is required.", "Note");
  w.press(btn::New);
  EXPECT_EQ(w.text(332), "orphan");
}

// Filling the form from the store does not mark it changed, so Close asks nothing and no box is
// expected.
TEST_P(Routes, ProgramSettingDoesNotMarkChanged) {
  enter("A1", "first");
  showByKey("A1");  // the program fills the form
  w.press(btn::Close);
  EXPECT_FALSE(w) << "closing a record only shown asks nothing";
}

// Entered as C1, A1, B1 but browsed in key order A1, B1, C1. Previous at A1 and Next at C1 each
// beep once and stay put.
TEST_P(Routes, NextAndPreviousInKeyOrderWithBeepsAtTheEnds) {
  for (auto [r, d] : {std::pair{"C1", "c"}, {"A1", "a"}, {"B1", "b"}}) enter(r, d);
  showByKey("A1");
  int beeps = desk.beepCount();
  w.press(btn::Previous);
  EXPECT_EQ(desk.beepCount(), beeps + 1);
  EXPECT_EQ(w.text(401), "A1");
  w.press(btn::Next);
  EXPECT_EQ(w.text(401), "B1");
  w.press(btn::Next);
  EXPECT_EQ(w.text(401), "C1");
  w.press(btn::Next);
  EXPECT_EQ(desk.beepCount(), beeps + 2);
  EXPECT_EQ(w.text(401), "C1");
  w.press(btn::Previous);
  EXPECT_EQ(w.text(401), "B1");
}

// Moving uses its own offer text. Cancel stays on A1 with the focus in the edited field. No moves
// on and stores nothing. Yes stores B1's edit and then moves.
TEST_P(Routes, MovingWithChangesAsksOnce) {
  enter("A1", "a");
  enter("B1", "b");
  showByKey("A1");
  w.type(332, "edited");
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::Cancel);
  w.press(btn::Next);
  EXPECT_EQ(w.text(401), "A1");
  EXPECT_EQ(w.focusId(), 332) << "Cancel puts the focus back in the field";
  EXPECT_EQ(desk.transcript().back().icon, os::Icon::Question);

  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::No);
  w.press(btn::Next);
  EXPECT_EQ(w.text(401), "B1");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTL24 WHERE REFERENCE = 'A1'"), "a");

  w.type(332, "b edited");
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::Yes);
  w.press(btn::Previous);
  EXPECT_EQ(w.text(401), "A1");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTL24 WHERE REFERENCE = 'B1'"), "b edited");
}

// The typed "b" seeds the lookup's search field, and the current row is 1, B1 of A1 and B1. No
// discards the typed key first. After a pick, Next and Delete are on.
TEST_P(Routes, FindStartsFromTheFocusedFieldAndShowsTheChoice) {
  enter("A1", "Akron");
  enter("B1", "Boston");
  w.type(401, "b");
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::No);
  desk.expectDialog("Route Search", [](os::Driver& d) {
    EXPECT_EQ(d.text(q32::lookup::Search), "b");
    EXPECT_EQ(d.grid(q32::lookup::Rows).current().row, 1);
    d.press(os::IdOk);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(332), "Boston");
  EXPECT_TRUE(w.enabled(btn::Next));
  EXPECT_TRUE(w.enabled(btn::Delete));

  desk.expectDialog("Route Search", [](os::Driver& d) { d.press(os::IdCancel); });
  w.press(btn::Find);
  EXPECT_EQ(w.text(332), "Boston");
  EXPECT_EQ(w.focusId(), 401) << "cancelled: the focus goes back to the field";
}

// No keeps both records. Deleting B1, the last by key, shows A1. Deleting the only record beeps
// once and leaves an empty form with Delete off.
TEST_P(Routes, DeleteShowsANeighbourAndTheLastLeavesAnEmptyRecord) {
  enter("A1", "a");
  enter("B1", "b");
  showByKey("B1");
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::No);
  w.press(btn::Delete);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL24"), "2");

  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(w.text(401), "A1") << "no next record: the previous one";
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL24"), "A1");

  int beeps = desk.beepCount();
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(desk.beepCount(), beeps + 1);
  EXPECT_EQ(w.text(401), "");
  EXPECT_EQ(w.text(171), "");
  EXPECT_FALSE(w.enabled(btn::Delete));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL24"), "0");
}

// After B1 is deleted, C1 is shown. Previous from C1 then reaches A1.
TEST_P(Routes, DeleteInTheMiddleShowsTheNextRecord) {
  for (auto [r, d] : {std::pair{"A1", "a"}, {"B1", "b"}, {"C1", "c"}}) enter(r, d);
  showByKey("B1");
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(w.text(401), "C1");
  w.press(btn::Previous);
  EXPECT_EQ(w.text(401), "A1") << "the deleted record is gone from the browse order";
}

// With the table dropped, Accept reports the uniqueness statement. The typed reference is passed
// as a ? parameter, not written into the SQL text.
TEST_P(Routes, FailingUniquenessCheckShowsTheStatementAndStoresNothing) {
  exec({"DROP TABLE VXRLTL24"});
  w.type(401, "R1");
  desk.expectBox("", "Sql Failure");  // leaving the reference looks it up first
  desk.expectBox("SELECT * FROM VXRLTL24 WHERE REFERENCE = ?", "SQL Error");
  w.press(btn::Accept);
  EXPECT_EQ(w.text(401), "R1") << "the typed record stays for another try";
}

// A second launch returns 0 and restores the minimized window rather than opening another one.
// Only one such window exists afterwards.
TEST_P(Routes, LaunchingAgainBringsTheOpenWindowForward) {
  os::minimize(os::screenFrame(w.hwnd()));
  EXPECT_EQ(ltl::launch("CreateRouteFile", host), 0);
  EXPECT_FALSE(os::isMinimized(os::screenFrame(w.hwnd())));
  EXPECT_EQ(os::findWindows("PVvxrltl24Dlg").size(), 1u);
}

LTL_ENGINES(Routes);

}  // namespace
