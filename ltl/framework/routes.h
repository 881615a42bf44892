// The route file screen (launcher CreateRouteFile): delivery routes, table VXRLTL24.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

const os::DialogTemplate& routeTemplate();

class PVvxrltl24Data : public q32::PVData {
 public:
  PVvxrltl24Data();
};

class PVvxrltl24Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl24Dlg(os::Hwnd parent);
};

}  // namespace ltl
