// EDI 210 generation ("Generate 210's", exports Create_Generat210s and CreateGenerat210s): every
// freight bill of an EDI 210 partner that is posted to A/R, delivered after 09/01/2003 and not yet
// sent gets its 210 from the trucking module's writer, partner by partner, and is marked
// EDI210SENT.
//
// Guard: the "214InProgress" flag of the shared EDI settings file, claimed with a locked
// compare-and-set (q32015/ediflag.h) so that two workstations never run at once, and released
// however the run ends (normal end, cancel, a failure, an exception).
//
// Marking: a writer that buffers its output (the trucking stand-in writes one interchange per
// partner) is asked to flush after each partner, on cancel and every `flushEvery` bills; the
// bills of that output are marked only once the flush said the file is on disk. A crash between
// the flush and the marks sends those bills again next run, never not at all. A writer without a
// flush has each 210 on disk when it returns, and each bill is marked at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ltl/accounting/credit_limits.h"
#include "ltl/freight/messages.h"
#include "os/window.h"
#include "q32015/db.h"
#include "q32015/ediflag.h"

namespace ltl::edi {

// The trucking module's 210 functions, as a run uses them.
class Writer210 {
 public:
  virtual ~Writer210() = default;
  // Prepares the output for a partner's form; false when it cannot be used.
  virtual bool header(const std::string& form) = 0;
  // Writes the 210 of the bill with this RECNO; false when it was not written.
  virtual bool bill(const std::string& recno) = 0;
  // True when written 210s are safe only after flush().
  virtual bool buffered() const = 0;
  virtual bool flush() = 0;
  // Why the last call failed ("" when the writer does not say).
  virtual std::string lastError() = 0;
};

// The writer of Q32TR.DLL, its functions looked up once. A missing GenerateLTL210SetWriteHeader or
// GenerateLTL210 shows "Unknown function call." (caption "Abort") when `report`.
std::unique_ptr<Writer210> siblingWriter210(os::Hwnd parent, bool report);

struct Generate210Options {
  bool interactive = true;
  std::string settingsFile;       // the shared EDI settings file
  std::function<bool()> confirm;  // the question before the run; null: go on
  long flushEvery = 1000;         // bills per flush of a buffered writer
};

struct Generate210Result {
  enum class Outcome { Busy, FlagFailed, Declined, Cancelled, Finished };
  Outcome outcome = Outcome::Finished;
  q32::edi::FlagState flag;  // what the flag said when the run was refused
  long partners = 0, skippedPartners = 0, bills = 0, sent = 0, failed = 0, undelivered = 0;
};

// The run. Messages go to `messages` (a box each when interactive, kept otherwise); progress and
// cancel go through `progress`.
Generate210Result Generate210s(q32::Database& db, Writer210& writer, accounting::BatchProgress& progress,
                               freight::Messages& messages, const Generate210Options& options);

// The text shown when the flag is set: the specified text, and when the flag is known to be left
// by a process that died, its age and how to clear it.
std::string busyText(const q32::edi::FlagState& flag);

// The export's run with its boxes (interactive) or none (unattended, notes go to the host's status
// line). 1 when the run went through, 0 when it was refused, declined or could not start.
int Generate210sOperation(os::Hwnd parent, int interactive);

}  // namespace ltl::edi
