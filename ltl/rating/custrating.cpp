/*
 * Builds the customer class-rate screen: a field list and a dialog template, each made once and
 * kept, a record definition for VXRLTL70 with a customer find, and the table kind naming its lane,
 * fuel, history and comment tables. PVvxrltl70Dlg hands these to RateTableDlg and overrides its
 * hooks. setupScreen fills the tariff list before the base setup, and afterShow fills blank class
 * cells and selects the stored tariff. validateFields trims and checks each rate-as entry before
 * the base checks, and beforeStore writes each blank rate-as as the class itself. The field list,
 * template and hooks all expect class i to sit at id rt::FirstClass + i, in the order of
 * freightClasses().
 */
#include "ltl/rating/custrating.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/text.h"

namespace ltl {

namespace rt = ratetable;
using q32::FieldKind;

namespace {

// The list is built on the first call and shared afterwards; both classRateDef and PVvxrltl70Data
// take their fields from it, so a change here changes the record and the screen together.
const std::vector<q32::Field>& classRateFields() {
  static const std::vector<q32::Field> f = [] {
    std::vector<q32::Field> v = {{"REFERENCE", rt::Customer, 10, "Customer"}, {"NAME", rt::Name, 80, "Name"}};
    const auto& classes = freightClasses();
    for (size_t i = 0; i < classes.size(); ++i) {
      // The first and last class take four characters, as the rate-as entries need no more.
      int limit = i == 0 || i + 1 == classes.size() ? 4 : 10;
      // Class i takes id rt::FirstClass + i and column classColumn(classes[i]); for example, i = 0
      // and the last class get limit 4, and every other class gets 10.
      v.push_back({classColumn(classes[i]), rt::FirstClass + static_cast<int>(i), limit, classes[i]});
    }
    v.push_back({"TARIFF", rt::Tariff, 80, "Tarriff", FieldKind::ListText});
    v.push_back({"GLOBDISC", rt::GlobDisc, 15, "Default Discount %"});
    v.push_back({"MINCHG", rt::MinChg, 15, "Default Minimun"});
    v.push_back({"MAXCHG", rt::MaxChg, 15, "Default Maximum"});
    // Check fields carry a length of 0, as they hold no typed text.
    v.push_back({"PAYFSC", rt::PayFsc, 0, "Use FSC Override", FieldKind::Check});
    v.push_back({"FSCMONTH", rt::FscMonth, 0, "Monthly Re-Indexing", FieldKind::Check});
    v.push_back({"REVDATE", rt::RevDate, 10, "Last Review Date", FieldKind::Date});
    return v;
  }();
  return f;
}

q32::RecordScreenDef classRateDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL70";
  d.module = kViewModuleName;
  d.fields = classRateFields();
  d.numChange = true;
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Customer";
  d.findTitle = "Customer Rating";
  d.findSpec = "REFERENCE,Ref,15,0,NAME,Name,30,0";
  // The third column gives the record number as text for the find list, beside the two columns
  // findSpec shows.
  d.findStatement = "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL70";
  d.lookups = {lookups::customerByReference(rt::Customer)};
  return d;
}

// The eleven lane columns are in the same order as the eleven columns of the Lanes grid in the
// template.
RateTableKind classRateKind() {
  return RateTableKind{false,
                       "VXRLTL70",
                       "VXRLTL71",
                       "VXRLTL72",
                       "VXRLTL74",
                       "VXRLTL73",
                       {"ORGPNT", "ORGZIP", "ORGST", "DESTPNT", "DESTZIP", "DESTST", "DISCOUNT", "MINCHG",
                        "MAXCHRG", "ORGSRCH", "DESTSRCH"}};
}

// This is the message shown when a rate-as entry fails validRateAs.
constexpr const char* kInvalidClass =
    "Valid Entries :\n50,55,60,65,70,77.5,\n85,92.5,100,110,125,\n150,175,200,250,300,\n400 and 500";

}  // namespace

