// The service type screen (launcher CreateServTypeFile): service types, table VXRLTL28; the
// configuration's default service type names one of them.
#pragma once

#include "ltl/framework/reference_file.h"

namespace ltl {

const ReferenceFileSpec& serviceTypeSpec();

class PVvxrltl28Data : public q32::PVData {
 public:
  PVvxrltl28Data();
};

class PVvxrltl28Dlg : public ReferenceFileDlg {
 public:
  explicit PVvxrltl28Dlg(os::Hwnd parent);
};

}  // namespace ltl
