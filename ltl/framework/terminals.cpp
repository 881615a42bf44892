/*
 * Builds the terminal file screen over table VXRLTL87 from a field table, a record definition with
 * find and lookups, and a dialog template, all tied together by PVvxrltl87Dlg. The lease type is
 * held in TERMTYPE but edited through two radios, and beforeStore and afterShow translate between
 * them. Lease amount and frequency are shown only to users of level 9 or above. setupScreen
 * decides this before its first afterShow; for other users, afterShow keeps the record's values in
 * members that beforeStore writes back. Leaving the vendor field fills the read-only vendor name
 * from the A/P file.
 */
#include "ltl/framework/terminals.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {
namespace {

using q32::FieldKind;

const std::vector<q32::Field>& terminalFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 3, "Reference"},
      {"NAME", 315, 80, "Name"},
      {"ARACCOUNT", 221, 10, "Dest Terminal Default AR Account"},
      {"TRANSFER", 159, 0, "Transfer Uncomleted Pickups", FieldKind::Check},
      {"ADDRESS1", 105, 30, "Address"},
      {"ADDRESS2", 316, 30, "Address 2"},
      {"CITY", 339, 30, "City"},
      {"STATE", 108, 3, "State"},
      {"ZIP", 109, 30, "Zip"},
      {"PHONE", 110, 15, "Phone"},
      {"FAX", 106, 15, "Fax"},
      {"CELLPHONE", 111, 15, "Cell Phone"},
      {"MANAGER", 112, 15, "Terminal Manager"},
      {"NUMDOORS", 113, 15, "Number of Doors"},
      {"OPHOURS", 114, 15, "Hours of Operation"},
      {"OPENDATE", 115, 10, "Date Terminal Opened", FieldKind::Date},
      {"MONDAY", 357, 0, "Monday", FieldKind::Check},
      {"TUESDAY", 358, 0, "Tuesday", FieldKind::Check},
      {"WEDNESDAY", 359, 0, "Wednesday", FieldKind::Check},
      {"THURSDAY", 360, 0, "Thursday", FieldKind::Check},
      {"FRIDAY", 120, 0, "Friday", FieldKind::Check},
      {"SATURDAY", 361, 0, "Saturday", FieldKind::Check},
      {"SUNDAY", 362, 0, "Sunday", FieldKind::Check},
      {"TERMTYPE", 129, 80, "Terminal Type"},
      {"EXPDATE", 127, 10, "Date Lease Expires", FieldKind::Date},
      {"VENDREF", 326, 10, "Vendor"},
      {"VENDNAME", 373, 30, "Vendor Name"},
      {"LEASEAMT", 130, 10, "Lease Amt"},
      {"PAYFREQ", 131, 10, "Frequency"},
  };
  return f;
}

q32::RecordScreenDef terminalDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL87";
  d.module = kViewModuleName;
  d.fields = terminalFields();
  q32::FieldLookup find = lookups::terminalFile(401);
  d.findTitle = "Terminal Search";
  d.findSpec = find.spec;
  d.findStatement = find.statement;
  // Adds a category lookup on the AR account field and a vendor lookup on the vendor field; the
  // find reuses the terminal file lookup's spec and statement.
  d.lookups = {lookups::categoryFile(221), lookups::vendors(326)};
  return d;
}

}  // namespace

