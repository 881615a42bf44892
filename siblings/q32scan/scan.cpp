// libQ32SCAN.so: the scanned-images window the LTL module opens for a freight bill.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/q32scan/window.h"

using sib::CallRecord;

extern "C" int CreateScanImageProc(os::Hwnd parent, const char* proNumber) {
  CallRecord r("Q32SCAN.DLL", "CreateScanImageProc");
  r.window(parent).text(proNumber);
  return r.result(sib::scan::openImages(parent, sib::str(proNumber)));
}

static_assert(std::is_same_v<decltype(CreateScanImageProc), ltl::sib::CreateScanImageProcFn>);
