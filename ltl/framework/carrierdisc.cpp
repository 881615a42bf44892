/*
 * Shows the carrier A/P discount screen: a carrier record in VXRLTL32 keyed by its code, with its
 * discount lanes held as VXRLTL33 rows in a grid. LinedFileDlg does the work from two inputs: the
 * record definition (fields, find list, carrier lookup) and the LinedFileSpec. The spec names the
 * owner table VXRTR65, the invalid-carrier message, the read-only name control and the lane grid.
 * The screen itself adds only a numeric check on the Discount column.
 */
#include "ltl/framework/carrierdisc.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"

namespace ltl {
namespace {

const std::vector<q32::Field>& carrierFields() {
  static const std::vector<q32::Field> f = {{"REFERENCE", 401, 6, "Carrier"}};
  return f;
}

q32::RecordScreenDef carrierDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL32";
  d.module = kViewModuleName;
  d.fields = carrierFields();
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Carrier";
  d.findTitle = "Carriers";
  d.findSpec = "REFERENCE,Carrier,20,0";
  d.findStatement = "SELECT REFERENCE,STR(RECNO) FROM VXRLTL32";
  d.lookups = {lookups::carriers(401)};
  return d;
}

// Lane rows live in VXRLTL33 and are tied to the carrier by REFERENCE. Their columns follow the
// grid's column order: pickup zip, destination zip, discount.
LinedFileSpec carrierSpec() {
  LinedFileSpec s;
  s.keyLabel = "Carrier";
  s.ownerTable = "VXRTR65";
  s.invalidText = "Invalid Carrier";
  s.nameId = carrierdisc::Name;
  s.gridId = carrierdisc::Lanes;
  s.lines = q32::ChildRows{"VXRLTL33", "REFERENCE", {"PICKUPZIP", "DESTZIP", "DISCOUNT"}};
  return s;
}

}  // namespace

const os::DialogTemplate& carrierDiscountTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Carrier A/P Discount Rating")
      .row().edit(401, "Carrier", 6).button(q32::lookupButtonId(401), "...").edit(carrierdisc::Name, "", 40).readOnly()
      .row().grid(carrierdisc::Lanes, "Discounts",
                  {{"Pickup Zip", 100, false, false, 10}, {"Dest Zip", 100, false, false, 10},
                   {"Discount", 80, false, false, 10}})
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl32Data::PVvxrltl32Data() : PVData(carrierFields()) {}

PVvxrltl32Dlg::PVvxrltl32Dlg(os::Hwnd parent)
    : LinedFileDlg(parent, carrierDiscountTemplate(), carrierDef(), carrierSpec(),
                   std::make_unique<PVvxrltl32Data>()) {}

// Column index 2 is Discount, the third entry in the spec's line columns.
bool PVvxrltl32Dlg::validateFields() {
  // The rater reads a lane's discount as a number.
  return numberColumn(carrierdisc::Lanes, 2, "Discount");
}

LTL_REGISTER_SCREEN(PVvxrltl32Dlg);

}  // namespace ltl
