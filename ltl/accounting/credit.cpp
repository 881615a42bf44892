/*
 * Reads a customer's A/R credit state, tests a freight bill against it and, when the test finds a
 * problem, hands the decision to a CreditDecisions object. CheckBillCredit calls TestBillCredit,
 * which runs single-row queries through firstRow: the customer override, then ReadCustomerCredit's
 * VXRAR51 and VXRAR54 reads. The resulting finding picks the path. In strict mode the test
 * rewrites the bill's FBOVER, FBHOLD or BILLTYPE, and CheckBillCredit clears FBOVER on a pass, so
 * callers must treat the bill as changed after either call.
 */
#include "ltl/accounting/credit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/platform/siblings.h"
#include "q32015/text.h"

namespace ltl::accounting {

namespace {

using Row = std::vector<std::string>;

// The first row of a statement as trimmed text; nullopt (and no failure) when there is none.
bool firstRow(q32::Database& db, const q32::Sql& sql, std::optional<Row>& row, q32::Failure& failure) {
  // Clearing first matters because callers reuse one row and failure across statements; a
  // statement with no rows must not leave the previous statement's row behind. Only the first row
  // is read.
  failure.clear();
  row.reset();
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  if (st->next()) {
    Row r;
    for (int i = 0; i < st->columnCount(); ++i) r.emplace_back(q32::trim(st->text(i)));
    row = std::move(r);
  }
  return true;
}

// Only one or two digits count, after trimming: " 2 " gives 2 and "07" gives 7, but "12a" or ""
// give -1. That value matches no known type, so strict mode returns NotChecked.
int billTypeOf(const freight::FreightBill& bill) {
  std::string_view t = q32::trim(bill.BILLTYPE);
  if (t.empty() || t.size() > 2 ||
      !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return -1;
  return std::atoi(std::string(t).c_str());
}

}  // namespace

// A comma is dropped only when it is a thousands comma. "1,500.00" becomes "1500.00"; "1,50" fails
// because there is no third digit, and "1,5000" fails because a fourth digit follows. The
// remaining text is left to Decimal::parse.
std::optional<q32::Money> ReadAmount(std::string_view text) {
  text = q32::trim(text);
  if (text.empty()) return q32::Money(0);
  auto digit = [&](size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',') {
      plain += text[i];
      continue;
    }
    // A thousands comma: a digit before it and exactly three after it.
    if (!(i > 0 && digit(i - 1) && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)))
      return std::nullopt;
  }
  return q32::Decimal::parse(plain, true);
}

bool ReadCustomerCredit(q32::Database& db, std::string_view customer, CustomerCredit& credit,
                        q32::Failure& failure) {
  // Reset up front, so a read that fails halfway returns no values from an earlier customer.
  credit = CustomerCredit{};
  std::optional<Row> row;
  if (!firstRow(db, q32::Sql("SELECT CREDITLMT FROM VXRAR51 WHERE REFERENCE = ?").bind(customer), row,
                failure))
    return false;
  if (row) {
    credit.hasCreditRow = true;
    credit.limitText = (*row)[0];
    credit.limit = ReadAmount(credit.limitText);
  }
  if (!firstRow(
          db,
          q32::Sql("SELECT CURRENT,MONTH1,MONTH2,MONTH3,MONTH4,MONTH5,MONTH6,MONTH7,MONTH8,MONTH9,MONTH10,"
                   "MONTH11,MONTH12,OVERYEAR FROM VXRAR54 WHERE REFERENCE = ?")
              .bind(customer),
          row, failure))
    return false;
  if (row) {
    credit.hasAging = true;
    std::vector<std::optional<q32::Money>> a;
    // Only the first 13 columns, CURRENT through MONTH12, are read; OVERYEAR is selected but never
    // used. If any of the 13 is not a number, recent and older stay nullopt, so balance() is
    // nullopt and the test reports AgingNotANumber.
    for (int i = 0; i < 13; ++i) a.push_back(ReadAmount((*row)[i]));
    if (std::all_of(a.begin(), a.end(), [](const auto& v) { return v.has_value(); })) {
      credit.recent = *a[0] + *a[1];
      q32::Money older(0);
      for (int i = 2; i < 13; ++i) older += *a[i];
      credit.older = older;
    }
  }
  return true;
}

std::optional<CreditMode> ReadCreditMode(q32::Database& db, q32::Failure& failure) {
  std::optional<Row> row;
  if (!firstRow(db, q32::Sql("SELECT CREDITTYPE FROM VXRLTL20 WHERE RECNO = 1"), row, failure))
    return std::nullopt;
  // Only a trimmed "1" gives Strict; no row or any other value gives Normal.
  return row && (*row)[0] == "1" ? CreditMode::Strict : CreditMode::Normal;
}

bool IsCreditProblem(CreditFinding f) {
  switch (f) {
    case CreditFinding::Passed:
    case CreditFinding::NotChecked:
    case CreditFinding::DriverCollect:
    case CreditFinding::Exempt:
      return false;
    default:
      return true;
  }
}

