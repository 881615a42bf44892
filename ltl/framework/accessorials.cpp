/*
 * Defines the accessorial charge record screen over table VXRLTL84. The field list binds each
 * column to a control id and to the data object. The screen definition adds the find list and the
 * sales category lookup, and the template lays out the controls. The dialog overrides MyWin hooks
 * for key checks, field checks, the step before storing and the step after a record is shown. The
 * Flat/Rate radio pair has no column of its own: afterShow derives it from whether BILLRATE is
 * blank, and beforeStore blanks whichever amount was not chosen.
 */
#include "ltl/framework/accessorials.h"

#include <algorithm>
#include <cctype>

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/text.h"

namespace ltl {
namespace {

// Each entry gives a column, its control id, its width and its label. The same static list feeds
// both PVvxrltl84Data and the screen definition, so the two never disagree.
const std::vector<q32::Field>& accessorialFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 10, "Reference"},     {"DESCRIPT", 332, 40, "Description"},
      {"SALESACC", 133, 10, "Sales Category"}, {"FLATAMT", 101, 10, "Flat Amt"},
      {"BILLRATE", 102, 10, "Bill Rate"},      {"MINAMT", 104, 10, "Minimun Amt"},
      {"MAXAMT", 105, 10, "Maximum Amt"},
  };
  return f;
}

q32::RecordScreenDef accessorialDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL84";
  d.module = kViewModuleName;
  d.fields = accessorialFields();
  d.numChange = true;
  d.form = q32::ValidationForm::Labelled;
  d.findTitle = "Assessorial Charges";
  // The find columns come in groups of four values. The SELECT names the same columns in the same
  // order and ends with the record number.
  d.findSpec =
      "REFERENCE,Reference,15,0,DESCRIPT,Description,40,0,SALESACC,Sales Cat,15,0,FLATAMT,Flat Amt,15,0,"
      "BILLRATE,Rate,15,0,MINAMT,Min Amt,15,0,MAXAMT,Max Amt,15,0";
  d.findStatement =
      "SELECT REFERENCE,DESCRIPT,SALESACC,FLATAMT,BILLRATE,MINAMT,MAXAMT,STR(RECNO) FROM VXRLTL84";
  d.lookups = {lookups::categoryFile(133)};
  return d;
}

}  // namespace

const os::DialogTemplate& accessorialTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Assessorial Charges")
      .row().edit(401, "Reference", 10).edit(332, "Description", 40)
      .row().edit(133, "Sales Category", 10).button(q32::lookupButtonId(133), "...")
      .row().radio(accessorial::Flat, "Flat Billing Amount").radio(accessorial::Rate, "% Billing Rate")
      .row().edit(101, "Flat Amt", 10).edit(102, "Bill Rate", 10)
      .row().edit(104, "Minimun Amt", 10).edit(105, "Maximum Amt", 10)
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl84Data::PVvxrltl84Data() : PVData(accessorialFields()) {}

PVvxrltl84Dlg::PVvxrltl84Dlg(os::Hwnd parent)
    : MyWin(parent, accessorialTemplate(), accessorialDef(), std::make_unique<PVvxrltl84Data>()) {}

// The key must pass keyRequired, hold at least one letter and be unique, checked in that order.
// For example "123" is refused and "A12" goes on to the uniqueness check. The unsigned char
// parameter keeps isalpha defined for bytes above 127.
bool PVvxrltl84Dlg::validateKey() {
  if (!keyRequired()) return false;
  std::string key = itemText(401);
  if (std::none_of(key.begin(), key.end(), [](unsigned char c) { return std::isalpha(c); }))
    return refuse(401, "Reference Must Contain a Letter", "Assessorial Charge File", os::Icon::Exclamation);
  return keyUnique();
}

// Only the amount of the chosen billing kind is required. All four amounts must still pass the
// number check, whichever radio is set.
bool PVvxrltl84Dlg::validateFields() {
  if (os::isItemChecked(HWindow(), accessorial::Flat)) {
    if (!required(101, "Flat Amt")) return false;
  } else if (!required(102, "Bill Rate")) {
    return false;
  }
  return numberField(101, "Flat Amt") && numberField(102, "Bill Rate", -1) &&
         numberField(104, "Minimun Amt") && numberField(105, "Maximum Amt");
}

void PVvxrltl84Dlg::beforeStore(q32::PVData& data) {
  // An empty rate is what tells a flat charge from a percent, so only the chosen one is kept.
  if (os::isItemChecked(HWindow(), accessorial::Flat))
    data.set("BILLRATE", "");
  else
    data.set("FLATAMT", "");
}

// A blank BILLRATE after trimming selects Flat. For example "   " checks Flat and "5" checks Rate.
// This mirrors what beforeStore writes.
void PVvxrltl84Dlg::afterShow() {
  bool rate = !q32::trim(data().get("BILLRATE")).empty();
  os::checkItem(HWindow(), accessorial::Flat, !rate);
  os::checkItem(HWindow(), accessorial::Rate, rate);
}

LTL_REGISTER_SCREEN(PVvxrltl84Dlg);

}  // namespace ltl
