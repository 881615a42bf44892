/*
 * Defines the record screen for the VXRLTL98 zip service table and its dialog. One static field
 * list feeds both the screen definition and the data object. The definition adds the find list and
 * the vendor, route and terminal lookups. The dialog class overrides the base screen's hooks.
 * setupScreen opens a preset RECNO. validateFields checks vendor, zip, route and service time in
 * that order. beforeStore turns the Direct radio and the vendor file into the DIRECT and VENDNAME
 * columns, and afterShow turns DIRECT back into the radios. fieldLeft keeps the read-only vendor
 * name in step with the vendor typed.
 */
#include "ltl/rating/zipservice.h"

#include <algorithm>
#include <cstdlib>

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "os/controls.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {
namespace {

namespace zs = zipservice;
using q32::FieldKind;

// Built once and shared by zipDef and PVvxrltl98Data, so both bind the same columns to the same
// control ids. Each entry holds the column, the control id, the width, the label and, optionally,
// a kind. DIRECT has control id 0 and is Derived because no single control holds it: beforeStore
// writes it from the Direct radio, and afterShow reads it back into the Direct and Non-Direct
// pair.
const std::vector<q32::Field>& zipFields() {
  static const std::vector<q32::Field> f = {
      {"ZIPCODE", zs::Zip, 10, "Zip Code"},
      {"CITY", zs::City, 30, "City"},
      {"STATE", zs::State, 3, "State"},
      {"CARRIER", zs::Carrier, 10, "Carrier"},
      {"DELTERM", zs::DelTerm, 10, "Del Term"},
      {"SERVTIME", zs::ServTime, 10, "Service Time"},
      {"INTCODE", zs::IntCode, 10, "Internal Code"},
      {"VENDOR", zs::Vendor, 10, "Vendor"},
      {"VENDNAME", zs::VendorName, 50, "Vendor Name"},
      {"ROUTE", zs::Route, 5, "Route"},
      {"SERVDAYS", zs::ServDays, 5, "Service Days"},
      {"MONDAY", zs::Monday, 0, "Monday", FieldKind::Check},
      {"TUESDAY", zs::Tuesday, 0, "Tuesday", FieldKind::Check},
      {"WEDNESDAY", zs::Wednesday, 0, "Wednesday", FieldKind::Check},
      {"THURSDAY", zs::Thursday, 0, "Thursday", FieldKind::Check},
      {"FRIDAY", zs::Friday, 0, "Friday", FieldKind::Check},
      {"DIRECT", 0, 1, "Direct", FieldKind::Derived},
  };
  return f;
}

// The five day check boxes that afterShow ticks on a row not yet stored.
constexpr int kWeekdays[] = {zs::Monday, zs::Tuesday, zs::Wednesday, zs::Thursday, zs::Friday};

// The find statement ends with STR(RECNO), after the seven columns the find spec names. The three
// lookups match the three "..." buttons of zipServiceTemplate: vendor, route (VXRLTL24) and
// internal code.
q32::RecordScreenDef zipDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL98";
  d.module = kViewModuleName;
  d.fields = zipFields();
  d.numChange = true;
  d.keyColumn = "ZIPCODE";
  d.keyId = zs::Zip;
  d.keyLabel = "Zip Code";
  d.orderColumn = "ZIPCODE";
  d.form = q32::ValidationForm::Labelled;
  d.keyShowsRecord = false;
  d.findTitle = "Zip Code Service File";
  d.findSpec =
      "VENDOR,Vendor,15,0,VENDNAME,Name,30,0,CARRIER,Carrier,15,0,CITY,City,30,0,STATE,State,10,0,ZIPCODE,"
      "Zipcode,20,0,INTCODE,Int Code,30,0";
  d.findStatement = "SELECT VENDOR,VENDNAME,CARRIER,CITY,STATE,ZIPCODE,INTCODE,STR(RECNO) FROM VXRLTL98";
  q32::FieldLookup route{zs::Route, "Route File", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                         "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL24", 0};
  d.lookups = {lookups::vendors(zs::Vendor), route, lookups::terminalFile(zs::IntCode)};
  return d;
}

