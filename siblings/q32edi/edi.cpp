// libQ32EDI.so: the EDI module's payments screen (see payments.h).
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/q32edi/payments.h"

using sib::CallRecord;

// Logs the call under Q32EDI.DLL with the parent window, then hands openPayments' result back
// through the call record.
extern "C" int CreatePayments(os::Hwnd parent) {
  CallRecord r("Q32EDI.DLL", "CreatePayments");
  r.window(parent);
  return r.result(sib::edi::openPayments(parent));
}

static_assert(std::is_same_v<decltype(CreatePayments), ltl::sib::CreatePaymentsFn>);
