// The freight quote record's services: quote numbers, the save of a quote with its lines, PO
// numbers and logs, the quote list, rating a quote, and turning a quote into a freight bill.
//
// A quote is one row of VXRLTLQ1 (every column text except dates and RECNO), its lines (VXRLTLQ2,
// the columns of a bill's lines), its PO numbers (VXRTRPO rows with SOURCE 'Q'), an edit log
// (VXRLTLQ3) and a credit-status change log (VXRLTLQ4). Services never open a window; values
// reach SQL only as bound parameters.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "ltl/rating/engine.h"
#include "q32015/db.h"

namespace ltl::quotes {

inline constexpr std::array<std::string_view, 4> kCreditStatuses = {"", "Checked Passed", "Check Needed",
                                                                    "Credit Declined"};
inline constexpr std::array<std::string_view, 2> kQuoteTypes = {"One Time", "30 Day"};
inline constexpr std::array<std::string_view, 3> kQuoteStatuses = {"Preliminary", "Open", "Closed"};

// The header row. Columns by name; dates "MM/DD/YYYY" or "".
struct Quote {
  long long RECNO = 0;
  std::string get(std::string_view column) const;
  void set(std::string_view column, std::string value);
  std::vector<std::pair<std::string, std::string>> values;  // every column but RECNO, table order
  Quote();
  bool operator==(const Quote&) const = default;
};
// The columns of VXRLTLQ1 but RECNO, in table order.
const std::vector<std::string>& quoteColumns();
bool isDateColumn(std::string_view column);

using freight::BillLine;

struct LogEntry {
  std::string EDITUSER, EDITDATE, EDITTIME, OLDVAL, NEWVAL;
  bool operator==(const LogEntry&) const = default;
};

// ---- reading ----------------------------------------------------------------------------------
bool LoadQuote(q32::Database& db, long long recno, Quote& quote, q32::Failure& failure);
bool LoadQuoteLines(q32::Database& db, std::string_view reference, std::vector<BillLine>& lines,
                    q32::Failure& failure);
bool LoadQuotePoNumbers(q32::Database& db, std::string_view reference, std::vector<std::string>& poNumbers,
                        q32::Failure& failure);
// Newest first. The credit log fills OLDVAL and NEWVAL.
bool LoadQuoteEditLog(q32::Database& db, std::string_view reference, std::vector<LogEntry>& entries,
                      q32::Failure& failure);
bool LoadQuoteCreditLog(q32::Database& db, std::string_view reference, std::vector<LogEntry>& entries,
                        q32::Failure& failure);

// ---- quote numbers ----------------------------------------------------------------------------
// Claims the next quote number from NEXTQNUM by compare-and-set: a counter that is empty or below
// 10000 starts numbering at 10000, a number a quote already has is passed over, and another
// workstation that claimed the number first makes this one read again. A failing read is told
// (its statement, empty caption) and tried again a few times. Nullopt with the failure otherwise.
std::optional<std::string> AllocateQuoteNumber(q32::Database& db, freight::Messages& messages,
                                               q32::Failure& failure);

// ---- saving -----------------------------------------------------------------------------------
struct SaveInput {
  Quote quote;                  // RECNO 0 for a new quote
  std::vector<BillLine> lines;  // grid rows; "NEW", "d", "D" rows are not stored
  std::vector<std::string> poNumbers;
  std::string user;              // the signed-in user's name
  std::string creditTextAtLoad;  // the credit-status text the quote had when it was shown
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};
struct SaveOutcome {
  bool created = false;
  bool numberAllocated = false;
  bool creditLogged = false;
};
// Stores the quote in one transaction: a new one gets its RECNO, entry stamp and (when its number
// is empty or "AUTO") an allocated number; an existing one an edit-log row. Lines and PO numbers
// are replaced, and a credit-status change adds a change-log row. Any failure leaves the database
// as it was and the quote as given. A typed number another quote has is refused.
bool SaveQuote(q32::Database& db, SaveInput& input, SaveOutcome& outcome, freight::Messages& messages,
               q32::Failure& failure);
// Deletes the quote with its lines and PO numbers in one transaction (its logs stay, as a record
// of what was done).
bool DeleteQuote(q32::Database& db, long long recno, q32::Failure& failure);

// "Credit Issue:\r\nFreight Bill Quote %s for Customer %s - %s.\r\n%s ".
std::string QuoteCreditMailBody(std::string_view quote, std::string_view customer,
                                std::string_view customerName, std::string_view reason);

// ---- the list ---------------------------------------------------------------------------------
struct ListFilter {
  std::string fromDate, toDate, origin, destination, billTo, salesRep;
  int status = 0;  // 0: any; else QSTATUS = status - 1
  int type = 0;    // 0: any; else QTYPE = type - 1
};
struct ListRow {
  std::string quote, date, billTo, name, originZip, destZip, weight, pieces, invAmt, type, status, comp,
      credit;
  long long recno = 0;
  bool operator==(const ListRow&) const = default;
};
bool ListQuotes(q32::Database& db, const ListFilter& filter, std::vector<ListRow>& rows,
                q32::Failure& failure);

// ---- rating -----------------------------------------------------------------------------------
// The bill the rating engine rates for a quote: its parties, bill-to, billing type, discount, the
// sales rep as the rep that names the work table, and the quote date as the pickup date.
freight::FreightBill BillForRating(const Quote& quote);
// A rating context for quotes: the "TMPQ" work table and the sales rep's message.
void PrepareQuoteRating(rating::RatingContext& context);
// Whether a sales rep can name a work table (letters, digits, underscore).
bool ValidSalesRep(std::string_view rep);

// ---- to a freight bill ------------------------------------------------------------------------
// The sum of the weights of the quote's freight lines (summary lines left out).
q32::Decimal QuotedWeight(const std::vector<BillLine>& lines);
// Marks the quote VERIFIED "" or, when the weights differ by more than 0.01, "N".
bool MarkVerified(q32::Database& db, long long recno, const q32::Decimal& billOfLading,
                  const q32::Decimal& quoted, q32::Failure& failure);
// What a new freight bill made from the quote with this RECNO starts with.
struct BillFromQuote {
  freight::FreightBill bill;
  std::vector<BillLine> lines;
  std::vector<std::string> poNumbers;
  std::string invoiceAmount;
};
bool LoadBillFromQuote(q32::Database& db, long long recno, BillFromQuote& out, q32::Failure& failure);

}  // namespace ltl::quotes
