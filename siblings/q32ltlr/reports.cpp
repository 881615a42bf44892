// libQ32LTLR.so: the LTL report module. Every report is recorded with what it would print (the
// values the Set... calls left for it) and answered as printed.
#include <mutex>
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"

using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32LTLR.DLL";

// What the Set... calls leave for the report that follows.
struct Pending {
  std::string billNumber;    // SetBillNumber -> DoInvoice
  std::string invoiceRecno;  // SetPrintOneInvoiceBuffer -> DoTRFreightBill1Report
  std::string throughDate;   // SetReportStart -> PostARConsolidated
};
std::mutex pendingMutex;
Pending pending;

std::string pendingValue(std::string Pending::*slot) {
  std::lock_guard lock(pendingMutex);
  return pending.*slot;
}

int setPending(const char* function, std::string Pending::*slot, const char* value) {
  CallRecord r(kModule, function);
  r.text(value);
  std::lock_guard lock(pendingMutex);
  pending.*slot = sib::str(value);
  return r.result(1);
}

int printed(CallRecord& r) {
  return r.result(1, "printed");
}

}  // namespace

extern "C" int SetBillNumber(const char* proNumber) {
  return setPending("SetBillNumber", &Pending::billNumber, proNumber);
}

extern "C" int DoInvoice(os::Hwnd parent) {
  CallRecord r(kModule, "DoInvoice");
  r.window(parent).note("bill " + sib::quoted(pendingValue(&Pending::billNumber)));
  return printed(r);
}

extern "C" int SetPrintOneInvoiceBuffer(const char* recno) {
  return setPending("SetPrintOneInvoiceBuffer", &Pending::invoiceRecno, recno);
}

extern "C" int DoTRFreightBill1Report(os::Hwnd parent) {
  CallRecord r(kModule, "DoTRFreightBill1Report");
  r.window(parent).note("bill RECNO " + sib::quoted(pendingValue(&Pending::invoiceRecno)));
  return printed(r);
}

extern "C" int RunQuoteReport(os::Hwnd parent, const char* quoteNumber) {
  CallRecord r(kModule, "RunQuoteReport");
  r.window(parent).text(quoteNumber);
  return printed(r);
}

extern "C" int RepPickupsReport(os::Hwnd parent, const char* filter) {
  CallRecord r(kModule, "RepPickupsReport");
  r.window(parent).text(filter);
  return printed(r);
}

extern "C" int DoManifestSearch(os::Hwnd parent, const char* criteria) {
  CallRecord r(kModule, "DoManifestSearch");
  r.window(parent).text(criteria);
  return printed(r);
}

extern "C" int DoManifestReport(os::Hwnd parent, const char* manifest) {
  CallRecord r(kModule, "DoManifestReport");
  r.window(parent).text(manifest);
  return printed(r);
}

extern "C" int DoMultiFBReport(os::Hwnd parent, const char* bills) {
  CallRecord r(kModule, "DoMultiFBReport");
  r.window(parent).text(bills);
  return printed(r);
}

extern "C" int CreateBatchBillsFromManifest(os::Hwnd parent, const char* manifest) {
  CallRecord r(kModule, "CreateBatchBillsFromManifest");
  r.window(parent).text(manifest);
  return printed(r);
}

extern "C" int DoPayAuthRep(os::Hwnd parent, const char* run) {
  CallRecord r(kModule, "DoPayAuthRep");
  r.window(parent).text(run);
  return printed(r);
}

extern "C" int SetReportStart(const char* throughDate) {
  return setPending("SetReportStart", &Pending::throughDate, throughDate);
}

extern "C" int PostARConsolidated(os::Hwnd parent) {
  CallRecord r(kModule, "PostARConsolidated");
  r.window(parent).note("through " + sib::quoted(pendingValue(&Pending::throughDate)));
  return r.result(1, "nothing posted: consolidated posting is not part of this installation");
}

extern "C" int DoARTransferReport(os::Hwnd parent, const char* run, const char* title, const char* extra) {
  CallRecord r(kModule, "DoARTransferReport");
  r.window(parent).text(run).text(title).text(extra);
  return printed(r);
}

extern "C" int DoApTransferReport(os::Hwnd parent, const char* run, const char* title, const char* extra) {
  CallRecord r(kModule, "DoApTransferReport");
  r.window(parent).text(run).text(title).text(extra);
  return printed(r);
}

extern "C" int PrintPickup(os::Hwnd parent, double pickupRecno) {
  CallRecord r(kModule, "PrintPickup");
  r.window(parent).number(pickupRecno);
  return printed(r);
}

extern "C" int SetLTLData2(os::Hwnd parent, const char* startDate, const char* endDate, const char* driver,
                           const char* origin, const char* destination, const char* state) {
  CallRecord r(kModule, "SetLTLData2");
  r.window(parent).text(startDate).text(endDate).text(driver).text(origin).text(destination).text(state);
  return printed(r);
}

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
