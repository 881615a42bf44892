// The route file screen (launcher CreateRouteFile): delivery routes, table VXRLTL24.
#pragma once

#include "ltl/framework/reference_file.h"

namespace ltl {

const ReferenceFileSpec& routeSpec();

class PVvxrltl24Data : public q32::PVData {
 public:
  PVvxrltl24Data();
};

class PVvxrltl24Dlg : public ReferenceFileDlg {
 public:
  explicit PVvxrltl24Dlg(os::Hwnd parent);
};

}  // namespace ltl
