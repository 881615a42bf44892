/*
 * Runs two screens: a menu that opens payment entry, prints the open authorizations through the
 * report module, or posts them all; and an entry screen over VXRLTL94 records. Leaving the bill,
 * CL pro, BOL or pickup field searches the vendor's open charges and fills the screen from the
 * chosen match. Leaving the invoice field searches LTL bills by vendor invoice, and leaving pay
 * amount checks the variance. Saving validates vendor and bill, picks the vendor's open slot, then
 * stores LTLORLOG and POSTED. A grid lists unposted authorizations, newest first, and a
 * double-click shows one.
 */
#include "ltl/accounting/payauth_screen.h"

#include "ltl/host/config.h"
#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/lookup.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {
namespace {

namespace pa = payauth;

// Uses the connection's own database when there is one, else the default database; callers treat a
// null result as no database open.
std::shared_ptr<q32::Database> moduleDatabase() {
  auto db = q32::databaseFor(connectionInstance());
  return db ? db : q32::defaultDatabase();
}

// Field table shared by the record definition and the data object: column, control id, width and
// label. LTLORLOG and POSTED have no control (id 0) and are Derived; beforeStore sets them instead
// of reading the screen.
const std::vector<q32::Field>& authorizationFields() {
  static const std::vector<q32::Field> f = {
      {"VENDREF", pa::Vendor, 10, "Vendor"},
      {"VENDNAME", pa::VendorName, 40, ""},
      {"CLPRONUM", pa::ClPro, 15, "CL Pro #"},
      {"PICKUPNUM", pa::Pickup, 15, "Pickup #"},
      {"BOLNUM", pa::Bol, 10, "BOL #"},
      {"BILLNUMBER", pa::Bill, 10, "Freight Bill"},
      {"VENDINV", pa::Invoice, 16, "Invoice"},
      {"PROJAMT", pa::ProjAmt, 15, "Proj Amt"},
      {"VENDAMT", pa::VendAmt, 15, "Vend Amt"},
      {"PAYAMT", pa::PayAmt, 15, "Pay Amt"},
      {"DATEREC", pa::Date, 10, "Date", q32::FieldKind::Date},
      {"WHATVENDOR", pa::Slot, 2, ""},
      {"LTLORLOG", 0, 1, "", q32::FieldKind::Derived},
      {"POSTED", 0, 1, "", q32::FieldKind::Derived},
  };
  return f;
}

// Records are read from VXRLTL94, keyed by vendor reference and walked in RECNO order; the vendor
// field's lookup lists reference and name from VXRLTL29.
q32::RecordScreenDef authorizationDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL94";
  d.module = kViewModuleName;
  d.fields = authorizationFields();
  d.keyColumn = "VENDREF";
  d.keyId = pa::Vendor;
  d.keyLabel = "Vendor";
  d.orderColumn = "RECNO";
  d.form = q32::ValidationForm::Labelled;
  // A vendor has many authorizations: its reference never calls one up.
  d.keyShowsRecord = false;
  d.lookups = {q32::FieldLookup{pa::Vendor, "Vendors", "REFERENCE,Vendor,15,0,NAME,Name,40,0",
                                "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL29"}};
  return d;
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// The report module's function, or null with the report errors shown.
template <class Fn>
Fn* reportFunction(os::Hwnd owner, const char* name) {
  // The first message only reports that the load failed; the module handle is still looked up, and
  // only its absence returns null.
  if (!os::hostModuleHandle(owner, sib::kReports))
    os::messageBox(owner, "Unable to load DLL Q32LTLR.DLL", "Report Error", os::Buttons::Ok, os::Icon::Stop);
  os::ModuleHandle reports = os::getModuleHandle(sib::kReports);
  if (!reports) {
    os::messageBox(owner, "Q32LTLR.DLL is not currently installed. Please install DLL and retry.",
                   "Report Error", os::Buttons::Ok, os::Icon::Exclamation);
    return nullptr;
  }
  // Fn* is the export's pointer type; a missing export is reported and null is returned, so the
  // caller does nothing.
  auto* fn = os::getProc<Fn*>(reports, name);
  if (!fn)
    os::messageBox(owner, "Unable to find report in Q32LTLR.DLL", "Report Error", os::Buttons::Ok,
                   os::Icon::Exclamation);
  return fn;
}

}  // namespace

