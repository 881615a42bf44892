/*
 * Defines the service type setup screen as a generic reference-file dialog over table VXRLTL28.
 * serviceTypeSpec is the one shared description of that table, and both the data object and the
 * dialog are built from it.
 */
#include "ltl/framework/servtypes.h"

#include "ltl/host/screens.h"

namespace ltl {

const ReferenceFileSpec& serviceTypeSpec() {
  // Find keeps the window title of the route lookup, over this table.
  static const ReferenceFileSpec s{
      "Service Types",
      "Set Up Service Types",
      "VXRLTL28",
      5,
      60,
      false,
      q32::FieldLookup{401, "Route Search", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                       "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL28", 0}};
  return s;
}

PVvxrltl28Data::PVvxrltl28Data()
    : PVData([] {
        // Built once from the spec and shared by reference with every PVvxrltl28Data, so all of
        // them use the same field list.
        static const auto f = ReferenceFileDlg::fields(serviceTypeSpec());
        return std::cref(f);
      }()) {}

PVvxrltl28Dlg::PVvxrltl28Dlg(os::Hwnd parent)
    : ReferenceFileDlg(parent, serviceTypeSpec(), std::make_unique<PVvxrltl28Data>()) {}

LTL_REGISTER_SCREEN(PVvxrltl28Dlg);

}  // namespace ltl
