// Posting vendor charges to A/P: every vendor charge that is ready (the vendor slots of LTL and
// small-package bills, the carrier legs of logistics bills, trucking trip sheets) is checked,
// listed in the work table VXRLTLT2 under a run number, and posted as one A/P invoice each through
// the payables module's SendDLLMessage "MAKEINVOICE"; small-package charges as one invoice per
// vendor invoice number.
//
// Runs of several workstations share the work table: each keeps its rows apart by its run number
// (LINK) and deletes only those. Each invoice and the marks on its source rows (TRANSAPn,
// APPOSTED, VXRLOG84.POSTED, VXRTR01.PAYSTATUS) are one transaction; the source is claimed first,
// so a charge another run has posted meanwhile is passed over and never invoiced twice.
//
// The screen, the unattended export and the tests run the same code:
//
//   ltl::freight::BoxMessages messages(window);
//   ltl::accounting::BoxApQuestions questions(window);
//   ltl::accounting::ApPosting posting(db, window, messages);
//   auto r = posting.Post("03/31/2026", questions, [&](const char* title) {
//     return std::make_unique<ltl::accounting::WindowProgress>(title, window);
//   });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/accounting/credit_limits.h"
#include "ltl/freight/messages.h"
#include "ltl/platform/siblings.h"
#include "os/window.h"
#include "q32015/db.h"

namespace ltl::accounting {

inline constexpr const char* kApReadyTitle = "Vendor Payments Ready To Post To A/P";
inline constexpr const char* kApPostedTitle = "Vendor Payments Posted To A/P";

// The questions of a posting run.
class ApQuestions {
 public:
  virtual ~ApQuestions() = default;
  // Rows with errors were found: post the others?
  virtual bool postDespiteErrors() = 0;
  // Posting is done: print the report of what was posted?
  virtual bool runReport() = 0;
};

// Asks with message boxes over the caller's window (a batch host answers them itself).
class BoxApQuestions : public ApQuestions {
 public:
  explicit BoxApQuestions(os::Hwnd owner) : owner_(owner) {}
  bool postDespiteErrors() override;
  bool runReport() override;

 private:
  os::Hwnd owner_;
};

// One row of the work table.
struct ApRow {
  std::string bill, amount, postAcc, entryAcc, vendor, vendorName, error, pickupDate, invDate, slot, invoice,
      terms, type, sourceRecno;
};

struct ApGathered {
  bool ok = false;  // the run could start and its rows were written
  std::string run;
  long rows = 0;     // rows written
  long errors = 0;   // rows with errors, and setup errors
  long waiting = 0;  // charges not yet due, left for a later run
  bool cancelled = false;
};

struct ApPostResult {
  bool started = false;  // the due date was given and the rows were gathered
  ApGathered gathered;
  long invoices = 0;  // A/P invoices made
  long failed = 0;    // refused by the payables module or failed in the database
  long taken = 0;     // posted by another run meanwhile
  bool cancelled = false;
  // One line per invoice made ("F 1001 slot 1 V100 INV9 125.00").
  std::vector<std::string> posted;
};

class ApPosting {
 public:
  // messages: setup problems, refused invoices, SQL failures; progress: the progress window
  // (titles and texts as the run sets them).
  ApPosting(q32::Database& db, os::Hwnd owner, freight::Messages& messages);

  // Checks every ready vendor charge into the work table under a new run number.
  ApGathered Gather(BatchProgress& progress);
  // Gathers, prints "Vendor Payments Ready To Post To A/P" and deletes the run's rows.
  bool List(BatchProgress& progress);
  // Gathers and posts with the due date (MM/DD/YYYY as typed); the run's rows are deleted at the
  // end.
  using ProgressFactory = std::function<std::unique_ptr<BatchProgress>(const char* title)>;
  ApPostResult Post(std::string_view dueDate, ApQuestions& questions, const ProgressFactory& progress);
  // The rows of a run, as the posting reads them (no errors; S rows last, by invoice number).
  std::vector<ApRow> PostableRows(const std::string& run);
  bool DeleteRun(const std::string& run);

  enum class Outcome { Posted, Taken, Failed };
  // One A/P invoice: for an F or L row, the row; for small-package rows, the group of one vendor
  // invoice number. All or nothing.
  Outcome PostInvoice(const std::vector<ApRow>& rows, const std::string& dueDate);

  // Creates VXRLTLT2 when it is missing (never drops it: other runs may be using it).
  bool EnsureWorkTable();

 private:
  struct Setup;
  bool readSetup(Setup& s);
  std::optional<std::string> accountLink(const std::string& acc, const std::string& dept,
                                         const std::string& loc);
  bool accountOfLink(const std::string& link, std::string& acc, std::string& dept, std::string& loc);
  bool report(const std::string& run, const char* title);
  // SendDLLMessage of the payables module; null (and the user told) when it is missing.
  sib::SendDLLMessageFn* payables();
  void sqlFailure(const q32::Failure& f);

  q32::Database& db_;
  os::Hwnd owner_;
  freight::Messages& messages_;
};

// The unattended run the command-line host calls (export PostApUnattended): posts with the due
// date, answering as the desktop answers; writes a one-line summary into summary (size bytes).
// Returns the number of invoices made, -1 when the run could not start.
int PostApUnattendedRun(os::Hwnd parent, std::string_view dueDate, std::string& summary);

}  // namespace ltl::accounting
