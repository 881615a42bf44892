// LTL base-rate rating of one shipment against a tariff edition.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tools/rater/decimal.h"

namespace rater {

class Tariff;

struct Rating {
  enum class Status {
    Rated,    // charged at the shipment's own weight break
    Deficit,  // charged as if it weighed a heavier break, which costs less
    Minimum,  // the lane's absolute minimum charge applies
  };
  Status status = Status::Rated;
  Decimal rate;    // per hundredweight: at the shipment's break, or at the deficit break
  Decimal charge;  // what the shipment is billed, to the cent
  // Deficit only: the pounds added to reach the heavier break, billed at deficitRate
  // (the same rate as above), and their charge. charge = weight at rate + deficitCharge.
  Decimal deficitWeight;
  Decimal deficitRate;
  Decimal deficitCharge;
  int weightBreak = 0;  // index into kBreakPounds the shipment was charged at
  Decimal minimum;      // the lane's minimum charge (0 = none)
  uint32_t laneLine = 0;
};

// A five-digit zip as a number. Five digits, optionally followed by more digits or "-digits"
// (a ZIP+4 cut at its field), are taken by their first five; anything else is not a zip.
std::optional<uint32_t> zipNumber(std::string_view text);

// No lane of the tariff joins the two zips (or one is not a zip at all).
class InvalidZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rates a shipment of a freight class (index into kClassNames) and a weight in pounds (above
// 0, at most 2 decimals). The charge at the shipment's own break is compared with the charge
// at every heavier break (billing the missing pounds as deficit weight); the cheapest wins, the
// lighter break on a tie. A charge below the lane's minimum becomes the minimum.
Rating rateShipment(const Tariff& tariff, uint32_t originZip, uint32_t destZip, int freightClass,
                    const Decimal& weight);
// As above from zip texts; throws InvalidZipError for a text that is not a zip.
Rating rateShipment(const Tariff& tariff, std::string_view originZip, std::string_view destZip,
                    int freightClass, const Decimal& weight);

}  // namespace rater
