#include "q32015/money.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace q32 {
namespace {

using i128 = __int128;

[[noreturn]] void outOfRange() {
  throw std::overflow_error("decimal value out of range");
}

i128 checkedMul(i128 a, i128 b) {
  i128 r;
  if (__builtin_mul_overflow(a, b, &r)) outOfRange();
  return r;
}

i128 pow10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r = checkedMul(r, 10);
  return r;
}

// Divides with the quotient rounded half away from zero.
i128 divRound(i128 num, i128 den) {
  i128 q = num / den;
  i128 r = num % den;
  if (r != 0) {
    i128 ar = r < 0 ? -r : r;
    i128 ad = den < 0 ? -den : den;
    if (ar >= ad - ar) q += ((num < 0) != (den < 0)) ? -1 : 1;  // 2*ar >= ad, without doubling
  }
  return q;
}

// Brings both values to the same scale, exactly.
void align(i128& am, int as, i128& bm, int bs, int& scale) {
  scale = as > bs ? as : bs;
  am = checkedMul(am, pow10(scale - as));
  bm = checkedMul(bm, pow10(scale - bs));
}

std::string digits(i128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  }
  return s;
}

}  // namespace

Decimal Decimal::fromUnits(i128 mantissa, int scale) {
  Decimal d;
  if (scale < 0) {
    d.mant_ = checkedMul(mantissa, pow10(-scale));
    d.scale_ = 0;
  } else if (scale > kMaxScale) {
    // Beyond 38 places below the kept ones every mantissa rounds to nothing.
    d.mant_ = scale - kMaxScale > 38 ? 0 : divRound(mantissa, pow10(scale - kMaxScale));
    d.scale_ = kMaxScale;
  } else {
    d.mant_ = mantissa;
    d.scale_ = scale;
  }
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text, bool allowDollar) {
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  bool neg = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  if (allowDollar && i < n && text[i] == '$') {
    ++i;
    if (!neg && i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  }
  i128 mant = 0;
  int scale = 0, ndigits = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (point) ++scale;
    if (ndigits == 0 && c == '0') continue;  // leading zeros carry nothing, before or after the point
    if (ndigits >= 36) return std::nullopt;
    mant = checkedMul(mant, 10) + (c - '0');
    ++ndigits;
  }
  // A lone sign, "$" or "." is not a number; "0" and "0.00" are.
  bool sawDigit = false;
  for (char c : text)
    if (c >= '0' && c <= '9') sawDigit = true;
  if (!sawDigit) return std::nullopt;
  if (scale > kMaxScale) return fromUnits(neg ? -mant : mant, scale);
  Decimal d;
  d.mant_ = neg ? -mant : mant;
  d.scale_ = scale;
  return d;
}

Decimal Decimal::numval(std::string_view text) {
  if (auto d = parse(text, false)) return *d;
  return Decimal();
}

namespace {
// Fixed-point text that reads back as v: its shortest form, or for a whole number too large for
// that every digit of it (1e36 is 1000000000000000042420637374017961984).
std::optional<std::string> shortestFixed(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[400];  // the longest, 5e-324, is 326 characters
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return std::nullopt;
  return std::string(buf, res.ptr);
}
}  // namespace

Decimal Decimal::fromDouble(double v) {
  auto text = shortestFixed(v);
  if (!text) outOfRange();
  auto d = parse(*text);
  if (!d) outOfRange();
  return *d;
}

Decimal Decimal::rounded(int places) const {
  if (places < 0) places = 0;
  if (places >= scale_) return *this;
  Decimal d;
  d.mant_ = divRound(mant_, pow10(scale_ - places));
  d.scale_ = places;
  return d;
}

Decimal Decimal::truncated(int places) const {
  if (places < 0) places = 0;
  if (places >= scale_) return *this;
  Decimal d;
  d.mant_ = mant_ / pow10(scale_ - places);
  d.scale_ = places;
  return d;
}

std::string Decimal::format(int places) const {
  if (places < 0) places = 0;
  if (places > kMaxScale) places = kMaxScale;
  Decimal r = rounded(places);
  // The places the value lacks are zeros written out, not a multiplication that could overflow.
  bool neg = r.mant_ < 0;
  std::string s = digits(neg ? -r.mant_ : r.mant_) + std::string(static_cast<size_t>(places - r.scale_), '0');
  if (places > 0) {
    if (static_cast<int>(s.size()) <= places) s.insert(0, places + 1 - s.size(), '0');
    s.insert(s.size() - places, ".");
  }
  return neg ? "-" + s : s;
}

std::string Decimal::toString() const {
  std::string s = format(scale_);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

double Decimal::toDouble() const {
  // Through text, so that the double is the one nearest the decimal value.
  return std::strtod(format(scale_).c_str(), nullptr);
}

long long Decimal::toLong() const { return static_cast<long long>(mant_ / pow10(scale_)); }

Decimal operator+(const Decimal& a, const Decimal& b) {
  i128 am = a.mant_, bm = b.mant_;
  int s;
  align(am, a.scale_, bm, b.scale_, s);
  i128 r;
  if (__builtin_add_overflow(am, bm, &r)) outOfRange();
  return Decimal::fromUnits(r, s);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  // Amounts, rates and weights stay far inside 38 digits; a product beyond them is refused
  // rather than silently rounded in its whole part.
  return Decimal::fromUnits(checkedMul(a.mant_, b.mant_), a.scale_ + b.scale_);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.mant_ == 0) return Decimal();
  // a/b = (am / bm) * 10^(bs - as); carry the quotient to kMaxScale places, or fewer when the
  // scaled dividend would not fit.
  for (int target = Decimal::kMaxScale; target >= 0; --target) {
    int shift = target + b.scale_ - a.scale_;
    i128 num;
    if (shift >= 0) {
      if (__builtin_mul_overflow(a.mant_, pow10(shift), &num)) continue;
      return Decimal::fromUnits(divRound(num, b.mant_), target);
    }
    num = a.mant_;
    return Decimal::fromUnits(divRound(num, checkedMul(b.mant_, pow10(-shift))), target);
  }
  outOfRange();
}

int compare(const Decimal& a, const Decimal& b) {
  i128 am = a.mant_, bm = b.mant_;
  int s;
  align(am, a.scale_, bm, b.scale_, s);
  return am < bm ? -1 : am > bm ? 1 : 0;
}

}  // namespace q32

// A value beyond the decimal range (more than 36 digits) is a whole number as a double: it has no
// places to round, so it comes back unchanged. What is not a number comes back as it is, and has
// no text.
double VXRRound(double value, int decimals) {
  try {
    return q32::Decimal::fromDouble(value).rounded(decimals).toDouble();
  } catch (const std::exception&) {
    return value;
  }
}

std::string VXRSRound(double value, int decimals) {
  try {
    return q32::Decimal::fromDouble(value).format(decimals);
  } catch (const std::exception&) {
    auto text = q32::shortestFixed(value);
    if (!text) return std::string();
    int places = std::clamp(decimals, 0, q32::Decimal::kMaxScale);
    return places > 0 ? *text + "." + std::string(static_cast<size_t>(places), '0') : *text;
  }
}