const char* CreditFindingName(CreditFinding f) {
  switch (f) {
    case CreditFinding::Passed:
      return "Passed";
    case CreditFinding::NotChecked:
      return "NotChecked";
    case CreditFinding::DriverCollect:
      return "DriverCollect";
    case CreditFinding::Exempt:
      return "Exempt";
    case CreditFinding::NoCreditRow:
      return "NoCreditRow";
    case CreditFinding::NoAging:
      return "NoAging";
    case CreditFinding::LimitNotANumber:
      return "LimitNotANumber";
    case CreditFinding::AgingNotANumber:
      return "AgingNotANumber";
    case CreditFinding::OverLimit:
      return "OverLimit";
    case CreditFinding::OlderBalance:
      return "OlderBalance";
    case CreditFinding::ReadFailed:
      return "ReadFailed";
  }
  return "?";
}

CreditFinding TestBillCredit(q32::Database& db, freight::FreightBill& bill, std::string_view customer,
                             CreditMode mode, q32::Failure& failure) {
  failure.clear();
  const int type = billTypeOf(bill);
  // Driver collect returns before any database read, and the exempt override is checked before the
  // credit rows, so an exempt customer without A/R rows still passes.
  if (type == kBillTypeDriverCollect) return CreditFinding::DriverCollect;

  std::optional<Row> row;
  if (!firstRow(db,
                q32::Sql("SELECT OVERRIDE FROM VXRLTL23 WHERE REFERENCE = ? AND TYPE = 'C'").bind(customer),
                row, failure))
    return CreditFinding::ReadFailed;
  if (row && (*row)[0] == "1") return CreditFinding::Exempt;

  CustomerCredit c;
  if (!ReadCustomerCredit(db, customer, c, failure)) return CreditFinding::ReadFailed;
  if (!c.hasCreditRow) return CreditFinding::NoCreditRow;
  if (!c.hasAging) return CreditFinding::NoAging;
  if (!c.limit) return CreditFinding::LimitNotANumber;
  if (!c.balance()) return CreditFinding::AgingNotANumber;
  // At the limit counts as over: with limit 1000 and balance 1000 the finding is OverLimit.
  // Dereferencing older is valid here because balance() is only set when older is.
  const bool over = *c.balance() >= *c.limit;
  const bool older = *c.older > q32::Money(0);

  // Normal mode ignores the older balance and the billing type, and leaves the bill untouched.
  if (mode == CreditMode::Normal) return over ? CreditFinding::OverLimit : CreditFinding::Passed;
  switch (type) {
    case kBillTypePrePaidNonDisclosure:
      if (over) {
        bill.FBOVER = "1";
        bill.FBHOLD = "1";
        return CreditFinding::OverLimit;
      }
      return older ? CreditFinding::OlderBalance : CreditFinding::Passed;
    case kBillTypeCollect:
      if (over) {
        // After this rewrite, testing the same bill again returns DriverCollect at the top.
        bill.BILLTYPE = std::to_string(kBillTypeDriverCollect);
        bill.FBOVER = "1";
        return CreditFinding::OverLimit;
      }
      return older ? CreditFinding::OlderBalance : CreditFinding::Passed;
    default:
      return CreditFinding::NotChecked;
  }
}

int ScreenCreditDecisions::decide(std::string_view customer, std::string_view context, std::string& answer) {
  // The credit screen writes at most its own answer size; the caller's text may be longer.
  std::vector<char> buffer(std::max<size_t>(answer.size() + 1, ltl::sib::kCreditAnswerSize), '\0');
  std::copy(answer.begin(), answer.end(), buffer.begin());
  std::string cust(customer), ctx(context);
  int result = DisplayCreditScreen(parent_, cust.c_str(), ctx.c_str(), buffer.data());
  answer = buffer.data();
  return result;
}

BillCreditResult CheckBillCredit(q32::Database& db, freight::FreightBill& bill, std::string_view customer,
                                 std::string_view context, CreditMode mode, CreditDecisions& decisions,
                                 freight::Messages& messages, std::string answer) {
  BillCreditResult r;
  q32::Failure failure;
  r.finding = TestBillCredit(db, bill, customer, mode, failure);
  // ReadFailed is still a problem, so after the message the decision object decides it.
  if (r.finding == CreditFinding::ReadFailed) messages.tell(failure.text(), "Sql Failure");
  if (!IsCreditProblem(r.finding)) {
    r.answer = "0";
    r.checkedCustomer = std::string(customer);
    bill.FBOVER = "0";
    return r;
  }
  r.creditIssue = true;
  r.screenAsked = true;
  r.answer = std::move(answer);
  r.screenResult = decisions.decide(customer, context, r.answer);
  return r;
}

bool CheckPickupCredit(std::string_view customer, CreditDecisions& decisions) {
  std::string answer = "0";
  // No test is run here; the screen's return value is ignored and only the answer it leaves
  // decides.
  decisions.decide(customer, "LTL", answer);
  return answer == "0";
}

}  // namespace ltl::accounting
