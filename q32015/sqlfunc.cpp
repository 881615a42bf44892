/*
 * Computes the dialect's numeric parsing, number formatting and character slicing with plain
 * string work, leaving the engines' own formatting out of it. numval reads only a leading decimal
 * number, and g15 prints a double with at most 15 significant digits. fixed takes the 15-digit
 * scientific text of a value and rounds that decimal text by hand. str pads or stars the output of
 * fixed, and left and right count UTF-8 characters through the byte offsets from charStarts.
 */
#include "q32015/sqlfunc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace q32::sqlfn {

double numval(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  // Only the scanned prefix reaches strtod, so "1e3" gives 1 and strtod's hex or "inf" forms are
  // never read.
  std::string number(s.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

std::string g15(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string fixed(double v, int d) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (d < 0) d = 0;
  // The 15 significant digits PostgreSQL keeps when a double becomes a numeric.
  char buf[40];
  // %.14e keeps one digit before the point and 14 after, 15 significant digits in all: 2.675
  // becomes "2.67500000000000e+00", so digits is "267500000000000" and exp is 0.
  std::snprintf(buf, sizeof buf, "%.14e", v);
  bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exp = std::atoi(p + 1);
  // digits[0] is the units digit times 10^exp. Lay the number out with `point`
  // digits before the decimal point.
  long point = exp + 1;
  std::string intPart, frac;
  if (point <= 0) {
    intPart = "0";
    frac = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<long>(digits.size())) {
    intPart = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    intPart = digits.substr(0, static_cast<size_t>(point));
    frac = digits.substr(static_cast<size_t>(point));
  }
  // Rounding is done on the magnitude's decimal digits and the sign is added afterwards, which
  // gives half away from zero: 2.675 with d=2 has frac "675…", the digit at index 2 is '5', so
  // "267" becomes "268", that is "2.68".
  bool up = frac.size() > static_cast<size_t>(d) && frac[static_cast<size_t>(d)] >= '5';
  frac.resize(static_cast<size_t>(d), '0');
  std::string all = intPart + frac;
  if (up) {
    size_t k = all.size();
    while (k > 0) {
      --k;
      if (all[k] == '9') {
        all[k] = '0';
      } else {
        ++all[k];
        break;
      }
      // A carry out of the top digit prepends '1': "99" rounded up becomes "100".
      if (k == 0) all.insert(all.begin(), '1');
    }
  }
  std::string whole = all.substr(0, all.size() - static_cast<size_t>(d));
  std::string fraction = all.substr(all.size() - static_cast<size_t>(d));
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  // A value that rounds to all zeros loses its sign: -0.001 with d=2 gives "0.00".
  bool zero = all.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += whole;
  if (d > 0) out += "." + fraction;
  return out;
}

std::string str(double v, int width, int decimals) {
  if (width < 0) width = 0;
  std::string s = fixed(v, decimals);
  // fixed never returns an empty string, so str(123.456, 5, 2) gives "*****" because "123.46"
  // needs 6 characters, and a width of 0 always gives "".
  if (s.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

namespace {

// Byte offsets where each UTF-8 character starts, plus the end.
std::vector<size_t> charStarts(std::string_view s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(s.size());
  return out;
}

}  // namespace

std::string left(std::string_view s, long long n) {
  auto starts = charStarts(s);
  long long chars = static_cast<long long>(starts.size()) - 1;
  // With 5 characters, n = -2 keeps 3 and n = -10 keeps 0; n beyond the length keeps all.
  long long keep = n >= 0 ? std::min(n, chars) : std::max(0LL, chars + n);
  return std::string(s.substr(0, starts[static_cast<size_t>(keep)]));
}

std::string right(std::string_view s, long long n) {
  auto starts = charStarts(s);
  long long chars = static_cast<long long>(starts.size()) - 1;
  long long keep = n >= 0 ? std::min(n, chars) : std::max(0LL, chars + n);
  // Keeps the last `keep` characters by starting at the offset of character chars - keep.
  return std::string(s.substr(starts[static_cast<size_t>(chars - keep)]));
}

}  // namespace q32::sqlfn
