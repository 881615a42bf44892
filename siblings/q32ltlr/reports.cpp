// libQ32LTLR.so: the LTL report module. Each report reads the database the host registered, lays
// its document out and prints it (siblings/q32ltlr/output.h says where it goes). A number that
// names nothing gets a message and no document. Every call is also recorded in the call log with
// where its document went.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "q32015/text.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/q32ltlr/documents.h"
#include "siblings/q32ltlr/output.h"

using sib::CallRecord;

namespace {

// Every CallRecord of this module is logged under this name.
constexpr const char* kModule = "Q32LTLR.DLL";
constexpr const char* kCaption = "Report";

// What the Set... calls leave for the report that follows.
struct Pending {
  std::string billNumber;    // SetBillNumber -> DoInvoice
  std::string invoiceRecno;  // SetPrintOneInvoiceBuffer -> DoTRFreightBill1Report
  std::string throughDate;   // SetReportStart -> PostARConsolidated
};
// The Set... calls write and the Do... calls read under this mutex. A value stays until the next
// Set... call replaces it, so a second Do... call uses it again.
std::mutex pendingMutex;
Pending pending;

// Picks the field through the member pointer and returns a copy, so the lock is released before
// any report runs.
std::string pendingValue(std::string Pending::*slot) {
  std::lock_guard lock(pendingMutex);
  return pending.*slot;
}

// Logs the raw argument first, then stores it, and records the result 1 for the host.
int setPending(const char* function, std::string Pending::*slot, const char* value) {
  CallRecord r(kModule, function);
  r.text(value);
  std::lock_guard lock(pendingMutex);
  pending.*slot = sib::str(value);
  return r.result(1);
}

// Gives the lambdas an owned std::string built from the caller's text.
std::string arg(const char* text) {
  return std::string(sib::str(text));
}

// Makes the document with the host's database and prints it; 1 when printed. What went wrong is
// shown to the user and noted in the call log.
int print(CallRecord& r, os::Hwnd parent, const std::function<ltlr::Made(q32::Database&)>& make) {
  auto tell = [&](const std::string& text, os::Icon icon) {
    os::messageBox(parent, text, kCaption, os::Buttons::Ok, icon);
  };
  // The order matters: no database means nothing is made, and a failed make or an empty result
  // means deliver is never called.
  auto db = sib::database();
  if (!db) {
    r.note("no database is open");
    tell("No database is open, so there is nothing to print.", os::Icon::Exclamation);
    return r.result(0, "not printed");
  }
  try {
    ltlr::Made made = make(*db);
    // A read error comes first: it is reported even if a partial document came back.
    if (!made.error.empty()) {
      r.note("failed: " + made.error);
      tell("The report could not read its data:\n" + made.error, os::Icon::Stop);
      return r.result(0, "not printed");
    }
    // No document and no error means the number named nothing; notFound holds the message for the
    // user, shown as information rather than as an error.
    if (!made.doc) {
      r.note(made.notFound);
      tell(made.notFound, os::Icon::Information);
      return r.result(0, "not found");
    }
    ltlr::Delivered d = ltlr::deliver(made);
    if (!d.ok) {
      r.note("not printed: " + d.error);
      tell("The report could not be printed:\n" + d.error, os::Icon::Stop);
      return r.result(0, "not printed");
    }
    // Logs, for example, "printer NAME, 1 page" or a PDF path with ", 3 pages".
    r.note(d.where + ", " + std::to_string(d.pages) + (d.pages == 1 ? " page" : " pages"));
    return r.result(1, "printed");
  } catch (const std::exception& e) {  // nothing may cross the export
    r.note(std::string("failed: ") + e.what());
    tell(std::string("The report failed: ") + e.what(), os::Icon::Stop);
    return r.result(0, "not printed");
  }
}

}  // namespace

extern "C" int SetBillNumber(const char* proNumber) {
  return setPending("SetBillNumber", &Pending::billNumber, proNumber);
}

extern "C" int DoInvoice(os::Hwnd parent) {
  CallRecord r(kModule, "DoInvoice");
  // Empty when SetBillNumber has not been called in this process.
  std::string pro = pendingValue(&Pending::billNumber);
  r.window(parent).note("bill " + sib::quoted(pro));
  return print(r, parent, [&](q32::Database& db) { return ltlr::invoices(db, {pro}); });
}

