// Terminal-to-terminal service days: the grid of terminals against terminals, Accept storing every
// cell (missing pairs inserted, empty cells included; changed ones updated) all or nothing, Enter
// moving like Tab, and what a clerk may type.
#include <gtest/gtest.h>

#include "ltl/rating/termserv.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

namespace btn = os::btn;
constexpr int kGrid = ltl::termserv::Grid;

class TerminalServiceDays : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('TOL','Toledo',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',2)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('DAY','Dayton',3)",
          // From CLE to DAY two days; from DAY to CLE three.
          "INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('CLE','DAY','2',40)",
          "INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('DAY','CLE','3',41)"});
  }
  std::string stored() { return rows("SELECT XTERM,YTERM,SERVTIME FROM VXRLTL95 ORDER BY XTERM,YTERM"); }
};

TEST_P(TerminalServiceDays, TerminalsHeadColumnsAndRowsWithTheirStoredDays) {
  os::Driver w = open("x1a");
  EXPECT_EQ(w.caption(), "Terminal to Terminal Service Days");
  auto g = w.grid(kGrid);
  ASSERT_EQ(g.columns(), 4);
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.heading(1), "CLE");
  EXPECT_EQ(g.heading(3), "TOL");
  EXPECT_EQ(g.row(0), (std::vector<std::string>{"CLE", "", "3", ""}))
      << "column DAY, row CLE: from DAY to CLE";
  EXPECT_EQ(g.row(1), (std::vector<std::string>{"DAY", "2", "", ""}));
  EXPECT_EQ(g.cell(2, 0), "TOL");
}

TEST_P(TerminalServiceDays, AcceptStoresEveryPairAndUpdatesOnlyWhatChanged) {
  os::Driver w = open("x1a");
  auto g = w.grid(kGrid);
  g.edit(2, 1, "1");  // from CLE to TOL
  g.edit(1, 1, "4");  // from CLE to DAY, was 2
  w.press(btn::Accept);
  EXPECT_EQ(stored(), "CLE|CLE|;CLE|DAY|4;CLE|TOL|1;DAY|CLE|3;DAY|DAY|;DAY|TOL|;TOL|CLE|;TOL|DAY|;TOL|TOL|");
  EXPECT_EQ(rows("SELECT RECNO FROM VXRLTL95 WHERE XTERM = 'DAY' AND YTERM = 'CLE'"), "41")
      << "a stored pair keeps its row";
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT RECNO) FROM VXRLTL95"), "9");

  // A second Accept with nothing changed changes nothing; blanking a cell stores the blank.
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL95"), "9");
  g.edit(1, 1, "");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT SERVTIME FROM VXRLTL95 WHERE XTERM = 'CLE' AND YTERM = 'DAY'"), "");
}

TEST_P(TerminalServiceDays, EnterMovesLikeTab) {
  os::Driver w = open("x1a");
  auto g = w.grid(kGrid);
  g.click(0, 2);
  g.key(os::Key::Enter);
  EXPECT_EQ(g.current(), (os::GridCell{0, 3}));
  g.key(os::Key::Enter);
  EXPECT_EQ(g.current(), (os::GridCell{1, 1})) << "past the last column to the next row's first terminal";
  g.key(os::Key::Tab);
  EXPECT_EQ(g.current(), (os::GridCell{1, 2}));
}

TEST_P(TerminalServiceDays, DaysMustBeWholeNumbersAndClosingOffersToSave) {
  os::Driver w = open("x1a");
  auto g = w.grid(kGrid);
  g.edit(2, 3, "two");
  desk.expectBox("Service Time Must Be a Number", "Invalid Data");
  w.press(btn::Accept);
  EXPECT_EQ(g.current(), (os::GridCell{2, 3}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL95"), "2") << "nothing stored";

  g.edit(2, 3, " 5 ");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", os::Answer::Cancel);
  w.close();
  ASSERT_TRUE(os::Driver::exists("termserv")) << "Cancel keeps the window";
  desk.expectBox("Information has changed, Save Changes? ", "Changes", os::Answer::Yes);
  w.close();
  EXPECT_FALSE(os::Driver::exists("termserv"));
  EXPECT_EQ(rows("SELECT SERVTIME FROM VXRLTL95 WHERE XTERM = 'TOL' AND YTERM = 'TOL'"), "5");
}

TEST_P(TerminalServiceDays, AcceptIsAllOrNothing) {
  // From the screen: a failure anywhere is shown and leaves VXRLTL95 as it was; Accept again stores.
  os::Driver w = open("x1a");
  w.grid(kGrid).edit(1, 1, "4");
  w.grid(kGrid).edit(2, 3, "1");
  desk.alwaysAnswer("", "Sql Failure", os::Answer::Ok);
  long long statements = ltltest::expectAllOrNothing(db(), {"VXRLTL95"}, [&] {
    size_t shown = desk.boxes().size();
    w.press(btn::Accept);
    return desk.boxes().size() == shown;
  });
  EXPECT_GT(statements, 8) << "every pair of the three terminals";
  EXPECT_EQ(stored(), "CLE|CLE|;CLE|DAY|4;CLE|TOL|;DAY|CLE|3;DAY|DAY|;DAY|TOL|;TOL|CLE|;TOL|DAY|;TOL|TOL|1");

  // The service alone, with a failed statement and with a dropped connection.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    std::string value = effect == q32::FaultPlan::Effect::FailStatement ? "6" : "7";
    ltl::termserv::ServiceDays cells{{{"CLE", "DAY"}, value}, {{"CLE", "PIT"}, value}};
    ltltest::expectAllOrNothing(
        db(), {"VXRLTL95"},
        [&] {
          q32::Failure f;
          return ltl::termserv::store(db(), cells, f);
        },
        effect);
  }
  EXPECT_EQ(
      rows("SELECT SERVTIME FROM VXRLTL95 WHERE XTERM = 'CLE' AND YTERM IN ('DAY','PIT') ORDER BY YTERM"),
      "7;7");
}

TEST_P(TerminalServiceDays, NoTerminalsShowNothing) {
  exec({"DELETE FROM VXRLTL87"});
  os::Driver w = open("x1a");
  EXPECT_EQ(w.grid(kGrid).rows(), 0);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL95"), "2");
}

LTL_ENGINES(TerminalServiceDays);

}  // namespace
