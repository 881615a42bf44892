/*
 * Fills in missing credit limits for A/R customers in one batch. SetCreditLimits reads every
 * customer reference first, then reads each customer's credit through ReadCustomerCredit. Where
 * the stored limit reads as zero, it writes the value from NewCreditLimit into VXRAR51. Progress
 * and cancelling go through BatchProgress; WindowProgress asks the user before honouring Cancel.
 * CreditLimitsOperation confirms the run, finds a database and runs the batch, and the macro at
 * the end registers it as the CreditLimits operation.
 */
#include "ltl/accounting/credit_limits.h"

#include <vector>

#include "ltl/accounting/credit.h"
#include "ltl/host/config.h"
#include "ltl/host/screens.h"
#include "q32015/text.h"

namespace ltl::accounting {

WindowProgress::WindowProgress(std::string_view title, os::Hwnd owner)
    : owner_(owner), progress_(os::desktop().openProgress(title, owner)) {}

void WindowProgress::text(std::string_view text) {
  progress_->setText(text);
}

void WindowProgress::range(long count) {
  progress_->setRange(0, count);
}

void WindowProgress::position(long done) {
  progress_->setPosition(done);
}

bool WindowProgress::stop() {
  // Without a pending Cancel the run goes on and no question is asked.
  if (!progress_->cancelRequested()) return false;
  if (os::messageBox(owner_, "Cancel Operation?", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
      os::Answer::Yes)
    return true;
  // On No the pending Cancel is cleared, so the next check before the following customer does not
  // ask again.
  progress_->clearCancel();
  return false;
}

std::string NewCreditLimit(const q32::Money& recent, const q32::Money& older) {
  const q32::Money total = recent + older;
  // Examples: recent 0 and older 0 give 25; recent 100 and older 0 give 150; recent 100 and older
  // 40 give the total, 140.
  q32::Money limit = total.isZero()   ? q32::Money(25)
                     : older.isZero() ? recent * q32::Decimal::fromUnits(15, 1)
                                      : total;
  limit = limit.rounded(0);
  // Checked after rounding, so a result such as 0.40 (rounded to 0) or a negative one also becomes
  // 25; recent -10 with older 0 gives -15, then 25.
  if (limit <= q32::Money(0)) limit = q32::Money(25);
  return limit.format(0);
}

CreditLimitsResult SetCreditLimits(q32::Database& db, BatchProgress& progress, freight::Messages& messages) {
  CreditLimitsResult r;
  q32::Failure failure;
  std::vector<std::string> customers;
  {
    // In order of reference, so that a run and its progress can be followed and repeated.
    auto st = db.prepare("SELECT REFERENCE FROM VXRAR50 ORDER BY REFERENCE", failure);
    // A failed prepare or execute is told and returns with listed still false and every count at
    // 0.
    if (!st || !st->execute({}, failure)) {
      messages.tell(failure.text(), "Sql Failure");
      return r;
    }
    while (st->next())
      if (auto ref = q32::trim(st->text(0)); !ref.empty()) customers.emplace_back(ref);
  }
  r.listed = true;
  r.customers = static_cast<long>(customers.size());
  progress.range(r.customers);

  long done = 0;
  for (const std::string& customer : customers) {
    // Checked before each customer; limits already written stay written when the run stops.
    if (progress.stop()) {
      r.cancelled = true;
      break;
    }
    // Incremented before use, so the first customer shows position 1 and the last shows the full
    // range.
    progress.position(++done);
    progress.text(_Fmt("Checking Customer : %s", customer.c_str()));
    CustomerCredit c;
    // The same failure object is reused for every customer; a failed read is told and counted, and
    // the batch moves on.
    if (!ReadCustomerCredit(db, customer, c, failure)) {
      messages.tell(failure.text(), "Sql Failure");
      ++r.failed;
      continue;
    }
    // Only a limit that reads as 0 is replaced; a customer without the rows is skipped.
    if (!c.hasCreditRow || !c.limit || !c.limit->isZero() || !c.hasAging || !c.balance()) continue;
    std::string limit = NewCreditLimit(*c.recent, *c.older);
    progress.text(_Fmt("Updating Customer : %s Credit Limit to $%s", customer.c_str(), limit.c_str()));
    // Each customer is updated by its own statement with no transaction around the batch, so a
    // failure touches only that customer.
    if (!db.run(q32::Sql("UPDATE VXRAR51  SET CREDITLMT = ? WHERE REFERENCE = ?").bind(limit).bind(customer),
                failure)) {
      messages.tell(failure.text(), "Sql Failure");
      ++r.failed;
      continue;
    }
    ++r.updated;
  }
  return r;
}

int CreditLimitsOperation(os::Hwnd parent) {
  if (os::messageBox(
          parent, "This will set A/R Customer Credit Limits \nWhere Limit is Zero or Not Entered\nContinue?",
          "Confirm", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return 0;
  auto db = q32::databaseFor(ltl::connectionInstance());
  // Falls back to the default database when the host connection has none.
  if (!db) db = q32::defaultDatabase();
  if (!db) {
    os::messageBox(parent, "No database is open.", "Error", os::Buttons::Ok, os::Icon::Stop);
    return 0;
  }
  {
    // The braces end the progress window and the message sink before "Operation Completed" is
    // shown.
    WindowProgress progress("Set Customer Credit Limits", parent);
    progress.text("...initializing");
    freight::BoxMessages messages(parent);
    // The result is not examined: failures and a cancel still end with the completion box and a
    // return of 1.
    SetCreditLimits(*db, progress, messages);
  }
  os::messageBox(parent, "Operation Completed", "Tallowmere");
  return 1;
}

// The registered callable passes on only the parent window; its int argument is ignored.
LTL_REGISTER_OPERATION(CreditLimits, [](os::Hwnd parent, int) { return CreditLimitsOperation(parent); });

}  // namespace ltl::accounting