// Accepts an empty string, because all_of over nothing is true, so a blank service time passes.
// Only the digits 0-9 count: "12" passes, while "1.5" and "-3" fail. The nine-digit limit keeps
// any accepted value at or below 999999999, under 2^31.
bool wholeNumber(std::string_view text) {
  return text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Built once on first call and returned by reference. hiddenField carries the record's RECNO.
const os::DialogTemplate& zipServiceTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Zipcode Service File")
      .row().edit(zs::Zip, "Zip", 10).edit(zs::City, "City", 30).edit(zs::State, "State", 3)
      .row().edit(zs::Carrier, "Carrier", 10).edit(zs::DelTerm, "Del Term", 10)
            .edit(zs::IntCode, "Internal Code", 10).button(q32::lookupButtonId(zs::IntCode), "...")
      .row().edit(zs::ServTime, "Service Time", 10).edit(zs::ServDays, "Service Days", 5)
      .row().edit(zs::Vendor, "Vendor", 10).button(q32::lookupButtonId(zs::Vendor), "...")
            .edit(zs::VendorName, "", 50).readOnly()
      .row().edit(zs::Route, "Route", 5).button(q32::lookupButtonId(zs::Route), "...")
      .row().group("Days Served")
            .check(zs::Monday, "Monday").check(zs::Tuesday, "Tuesday").check(zs::Wednesday, "Wednesday")
            .check(zs::Thursday, "Thursday").check(zs::Friday, "Friday")
            .endGroup()
      .row().radio(zs::Direct, "Direct").radio(zs::NonDirect, "Non-Direct")
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

// The data object uses the same field list as the screen definition.
PVvxrltl98Data::PVvxrltl98Data() : PVData(zipFields()) {}

// Registered under ScreenKind::ZipService as soon as it is constructed.
PVvxrltl98Dlg::PVvxrltl98Dlg(os::Hwnd parent)
    : MyWin(parent, zipServiceTemplate(), zipDef(), std::make_unique<PVvxrltl98Data>()) {
  registerScreen(ScreenKind::ZipService, this);
}

// The vendor name shows what the vendor file holds and is never typed.
void PVvxrltl98Dlg::setupScreen() {
  os::setReadOnly(item(zs::VendorName), true);
  // Opened on a record (CreateZipcodeService2): the key preset holds its RECNO.
  std::string preset(q32::trim(state().keyPreset.view()));
  if (!preset.empty()) {
    char* end = nullptr;
    // The preset opens a record only if all of it parses as a number and the number is at least 1.
    // For example, "42" shows record 42, while "42x", "0" or a blank preset leave the screen
    // empty.
    double recno = std::strtod(preset.c_str(), &end);
    if (end && *end == '\0' && recno >= 1) ShowRecord(recno);
  }
}

// The checks run in this order, and the first failure stops them: first the required vendor, then
// the zip, then the vendor's existence in VXRAP50, then the optional route, then the service time.
bool PVvxrltl98Dlg::validateFields() {
  if (!required(zs::Vendor, "Vendor ") || !required(zs::Zip, "Zip Code ")) return false;
  auto vendor = exists("VXRAP50", "REFERENCE", itemText(zs::Vendor));
  // exists gives no value when the lookup itself failed; the method then returns false without a
  // message of its own.
  if (!vendor) return false;
  if (!*vendor) return refuse(zs::Vendor, "Invalid Vendor", "Invalid Data", os::Icon::Exclamation);
  std::string route(q32::trim(itemText(zs::Route)));
  // The trimmed route is written back so that the stored value matches what was checked.
  setItemText(zs::Route, route);
  if (!route.empty()) {
    auto found = exists("VXRLTL24", "REFERENCE", route);
    if (!found) return false;
    if (!*found) return refuse(zs::Route, "Invalid Route", "Invalid Data", os::Icon::Exclamation);
  }
  // The delivery date counts this many working days: a whole number or nothing.
  std::string days(q32::trim(itemText(zs::ServTime)));
  setItemText(zs::ServTime, days);
  if (!wholeNumber(days))
    return refuse(zs::ServTime, "Service Time Must Be a Number", "Invalid Data", os::Icon::Exclamation);
  return true;
}

// Returns "" for an empty vendor, with no database, or when VXRAP50 has no row for the reference
// (value_or). Otherwise it returns the row's NAME, trimmed.
std::string PVvxrltl98Dlg::vendorName(const std::string& vendor) {
  if (vendor.empty() || !database()) return {};
  return std::string(
      q32::trim(q32::getField(*database(), "VXRAP50", "REFERENCE", vendor, "NAME").value_or("")));
}

void PVvxrltl98Dlg::beforeStore(q32::PVData& data) {
  // Only the Direct radio is read: "1" when it is checked, "0" otherwise, so Non-Direct needs no
  // check of its own.
  data.set("DIRECT", os::isItemChecked(HWindow(), zs::Direct) ? "1" : "0");
  // The name as the vendor file has it now, whether or not the vendor field was left.
  data.set("VENDNAME", vendorName(std::string(q32::trim(data.get("VENDOR")))));
}

void PVvxrltl98Dlg::afterShow() {
  // A new row gets the defaults below. A stored row's radios come only from DIRECT.
  if (!data().stored()) {
    // A new row is served every weekday, directly.
    for (int id : kWeekdays) os::checkItem(HWindow(), id, true);
    os::checkItem(HWindow(), zs::Direct, true);
    return;
  }
  // Only a DIRECT of exactly "1" after trimming counts as direct. Any other value, blank included,
  // shows Non-Direct.
  bool direct = q32::trim(data().get("DIRECT")) == "1";
  os::checkItem(HWindow(), zs::Direct, direct);
  os::checkItem(HWindow(), zs::NonDirect, !direct);
}

// Always returns true, so leaving a field is never refused here. Only the vendor field triggers
// work: its text is trimmed in place and its name is looked up again.
bool PVvxrltl98Dlg::fieldLeft(int id) {
  if (id == zs::Vendor) {
    std::string vendor(q32::trim(itemText(zs::Vendor)));
    setItemText(zs::Vendor, vendor);
    setItemText(zs::VendorName, vendorName(vendor));
  }
  return true;
}

LTL_REGISTER_SCREEN(PVvxrltl98Dlg);

}  // namespace ltl
