#include "q32015/money.h"

#include <gtest/gtest.h>

#include <cmath>

using q32::Decimal;

namespace {

Decimal D(const char* s) {
  return *Decimal::parse(s, true);
}

TEST(Money, RoundsHalfAwayFromZeroOnTiesADoubleCannotHold) {
  struct Case {
    double value;
    int places;
    const char* text;
  } cases[] = {
      {2.675, 2, "2.68"}, {-2.675, 2, "-2.68"}, {1.005, 2, "1.01"},     {0.125, 2, "0.13"},
      {2.5, 0, "3"},      {-2.5, 0, "-3"},      {1.0049, 2, "1.00"},    {1234567.895, 2, "1234567.90"},
      {0.0, 2, "0.00"},   {-0.004, 2, "0.00"},  {12.3456, 3, "12.346"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VXRSRound(c.value, c.places), c.text) << c.value;
    EXPECT_EQ(VXRRound(c.value, c.places), std::strtod(c.text, nullptr)) << c.value;
  }
}

// A value with more digits than a Decimal holds, or one that the places asked would carry past
// them, comes back as it was: never zero, never a wrapped-around number.
TEST(Money, ValuesBeyondTheDecimalRangeComeBackUnchanged) {
  struct Case {
    double value;
    int places;
    const char* text;
  } cases[] = {
      {1e36, 2, "1000000000000000042420637374017961984.00"},  // every digit of the double,
      {-1e36, 0, "-1000000000000000042420637374017961984"},
      {1e21, 18, "1000000000000000000000.000000000000000000"},
      {-1e21, 18, "-1000000000000000000000.000000000000000000"},
      {123456789012345678.0, 18, "123456789012345680.000000000000000000"},
      {1e300, 1, nullptr},  // all its digits, then ".0"
  };
  for (const auto& c : cases) {
    std::string text = VXRSRound(c.value, c.places);
    if (c.text) {
      EXPECT_EQ(text, c.text) << c.value;
    }
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << c.value;
    EXPECT_EQ(VXRRound(c.value, c.places), c.value) << c.value;
  }
  EXPECT_EQ(VXRSRound(1e300, 1).size(), 303u);
  // Far below a cent is still zero, and what is not a number has no text.
  EXPECT_EQ(VXRRound(1e-40, 2), 0.0);
  EXPECT_EQ(VXRSRound(-5e-324, 2), "0.00");
  EXPECT_TRUE(std::isnan(VXRRound(std::nan(""), 2)));
  EXPECT_EQ(VXRSRound(std::nan(""), 2), "");
  EXPECT_EQ(VXRSRound(HUGE_VAL, 2), "");
  // Formatting adds places without carrying the value past its range.
  EXPECT_EQ(D("999999999999999999999").format(18), "999999999999999999999.000000000000000000");
  EXPECT_EQ(D("-999999999999999999.999999999999999999").format(18), "-999999999999999999.999999999999999999");
  EXPECT_EQ(D("999999999999999999999999999999999999").format(2), "999999999999999999999999999999999999.00");
}

TEST(Money, ParsesAmountTextAsTheSuiteWritesIt) {
  EXPECT_EQ(Decimal::parse("12")->format(), "12.00");
  EXPECT_EQ(Decimal::parse("-12.50")->format(), "-12.50");
  EXPECT_EQ(Decimal::parse("  7.5 ")->format(), "7.50");
  EXPECT_EQ(Decimal::parse(".5")->format(), "0.50");
  EXPECT_EQ(Decimal::parse("$25", true)->format(), "25.00");
  EXPECT_EQ(Decimal::parse("-$25", true)->format(), "-25.00");
  for (const char* bad : {"", "-", ".", "$25", "1e3", "12a", "1.2.3", "--1", "1 2"})
    EXPECT_FALSE(Decimal::parse(bad)) << bad;
  // The database's reading: blank and junk are zero.
  EXPECT_TRUE(Decimal::numval("").isZero());
  EXPECT_TRUE(Decimal::numval("abc").isZero());
  EXPECT_EQ(Decimal::numval("19.99").format(), "19.99");
}

TEST(Money, ArithmeticIsExact) {
  // rate x weight x 0.01 with a tie at the cent: 36.45 x 1150 x 0.01 = 419.175
  Decimal charge = (D("36.45") * D("1150") * D("0.01")).rounded(2);
  EXPECT_EQ(charge.format(), "419.18");
  // 0.1 + 0.2 is 0.3, not 0.30000000000000004
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  EXPECT_EQ((D("10") - D("12.5")).format(), "-2.50");
  EXPECT_EQ((D("1") / D("3")).format(6), "0.333333");
  EXPECT_EQ((D("2") / D("3")).format(2), "0.67");
  EXPECT_TRUE((D("5") / D("0")).isZero());
  EXPECT_LT(D("-0.01"), D("0"));
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_EQ(D("0.5").toString(), "0.5");
  EXPECT_EQ(D("-3.000").toString(), "-3");
  EXPECT_EQ(D("419.18").toDouble(), 419.18);
}

TEST(Money, LargeProductsAreExactOrRefused) {
  Decimal product = D("123456789.123456789") * D("987654321.987654321");
  EXPECT_EQ(product.toString(), "121932631356500531.347203169112635269");
  EXPECT_THROW(D("99999999999999999999") * D("99999999999999999999"), std::overflow_error);
}

}  // namespace
