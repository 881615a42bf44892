/*
 * Builds the customer statement options screen, a lined-file dialog keyed by customer over
 * VXRLTL30 that shows its statement lines from VXRLTL31 in a grid. Two checkboxes are not columns
 * bound to controls. Instead they map to the derived fields TRANTYPE and LTLFIELD: beforeStore
 * copies them into the record and afterShow copies them back onto the boxes. After each save the
 * dialog calls UpdateCustAR from a sibling module, but only when that function can be found.
 */
#include "ltl/framework/statcats.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"

namespace ltl {
namespace {

const std::vector<q32::Field>& statFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 10, "Customer"},
      {"TRANTYPE", 0, 1, "", q32::FieldKind::Derived},
      {"LTLFIELD", 0, 1, "", q32::FieldKind::Derived},
  };
  return f;
}

q32::RecordScreenDef statDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL30";
  d.module = kViewModuleName;
  d.fields = statFields();
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Customer";
  q32::FieldLookup customers = lookups::customerByReference(401);
  d.findTitle = "Customer File";
  d.findSpec = "REFERENCE,Customer,20,0";
  d.findStatement = "SELECT REFERENCE,STR(RECNO) FROM VXRLTL30";
  d.lookups = {customers};
  return d;
}

LinedFileSpec statSpec() {
  LinedFileSpec s;
  s.keyLabel = "Customer";
  s.ownerTable = "VXRAR50";
  s.invalidText = "Invalid Customer";
  s.nameId = statcat::Name;
  s.gridId = statcat::Lines;
  // Lines link to the customer through CUSTREF, and the three columns follow the grid's column
  // order: PO Ref, Statement Ref, Description.
  s.lines = q32::ChildRows{"VXRLTL31", "CUSTREF", {"POREF", "STATREF", "DESCRIPT"}};
  return s;
}

}  // namespace

const os::DialogTemplate& statCategoryTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Customer A/R Statemnt Options")
      .row().edit(401, "Customer", 10).button(q32::lookupButtonId(401), "...").edit(statcat::Name, "", 40).readOnly()
      .row().check(statcat::Invoice, "&Invoice Bills From Statement")
            .check(statcat::ConnPro, "Send &Connecting Line Pro As PO #")
      .row().grid(statcat::Lines, "Statement Lines",
                  {{"PO Ref", 120, false, false, 30}, {"Statement Ref", 120, false, false, 30},
                   {"Description", 240, false, false, 60}})
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVltl30Data::PVltl30Data() : PVData(statFields()) {}

PVltl30Dlg::PVltl30Dlg(os::Hwnd parent)
    : LinedFileDlg(parent, statCategoryTemplate(), statDef(), statSpec(), std::make_unique<PVltl30Data>()) {}

void PVltl30Dlg::beforeStore(q32::PVData& data) {
  // An unchecked box stores an empty string, not some other letter.
  data.set("TRANTYPE", os::isItemChecked(HWindow(), statcat::Invoice) ? "I" : "");
  data.set("LTLFIELD", os::isItemChecked(HWindow(), statcat::ConnPro) ? "C" : "");
}

void PVltl30Dlg::afterShow() {
  LinedFileDlg::afterShow();
  os::checkItem(HWindow(), statcat::Invoice, data().get("TRANTYPE") == "I");
  os::checkItem(HWindow(), statcat::ConnPro, data().get("LTLFIELD") == "C");
}

void PVltl30Dlg::afterSaved(const q32::PVData&) {
  // If the sibling module or its UpdateCustAR export is not found, the save still stands and
  // nothing more happens.
  if (auto* fn = siblingFunction<sib::UpdateCustARFn>(HWindow(), sib::kTrucking2, "UpdateCustAR"))
    fn(HWindow());
}

LTL_REGISTER_SCREEN(PVltl30Dlg);

}  // namespace ltl
