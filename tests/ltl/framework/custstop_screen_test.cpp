// The customer/stop search window: where the start text goes, which files are searched, the
// choice handed back, cancelling a fill, and the sort, widths and file choice kept between uses.
#include <gtest/gtest.h>

#include "ltl/framework/custstop.h"
#include "os/controls.h"
#include "os/profile.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace cs = ltl::custstop;

class CustStopSearch : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    exec(
        {"INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('12ACME','ABBOTT "
         "FREIGHT','AKRON','OH',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('120','Abel Mills','Canton','OH',2)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('900','ZENITH','Dayton','OH',3)",
         "INSERT INTO VXRTR59 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('S12','ABC DOCK','Erie','PA',1)",
         "INSERT INTO VXRTR59 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('S50','WAREHOUSE 9','Erie','PA',2)"});
  }
  // The rows as "reference:file" in grid order.
  static std::string listed(os::Driver& d) {
    auto g = d.grid(cs::Grid);
    std::string out;
    for (int r = 0; r < g.rows(); ++r)
      out += (r ? " " : "") + g.cell(r, 0) + ":" + g.cell(r, cs::kSourceColumn);
    return out;
  }
  std::optional<ltl::CustStopChoice> run(const std::string& start, std::function<void(os::Driver&)> script) {
    desk.expectDialog(cs::kTitle, [script](os::Driver& d) {
      // Without this the script would inspect the grid before the posted fill has run, and would
      // see no rows.
      os::processPosted();  // the list fills as the window opens
      script(d);
    });
    return ltl::searchCustomersAndStops(host, start);
  }
};

// A name needs two leading non-digits: "A" has only one, and "1A" and "A1" each have a digit in
// the first two characters. A leading "/" is stripped, so "/AB" becomes "AB"; the text is checked
// only when it counts as a name.
TEST(CustStopStartText, TwoNonDigitsMeanAName) {
  struct Case {
    const char* text;
    bool name;
    const char* searched;
  } cases[] = {{"AB", true, "AB"},  {"Abbott", true, "Abbott"}, {"12", false, "12"}, {"1A", false, "1A"},
               {"A1", false, "A1"}, {"A", false, "A"},          {"/AB", true, "AB"}, {"", false, ""}};
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(ltl::startTextIsName(t), c.name) << c.text;
    if (c.name) {
      EXPECT_EQ(t, c.searched) << c.text;
    }
  }
}

// Names match case-insensitively as a prefix: "AB" matches 'Abel Mills', 'ABBOTT FREIGHT' and 'ABC
// DOCK'. They are listed by reference, and "120" sorts before "12ACME". A reference start of "12"
// matches only the customers, because "S12" does not begin with "12".
TEST_P(CustStopSearch, LettersSearchByNameDigitsByReference) {
  run("AB", [](os::Driver& d) {
    EXPECT_EQ(d.text(cs::Name), "AB");
    EXPECT_EQ(d.text(cs::Ref), "");
    EXPECT_TRUE(d.checked(cs::Both)) << "no stored choice: both files";
    EXPECT_EQ(listed(d), "120:C 12ACME:C S12:S") << "names are matched as a prefix, either case";
    d.press(os::IdCancel);
  });
  auto pick = run("12", [](os::Driver& d) {
    EXPECT_EQ(d.text(cs::Ref), "12");
    EXPECT_EQ(d.text(cs::Name), "");
    EXPECT_EQ(listed(d), "120:C 12ACME:C");
    // Row 1 of "120:C 12ACME:C" is 12ACME. A double-click returns it without pressing Ok.
    d.grid(cs::Grid).doubleClick(1, 1);
  });
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->reference, "12ACME");
  EXPECT_EQ(pick->name, "ABBOTT FREIGHT");
  EXPECT_EQ(pick->source, 'C');
  EXPECT_STREQ(ltl::sourceLabel(pick->source), "Cust File");
}

// The file choice is written to vxrlocal.ini on Ok and also on Cancel, and the next open starts
// with it. The city "er" matches Erie, so both stops are listed.
TEST_P(CustStopSearch, FileChoiceFiltersAndIsKept) {
  auto pick = run("", [](os::Driver& d) {
    d.click(cs::Stops);
    d.type(cs::City, "er");
    d.press(cs::Display);
    EXPECT_EQ(listed(d), "S12:S S50:S");
    d.grid(cs::Grid).click(1, 0);
    d.press(cs::Ok);
  });
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->source, 'S');
  EXPECT_STREQ(ltl::sourceLabel(pick->source), "Stop File");
  EXPECT_EQ(os::getProfileString("CustStopSrch", "Value", "", "vxrlocal.ini"), "S");
  run("", [](os::Driver& d) {
    EXPECT_TRUE(d.checked(cs::Stops));
    d.click(cs::Customers);
    // Clear empties the city filter, so Display lists all three customers.
    d.press(cs::Clear);
    d.press(cs::Display);
    EXPECT_EQ(listed(d), "120:C 12ACME:C 900:C");
    d.press(os::IdCancel);
  });
  EXPECT_EQ(os::getProfileString("CustStopSrch", "Value", "", "vxrlocal.ini"), "C");
}

// The Cancel is posted before Display, so it queues and is handled once the fill has listed its
// first row. That leaves "120:C", and the window stays open.
TEST_P(CustStopSearch, CancelWhileFillingKeepsTheRowsRead) {
  auto pick = run("", [](os::Driver& d) {
    EXPECT_EQ(d.grid(cs::Grid).rows(), 5);
    // The user presses Cancel as soon as the first row is listed.
    os::postMessage(d.hwnd(), os::msg::Command, os::makeCommand(os::IdCancel, os::notify::Clicked),
                    static_cast<std::intptr_t>(d.control(os::IdCancel)));
    d.press(cs::Display);
    EXPECT_TRUE(d) << "a cancel during the fill does not close the window";
    EXPECT_EQ(listed(d), "120:C");
    d.press(os::IdCancel);
  });
  EXPECT_FALSE(pick);
}

// A first header click sorts column 1 ascending (ABBOTT first). A second click reverses it (ZENITH
// first). The column, the order and the width of column 2 are each stored in vxrlocal.ini and
// applied on the next open.
TEST_P(CustStopSearch, SortAndWidthsArePersisted) {
  run("", [](os::Driver& d) {
    auto g = d.grid(cs::Grid);
    g.header(1);
    EXPECT_EQ(g.cell(0, 1), "ABBOTT FREIGHT");
    g.header(1);
    EXPECT_EQ(g.cell(0, 1), "ZENITH");
    os::gridSetColumnWidth(g.hwnd(), 2, 155);  // the user drags the City column wider
    d.press(os::IdCancel);
  });
  EXPECT_EQ(os::getProfileString("DataTableSorts", "CustStops", "", "vxrlocal.ini"), "1");
  EXPECT_EQ(os::getProfileString("DataTableOrder", "CustStops", "", "vxrlocal.ini"), "0");
  EXPECT_EQ(os::getProfileString("CustStop", "Col2", "", "vxrlocal.ini"), "155");
  run("", [](os::Driver& d) {
    auto g = d.grid(cs::Grid);
    EXPECT_EQ(g.cell(0, 1), "ZENITH") << "the stored order applies when the list opens";
    EXPECT_EQ(os::gridColumns(g.hwnd())[2].width, 155);
    d.press(os::IdCancel);
  });
}

LTL_ENGINES(CustStopSearch);

}  // namespace
