/*
 * Builds the recurring menu and the recurring template screen. The menu opens the template and
 * transfer screens through this module's own exports. The template screen edits one VXRLTL91 row
 * and its VXRLTL92 lines through the record-screen hooks: validateKey checks the references,
 * beforeWrite claims a number for AUTO, storeChildren writes the grid under that number, and
 * afterSaved shows the number that was taken. Consignee and shipper each carry a stop flag
 * (consStop_, shipStop_) that picks the stop file VXRTR59 or the customer file VXRAR50 for lookups
 * and checks; the flags are stored as S or C. exitForward_ is set from each field-exit message and
 * decides whether leaving a field that holds an unknown reference opens a search.
 */
#include "ltl/freight/recurring.h"

#include <string_view>

#include "ltl/framework/custstop.h"
#include "ltl/framework/lookups.h"
#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {

namespace rc = recurring;
using q32::Field;
using q32::FieldKind;

namespace {

// Copies the trimmed view into a string the caller can keep.
std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// Calls one of this module's own screen exports by name; the user is told when it is missing.
void openOwn(os::Hwnd caller, const char* exportName) {
  // A null result from siblingFunction skips the call, so a missing export opens nothing.
  if (auto* open = siblingFunction<sib::LauncherFn>(caller, sib::kSelf, exportName)) open(caller);
}

}  // namespace

// ---- the menu -----------------------------------------------------------------------------------

const os::DialogTemplate& recurringMenuTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Recurring Menu")
      .row().button(rc::MenuTemplates, "Recurring &Bills")
      .row().button(rc::MenuTransfer, "&Transfer Recurring Bills")
      .row().button(rc::MenuPrint, "&Print Recurring Bills")
      .row().button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrltl90Dlg::PVvxrltl90Dlg(os::Hwnd parent) : PVDialog(parent, recurringMenuTemplate()) {}

void PVvxrltl90Dlg::setupWindow() {
  q32::CenterDialog(HWindow());
}

// Only button clicks are handled. Returning 1 marks a command as consumed. Close (IdCancel) is not
// matched and returns 0, so it is not consumed here.
std::intptr_t PVvxrltl90Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case rc::MenuTemplates:
      openOwn(HWindow(), "CreateRecurringBills");
      return 1;
    case rc::MenuTransfer:
      openOwn(HWindow(), "CreateTransferRecurring");
      return 1;
    case rc::MenuPrint:
      // The Print choice only shows a note; no screen is opened.
      os::messageBox(HWindow(), "Option Not Avaiable Yet", "Note");
      return 1;
    default:
      return 0;
  }
}

LTL_REGISTER_SCREEN(PVvxrltl90Dlg);

// ---- the template screen ------------------------------------------------------------------------

