// A clerk enters a freight bill in the entry screen and its class lines are rated by the real
// batchdos over the file protocol, as on a workstation: the rate directory on drive R:, the rater
// found beside the program. The stored lines and totals are what the rater's tariff gives.
#ifdef LTL_RATING_TOOLS

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "os/paths.h"
#include "q32015/money.h"
#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/tools/rater/fixture.h"
#include "tools/rater/rating.h"
#include "tools/rater/record.h"
#include "tools/rater/tariff.h"

namespace {

namespace fs = std::filesystem;
using namespace ltltest;

class BillScreenRating : public BillScreenTest {
 protected:
  void SetUp() override {
    BillScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = std::make_unique<ratertest::TempDir>();
    fs::create_directories(root_->path() / "rates");
    edition_ = ratertest::writeEdition(root_->path() / "rates");
    ASSERT_TRUE(os::mapDrive('R', root_->path()));
    exec({"UPDATE VXRLTL20 SET RATEPATH = 'R:\\RATES', RATEBILLS = '1', FUELSRCHG = ''",
          "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2006','04',1)",
          "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('44103','Cleveland','OH',1)",
          "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('43215','Columbus','OH',2)"});
  }
  void TearDown() override {
    os::unmapDrive('R');
    root_.reset();
    BillScreenTest::TearDown();
  }

  // What the rater answers for a shipment, from its own library rather than the module's code.
  rater::ModuleAnswer expected(const std::string& cls, const std::string& totalWeight) {
    auto tariff = rater::Tariff::open(edition_, rater::Tariff::IndexUse::None);
    rater::RequestFields f;
    f.destZip = "43215";
    f.originZip = "44103";
    f.freightClass = cls;
    f.weight = totalWeight;
    f.year = "2006";
    f.month = "04";
    f.release = "03";
    std::string record = rater::buildRequestRecord(f);
    rater::writeAnswer(record, rater::rateShipment(tariff, "44103", "43215", *rater::classIndex(cls),
                                                   *rater::Decimal::parse(totalWeight)));
    return *rater::readAnswer(record);
  }

  // A class line as a clerk types it: pieces in the entry row, Tab, description, class and
  // weight; leaving the weight rates the bill.
  void classLine(os::Driver& w, const std::string& pieces, const std::string& descript,
                 const std::string& cls, const std::string& weight) {
    auto g = w.grid(bs::LinesGrid);
    const int row = g.rows() - 1;
    g.click(row, bs::line::Pieces);
    g.edit(row, bs::line::Pieces, pieces);
    g.key(os::Key::Tab);
    g.edit(row, bs::line::Descript, descript);
    g.edit(row, bs::line::Class, cls);
    g.edit(row, bs::line::Weight, weight);
    g.click(row, bs::line::Weight);
    g.key(os::Key::Tab);
  }

 private:
  std::unique_ptr<ratertest::TempDir> root_;
  fs::path edition_;
};

TEST_P(BillScreenRating, ClassLinesRatedByTheBatchRaterAreStoredWithTheirTotals) {
  os::Driver w = openBills();
  fillRequired(w);
  w.type(bs::PickupDate, "05/15/2006");
  w.leave(bs::PickupDate, os::Key::Tab);
  w.type(bs::ShipZip, "44103");
  w.leave(bs::ShipZip, os::Key::Tab);
  w.type(bs::ConZip, "43215");
  w.leave(bs::ConZip, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ConCity), "Columbus");

  classLine(w, "4", "Machine parts", "85", "300");
  auto g = w.grid(bs::LinesGrid);
  // Rated at once, on its own weight, and the cursor is on the next line.
  const auto alone = expected("85", "300.00");
  EXPECT_EQ(g.cell(0, bs::line::Cwt), alone.rate);
  EXPECT_EQ(g.current().row, 1);

  classLine(w, "2", "Castings", "100", "300");
  // The shipment now weighs 600 lb: both lines are rated again at that weight.
  const auto parts = expected("85", "600.00"), castings = expected("100", "600.00");
  ASSERT_EQ(parts.status, "RATED");
  ASSERT_EQ(castings.status, "RATED");
  EXPECT_EQ(g.cell(0, bs::line::Cwt), parts.rate);
  EXPECT_EQ(g.cell(1, bs::line::Cwt), castings.rate);
  EXPECT_NE(parts.rate, alone.rate) << "the heavier shipment is on another weight break";

  g.click(2, bs::line::Pieces);
  g.edit(2, bs::line::Pieces, "D");
  g.key(os::Key::Enter);
  EXPECT_TRUE(desk.failures().empty());

  const q32::Decimal hundred(100);
  const q32::Decimal partsTotal = (*q32::Decimal::parse(parts.rate) * q32::Decimal(300) / hundred).rounded(2);
  const q32::Decimal castingsTotal =
      (*q32::Decimal::parse(castings.rate) * q32::Decimal(300) / hundred).rounded(2);
  const std::string invoice = (partsTotal + castingsTotal).format(2);
  EXPECT_EQ(w.text(bs::BillAmt), invoice);

  saveNew(w);
  ASSERT_TRUE(desk.failures().empty()) << desk.failures().front();
  const std::string pro = w.text(bs::BillNumber);
  EXPECT_EQ(rows("SELECT PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '" + pro +
                 "' AND CLASS <> '' ORDER BY DESCRIPT"),
            "2|Castings|100|300|" + castings.rate + "|" + castingsTotal.format(2) +
                ";4|Machine parts|85|300|" + parts.rate + "|" + partsTotal.format(2));
  EXPECT_EQ(
      rows("SELECT TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '" + pro + "' AND DESCRIPT = 'Invoice Total'"),
      invoice);
  EXPECT_EQ(rows("SELECT BILLAMT,INVAMT,SHIPZIP,CONZIP FROM VXRLTL81 WHERE BILLNUMBER = '" + pro + "'"),
            invoice + "|" + invoice + "|44103|43215");
}

LTL_ENGINES(BillScreenRating);

}  // namespace

#endif
