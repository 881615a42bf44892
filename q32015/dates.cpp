/*
 * Parses, checks and formats calendar dates, and converts between year/month/day and a day count
 * from 1970-01-01 for arithmetic and ordering. makeDate reads what a user types: it splits the
 * text into month, day and an optional year, expands two-digit years against a supplied today, and
 * leaves the range checks to Date::make. Date::today first uses a date fixed by setToday, then the
 * LTL_TODAY variable, then the local clock, so every default that depends on it can be pinned. The
 * functions outside the namespace wrap these for callers that work with C buffers and MM/DD/YYYY
 * text.
 */
#include "q32015/dates.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "q32015/text.h"

namespace q32 {
namespace {

// A function-local static shared by today and setToday, with no lock around it.
std::optional<Date>& fixedToday() {
  static std::optional<Date> fixed;
  return fixed;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int toInt(std::string_view s) {
  int v = 0;
  // Only called on text that allDigits accepted. Callers keep that text to at most four digits, so
  // it cannot overflow.
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

// Example, today in 2026: lowest is 1946, and 1946 - 46 + 26 = 1926, which is below 1946, so yy 26
// becomes 2026. yy 50 gives 1950 and stays; yy 45 gives 1945, which becomes 2045.
int expandTwoDigitYear(int yy, const Date& today) {
  int lowest = today.year() - 80;
  int y = lowest - lowest % 100 + yy;
  if (y < lowest) y += 100;
  return y;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

std::optional<Date> Date::make(int y, int m, int d) {
  // The day limit comes from daysInMonth, so 29 February passes only in leap years.
  if (y < 1753 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  return Date(y, m, d);
}

std::optional<Date> Date::fromMdy(std::string_view s) {
  // The width must be exact: "3/7/2026" fails here and only makeDate completes it.
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
  if (!allDigits(s.substr(0, 2)) || !allDigits(s.substr(3, 2)) || !allDigits(s.substr(6, 4))) return std::nullopt;
  return make(toInt(s.substr(6, 4)), toInt(s.substr(0, 2)), toInt(s.substr(3, 2)));
}

std::optional<Date> Date::fromIso(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!allDigits(s.substr(0, 4)) || !allDigits(s.substr(5, 2)) || !allDigits(s.substr(8, 2))) return std::nullopt;
  // A timestamp's time of day is not part of the date.
  if (s.size() > 10 && s[10] != ' ' && s[10] != 'T') return std::nullopt;
  return make(toInt(s.substr(0, 4)), toInt(s.substr(5, 2)), toInt(s.substr(8, 2)));
}

// Civil calendar from a day count and back, proleptic Gregorian.
Date Date::fromDays(long z) {
  // Shifts the count so that day 0 is 0000-03-01, which makes each year start in March and puts
  // the leap day at its end. An era is a 400-year cycle of 146097 days, floored for negative
  // counts.
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
  // following civil year.
  long m = mp < 10 ? mp + 3 : mp - 9;
  return Date(static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d));
}

long Date::days() const {
  // January and February count as the end of the previous year, as in fromDays.
  long y = y_ - (m_ <= 2);
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m_ > 2 ? m_ - 3 : m_ + 9) + 2) / 5 + d_ - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int Date::weekday() const {
  long d = days();  // 1970-01-01 was a Thursday
  // Adding 7 before the last modulo keeps day counts before 1970 in 0..6. Day 0 gives 4, which is
  // Thursday.
  return static_cast<int>(((d % 7) + 7 + 4) % 7);
}

std::string Date::mdy() const {
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", m_, d_, y_);
  return b;
}

std::string Date::iso() const {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y_, m_, d_);
  return b;
}

Date Date::today() {
  // A date fixed in code outranks the environment variable. An LTL_TODAY value that is not exact
  // MM/DD/YYYY is ignored and the clock is read.
  if (fixedToday()) return *fixedToday();
  if (const char* env = std::getenv("LTL_TODAY")) {
    if (auto d = fromMdy(env)) return *d;
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void Date::setToday(std::optional<Date> fixed) { fixedToday() = fixed; }

std::optional<Date> makeDate(std::string_view typed, const Date& today) {
  std::string_view s = trim(typed);
  if (s.empty()) return std::nullopt;
  // Only a bare ISO date is taken here. Longer ISO text, such as a timestamp, falls through and
  // the digit checks below refuse it.
  if (auto iso = Date::fromIso(s); iso && s.size() == 10) return iso;

  std::vector<std::string_view> parts;
  if (allDigits(s)) {
    // Digits only: month and day two digits each, then an optional year of two or four.
    if (s.size() != 4 && s.size() != 6 && s.size() != 8) return std::nullopt;
    // Example: "030726" gives "03", "07" and "26".
    parts = {s.substr(0, 2), s.substr(2, 2)};
    if (s.size() > 4) parts.push_back(s.substr(4));
  } else {
    size_t start = 0;
    char sep = 0;
    // The loop goes one past the end, so the last part is pushed without a trailing separator:
    // "3/7" gives "3" and "7". Empty parts, as in "3//7", fail allDigits below.
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == '/' || s[i] == '-' || s[i] == '.') {
        if (i < s.size()) {
          if (sep && s[i] != sep) return std::nullopt;  // "3/7-26" is a typing slip, not a date
          sep = s[i];
        }
        parts.push_back(s.substr(start, i - start));
        start = i + 1;
      }
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    for (auto p : parts)
      if (!allDigits(p) || p.size() > 4) return std::nullopt;
    if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
    if (parts.size() == 3 && parts[2].size() != 2 && parts[2].size() != 4) return std::nullopt;
  }
  // Without a year part the year is today's.
  int year = today.year();
  if (parts.size() == 3)
    year = parts[2].size() == 2 ? expandTwoDigitYear(toInt(parts[2]), today) : toInt(parts[2]);
  // Month and day ranges are checked only here: "13/01" gets through the parsing and make refuses
  // it.
  return Date::make(year, toInt(parts[0]), toInt(parts[1]));
}

}  // namespace q32

bool MakeDate(char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  auto d = q32::makeDate(std::string_view(buffer, strnlen(buffer, size)));
  if (!d) return false;
  std::string text = d->mdy();
  if (text.size() + 1 > size) return false;  // a buffer too small for the whole date keeps the typed text
  return q32::copyToBuffer(buffer, size, text);
}

std::string SQLFmtDate(std::string_view text) {
  auto t = q32::trim(text);
  // Exact MM/DD/YYYY text is taken as it is. Anything else goes through makeDate's completion
  // against today.
  if (auto d = q32::Date::fromMdy(t)) return d->mdy();
  if (auto d = q32::makeDate(t)) return d->mdy();
  return std::string();
}

std::string CurrentDate() { return q32::Date::today().mdy(); }
