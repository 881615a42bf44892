#include "ltl/framework/routes.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"

namespace ltl {
namespace {

const std::vector<q32::Field>& routeFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 5, "Reference"},
      {"DESCRIPT", 332, 60, "Description"},
  };
  return f;
}

q32::RecordScreenDef routeDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL24";
  d.module = kViewModuleName;
  d.fields = routeFields();
  q32::FieldLookup find = lookups::routeSearch(401);
  d.findTitle = find.title;
  d.findSpec = find.spec;
  d.findStatement = find.statement;
  return d;
}

}  // namespace

const os::DialogTemplate& routeTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Routes")
      .heading("Set Up Routes")
      .row().edit(401, "Reference", 5).edit(332, "Description", 60)
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl24Data::PVvxrltl24Data() : PVData(routeFields()) {}

PVvxrltl24Dlg::PVvxrltl24Dlg(os::Hwnd parent)
    : MyWin(parent, routeTemplate(), routeDef(), std::make_unique<PVvxrltl24Data>()) {}

LTL_REGISTER_SCREEN(PVvxrltl24Dlg);

}  // namespace ltl
