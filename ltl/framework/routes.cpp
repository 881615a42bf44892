/*
 * Sets up the route screen over VXRLTL24 from one static ReferenceFileSpec, shared by its data
 * class and its dialog.
 */
#include "ltl/framework/routes.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/screens.h"

namespace ltl {

const ReferenceFileSpec& routeSpec() {
  // The spec holds the title, heading, view, a 5-character reference and a 60-character
  // description, no numChange, and a Find bound to field 401.
  static const ReferenceFileSpec s{"Routes", "Set Up Routes",          "VXRLTL24", 5, 60,
                                   false,    lookups::routeSearch(401)};
  return s;
}

PVvxrltl24Data::PVvxrltl24Data()
    : PVData([] {
        // The field vector is built on the first construction and reused by every later one.
        static const auto f = ReferenceFileDlg::fields(routeSpec());
        return std::cref(f);
      }()) {}

PVvxrltl24Dlg::PVvxrltl24Dlg(os::Hwnd parent)
    : ReferenceFileDlg(parent, routeSpec(), std::make_unique<PVvxrltl24Data>()) {}

LTL_REGISTER_SCREEN(PVvxrltl24Dlg);

}  // namespace ltl
