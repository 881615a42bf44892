/*
 * Builds the vendor defaults screen over table VXRLTL29. Its key must be a vendor already in the
 * A/P file VXRAP50 and must be unique in this table. Entry checks the numeric fields first. It
 * then requires a G/L account whose account, department and location together match a level 1 or M
 * row of VXRGEN1. Picking from the account search fills all three of those fields from the chosen
 * row, and leaving the key field fills the read-only vendor name.
 */
#include "ltl/framework/vendors.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {
namespace {

using q32::FieldKind;
namespace vd = vendor;

const std::vector<q32::Field>& vendorFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 8, "Vendor Ref"},
      {"NAME", vd::Name, 40, "Name"},
      {"REVENUE", 101, 10, "Revenue %"},
      {"CDRATE", 102, 10, "C/D Rate"},
      {"MINAMOUNT", 104, 10, "Minimum Amount"},
      {"MAXAMOUNT", 105, 10, "Maximum Amount"},
      {"INTVENDOR", 159, 0, "Interline Vendor", FieldKind::Check},
      {"ACCOUNT", vd::Account, 8, "G/L Account"},
      {"DEPT", vd::Dept, 3, "Dept"},
      {"LOC", vd::Loc, 3, "Loc"},
  };
  return f;
}

q32::RecordScreenDef vendorDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL29";
  d.module = kViewModuleName;
  d.fields = vendorFields();
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Vendor Ref";
  d.findTitle = "Vendor Trucking Information";
  d.findSpec = "REFERENCE,Vendor,15,0,NAME,Name,40,0";
  d.findStatement = "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL29";
  d.lookups = {lookups::vendors(401), lookups::accountSearch(vd::Account)};
  return d;
}

}  // namespace

const os::DialogTemplate& vendorDefaultsTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Vendor Defaults")
      .row().edit(401, "Vendor Ref", 8).button(q32::lookupButtonId(401), "...").edit(vd::Name, "", 40).readOnly()
      .row().edit(101, "Revenue %", 10).edit(102, "C/D Rate", 10).check(159, "Interline Vendor")
      .row().edit(104, "Minimum Amount", 10).edit(105, "Maximum Amount", 10)
      .row().group("Default A/P Exp Acc")
            .edit(vd::Account, "G/L Account", 8).button(q32::lookupButtonId(vd::Account), "...")
            .edit(vd::Dept, "Dept", 3).edit(vd::Loc, "Loc", 3)
            .endGroup()
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl29Data::PVvxrltl29Data() : PVData(vendorFields()) {}

PVvxrltl29Dlg::PVvxrltl29Dlg(os::Hwnd parent)
    : MyWin(parent, vendorDefaultsTemplate(), vendorDef(), std::make_unique<PVvxrltl29Data>()) {}

void PVvxrltl29Dlg::setupScreen() {
  os::setReadOnly(item(vd::Name), true);
}

bool PVvxrltl29Dlg::validateKey() {
  std::string ref(q32::trim(itemText(401)));
  setItemText(401, ref);
  // The trimmed key is written back first, so the checks and the stored key use the same text.
  if (ref.empty()) return refuse(401, "Vendor Reference is Required", "Missing Data", os::Icon::Exclamation);
  // The reference must be a vendor of the A/P file.
  auto found = exists("VXRAP50", "REFERENCE", ref);
  // An empty result means the lookup failed rather than found nothing, so validation stops without
  // showing a message here.
  if (!found) return false;
  if (!*found) return refuse(401, "Vendor Ref is Required", "Missing Data", os::Icon::Exclamation);
  // The key is checked for a duplicate in this table only after the vendor is known to exist.
  return keyUnique();
}

bool PVvxrltl29Dlg::validateFields() {
  if (!numberField(101, "Revenue %", -1) || !numberField(102, "C/D Rate", -1) ||
      !numberField(104, "Minimum Amount") || !numberField(105, "Maximum Amount"))
    return false;
  std::string account(q32::trim(itemText(vd::Account)));
  std::string dept(q32::trim(itemText(vd::Dept)));
  std::string loc(q32::trim(itemText(vd::Loc)));
  // Department and location may be blank, but they are still compared exactly as entered, so
  // blanks must match the row's values.
  if (account.empty())
    return refuse(vd::Account, "Posting Account is Required", "Missing Data", os::Icon::Exclamation);
  if (!database()) return false;
  q32::Failure f;
  auto st = database()->prepare(
      "SELECT RECNO FROM VXRGEN1 WHERE ACCOUNT = ? AND DEPT = ? AND LOCATION = ? AND (LEVEL = '1' OR LEVEL = "
      "'M')",
      f);
  std::vector<q32::Value> v{q32::Value(account), q32::Value(dept), q32::Value(loc)};
  // A failed prepare or execute shows the SQL failure and refuses the save.
  if (!st || !st->execute(v, f)) {
    showSqlFailure(f);
    return false;
  }
  // Only whether a row exists matters; its RECNO is never read.
  if (!st->next()) return refuse(vd::Account, "Invalid Account", "Invalid Data", os::Icon::Exclamation);
  return true;
}

bool PVvxrltl29Dlg::fieldLeft(int id) {
  if (id == 401) {
    std::string ref(q32::trim(itemText(401)));
    if (!ref.empty() && database())
      if (auto name = q32::getField(*database(), "VXRAP50", "REFERENCE", ref, "NAME"))
        setItemText(vd::Name, q32::trim(*name));
  }
  return true;
}

void PVvxrltl29Dlg::lookedUp(int id, double recno) {
  // Only the account search is handled here.
  if (id != vd::Account || !database()) return;
  q32::Failure f;
  auto st = database()->prepare("SELECT ACCOUNT,DEPT,LOCATION FROM VXRGEN1 WHERE RECNO = ?", f);
  // The lookup passes the record number back as a double, so it is turned into an integer key for
  // the query.
  q32::Value key(static_cast<long long>(recno));
  // If no row is found, the three fields are left unchanged.
  if (st && st->execute(std::span<const q32::Value>(&key, 1), f) && st->next()) {
    setItemText(vd::Account, q32::trim(st->text(0)));
    setItemText(vd::Dept, q32::trim(st->text(1)));
    setItemText(vd::Loc, q32::trim(st->text(2)));
  }
}

LTL_REGISTER_SCREEN(PVvxrltl29Dlg);

}  // namespace ltl
