// Workstation settings in vxrlocal.ini: defaults without a file, what is written where, and how
// grids take their stored sort and widths.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/headless_gtest.h"
#include "os/profile.h"
#include "q32015/settings.h"
#include "tests/q32015/screen_fixture.h"

namespace {

namespace st = q32::settings;

// Each test gets its own settings folder, so vxrlocal.ini starts missing and no test sees
// another's writes.
class LocalSettings : public os::HeadlessTest {
 protected:
  ltltest::ScratchSettings scratch;

  void writeFile(const std::string& text) { std::ofstream(scratch.file("vxrlocal.ini")) << text; }
  std::string fileText() {
    std::ifstream in(scratch.file("vxrlocal.ini"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Three columns of widths 60, 120 and 90. The rows are added out of order (B2, A1, C3), so any
  // sort shows in the first cell.
  os::Hwnd makeGrid() {
    static const os::DialogTemplate t = os::DialogTemplate("Grid").grid(
        105, "", {{"Ref", 60}, {"Name", 120}, {"City", 90}}, os::ctl::ReadOnly);
    os::Hwnd dlg = os::createDialog(t, 0);
    os::Hwnd g = os::dlgItem(dlg, 105);
    os::gridAppendRow(g, {"B2", "beta", "x"});
    os::gridAppendRow(g, {"A1", "alpha", "z"});
    os::gridAppendRow(g, {"C3", "gamma", "y"});
    return g;
  }
};

// With no file, every getter returns its default: search 'B' and an audit window of 1030 by 563.
// Applying a sort or widths changes nothing and reports it: false, or 0 columns. Row B2 stays
// first, and no file is created.
TEST_F(LocalSettings, MissingFileGivesTheDefaults) {
  EXPECT_EQ(st::dialogPosition(), std::nullopt);
  EXPECT_EQ(st::custStopSearch(), 'B');
  EXPECT_EQ(st::gridSort("CustStops"), std::nullopt);
  EXPECT_EQ(st::gridWidths("CustStop", 3),
            (std::vector<std::optional<int>>{std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(st::auditWindowSize(), (st::WindowSize{1030, 563}));
  os::Hwnd g = makeGrid();
  EXPECT_FALSE(st::applyGridSort(g, "CustStops"));
  EXPECT_EQ(st::applyGridWidths(g, "CustStop"), 0);
  EXPECT_EQ(os::gridCell(g, 0, 0), "B2");
  EXPECT_FALSE(std::filesystem::exists(scratch.file("vxrlocal.ini"))) << "reading must not create the file";
}

// A position is returned only when both values read as numbers above zero. A zero, a negative, an
// empty value or text gives nothing.
TEST_F(LocalSettings, DialogPositionOnlyWhenBothAreAboveZero) {
  struct Case {
    const char* x;
    const char* y;
    std::optional<st::Position> want;
  } cases[] = {
      {"120", "80", st::Position{120, 80}}, {"0", "80", std::nullopt},
      {"120", "-1", std::nullopt},          {"", "80", std::nullopt},
      {"abc", "5", std::nullopt},
  };
  for (const auto& c : cases) {
    writeFile(std::string("[MENUSYSTEM]\nDialogXPos=") + c.x + "\nDialogYPos=" + c.y + "\n");
    EXPECT_EQ(st::dialogPosition(), c.want) << c.x << "," << c.y;
  }
}

// Only the upper-case letters C, S and B are taken. Anything else, including "s", falls back to
// 'B'. `saveCustStopSearch` writes the letter under CustStopSrch/Value.
TEST_F(LocalSettings, CustStopSearchReadsOnlyItsThreeLetters) {
  for (auto [stored, want] : {std::pair{"C", 'C'}, {"S", 'S'}, {"B", 'B'}, {"s", 'B'}, {"X", 'B'}}) {
    writeFile(std::string("[CustStopSrch]\nValue=") + stored + "\n");
    EXPECT_EQ(st::custStopSearch(), want) << stored;
  }
  ASSERT_TRUE(st::saveCustStopSearch('S'));
  EXPECT_EQ(os::getProfileString("CustStopSrch", "Value", "", "vxrlocal.ini"), "S");
}

// A click on a new column sorts it ascending, putting "alpha" first. It writes the column to
// DataTableSorts and "1" to DataTableOrder at once. A second click on the same column turns
// descending, putting "gamma" first, and writes "0". A third click turns ascending again.
TEST_F(LocalSettings, HeaderClicksSortAndAreWrittenAtOnce) {
  os::Hwnd g = makeGrid();
  EXPECT_EQ(st::headerClicked(g, "CustStops", 1), (st::GridSort{1, true}));
  EXPECT_EQ(os::gridCell(g, 0, 1), "alpha");
  EXPECT_EQ(os::getProfileString("DataTableSorts", "CustStops", "", "vxrlocal.ini"), "1");
  EXPECT_EQ(os::getProfileString("DataTableOrder", "CustStops", "", "vxrlocal.ini"), "1");

  EXPECT_EQ(st::headerClicked(g, "CustStops", 1), (st::GridSort{1, false}));
  EXPECT_EQ(os::gridCell(g, 0, 1), "gamma");
  EXPECT_EQ(os::getProfileString("DataTableOrder", "CustStops", "", "vxrlocal.ini"), "0");
  EXPECT_EQ(st::headerClicked(g, "CustStops", 1), (st::GridSort{1, true}));

  // Another column starts ascending again.
  st::headerClicked(g, "CustStops", 2);
  EXPECT_EQ(st::headerClicked(g, "CustStops", 0), (st::GridSort{0, true}));

  // A grid opened later takes the stored order.
  st::headerClicked(g, "CustStops", 0);  // descending
  os::Hwnd again = makeGrid();
  ASSERT_TRUE(st::applyGridSort(again, "CustStops"));
  EXPECT_EQ(os::gridCell(again, 0, 0), "C3");
  EXPECT_FALSE(os::gridSortAscending(again));
}

// Storing skips column 1 because its width is 0. On reading, the empty Col1 and the text "abc" are
// ignored, so only Col0=75 is applied and the count is 1. The other columns keep their template
// widths, 120 and 90.
TEST_F(LocalSettings, WidthsSkipZeroOnWriteAndEmptyOnRead) {
  os::Hwnd g = makeGrid();
  os::gridSetColumnWidth(g, 1, 0);
  os::gridSetColumnWidth(g, 2, 140);
  ASSERT_TRUE(st::storeGridWidths(g, "CustStop"));
  std::string text = fileText();
  EXPECT_NE(text.find("Col0=60"), std::string::npos) << text;
  EXPECT_EQ(text.find("Col1="), std::string::npos) << text;
  EXPECT_NE(text.find("Col2=140"), std::string::npos) << text;

  writeFile("[CustStop]\nCol0=75\nCol1=\nCol2=abc\n");
  os::Hwnd fresh = makeGrid();
  EXPECT_EQ(st::applyGridWidths(fresh, "CustStop"), 1);
  EXPECT_EQ(os::gridColumns(fresh)[0].width, 75);
  EXPECT_EQ(os::gridColumns(fresh)[1].width, 120);
  EXPECT_EQ(os::gridColumns(fresh)[2].width, 90);
}

// The size is stored as "width,height" under Trips2/WindowPos. A value that does not parse gives
// back the 1030 by 563 default.
TEST_F(LocalSettings, AuditWindowSizeRoundTripsAndRejectsJunk) {
  ASSERT_TRUE(st::saveAuditWindowSize({800, 600}));
  EXPECT_EQ(os::getProfileString("Trips2", "WindowPos", "", "vxrlocal.ini"), "800,600");
  EXPECT_EQ(st::auditWindowSize(), (st::WindowSize{800, 600}));
  writeFile("[Trips2]\nWindowPos=wide\n");
  EXPECT_EQ(st::auditWindowSize(), (st::WindowSize{1030, 563}));
}

}  // namespace
