// Calendar dates as the suite shows and stores them: screens show and compare "MM/DD/YYYY";
// the database stores ISO dates; SQL statements carry dates as "{MM/DD/YYYY}" escapes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q32 {

class Date {
 public:
  // Refuses impossible dates (February 30th, month 13, years outside 1753..9999).
  static std::optional<Date> make(int year, int month, int day);
  static std::optional<Date> fromMdy(std::string_view mmddyyyy);  // exactly "MM/DD/YYYY"
  static std::optional<Date> fromIso(std::string_view yyyymmdd);  // "YYYY-MM-DD"
  static Date fromDays(long days);                                // days since 1970-01-01

  // Today on this workstation's clock, unless a test or an unattended run has fixed it with
  // setToday() or the LTL_TODAY environment variable ("MM/DD/YYYY").
  static Date today();
  static void setToday(std::optional<Date> fixed);

  int year() const { return y_; }
  int month() const { return m_; }
  int day() const { return d_; }
  long days() const;     // since 1970-01-01
  int weekday() const;   // 0 Sunday .. 6 Saturday
  Date addDays(long n) const { return fromDays(days() + n); }
  long daysUntil(const Date& later) const { return later.days() - days(); }
  std::string mdy() const;  // "03/07/2026"
  std::string iso() const;  // "2026-03-07"

  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date& a, const Date& b) { return a.days() <=> b.days(); }

 private:
  Date(int y, int m, int d) : y_(y), m_(m), d_(d) {}
  int y_ = 1970, m_ = 1, d_ = 1;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// The year a two-digit year stands for: within the hundred years that run from 80 years before
// today's year to 19 after it. Every reading of dates (fields, bound values, date escapes) uses it.
int expandTwoDigitYear(int yy, const Date& today = Date::today());

// Completes a date as a user types it: "3/7" (this year), "3/7/26", "03/07/2026", "3-7-26",
// "0307" (this year), "030726", "03072026", or an ISO "2026-03-07". Two-digit years fall in the
// hundred years that run from 80 years before today's year to 19 after it.
std::optional<Date> makeDate(std::string_view typed, const Date& today = Date::today());

}  // namespace q32

// The framework's date entry points.
// MakeDate completes the typed date in the buffer to "MM/DD/YYYY" and returns true; when the text
// is not a date it returns false and leaves the buffer as it was.
bool MakeDate(char* buffer, size_t size);
// A date text in the form a "{%s}" escape takes; "" (which makes "{}", SQL NULL) when it is no date.
std::string SQLFmtDate(std::string_view text);
// Today as "MM/DD/YYYY".
std::string CurrentDate();
