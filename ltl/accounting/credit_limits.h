// Setting customer credit limits from A/R history ("Set Credit Limits", export CreditLimits):
// every A/R customer whose credit limit is zero or not entered gets one from its aging, where the
// recent balance A is CURRENT + MONTH1 and the older balance B is MONTH2 + ... + MONTH12:
//   A + B = 0: 25;  B = 0: A x 1.5;  otherwise A + B  (whole dollars, "%.0f").
// A limit so computed that is not above 0 (a customer in credit) is 25 as well: a negative limit
// would hold every later bill of the customer and never be replaced, as it does not read as 0.
// Customers without a credit row or aging row, and those whose limit or aging is not a number,
// are left as they are. Each customer's limit is one statement of its own: a failing update is
// told and the batch goes on; a cancelled batch keeps what it set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ltl/freight/messages.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/db.h"
#include "q32015/money.h"

namespace ltl::accounting {

// How a batch run shows its progress and learns that it must stop.
class BatchProgress {
 public:
  virtual ~BatchProgress() = default;
  virtual void text(std::string_view text) = 0;
  virtual void range(long count) = 0;
  virtual void position(long done) = 0;
  // True when the run must stop now.
  virtual bool stop() = 0;
};

// A progress window over the caller's window: Cancel asks "Cancel Operation?" (caption
// "Confirm", Yes/No); Yes stops the run, No goes on.
class WindowProgress : public BatchProgress {
 public:
  WindowProgress(std::string_view title, os::Hwnd owner);
  void text(std::string_view text) override;
  void range(long count) override;
  void position(long done) override;
  bool stop() override;

 private:
  os::Hwnd owner_;
  std::unique_ptr<os::Progress> progress_;
};

// Nobody watching: never stops.
class SilentProgress : public BatchProgress {
 public:
  void text(std::string_view) override {}
  void range(long) override {}
  void position(long) override {}
  bool stop() override { return false; }
};

// The new limit for a customer's aging, "%.0f" (see above).
std::string NewCreditLimit(const q32::Money& recent, const q32::Money& older);

struct CreditLimitsResult {
  bool listed = false;  // the customer list could be read
  long customers = 0, updated = 0, failed = 0;
  bool cancelled = false;
};

// The batch: customers of VXRAR50 by reference, progress and failures told as they come.
CreditLimitsResult SetCreditLimits(q32::Database& db, BatchProgress& progress, freight::Messages& messages);

// The export's run: the confirmation, the progress window titled "Set Customer Credit Limits",
// the batch, then "Operation Completed" (caption "Tallowmere"). 1 when it ran, 0 when the user
// declined or there is no database.
int CreditLimitsOperation(os::Hwnd parent);

}  // namespace ltl::accounting
