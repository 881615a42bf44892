// The amount of an interline vendor leg of a freight bill: taken from the connecting-line amounts
// (codes "O" and "D"), worked out from the bill amount and the vendor's revenue percent ("T"), or
// left as typed ("E"); then kept within the vendor's minimum and maximum charge (VXRLTL29).
//
// A service: values in, the leg's rate and amount out ("%.2f"); never a window.
#pragma once

#include <string>
#include <string_view>

#include "q32015/db.h"

namespace ltl::freight {

struct VendorLeg {
  std::string vendor;  // VENDREFn, may be empty
  std::string code;    // ODTEn: O, D, T or E in either case; anything else leaves the amount alone
  std::string rate;    // RATEn, a percent
  std::string amount;  // AMOUNTn
};

struct LegAmounts {
  std::string originCl;       // ORGAMT
  std::string destinationCl;  // DESTAMT
  std::string bill;           // BILLAMT
};

// Recomputes the leg after its code or rate was changed: the amount from its code, a "T" leg's
// empty rate defaulted to the vendor's revenue percent (when that is not zero), then the clamp.
// False with the failure when a statement failed; the leg is then unchanged.
bool recomputeLeg(q32::Database& db, VendorLeg& leg, const LegAmounts& amounts, q32::Failure& failure);

// Keeps the amount within the vendor's limits: a non-zero minimum above it replaces it, then a
// non-zero maximum below it. A leg without a vendor, or a vendor not on file, is left alone.
bool clampLeg(q32::Database& db, VendorLeg& leg, q32::Failure& failure);

}  // namespace ltl::freight
