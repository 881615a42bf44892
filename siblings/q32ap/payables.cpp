// libQ32AP.so: the payables module's functions the LTL module calls.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/records.h"
#include "siblings/common/support.h"
#include "siblings/q32ap/apinvoice.h"

using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32AP.DLL";

// MAKEINVOICE header: "1", vendor, pickup date, vendor invoice, bill, account, department,
// location, two empty fields, due date.
constexpr size_t kHeaderFields = 11;

// Error numbers of SendDLLMessage.
constexpr int kUnknownCommand = 1;
constexpr int kBadHeader = 2;
constexpr int kBadDistribution = 3;

}  // namespace

extern "C" int ViewAPInvoiceReadOnly(os::Hwnd parent, const char* invoice) {
  CallRecord r(kModule, "ViewAPInvoiceReadOnly");
  r.window(parent).text(invoice);
  return r.result(sib::payables::openApInvoice(parent, sib::str(invoice)));
}

extern "C" int SendDLLMessage(os::Hwnd parent, const char* command, const char* header, char* errorText,
                              const char* distribution) {
  CallRecord r(kModule, "SendDLLMessage");
  r.window(parent).text(command).text(header).out("error text").text(distribution);
  auto answer = [&](int code, const std::string& text) {
    if (errorText) sib::copyOut(errorText, ltl::sib::kSendDLLMessageErrorSize, text);
    return r.result(code, text.empty() ? std::string() : "error text " + sib::quoted(text));
  };
  if (sib::str(command) != "MAKEINVOICE")
    return answer(kUnknownCommand, "Unknown command " + std::string(sib::str(command)));
  auto h = sib::splitRecord(sib::str(header));
  if (!h || h->size() < kHeaderFields || (*h)[1].empty())
    return answer(kBadHeader, "Invalid invoice header: vendor and eleven fields ended by 0x01 expected");
  auto d = sib::splitRecord(sib::str(distribution));
  if (!d || d->empty())
    return answer(kBadDistribution, "Invalid distribution: fields ended by 0x01 expected");
  r.note("invoice " + (*h)[3] + " of vendor " + (*h)[1] + " for bill " + (*h)[4]);
  return answer(0, "");
}

static_assert(std::is_same_v<decltype(ViewAPInvoiceReadOnly), ltl::sib::ViewAPInvoiceReadOnlyFn>);
static_assert(std::is_same_v<decltype(SendDLLMessage), ltl::sib::SendDLLMessageFn>);
