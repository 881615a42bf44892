// libQ32SCAN.so: the scanned-images window the LTL module opens for a freight bill.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"

using sib::CallRecord;

extern "C" int CreateScanImageProc(os::Hwnd parent, const char* proNumber) {
  CallRecord r("Q32SCAN.DLL", "CreateScanImageProc");
  r.window(parent).text(proNumber);
  sib::showNotIncluded(parent, "Scanned Images", "the scanning module", "Q32SCAN.DLL");
  return r.result(0, "not included");
}

static_assert(std::is_same_v<decltype(CreateScanImageProc), ltl::sib::CreateScanImageProcFn>);