namespace {

// Where a party field's name, address, city, state, zip, phone and fax follow it.
constexpr int kPartyFields = 8;

// Maps each VXRLTL91 column to its control id, width and label. Each fax id is its name id plus 7
// (ConName 121 + 7 = ConFax 128, ShipName 141 + 7 = ShipFax 148), so the eight party fields are
// consecutive ids. CONSRCH and SHIPSRCH have id 0 and no control: beforeStore sets them and
// afterShow reads them.
const std::vector<Field>& templateFields() {
  static const std::vector<Field> f = {
      {"BILLNUMBER", rc::Number, 15, "Bill Number"},
      {"TYPE", rc::Type, 10, "Type"},
      {"CONSIGNEE", rc::Consignee, 80, "Consignee"},
      {"CONNAME", rc::ConName, 30, "Name"},
      {"CONADD1", rc::ConName + 1, 30, "Address"},
      {"CONADD2", rc::ConName + 2, 30, ""},
      {"CONCITY", rc::ConName + 3, 20, "City"},
      {"CONSTATE", rc::ConName + 4, 2, "State"},
      {"CONZIP", rc::ConName + 5, 10, "Zip"},
      {"CONPHONE", rc::ConName + 6, 16, "Phone"},
      {"CONFAX", rc::ConFax, 16, "Fax"},
      {"CONSRCH", 0, 1, "", FieldKind::Derived},
      {"SHIPPER", rc::Shipper, 80, "Shipper"},
      {"SHIPNAME", rc::ShipName, 30, "Name"},
      {"SHIPADD1", rc::ShipName + 1, 30, "Address"},
      {"SHIPADD2", rc::ShipName + 2, 30, ""},
      {"SHIPCITY", rc::ShipName + 3, 20, "City"},
      {"SHIPSTATE", rc::ShipName + 4, 2, "State"},
      {"SHIPZIP", rc::ShipName + 5, 10, "Zip"},
      {"SHIPPHONE", rc::ShipName + 6, 16, "Phone"},
      {"SHIPFAX", rc::ShipFax, 16, "Fax"},
      {"SHIPSRCH", 0, 1, "", FieldKind::Derived},
      {"ORGTERM", rc::OrgTerm, 3, "Origin Terminal"},
      {"DESTTERM", rc::DestTerm, 3, "Destination Terminal"},
      {"ROUTE", rc::Route, 10, "Route"},
      {"MILES", rc::Miles, 6, "Miles"},
      {"BILLTO", rc::BillTo, 8, "Bill To"},
      {"BILLNAME", rc::BillName, 30, "Bill To Name"},
      {"BILLTYPE", rc::BillingType, 2, "Billing Type", FieldKind::ListIndex},
  };
  return f;
}

// The grid's seven columns map, in order, to these VXRLTL92 columns, so grid column gWeight 4 is
// WEIGHT and gAmount 6 is TOTAL. The lines are linked to the header by BILLNUMBER, and loading and
// storing both go through this object.
const q32::ChildRows& templateLines() {
  static const q32::ChildRows r{
      "VXRLTL92", "BILLNUMBER", {"PIECES", "HM", "DESCRIPT", "CLASS", "WEIGHT", "CWT", "TOTAL"}};
  return r;
}

// Describes the record to the framework: the table, the key and its label, the order used for
// stepping through records, the Find list with its column spec and the SELECT that fills it, and
// the lookup lists.
q32::RecordScreenDef templateDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL91";
  d.module = kViewModuleName;
  d.fields = templateFields();
  d.keyColumn = "BILLNUMBER";
  d.keyId = rc::Number;
  d.keyLabel = "Bill Number";
  d.orderColumn = "BILLNUMBER";
  d.form = q32::ValidationForm::Labelled;
  // A number typed on a new template is the new template's, to be refused when another has it;
  // stored templates are called up through Find, Next and Previous.
  d.keyShowsRecord = false;
  d.findTitle = "Freight Bills";
  d.findSpec = "BILLNUMBER,Bill Number,20,0,CONNAME,Consignee,30,0,SHIPNAME,Shipper,30,0";
  d.findStatement = "SELECT BILLNUMBER,CONNAME,SHIPNAME,STR(RECNO) FROM VXRLTL91";
  // The route lookup lists VXRLTL24, the same table validateKey checks a route against; the
  // terminal lookups and the bill-to lookup come from shared helpers.
  d.lookups = {lookups::terminalFile(rc::OrgTerm), lookups::terminalFile(rc::DestTerm),
               q32::FieldLookup{rc::Route, "Route File", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                                "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL24", 0},
               lookups::customerByReference(rc::BillTo)};
  // The lines name their template by number: they follow a renumbered template and go with it.
  d.keyedChildren = {{templateLines().table, templateLines().linkColumn}};
  return d;
}

// Empty and AUTO, after trimming, both mean the number has yet to be claimed. For example, " AUTO
// " counts as auto, but "AUTO1" is a typed number.
bool isAuto(std::string_view number) {
  number = q32::trim(number);
  return number.empty() || number == "AUTO";
}

}  // namespace

