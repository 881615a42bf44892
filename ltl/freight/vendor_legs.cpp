/*
 * Works out an interline vendor leg's amount from its code, then holds it within the vendor's
 * MINAMOUNT and MAXAMOUNT from VXRLTL29. recomputeLeg edits a copy and writes it back only after
 * clampLeg succeeds, so a failed statement leaves the caller's leg as it was. Both functions read
 * the vendor through vendorRow.
 */
#include "ltl/freight/vendor_legs.h"

#include <cctype>
#include <span>

#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

// Returns nullopt only when preparing or executing fails. A vendor with no row gives an empty
// vector, which the callers take as not on file. Only the first row is read, and each column is
// trimmed.
std::optional<std::vector<std::string>> vendorRow(q32::Database& db, std::string_view vendor,
                                                  const char* columns, q32::Failure& failure) {
  auto st = db.prepare(std::string("SELECT ") + columns + " FROM VXRLTL29 WHERE REFERENCE = ?", failure);
  q32::Value key{std::string(q32::trim(vendor))};
  if (!st || !st->execute(std::span<const q32::Value>(&key, 1), failure)) return std::nullopt;
  std::vector<std::string> row;
  if (st->next())
    for (int c = 0; c < st->columnCount(); ++c) row.emplace_back(q32::trim(st->text(c)));
  return row;
}

std::string money(const q32::Decimal& d) {
  return d.rounded(2).format(2);
}

}  // namespace

bool recomputeLeg(q32::Database& db, VendorLeg& leg, const LegAmounts& amounts, q32::Failure& failure) {
  VendorLeg out = leg;
  // Takes the first character of the trimmed code and upper-cases it. An empty code becomes a
  // blank and so falls to the default case.
  const char code = static_cast<char>(
      std::toupper(static_cast<unsigned char>(q32::trim(leg.code).empty() ? ' ' : q32::trim(leg.code)[0])));
  switch (code) {
    case 'O':
      out.amount = money(q32::Decimal::numval(amounts.originCl));
      break;
    case 'D':
      out.amount = money(q32::Decimal::numval(amounts.destinationCl));
      break;
    case 'T': {
      if (q32::trim(out.rate).empty() && !q32::trim(out.vendor).empty()) {
        auto row = vendorRow(db, out.vendor, "REVENUE", failure);
        if (!row) return false;
        if (!row->empty() && !q32::Decimal::numval((*row)[0]).isZero()) out.rate = (*row)[0];
      }
      // The rate is a percent: a bill of 1200 at rate 7.5 gives 1200 × 7.5 × 0.01 = 90, stored as
      // "90.00".
      q32::Decimal amount = q32::Decimal::numval(amounts.bill) * q32::Decimal::numval(out.rate) *
                            q32::Decimal::parse("0.01").value();
      out.amount = money(amount);
      break;
    }
    default:
      break;  // "E" and anything else: as typed
  }
  if (!clampLeg(db, out, failure)) return false;
  leg = out;
  return true;
}

bool clampLeg(q32::Database& db, VendorLeg& leg, q32::Failure& failure) {
  if (q32::trim(leg.vendor).empty()) return true;
  auto row = vendorRow(db, leg.vendor, "MINAMOUNT,MAXAMOUNT", failure);
  if (!row) return false;
  if (row->empty()) return true;
  q32::Decimal amount = q32::Decimal::numval(leg.amount);
  q32::Decimal minimum = q32::Decimal::numval((*row)[0]);
  q32::Decimal maximum = q32::Decimal::numval((*row)[1]);
  bool changed = false;
  // The minimum is applied before the maximum, so when a vendor's minimum exceeds its maximum the
  // maximum wins: amount 30 with minimum 50 and maximum 40 ends at 40. A zero limit is no limit,
  // and an amount that needs no change keeps its typed text.
  if (!minimum.isZero() && minimum > amount) {
    amount = minimum;
    changed = true;
  }
  if (!maximum.isZero() && maximum < amount) {
    amount = maximum;
    changed = true;
  }
  if (changed) leg.amount = money(amount);
  return true;
}

}  // namespace ltl::freight
