// The Freight Bills list: bills by pickup date and pro number range, opened in an entry screen.
#include <gtest/gtest.h>

#include <string>

#include "ltl/freight/viewbills.h"
#include "tests/ltl/freight/billscreen_fixture.h"

namespace {

using namespace ltltest;
namespace vb = ltl::viewbills;

// Adds nothing to BillScreenTest, so each test runs with the shared entry-screen fixture on every
// engine.
class ViewBills : public BillScreenTest {};

TEST_P(ViewBills, ListsBillsByDateAndNumberAndOpensTheChosenOne) {
  storeBill("1000", 1, "03/01/2024");  // the first bill of all is listed too
  storeBill("1001", 2, "03/02/2024");
  storeBill("1002", 3, "03/03/2024");
  storeBill("2000", 4, "03/02/2024");
  os::Driver w = open("CreateViewBills");
  EXPECT_EQ(w.caption(), "Freight Bills");
  auto pros = [&] {
    std::string out;
    auto g = w.grid(vb::Grid);
    for (int r = 0; r < g.rows(); ++r) out += (out.empty() ? "" : ",") + g.cell(r, 0);
    return out;
  };
  w.press(vb::Display);
  // The list is in pro order, not date order: 2000 is dated 03/02 yet comes last.
  EXPECT_EQ(pros(), "1000,1001,1002,2000");
  w.type(vb::StartDate, "3/2/24");
  w.leave(vb::StartDate, os::Key::Tab);
  EXPECT_EQ(w.text(vb::StartDate), "03/02/2024");
  // From 03/02 with end pro 1999: 1000 is too early and 2000 is past the end pro.
  w.type(vb::EndNum, "1999");
  w.press(vb::Display);
  EXPECT_EQ(pros(), "1001,1002");
  w.type(vb::StartNum, "1002");
  w.type(vb::EndDate, "03/03/2024");
  // Start pro 1002 and end date 03/03 leave only bill 1002.
  w.press(vb::Display);
  ASSERT_EQ(pros(), "1002");
  EXPECT_EQ(w.grid(vb::Grid).cell(0, 1), "03/03/2024");

  w.grid(vb::Grid).click(0, 0);
  // Enter on a row opens the bill in a separate entry window.
  w.grid(vb::Grid).key(os::Key::Enter);
  os::Driver bill = os::Driver::active();
  EXPECT_NE(bill.hwnd(), w.hwnd());
  EXPECT_EQ(bill.text(bs::BillNumber), "1002");
  // After the bill is opened, its row shows X in column 2.
  EXPECT_EQ(w.grid(vb::Grid).cell(0, 2), "X");

  // A date that is none: told, no list.
  w.type(vb::EndDate, "02/30/2024");
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(vb::Display);
  EXPECT_EQ(pros(), "1002");
}

TEST_P(ViewBills, DisplayTurnsIntoCancelWhileRowsLoad) {
  for (int i = 0; i < vb::kBatchRows + 5; ++i) storeBill("P" + std::to_string(10000 + i), i + 1);
  os::Driver w = open("CreateViewBills");
  // Cancel after the first batch keeps that batch, and later time steps add no rows.
  w.press(vb::Display);
  EXPECT_EQ(w.text(vb::Display), "&Cancel");
  EXPECT_EQ(w.grid(vb::Grid).rows(), vb::kBatchRows);
  w.press(vb::Display);
  EXPECT_EQ(w.text(vb::Display), "&Display");
  desk.advanceTime(5);
  EXPECT_EQ(w.grid(vb::Grid).rows(), vb::kBatchRows);
}

LTL_ENGINES(ViewBills);

}  // namespace
