// The dispatch lists and end of day driven from the host's menu on both engines: state choices,
// the destination filter, totals, the user's terminal, the sort kept, opening a pickup, printing,
// and moving picked-up pickups to history with its questions and cancel.
#include <gtest/gtest.h>

#include "ltl/host/state.h"
#include "ltl/pickups/pickupviews.h"
#include "q32015/settings.h"
#include "tests/ltl/pickups/pickup_fixture.h"

namespace {

namespace pv = ltl::pickupviews;
namespace ps = ltltest::ps;
using os::Answer;

// The fixture stores pickups directly through SavePickup, then opens the list screens from the
// host's menu entry points.
class PickupViews : public ltltest::PickupScreenTest {
 protected:
  // A pickup stored through the record's service: shipper, origin, milestone dates and lines
  // (consignee, destination terminal, weight).
  long long pickup(const std::string& shipper, const std::string& origin, const std::string& date,
                   std::vector<std::pair<std::string, std::string>> dates,
                   std::vector<std::tuple<std::string, std::string, std::string>> lines) {
    // Header fields are set by column name. NAME is the shipper plus " Inc", which is what the
    // list shows in column 0.
    ltl::pickups::Pickup p;
    p.set("PUDATE", date);
    p.set("SHIPREF", shipper);
    p.set("NAME", shipper + " Inc");
    p.set("TERMS", origin);
    p.set("TAKENBY", "JS");
    // Each pair sets a milestone date column. In seed, no date, DATE1 alone, and DATE1 to DATE3
    // give the not assigned, assigned and picked up states.
    for (auto& [c, v] : dates) p.set(c, v);
    std::vector<ltl::pickups::PickupLine> ls;
    for (auto& [name, term, weight] : lines) {
      ltl::pickups::PickupLine l;
      // Every line gets one pallet, and its weight is what the list totals add up.
      l.NAME = name, l.TERMINAL = term, l.WEIGHT = weight, l.PALLETS = "1";
      ls.push_back(l);
    }
    q32::Failure f;
    // This uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a
    // function that returns a value. The RECNO returned is the one SavePickup assigned.
    EXPECT_TRUE(ltl::pickups::SavePickup(db(), p, ls, true, {}, f)) << f.text();
    return p.RECNO;
  }
  // column reads one column of the list grid, top to bottom.
  std::vector<std::string> column(os::Driver& w, int c) {
    std::vector<std::string> out;
    auto g = w.grid(pv::Rows);
    for (int r = 0; r < g.rows(); ++r) out.push_back(g.cell(r, c));
    return out;
  }
  // seed stores three pickups. ACME01 has no milestone and two lines (Beta, DAY, 1000; Gamma, CLE,
  // 250). ZED is assigned, with one line (Delta, CLE, 300). YORK is picked up on 03/03, with one
  // line (Echo, DAY, 40).
  void seed() {
    pickup("ACME01", "CLE", "03/04/2024", {}, {{"Beta", "DAY", "1000"}, {"Gamma", "CLE", "250"}});
    pickup("ZED", "DAY", "03/04/2024", {{"DATE1", "03/04/2024"}}, {{"Delta", "CLE", "300"}});
    assignedPicked_ = pickup("YORK", "CLE", "03/03/2024",
                             {{"DATE1", "03/03/2024"}, {"DATE2", "03/03/2024"}, {"DATE3", "03/03/2024"}},
                             {{"Echo", "DAY", "40"}});
  }
  long long assignedPicked_ = 0;
};

TEST_P(PickupViews, StatesDestinationAndTotals) {
  seed();
  // Each Create entry point returns 1 and leaves its window active.
  EXPECT_EQ(CreateViewPickUps(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "View Pick Ups");
  struct Case {
    int radio;
    std::string destination;
    std::vector<std::string> consignees;
    std::string weight;
  };
  // The weights add up as 1000+250+300+40=1590 for all, and 1250 for ACME01's two lines. The
  // destination CLE keeps Gamma and Delta, whatever their pickup's origin, for 250+300=550.
  for (const auto& c : std::vector<Case>{{pv::All, "", {"Beta", "Gamma", "Delta", "Echo"}, "1590"},
                                         {pv::NotAssigned, "", {"Beta", "Gamma"}, "1250"},
                                         {pv::Assigned, "", {"Delta"}, "300"},
                                         {pv::PickedUp, "", {"Echo"}, "40"},
                                         {pv::Delivered, "", {}, "0"},
                                         {pv::All, "CLE", {"Gamma", "Delta"}, "550"}}) {
    SCOPED_TRACE(c.radio);
    w.click(c.radio);
    w.type(pv::Destination, c.destination);
    w.press(pv::List);
    auto names = column(w, 3);
    // Both lists are sorted because the order of rows is not what this test checks.
    std::sort(names.begin(), names.end());
    auto expected = c.consignees;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(w.text(pv::TotalWeight), c.weight);
  }
}

TEST_P(PickupViews, UserKeptToATerminalSeesItsPickupsOnly) {
  seed();
  // A VXRLTL26 row ties the user "clerk" to terminal DAY. The origin then starts at DAY, cannot be
  // edited, and lists only ZED, whose origin is DAY.
  exec({"INSERT INTO VXRLTL26 (USER,TERMINAL,RECNO) VALUES ('clerk','DAY',1)"});
  EXPECT_EQ(CreateViewPickUps(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.text(pv::Origin), "DAY");
  EXPECT_TRUE(w.readOnly(pv::Origin));
  w.press(pv::List);
  EXPECT_EQ(column(w, 0), std::vector<std::string>{"ZED Inc"});
}

TEST_P(PickupViews, SortIsKeptAndARowOpensItsPickup) {
  seed();
  EXPECT_EQ(CreateViewPickUps(host), 1);
  os::Driver w = os::Driver::active();
  w.press(pv::List);
  // Clicking the weight heading stores the sort in the settings under the grid's key, as column 7
  // ascending.
  w.grid(pv::Rows).header(7);  // Weight, ascending
  EXPECT_EQ(q32::settings::gridSort("DataTblIDC_DATATBL3"), (q32::settings::GridSort{7, true}));
  // Listing again applies the stored sort, so Echo, the lightest line at 40, comes first.
  w.press(pv::List);
  EXPECT_EQ(w.grid(pv::Rows).cell(0, 3), "Echo") << "the list comes back in the kept order";

  // The pickup screen has unsaved changes: it asks before showing the chosen pickup.
  os::Driver p = openPickups();
  p.type(ps::ReadyAt, "noon");
  desk.expectBox("Current Record Changed.\n Save Changes Before Displaying New Pickup ?", "Changes",
                 Answer::No);
  // The first row is Echo's pickup, YORK. Answering No drops the typed "noon" and shows YORK on
  // the pickup screen.
  w.grid(pv::Rows).doubleClick(0, 0);
  EXPECT_EQ(screenOf(p)->recno(), assignedPicked_);
  EXPECT_EQ(p.text(ps::ShipRef), "YORK");
}

TEST_P(PickupViews, PrintHandsTheFilterToTheReportModule) {
  EXPECT_EQ(CreateViewPickUps(host), 1);
  os::Driver w = os::Driver::active();
  // There are three stages. First, no module is loaded. Then a module is loaded with only
  // PrintPickup, which does not satisfy the list. Then a module is loaded with SetLTLData2, which
  // is called once.
  desk.expectBox("Unable to load DLL Q32LTLR.DLL", "Report Error");
  w.press(pv::Print);
  registerCountingSibling("Q32LTLR.DLL", {"PrintPickup"});
  desk.expectBox("Unable to find Function in Q32LTLR.DLL", "Report Error");
  w.press(pv::Print);
  registerCountingSibling("Q32LTLR.DLL", {"SetLTLData2"});
  w.press(pv::Print);
  EXPECT_EQ(calls("SetLTLData2"), 1);
}

TEST_P(PickupViews, EndOfDayMovesPickedUpPickupsAndLeavesTheRest) {
  seed();
  EXPECT_EQ(CreateEndOfDay2(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.label(pv::ThroughDate), "&Transfer Pickups Through Date");
  desk.expectBox("Please Enter Date");
  // OK with no through date only raises the box.
  w.press(os::IdOk);
  w.type(pv::ThroughDate, "3/5/24");
  // Only YORK has its pickup date set, so one record is counted for the through date 3/5/24.
  desk.expectBox("1 Records Will Be Transfered To History File,\n Continue ?", "Confirm", Answer::Yes);
  desk.expectBox("Transfer To History Complete.");
  w.press(os::IdOk);
  EXPECT_EQ(desk.lastProgress()->title, "Transfer Pickups To History");
  // The header moves to VXRLTL3 and its line to VXRLTL4, leaving the two other pickups in VXRLTL1.
  EXPECT_EQ(scalar("SELECT SHIPREF FROM VXRLTL3"), "YORK");
  EXPECT_EQ(scalar("SELECT NAME FROM VXRLTL4"), "Echo");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "2") << "picked up pickups only";
  // A second run finds nothing left to move.
  desk.expectBox("No Records To transfer");
  w.press(os::IdOk);

  // The history list and the history screen see it.
  EXPECT_EQ(CreateListHistory(host), 1);
  os::Driver h = os::Driver::active();
  h.type(pv::Shipper, "YORK");
  h.press(pv::List);
  EXPECT_EQ(column(h, 3), std::vector<std::string>{"Echo"});
  h.grid(pv::Rows).doubleClick(0, 0);
  os::Driver hist = os::Driver::find("PVvxrltl3Dlg");
  EXPECT_EQ(hist.text(ps::ShipRef), "YORK");
  // The history screen shows the moved pickup, but its Accept is disabled.
  EXPECT_FALSE(hist.enabled(os::btn::Accept));
}

TEST_P(PickupViews, CancelledEndOfDayLeavesEveryPickupWhole) {
  // Four picked-up pickups are stored, each with two lines.
  for (int i = 0; i < 4; ++i)
    pickup("P" + std::to_string(i), "CLE", "03/01/2024", {{"DATE3", "03/01/2024"}},
           {{"L", "DAY", "1"}, {"M", "CLE", "1"}});
  EXPECT_EQ(CreateEndOfDay2(host), 1);
  os::Driver w = os::Driver::active();
  w.type(pv::ThroughDate, "3/5/24");
  // Progress is cancelled at step 2. Once the cancel is confirmed, two pickups have moved, with
  // all four of their lines, and two stay whole with their four lines.
  desk.cancelProgressAt(2);
  desk.expectBox("4 Records Will Be Transfered To History File,\n Continue ?", "Confirm", Answer::Yes);
  desk.expectBox("Cancel Operation?", "Confirm", Answer::Yes);
  w.press(os::IdOk);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL3"), "2");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "2");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL4"), "4");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL2"), "4");
}

TEST_P(PickupViews, ManifestFormRunsTheManifestTransfer) {
  std::string asked;
  // The transfer is replaced by a lambda that records the date it is asked for, so the form's
  // hand-off can be checked without a real transfer.
  ltl::setManifestTransfer([&](os::Hwnd, const q32::Date& d) {
    asked = d.mdy();
    return true;
  });
  EXPECT_EQ(CreateTransferManifest(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.label(pv::ThroughDate), "&Transfer Manifests Through Date");
  w.type(pv::ThroughDate, "3/5/24");
  w.press(os::IdOk);
  EXPECT_EQ(asked, "03/05/2024");
  w.close();
  // The menu's launcher of the manifest form, without the entry point that sets the mode.
  ltl::state().endOfDayMode = 0;
  os::Driver m = open("CreateManifestTransfer");
  EXPECT_EQ(m.label(pv::ThroughDate), "&Transfer Manifests Through Date");
  // The empty function removes the replacement so that later tests get the normal transfer.
  ltl::setManifestTransfer({});
}

LTL_ENGINES(PickupViews);

}  // namespace

namespace {

class RepetitivePickups : public ltltest::PickupScreenTest {};

// Template ids of the screen, as a clerk sees them.
constexpr int kShipRef = 401, kTerms = 410, kTakenBy = 417, kMon = 420, kWed = 422, kLines = 430,
              kStart = 440, kEnd = 441, kGenerate = 442;

TEST_P(RepetitivePickups, TemplateMakesPickupsOnItsWeekdaysButNotOnNonServiceDays) {
  // 03/06/2024 is stored as a non-service day. Of the ticked Mondays and Wednesdays from 3/4 to
  // 3/11, that leaves 3/4 and 3/11, so two pickups are made.
  exec({"INSERT INTO VXRLTL97 (NONSERVDAY,RECNO) VALUES ({03/06/2024},1)"});
  os::Driver w = open("RPU");
  desk.expectBox("Shipper Reference Is Required", "Tallowmere");
  // Accept with no shipper raises the box. A later Accept with no terminal raises the terminal
  // box.
  w.press(os::btn::Accept);
  w.type(kShipRef, "ACME01");
  w.leave(kShipRef, os::Key::Enter);
  EXPECT_EQ(w.text(402), "Acme Tool & Die");
  w.type(kTakenBy, "JS");
  desk.expectBox("Terminal Is Required", "Missing Data");
  w.press(os::btn::Accept);
  w.type(kTerms, "CLE");
  w.tick(kMon);
  w.tick(kWed);
  ltltest::addLine(w.grid(kLines), {"South Supply", "Dayton", "OH", "45402", "DAY", "500", "1", "SOUTH"});
  // Column 13 of the template line holds its PO number, which each generated pickup copies into
  // VXRTRPO.
  w.grid(kLines).edit(0, 13, "PO9");
  // Generation checks its dates first.
  desk.expectBox("Start Date is Required", "Missing Data");
  w.press(kGenerate);
  w.type(kStart, "3/4/24");
  w.type(kEnd, "3/1/24");
  desk.expectBox("End Date Is Before Start Date", "Invalid Data");
  w.press(kGenerate);
  w.type(kEnd, "3/11/24");
  desk.expectBox("Create Pickups?", "Confirm", os::Answer::Yes);
  desk.expectBox("2 Pickups Created\r\nGenerate Report", "Confirm", os::Answer::No);
  w.press(kGenerate);
  // Each pickup keeps its own pickup date but takes ENTDATE and TIME from the day it was
  // generated, 03/04/2024 at 09:30.
  EXPECT_EQ(rows("SELECT PUDATE,SHIPREF,TERMS,ENTDATE,TIME FROM VXRLTL1 ORDER BY PUDATE"),
            "03/04/2024|ACME01|CLE|03/04/2024|09:30;03/11/2024|ACME01|CLE|03/04/2024|09:30");
  // Pickup numbers come from the counter, in date order: 500, then 501.
  EXPECT_EQ(rows("SELECT NAME,TERMINAL,PICKUPNUM FROM VXRLTL2 ORDER BY PICKUPNUM"),
            "South Supply|DAY|500;South Supply|DAY|501");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO WHERE PONUMBER = 'PO9'"), "2");

  // Again over the same range: each pickup already made is asked about.
  desk.expectBox("Create Pickups?", "Confirm", os::Answer::Yes);
  // The second run asks once for each of the two pickups already made. Answering No then Yes makes
  // one more pickup, for three in all.
  desk.expectBox("Pickup Already Generated for this Line Continue?", "Confirm", os::Answer::No);
  desk.expectBox("Pickup Already Generated for this Line Continue?", "Confirm", os::Answer::Yes);
  desk.expectBox("1 Pickups Created\r\nGenerate Report", "Confirm", os::Answer::No);
  w.press(kGenerate);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL1"), "3");
}

LTL_ENGINES(RepetitivePickups);

}  // namespace
