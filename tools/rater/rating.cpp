/*
 * Prices one shipment on one lane of a tariff. The string overload turns zip text into numbers
 * with zipNumber and hands them to the numeric overload. That overload finds the lane and rates
 * the weight at its own break. It then tries every heavier break, billing the missing weight as
 * deficit, and finally lifts the charge to the lane minimum.
 */
#include "tools/rater/rating.h"

#include <string>

#include "tools/rater/freight.h"
#include "tools/rater/tariff.h"

namespace rater {

std::optional<uint32_t> zipNumber(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Only the first five digits form the zip. An optional '-' and any digits after them are
  // accepted and dropped, so "02134-1234", "021341234" and "02134" all give 2134, while "2134"
  // fails.
  if (text.size() < 5) return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 0; i < 5; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  std::string_view rest = text.substr(5);
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  for (char c : rest)
    if (c < '0' || c > '9') return std::nullopt;
  return v;
}

namespace {
// weight x rate x 0.01, to the cent.
Decimal chargeFor(const Decimal& weight, const Decimal& rate) {
  // Weight and rate, each with at most 2 places, multiply exactly at scale 4, and rounding happens
  // once at the end: 450 lb x 55.07 x 0.01 = 247.815, billed as 247.82.
  return (weight * rate).shiftedRight(2).rounded(2);
}
}  // namespace

Rating rateShipment(const Tariff& tariff, uint32_t originZip, uint32_t destZip, int freightClass,
                    const Decimal& weight) {
  if (freightClass < 0 || freightClass >= kClassCount)
    throw std::invalid_argument("freight class out of range");
  // The test is on the stored scale, so a weight parsed as 12.500 is refused even though its value
  // needs only two places.
  if (weight.isNegative() || weight.isZero() || weight.scale() > 2)
    throw std::invalid_argument("weight must be above 0 with at most 2 decimals");
  auto lane = tariff.findLane(originZip, destZip);
  if (!lane) {
    char text[64];
    std::snprintf(text, sizeof text, "no lane from zip %05u to zip %05u", originZip, destZip);
    throw InvalidZipError(text);
  }
  Rating r;
  r.laneLine = lane->line;
  r.minimum = Decimal::fromUnits(lane->minimumCents, 2);
  // breakIndex takes hundredths of a pound, hence unitsAt(2).
  int own = breakIndex(weight.unitsAt(2));
  r.weightBreak = own;
  r.rate = Decimal::fromUnits(tariff.rateCents(lane->scale, freightClass, own), 2);
  r.charge = chargeFor(weight, r.rate);
  // Every heavier break is a candidate, not only the next: rates need not fall evenly.
  for (int b = own + 1; b < kBreakCount; ++b) {
    Decimal rate = Decimal::fromUnits(tariff.rateCents(lane->scale, freightClass, b), 2);
    // Every break above own lies above the weight, so the deficit weight is always positive.
    Decimal missing = Decimal::fromUnits(kBreakPounds[b], 0) - weight;
    // Billed as two lines, the shipment's weight and the deficit weight, each to the cent.
    Decimal deficitCharge = chargeFor(missing, rate);
    Decimal total = chargeFor(weight, rate) + deficitCharge;
    // Only a strictly lower total wins, so on a tie the lighter break stays. For 450 lb, 317.70 at
    // a 70.60 rate loses to 247.82 + 27.54 = 275.36 at 55.07.
    if (total < r.charge) {
      r.status = Rating::Status::Deficit;
      r.weightBreak = b;
      r.rate = rate;
      r.charge = total;
      r.deficitWeight = missing;
      r.deficitRate = rate;
      r.deficitCharge = deficitCharge;
    }
  }
  // The minimum also overrides a deficit choice: the rating returns to the shipment's own break
  // and rate, and its deficit fields are cleared.
  if (r.charge < r.minimum) {
    r.status = Rating::Status::Minimum;
    r.weightBreak = own;
    r.rate = Decimal::fromUnits(tariff.rateCents(lane->scale, freightClass, own), 2);
    r.charge = r.minimum;
    r.deficitWeight = r.deficitRate = r.deficitCharge = Decimal();
  }
  return r;
}

Rating rateShipment(const Tariff& tariff, std::string_view originZip, std::string_view destZip,
                    int freightClass, const Decimal& weight) {
  auto origin = zipNumber(originZip);
  // Each zip is checked before the tariff is consulted, and the message says which one failed.
  if (!origin) throw InvalidZipError("origin zip \"" + std::string(originZip) + "\" is not a zip code");
  auto dest = zipNumber(destZip);
  if (!dest) throw InvalidZipError("destination zip \"" + std::string(destZip) + "\" is not a zip code");
  return rateShipment(tariff, *origin, *dest, freightClass, weight);
}

}  // namespace rater