const os::DialogTemplate& terminalTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Terminals")
      .heading("Set Up Origin And Destination Terminals")
      .row().edit(401, "Reference", 3).edit(315, "Name", 80)
      .row().edit(221, "Dest Terminal Default AR Account", 10).button(q32::lookupButtonId(221), "...")
            .check(159, "&Transfer Uncomleted Pickups")
      .row().edit(105, "Address", 30).edit(316, "", 30)
      .row().edit(339, "City", 30).edit(108, "State", 3).edit(109, "Zip", 30)
      .row().edit(110, "Phone", 15).edit(106, "Fax", 15).edit(111, "Cell Phone", 15)
      .row().edit(112, "Terminal Manager", 15).number(113, "Number of Doors", 15).edit(114, "Hours of Operation", 15)
      .row().date(115, "Date Terminal Opened")
      .row().group("Days Open")
            .check(357, "Mon").check(358, "Tue").check(359, "Wed").check(360, "Thu").check(120, "Fri")
            .check(361, "Sat").check(362, "Sun")
            .endGroup()
      .row().group("Lease")
            .radio(terminal::Leased, "Leased").radio(terminal::Owned, "Owned")
            .date(127, "Date Lease Expires")
            .row().edit(326, "Vendor", 10).button(q32::lookupButtonId(326), "...").edit(373, "", 30).readOnly()
            .row().edit(130, "Lease Amt", 10).edit(131, "Frequency", 10)
            .endGroup()
      .hiddenField(129, 80)
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl87Data::PVvxrltl87Data() : PVData(terminalFields()) {}

PVvxrltl87Dlg::PVvxrltl87Dlg(os::Hwnd parent)
    : MyWin(parent, terminalTemplate(), terminalDef(), std::make_unique<PVvxrltl87Data>()) {}

void PVvxrltl87Dlg::setupScreen() {
  os::setReadOnly(item(373), true);
  // Must be set before the afterShow call below, which reads it to decide whether to blank the
  // lease fields.
  leaseShown_ = VXRGetCurrentUserLevel(HWindow()) >= 9;
  for (int id : {130, 131}) os::showWindow(item(id), leaseShown_);
  afterShow();
}

bool PVvxrltl87Dlg::validateFields() {
  if (!numberField(113, "Number of Doors", -1)) return false;
  if (leaseShown_ && !numberField(130, "Lease Amt")) return false;
  // The trimmed category is written back so the stored text has no stray spaces; a blank category
  // is allowed and is not checked.
  std::string category(q32::trim(itemText(221)));
  setItemText(221, category);
  if (category.empty()) return true;
  auto found = exists("VXRAR59", "REFERENCE", category);
  // An empty result means the lookup itself failed, so validation stops without showing a message
  // here.
  if (!found) return false;
  if (!*found) return refuse(221, "Invalid A/R Category", "Invalid Data", os::Icon::Exclamation);
  return true;
}

void PVvxrltl87Dlg::beforeStore(q32::PVData& data) {
  // Any state other than Leased checked, including neither radio set, is stored as owned, O.
  data.set("TERMTYPE", os::isItemChecked(HWindow(), terminal::Leased) ? "L" : "O");
  // afterShow blanked the hidden fields, so the kept values are put back in their place.
  if (!leaseShown_) {
    data.set("LEASEAMT", leaseAmt_);
    data.set("PAYFREQ", payFreq_);
  }
}

void PVvxrltl87Dlg::afterShow() {
  const std::string& type = data().get("TERMTYPE");
  // A TERMTYPE other than L or O leaves both radios clear.
  os::checkItem(HWindow(), terminal::Leased, type == "L");
  os::checkItem(HWindow(), terminal::Owned, type == "O");
  // Kept on every show, so a save by a lower-level user writes back the values this record already
  // had.
  leaseAmt_ = data().get("LEASEAMT");
  payFreq_ = data().get("PAYFREQ");
  if (!leaseShown_) {
    setItemText(130, "");
    setItemText(131, "");
  }
}

bool PVvxrltl87Dlg::fieldLeft(int id) {
  if (id == 326) {
    std::string vendor(q32::trim(itemText(326)));
    setItemText(326, vendor);
    std::string name;
    if (!vendor.empty())
      if (auto* db = database().get())
        name = q32::getField(*db, "VXRAP50", "REFERENCE", vendor, "NAME").value_or("");
    // A blank vendor, no database, or no matching row in VXRAP50 all clear the name.
    setItemText(373, q32::trim(name));
  }
  return true;
}

LTL_REGISTER_SCREEN(PVvxrltl87Dlg);

}  // namespace ltl
