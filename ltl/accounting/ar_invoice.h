// The lines of an A/R invoice made from a freight bill: accessorial charges that have a sales
// account of their own go on lines of their own, the freight line carries the rest of the bill's
// amount. Posting a bill on its own invoice and the consolidated posting of the report module (one
// invoice for all of a customer's bills) split bills the same way, so the rule lives here once.
//
// Header only and free of the rest of the module, like ar_record.h: the lookups it needs are the
// caller's, so that each caller reads the database its own way.
#pragma once

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/accounting/ar_record.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl::ar {

// A charge line of the bill (VXRLTL82): PIECES, DESCRIPT, TOTAL.
struct ChargeLine {
  std::string pieces, description, total;
};

// One line of the invoice.
struct InvoiceLine {
  std::string description, total, category;
};

// A charge line whose PIECES holds a letter is an accessorial: PIECES is its code.
inline bool isAccessorialCode(std::string_view pieces) {
  for (char c : pieces)
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

// Amount text of a bill or line: "" reads as 0, as the database's NUMVAL reads it; anything else
// must be a number.
inline std::optional<q32::Money> amountOf(std::string_view text) {
  if (q32::trim(text).empty()) return q32::Money(0);
  return q32::Money::parse(text);
}

struct ChargeLookups {
  // The sales account of an accessorial code; false when the database failed.
  std::function<bool(const std::string& code, bool& found, std::string& account)> salesAccount;
  // Whether an A/R category exists; false when the database failed.
  std::function<bool(const std::string& category, bool& exists)> categoryExists;
};

enum class SplitResult { Ok, LookupFailed, BadAmount };

// The invoice lines of a bill of `amount` under A/R category `category`: an accessorial whose code
// has a sales account goes on a line of its own under "category-salesaccount" when that category
// exists (else under the bill's), and leaves the freight line; a code without a sales account stays
// inside the freight line. The freight line comes last, with an empty description and whatever
// remains. BadAmount names the line total that is no number in `bad`.
inline SplitResult splitCharges(const q32::Money& amount, const std::vector<ChargeLine>& lines,
                                const std::string& category, const ChargeLookups& lookups,
                                std::vector<InvoiceLine>& out, std::string& bad) {
  out.clear();
  q32::Money remaining = amount;
  for (const auto& line : lines) {
    if (!isAccessorialCode(line.pieces)) continue;
    bool found = false;
    std::string sales;
    if (!lookups.salesAccount(line.pieces, found, sales)) return SplitResult::LookupFailed;
    if (!found) continue;
    std::string lineCategory = category;
    const std::string joined = category + "-" + sales;
    bool known = false;
    if (!lookups.categoryExists(joined, known)) return SplitResult::LookupFailed;
    if (known) lineCategory = joined;
    if (lineCategory.empty()) continue;
    auto total = amountOf(line.total);
    if (!total) {
      bad = line.total;
      return SplitResult::BadAmount;
    }
    out.push_back({line.description, total->format(2), lineCategory});
    remaining -= *total;
  }
  out.push_back({"", remaining.format(2), category});
  return SplitResult::Ok;
}

// The detail record of an invoice line: one of one, no discount, not taxable, non-stock, not yet
// posted. `orderNum` (field 44) names the freight bill where one invoice carries several.
inline TransferRecord detailRecord(std::string_view invoice, const InvoiceLine& line,
                                   std::string_view orderNum = {}) {
  TransferRecord d(RecordKind::Detail);
  d.AddInvReference(invoice);
  d.AddInvLocation("");
  d.AddInvDescript(line.description);
  d.AddQtyOrdered("1");
  d.AddQtyShipped("1");
  d.AddPrice(line.total);
  d.AddDiscount("0");
  d.AddEntryTotal(line.total);
  d.AddCategory(line.category);
  d.AddCost("");
  d.AddQtyBackordered("");
  d.AddTaxable("0");
  d.AddNonStock("1");
  d.AddPosted("0");
  d.AddInvOrderNum(orderNum);
  d.AddSerialNum("");
  return d;
}

}  // namespace ltl::ar
