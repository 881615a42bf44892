#include "ltl/framework/units.h"

#include "ltl/host/screens.h"

namespace ltl {

const ReferenceFileSpec& unitSpec() {
  static const ReferenceFileSpec s{
      "Units Setup File",
      "",
      "VXRLTL79",
      10,
      60,
      true,
      q32::FieldLookup{401, "Route Search", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                       "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL79", 0}};
  return s;
}

PVvxrltl79Data::PVvxrltl79Data()
    : PVData([] {
        static const auto f = ReferenceFileDlg::fields(unitSpec());
        return std::cref(f);
      }()) {}

PVvxrltl79Dlg::PVvxrltl79Dlg(os::Hwnd parent)
    : ReferenceFileDlg(parent, unitSpec(), std::make_unique<PVvxrltl79Data>()) {}

LTL_REGISTER_SCREEN(PVvxrltl79Dlg);

}  // namespace ltl