const os::DialogTemplate& recurringTemplateTemplate() {
  using os::GridColumn;
  using q32::lookupButtonId;
  // The template is built once, on the first call. The combo's items are freight::kBillTypes in
  // order, so a stored BILLTYPE index picks the same entry again.
  static const os::DialogTemplate t = [] {
    std::vector<std::string> billTypes(freight::kBillTypes.begin(), freight::kBillTypes.end());
    os::DialogTemplate d("Recurring Freight Bills");
    // clang-format off
    d.row().edit(rc::Number, "Bill Number", 15).edit(rc::Type, "Type", 10)
     .group("Consignee and Shipper")
       .row().edit(rc::Consignee, "Consignee", 80).widthChars(14).button(lookupButtonId(rc::Consignee), "...")
             .button(rc::ConFile, "Cus&t File")
             .edit(rc::ConName, "Name", 30).widthChars(26).edit(rc::ConName + 1, "Address", 30).widthChars(22)
             .edit(rc::ConName + 2, "", 30).widthChars(22)
       .row().edit(rc::ConName + 3, "City", 20).edit(rc::ConName + 4, "State", 2).edit(rc::ConName + 5, "Zip", 10)
             .edit(rc::ConName + 6, "Phone", 16).edit(rc::ConFax, "Fax", 16)
       .row().edit(rc::Shipper, "Shipper", 80).widthChars(14).button(lookupButtonId(rc::Shipper), "...")
             .button(rc::ShipFile, "Cust Fi&le")
             .edit(rc::ShipName, "Name", 30).widthChars(26).edit(rc::ShipName + 1, "Address", 30).widthChars(22)
             .edit(rc::ShipName + 2, "", 30).widthChars(22)
       .row().edit(rc::ShipName + 3, "City", 20).edit(rc::ShipName + 4, "State", 2).edit(rc::ShipName + 5, "Zip", 10)
             .edit(rc::ShipName + 6, "Phone", 16).edit(rc::ShipFax, "Fax", 16)
     .endGroup()
     .group("Billing")
       .row().edit(rc::OrgTerm, "Origin Terminal", 3).button(lookupButtonId(rc::OrgTerm), "...")
             .edit(rc::DestTerm, "Destination Terminal", 3).button(lookupButtonId(rc::DestTerm), "...")
             .edit(rc::Route, "Route", 10).button(lookupButtonId(rc::Route), "...")
             .edit(rc::Miles, "Miles", 6)
       .row().edit(rc::BillTo, "Bill To", 8).button(lookupButtonId(rc::BillTo), "...")
             .edit(rc::BillName, "Bill To Name", 30).widthChars(20)
             .combo(rc::BillingType, "Billing Type", billTypes).widthChars(14)
     .endGroup()
     .row().grid(rc::Lines, "Lines",
                 {GridColumn{"Pieces", 60, false, false, 10}, GridColumn{"HM", 30, false, false, 2},
                  GridColumn{"Description", 300, false, false, 60}, GridColumn{"Class", 60, false, false, 6},
                  GridColumn{"Wt(lbs)", 70, false, false, 10}, GridColumn{"Rate/CWT", 70, false, false, 10},
                  GridColumn{"Amount", 80, false, false, 12}})
     .hiddenField(q32::kRecnoId)
     .standardButtons();
    // clang-format on
    return d;
  }();
  return t;
}

PVvxrltl91Data::PVvxrltl91Data() : PVData(templateFields()) {}

PVvxrltl91Dlg::PVvxrltl91Dlg(os::Hwnd parent)
    : MyWin(parent, recurringTemplateTemplate(), templateDef(), std::make_unique<PVvxrltl91Data>()) {}

void PVvxrltl91Dlg::setupScreen() {
  // Bill To Name is filled only by billToLeft from the bill-to's file, so the clerk cannot type
  // it.
  os::setReadOnly(item(rc::BillName), true);
}

// Reads the column from row RECNO 1 of VXRLTL20. Only a value that trims to "1" means the stop
// file. No database, no value, or any other value gives false, which means the customer file.
bool PVvxrltl91Dlg::configuredStop(const char* column) {
  if (!database()) return false;
  auto v = q32::getField(*database(), "VXRLTL20", "RECNO", "1", column);
  return v && trimmed(*v) == "1";
}

void PVvxrltl91Dlg::setFileButtons() {
  // The captions name the file the reference is looked up in now. The access keys (t, l) stay the
  // same whichever file is chosen.
  setItemText(rc::ConFile, consStop_ ? "S&top File" : "Cus&t File");
  setItemText(rc::ShipFile, shipStop_ ? "Stop Fi&le" : "Cust Fi&le");
}