const os::DialogTemplate& classRateTemplate() {
  using os::GridColumn;
  static const os::DialogTemplate t = [] {
    os::DialogTemplate d("Customer Rating");
    // clang-format off
    d.row().edit(rt::Customer, "Customer", 10).button(q32::lookupButtonId(rt::Customer), "...")
           .edit(rt::Name, "", 80).readOnly().widthChars(36)
     .row().combo(rt::Tariff, "Tarriff").widthChars(18).date(rt::RevDate, "Last Review Date")
           .edit(rt::GlobDisc, "Default Discount %", 15).widthChars(8)
           .edit(rt::MinChg, "Default Minimun", 15).widthChars(8)
           .edit(rt::MaxChg, "Default Maximum", 15).widthChars(8)
     .row().group("Class/Rate As");
    // clang-format on
    const auto& classes = freightClasses();
    for (size_t i = 0; i < classes.size(); ++i) {
      // A new row starts before every ninth class, so i = 9 opens the second row of the group.
      if (i && i % 9 == 0) d.row();
      // The length limit must match the one in classRateFields (4 for the first and last class, 10
      // for the rest), or the screen and the record would disagree.
      d.edit(rt::FirstClass + static_cast<int>(i), classes[i], i == 0 || i + 1 == classes.size() ? 4 : 10)
          .widthChars(4);
    }
    // clang-format off
    d.endGroup()
     .row().tabs(rt::Pages)
     .page("Rate &Lines")
     .row().group("Rate Line")
           .edit(rt::OrgPnt, "Orig Point", 15).widthChars(9).button(rt::OrgSource, "Cust File")
           .edit(rt::OrgZip, "Orig Zip", 15).widthChars(7).edit(rt::OrgSt, "Orig State", 15).widthChars(4)
           .edit(rt::DestPnt, "Dest Point", 15).widthChars(9).button(rt::DestSource, "Cust File")
           .edit(rt::DestZip, "Dest Zip", 15).widthChars(7).edit(rt::DestSt, "Dest State", 15).widthChars(4)
     .row().edit(rt::Discount, "Discount", 15).widthChars(7).edit(rt::LaneMin, "Min Charge", 15).widthChars(7)
           .edit(rt::LaneMax, "Max Charge", 15).widthChars(7)
           .button(rt::LaneAccept, kEditorAccept).button(rt::LaneDelete, "Delete").disable()
           .button(rt::RateLineInfo, "Rate Line Info")
     .endGroup()
     .row().grid(rt::Lanes, "Lanes",
                 {GridColumn{"Orig Point", 90, false, true, 15}, GridColumn{"Orig Zip", 70, false, true, 15},
                  GridColumn{"Orig State", 70, false, true, 15}, GridColumn{"Dest Point", 90, false, true, 15},
                  GridColumn{"Dest Zip", 70, false, true, 15}, GridColumn{"Dest State", 70, false, true, 15},
                  GridColumn{"Discount", 70, false, true, 15}, GridColumn{"Min Charge", 80, false, true, 15},
                  GridColumn{"Max Charge", 80, false, true, 15}, GridColumn{"OrgSrch", 0, true, true, 1},
                  GridColumn{"DestSrch", 0, true, true, 1}},
                 os::ctl::ReadOnly)
     .page("&Fuel Surcharge")
     .row().check(rt::PayFsc, "Use FSC Override").check(rt::FscMonth, "Monthly Re-Indexing")
     .row().edit(rt::Price, "Price && Up", 15).widthChars(7).edit(rt::Fsc, "FSC %", 15).widthChars(6)
           .edit(rt::TrFsc, "TR FSC%", 15).widthChars(6)
           .button(rt::FuelAccept, kEditorAccept).button(rt::FuelDelete, "Delete").disable()
     .row().grid(rt::FuelSteps, "Fuel Surcharge Steps",
                 {GridColumn{"Price & Up", 90, false, true, 15}, GridColumn{"FSC %", 70, false, true, 15},
                  GridColumn{"TR FSC%", 70, false, true, 15}},
                 os::ctl::ReadOnly)
     .page("&History")
     .row().grid(rt::History, "Rate Edits",
                 {GridColumn{"User", 120, false, true, 0}, GridColumn{"Date", 90, false, true, 0},
                  GridColumn{"Time", 60, false, true, 0}, GridColumn{"Action", 80, false, true, 0}},
                 os::ctl::ReadOnly)
     .endTabs()
     .hiddenField(q32::kRecnoId)
     .standardButtons(os::StandardButtons{"F&ind", "&Cancel", true});
    // clang-format on
    return d;
  }();
  return t;
}

PVvxrltl70Data::PVvxrltl70Data() : PVData(classRateFields()) {}

