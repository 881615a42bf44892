// libQ32LOG.so: the logistics module's functions the LTL module calls.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"

using sib::CallRecord;

namespace {
constexpr const char* kModule = "Q32LOG.DLL";
}

// Tells the logistics pickup screen the pro number made from its pickup; with no such screen
// here, being told is all there is to it.
extern "C" int UpdatePUScreenInvoice(const char* proNumber) {
  CallRecord r(kModule, "UpdatePUScreenInvoice");
  r.text(proNumber);
  return r.result(1);
}

extern "C" int ViewFreightBill(os::Hwnd parent, const char* recno) {
  CallRecord r(kModule, "ViewFreightBill");
  r.window(parent).text(recno);
  sib::showNotIncluded(parent, "Logistics Freight Bill", "the logistics module", kModule);
  return r.result(0, "not included");
}

static_assert(std::is_same_v<decltype(UpdatePUScreenInvoice), ltl::sib::UpdatePUScreenInvoiceFn>);
static_assert(std::is_same_v<decltype(ViewFreightBill), ltl::sib::ViewFreightBillFn>);