void PVvxrltl91Dlg::afterShow() {
  os::Hwnd grid = item(rc::Lines);
  // A new template gets AUTO as its number, the configured default files, the first billing type
  // if none is selected, and an empty grid with one entry row. A stored template takes its files
  // from the saved flags and loads its lines by BILLNUMBER.
  if (!data().stored()) {
    setItemText(rc::Number, "AUTO");
    consStop_ = configuredStop("CONSEARCH");
    shipStop_ = configuredStop("SHIPSEARCH");
    if (os::listSelection(item(rc::BillingType)) < 0) os::listSelect(item(rc::BillingType), 0);
    os::gridClearRows(grid);
    os::gridEnsureEntryRow(grid);
  } else {
    consStop_ = data().get("CONSRCH") == "S";
    shipStop_ = data().get("SHIPSRCH") == "S";
    q32::Failure f;
    // Without a database the grid is left as it is. A failed load is reported while the header
    // stays on screen.
    if (database() && !templateLines().load(*database(), grid, data().get("BILLNUMBER"), f))
      showSqlFailure(f);
  }
  setFileButtons();
}

// The reference is checked in the file its flag names. A nullopt from exists means the check could
// not be made.
std::optional<bool> PVvxrltl91Dlg::partyExists(bool consignee) {
  const bool stop = consignee ? consStop_ : shipStop_;
  return exists(stop ? "VXRTR59" : "VXRAR50", "REFERENCE", itemText(consignee ? rc::Consignee : rc::Shipper));
}

bool PVvxrltl91Dlg::validateKey() {
  // Parties first, then the number, then route, terminals and bill-to: the order the clerk is told in.
  for (bool consignee : {true, false}) {
    const int id = consignee ? rc::Consignee : rc::Shipper;
    setItemText(id, trimmed(itemText(id)));
    if (itemText(id).empty()) continue;
    auto found = partyExists(consignee);
    // A failed lookup stops validation without a refusal message of its own.
    if (!found) return false;
    if (!*found) return refuse(id, consignee ? "Invalid Consignee" : "Invalid Shipper", "Tallowmere");
  }
  setItemText(rc::Number, trimmed(itemText(rc::Number)));
  // Only a typed number is checked for uniqueness; an AUTO number is claimed later, in
  // beforeWrite.
  if (!isAuto(itemText(rc::Number)) && !keyUnique()) return false;
  // The route is required and must be in VXRLTL24. The terminals are optional, and each one is
  // checked in VXRLTL87 only when it is filled.
  if (!required(rc::Route, "Route")) return false;
  auto route = exists("VXRLTL24", "REFERENCE", itemText(rc::Route));
  if (!route) return false;
  if (!*route) return refuse(rc::Route, "Invalid Route", "Invalid Data", os::Icon::Exclamation);
  for (int id : {rc::OrgTerm, rc::DestTerm}) {
    setItemText(id, trimmed(itemText(id)));
    if (itemText(id).empty()) continue;
    auto term = exists("VXRLTL87", "REFERENCE", itemText(id));
    if (!term) return false;
    if (!*term) return refuse(id, "Invalid Terminal", "Invalid Data", os::Icon::Exclamation);
  }
  setItemText(rc::BillTo, trimmed(itemText(rc::BillTo)));
  if (!itemText(rc::BillTo).empty()) {
    // The bill-to carries no mark of its file: a customer or a stop will do.
    auto customer = exists("VXRAR50", "REFERENCE", itemText(rc::BillTo));
    if (!customer) return false;
    // The customer file is tried first, then the stop file. A reference that is only in VXRTR59
    // passes on the second query; one that is in neither file is refused.
    if (!*customer) {
      auto stop = exists("VXRTR59", "REFERENCE", itemText(rc::BillTo));
      if (!stop) return false;
      if (!*stop) return refuse(rc::BillTo, "Invalid Customer", "Invalid Data", os::Icon::Exclamation);
    }
  }
  return true;
}

bool PVvxrltl91Dlg::validateFields() {
  // Bills made from the template are rated from these: numbers only.
  return numberField(rc::Miles, "Miles", -1) && numberColumn(rc::Lines, rc::gPieces, "Pieces") &&
         numberColumn(rc::Lines, rc::gWeight, "Weight") && numberColumn(rc::Lines, rc::gRate, "Rate") &&
         numberColumn(rc::Lines, rc::gAmount, "Amount");
}

