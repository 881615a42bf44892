// The "Rates" screen (distance and weight rate matrix) driven as a user would, on both engines: the
// VXRLTL21 row with its adders, the matrix grid, Accept and Close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/rating/ratematrix.h"
#include "os/controls.h"
#include "q32015/dates.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

namespace rm = ltl::ratematrix;
using os::Answer;

// A user adds a line: into the entry row, Tab turns it into a line, then the cells are typed.
void addLine(os::GridDriver g, const std::vector<std::string>& cells) {
  // The last row is the entry row, the one shown as <NEW>.
  int r = g.rows() - 1;
  // Typed into the entry row, which Tab then makes a line.
  g.click(r, 0);
  g.edit(r, 0, cells[0]);
  g.key(os::Key::Tab);
  // After Tab the typed row is a line at the same index, so the remaining cells go into it; cells
  // past the list's end stay empty.
  for (size_t c = 1; c < cells.size(); ++c) g.edit(r, static_cast<int>(c), cells[c]);
}

// One column top to bottom, entry row included, joined by ";": for the seeded matrix, column 0 is
// "100;200;300;<NEW>".
std::string column(const os::GridDriver& g, int col) {
  std::string out;
  for (int r = 0; r < g.rows(); ++r) out += (r ? ";" : "") + g.cell(r, col);
  return out;
}

class RateMatrix : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Today is fixed, so the LASTDATE an Accept writes is always 03/07/2026.
    q32::Date::setToday(q32::Date::make(2026, 3, 7));
  }
  void TearDown() override {
    // The fixed day is cleared so later tests see the real date again.
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }
  os::Driver open() { return ScreenTest::open("CreatePalletCharges"); }

  // The stored row, the trucking module's pallet adder and three matrix rows, stored out of order.
  void seed() {
    // Matrix rows go in with RECNO 3, 1, 2; the screen has to show them in RECNO order. VXRTR21
    // holds the trucking module's pallet adder, which the screen's save also writes.
    exec({"INSERT INTO VXRLTL21 (ADDPALLET,ADDLB,LASTDATE,RECNO) VALUES ('12.50','0.05',{01/02/2026},1)",
          "INSERT INTO VXRTR21 (ADDPALLET,RECNO) VALUES ('0.00',1)",
          "INSERT INTO VXRLTL22 (RECNO,DISTANCE,P150,N150,N5000) VALUES (3,'300','30.00','33.00','3.3')",
          "INSERT INTO VXRLTL22 (RECNO,DISTANCE,P150,N150,N5000) VALUES (1,'100','10.00','11.00','1.1')",
          "INSERT INTO VXRLTL22 (RECNO,DISTANCE,P150,N150,N5000) VALUES (2,'200','20.00','22.00','2.2')"});
  }
  std::string matrix() {
    // Rows joined by ";" and columns by "|"; P300 is never seeded, so it shows as an empty field
    // until a test types it.
    return rows("SELECT RECNO,DISTANCE,P150,N150,P300,N5000 FROM VXRLTL22 ORDER BY RECNO");
  }
  std::string adders() { return rows("SELECT ADDPALLET,ADDLB,LASTDATE FROM VXRLTL21"); }
};

TEST_P(RateMatrix, ShowsTheRowAndTheMatrixInRowOrder) {
  seed();
  os::Driver w = open();
  EXPECT_EQ(w.caption(), "Rates");
  EXPECT_EQ(w.text(rm::AddPallet), "12.50");
  EXPECT_EQ(w.text(rm::AddLb), "0.05");
  EXPECT_EQ(w.text(rm::LastDate), "01/02/2026");
  EXPECT_TRUE(w.readOnly(rm::LastDate));
  EXPECT_EQ(w.label(rm::AddPallet), "Additional Charge each Pallet");
  EXPECT_EQ(w.label(rm::AddLb), "Additional Charge/lb/mile over 5000 lbs");
  EXPECT_EQ(w.label(rm::LastDate), "Date Last Edit");
  EXPECT_EQ(w.text(os::btn::Accept), "&Accept");
  EXPECT_FALSE(w.has(os::btn::New)) << "Accept and Close only";

  auto g = w.grid(rm::Grid);
  ASSERT_EQ(g.columns(), 25);
  EXPECT_EQ(g.heading(0), "Distance");
  EXPECT_EQ(g.heading(1), "150 #\nPallet");
  EXPECT_EQ(g.heading(2), "150 #\nNo P");
  EXPECT_EQ(g.heading(3), "300#\nPallet");
  EXPECT_EQ(g.heading(24), "5000#\nNo P");
  EXPECT_EQ(column(g, 0), "100;200;300;<NEW>");
  // Row 1 is RECNO 2, whose N150 is 22.00; cell 24 of row 2 is the N5000 of RECNO 3.
  EXPECT_EQ(g.row(1)[2], "22.00");
  EXPECT_EQ(g.row(2)[24], "3.3");
  w.close();
  // With nothing typed, Close shows no box and the window goes.
  EXPECT_FALSE(w) << "nothing typed: nothing to save";
}

