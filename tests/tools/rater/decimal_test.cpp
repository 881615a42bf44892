/*
 * Checks the exact decimal type behind freight charges: which texts parse within a given number of
 * places, how format rounds halves away from zero, that the multiply, shift and round path of a
 * charge stays exact, and that arithmetic past the 64-bit range throws std::overflow_error instead
 * of wrapping.
 */
#include "tools/rater/decimal.h"

#include <gtest/gtest.h>

namespace rater {
namespace {

// Dereferences the parse result unchecked, so it may only be given text that parses with parse's
// default place limit.
Decimal dec(const char* text) {
  return *Decimal::parse(text);
}

TEST(Decimal, ParsesOnlyPlainDecimalsWithinTheirPlaces) {
  struct Case {
    const char* text;
    int maxScale;
    const char* shown;  // nullptr: refused
  } cases[] = {
      {"12", 2, "12"},        {" 12.50 ", 2, "12.5"},
      {"-0.25", 2, "-0.25"},  {"5.", 2, "5"},
      {".5", 2, "0.5"},       {"+3", 2, "3"},
      {"12.345", 2, nullptr}, {"1e3", 9, nullptr},
      {"1,000", 9, nullptr},  {"", 9, nullptr},
      {"-", 9, nullptr},      {".", 9, nullptr},
      {"1 2", 9, nullptr},    {"99999999999999999999", 9, nullptr},
  };
  for (const auto& c : cases) {
    // Each case parses with its own place limit; "12.345" has three places against a limit of 2
    // and is refused, not rounded.
    auto d = Decimal::parse(c.text, c.maxScale);
    if (!c.shown) {
      EXPECT_FALSE(d) << c.text;
    } else {
      ASSERT_TRUE(d) << c.text;
      EXPECT_EQ(d->str(), c.shown) << c.text;
    }
  }
}

TEST(Decimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int places;
    const char* expected;
  } cases[] = {
      {"2.675", 2, "2.68"}, {"-2.675", 2, "-2.68"}, {"15.045", 2, "15.05"}, {"15.0449", 2, "15.04"},
      {"0.005", 2, "0.01"}, {"-0.005", 2, "-0.01"}, {"0.0049", 2, "0.00"},  {"19.5", 0, "20"},
      {"18.5", 0, "19"},    {"7", 2, "7.00"},       {"-0.001", 2, "0.00"},
  };
  // A value already within its places is padded ("7" to "7.00"), and a negative that rounds to
  // zero prints with no sign ("-0.001" to "0.00").
  for (const auto& c : cases) EXPECT_EQ(dec(c.value).format(c.places), c.expected) << c.value;
}

TEST(Decimal, ChargeArithmeticIsExact) {
  // rate x weight x 0.01: 10.03 x 150 = 1504.5 -> 15.045 -> 15.05 (a double would give 15.04).
  Decimal charge = (dec("150") * dec("10.03")).shiftedRight(2).rounded(2);
  EXPECT_EQ(charge.format(2), "15.05");
  // unitsAt(2) gives the value in hundredths: 15.05 is 1505.
  EXPECT_EQ(charge.unitsAt(2), 1505);
  EXPECT_EQ((dec("500") - dec("480.25")).str(), "19.75");
  EXPECT_EQ((dec("0.1") + dec("0.2")), dec("0.3"));
  EXPECT_LT(dec("39.99"), dec("40"));
  // Equality compares values, not scales, so 40.00 and 40 are equal.
  EXPECT_EQ(dec("40.00"), dec("40"));
}

TEST(Decimal, OverflowIsRefusedNotWrapped) {
  // INT64_MAX / 2 times 3, or three of it added, passes INT64_MAX; rounding INT64_MAX to 2 places
  // needs 100 times as many units, which also does not fit.
  Decimal big = Decimal::fromUnits(INT64_MAX / 2, 0);
  EXPECT_THROW(big * dec("3"), std::overflow_error);
  EXPECT_THROW(big + big + big, std::overflow_error);
  EXPECT_THROW(Decimal::fromUnits(INT64_MAX, 0).rounded(2), std::overflow_error);
}

}  // namespace
}  // namespace rater
