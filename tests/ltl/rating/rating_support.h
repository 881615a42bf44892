// Shared by the rating tests: a database with the configuration, tariff editions and one class-
// rated customer, a rate directory on drive R: holding the small test tariff edition, and the
// engine wired to the file protocol (the real batchdos, or the scripted rater when a test writes
// a script).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ltl/rating/batchrater.h"
#include "ltl/rating/class_list.h"
#include "ltl/rating/engine.h"
#include "os/paths.h"
#include "tests/support/db_fixture.h"
#include "tests/tools/rater/fixture.h"
#include "tools/rater/record.h"
#include "tools/rater/tariff.h"

namespace ratingtest {

namespace fs = std::filesystem;
using ltl::rating::KeptPrompts;
using Said = KeptPrompts::Said;

inline std::string readText(const fs::path& p) {
  return ratertest::readText(p);
}

inline fs::path toolFolder(const char* tool) {
  return fs::path(tool).parent_path();
}

// One line as the grid holds it.
inline ltl::freight::BillLine line(std::string pieces, std::string descript, std::string cls,
                                   std::string weight, std::string rate = {}, std::string total = {}) {
  ltl::freight::BillLine l;
  l.PIECES = std::move(pieces);
  l.DESCRIPT = std::move(descript);
  l.CLASS = std::move(cls);
  l.WEIGHT = std::move(weight);
  l.CWT = std::move(rate);
  l.TOTAL = std::move(total);
  return l;
}
inline ltl::freight::BillLine newRow() {
  return line("NEW", "", "", "");
}

// Descriptions and amounts of a line list, "descript=total" joined by "|".
inline std::string amounts(const std::vector<ltl::freight::BillLine>& lines) {
  std::string out;
  for (auto& l : lines) {
    if (!out.empty()) out += "|";
    out += l.DESCRIPT + "=" + l.TOTAL;
  }
  return out;
}

class RatingTest : public ltltest::DbTest {
 protected:
  RatingTest() { useFullSchema(); }

  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = std::make_unique<ratertest::TempDir>();
    rates = root_->path() / "rates";  // the lower-case folder is found for R:\RATES
    moduleFolder = root_->path() / "module";
    fs::create_directories(rates);
    fs::create_directories(moduleFolder);
    ASSERT_TRUE(os::mapDrive('R', root_->path()));
    ratertest::writeEdition(rates);
    exec(
        {"INSERT INTO VXRLTL20 "
         "(RECNO,RATEPATH,RATEBILLS,FUELSRCHG,FUELSRCH2,FSCBARRIER,CONSEARCH,SHIPSEARCH) "
         "VALUES (1,'R:\\RATES','1','5.00','','','0','0')",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2006','04',1)",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2006','06',2)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,ZIPCODE,STATE,FBILLRATE,FBRATETYPE,RECNO) "
         "VALUES ('ACME01','Acme Tool','44103','OH','1','T',1)",
         "INSERT INTO VXRLTL70 "
         "(REFERENCE,NAME,CLASS50,CLASS55,CLASS60,CLASS65,CLASS70,CLASS77,CLASS85,CLASS92,"
         "CLASS100,CLASS110,CLASS125,CLASS150,CLASS175,CLASS200,CLASS250,CLASS300,CLASS400,CLASS500,TARIFF,"
         "GLOBDISC,MINCHG,MAXCHG,PAYFSC,FSCMONTH,RECNO) VALUES ('ACME01','Acme "
         "Tool','50','55','60','65','70',"
         "'77.5','85','85','100','110','125','150','175','200','250','300','400','500','MARS "
         "CURRENT','','','',"
         "'0','0',1)"});
    reload();
  }

  void TearDown() override {
    os::unmapDrive('R');
    root_.reset();
    DbTest::TearDown();
  }

  // The rating context as the bill screen sets it for the bill-to.
  void reload() {
    q32::Failure f;
    ASSERT_TRUE(ltl::rating::LoadRatingConfig(db(), context.config, f)) << f.text();
    ASSERT_TRUE(ltl::rating::LoadBillToRating(db(), "ACME01", context, f)) << f.text();
  }

  // From now on the rate directory's "batchdos" is the scripted rater, told what to answer.
  void script(const std::string& text) {
    fs::path link = rates / "batchdos";
    if (!fs::exists(link)) fs::create_symlink(SCRIPTED_RATER_PATH, link);
    std::ofstream(rates / "script.txt", std::ios::trunc) << text << "\n";
  }

  ltl::rating::FileRaterChannel::Options channelOptions() {
    ltl::rating::FileRaterChannel::Options o;
    o.programFolders = {toolFolder(BATCHDOS_PATH)};
    o.moduleBatchFolder = moduleFolder;
    return o;
  }

  // A bill from Cleveland (44103, lane A of the test tariff) to Columbus, picked up in May 2006.
  static ltl::freight::FreightBill bill() {
    ltl::freight::FreightBill b;
    b.BILLNUMBER = "AUTO";
    b.PICKUPDATE = "05/15/2006";
    b.BILLREP = "JS";
    b.BILLTO = "ACME01";
    b.SHIPPER = "ACME01";
    b.SHIPSRCH = "C";
    b.SHIPCITY = "Cleveland";
    b.SHIPSTATE = "OH";
    b.SHIPZIP = "44103";
    b.CONSIGNEE = "BUCK02";
    b.CONCITY = "Columbus";
    b.CONSTATE = "OH";
    b.CONZIP = "43215";
    return b;
  }

  // What the rater answers for a shipment, read the way the engine must read it, from the rater's
  // own library (independent of the module's code).
  rater::ModuleAnswer expected(const std::string& origin, const std::string& dest, const std::string& cls,
                               const std::string& weight) {
    auto tariff = rater::Tariff::open(rates / "MARS500-200604-R03", rater::Tariff::IndexUse::None);
    rater::RequestFields f;
    f.destZip = dest;
    f.originZip = origin;
    f.freightClass = cls;
    f.weight = weight;
    f.year = "2006";
    f.month = "04";
    f.release = "03";
    std::string record = rater::buildRequestRecord(f);
    rater::writeAnswer(record, rater::rateShipment(tariff, origin, dest, *rater::classIndex(cls),
                                                   *rater::Decimal::parse(weight)));
    return *rater::readAnswer(record);
  }

  const fs::path& root() const { return root_->path(); }

  ltl::rating::RatingContext context;
  KeptPrompts prompts;
  fs::path rates, moduleFolder;

 private:
  std::unique_ptr<ratertest::TempDir> root_;
};

// The engine over the file protocol, built per test.
struct Wired {
  Wired(q32::Database& db, ltl::rating::RatingContext& ctx, KeptPrompts& prompts,
        ltl::rating::FileRaterChannel::Options options)
      : channel(std::move(options)), rater(db, channel), engine(db, ctx, rater, prompts) {}
  ltl::rating::FileRaterChannel channel;
  ltl::rating::BatchRater rater;
  ltl::rating::RatingEngine engine;
};

}  // namespace ratingtest