extern "C" int SetPrintOneInvoiceBuffer(const char* recno) {
  return setPending("SetPrintOneInvoiceBuffer", &Pending::invoiceRecno, recno);
}

extern "C" int DoTRFreightBill1Report(os::Hwnd parent) {
  CallRecord r(kModule, "DoTRFreightBill1Report");
  std::string recno = pendingValue(&Pending::invoiceRecno);
  r.window(parent).note("bill RECNO " + sib::quoted(recno));
  // The earlier screens hand the record number over as they write it ("%.0f", perhaps "12.000000").
  std::string whole = recno.substr(0, recno.find('.'));
  // "12.000000" becomes "12"; a number with no dot gives npos to find, and substr then keeps the
  // whole text.
  return print(r, parent, [&](q32::Database& db) { return ltlr::invoices(db, {whole}, true); });
}

extern "C" int RunQuoteReport(os::Hwnd parent, const char* quoteNumber) {
  CallRecord r(kModule, "RunQuoteReport");
  r.window(parent).text(quoteNumber);
  return print(r, parent, [&](q32::Database& db) { return ltlr::quote(db, arg(quoteNumber)); });
}

extern "C" int RepPickupsReport(os::Hwnd parent, const char* filter) {
  CallRecord r(kModule, "RepPickupsReport");
  r.window(parent).text(filter);
  return print(r, parent, [&](q32::Database& db) { return ltlr::repetitivePickups(db, arg(filter)); });
}

extern "C" int DoManifestSearch(os::Hwnd parent, const char* criteria) {
  CallRecord r(kModule, "DoManifestSearch");
  r.window(parent).text(criteria);
  return print(r, parent, [&](q32::Database& db) { return ltlr::manifestSearch(db, arg(criteria)); });
}

extern "C" int DoManifestReport(os::Hwnd parent, const char* manifest) {
  CallRecord r(kModule, "DoManifestReport");
  r.window(parent).text(manifest);
  return print(r, parent, [&](q32::Database& db) { return ltlr::manifestReport(db, arg(manifest)); });
}

extern "C" int DoMultiFBReport(os::Hwnd parent, const char* bills) {
  CallRecord r(kModule, "DoMultiFBReport");
  r.window(parent).text(bills);
  std::vector<std::string> pros;
  std::string list = arg(bills);
  // Splits on commas and trims spaces: " 101, ,102 " gives "101" and "102". A trailing comma
  // leaves one empty piece, which is skipped, and an empty list gives no numbers at all.
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(',', at);
    std::string p = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // For a piece of only spaces this returns npos, and the erase empties it.
    p.erase(0, p.find_first_not_of(' '));
    p.erase(p.find_last_not_of(' ') + 1);
    if (!p.empty()) pros.push_back(p);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // pros is captured by reference; it outlives the call because print returns before this function
  // does.
  return print(r, parent, [&](q32::Database& db) { return ltlr::invoices(db, pros); });
}

extern "C" int CreateBatchBillsFromManifest(os::Hwnd parent, const char* manifest) {
  CallRecord r(kModule, "CreateBatchBillsFromManifest");
  r.window(parent).text(manifest);
  return print(r, parent, [&](q32::Database& db) { return ltlr::manifestBills(db, arg(manifest)); });
}

extern "C" int DoPayAuthRep(os::Hwnd parent, const char* run) {
  CallRecord r(kModule, "DoPayAuthRep");
  r.window(parent).text(run);
  return print(r, parent, [&](q32::Database& db) { return ltlr::payAuthorizations(db, arg(run)); });
}

extern "C" int SetReportStart(const char* throughDate) {
  return setPending("SetReportStart", &Pending::throughDate, throughDate);
}

