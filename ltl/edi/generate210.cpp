/*
 * Generates EDI 210s for each partner whose form is known and marks each bill once its output is
 * saved. Generate210s reads the shared EDI flag, asks the optional question, claims the flag and
 * then drives a Run. The Run walks the partners, then each partner's posted and unsent bills, and
 * hands each RECNO to a Writer210. Each written RECNO is queued in pending_ until flushAndMark has
 * the writer save its output and sets EDI210SENT, in chunks inside one transaction. SiblingWriter
 * binds the trucking module's functions at the first header call, and LazyWindowProgress opens its
 * window at its first call. Generate210sOperation uses boxes and a window when interactive, or the
 * host status line when not, and maps the outcome to 1 or 0.
 */
#include "ltl/edi/generate210.h"

#include <algorithm>
#include <set>

#include "ltl/host/config.h"
#include "ltl/host/screens.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "q32015/text.h"

namespace ltl::edi {
namespace {

// Adapts the trucking module's exported functions to Writer210. A function that is not found stays
// null: header and bill then return false, flush counts as done and lastError returns "".
class SiblingWriter : public Writer210 {
 public:
  SiblingWriter(os::Hwnd parent, bool report) : parent_(parent), report_(report) {}
  bool header(const std::string& form) override {
    // Lookup happens here, not in the constructor, so a run that is refused by the flag or
    // declined at the question never loads the module.
    resolve();
    // True only when the function was found and returned nonzero.
    return header_ && header_(parent_, form.c_str()) != 0;
  }
  bool bill(const std::string& recno) override { return bill_ && bill_(parent_, recno.c_str()) != 0; }
  // Buffered exactly when the flush function was found. Run then marks bills only after a
  // successful flush, not as each one is written.
  bool buffered() const override { return flush_ != nullptr; }
  // Looked up at the first partner, once: after the question and the flag, as the run needs them.
  void resolve() {
    if (resolved_) return;
    resolved_ = true;
    header_ = siblingFunction<sib::GenerateLTL210SetWriteHeaderFn>(parent_, sib::kTrucking,
                                                                   "GenerateLTL210SetWriteHeader", report_);
    // One message is enough when the module is missing altogether.
    bill_ =
        siblingFunction<sib::GenerateLTL210Fn>(parent_, sib::kTrucking, "GenerateLTL210", report_ && header_);
    // Flush and error functions are optional and never reported. Without them the writer is
    // unbuffered and gives no reasons.
    flush_ =
        siblingFunction<sib::GenerateLTL210FlushFn>(parent_, sib::kTrucking, "GenerateLTL210Flush", false);
    error_ = siblingFunction<sib::GenerateLTL210LastErrorFn>(parent_, sib::kTrucking,
                                                             "GenerateLTL210LastError", false);
  }
  // A writer without a flush function has nothing to flush, so this counts as success.
  bool flush() override { return !flush_ || flush_(parent_) != 0; }
  std::string lastError() override {
    if (!error_) return {};
    // The zeroed buffer means a function that writes nothing yields "". The std::string is built
    // up to the first NUL.
    char buf[sib::kGenerateLTL210ErrorSize] = {};
    error_(buf, sizeof buf);
    return buf;
  }

 private:
  os::Hwnd parent_;
  bool report_ = false, resolved_ = false;
  sib::GenerateLTL210SetWriteHeaderFn* header_ = nullptr;
  sib::GenerateLTL210Fn* bill_ = nullptr;
  sib::GenerateLTL210FlushFn* flush_ = nullptr;
  sib::GenerateLTL210LastErrorFn* error_ = nullptr;
};

// One VXREDI03 row with trimmed fields; form selects the 210 layout passed to the writer's header.
struct Partner {
  std::string reference, name, form;
};
// A VXRLTL81 bill. The text RECNO is parsed with atof and truncated, so "1234.00" becomes 1234.
struct Bill {
  std::string number;
  long long recno = 0;
};

// Only these three form codes get 210s. Any other FORM210 value, including empty, makes the
// partner skipped and counted in skippedPartners.
bool knownForm(const std::string& form) {
  return form == "RNL" || form == "PELLA" || form == "PELLA2";
}

// One generation pass. It holds references to the caller's database, writer, progress, messages,
// options and result, so all of them must outlive it. Counts go straight into the caller's result.
class Run {
 public:
  Run(q32::Database& db, Writer210& writer, accounting::BatchProgress& progress, freight::Messages& messages,
      const Generate210Options& options, Generate210Result& result)
      : db_(db), writer_(writer), progress_(progress), messages_(messages), options_(options), r_(result) {}

