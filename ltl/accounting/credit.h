// Customer credit: the credit state of an A/R customer and the credit check the freight bill and
// pickup screens run when a customer is entered.
//
// The state comes from the A/R files: the credit limit CREDITLMT of VXRAR51 and the aging row of
// VXRAR54, where the recent balance is CURRENT + MONTH1 and the older balance MONTH2 + ... +
// MONTH12 (OVERYEAR is not counted). Amounts are text: "" reads as 0, "$" and thousands commas
// are allowed; any other text is not a number and is never guessed at (the check calls it a
// credit problem, the credit-limit batch leaves it alone).
//
// A bill's check, as the bill screen uses it:
//
//   ltl::accounting::ScreenCreditDecisions decisions(window);   // shows the credit screen
//   ltl::freight::BoxMessages messages(window);
//   auto r = ltl::accounting::CheckBillCredit(db, bill, bill.BILLTO, "LTL" + bill.BILLNUMBER,
//                                             creditMode, decisions, messages);
//   // r.answer "0": the bill-to may be used; bill.FBOVER / FBHOLD / BILLTYPE may have changed.
//   // r.creditIssue: the bill-to has a credit problem (the save rule on billing types).
//
// The service never opens a window: the credit screen is reached through CreditDecisions and
// failures are told through Messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "os/window.h"
#include "q32015/db.h"
#include "q32015/money.h"

namespace ltl::accounting {

// ---- amounts --------------------------------------------------------------------------------

// An amount as stored in the A/R files: blanks around it ignored, "" is 0, a leading "$" and
// thousands commas allowed ("$1,500.00"). Nullopt for text that is not a number.
std::optional<q32::Money> ReadAmount(std::string_view text);

// ---- the customer's credit --------------------------------------------------------------------

struct CustomerCredit {
  bool hasCreditRow = false;                // a VXRAR51 row
  bool hasAging = false;                    // a VXRAR54 row
  std::string limitText;                    // CREDITLMT as stored (trimmed)
  std::optional<q32::Money> limit;          // nullopt: no row, or not a number
  std::optional<q32::Money> recent, older;  // A and B; nullopt: no row, or a field not a number
  std::optional<q32::Money> balance() const {
    return recent && older ? std::optional<q32::Money>(*recent + *older) : std::nullopt;
  }
};

// Reads the first VXRAR51 and VXRAR54 rows of the customer. False with the failure when a read
// failed (a customer without rows is not a failure).
bool ReadCustomerCredit(q32::Database& db, std::string_view customer, CustomerCredit& credit,
                        q32::Failure& failure);

// ---- the credit test of a bill ----------------------------------------------------------------

enum class CreditMode { Normal, Strict };
// CREDITTYPE of the configuration row: "1" is strict. Normal when there is no row; nullopt with
// the failure when the read failed.
std::optional<CreditMode> ReadCreditMode(q32::Database& db, q32::Failure& failure);

// What the test found; the first four are no problem.
enum class CreditFinding {
  Passed,           // within the limit (and, in strict mode, nothing old)
  NotChecked,       // strict mode, a billing type the strict rule does not check
  DriverCollect,    // billing type 7: the driver collects, credit does not matter
  Exempt,           // the customer defaults (TYPE 'C') exempt the customer
  NoCreditRow,      // no VXRAR51 row
  NoAging,          // no VXRAR54 row
  LimitNotANumber,  // CREDITLMT holds text that is not an amount
  AgingNotANumber,  // an aging field holds text that is not an amount
  OverLimit,        // balance A + B at or over the limit
  OlderBalance,     // strict mode: a balance B older than two months
  ReadFailed,       // a statement failed; the credit screen decides
};
bool IsCreditProblem(CreditFinding f);
const char* CreditFindingName(CreditFinding f);

// The billing type positions the test knows (freight::kBillTypes).
inline constexpr int kBillTypePrePaidNonDisclosure = 1;
inline constexpr int kBillTypeCollect = 2;
inline constexpr int kBillTypeDriverCollect = 7;

// The credit test of a bill for the customer: reads the bill's billing type (BILLTYPE, "%i") and,
// in strict mode, sets its boxes: over the limit on "PrePaid Non Disclosure" checks "Customer Over
// Credit Limit" (FBOVER) and "Print Hold Freight" (FBHOLD); over the limit on "Collect" makes the
// bill "Driver Collect" (BILLTYPE "7") and checks FBOVER. A failed read is ReadFailed with the
// failure filled.
CreditFinding TestBillCredit(q32::Database& db, freight::FreightBill& bill, std::string_view customer,
                             CreditMode mode, q32::Failure& failure);

// ---- deciding -------------------------------------------------------------------------------

// Who decides about a customer with a credit problem.
class CreditDecisions {
 public:
  virtual ~CreditDecisions() = default;
  // The credit screen's contract (DisplayCreditScreen): answer comes in as the caller filled it
  // (a first "X" forces the screen for an exempt customer) and goes out "0" when the customer may
  // be used. Returns what the screen returned (-1 for an empty customer).
  virtual int decide(std::string_view customer, std::string_view context, std::string& answer) = 0;
};

// The screens' way: DisplayCreditScreen over the caller's window (the trucking module's credit
// screen; "Unknown function call." when it is missing; an exempt customer passes without it).
class ScreenCreditDecisions : public CreditDecisions {
 public:
  explicit ScreenCreditDecisions(os::Hwnd parent) : parent_(parent) {}
  int decide(std::string_view customer, std::string_view context, std::string& answer) override;

 private:
  os::Hwnd parent_;
};

// A batch host's way: no screen, the same answer every time ("1": refused).
class FixedCreditDecisions : public CreditDecisions {
 public:
  explicit FixedCreditDecisions(std::string answer) : answer_(std::move(answer)) {}
  int decide(std::string_view customer, std::string_view, std::string& answer) override {
    if (customer.empty()) return -1;
    answer = answer_;
    return answer_ == "0" ? 0 : 1;
  }

 private:
  std::string answer_;
};

// ---- the bill's credit check ------------------------------------------------------------------

struct BillCreditResult {
  CreditFinding finding = CreditFinding::Passed;
  bool creditIssue = false;     // the test found a credit problem (the screen's "credit issue")
  bool screenAsked = false;     // the decision was asked for
  int screenResult = 0;         // what it returned
  std::string answer;           // "0": the customer may be used on this bill
  std::string checkedCustomer;  // the customer that passed the test ("" when it did not)
  bool mayUse() const { return answer == "0"; }
};

// The credit check of a bill when its bill-to is entered: the test above; no problem gives answer
// "0", the customer remembered as checked and "Customer Over Credit Limit" cleared; a problem is
// decided by `decisions` with the customer, context and the caller's answer (in). A failed read is
// told ("Sql Failure" with the statement and the database's texts) and decided as a problem.
BillCreditResult CheckBillCredit(q32::Database& db, freight::FreightBill& bill, std::string_view customer,
                                 std::string_view context, CreditMode mode, CreditDecisions& decisions,
                                 freight::Messages& messages, std::string answer = "");

// The pickup screen's check of a customer shipper: the credit screen with the answer preset to
// "0" (an exempt customer passes without it). True when the customer may be used.
bool CheckPickupCredit(std::string_view customer, CreditDecisions& decisions);

}  // namespace ltl::accounting
