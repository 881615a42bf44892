// Exact decimal arithmetic for amounts, rates and percentages.
//
// Bills are priced as rate x weight x 0.01, discounts as 0.01 x base x percent, and every
// result is rounded half away from zero to the cent. Binary doubles cannot hold 2.675 exactly
// and would round it down; a Decimal holds it exactly and rounds it to 2.68.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q32 {

class Decimal {
 public:
  // Most places a value keeps; products that would need more are rounded to this.
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  Decimal(long long units) : mant_(units), scale_(0) {}  // NOLINT: whole numbers convert freely
  static Decimal fromUnits(__int128 mantissa, int scale);

  // Parses "12", "-12.50", "+3.", ".5", "1e3" is refused. Blanks around the number are ignored.
  // With allowDollar a leading "$" (after an optional sign) is accepted, as amounts typed as "$25".
  static std::optional<Decimal> parse(std::string_view text, bool allowDollar = false);
  // Amount text as stored by the suite: "" and text that is not a number read as 0, the way
  // the database's NUMVAL reads them.
  static Decimal numval(std::string_view text);
  // The shortest decimal that reads back as this double (so 2.675 stays 2.675, not 2.67499...).
  static Decimal fromDouble(double v);

  Decimal rounded(int places) const;  // half away from zero
  Decimal truncated(int places) const;
  // "%.Nf" of the exact value, ties rounded half away from zero.
  std::string format(int places = 2) const;
  // Plain text with no trailing zeros after the point ("12.5", "-3", "0.125").
  std::string toString() const;
  double toDouble() const;
  // Whole part, toward zero.
  long long toLong() const;

  bool isZero() const { return mant_ == 0; }
  bool isNegative() const { return mant_ < 0; }
  int scale() const { return scale_; }

  Decimal operator-() const { return fromUnits(-mant_, scale_); }
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Quotient carried to kMaxScale places, rounded; dividing by zero gives zero, the way the
  // suite's reports show an empty ratio rather than fail.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

  friend int compare(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
  friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
  friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
  friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

 private:
  __int128 mant_ = 0;
  int scale_ = 0;
};

// Amounts are Decimals kept to the cent by the code that stores them.
using Money = Decimal;

}  // namespace q32

// The framework's rounding entry points. VXRRound rounds the decimal value the double stands
// for (its shortest representation), half away from zero; VXRSRound gives the same value as
// text with exactly that many places, ready to store.
double VXRRound(double value, int decimals);
std::string VXRSRound(double value, int decimals);
