// The demo rates out of the box: on a fresh workstation the demo's rate directory is mapped and
// its tariff generated, and a demo bill is rated by the real batchdos.
#ifdef LTL_RATING_DEMO

#include <stdlib.h>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/exports.h"
#include "os/profile.h"
#include "rating_support.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using namespace ratingtest;

class DemoRating : public ltltest::DbTest {
 protected:
  // The full schema is asked for in the constructor, so it is in place before DbTest::SetUp builds
  // the database.
  DemoRating() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    // Nothing below runs when the base set-up skipped or failed, so no directory or environment
    // variable is left behind by a half-built fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    home_ = std::make_unique<ratertest::TempDir>();
    settings = home_->path() / "config";
    ::setenv("LTL_SETTINGS_DIR", settings.c_str(), 1);
    // Drive R is unmapped and the map reloaded, so prepareDemoRates has to map it afresh as on a
    // new workstation.
    os::unmapDrive('R');
    os::reloadDriveMap();
  }
  void TearDown() override {
    ::unsetenv("LTL_SETTINGS_DIR");
    os::reloadDriveMap();
    home_.reset();
    DbTest::TearDown();
  }
  // The settings folder is read by the test itself: for the ltl.ini path and as the batch folder
  // of the rater channel.
  fs::path settings;

 private:
  std::unique_ptr<ratertest::TempDir> home_;
};

TEST_P(DemoRating, FreshInstallRatesADemoBill) {
  auto demo = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(demo.ok) << demo.error;
  // The demo data leaves the rate path on drive R and one tariff edition, year 2025 month 01.
  EXPECT_EQ(scalar("SELECT RATEPATH FROM VXRLTL20"), "R:\\RATES\\");
  EXPECT_EQ(ltltest::flat(query("SELECT RATEYEAR,RATEMONTH FROM VXRLTL25")), "2025|01");

  auto rates = host::prepareDemoRates(host::dataDirectory(), {toolFolder(TARIFFGEN_PATH)});
  ASSERT_TRUE(rates.ok) << rates.error;
  // The Drives section of ltl.ini in the settings folder maps R to settings/drive-r.
  EXPECT_EQ(os::getProfileString("Drives", "R", "", (settings / "ltl.ini").string()),
            (settings / "drive-r").string());
  EXPECT_TRUE(fs::exists(settings / "drive-r" / "RATES" / "MARS500-202501-R01" / "lanes.txt"));

  // The rating chain is wired by hand: the config is loaded from the database, the channel runs
  // batchdos from its tool folder, the BatchRater wraps the channel, and the engine keeps its
  // prompts in KeptPrompts.
  ltl::rating::RatingContext ctx;
  q32::Failure f;
  ASSERT_TRUE(ltl::rating::LoadRatingConfig(db(), ctx.config, f)) << f.text();
  ltl::rating::FileRaterChannel::Options o;
  o.programFolders = {toolFolder(BATCHDOS_PATH)};
  o.moduleBatchFolder = settings;
  KeptPrompts prompts;
  ltl::rating::FileRaterChannel channel(o);
  ltl::rating::BatchRater rater(db(), channel);
  ltl::rating::RatingEngine engine(db(), ctx, rater, prompts);

  // Acme in Cleveland ships to Buckeye Paper in Columbus (demo customers), class 100, 500 lb.
  ltl::freight::FreightBill b;
  b.PICKUPDATE = "03/14/2025";
  b.BILLREP = "JS";
  b.BILLTO = "ACME01";
  b.SHIPPER = "ACME01";
  b.SHIPZIP = "44103";
  b.CONSIGNEE = "BUCK02";
  b.CONZIP = "43222";
  // One freight line and the entry row, so the bill's INVAMT has to equal that one line's TOTAL.
  std::vector<ltl::freight::BillLine> lines = {line("4", "Paper rolls", "100", "500"), newRow()};
  ASSERT_TRUE(engine.RateBill(b, lines).done);
  EXPECT_TRUE(prompts.said.empty()) << prompts.said[0].text;
  EXPECT_GT(q32::Decimal::numval(lines[0].TOTAL), q32::Decimal(0)) << lines[0].CWT;
  EXPECT_EQ(b.INVAMT, lines[0].TOTAL);

  // A second start finds the edition and leaves it alone.
  auto again = host::prepareDemoRates(host::dataDirectory(), {toolFolder(TARIFFGEN_PATH)});
  EXPECT_TRUE(again.ok) << again.error;
}