// ---- menu ---------------------------------------------------------------------------------------

const os::DialogTemplate& paymentMenuTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Freight Bill Payments")
      .row().button(pa::Enter, "&Enter Payment Authorization")
      .row().button(pa::Print, "&Print Payment Authorization")
      .row().button(pa::Post, "Po&st Payment Authorization")
      .row().button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrltl95Dlg::PVvxrltl95Dlg(os::Hwnd parent) : PVDialog(parent, paymentMenuTemplate()) {}

void PVvxrltl95Dlg::setupWindow() {
  q32::CenterDialog(HWindow());
}

std::intptr_t PVvxrltl95Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Only button clicks are handled; any other notification returns 0.
  if (code != os::notify::Clicked) return 0;
  if (id == pa::Enter) {
    CreateFreightBillPayments(HWindow());
    return 1;
  }
  if (id == pa::Print) {
    // Every open authorization.
    if (auto* fn = reportFunction<sib::DoPayAuthRepFn>(HWindow(), "DoPayAuthRep")) fn(HWindow(), "");
    return 1;
  }
  if (id == pa::Post) {
    // Posting needs a database; without one a message is shown and nothing is posted.
    auto db = moduleDatabase();
    if (!db) {
      os::messageBox(HWindow(), "No database is open.", "Error", os::Buttons::Ok, os::Icon::Stop);
      return 1;
    }
    // Messages go to boxes owned by the menu and progress to a window; the counts
    // PostPaymentAuthorizations returns are not used here.
    freight::BoxMessages messages(HWindow());
    accounting::WindowProgress progress("Posting Payment Authorizations", HWindow());
    accounting::PostPaymentAuthorizations(*db, progress, messages);
    return 1;
  }
  return 0;
}

LTL_REGISTER_SCREEN(PVvxrltl95Dlg);

// ---- entry screen -------------------------------------------------------------------------------