PVvxrltl70Dlg::PVvxrltl70Dlg(os::Hwnd parent)
    : RateTableDlg(parent, classRateTemplate(), classRateDef(), classRateKind(),
                   std::make_unique<PVvxrltl70Data>()) {}

// The list always starts with "MARS CURRENT", followed by one "MARS <year> <month>" per VXRLTL25
// row, newest first, with trailing blanks cut. With no database, only the first entry is listed. A
// failed prepare or execute is shown, and the entries read so far stay.
void PVvxrltl70Dlg::fillTariffs() {
  std::vector<std::string> entries = {"MARS CURRENT"};
  if (database()) {
    q32::Failure f;
    auto st = database()->prepare(
        "SELECT RATEYEAR,RATEMONTH,RECNO FROM VXRLTL25 ORDER BY RATEYEAR DESC,RATEMONTH DESC", f);
    if (st && st->execute({}, f))
      while (st->next())
        entries.push_back(_Fmt("MARS %s %s", std::string(q32::trimRight(st->text(0))).c_str(),
                               std::string(q32::trimRight(st->text(1))).c_str()));
    else
      showSqlFailure(f);
  }
  os::listSetItems(item(rt::Tariff), entries);
  os::listSelect(item(rt::Tariff), 0);
}

void PVvxrltl70Dlg::setupScreen() {
  // The tariff list is filled first, so it already holds the editions when the base setup runs.
  fillTariffs();
  RateTableDlg::setupScreen();
}

// A blank class cell gets the class's own name, meaning the class is rated as itself.
void PVvxrltl70Dlg::fillEmptyClasses() {
  const auto& classes = freightClasses();
  for (size_t i = 0; i < classes.size(); ++i) {
    int id = rt::FirstClass + static_cast<int>(i);
    if (q32::trim(itemText(id)).empty()) setItemText(id, classes[i]);
  }
}

void PVvxrltl70Dlg::afterShow() {
  RateTableDlg::afterShow();
  fillEmptyClasses();
  // The stored tariff edition is chosen; one no longer listed is kept rather than lost on the next
  // save.
  os::Hwnd list = item(rt::Tariff);
  std::string tariff(q32::trim(data().get("TARIFF")));
  // A new record, or one with no stored tariff, selects the first entry, or nothing when the list
  // is empty.
  if (tariff.empty() || !data().stored()) {
    os::listSelect(list, os::listCount(list) > 0 ? 0 : -1);
    return;
  }
  int at = os::listFind(list, tariff);
  if (at < 0) at = os::listAdd(list, tariff);
  os::listSelect(list, at);
}

// Each cell is trimmed and written back before it is checked, so the stored text carries no
// blanks. The first bad cell stops the check there, and the base checks do not run.
bool PVvxrltl70Dlg::validateFields() {
  const auto& classes = freightClasses();
  for (size_t i = 0; i < classes.size(); ++i) {
    int id = rt::FirstClass + static_cast<int>(i);
    std::string v(q32::trim(itemText(id)));
    setItemText(id, v);
    if (!validRateAs(v)) return refuse(id, kInvalidClass, "Invalid Class", os::Icon::Exclamation);
  }
  return RateTableDlg::validateFields();
}

// The screen cells and the record's columns are both filled, so a blank rate-as is stored as the
// class itself whichever of the two the base step took its values from.
void PVvxrltl70Dlg::beforeStore(q32::PVData& data) {
  RateTableDlg::beforeStore(data);
  fillEmptyClasses();
  for (const auto& c : freightClasses())
    if (q32::trim(data.get(classColumn(c))).empty()) data.set(classColumn(c), c);
}

// The table is looked up by REFERENCE. The result is false when there is no database or no
// matching row; a SQL failure is shown, and the result is then false as well.
bool PVvxrltl70Dlg::showStoredTable(const std::string& customer) {
  if (!database()) return false;
  q32::RecordSet rs(database(), table(), definition().fields);
  q32::Failure f;
  auto r = rs.find(q32::Sql("REFERENCE = ?").bind(customer), f);
  if (f.failed()) showSqlFailure(f);
  return r && ShowRecord(*r);
}

void PVvxrltl70Dlg::afterAccept() {
  // A stored table is read again (its new history row shows); a new one leaves the form empty for
  // the next customer.
  if (!wasNew()) ShowRecord(savedRecno());
}

LTL_REGISTER_SCREEN(PVvxrltl70Dlg);

}  // namespace ltl