  // Loads every partner before writing anything. A query failure is told and ends the run with no
  // partner counted.
  void partners() {
    q32::Failure f;
    std::vector<Partner> list;
    auto st =
        db_.prepare("SELECT REFERENCE,NAME,FORM210 FROM VXREDI03 WHERE EDI210 = '1' ORDER BY REFERENCE", f);
    if (!st || !st->execute({}, f)) {
      messages_.tell(f.text(), "Sql Failure");
      return;
    }
    while (st->next())
      list.push_back({std::string(q32::trim(st->text(0))), std::string(q32::trim(st->text(1))),
                      std::string(q32::trim(st->text(2)))});
    progress_.text("Generating LTL 210's");
    progress_.range(static_cast<long>(list.size()));
    long done = 0;
    for (const Partner& p : list) {
      if (cancelled()) return;
      progress_.position(++done);
      progress_.text(_Fmt("Checking for Partner %s : %s", p.reference.c_str(), p.name.c_str()));
      ++r_.partners;
      if (!knownForm(p.form)) {
        ++r_.skippedPartners;
        note(_Fmt("Partner %s : %s has no 210 form (\"%s\"): skipped", p.reference.c_str(), p.name.c_str(),
                  p.form.c_str()));
        continue;
      }
      // partner() returns false only when cancel was seen inside its bill loop.
      if (!partner(p)) return;
    }
  }

  bool cancelledByUser() const { return cancelled_; }

 private:
  // Cancel asked and confirmed: what was written is kept and marked, then the run ends.
  bool cancelled() {
    // stop() is polled only until it first returns true. After that the sticky flag answers for
    // every later call.
    if (!cancelled_ && progress_.stop()) {
      cancelled_ = true;
      flushAndMark("");
    }
    return cancelled_;
  }

  void note(const std::string& text) {
    // Notes are told only in unattended runs; interactive runs stay quiet about skipped partners
    // and undelivered bills.
    if (!options_.interactive) messages_.tell(text, "Note");
  }

  // A writer's reason, told once per distinct reason.
  void writerFailed(const std::string& what) {
    std::string why = writer_.lastError();
    // Empty reasons and reasons already told in this run are dropped. A writer failing the same
    // way on 300 bills therefore shows one message.
    if (why.empty() || !told_.insert(why).second) return;
    messages_.tell(what + "\n" + why, "Error");
  }

  // Returns true whenever the next partner should still run, even after a query or header failure.
  // It returns false only on cancel.
  bool partner(const Partner& p) {
    q32::Failure f;
    std::vector<Bill> bills;
    auto st = db_.prepare(
        "SELECT BILLNUMBER,RECNO FROM VXRLTL81 WHERE BILLTO = ? AND ARPOSTED = '1' AND EDI210SENT <> '1' AND "
        "DELDATE > {09/01/2003} ORDER BY RECNO",
        f);
    if (!st || !st->execute({{q32::Value(p.reference)}}, f)) {
      messages_.tell(f.text(), "Sql Failure");
      return true;
    }
    // RECNO is truncated to an integer here and later passed to the writer as decimal text.
    while (st->next())
      bills.push_back({std::string(q32::trim(st->text(0))),
                       static_cast<long long>(std::atof(std::string(st->text(1)).c_str()))});
    // Posted bills that wait for their delivery date get no 210 yet; a batch host hears of them.
    if (!options_.interactive) {
      auto undelivered = db_.prepare(
          "SELECT COUNT(*) FROM VXRLTL81 WHERE BILLTO = ? AND ARPOSTED = '1' AND EDI210SENT <> '1' AND "
          "DELDATE IS NULL",
          f);
      // A failing count query is ignored; it only affects the note and the undelivered tally.
      if (undelivered && undelivered->execute({{q32::Value(p.reference)}}, f) && undelivered->next()) {
        long n = std::atol(std::string(undelivered->text(0)).c_str());
        r_.undelivered += n;
        if (n > 0)
          note(_Fmt("Partner %s : %ld posted bill(s) without a delivery date get no 210 yet",
                    p.reference.c_str(), n));
      }
    }
    // A partner with no bills gets no header, so the writer never sees it.
    if (bills.empty()) return true;
    if (!writer_.header(p.form)) {
      writerFailed(_Fmt("Cannot prepare the 210s of Partner %s", p.reference.c_str()));
      // The partner's bills are added to failed without being tried, and r_.bills is not increased
      // for them.
      r_.failed += static_cast<long>(bills.size());
      return true;
    }
    progress_.range(static_cast<long>(bills.size()));
    long done = 0;
    for (const Bill& b : bills) {
      if (cancelled()) return false;
      progress_.position(++done);
      progress_.text(
          _Fmt("Generating 210 for Freightbill %s for Partner %s", b.number.c_str(), p.reference.c_str()));
      ++r_.bills;
      // A bill that fails is never queued, so EDI210SENT stays unset and the next run picks it up
      // again.
      if (!writer_.bill(std::to_string(b.recno))) {
        ++r_.failed;
        writerFailed(_Fmt("Cannot write the 210 for Freightbill %s", b.number.c_str()));
        continue;
      }
      pending_.push_back(b.recno);
      // Unbuffered writers have each bill marked at once. Buffered ones are marked in batches:
      // with flushEvery 1000 and 2500 bills, marking happens at 1000 and 2000, and the last 500
      // are marked after the loop.
      if (!writer_.buffered() || static_cast<long>(pending_.size()) >= options_.flushEvery)
        flushAndMark(p.reference);
    }
    flushAndMark(p.reference);
    return true;
  }

