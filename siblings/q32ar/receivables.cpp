// libQ32AR.so: the receivables module's functions the LTL module calls.
//
// An invoice arrives as a header record, detail records and a finish; the stand-in checks that
// the records are well formed and come in that order, and records each invoice it was given.
#include <mutex>
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/records.h"
#include "siblings/common/support.h"
#include "siblings/q32ar/custdisplay.h"

using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32AR.DLL";
constexpr size_t kMaxRecord = 1024;
constexpr size_t kHeaderFields = 29;  // fields 0 to 28
constexpr size_t kDetailFields = 16;  // fields 30 to 45

struct Invoice {
  bool open = false;
  std::string customer, number;
  int lines = 0;
};
std::mutex invoiceMutex;
Invoice invoice;

// The record's fields, or nullopt with the reason noted.
std::optional<std::vector<std::string>> fields(CallRecord& r, const char* record, size_t maxFields) {
  std::string_view text = sib::str(record);
  if (text.empty()) {
    r.note("empty record");
    return std::nullopt;
  }
  if (text.size() > kMaxRecord) {
    r.note("record longer than 1024 characters");
    return std::nullopt;
  }
  auto f = sib::splitRecord(text);
  if (!f)
    r.note("last field not ended by 0x01");
  else if (f->size() > maxFields)
    r.note("more than " + std::to_string(maxFields) + " fields");
  else
    return f;
  return std::nullopt;
}

}  // namespace

extern "C" int CreateCustomersDisplayLevel(os::Hwnd parent, const char* customer, int level) {
  CallRecord r(kModule, "CreateCustomersDisplayLevel");
  r.window(parent).text(customer).number(static_cast<long long>(level));
  return r.result(sib::receivables::openCustomerDisplay(parent, sib::str(customer)));
}

extern "C" int VXRARTransferInvoiceHeader(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceHeader");
  r.window(parent).text(record);
  auto f = fields(r, record, kHeaderFields);
  if (!f) return r.result(0);
  if (f->size() < 4 || (*f)[1].empty() || (*f)[3].empty())
    return r.note("no customer or invoice number").result(0);
  std::lock_guard lock(invoiceMutex);
  if (invoice.open) r.note("invoice " + invoice.number + " was never finished");
  invoice = Invoice{true, (*f)[1], (*f)[3], 0};
  return r.note("invoice " + invoice.number + " for " + invoice.customer).result(1);
}

extern "C" int VXRARTransferInvoiceDetail(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceDetail");
  r.window(parent).text(record);
  auto f = fields(r, record, kDetailFields);
  if (!f) return r.result(0);
  std::lock_guard lock(invoiceMutex);
  if (!invoice.open) return r.note("no invoice header before").result(0);
  ++invoice.lines;
  return r.note("line " + std::to_string(invoice.lines) + " of invoice " + invoice.number).result(1);
}

extern "C" int VXRARTransferInvoiceFinish(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceFinish");
  r.window(parent).text(record);
  std::lock_guard lock(invoiceMutex);
  if (!invoice.open) return r.note("no invoice header before").result(0);
  invoice.open = false;
  return r.note("invoice " + invoice.number + " with " + std::to_string(invoice.lines) + " lines").result(1);
}

static_assert(std::is_same_v<decltype(CreateCustomersDisplayLevel), ltl::sib::CreateCustomersDisplayLevelFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceHeader), ltl::sib::VXRARTransferInvoiceHeaderFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceDetail), ltl::sib::VXRARTransferInvoiceDetailFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceFinish), ltl::sib::VXRARTransferInvoiceFinishFn>);