TEST_P(RateMatrix, AcceptDropsBlankRowsAndRenumbersInGridOrder) {
  seed();
  os::Driver w = open();
  auto g = w.grid(rm::Grid);
  // A distance of blanks only counts as empty, so RECNO 1 (distance 100) is dropped on Accept.
  g.edit(0, 0, "  ");  // distance cleared: the row goes
  g.edit(1, 3, "21.50");
  addLine(g, {"400", "40.00", "44.00"});
  addLine(g, {"d", "1", "2"});  // marked for deletion
  addLine(g, {" 500 ", " 50.00 "});
  w.type(rm::AddPallet, "7.5");
  w.type(rm::AddLb, "0.125");
  w.press(os::btn::Accept);

  EXPECT_EQ(matrix(),
            "1|200|20.00|22.00|21.50|2.2;2|300|30.00|33.00||3.3;3|400|40.00|44.00||;4|500|50.00|||");
  // 7.5 is stored as 7.50 while 0.125 keeps its three places, and the pallet adder is also written
  // to VXRTR21.
  EXPECT_EQ(adders(), "7.50|0.125|03/07/2026");
  EXPECT_EQ(scalar("SELECT ADDPALLET FROM VXRTR21 WHERE RECNO = 1"), "7.50");
  // Read again as stored.
  EXPECT_EQ(column(g, 0), "200;300;400;500;<NEW>");
  EXPECT_EQ(w.text(rm::LastDate), "03/07/2026");
  w.close();
  EXPECT_FALSE(w) << "nothing left to save";
}

TEST_P(RateMatrix, SavingTwiceWithoutChangesKeepsTheRowsAndMovesTheDate) {
  seed();
  os::Driver w = open();
  w.press(os::btn::Accept);
  const std::string first = matrix();
  // The seeded rows already run 1 to 3, so the first Accept leaves them as they were.
  EXPECT_EQ(first, "1|100|10.00|11.00||1.1;2|200|20.00|22.00||2.2;3|300|30.00|33.00||3.3");
  EXPECT_EQ(adders(), "12.50|0.05|03/07/2026");

  q32::Date::setToday(q32::Date::make(2026, 3, 9));
  w.press(os::btn::Accept);
  EXPECT_EQ(matrix(), first);
  // A second Accept with nothing changed rewrites only the date, and no second VXRLTL21 row
  // appears.
  EXPECT_EQ(adders(), "12.50|0.05|03/09/2026");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL21"), "1");
}

TEST_P(RateMatrix, TheFirstAcceptMakesTheRow) {
  os::Driver w = open();
  EXPECT_EQ(w.text(rm::AddPallet), "");
  EXPECT_EQ(column(w.grid(rm::Grid), 0), "<NEW>");
  // A leading "$" is accepted for the pallet adder and stored as 3.00; the same "$" in AddLb is
  // refused in AddersMustBeNumbers.
  w.type(rm::AddPallet, "$3");
  addLine(w.grid(rm::Grid), {"50", "5.00"});
  w.press(os::btn::Accept);
  EXPECT_EQ(adders(), "3.00||03/07/2026");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL21 WHERE RECNO > 0"), "1");
  EXPECT_EQ(matrix(), "1|50|5.00|||");
  // With no VXRTR21 row the save inserts none there.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR21"), "0") << "the trucking module's row is only updated";
  w.press(os::btn::Accept);
  // The second Accept updates the row the first one inserted.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL21"), "1") << "the row made is the one kept";
}

