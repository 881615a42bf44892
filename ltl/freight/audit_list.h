// The bills a clerk must look at again before they go out: every bill carrying one of the review
// marks, filtered by mark and pickup date, and the clearing of a mark once the bill is reviewed.
//
// A service: the database and plain values in, rows and failures out; never a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::freight {

// A review mark: its column of VXRLTL81 and the label the entry screen gives its box.
struct AuditMark {
  const char* column;
  const char* label;
};
// "Audit Requested", "Rate Audit", "Quote Rated", "Credit Check Requested",
// "Customer Over Credit Limit", "Print Hold Freight", in this order.
const std::vector<AuditMark>& auditMarks();

struct AuditFilter {
  int mark = -1;           // index into auditMarks(); -1: any mark
  std::string pickupFrom;  // dates as MakeDate reads them; empty: no bound
  std::string pickupTo;
};

struct AuditRow {
  long long RECNO = 0;
  std::string BILLNUMBER, PICKUPDATE, BILLTO, BILLNAME, ORGTERM, DESTTERM, INVAMT;
  std::vector<bool> marks;  // one per auditMarks() entry
  // The labels of the marks set, joined by ", ".
  std::string marksText() const;
};

// Bills carrying the filter's mark (any mark when none is chosen), oldest pickup first, then by
// pro number. An unreadable date in the filter is refused with the failure's message
// "Invalid Date".
bool loadAuditList(q32::Database& db, const AuditFilter& filter, std::vector<AuditRow>& rows,
                   q32::Failure& failure);

// Clears one mark (every review mark when `mark` is -1) of the bill with this record number and
// records the change in the bill's edit log under `user`, in one transaction: both or neither.
// Without `mayClearCreditLimit` (users below level 9, for whom the entry screen protects the box)
// "Customer Over Credit Limit" stays as it is when every mark is cleared. A bill that is gone fails
// with "Freight Bill Not Found".
bool clearAuditMark(q32::Database& db, long long recno, int mark, std::string_view user,
                    q32::Failure& failure, bool mayClearCreditLimit = true);
// The index of "Customer Over Credit Limit" in auditMarks().
inline constexpr int kOverCreditLimitMark = 4;

}  // namespace ltl::freight
