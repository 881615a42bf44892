// Freight bills started from something else: a pickup line (the consignee of a pickup the driver
// collected) or a recurring bill template. The loaders fill a new bill; the writers run inside the
// bill's save transaction, so that the bill and what it is made from change together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/bill.h"
#include "q32015/db.h"

namespace ltl::freight {

// ---- from a pickup line -------------------------------------------------------------------------

struct BillFromPickup {
  FreightBill bill;                    // consignee from the line, shipper and dates from the pickup
  std::vector<BillLine> lines;         // one line with the line's pallets and weight, when given
  std::vector<std::string> poNumbers;  // the pickup line's PO numbers (VXRTRPO, SOURCE 'P')
  std::string invoice;                 // the bill already made from the line ("" when none)
};

// Reads pickup line `lineRecno` (VXRLTL2) and its pickup (VXRLTL1): the carrier's SCAC code comes
// from VXRTR65, the bill rep from the carrier's EDI partner row (VXREDI13), else the pickup's
// taker. False when there is no such line (failure empty) or a read failed.
bool LoadBillFromPickup(q32::Database& db, long long lineRecno, BillFromPickup& out, q32::Failure& failure);

// "Freight Bill Already Made\nFor This Entry", caption "Freight Bill": a line gives one bill.
inline constexpr const char* kBillAlreadyMade = "Freight Bill Already Made\nFor This Entry";
inline constexpr const char* kBillAlreadyMadeCaption = "Freight Bill";

// Marks the pickup line with the bill's pro number, only while it has none. Returns nullopt when
// the statement failed, false when the line is gone or has a bill already (another screen made one
// meanwhile), true when it is marked.
std::optional<bool> MarkPickupLine(q32::Database& db, long long lineRecno, std::string_view pro,
                                   q32::Failure& failure);

// ---- from a recurring template ------------------------------------------------------------------

// Template `number` (VXRLTL91) as a new bill, with its lines (VXRLTL92) and its billing type,
// bill-to and bill-to name. False when there is no such template (failure empty) or a read failed.
bool LoadBillFromTemplate(q32::Database& db, std::string_view number, FreightBill& bill,
                          std::vector<BillLine>& lines, q32::Failure& failure);

// Writes the template's billing type, bill-to and bill-to name into stored bill `recno`.
bool WriteTemplateBilling(q32::Database& db, std::string_view number, long long recno, q32::Failure& failure);

}  // namespace ltl::freight
