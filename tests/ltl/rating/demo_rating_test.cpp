// The demo rates out of the box: on a fresh workstation the demo's rate directory is mapped and
// its tariff generated, and a demo bill is rated by the real batchdos.
#ifdef LTL_RATING_DEMO

#include <stdlib.h>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "os/profile.h"
#include "rating_support.h"

namespace {

using namespace ratingtest;

class DemoRating : public ltltest::DbTest {
 protected:
  DemoRating() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    home_ = std::make_unique<ratertest::TempDir>();
    settings = home_->path() / "config";
    ::setenv("LTL_SETTINGS_DIR", settings.c_str(), 1);
    os::unmapDrive('R');
    os::reloadDriveMap();
  }
  void TearDown() override {
    ::unsetenv("LTL_SETTINGS_DIR");
    os::reloadDriveMap();
    home_.reset();
    DbTest::TearDown();
  }
  fs::path settings;

 private:
  std::unique_ptr<ratertest::TempDir> home_;
};

TEST_P(DemoRating, FreshInstallRatesADemoBill) {
  auto demo = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(demo.ok) << demo.error;
  EXPECT_EQ(scalar("SELECT RATEPATH FROM VXRLTL20"), "R:\\RATES\\");
  EXPECT_EQ(ltltest::flat(query("SELECT RATEYEAR,RATEMONTH FROM VXRLTL25")), "2025|01");

  auto rates = host::prepareDemoRates(host::dataDirectory(), {toolFolder(TARIFFGEN_PATH)});
  ASSERT_TRUE(rates.ok) << rates.error;
  EXPECT_EQ(os::getProfileString("Drives", "R", "", (settings / "ltl.ini").string()),
            (settings / "drive-r").string());
  EXPECT_TRUE(fs::exists(settings / "drive-r" / "RATES" / "MARS500-202501-R01" / "lanes.txt"));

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

}  // namespace

#endif
