/*
 * Implements Decimal's exact arithmetic on an int64 unit count and a scale of 0 to kMaxScale
 * places. Each operation first brings both operands to a common scale with widen, works in
 * __int128, rounds with dropPlaces when places must go, and returns to int64 through narrow, which
 * throws rather than wraps. Parsing and formatting use the same unit count, so no value passes
 * through binary floating point.
 */
#include "tools/rater/decimal.h"

#include <algorithm>
#include <limits>

namespace rater {
namespace {

// Every sum, product and widened value returns to int64 units through here, so any overflow
// surfaces as std::overflow_error.
int64_t narrow(__int128 v) {
  if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
    throw std::overflow_error("decimal value out of range");
  return static_cast<int64_t>(v);
}

// v x 10^-drop, half away from zero.
__int128 dropPlaces(__int128 v, int drop) {
  if (drop <= 0) return v;
  __int128 p = 1;
  for (int i = 0; i < drop; ++i) p *= 10;
  // Division truncates toward zero and the remainder takes v's sign, so only its magnitude decides
  // rounding: -125 dropping 1 place gives q = -12, |r| = 5, 2 x 5 >= 10, result -13.
  __int128 q = v / p, r = v % p;
  if (r < 0) r = -r;
  if (2 * r >= p) q += (v < 0 ? -1 : 1);
  return q;
}

// At most 9 extra places on an int64 stays far inside __int128, so this cannot overflow; callers
// narrow afterwards.
__int128 widen(int64_t units, int by) {
  __int128 v = units;
  for (int i = 0; i < by; ++i) v *= 10;
  return v;
}

}  // namespace

Decimal Decimal::fromUnits(int64_t units, int scale) {
  if (scale < 0 || scale > kMaxScale) throw std::out_of_range("decimal scale out of range");
  return Decimal(units, scale);
}

std::optional<Decimal> Decimal::parse(std::string_view text, int maxScale) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  __int128 v = 0;
  int digits = 0, places = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // Places beyond maxScale make the text not a number; they are never rounded off.
      if (point && ++places > std::min(maxScale, kMaxScale)) return std::nullopt;
      v = v * 10 + (c - '0');
      // Checked after every digit, so v never exceeds the int64 maximum and the negation below
      // cannot overflow.
      if (v > std::numeric_limits<int64_t>::max()) return std::nullopt;
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // A sign or a point with no digits, such as "-" or ".", fails here.
  if (digits == 0) return std::nullopt;
  return Decimal(static_cast<int64_t>(negative ? -v : v), places);
}

Decimal Decimal::rounded(int places) const {
  if (places < 0 || places > kMaxScale) throw std::out_of_range("decimal scale out of range");
  // Widening is exact but can still overflow: 1.5 (15 at scale 1) to 3 places is 1500 at scale 3.
  if (places >= scale_) return Decimal(narrow(widen(units_, places - scale_)), places);
  return Decimal(narrow(dropPlaces(units_, scale_ - places)), places);
}

Decimal Decimal::shiftedRight(int n) const {
  if (n < 0 || scale_ + n > kMaxScale) throw std::out_of_range("decimal scale out of range");
  return Decimal(units_, scale_ + n);
}

std::string Decimal::format(int places) const {
  Decimal r = rounded(places);
  __int128 v = r.units_;
  bool negative = v < 0;
  if (negative) v = -v;
  std::string digits;
  // Digits come out least significant first. Padding until there is one more digit than places
  // leaves a leading 0: 5 units at 2 places gives "500", reversed to "005", then "0.05".
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v > 0);
  while (static_cast<int>(digits.size()) <= places) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  if (places > 0) digits.insert(digits.end() - places, '.');
  // The sign follows the rounded value, so -0.001 at 2 places prints 0.00, not -0.00.
  if (negative && r.units_ != 0) digits.insert(digits.begin(), '-');
  return digits;
}

std::string Decimal::str() const {
  int places = scale_;
  int64_t u = units_;
  // Trailing zeros are stripped from the units: 1950 at scale 2 becomes 195 at scale 1, which
  // prints "19.5".
  while (places > 0 && u % 10 == 0) {
    u /= 10;
    --places;
  }
  return Decimal(u, places).format(places);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  int scale = a.scale_ + b.scale_;
  // Two int64 units multiply exactly in __int128. Scales add, so weight x rate is 2 + 2 = 4, and
  // extra places are rounded off only past kMaxScale.
  __int128 v = static_cast<__int128>(a.units_) * b.units_;
  if (scale > Decimal::kMaxScale) {
    v = dropPlaces(v, scale - Decimal::kMaxScale);
    scale = Decimal::kMaxScale;
  }
  return Decimal(narrow(v), scale);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale_, b.scale_);
  return Decimal(narrow(widen(a.units_, scale - a.scale_) + widen(b.units_, scale - b.scale_)), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale_, b.scale_);
  return Decimal(narrow(widen(a.units_, scale - a.scale_) - widen(b.units_, scale - b.scale_)), scale);
}

int compare(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale_, b.scale_);
  // Compares at the common scale without narrowing, so it never throws, and 1.50 equals 1.5.
  __int128 x = widen(a.units_, scale - a.scale_), y = widen(b.units_, scale - b.scale_);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace rater
