// The units file screen (launcher CreateUnitFile, "Units Setup File"): the unit types customers
// are rated by, table VXRLTL79.
#pragma once

#include "ltl/framework/reference_file.h"

namespace ltl {

const ReferenceFileSpec& unitSpec();

class PVvxrltl79Data : public q32::PVData {
 public:
  PVvxrltl79Data();
};

class PVvxrltl79Dlg : public ReferenceFileDlg {
 public:
  explicit PVvxrltl79Dlg(os::Hwnd parent);
};

}  // namespace ltl