  // pending_ is swapped out first, so it is empty even when the flush fails. Bills of a failed
  // flush are counted as failed and left unmarked, so they are sent again next run.
  void flushAndMark(const std::string& partner) {
    if (pending_.empty()) return;
    std::vector<long long> bills;
    bills.swap(pending_);
    if (writer_.buffered() && !writer_.flush()) {
      r_.failed += static_cast<long>(bills.size());
      std::string why = writer_.lastError();
      messages_.tell(
          _Fmt("The 210s of Partner %s could not be saved; they are sent again next run.", partner.c_str()) +
              (why.empty() ? "" : "\n" + why),
          "Error");
      return;
    }
    // One transaction covers every chunk. A failed commit moves the whole marked count into failed
    // instead of sent.
    q32::Transaction tx(db_);
    long marked = 0;
    // Many bills a statement; a statement that fails is done again bill by bill, so that each
    // bill that cannot be marked is named.
    constexpr size_t kChunk = 500;
    for (size_t at = 0; at < bills.size(); at += kChunk) {
      // For 1200 bills the chunks are 500, 500 and 200.
      const size_t n = std::min(kChunk, bills.size() - at);
      std::string in = "UPDATE VXRLTL81 SET EDI210SENT = '1' WHERE RECNO IN (";
      // Builds n placeholders: n = 3 gives "?,?,?".
      for (size_t i = 0; i < n; ++i) in += i ? ",?" : "?";
      q32::Sql many(in + ")");
      for (size_t i = 0; i < n; ++i) many.bind(bills[at + i]);
      q32::Failure f;
      if (db_.run(many, f)) {
        marked += static_cast<long>(n);
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        const long long recno = bills[at + i];
        if (db_.run(q32::Sql("UPDATE VXRLTL81 SET EDI210SENT = '1' WHERE RECNO = ?").bind(recno), f)) {
          ++marked;
          continue;
        }
        ++r_.failed;
        messages_.tell("UPDATE VXRLTL81 SET EDI210SENT = '1' WHERE RECNO = " + std::to_string(recno),
                       "SQL Failure");
      }
    }
    // When tx.ok() is false no commit is tried, and the marked count still goes to sent.
    if (tx.ok() && !tx.commit()) {
      r_.failed += marked;
      messages_.tell(tx.failure().text(), "SQL Failure");
      return;
    }
    r_.sent += marked;
  }

  q32::Database& db_;
  Writer210& writer_;
  accounting::BatchProgress& progress_;
  freight::Messages& messages_;
  const Generate210Options& options_;
  Generate210Result& r_;
  std::vector<long long> pending_;
  std::set<std::string> told_;
  bool cancelled_ = false;
};

// The progress window opens with the first text, after the question and the flag.
class LazyWindowProgress : public accounting::BatchProgress {
 public:
  LazyWindowProgress(std::string title, os::Hwnd owner) : title_(std::move(title)), owner_(owner) {}
  void text(std::string_view text) override { window().text(text); }
  void range(long count) override { window().range(count); }
  // After every bill: waiting window messages are handled, so the desktop stays responsive.
  void position(long done) override {
    window().position(done);
    os::desktop().processEvents();
  }
  bool stop() override { return window().stop(); }

 private:
  // The window is created by whichever method is called first. It shows "...initializing" until
  // the caller's first text replaces it.
  accounting::WindowProgress& window() {
    if (!window_) {
      window_ = std::make_unique<accounting::WindowProgress>(title_, owner_);
      window_->text("...initializing");
    }
    return *window_;
  }
  std::string title_;
  os::Hwnd owner_;
  std::unique_ptr<accounting::WindowProgress> window_;
};

// Unattended: every message goes to the host's status line.
class StatusMessages : public freight::Messages {
 public:
  explicit StatusMessages(os::Hwnd parent) : parent_(parent) {}
  void tell(std::string_view text, std::string_view caption) override {
    std::string line = std::string(caption) + ": " + std::string(text);
    // Line breaks become spaces, so each message arrives as a single status line.
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    os::hostStatusText(parent_, line);
  }