void PVvxrltl91Dlg::beforeStore(q32::PVData& d) {
  // Writes S for the stop file and C for the customer file. afterShow tests only for S, so any
  // other stored value reads as the customer file.
  d.set("CONSRCH", consStop_ ? "S" : "C");
  d.set("SHIPSRCH", shipStop_ ? "S" : "C");
}

// The number is claimed inside the save's transaction: a save that fails gives it back.
//
// The claim skips numbers a template already holds. An older form of this check read the memo
// numbers of VXRATW91 (MEMONUM), a table of another module that has nothing to do with templates:
// a number held there says nothing about whether a template may take it, while a template typed
// by hand with that number would have been missed and the save refused as a duplicate. What the
// check guards is the uniqueness of template numbers, so it reads the templates.
bool PVvxrltl91Dlg::beforeWrite(q32::Database& db, q32::PVData& d, q32::Failure& failure) {
  // Cleared first, so that a typed number or a failed claim leaves nothing for afterSaved to show.
  allocated_.clear();
  if (!isAuto(d.get("BILLNUMBER"))) return true;
  // Messages from the number claim appear in a message box over this screen.
  freight::BoxMessages messages(HWindow());
  auto number = freight::AllocateNumber(db, rc::kTemplateNumbers, messages, failure);
  // When no number is claimed the write fails, and failure carries the reason back to the save.
  if (!number) return false;
  // storeChildren reads BILLNUMBER from d after this step, so the lines are written under the
  // claimed number as well.
  d.set("BILLNUMBER", *number);
  allocated_ = *number;
  return true;
}

bool PVvxrltl91Dlg::storeChildren(q32::Database& db, const q32::PVData& d, q32::Failure& failure) {
  return templateLines().store(db, item(rc::Lines), d.get("BILLNUMBER"), failure);
}

void PVvxrltl91Dlg::afterSaved(const q32::PVData& d) {
  // A stored template renumbered from "AUTO" stays on screen: show what it took.
  if (d.stored() && !allocated_.empty()) setItemText(rc::Number, allocated_);
}

// Fills name, address, city, state and zip from the party's row, then phone and fax from its
// contact table, which is linked by the party's RECNO. An empty reference or a missing database
// changes nothing.
bool PVvxrltl91Dlg::partyLeft(bool consignee) {
  const int id = consignee ? rc::Consignee : rc::Shipper;
  const std::string ref = trimmed(itemText(id));
  setItemText(id, ref);
  if (ref.empty() || !database()) return true;
  const bool stop = consignee ? consStop_ : shipStop_;
  auto party =
      q32::Sql::format("SELECT RECNO,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM %s WHERE REFERENCE = ?",
                       q32::Ident(stop ? "VXRTR59" : "VXRAR50"))
          .bind(ref);
  q32::Failure f;
  auto st = database()->prepare(party.text(), f);
  // A query failure is shown and the reference is left as typed.
  if (!st || !st->execute(party.params(), f)) {
    showSqlFailure(f);
    return true;
  }
  // When the reference is not on file, a forward exit opens the search and returns its result. A
  // click elsewhere returns true and leaves the check to validateKey.
  if (!st->next()) return !exitForward_ || searchParty(consignee);
  std::vector<std::string> values;
  // Columns 1 to 6 are name through zip; trailing blanks are dropped.
  for (int i = 1; i < 7; ++i) values.emplace_back(q32::trimRight(st->text(i)));
  std::string recno = trimmed(st->text(0));
  // RECNO can come back with a decimal part. For example, "42.00" becomes "42" so it matches the
  // contact table's link column.
  if (auto dot = recno.find('.'); dot != std::string::npos) recno.resize(dot);
  st.reset();
  auto contact = stop ? q32::Sql("SELECT PHONE,FAX FROM VXRTR59A WHERE LINK = ?").bind(recno)
                      : q32::Sql("SELECT TELEPHONE,FAX FROM VXRAR57 WHERE CUSTLINK = ?").bind(recno);
  auto cs = database()->prepare(contact.text(), f);
  // When there is no contact row, or the query fails, phone and fax are left blank; the fill still
  // goes ahead.
  bool hasContact = cs && cs->execute(contact.params(), f) && cs->next();
  values.emplace_back(hasContact ? q32::trimRight(cs->text(0)) : "");
  values.emplace_back(hasContact ? q32::trimRight(cs->text(1)) : "");
  const int base = consignee ? rc::ConName : rc::ShipName;
  // values holds exactly eight entries, six from the party and two contacts. They are written to
  // base through base + 7, for example consignee ids 121 to 128.
  for (int i = 0; i < kPartyFields; ++i) setItemText(base + i, values[static_cast<size_t>(i)]);
  return true;
}

