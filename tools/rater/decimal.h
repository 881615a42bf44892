// Small exact decimal for the batch rater: weights, rates per hundredweight and charges.
//
// The rater stands alone (it links nothing of the product), so it carries its own arithmetic.
// A value is an integer count of 10^-scale units; charges are rate x weight x 0.01 computed
// exactly and rounded half away from zero to the cent, never through a binary double.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rater {

class Decimal {
 public:
  static constexpr int kMaxScale = 9;

  constexpr Decimal() = default;
  // units x 10^-scale; throws std::out_of_range for a scale outside 0..kMaxScale.
  static Decimal fromUnits(int64_t units, int scale);

  // "[+-]digits[.digits]" with at most maxScale places after the point; surrounding blanks are
  // ignored. No exponent, no thousands separators, nothing else: a tariff or request field that
  // holds anything more is not a number.
  static std::optional<Decimal> parse(std::string_view text, int maxScale = kMaxScale);

  int64_t units() const { return units_; }
  int scale() const { return scale_; }
  bool isZero() const { return units_ == 0; }
  bool isNegative() const { return units_ < 0; }

  // Half away from zero; widening (more places than held) is exact.
  Decimal rounded(int places) const;
  // The value counted in 10^-places units, rounded half away from zero ("hundredths" = 2).
  int64_t unitsAt(int places) const { return rounded(places).units_; }
  // Multiply by 10^-n exactly (0.01 x amount is shiftedRight(2)).
  Decimal shiftedRight(int n) const;

  // Exactly this many places ("%.Nf" of the exact value, ties half away from zero).
  std::string format(int places) const;
  // Shortest text with no trailing zeros after the point: "19.5", "500", "-0.25".
  std::string str() const;

  // Products and sums are exact; they throw std::overflow_error rather than wrap.
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend int compare(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend auto operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

 private:
  constexpr Decimal(int64_t units, int scale) : units_(units), scale_(scale) {}
  int64_t units_ = 0;
  int scale_ = 0;
};

}  // namespace rater
