// FB Payments (CreatePayments): carrier payments received by EDI, each matched to the freight bill
// it names.
//
// What the EDI clerk needs from it: every payment line a partner sent (check or trace number,
// date, the pro number paid and the amount) beside the bill it names, with the bill's invoice
// amount, the difference and a status saying what to do: "Paid" (amount as billed), "Short Paid",
// "Over Paid", or "Bill Not Found" (a pro the carrier does not know: to be asked of the partner).
// The list shows the unmatched payments unless "Show Matched" is ticked, and narrows by partner and
// payment date. "&Match" accepts a payment for its bill after asking when the amounts differ; a
// payment naming no bill cannot be matched. Matching is recorded with the user who did it.
#pragma once

#include "os/messages.h"

namespace sib::edi {

inline constexpr const char* kPaymentsCaption = "FB Payments";

namespace payments {
inline constexpr int Partner = 401, DateFrom = 402, DateTo = 403, ShowMatched = 404;
inline constexpr int List = 410;
inline constexpr int Display = 420, Match = 421;
// Columns: partner, check/trace #, pay date, pro #, paid, invoice amount, difference, status,
// matched, RECNO (hidden).
inline constexpr int kStatusColumn = 7, kMatchedColumn = 8, kRecnoColumn = 9;
}  // namespace payments

int openPayments(os::Hwnd parent);

}  // namespace sib::edi
