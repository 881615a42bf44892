/*
 * Runs the A/P posting from the Post To A/P dialog and from the unattended export. Both paths pick
 * the database the same way and build an ApPosting with message boxes over a window. Each hands
 * Post a factory that makes window progress. The dialog's List button only gathers and prints,
 * while its Post button first completes the typed due date. The export turns the result into a
 * summary line plus one line per invoice, copied into the caller's buffer.
 */
#include "ltl/accounting/post_ap_screen.h"

#include "ltl/accounting/post_ap.h"
#include "ltl/host/config.h"
#include "ltl/host/guard.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl {
namespace {

// Uses this module's connection instance's database, falling back to the default database when
// there is none; the result can still be null, so callers check it.
std::shared_ptr<q32::Database> moduleDatabase() {
  auto db = q32::databaseFor(connectionInstance());
  return db ? db : q32::defaultDatabase();
}

// Post opens a progress window per stage under its own title, so it gets a factory rather than one
// window.
accounting::ApPosting::ProgressFactory windowProgress(os::Hwnd owner) {
  return [owner](const char* title) -> std::unique_ptr<accounting::BatchProgress> {
    return std::make_unique<accounting::WindowProgress>(title, owner);
  };
}

}  // namespace

const os::DialogTemplate& postApTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Post To A/P")
      .row().date(postap::DueDate, "Due Date")
      .row().button(postap::List, "&List Unposted Freight Bills")
      .row().button(postap::Post, "&Post To Accounts Payable")
      .row().button(os::IdCancel, "Cancel");
  // clang-format on
  return t;
}

PVvxrlt24Dlg::PVvxrlt24Dlg(os::Hwnd parent) : PVDialog(parent, postApTemplate()) {}

void PVvxrlt24Dlg::setupWindow() {
  q32::CenterDialog(HWindow());
}

std::intptr_t PVvxrlt24Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Returns 0 for anything but a click on List or Post, leaving other commands, Cancel included,
  // to default handling.
  if (code != os::notify::Clicked || (id != postap::List && id != postap::Post)) return 0;
  auto db = moduleDatabase();
  if (!db) {
    os::messageBox(HWindow(), "No database is open.", "Error", os::Buttons::Ok, os::Icon::Stop);
    return 1;
  }
  freight::BoxMessages messages(HWindow());
  accounting::ApPosting posting(*db, HWindow(), messages);
  if (id == postap::List) {
    accounting::WindowProgress progress("Sorting Freight Bills", HWindow());
    posting.List(progress);
    return 1;
  }
  // The due date as the clerk typed it, completed ("3/31" is this year's).
  std::string due(q32::trim(itemText(postap::DueDate)));
  // Writes the completed date back so Post reads the text the clerk now sees; an unparsable entry
  // is passed on unchanged.
  if (auto d = q32::makeDate(due)) setItemText(postap::DueDate, d->mdy());
  accounting::BoxApQuestions questions(HWindow());
  posting.Post(itemText(postap::DueDate), questions, windowProgress(HWindow()));
  return 1;
}

LTL_REGISTER_SCREEN(PVvxrlt24Dlg);

namespace accounting {

int PostApUnattendedRun(os::Hwnd parent, std::string_view dueDate, std::string& summary) {
  auto db = moduleDatabase();
  if (!db) {
    summary = "No database is open.";
    return -1;
  }
  freight::BoxMessages messages(parent);
  BoxApQuestions questions(parent);
  ApPosting posting(*db, parent, messages);
  ApPostResult r = posting.Post(dueDate, questions, windowProgress(parent));
  // gathered.ok separates the two stops: rows gathered but not posted because of errors, or no run
  // at all.
  if (!r.started) {
    summary = r.gathered.ok ? "A/P posting run " + r.gathered.run + " was not started: rows with errors"
                            : "A/P posting could not start";
    return -1;
  }
  summary = _Fmt(
      "A/P posting run %s: %ld invoices made, %ld refused, %ld posted by another run, %ld rows "
      "with errors, %ld charges not yet due%s",
      r.gathered.run.c_str(), r.invoices, r.failed, r.taken, r.gathered.errors, r.gathered.waiting,
      r.cancelled ? ", cancelled" : "");
  for (const auto& line : r.posted) summary += "\n" + line;
  // Counts only invoices made, not refused or taken ones.
  return static_cast<int>(r.invoices);
}

}  // namespace accounting
}  // namespace ltl

// Posting to A/P without a person at the screen (the command-line host): the due date, and a
// buffer of size bytes for the summary. The number of invoices made; -1 when nothing could start.
LTL_EXPORT int PostApUnattended(os::Hwnd parent, const char* dueDate, char* summary, int size) {
  return ltl::guarded("PostApUnattended", -1, [&] {
    std::string text;
    // A null due date is passed on as empty text.
    int n = ltl::accounting::PostApUnattendedRun(parent, dueDate ? dueDate : "", text);
    // The summary is copied only when a buffer with a positive size is given.
    if (summary && size > 0) q32::copyToBuffer(summary, static_cast<size_t>(size), text);
    return n;
  });
}
