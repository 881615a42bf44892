/*
 * Exercises date handling against a fixed today: completing what a user types, reading two-digit
 * years alike through every entry point, rewriting a C buffer in place, and day arithmetic. Tests
 * that rely on the shared today install it with Date::setToday and clear it with std::nullopt at
 * the end, so later tests see no fixed date. The cases show the two-digit pivot: 45 reads as 2045
 * and 46 as 1946.
 */
#include "q32015/dates.h"
#include "q32015/quote.h"

#include <gtest/gtest.h>

#include <cstring>

using q32::Date;

namespace {

// The year for input that omits one, so "3/7" completes to 03/07/2026; this date is a Saturday.
const Date kToday = *Date::make(2026, 12, 12);

TEST(Dates, CompletesWhatAUserTypes) {
  struct Case {
    const char* typed;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"3/7", "03/07/2026"},        {"3/7/26", "03/07/2026"},     {"03/07/2026", "03/07/2026"},
      {"030726", "03/07/2026"},     {"03072026", "03/07/2026"},   {"0307", "03/07/2026"},
      {"3-7-26", "03/07/2026"},     {"12.31.99", "12/31/1999"},   {"1/1/45", "01/01/2045"},
      {"1/1/46", "01/01/1946"},     {"2026-03-07", "03/07/2026"}, {" 3/7 ", "03/07/2026"},
      {"2/29/2028", "02/29/2028"},  {"2/29/2026", nullptr},       {"2/30", nullptr},
      {"13/1/26", nullptr},         {"0/1/26", nullptr},          {"1/32/26", nullptr},
      {"", nullptr},                {"abc", nullptr},             {"3/7-26", nullptr},
      {"12345", nullptr},           {"1/2/3", nullptr},           {"3/7/2026/1", nullptr},
  };
  for (const auto& c : cases) {
    // The today passed here overrides any installed one, so this test needs no setToday.
    auto d = q32::makeDate(c.typed, kToday);
    if (c.expected) {
      ASSERT_TRUE(d) << c.typed;
      EXPECT_EQ(d->mdy(), c.expected) << c.typed;
    } else {
      EXPECT_FALSE(d) << c.typed << " gave " << d->mdy();
    }
  }
}

// A two-digit year means one year wherever a date is read: typed into a field, bound to a
// statement or written in a date escape.
TEST(Dates, TwoDigitYearsReadAlikeEverywhere) {
  struct Case {
    const char* text;
    const char* iso;
  } cases[] = {
      {"12/31/49", "1949-12-31"}, {"1/1/46", "1946-01-01"},   {"1/1/45", "2045-01-01"},
      {"6/1/26", "2026-06-01"},   {"12-31-99", "1999-12-31"}, {"1/1/00", "2000-01-01"},
  };
  // The calls below take no today argument and complete against this installed date instead.
  Date::setToday(kToday);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto typed = q32::makeDate(c.text);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->iso(), c.iso);
    EXPECT_EQ(q32::isoDate(c.text), c.iso);
    EXPECT_EQ(q32::Value::date(c.text).text(), c.iso);
  }
  Date::setToday(std::nullopt);
}

TEST(Dates, MakeDateWorksInPlaceAndNeverPastTheBuffer) {
  Date::setToday(kToday);
  // Eleven bytes hold "MM/DD/YYYY" and its terminator; the eight-byte buffer below cannot, so it
  // is refused and left as typed.
  char buf[11] = "3/7";
  EXPECT_TRUE(MakeDate(buf, sizeof buf));
  EXPECT_STREQ(buf, "03/07/2026");
  char junk[11] = "2/30/26";
  EXPECT_FALSE(MakeDate(junk, sizeof junk));
  EXPECT_STREQ(junk, "2/30/26");  // a refused date is left for the user to correct
  char small[8] = "3/7";
  EXPECT_FALSE(MakeDate(small, sizeof small));
  EXPECT_STREQ(small, "3/7");
  // CurrentDate reports the installed today in month/day/year form.
  EXPECT_EQ(CurrentDate(), "12/12/2026");
  EXPECT_EQ(SQLFmtDate("3/7/26"), "03/07/2026");
  EXPECT_EQ(SQLFmtDate(""), "");  // "{}" is NULL
  // Unreadable text gives the same empty result as blank input.
  EXPECT_EQ(SQLFmtDate("junk"), "");
  Date::setToday(std::nullopt);
}

TEST(Dates, ArithmeticAcrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(Date::make(2028, 2, 28)->addDays(1).mdy(), "02/29/2028");
  EXPECT_EQ(Date::make(2026, 12, 31)->addDays(1).mdy(), "01/01/2027");
  EXPECT_EQ(Date::make(2026, 3, 1)->addDays(-1).mdy(), "02/28/2026");
  EXPECT_EQ(Date::make(2026, 1, 1)->daysUntil(*Date::make(2027, 1, 1)), 365);
  // Day numbers count from 1970-01-01 as zero.
  EXPECT_EQ(Date::make(1970, 1, 1)->days(), 0);
  // 2100 is not a leap year, so the round trip must cross the end of a 28-day February.
  EXPECT_EQ(Date::fromDays(Date::make(2100, 3, 1)->days()).mdy(), "03/01/2100");
  EXPECT_EQ(kToday.weekday(), 6);                     // a Saturday
  EXPECT_EQ(Date::make(2026, 12, 14)->weekday(), 1);  // Monday
  EXPECT_EQ(Date::fromIso("2026-03-07")->mdy(), "03/07/2026");
  EXPECT_EQ(Date::fromIso("2026-03-07 00:00:00")->iso(), "2026-03-07");
  // fromMdy refuses unpadded text that makeDate would complete.
  EXPECT_FALSE(Date::fromMdy("3/7/2026"));
  EXPECT_LT(*Date::make(2026, 1, 31), *Date::make(2026, 2, 1));
}

}  // namespace