LTL_ENGINES(DemoRating);

// A clerk on a fresh demo workstation enters a bill for a demo customer in the entry screen, its
// line is rated through the customer's rate table and the real batchdos, and the bill is saved.
class DemoBillEntry : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Only drive R is reset here; this fixture keeps the workstation's own settings folder.
    os::unmapDrive('R');
    os::reloadDriveMap();
  }
  void TearDown() override {
    os::reloadDriveMap();
    ScreenTest::TearDown();
  }
};

TEST_P(DemoBillEntry, AClerkEntersRatesAndSavesABill) {
  namespace bs = ltl::billscreen;
  ASSERT_TRUE(host::loadDemoData(db(), host::dataDirectory()).ok);
  auto rates = host::prepareDemoRates(host::dataDirectory(), {toolFolder(TARIFFGEN_PATH)});
  ASSERT_TRUE(rates.ok) << rates.error;

  // The entry screen opened through the host export becomes the active window.
  ASSERT_EQ(_CreateNewerFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  EXPECT_TRUE(w.checked(bs::AutoRated));
  w.type(bs::BillRep, "JS");
  w.type(bs::OrgTerm, "CLE");
  w.type(bs::DestTerm, "CMH");
  w.type(bs::PickupDate, "03/14/2025");
  w.leave(bs::PickupDate, os::Key::Tab);
  w.type(bs::Shipper, "ACME01");
  w.leave(bs::Shipper, os::Key::Tab);
  w.type(bs::Consignee, "BUCK02");
  w.leave(bs::Consignee, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ConZip), "43222");

  auto g = w.grid(bs::LinesGrid);
  // Tab after Pieces turns the entry row into a line before the other cells are typed.
  g.click(0, bs::line::Pieces);
  g.edit(0, bs::line::Pieces, "4");
  g.key(os::Key::Tab);
  g.edit(0, bs::line::Descript, "Paper rolls");
  g.edit(0, bs::line::Class, "100");
  g.edit(0, bs::line::Weight, "500");
  g.click(0, bs::line::Weight);
  // Leaving Weight with Tab is what rates the line; the Cwt cell read next is the rate stored with
  // the bill.
  g.key(os::Key::Tab);
  const std::string rate = g.cell(0, bs::line::Cwt);
  ASSERT_GT(q32::Decimal::numval(rate), q32::Decimal(0)) << "the line was not rated";

  g.click(1, bs::line::Pieces);
  // A "D" typed in the entry row with Enter asks about the fuel surcharge; No keeps the bill
  // amount to the rated lines.
  g.edit(1, bs::line::Pieces, "D");
  desk.expectBox("Apply Fuel Surcharge", "", os::Answer::No);
  g.key(os::Key::Enter);
  const std::string amount = w.text(bs::BillAmt);
  EXPECT_GT(q32::Decimal::numval(amount), q32::Decimal(0));

  desk.expectBox("Print Freight Bill?", "Print", os::Answer::No);
  w.press(bs::Accept);
  ASSERT_TRUE(desk.failures().empty()) << desk.failures().front();
  const std::string pro = w.text(bs::BillNumber);
  EXPECT_EQ(rows("SELECT CLASS,WEIGHT,CWT FROM VXRLTL82 WHERE BILLNUMBER = '" + pro + "' AND CLASS <> ''"),
            "100|500|" + rate);
  EXPECT_EQ(rows("SELECT BILLTO,SHIPZIP,CONZIP,BILLAMT FROM VXRLTL81 WHERE BILLNUMBER = '" + pro + "'"),
            "ACME01|44103|43222|" + amount);
}

LTL_ENGINES(DemoBillEntry);

}  // namespace

#endif