 private:
  os::Hwnd parent_;
};

}  // namespace

std::unique_ptr<Writer210> siblingWriter210(os::Hwnd parent, bool report) {
  return std::make_unique<SiblingWriter>(parent, report);
}

// The extra age and clearing hint are added only when the flag's owner is known to be gone.
std::string busyText(const q32::edi::FlagState& flag) {
  std::string text =
      "Other EDI Generation in progress\nCannot transfer 210 message\nTry again in a few minutes";
  if (flag.ownerGone)
    text += "\n\nThe flag was " + q32::edi::describeFlag(flag) + ".\nClear it with: ltl-cli edi-flag --clear";
  return text;
}

// The flag is read before the question so a busy run is refused without asking; the claim is the
// real guard. On a lost claim the flag is read again so that r.flag describes the holder.
Generate210Result Generate210s(q32::Database& db, Writer210& writer, accounting::BatchProgress& progress,
                               freight::Messages& messages, const Generate210Options& options) {
  Generate210Result r;
  r.flag = q32::edi::readFlag(options.settingsFile);
  auto refuseBusy = [&] {
    r.outcome = Generate210Result::Outcome::Busy;
    if (options.interactive)
      messages.tell(busyText(r.flag), "Tallowmere");
    else
      messages.tell("EDI flag 214InProgress is " + q32::edi::describeFlag(r.flag) + "; no 210s generated",
                    "Busy");
    return r;
  };
  if (r.flag.running) return refuseBusy();
  if (options.confirm && !options.confirm()) {
    r.outcome = Generate210Result::Outcome::Declined;
    return r;
  }
  q32::edi::RunFlag flag(options.settingsFile, "210 generation");
  switch (flag.claim()) {
    case q32::edi::RunFlag::Claim::Busy:
      r.flag = q32::edi::readFlag(options.settingsFile);
      return refuseBusy();
    case q32::edi::RunFlag::Claim::Failed:
      r.outcome = Generate210Result::Outcome::FlagFailed;
      messages.tell("Cannot set the EDI flag in " + options.settingsFile + "\n" + flag.error(), "Error");
      return r;
    case q32::edi::RunFlag::Claim::Claimed:
      break;
  }
  Run run(db, writer, progress, messages, options, r);
  run.partners();
  // A failed release is told, but the outcome still says Finished or Cancelled.
  if (!flag.release())
    messages.tell("Cannot clear the EDI flag in " + options.settingsFile + "\n" + flag.error(), "Error");
  r.outcome =
      run.cancelledByUser() ? Generate210Result::Outcome::Cancelled : Generate210Result::Outcome::Finished;
  return r;
}

// Looks for the database on the connection instance first, then the default. With none it returns
// 0, silently when unattended.
int Generate210sOperation(os::Hwnd parent, int interactive) {
  const bool asking = interactive != 0;
  auto db = q32::databaseFor(connectionInstance());
  if (!db) db = q32::defaultDatabase();
  if (!db) {
    if (asking) os::messageBox(parent, "No database is open.", "Error", os::Buttons::Ok, os::Icon::Stop);
    return 0;
  }
  Generate210Options options;
  options.interactive = asking;
  options.settingsFile = q32::edi::settingsFile();
  if (asking)
    options.confirm = [parent] {
      return os::messageBox(
                 parent,
                 "Generate 210's for Freight bills Marked as\r\nAR Posted and 210 not sent\r\nfor all "
                 "Customers set as EDI 210 partners?",
                 "Confirm", os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes;
    };
  Generate210Result r;
  // Missing module functions are reported only when asking.
  auto writer = siblingWriter210(parent, asking);
  if (asking) {
    freight::BoxMessages messages(parent);
    {
      // The inner scope destroys the progress window before the Finished box appears.
      LazyWindowProgress progress("EDI 210", parent);
      r = Generate210s(*db, *writer, progress, messages, options);
    }
    if (r.outcome == Generate210Result::Outcome::Finished) os::messageBox(parent, "Finished", "Tallowmere");
  } else {
    StatusMessages messages(parent);
    accounting::SilentProgress progress;
    r = Generate210s(*db, *writer, progress, messages, options);
    // A summary goes to the status line only when the run actually went through, including a
    // cancelled one.
    if (r.outcome == Generate210Result::Outcome::Finished ||
        r.outcome == Generate210Result::Outcome::Cancelled)
      os::hostStatusText(
          parent, _Fmt("210's generated: %ld of %ld bill(s) sent, %ld failed", r.sent, r.bills, r.failed));
  }
  using O = Generate210Result::Outcome;
  return r.outcome == O::Finished || r.outcome == O::Cancelled ? 1 : 0;
}

LTL_REGISTER_OPERATION(CreateGenerat210s, Generate210sOperation);

}  // namespace ltl::edi