bool PVvxrltl91Dlg::searchParty(bool consignee) {
  const int id = consignee ? rc::Consignee : rc::Shipper;
  // Opens the combined customer and stop search, seeded with the typed text. Cancelling returns
  // focus to the field and returns false.
  auto pick = searchCustomersAndStops(HWindow(), itemText(id));
  if (!pick) {
    os::setFocus(item(id));
    return false;
  }
  setItemText(id, pick->reference);
  (consignee ? consStop_ : shipStop_) = pick->source == 'S';
  setFileButtons();
  // The record is marked changed because the file flag may have changed along with the text.
  markChanged();
  const bool forward = exitForward_;
  exitForward_ = false;  // the reference is one of the file now: no second search
  partyLeft(consignee);
  // The caller's exitForward_ is restored once the fill is done.
  exitForward_ = forward;
  return true;
}

bool PVvxrltl91Dlg::billToLeft() {
  // Looks the name up in VXRAR50 and then in VXRTR59, the same order validateKey uses, and the
  // first match fills Bill To Name. This always returns true; an unknown reference opens the
  // lookup only on a forward exit.
  const std::string ref = trimmed(itemText(rc::BillTo));
  setItemText(rc::BillTo, ref);
  if (ref.empty() || !database()) return true;
  for (const char* table : {"VXRAR50", "VXRTR59"}) {
    if (auto name = q32::getField(*database(), table, "REFERENCE", ref, "NAME")) {
      setItemText(rc::BillName, q32::trimRight(*name));
      return true;
    }
  }
  if (exitForward_) runLookup(rc::BillTo);
  return true;
}

bool PVvxrltl91Dlg::fieldLeft(int id) {
  // Only the three reference fields react to being left; every other field passes.
  switch (id) {
    case rc::Consignee:
      return partyLeft(true);
    case rc::Shipper:
      return partyLeft(false);
    case rc::BillTo:
      return billToLeft();
    default:
      return true;
  }
}

std::intptr_t PVvxrltl91Dlg::screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (msg == os::msg::FieldExit) {
    // Only moving on from a field offers a search for a reference not on file; clicking elsewhere
    // (Accept among others) leaves it to the checks at save.
    exitForward_ = reinterpret_cast<const os::FieldExit*>(lParam)->forward();
    return 0;
  }
  // F2 opens the search only on consignee or shipper; on any other control the key falls through
  // unhandled with 0.
  if (msg == os::msg::Key && static_cast<os::Key>(wParam) == os::Key::F2) {
    const int id = os::controlId(static_cast<os::Hwnd>(lParam));
    if (id == rc::Consignee || id == rc::Shipper) {
      searchParty(id == rc::Consignee);
      return 1;
    }
  }
  return 0;
}

std::intptr_t PVvxrltl91Dlg::screenCommand(int id, unsigned code) {
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case rc::ConFile:
    case rc::ShipFile: {
      // Flips that party's file, relabels the button, marks the record changed and puts focus back
      // on the reference. The reference is not checked again here.
      bool& stop = id == rc::ConFile ? consStop_ : shipStop_;
      stop = !stop;
      setFileButtons();
      markChanged();
      os::setFocus(item(id == rc::ConFile ? rc::Consignee : rc::Shipper));
      return 1;
    }
    // The "..." buttons of both parties open the same search as F2.
    case q32::lookupButtonId(rc::Consignee):
    case q32::lookupButtonId(rc::Shipper):
      searchParty(id == q32::lookupButtonId(rc::Consignee));
      return 1;
    default:
      return 0;
  }
}

LTL_REGISTER_SCREEN(PVvxrltl91Dlg);

}  // namespace ltl