const os::DialogTemplate& paymentEntryTemplate() {
  // The ninth column, RECNO, has width 0 and the flag true; screenMessage reads its cell (index 8)
  // to find the record, and fillOpenGrid fills the columns in this order.
  std::vector<os::GridColumn> cols = {{"Vendor", 120}, {"Freight Bill", 80}, {"CL Pro#", 85},
                                      {"BOL #", 75},   {"Invoice", 90},      {"Proj Amt", 65},
                                      {"Pay Amt", 65}, {"Date", 80},         {"RECNO", 0, true}};
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Freight Bill Payment Authorization")
      .row().edit(pa::Vendor, "Vendor", 10).button(q32::lookupButtonId(pa::Vendor), "...")
            .edit(pa::VendorName, "", 40).readOnly()
            .radio(pa::Ltl, "LTL").radio(pa::Log, "Log")
      .row().edit(pa::Bill, "Freight Bill", 10).edit(pa::ClPro, "CL Pro #", 15)
            .edit(pa::Bol, "BOL #", 10).edit(pa::Pickup, "Pickup #", 15)
      .row().edit(pa::Invoice, "Invoice", 16).date(pa::Date, "Date")
      .row().edit(pa::ProjAmt, "Proj Amt", 15).readOnly().edit(pa::VendAmt, "Vend Amt", 15)
            .edit(pa::PayAmt, "Pay Amt", 15)
      .row().grid(pa::Open, "Open Payment Authorizations", cols, os::ctl::ReadOnly)
      .hiddenField(pa::Slot, 2)
      .hiddenField(q32::kRecnoId)
      .row().button(os::btn::Accept, "&Accept", os::ctl::DefaultButton).button(os::btn::New, "&New")
            .button(os::btn::Delete, "&Delete").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

PVvxrltl94Data::PVvxrltl94Data() : PVData(authorizationFields()) {}

PVvxrltl94Dlg::PVvxrltl94Dlg(os::Hwnd parent)
    : MyWin(parent, paymentEntryTemplate(), authorizationDef(), std::make_unique<PVvxrltl94Data>()) {}

// The Log radio button decides LTL versus logistics for searches, slot choice, bill validation and
// the stored LTLORLOG.
bool PVvxrltl94Dlg::logistics() const {
  return os::isItemChecked(HWindow(), pa::Log);
}

// Returns the allowed variance percent from PAYVAR of VXRLTL20 record RECNO 1, or empty when there
// is no database or no value.
std::string PVvxrltl94Dlg::payVariance() {
  if (!database()) return "";
  auto v = q32::getField(*database(), "VXRLTL20", "RECNO", "1", "PAYVAR");
  return v ? trimmed(*v) : "";
}

void PVvxrltl94Dlg::afterShow() {
  // A stored LTLORLOG of "1" checks Log; anything else, including a new record's empty value,
  // checks LTL.
  const bool log = data().get("LTLORLOG") == "1";
  os::checkItem(HWindow(), log ? pa::Log : pa::Ltl, true);
  fillOpenGrid();
}

void PVvxrltl94Dlg::fillOpenGrid() {
  os::Hwnd grid = item(pa::Open);
  os::gridClearRows(grid);
  if (!database()) return;
  q32::Failure f;
  // The database mutex is held from prepare through the last row read.
  std::lock_guard lock(database()->mutex());
  auto st = database()->prepare(
      "SELECT VENDNAME,BILLNUMBER,PROJAMT,PAYAMT,DATEREC,RECNO,VENDINV,CLPRONUM,BOLNUM FROM VXRLTL94 WHERE "
      "POSTED "
      "<> '1' ORDER BY RECNO DESC",
      f);
  if (!st || !st->execute({}, f)) {
    showSqlFailure(f);
    return;
  }
  while (st->next()) {
    auto t = [&](int c) { return trimmed(st->text(c)); };
    // The select's columns are reordered by index to match the grid: vendor name, bill, CL pro,
    // BOL, invoice, projected, pay, date, then RECNO last.
    os::gridAppendRow(grid, {t(0), t(1), t(7), t(8), t(6), t(2), t(3), t(4), t(5)});
  }
}

void PVvxrltl94Dlg::beforeStore(q32::PVData& d) {
  // LTLORLOG follows the radio button at store time. A new record's POSTED starts at "0", so the
  // grid's POSTED <> '1' lists it; an existing value is kept.
  d.set("LTLORLOG", logistics() ? "1" : "0");
  if (d.get("POSTED").empty()) d.set("POSTED", "0");
}

void PVvxrltl94Dlg::fill(const accounting::BillMatch& m) {
  setItemText(pa::Bill, m.bill);
  setItemText(pa::ClPro, m.clPro);
  setItemText(pa::Bol, m.shipNum);
  setItemText(pa::Pickup, m.pickupNum);
  setItemText(pa::Slot, m.slot);
  // Shows the amount with 2 decimals when it parses, e.g. "125.5" becomes "125.50"; otherwise
  // shows the raw text.
  auto amount = q32::Decimal::parse(m.amount, true);
  setItemText(pa::ProjAmt, amount ? amount->format(2) : m.amount);
  // Invoice and date are overwritten only when the match has them, so typed values stay when the
  // slot holds none yet.
  if (!m.invoice.empty()) setItemText(pa::Invoice, m.invoice);
  if (!trimmed(m.invDate).empty()) setItemText(pa::Date, trimmed(m.invDate));
  // Marking the record changed makes a later grid double-click offer to save it.
  markChanged();
}

bool PVvxrltl94Dlg::searchBy(int id) {
  using accounting::SearchKey;
  const std::string vendor = trimmed(itemText(pa::Vendor)), value = trimmed(itemText(id));
  // Nothing is searched until both the vendor and the left field have text. Every path returns
  // true, so leaving the field is never blocked.
  if (vendor.empty() || value.empty() || !database()) return true;
  // The control id picks the column; any other id, i.e. the bill field, searches by freight bill.
  const SearchKey key = id == pa::ClPro    ? SearchKey::ClPro
                        : id == pa::Bol    ? SearchKey::Bol
                        : id == pa::Pickup ? SearchKey::Pickup
                                           : SearchKey::FreightBill;
  q32::Failure f;
  auto matches = accounting::FindOpenBills(*database(), vendor, key, value, logistics(), f);
  if (!matches) {
    showSqlFailure(f);
    return true;
  }
  if (matches->empty()) {
    os::messageBox(HWindow(), "No Records Match", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return true;
  }
  // A single match fills the screen at once; several go to a pick list.
  if (matches->size() == 1) {
    fill(matches->front());
    return true;
  }
  // Several matches are kept in LTLSRCH under a new search number, so SearchWin can list them
  // through MatchesStatement.
  const std::string search = accounting::KeepMatches(*database(), *matches, f);
  if (search.empty()) {
    showSqlFailure(f);
    return true;
  }
  // chosen starts as the typed value; SearchWin returns the picked row's number as a double.
  std::string chosen = value;
  double row = SearchWin(HWindow(), 0, chosen, accounting::kMatchesSpec, accounting::MatchesStatement(search),
                         "", "", accounting::kMatchesTitle);
  q32::Failure dropped;
  accounting::DropMatches(*database(), search, dropped);
  // Rows were numbered from 1 in match order, so row 3 picks (*matches)[2]; 0 or any out-of-range
  // number leaves the screen as it was.
  const long index = static_cast<long>(row) - 1;
  if (index >= 0 && index < static_cast<long>(matches->size())) fill((*matches)[static_cast<size_t>(index)]);
  return true;
}

bool PVvxrltl94Dlg::searchByInvoice() {
  const std::string vendor = trimmed(itemText(pa::Vendor)), invoice = trimmed(itemText(pa::Invoice));
  // Invoice search covers LTL bills only, so logistics screens skip it.
  if (vendor.empty() || invoice.empty() || logistics() || !database()) return true;
  q32::Failure f;
  auto matches = accounting::FindByVendorInvoice(*database(), vendor, invoice, f);
  if (!matches) {
    showSqlFailure(f);
    return true;
  }
  if (matches->empty()) return true;
  // Only the first match is used: when it is not ready for A/R the user is told and nothing is
  // filled.
  if (!matches->front().arReady) {
    os::messageBox(HWindow(), "Not A/R Ready", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return true;
  }
  fill(matches->front());
  return true;
}

bool PVvxrltl94Dlg::checkVariance() {
  auto pay = q32::Decimal::parse(trimmed(itemText(pa::PayAmt)), true);
  if (!pay) return true;  // blank or not a number: the save says so
  const q32::Money projected = q32::Decimal::numval(trimmed(itemText(pa::ProjAmt)));
  // When the check fails, the pay amount is cleared before refuse shows the message, so the user
  // must enter it again.
  if (accounting::WithinVariance(projected, *pay, q32::Decimal::numval(payVariance()))) return true;
  setItemText(pa::PayAmt, "");
  return refuse(pa::PayAmt, "Variance from Projected Amount Exceeds Limits", "Invalid Data",
                os::Icon::Exclamation);
}

bool PVvxrltl94Dlg::fieldLeft(int id) {
  switch (id) {
    case pa::Vendor: {
      const std::string ref = trimmed(itemText(pa::Vendor));
      // The trimmed reference is written back. The name is filled only when VXRLTL29 has that
      // reference, so an unknown one leaves the previous name.
      setItemText(pa::Vendor, ref);
      if (!ref.empty() && database())
        if (auto name = q32::getField(*database(), "VXRLTL29", "REFERENCE", ref, "NAME"))
          setItemText(pa::VendorName, trimmed(*name));
      return true;
    }
    case pa::Bill:
    case pa::ClPro:
    case pa::Bol:
    case pa::Pickup:
      return searchBy(id);
    case pa::Invoice:
      return searchByInvoice();
    case pa::PayAmt:
      return checkVariance();
    default:
      return true;
  }
}

// Choosing a vendor from the lookup runs the same handling as leaving the field, which fills the
// name.
void PVvxrltl94Dlg::lookedUp(int id, double) {
  if (id == pa::Vendor) fieldLeft(pa::Vendor);
}

bool PVvxrltl94Dlg::validateKey() {
  // Required fields are checked in this order, stopping at the first empty one.
  if (!required(pa::Vendor, "Vendor") || !required(pa::Bill, "Freight Bill") ||
      !required(pa::Invoice, "Invoice Number") || !required(pa::PayAmt, "Pay Amount") ||
      !required(pa::Date, "Date"))
    return false;
  // A nullopt from exists (the query failed) ends validation with false; false (no such row)
  // refuses at the field.
  auto vendor = exists("VXRLTL29", "REFERENCE", trimmed(itemText(pa::Vendor)));
  if (!vendor) return false;
  if (!*vendor) return refuse(pa::Vendor, "Invalid Vendor", "Invalid Data", os::Icon::Exclamation);
  // The bill is looked up in the logistics or the LTL bill table, following the radio button.
  auto bill = exists(logistics() ? "VXRLOG81" : "VXRLTL81", "BILLNUMBER", trimmed(itemText(pa::Bill)));
  if (!bill) return false;
  if (!*bill) return refuse(pa::Bill, "Invalid Freight Bill", "Tallowmere", os::Icon::Exclamation);
  return true;
}

bool PVvxrltl94Dlg::validateFields() {
  // Number checks come first, then the variance check. A blank pay amount passes both, so the
  // required check below is what catches it.
  if (!numberField(pa::ProjAmt, "Proj Amt") || !numberField(pa::VendAmt, "Vend Amt") ||
      !numberField(pa::PayAmt, "Pay Amt") || !checkVariance())
    return false;
  if (trimmed(itemText(pa::PayAmt)).empty()) return required(pa::PayAmt, "Pay Amount");
  if (logistics()) {
    // Logistics authorizations have no vendor slot; "0" marks them, as BillMatch does for a
    // logistics leg.
    setItemText(pa::Slot, "0");
    return true;
  }
  // The vendor's open slot on the bill: the one the search chose while it still holds the vendor,
  // else the first open slot that does.
  const std::string vendor = trimmed(itemText(pa::Vendor)), bill = trimmed(itemText(pa::Bill));
  q32::Failure f;
  std::lock_guard lock(database()->mutex());
  auto st = database()->prepare(
      "SELECT VENDREF1,VENDREF2,VENDREF3,VENDREF4,TRANSAP1,TRANSAP2,TRANSAP3,TRANSAP4 FROM VXRLTL81 WHERE "
      "BILLNUMBER "
      "= ?",
      f);
  q32::Value key(bill);
  if (!st || !st->execute(std::span<const q32::Value>(&key, 1), f)) {
    showSqlFailure(f);
    return false;
  }
  // A slot is open when its VENDREFn holds this vendor and its TRANSAPn is not "1". Example: the
  // vendor is in slots 2 and 4, slot 2 is transferred and the Slot field holds "2": first becomes
  // "4", chosenOpen stays false, and "4" is stored.
  std::string chosen = trimmed(itemText(pa::Slot)), first;
  bool chosenOpen = false;
  if (st->next())
    for (int n = 0; n < 4; ++n)
      if (trimmed(st->text(n)) == vendor && trimmed(st->text(n + 4)) != "1") {
        const std::string s = std::to_string(n + 1);
        if (first.empty()) first = s;
        if (s == chosen) chosenOpen = true;
      }
  if (!chosenOpen) chosen = first;
  // Refuses the save at the bill field when the vendor has no open slot or the bill has no row.
  if (chosen.empty())
    return refuse(pa::Bill, "Vendor Has No Open Charge On This Freight Bill", "Invalid Data",
                  os::Icon::Exclamation);
  setItemText(pa::Slot, chosen);
  return true;
}

std::intptr_t PVvxrltl94Dlg::screenMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) {
  if (msg != os::msg::GridDoubleClick) return 0;
  // lParam carries the grid event; only double-clicks on data rows (row >= 0) of the open grid are
  // taken.
  auto* e = reinterpret_cast<os::GridEvent*>(lParam);
  if (e->id != pa::Open || e->row < 0) return 0;
  // Reads RECNO from the hidden ninth column; a non-positive value is consumed by returning 1
  // without showing anything.
  const double recno = q32::Decimal::numval(os::gridCell(e->grid, e->row, 8)).toDouble();
  if (recno <= 0) return 1;
  // Unsaved edits are offered for saving first. Cancel, or Yes with a failed save, keeps the
  // current record; No discards the edits and shows the chosen record.
  if (changed()) {
    os::Answer a = os::messageBox(HWindow(), "Information has changed, Save Changes? ", "Changes",
                                  os::Buttons::YesNoCancel, os::Icon::Question);
    if (a == os::Answer::Cancel || (a == os::Answer::Yes && !Save())) return 1;
  }
  ShowRecord(recno);
  return 1;
}

LTL_REGISTER_SCREEN(PVvxrltl94Dlg);

}  // namespace ltl
