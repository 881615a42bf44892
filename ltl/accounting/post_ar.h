// Posting freight bills to accounts receivable: the bills picked up through a date are gathered
// into the work table VXRLTLT1 (one row per bill, with its validation message, all rows of a run
// sharing one run number), listed through the report module, and posted as invoices through the
// receivables module (Q32AR.DLL) with the A/R transfer records of ar_record.h.
//
// A bill is posted only whole: its invoice (header, every line, finish) and its ARPOSTED mark are
// one transaction, so after any failure the bill is either posted with exactly one invoice or
// untouched and taken by the next run. The receivables module works on the same database
// connection and joins that transaction.
//
// The service never opens a window: progress and cancelling go through BatchProgress, messages
// through freight::Messages. RunArPosting is the whole run as the "Post To A/R" screen and the
// command-line host start it, with their questions asked in message boxes.
#pragma once

#include <map>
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

// The invoice number a bill is sent under: its number, without the first character when it is
// longer than 10.
std::string ArInvoiceNumber(std::string_view billNumber);

enum class ArSelection { NotReady, Ready };

// One gathering into the work table.
struct ArRun {
  std::string link;   // the run number, shared by its work rows
  long selected = 0;  // bills that matched the selection
  long rows = 0;      // work rows written (bills of non-invoice customers are left out)
  long invalid = 0;   // rows with a validation message
  bool cancelled = false;
  bool failed = false;  // the database failed (told)
  // Posting takes the run only when every row is valid and there is one at least.
  bool postable() const { return !failed && !cancelled && rows > 0 && invalid == 0; }
};

// The receivables module's functions.
struct ArModule {
  sib::VXRARTransferInvoiceHeaderFn* header = nullptr;
  sib::VXRARTransferInvoiceDetailFn* detail = nullptr;
  sib::VXRARTransferInvoiceFinishFn* finish = nullptr;
};

struct ArPostResult {
  long posted = 0;
  long failed = 0;                       // bills left unposted, for the next run
  std::vector<std::string> postedBills;  // in posting order
  bool cancelled = false;
};

class ArPosting {
 public:
  ArPosting(q32::Database& db, freight::Messages& messages) : db_(db), messages_(messages) {}

  // Gathers the bills picked up on or before the through date ("MM/DD/YYYY") that are not ready
  // or ready and not posted. "No Records Match" (caption "Tallowmere") when none; the run then has
  // no run number.
  ArRun gather(ArSelection selection, const std::string& throughDate, BatchProgress& progress);

  // Posts the rows of a postable run, one bill after the other. Each failed bill is told and
  // left as it was.
  ArPostResult post(const ArRun& run, const ArModule& ar, os::Hwnd parent, BatchProgress& progress);

  // Deletes the run's work rows.
  void discard(const ArRun& run);

 private:
  struct Customer {
    bool exists = false;
    std::string address1, address2, city, state, zip, country;
  };
  struct Options {
    bool found = false;
    std::string tranType, ltlField;
  };
  std::optional<Customer> customer(const std::string& reference);
  std::optional<Options> statementOptions(const std::string& reference);
  std::optional<bool> categoryExists(const std::string& category);
  std::optional<std::string> salesAccount(const std::string& code, bool& found);
  bool postOne(const std::vector<std::string>& row, const ArModule& ar, os::Hwnd parent);
  void sqlFailure(const q32::Failure& f);
  using Rows = std::vector<std::vector<std::string>>;
  // Every row, columns as trimmed text; nullopt with the failure filled.
  std::optional<Rows> query(const q32::Sql& sql, q32::Failure& f);
  bool exec(const q32::Sql& sql, q32::Failure& f, long long* changed = nullptr);
  q32::Statement* statement(const q32::Sql& sql, q32::Failure& f);

  q32::Database& db_;
  freight::Messages& messages_;
  std::map<std::string, Customer> customers_;
  std::map<std::string, Options> options_;
  std::map<std::string, bool> categories_;
  std::map<std::string, std::pair<bool, std::string>> salesAccounts_;
  std::map<std::string, std::unique_ptr<q32::Statement>> statements_;
  std::map<std::string, Rows> lines_;  // PIECES, DESCRIPT, TOTAL of each bill of the run
};

// Titles of the work-table reports.
inline constexpr const char* kNotReadyTitle = "LTL Freight Bills - Not Ready To Post To A/R";
inline constexpr const char* kReadyTitle = "LTL Freight Bills - Ready To Post To A/R";
inline constexpr const char* kPostedTitle = "LTL Freight Bills - Posted To A/R";

// What a whole run did, for the screen and the command-line host.
struct ArPostingOutcome {
  bool started = false;  // a through date was given, the bills were gathered and postable
  long ready = 0;        // bills in the run
  ArPostResult result;
  std::string summary() const;
};

// The "&Post To Accounts Receivable" run over the caller's window: the through date (required),
// gathering, the unpostable check, the receivables module, posting, "Posting Finished\nRun Report
// ?" and the report, then the work rows deleted.
ArPostingOutcome RunArPosting(os::Hwnd parent, std::string_view throughDate);
// The list runs: gathering, the report under its title, the work rows deleted.
void RunArList(os::Hwnd parent, std::string_view throughDate, ArSelection selection);
// "Consolidated Posting": the report module's SetReportStart with the through date (today when
// empty), then its PostARConsolidated.
void RunArConsolidated(os::Hwnd parent, std::string_view throughDate);

}  // namespace ltl::accounting

// The unattended form of the run, for the command-line host: posts the ready bills picked up on or
// before the through date as the screen does, its questions answered by whoever answers message
// boxes. Writes a summary into `summary` (size bytes); returns the number of bills posted, or -1
// when nothing could be started (no date, nothing postable, no receivables module).
extern "C" int PostToARThrough(os::Hwnd parent, const char* throughDate, char* summary, int size);
