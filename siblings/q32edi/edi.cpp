// libQ32EDI.so: the EDI module's payments screen.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"

using sib::CallRecord;

extern "C" int CreatePayments(os::Hwnd parent) {
  CallRecord r("Q32EDI.DLL", "CreatePayments");
  r.window(parent);
  sib::showNotIncluded(parent, "Payments", "the EDI module", "Q32EDI.DLL");
  return r.result(0, "not included");
}

static_assert(std::is_same_v<decltype(CreatePayments), ltl::sib::CreatePaymentsFn>);
