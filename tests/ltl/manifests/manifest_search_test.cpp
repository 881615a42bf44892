// Manifest Search and the move of manifests to history, driven from the headless desktop on both
// engines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/manifests/manifest_search.h"
#include "ltl/manifests/manifest_transfer.h"
#include "os/modules.h"
#include "q32015/settings.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
using os::Box;
namespace ms = ltl::manifest_search;

// Collects each criteria string passed to DoManifestSearch.
std::vector<std::string> g_criteria;
extern "C" int recordManifestSearch(os::Hwnd, const char* criteria) {
  g_criteria.push_back(criteria);
  return 1;
}

// Seeds live manifests M1 (type D), M2 (L) and M3 (C) and history H1 (type D). Pro 1001 sits on
// both M1 and M2, and M1 carries two lines.
class ManifestSearch : public ltltest::ScreenTest {
 protected:
  os::Driver w;
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    g_criteria.clear();
    exec(
        {"INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
         "(1,'M1',{03/01/2026},'D','D1','T1')",
         "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
         "(2,'M2',{03/02/2026},'L','D1','T1')",
         "INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR) VALUES "
         "(3,'M3',{03/03/2026},'C','D2','T1')",
         "INSERT INTO VXRLTL52 (RECNO,REFERENCE,ENTDATE,MNFSTTYPE,DRIVER) VALUES "
         "(4,'H1',{02/01/2026},'D','D1')",
         "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (1,'M1','1001')",
         "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (2,'M1','1002')",
         "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (3,'M2','1001')",
         "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM) VALUES (4,'M3','1003')",
         "INSERT INTO VXRLTL53 (RECNO,LINK,PRONUM) VALUES (5,'H1','1004')"});
    w = open("CreateManifestSearch");
  }
  // Joins column 0 of each row with commas and appends "(h)" where kHistoryColumn holds "H". For
  // example, "M1,M2" or "H1(h)".
  std::string listed() {
    auto g = w.grid(ms::List);
    std::string s;
    for (int r = 0; r < g.rows(); ++r)
      s += (s.empty() ? "" : ",") + g.cell(r, 0) + (g.cell(r, ms::kHistoryColumn) == "H" ? "(h)" : "");
    return s;
  }
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
};

// M1 appears once despite its two lines. Unticking DockCheck drops M3, type C. H1 is type D, so
// with Delivery off even History finds nothing, and no manifest screen opens for an empty result.
TEST_P(ManifestSearch, ListsEachManifestOnceAndHonoursTheTypeBoxes) {
  w.press(ms::Search);
  EXPECT_EQ(listed(), "M1,M2,M3");
  w.untick(ms::DockCheck);
  w.press(ms::Search);
  EXPECT_EQ(listed(), "M1,M2");
  w.untick(ms::Delivery);
  w.untick(ms::LineHaul);
  w.tick(ms::History);
  w.press(ms::Search);
  EXPECT_EQ(listed(), "");
  EXPECT_FALSE(os::Driver::exists("PVvxrltl50Dlg"));
}

// "3/2/26" is rewritten as 03/02/2026. With pro 1001, that date and driver D1, only M2 remains. A
// single result opens its manifest screen, named by its record number 2.
TEST_P(ManifestSearch, CriteriaNarrowAndOneResultOpensItsManifest) {
  w.type(ms::Pro, "1001");
  w.press(ms::Search);
  EXPECT_EQ(listed(), "M1,M2");
  w.type(ms::DateFrom, "3/2/26");
  w.type(ms::Driver, "D1");
  w.press(ms::Search);
  EXPECT_EQ(w.text(ms::DateFrom), "03/02/2026");
  EXPECT_EQ(listed(), "M2");
  ASSERT_TRUE(os::Driver::exists("2"));  // the manifest screen, opened on record 2
  EXPECT_EQ(os::Driver::find("2").text(401), "M2");

  // History: found only with the box, and opened in the history screen.
  w.type(ms::Pro, "1004");
  w.type(ms::DateFrom, "");
  w.press(ms::Search);
  EXPECT_EQ(listed(), "");
  w.tick(ms::History);
  w.press(ms::Search);
  EXPECT_EQ(listed(), "H1(h)");
  ASSERT_TRUE(os::Driver::exists("4"));
  EXPECT_EQ(os::Driver::find("4").caption(), "Manifest History");
}

// A second click on the same header makes the sort descending; the sort is saved under kGridName.
TEST_P(ManifestSearch, SortKeptAndPrintGetsTheCriteria) {
  w.press(ms::Search);
  w.grid(ms::List).header(1);
  w.grid(ms::List).header(1);  // the same column again: descending
  auto sort = q32::settings::gridSort(ms::kGridName);
  ASSERT_TRUE(sort);
  EXPECT_EQ(sort->column, 1);
  EXPECT_FALSE(sort->ascending);
  EXPECT_EQ(listed(), "M3,M2,M1");

  os::registerModule("Q32LTLR.DLL",
                     {{"DoManifestSearch", reinterpret_cast<os::ProcAddress>(&recordManifestSearch)}});
  // The criteria carry only filled fields, plus TYPES. With LineHaul unticked, D and C remain,
  // giving "TO=03/31/2026;TRACTOR=T1;TYPES=DC".
  w.type(ms::DateTo, "03/31/2026");
  w.type(ms::Tractor, "T1");
  w.untick(ms::LineHaul);
  w.press(ms::Print);
  os::unregisterModule("Q32LTLR.DLL");
  EXPECT_EQ(g_criteria, std::vector<std::string>{"TO=03/31/2026;TRACTOR=T1;TYPES=DC"});
}

// An empty date asks for one, and 01/01/2026 finds nothing. 03/02/2026 finds M1 and M2; answering
// No moves nothing. Answering Yes moves both with their lines, returns 2 and leaves M3 live.
TEST_P(ManifestSearch, TransferToHistoryAsksMovesAndReports) {
  desk.expectBox("Please Enter Date", "Tallowmere", Answer::Ok);
  EXPECT_EQ(ltl::manifests::transferToHistory(host, db(), ""), 0);
  desk.expectBox("No Manifest's To transfer", "Tallowmere", Answer::Ok);
  EXPECT_EQ(ltl::manifests::transferToHistory(host, db(), "01/01/2026"), 0);

  desk.expectBox("2 Records Will Be Transfered To Manifest History File,\n Continue ?", "Confirm",
                 Answer::No);
  EXPECT_EQ(ltl::manifests::transferToHistory(host, db(), "03/02/2026"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50"), "3");

  desk.expectBox("2 Records Will Be Transfered To Manifest History File,\n Continue ?", "Confirm",
                 Answer::Yes);
  desk.expectBox("Transfer To Manifest History Complete.", "Tallowmere", Answer::Ok);
  EXPECT_EQ(ltl::manifests::transferToHistory(host, db(), "03/02/2026"), 2);
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
  EXPECT_EQ(desk.lastProgress()->title, "Transfer Manifests To History");
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL50"), "M3");
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL52 ORDER BY RECNO"), "M1;M2;H1");
  EXPECT_EQ(rows("SELECT LINK,PRONUM FROM VXRLTL53 WHERE LINK <> 'H1' ORDER BY RECNO"),
            "M1|1001;M1|1002;M2|1001");
}

LTL_ENGINES(ManifestSearch);

}  // namespace
