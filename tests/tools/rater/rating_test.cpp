#include "tools/rater/rating.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace rater {
namespace {

using namespace ratertest;

class Rate : public ::testing::Test {
 protected:
  void SetUp() override { tariff_ = std::make_unique<Tariff>(Tariff::open(writeEdition(dir_.path()))); }
  Rating rate(const char* origin, const char* dest, const char* cls, const char* weight) {
    return rateShipment(*tariff_, origin, dest, classOf(cls), *Decimal::parse(weight));
  }
  TempDir dir_;
  std::unique_ptr<Tariff> tariff_;
};

const char* statusName(Rating::Status s) {
  return s == Rating::Status::Deficit ? "DEFICIT" : s == Rating::Status::Minimum ? "MINIMUM" : "RATED";
}

TEST_F(Rate, ChargesAtTheCheapestBreak) {
  struct Case {
    const char *what, *origin, *dest, *cls, *weight;
    const char *status, *rate, *charge;
    const char *deficitWeight, *deficitCharge;  // DEFICIT only
  } cases[] = {
      // Scale A, class 100: under 500 at 50.00, 500 at 40.00. 450 lb: 225.00 as it is, or
      // 180.00 + 50 lb x 0.40 = 200.00 as 500 lb.
      {"next break cheaper", "44102", "45000", "100", "450", "DEFICIT", "40.00", "200.00", "50", "20.00"},
      // Scale B: 900 lb at 500 lb is 360.00; as 1,000 lb 351.00 + 39.00 = 390.00 (dearer); as
      // 2,000 lb 153.00 + 1,100 lb x 0.17 = 340.00 (cheaper): the break after next wins.
      {"break after next cheaper", "44101", "60601", "100", "900", "DEFICIT", "17.00", "340.00", "1100",
       "187.00"},
      // Fractional pounds: 480.5 lb at 50.00 = 240.25; as 500 lb 192.20 + 19.5 lb x 0.40 = 200.00.
      {"fractional weight", "44102", "45000", "100", "480.5", "DEFICIT", "40.00", "200.00", "19.5", "7.80"},
      {"no heavier break cheaper", "44102", "45000", "100", "1500", "RATED", "30.00", "450.00", "", ""},
      {"exactly on a break", "44102", "45000", "100", "500", "RATED", "40.00", "200.00", "", ""},
      {"past the last break", "44102", "45000", "100", "45000", "RATED", "9.00", "4050.00", "", ""},
      // Class 50 on scale A is 1/9 of class 100: 5.55 and 4.44. 400 lb: 22.20 either way; a tie
      // keeps the shipment's own break.
      {"tie keeps own break", "45001", "46010", "50", "400", "RATED", "5.55", "22.20", "", ""},
      // 150 lb x 10.03 x 0.01 = 15.045: half away from zero.
      {"tie rounds away from zero", "44102", "44150", "100", "150", "RATED", "10.03", "15.05", "", ""},
      {"tiny shipment", "44102", "45000", "100", "20", "MINIMUM", "50.00", "95.00", "", ""},
      // 180 lb: 90.00, and the cheapest deficit (as 500 lb, 200.00) is dearer: still below 95.00.
      {"below minimum", "44102", "45000", "100", "180", "MINIMUM", "50.00", "95.00", "", ""},
      {"exactly the minimum", "44102", "45000", "100", "190", "RATED", "50.00", "95.00", "", ""},
      // Scale B minimum 80.00; a deficit rating below it becomes the minimum.
      {"deficit below minimum", "44101", "60601", "50", "450", "MINIMUM", "5.55", "80.00", "", ""},
      {"ZIP+4 cut at its field", "44102-", "450009", "100", "1500", "RATED", "30.00", "450.00", "", ""},
  };
  for (const auto& c : cases) {
    Rating r = rate(c.origin, c.dest, c.cls, c.weight);
    EXPECT_STREQ(statusName(r.status), c.status) << c.what;
    EXPECT_EQ(r.rate.format(2), c.rate) << c.what;
    EXPECT_EQ(r.charge.format(2), c.charge) << c.what;
    if (r.status == Rating::Status::Deficit) {
      EXPECT_EQ(r.deficitWeight.str(), c.deficitWeight) << c.what;
      EXPECT_EQ(r.deficitRate, r.rate) << c.what;
      EXPECT_EQ(r.deficitCharge.format(2), c.deficitCharge) << c.what;
      // What the engine bills as two lines adds up to the charge.
      Decimal line = (*Decimal::parse(c.weight) * r.rate).shiftedRight(2).rounded(2);
      EXPECT_EQ(line + r.deficitCharge, r.charge) << c.what;
    } else {
      EXPECT_TRUE(r.deficitWeight.isZero() && r.deficitCharge.isZero()) << c.what;
    }
  }
}

TEST_F(Rate, ZipsWithoutALaneAreInvalid) {
  for (auto [origin, dest] : {std::pair{"44102", "60601"},
                              {"45001", "44101"},
                              {"4410", "45000"},
                              {"44102", "ABCDE"},
                              {"", "45000"},
                              {"44102", "4500x"}}) {
    EXPECT_THROW(rate(origin, dest, "100", "500"), InvalidZipError) << origin << " -> " << dest;
  }
}

}  // namespace
}  // namespace rater