// The receivables module's transfer functions, told when they cannot be had.
static std::optional<ltlr::ArFunctions> receivables(os::Hwnd parent) {
  os::ModuleHandle h = os::hostModuleHandle(parent, ltl::sib::kReceivables);
  if (!h) h = os::loadModule(ltl::sib::kReceivables);
  if (!h) {
    os::messageBox(parent, "Unable to load DLL Q32AR.DLL", "Tallowmere", os::Buttons::Ok, os::Icon::Stop);
    return std::nullopt;
  }
  ltlr::ArFunctions ar;
  ar.header = os::getProc<ltl::sib::VXRARTransferInvoiceHeaderFn*>(h, "VXRARTransferInvoiceHeader");
  ar.detail = os::getProc<ltl::sib::VXRARTransferInvoiceDetailFn*>(h, "VXRARTransferInvoiceDetail");
  ar.finish = os::getProc<ltl::sib::VXRARTransferInvoiceFinishFn*>(h, "VXRARTransferInvoiceFinish");
  if (!ar.header || !ar.detail || !ar.finish) {
    os::messageBox(parent, "Unable to run A/R transfer Q32AR.DLL", "Report Error", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return std::nullopt;
  }
  return ar;
}

// One invoice per customer for the ready bills picked up through the date SetReportStart left,
// then the report of what was posted (siblings/q32ltlr/consolidated.h says how).
extern "C" int PostARConsolidated(os::Hwnd parent) {
  CallRecord r(kModule, "PostARConsolidated");
  // Trimmed before parsing. An empty or unreadable date stops here, before the database or the
  // receivables module is touched.
  const std::string through = pendingValue(&Pending::throughDate);
  r.window(parent).note("through " + sib::quoted(through));
  auto date = q32::makeDate(q32::trim(through));
  if (!date) {
    os::messageBox(parent, "Please Enter a Through Date", "Tallowmere", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return r.note("no through date").result(0, "nothing posted");
  }
  auto db = sib::database();
  if (!db) {
    os::messageBox(parent, "No database is open, so there is nothing to post.", kCaption, os::Buttons::Ok,
                   os::Icon::Exclamation);
    return r.note("no database is open").result(0, "nothing posted");
  }
  // Checked only after the date and the database, so each failure gets its own message and log
  // note.
  auto ar = receivables(parent);
  if (!ar) return r.note("no receivables module").result(0, "nothing posted");
  ltlr::ConsolidatedRun run;
  try {
    // A long run: the progress window says whose invoice is made, and Cancel stops between two.
    std::unique_ptr<os::Progress> progress = os::desktop().openProgress("Posting Freight Bills", parent);
    // Called by postConsolidated for each customer. The range is set on every call because the
    // customer count comes with each step. It returns false only when the user confirms Cancel;
    // answering No clears the request and the run goes on.
    auto step = [&](long done, long customers, const std::string& customer) {
      progress->setRange(0, customers);
      progress->setPosition(done);
      progress->setText("Posting Customer : " + customer);
      if (!progress->cancelRequested()) return true;
      if (os::messageBox(parent, "Cancel Operation?", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
          os::Answer::Yes)
        return false;
      progress->clearCancel();
      return true;
    };
    run = ltlr::postConsolidated(*db, date->mdy(), *ar, parent, step);
  } catch (const std::exception& e) {  // nothing may cross the export
    // An exception is shown and logged like an SQL failure.
    run.error = e.what();
  }
  if (!run.error.empty()) {
    os::messageBox(parent, run.error, "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return r.note("failed: " + run.error).result(0, "nothing posted");
  }
  // No ready bills is not counted as a failure: the result is 1 with "nothing posted", and no
  // report is printed.
  if (run.invoices.empty()) {
    os::messageBox(parent, "No Records Match", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return r.note("no bills ready").result(1, "nothing posted");
  }
  // A cancelled run still prints the report of the invoices it did post.
  if (run.cancelled) r.note("cancelled");
  r.note(std::to_string(run.posted()) + " of " + std::to_string(run.invoices.size()) +
         " invoices posted with " + std::to_string(run.billsPosted()) + " bills");
  // run is read by reference, and the lambda's database parameter is named d so it does not shadow
  // db.
  return print(r, parent, [&](q32::Database& d) { return ltlr::consolidatedPosting(d, run); });
}

extern "C" int DoARTransferReport(os::Hwnd parent, const char* run, const char* title, const char* extra) {
  CallRecord r(kModule, "DoARTransferReport");
  // extra is only logged; the report is not given it.
  r.window(parent).text(run).text(title).text(extra);
  return print(r, parent, [&](q32::Database& db) { return ltlr::arTransfer(db, arg(run), arg(title)); });
}

extern "C" int DoApTransferReport(os::Hwnd parent, const char* run, const char* title, const char* extra) {
  CallRecord r(kModule, "DoApTransferReport");
  r.window(parent).text(run).text(title).text(extra);
  return print(r, parent, [&](q32::Database& db) { return ltlr::apTransfer(db, arg(run), arg(title)); });
}

extern "C" int PrintPickup(os::Hwnd parent, double pickupRecno) {
  CallRecord r(kModule, "PrintPickup");
  r.window(parent).number(pickupRecno);
  return print(r, parent, [&](q32::Database& db) { return ltlr::pickup(db, pickupRecno); });
}

extern "C" int SetLTLData2(os::Hwnd parent, const char* startDate, const char* endDate, const char* driver,
                           const char* origin, const char* destination, const char* state) {
  CallRecord r(kModule, "SetLTLData2");
  r.window(parent).text(startDate).text(endDate).text(driver).text(origin).text(destination).text(state);
  return print(r, parent, [&](q32::Database& db) {
    return ltlr::pickupList(db, arg(startDate), arg(endDate), arg(driver), arg(origin), arg(destination),
                            arg(state));
  });
}

// For hosts and tools: the next documents go to this file (null or "" goes back to the printer
// or the reports folder); and where the last one went.
extern "C" int LTLR_SetOutputFile(const char* path) {
  ltlr::setOutputFile(arg(path));
  return 1;
}

// Returns the full length even when the buffer is smaller, so a caller can compare it with size
// and call again with more room. A size of 0 or less copies nothing and only reports the length.
extern "C" int LTLR_LastDocument(char* buffer, int size) {
  std::string last = ltlr::lastDelivered();
  if (size > 0) sib::copyOut(buffer, static_cast<size_t>(size), last);
  return static_cast<int>(last.size());
}

// Each export must have exactly the function type the platform header declares, so a changed
// signature fails the build instead of being called with the wrong arguments.
static_assert(std::is_same_v<decltype(SetBillNumber), ltl::sib::SetBillNumberFn>);
static_assert(std::is_same_v<decltype(DoInvoice), ltl::sib::DoInvoiceFn>);
static_assert(std::is_same_v<decltype(SetPrintOneInvoiceBuffer), ltl::sib::SetPrintOneInvoiceBufferFn>);
static_assert(std::is_same_v<decltype(DoTRFreightBill1Report), ltl::sib::DoTRFreightBill1ReportFn>);
static_assert(std::is_same_v<decltype(RunQuoteReport), ltl::sib::RunQuoteReportFn>);
static_assert(std::is_same_v<decltype(RepPickupsReport), ltl::sib::RepPickupsReportFn>);
static_assert(std::is_same_v<decltype(DoManifestSearch), ltl::sib::DoManifestSearchFn>);
static_assert(std::is_same_v<decltype(DoManifestReport), ltl::sib::DoManifestReportFn>);
static_assert(std::is_same_v<decltype(DoMultiFBReport), ltl::sib::DoMultiFBReportFn>);
static_assert(
    std::is_same_v<decltype(CreateBatchBillsFromManifest), ltl::sib::CreateBatchBillsFromManifestFn>);
static_assert(std::is_same_v<decltype(DoPayAuthRep), ltl::sib::DoPayAuthRepFn>);
static_assert(std::is_same_v<decltype(SetReportStart), ltl::sib::SetReportStartFn>);
static_assert(std::is_same_v<decltype(PostARConsolidated), ltl::sib::PostARConsolidatedFn>);
static_assert(std::is_same_v<decltype(DoARTransferReport), ltl::sib::DoARTransferReportFn>);
static_assert(std::is_same_v<decltype(DoApTransferReport), ltl::sib::DoApTransferReportFn>);
static_assert(std::is_same_v<decltype(PrintPickup), ltl::sib::PrintPickupFn>);
static_assert(std::is_same_v<decltype(SetLTLData2), ltl::sib::SetLTLData2Fn>);