TEST_P(RateMatrix, AddersMustBeNumbers) {
  seed();
  const struct {
    int id;
    const char* typed;
    const char* text;
  } cases[] = {
      {rm::AddPallet, "abc", "Additional Charge each Pallet Must Be a Number"},
      {rm::AddLb, "-1", "Additional Charge/lb/mile over 5000 lbs Must Be a Number"},
      {rm::AddLb, "1.2.3", "Additional Charge/lb/mile over 5000 lbs Must Be a Number"},
      {rm::AddLb, "$5", "Additional Charge/lb/mile over 5000 lbs Must Be a Number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    os::Driver w = open();
    // A grid cell is changed too, so Accept has more than the adders to store; the refusal keeps
    // the focus on the field and writes nothing to either table.
    w.grid(rm::Grid).edit(0, 1, "99.00");
    w.type(c.id, c.typed);
    desk.expectBox(c.text, "Invalid Data");
    w.press(os::btn::Accept);
    EXPECT_EQ(w.focusId(), c.id);
    EXPECT_EQ(adders(), "12.50|0.05|01/02/2026");
    EXPECT_EQ(matrix(), "1|100|10.00|11.00||1.1;2|200|20.00|22.00||2.2;3|300|30.00|33.00||3.3");
    // The refused value still counts as a change, so Close asks; No drops it.
    desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
    w.close();
    EXPECT_FALSE(w);
  }
}

TEST_P(RateMatrix, CloseOffersToSaveChanges) {
  seed();
  os::Driver w = open();
  w.grid(rm::Grid).edit(0, 1, "10.10");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Cancel);
  w.close();
  ASSERT_TRUE(w) << "Cancel keeps the window";
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
  w.close();
  EXPECT_FALSE(w);
  EXPECT_EQ(scalar("SELECT P150 FROM VXRLTL22 WHERE RECNO = 1"), "10.10");

  os::Driver again = open();
  again.type(rm::AddPallet, "1");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  again.close();
  EXPECT_FALSE(again);
  // The adders keep 12.50 and 0.05, but the date is the 03/07/2026 written by the Yes save above.
  EXPECT_EQ(adders(), "12.50|0.05|03/07/2026");
}

TEST_P(RateMatrix, AcceptIsAllOrNothing) {
  desk.alwaysAnswer("", "Sql Failure", Answer::Ok);
  // With the row stored (an update) and without one (an insert with a new number), a failed
  // statement and a lost connection.
  for (bool stored : {true, false})
    for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
      SCOPED_TRACE(
          std::string(stored ? "row stored, " : "no row yet, ") +
          (effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "lost connection"));
      // Every round starts from empty tables, seeded again only for the stored case.
      exec({"DELETE FROM VXRLTL21", "DELETE FROM VXRLTL22", "DELETE FROM VXRTR21"});
      if (stored) seed();
      os::Driver w = open();
      auto g = w.grid(rm::Grid);
      // In the stored case, clearing distance 100 drops that row, so the expected distances start
      // at 200.
      if (stored) g.edit(0, 0, "");
      addLine(g, {"900", "90.00", "99.00"});
      w.type(rm::AddPallet, "8.00");
      // The dialog object is taken from the frame's client window so that storeScreen can be
      // called directly under each fault.
      auto* screen =
          dynamic_cast<ltl::PVvxrltl21Dlg*>(q32::WindowObject::fromWindow(os::frameClient(w.hwnd())));
      ASSERT_NE(screen, nullptr);
      EXPECT_GT(ltltest::expectAllOrNothing(
                    db(), {"VXRLTL21", "VXRLTL22", "VXRTR21"}, [&] { return screen->storeScreen(); }, effect),
                0);
      EXPECT_EQ(rows("SELECT DISTANCE FROM VXRLTL22 ORDER BY RECNO"), stored ? "200;300;900" : "900");
      // Without a stored row the new row has no ADDLB; with one, 0.05 stays.
      EXPECT_EQ(adders(), stored ? "8.00|0.05|03/07/2026" : "8.00||03/07/2026");
      desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
      w.close();
    }
}

LTL_ENGINES(RateMatrix);

}  // namespace
