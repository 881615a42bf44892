/*
 * Runs the freight bill entry screen, a dialog whose controls are bound column by column to a
 * FreightBill and whose grids hold the bill's lines, PO numbers, manifests and edit log.
 * billFromScreen and billToScreen move a whole bill between record and controls through the
 * bindings table. Loading a bill refills the grids, the rating state and the protection of posted
 * fields. Every edit sets changed_, so New, Next, Previous and Close first offer to save. On
 * opening, the screen reads the configuration row, fills the service-type list, and then takes at
 * most one preset left by the entry point: a record to view, a pro number to enter, or a quote to
 * bill.
 */
#include "ltl/freight/billscreen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>

#include "ltl/framework/custstop.h"
#include "ltl/framework/lookups.h"
#include "ltl/freight/bill_record.h"
#include "ltl/freight/delivery_rules.h"
#include "ltl/freight/vendor_legs.h"
#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "ltl/quotes/quote_record.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/comment.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;
using freight::FreightBill;

namespace {

// Used both to start and kill the blink timer and to pick its messages out in dialogFunction.
constexpr unsigned kTimerId = 1;
// The screen whose "&Search" was pressed last: the search's choices go there rather than to a
// screen opened after it. Only compared, never followed.
const q32::WindowObject* g_searchedFrom = nullptr;
// Blink period of the Images caption, in milliseconds.
constexpr unsigned kTimerMs = 900;

// How a column's text maps to its control. Check stores "1" or "0", List stores the selected
// index, ServType stores the selected item's text, and Text, Date and Amount store the trimmed
// control text.
enum class Bound { Text, Date, Check, List, ServType, Amount };

struct Binding {
  const char* column;
  int id;
  Bound kind;
};

// Every column of VXRLTL81 that has a control. The others (TYPE, MANIFEST, USEPCMILER, DELCONF,
// PRINTED, FORM, the batch columns, CONSRCH and SHIPSRCH) are kept as the bill was read.
const std::vector<Binding>& bindings() {
  // Built once, on first use. The 36 vendor-leg bindings (four legs of nine fields each) are
  // appended after the fixed list.
  static const std::vector<Binding> b = [] {
    std::vector<Binding> v = {
        {"BILLNUMBER", ids::BillNumber, Bound::Text},
        {"QUOTENUM", ids::QuoteNum, Bound::Text},
        {"PICKUPNUM", ids::PickupNum, Bound::Text},
        {"PICKUPDATE", ids::PickupDate, Bound::Date},
        {"ENTRYDATE", ids::EntryDate, Bound::Date},
        {"ENTRYTIME", ids::EntryTime, Bound::Text},
        {"DELDATE", ids::DelDate, Bound::Date},
        {"DELTIME", ids::DelTime, Bound::Text},
        {"ESTDELDATE", ids::EstDelDate, Bound::Date},
        {"ESTDELTIME", ids::EstDelTime, Bound::Text},
        {"CLDATE", ids::ClDate, Bound::Date},
        {"BILLREP", ids::BillRep, Bound::Text},
        {"DRIVER", ids::Driver, Bound::Text},
        {"CONSIGNEE", ids::Consignee, Bound::Text},
        {"CONNAME", ids::ConName, Bound::Text},
        {"CONADD1", ids::ConAdd1, Bound::Text},
        {"CONADD2", ids::ConAdd2, Bound::Text},
        {"CONCITY", ids::ConCity, Bound::Text},
        {"CONSTATE", ids::ConState, Bound::Text},
        {"CONZIP", ids::ConZip, Bound::Text},
        {"CONPHONE", ids::ConPhone, Bound::Text},
        {"CONFAX", ids::ConFax, Bound::Text},
        {"SHIPPER", ids::Shipper, Bound::Text},
        {"SHIPNAME", ids::ShipName, Bound::Text},
        {"SHIPADD1", ids::ShipAdd1, Bound::Text},
        {"SHIPADD2", ids::ShipAdd2, Bound::Text},
        {"SHIPCITY", ids::ShipCity, Bound::Text},
        {"SHIPSTATE", ids::ShipState, Bound::Text},
        {"SHIPZIP", ids::ShipZip, Bound::Text},
        {"SHIPPHONE", ids::ShipPhone, Bound::Text},
        {"SHIPFAX", ids::ShipFax, Bound::Text},
        {"SHIPNUM", ids::ShipNum, Bound::Text},
        {"SCACODE1", ids::ScaCode, Bound::Text},
        {"CLPRONUM", ids::ClProNum, Bound::Text},
        {"TRAILER1", ids::Trailer, Bound::Text},
        {"ORGTERM", ids::OrgTerm, Bound::Text},
        {"DESTTERM", ids::DestTerm, Bound::Text},
        {"ROUTE", ids::Route, Bound::Text},
        {"MILES", ids::Miles, Bound::Text},
        {"SERVTYPE", ids::ServType, Bound::ServType},
        {"USEZIPCODE", ids::UseZipcode, Bound::Check},
        {"DELEXCCODE", ids::FailCode, Bound::Text},
        {"EXEPTIONS", ids::Exceptions, Bound::Check},
        {"REQAPP", ids::AppNeeded, Bound::Check},
        {"BILLTO", ids::BillTo, Bound::Text},
        {"BILLNAME", ids::BillName, Bound::Text},
        {"BILLTYPE", ids::BillingType, Bound::List},
        {"BTYPE", ids::InterlineRole, Bound::List},
        {"DISCOUNT", ids::Discount, Bound::Text},
        {"ORGAMT", ids::OrgAmt, Bound::Amount},
        {"DESTAMT", ids::DestAmt, Bound::Amount},
        {"ROUTING", ids::Routing, Bound::Text},
        {"PONUMBER", ids::CustGlAcc, Bound::Text},
        {"ARACCOUNT", ids::ArAccount, Bound::Text},
        {"BILLAMT", ids::BillAmt, Bound::Amount},
        {"INVAMT", ids::InvAmt, Bound::Amount},
        {"MESSAGE", ids::PalletMessage, Bound::Check},
        {"PPF", ids::Ppf, Bound::Check},
        {"CD", ids::Cd, Bound::Check},
        {"CODAMT", ids::CodAmt, Bound::Amount},
        {"CODTYPE", ids::CodType, Bound::List},
        {"CODFEE", ids::CodFee, Bound::Amount},
        {"ARREADY", ids::ArReady, Bound::Check},
        {"ARPOSTED", ids::ArPosted, Bound::Check},
        {"APREADY", ids::ApReady, Bound::Check},
        {"APPOSTED", ids::ApPosted, Bound::Check},
        {"STATEMENT", ids::Statement, Bound::Check},
        {"STATNUM", ids::StatNum, Bound::Text},
        {"STATPRNTED", ids::StatPrinted, Bound::Check},
        {"EDI210SENT", ids::Edi210Sent, Bound::Check},
        {"SKIPDR", ids::SkipDr, Bound::Check},
        {"PUSTATUS", ids::PuStatus, Bound::List},
        {"DELSTATUS", ids::DelStatus, Bound::List},
        {"ESTDELSTAT", ids::EstDelStatus, Bound::List},
        {"FBAUTO", ids::AutoRated, Bound::Check},
        {"FBQUOTE", ids::QuoteRated, Bound::Check},
        {"FBAUDIT", ids::AuditRequested, Bound::Check},
        {"FBRATE", ids::RateAudit, Bound::Check},
        {"FBREQ", ids::CreditRequested, Bound::Check},
        {"FBOVER", ids::OverCreditLimit, Bound::Check},
        {"FBHOLD", ids::PrintHold, Bound::Check},
    };
    static const char* const legColumns[][10] = {
        {"VENDREF1", "VENDNAME1", "ODTE1", "CD1", "RATE1", "AMOUNT1", "VENDINV1", "INVDATE1", "TRANSAP1"},
        {"VENDREF2", "VENDNAME2", "ODTE2", "CD2", "RATE2", "AMOUNT2", "VENDINV2", "INVDATE2", "TRANSAP2"},
        {"VENDREF3", "VENDNAME3", "ODTE3", "CD3", "RATE3", "AMOUNT3", "VENDINV3", "INVDATE3", "TRANSAP3"},
        {"VENDREF4", "VENDNAME4", "ODTE4", "CD4", "RATE4", "AMOUNT4", "VENDINV4", "INVDATE4", "TRANSAP4"}};
    // Kind of each of a leg's nine fields, in the same order as a row of legColumns.
    const Bound legKinds[] = {Bound::Text,   Bound::Text, Bound::Text, Bound::Check, Bound::Text,
                              Bound::Amount, Bound::Text, Bound::Date, Bound::Check};
    for (int n = 1; n <= 4; ++n)
      for (int k = 0; k < 9; ++k) v.push_back({legColumns[n - 1][k], ids::legControl(n, k), legKinds[k]});
    return v;
  }();
  return b;
}

bool isFlag(std::string_view v) {
  // A column counts as checked only when its trimmed text is exactly "1"; "Y" or "true" reads as
  // unchecked.
  return q32::trim(v) == "1";
}

// A stored index that atoi cannot read, or that falls outside 0..count-1, selects the first entry.
// For example, "7" on a list of four gives 0, and so do "" and "x".
int indexOf(std::string_view stored, int count) {
  std::string s(q32::trim(stored));
  int i = s.empty() ? 0 : std::atoi(s.c_str());
  return i >= 0 && i < count ? i : 0;
}

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

}  // namespace

// The characters a pro number may hold: it is handed on to reports, EDI files and other modules.
std::string proNumberProblem(std::string_view pro) {
  // An empty result means pro is acceptable; an empty pro passes here and is left to the callers.
  // For example, "A-12" passes, while "A 12" fails on its space.
  if (pro.size() > 10) return "Freight Bill # can hold at most 10 characters";
  for (char c : pro)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
      return "Freight Bill # may hold only letters, digits and dashes";
  return {};
}

PVvxrltl85Dlg::PVvxrltl85Dlg(os::Hwnd parent)
    : PVvxrltl85Dlg(parent, billscreen::billScreenTemplate(), "PVvxrltl85Dlg", freight::currentGeneration()) {
}

PVvxrltl85Dlg::PVvxrltl85Dlg(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className,
                             const freight::ScreenGeneration& generation)
    : SQLViewDlg(parent, dialogTemplate, std::move(className)), generation_(generation) {
  // A billKind of 2 in the module state opens the screen in interline mode, in which clearToNew
  // fills a new bill from carry_.
  mode_ = state().billKind == 2 ? Mode::Interline : Mode::Normal;
}

PVvxrltl85Dlg::~PVvxrltl85Dlg() = default;

// ---- small helpers ------------------------------------------------------------------------------

os::Hwnd PVvxrltl85Dlg::item(int id) const {
  return os::findControl(controlRoot(), id);
}
void PVvxrltl85Dlg::setItemText(int id, std::string_view value) {
  os::setControlText(item(id), value);
}

std::string PVvxrltl85Dlg::text(int id) const {
  return os::controlText(item(id));
}
void PVvxrltl85Dlg::setText(int id, const std::string& value) {
  os::setControlText(item(id), value);
}
bool PVvxrltl85Dlg::checked(int id) const {
  return os::isChecked(item(id));
}
void PVvxrltl85Dlg::check(int id, bool on) {
  os::setChecked(item(id), on);
}
int PVvxrltl85Dlg::selection(int id) const {
  // A list without a selection (a negative index) reads as the first entry.
  return std::max(0, os::listSelection(item(id)));
}
void PVvxrltl85Dlg::select(int id, int index) {
  os::listSelect(item(id), index);
}

void PVvxrltl85Dlg::focusField(int id) {
  // Two layouts are handled: a control that records its own tab and page, and a control whose
  // owning dialog is a page window under a tab window. Either way its page is brought forward
  // before focusing.
  os::Hwnd c = item(id);
  if (os::Hwnd tab = os::controlTab(c)) {
    int page = os::controlPage(c);
    if (page >= 0 && os::tabCurrent(tab) != page) os::tabSelect(tab, page);
  }
  // A control on a page of a tab window (the bill spread over pages): that page comes forward.
  os::Hwnd pageWindow = os::ownerDialog(c);
  os::Hwnd tabWindow = os::parent(pageWindow);
  if (os::kind(tabWindow) == os::Kind::Tab)
    for (int i = 0; i < os::tabPageCount(tabWindow); ++i)
      if (os::tabPageWindow(tabWindow, i) == pageWindow && os::tabCurrent(tabWindow) != i)
        os::tabSelect(tabWindow, i);
  os::setFocus(c);
}

bool PVvxrltl85Dlg::refuse(int id, const std::string& message, const std::string& caption) {
  // Always returns false, so a validator can return refuse(...) directly; an id of 0 shows the
  // message without moving focus.
  os::messageBox(HWindow(), message, caption, os::Buttons::Ok, os::Icon::Exclamation);
  if (id) focusField(id);
  return false;
}

void PVvxrltl85Dlg::showFailure(const q32::Failure& f, const std::string& caption) {
  os::messageBox(HWindow(), f.text(), caption, os::Buttons::Ok, os::Icon::Exclamation);
}

std::optional<std::string> PVvxrltl85Dlg::readOne(const q32::Sql& sql) {
  // Nullopt covers three cases the callers do not tell apart: no connection, a failed statement
  // (shown to the user here), and no row. Otherwise it returns the first column of the first row,
  // trimmed.
  if (!db_) return std::nullopt;
  q32::Failure f;
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return std::nullopt;
  }
  if (!st->next()) return std::nullopt;
  return trimmed(st->text(0));
}

std::vector<std::string> PVvxrltl85Dlg::readRow(const q32::Sql& sql) {
  // Empty on no connection, on a failed statement (shown here) and on no row; callers pad it with
  // resize.
  std::vector<std::string> row;
  if (!db_) return row;
  q32::Failure f;
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return row;
  }
  if (st->next())
    for (int c = 0; c < st->columnCount(); ++c) row.push_back(trimmed(st->text(c)));
  return row;
}

std::optional<bool> PVvxrltl85Dlg::exists(const char* table, const char* column, const std::string& value) {
  if (!db_) return std::nullopt;
  q32::Failure f;
  // Table and column go in as quoted identifiers, the value as a bound parameter. Nullopt means
  // there is no connection or the read failed, and the failure has already been shown.
  q32::Sql sql = q32::Sql::format("SELECT RECNO FROM %s WHERE %s = ?", q32::Ident(table), q32::Ident(column))
                     .bind(value);
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return std::nullopt;
  }
  return st->next();
}

int PVvxrltl85Dlg::userLevel() {
  return VXRGetCurrentUserLevel(HWindow());
}

void PVvxrltl85Dlg::billFromScreen(FreightBill& b) const {
  // Writes every bound column from its control; columns without a control keep whatever b already
  // held.
  for (const Binding& x : bindings()) {
    switch (x.kind) {
      case Bound::Check:
        b.set(x.column, checked(x.id) ? "1" : "0");
        break;
      case Bound::List:
        b.set(x.column, std::to_string(selection(x.id)));
        break;
      case Bound::ServType: {
        os::Hwnd list = item(x.id);
        int sel = os::listSelection(list);
        // With no service type selected, an empty string is stored rather than an index.
        b.set(x.column, sel < 0 ? std::string() : os::listItem(list, sel));
        break;
      }
      default:
        b.set(x.column, trimmed(text(x.id)));
        break;
    }
  }
  // The search columns come from the file toggles, not from any control.
  b.CONSRCH = consStop_ ? "S" : "C";
  b.SHIPSRCH = shipStop_ ? "S" : "C";
}

void PVvxrltl85Dlg::billToScreen(const FreightBill& b) {
  for (const Binding& x : bindings()) {
    // A column the bill does not have shows as empty.
    const std::string v = b.get(x.column).value_or("");
    switch (x.kind) {
      case Bound::Check:
        check(x.id, isFlag(v));
        break;
      case Bound::List:
        // The list index is clamped by indexOf, so a bad stored value selects the first entry.
        select(x.id, indexOf(v, os::listCount(item(x.id))));
        break;
      case Bound::ServType: {
        os::Hwnd list = item(x.id);
        os::listSelect(list, os::listFind(list, trimmed(v)));
        break;
      }
      default:
        setText(x.id, trimmed(v));
        break;
    }
  }
  // The record-number field is blank for a bill not stored yet (RECNO 0).
  setText(q32::kRecnoId, b.RECNO > 0 ? std::to_string(b.RECNO) : std::string());
}

// ---- opening ------------------------------------------------------------------------------------

void PVvxrltl85Dlg::setupWindow() {
  connectView(kViewModuleName, "VXRLTL85");
  q32::setControlFont(item(ids::BillNumber), reportFont());
  readConfiguration();
  fillLists();
  // Runs after readConfiguration because clearToNew uses the configured A/R category and default
  // service type.
  clearToNew();
  // The screen opened last shows what the bill search chooses, unless one has asked for the search.
  // The earlier screens take the search's choice only when they asked for it.
  if (&generation_ == &freight::currentGeneration() &&
      (!currentScreen(ScreenKind::FreightBill) || currentScreen(ScreenKind::FreightBill) != g_searchedFrom))
    registerScreen(ScreenKind::FreightBill, this);

  // What the entry point left for this screen, read once here.
  ModuleState& s = state();
  char slot[26] = {};
  GetBillToTransferNumber(slot);  // handed over once; a later screen starts with an empty slot
  transferNumber_ = slot;
  if (!s.viewBillPreset.empty()) {
    // The view preset holds a record number as text. It is cleared before loading so it is used
    // once, and a value below 1 loads nothing.
    double recno = std::atof(std::string(s.viewBillPreset.view()).c_str());
    s.viewBillPreset.clear();
    if (recno >= 1) LoadBillRecno(static_cast<long long>(recno));
  } else if (!s.newBillPreset.empty()) {
    EnterProNumber(std::string(s.newBillPreset.view()));
  } else if (!s.quotePreset.empty()) {
    // A quote preset is cleared whether or not the quote loads; a load that fails with a statement
    // is shown, while a quote that is simply not found says nothing.
    const long long quote = freight::recnoOf(s.quotePreset.view());
    s.quotePreset.clear();
    quotes::BillFromQuote from;
    q32::Failure f;
    if (quote >= 1 && db_ && quotes::LoadBillFromQuote(*db_, quote, from, f)) {
      // What a new bill starts with where the quote has nothing to say.
      from.bill.ARACCOUNT = config_.arCategory;
      from.bill.SERVTYPE = config_.defaultServiceType;
      from.bill.USEZIPCODE = "1";
      fillNewBill(from.bill, from.lines, from.poNumbers);
      loadBillToRating(true);  // the quote's bill-to rates the new bill
      setText(ids::InvoiceAmt, from.invoiceAmount);
      markFromQuote(from.bill.QUOTENUM);
    } else if (f.failed()) {
      showFailure(f);
    }
  }

  afterOpen();

  // Only the top level may say a customer is over its credit limit.
  if (userLevel() < 9) os::enableWindow(item(ids::OverCreditLimit), false);

  // A failed timer costs only the blinking; the screen still opens after the warning.
  timer_ = os::setTimer(HWindow(), kTimerId, kTimerMs);
  if (!timer_)
    os::messageBox(HWindow(), "Out Of Timers \nPlease Close Some Windows And Try Again", "Tallowmere",
                   os::Buttons::Ok, os::Icon::Exclamation);
  // Focus moves to the pro number only when nothing in this screen already has it, for example
  // after a preset loaded a bill and focused Accept.
  if (os::focus() == 0 || !os::isDescendant(HWindow(), os::focus())) focusField(ids::BillNumber);
}

void PVvxrltl85Dlg::cleanupWindow() {
  // The timer is killed only when setTimer succeeded.
  if (timer_) os::killTimer(HWindow(), kTimerId);
}

void PVvxrltl85Dlg::readConfiguration() {
  // Reads configuration row 1. When the row is missing or the read fails, resize pads it with
  // empty strings, so every setting becomes empty or false.
  std::vector<std::string> c = readRow(q32::Sql(
      "SELECT CONSEARCH,SHIPSEARCH,CUSTCODE,RATEBILLS,ARCATAGORY,FUELSRCHG,FUELSRCH2,FSCBARRIER,SENDEMAIL,"
      "DEFSRVTYPE,CREDITTYPE,PASSLEV1 FROM VXRLTL20 WHERE RECNO = 1"));
  c.resize(12);
  config_.consStop = c[0] == "1";
  config_.shipStop = c[1] == "1";
  config_.custCode = c[2];
  config_.rateBills = c[3];
  config_.arCategory = c[4];
  config_.fuelSurcharge = c[5];
  config_.fuelSurcharge2 = c[6];
  config_.fscBarrier = c[7];
  config_.sendEmail = c[8];
  config_.defaultServiceType = c[9];
  config_.creditType = c[10];
  config_.passLevel = c[11];
  // The file toggles start from the configured defaults; loading a bill replaces them with the
  // bill's own CONSRCH and SHIPSRCH.
  consStop_ = config_.consStop;
  shipStop_ = config_.shipStop;
  setFileButtons();
  readRatingConfiguration();
}

void PVvxrltl85Dlg::fillLists() {
  std::vector<std::string> types;
  if (db_) {
    q32::Failure f;
    // Only REFERENCE is listed, sorted. A failed read is shown and leaves the list empty.
    auto st = db_->prepare("SELECT REFERENCE,DESCRIPT FROM VXRLTL28 ORDER BY REFERENCE", f);
    if (st && st->execute({}, f))
      while (st->next()) types.push_back(trimmed(st->text(0)));
    else
      showFailure(f);
  }
  os::listSetItems(item(ids::ServType), types);
}

void PVvxrltl85Dlg::setFileButtons() {
  // Each party's button names the file it is switched to.
  setItemText(ids::ConFile, consStop_ ? "Stop File" : "Cust File");
  setItemText(ids::ShipFile, shipStop_ ? "Stop File" : "Cust File");
}

// ---- a new bill ---------------------------------------------------------------------------------

void PVvxrltl85Dlg::clearToNew() {
  // Resets the record, the grids and the per-bill flags; the entry date defaults to today.
  data_ = PVvxrltl85Data();
  billToScreen(data_.bill);
  setText(ids::InvoiceAmt, "");
  for (int id :
       {ids::BillingType, ids::InterlineRole, ids::CodType, ids::PuStatus, ids::DelStatus, ids::EstDelStatus})
    select(id, 0);
  setText(ids::EstDelTime, "");
  check(ids::AppNeeded, false);

  // Every grid except the edit log gets an empty entry row to type into.
  os::Hwnd lines = item(ids::LinesGrid);
  os::gridClearRows(lines);
  os::gridEnsureEntryRow(lines);
  os::gridClearRows(item(ids::PoGrid));
  os::gridEnsureEntryRow(item(ids::PoGrid));
  os::gridClearRows(item(ids::ManifestGrid));
  os::gridEnsureEntryRow(item(ids::ManifestGrid));
  os::gridClearRows(item(ids::EditLogGrid));

  setText(ids::EntryDate, q32::Date::today().mdy());
  os::setReadOnly(item(ids::BillNumber), false);
  // In interline mode, fields kept in carry_ fill the new bill, its manifests included.
  if (mode_ == Mode::Interline && carry_.present) {
    setText(ids::BillTo, carry_.billTo);
    setText(ids::BillName, carry_.billName);
    setText(ids::BillRep, carry_.billRep);
    setText(ids::PickupDate, carry_.pickupDate);
    setText(ids::Trailer, carry_.trailer);
    setText(ids::ScaCode, carry_.scac);
    setText(ids::OrgTerm, carry_.orgTerm);
    select(ids::BillingType, carry_.billType);
    os::Hwnd grid = item(ids::ManifestGrid);
    os::gridClearRows(grid);
    for (const auto& m : carry_.manifests) os::gridAppendRow(grid, {m, ""});
    os::gridEnsureEntryRow(grid);
  }
  // Normal mode shows "AUTO" as the pro number; interline mode leaves the field blank for the
  // clerk.
  if (mode_ == Mode::Normal) setText(ids::BillNumber, "AUTO");

  changed_ = false;
  discountTyped_ = false;
  creditIssue_ = false;
  fromQuote_ = false;
  hasImages_ = false;
  ratingCtx_.lastTotal = q32::Money();
  // Rating starts over with the bill-to of the new bill (a carried-over one in interline mode).
  ratingCtx_.ratingType = rating::RatingType::Class;
  ratingCtx_.autoRated = ratingCtx_.fuelOverride = ratingCtx_.monthlyReindex = false;
  os::gridSetColumnReadOnly(lines, billscreen::line::Class, false);
  // A carried-over bill-to loads its rating settings straight away.
  if (!trimmed(text(ids::BillTo)).empty()) loadBillToRating(true);
  check(ids::Exceptions, false);
  setText(ids::ArAccount, config_.arCategory);
  check(ids::UseZipcode, true);
  // Rebill stays disabled until afterLoad enables it for a stored live bill.
  os::enableWindow(item(ids::Rebill), false);
  for (int id : {ids::Next, ids::Previous, ids::Delete}) os::enableWindow(item(id), true);
  os::Hwnd serv = item(ids::ServType);
  os::listSelect(serv, os::listFind(serv, config_.defaultServiceType));
  setItemText(ids::CodCaption, ids::kCodCaption);
  setItemText(ids::Images, "Ima&ges");
  protectByState();
  offerComments();
}

bool PVvxrltl85Dlg::NewBill() {
  if (!offerSave(false)) return false;
  clearToNew();
  focusField(ids::BillNumber);
  return true;
}

// "Information has changed, Save Changes? " before New and Close; "Changes have been made! Save
// changes?" before Next and Previous. False when the command is to stop.
bool PVvxrltl85Dlg::offerSave(bool nextOrPrevious) {
  // Nothing was edited, so no question is asked.
  if (!changed_) return true;
  os::Answer a = nextOrPrevious ? os::messageBox(HWindow(), "Changes have been made! Save changes?",
                                                 "Changed", os::Buttons::YesNoCancel, os::Icon::Question)
                                : os::messageBox(HWindow(), "Information has changed, Save Changes? ",
                                                 "Changes", os::Buttons::YesNoCancel);
  if (a == os::Answer::Cancel) return false;
  if (a == os::Answer::No) {
    changed_ = false;
    return true;
  }
  // Yes saves, and the command continues only when Accept succeeded and left nothing unsaved.
  return Accept() && !changed_;
}

bool PVvxrltl85Dlg::canClose() {
  return offerSave(false);
}

// ---- loading a bill -----------------------------------------------------------------------------

q32::Sql PVvxrltl85Dlg::onHeader(std::string_view statement) const {
  // Puts the header table of this screen's generation into the statement's %s, so the same lookups
  // run on live or history tables.
  return q32::Sql::format(statement, q32::Ident(generation_.tables.header));
}

bool PVvxrltl85Dlg::LoadBillRecno(long long recno) {
  if (!db_) return false;
  FreightBill b;
  q32::Failure f;
  if (!freight::LoadBillByRecno(*db_, recno, b, f, generation_.tables)) {
    // A bill that is not found returns false silently; only a failure carrying a statement text is
    // shown.
    if (f.failed() && !f.statement.empty()) showFailure(f);
    return false;
  }
  // The screen's data is replaced only after a successful read, so a failed load leaves the screen
  // on the previous bill.
  data_ = PVvxrltl85Data();
  data_.bill = b;
  billToScreen(b);
  setText(ids::InvoiceAmt, "");
  consStop_ = trimmed(b.CONSRCH) == "S";
  shipStop_ = trimmed(b.SHIPSRCH) == "S";
  afterLoad();
  // Cleared after the controls are filled, so change notifications raised while filling them do
  // not leave the fresh bill marked as edited.
  changed_ = false;
  discountTyped_ = false;
  return true;
}

void PVvxrltl85Dlg::afterLoad() {
  const FreightBill& b = data_.bill;
  // A stored bill's pro number cannot be changed here; only a new bill's field stays editable.
  os::setReadOnly(item(ids::BillNumber), b.RECNO >= 1);
  loadGrids();
  checkImages();
  setFileButtons();
  showCodCaption();
  loadBillToRating(false);  // the stored bill keeps its own "Auto Rated"
  billAmountCheck(false);
  if (generation_.amountQuestionOnLoad) offerStoredAmounts();
  // Rebills and negative bills are live bills: they are not made from the archive.
  os::enableWindow(item(ids::Rebill), b.RECNO >= 1 && !generation_.tables.history);
  protectByState();
  offerComments();
}

void PVvxrltl85Dlg::loadGrids() {
  const std::string pro = trimmed(data_.bill.BILLNUMBER);
  q32::Failure f;
  std::vector<freight::BillLine> lines;
  // A failed load is shown, and the grid is still rebuilt, with whatever rows were read.
  if (!freight::LoadLines(*db_, pro, lines, f, generation_.tables)) showFailure(f);
  linesToGrid(lines);

  std::vector<freight::PoNumberRow> pos;
  f.clear();
  if (!freight::LoadPoNumbers(*db_, pro, pos, f, generation_.tables)) showFailure(f);
  os::Hwnd po = item(ids::PoGrid);
  os::gridClearRows(po);
  // Each PO row keeps its RECNO in the second cell.
  for (const auto& p : pos) os::gridAppendRow(po, {trimmed(p.PONUMBER), std::to_string(p.RECNO)});
  os::gridEnsureEntryRow(po);

  std::vector<freight::ManifestRow> ms;
  f.clear();
  if (!freight::LoadManifests(*db_, pro, ms, f)) showFailure(f);
  os::Hwnd mg = item(ids::ManifestGrid);
  os::gridClearRows(mg);
  for (const auto& m : ms)
    os::gridAppendRow(mg, {trimmed(m.MANIFEST), m.RECNO ? std::to_string(m.RECNO) : ""});
  os::gridEnsureEntryRow(mg);
  loadEditLog();
}

void PVvxrltl85Dlg::loadEditLog() {
  std::vector<freight::EditLogEntry> log;
  q32::Failure f;
  if (!freight::LoadEditLog(*db_, trimmed(data_.bill.BILLNUMBER), log, f)) showFailure(f);
  os::Hwnd g = item(ids::EditLogGrid);
  os::gridClearRows(g);
  for (const auto& e : log) {
    std::string type = trimmed(e.EDITTYPE);
    // "N" shows as Entered and "E" as Edited; any other code shows as stored.
    os::gridAppendRow(g, {trimmed(e.EDITUSER), trimmed(e.EDITDATE), trimmed(e.EDITTIME),
                          type == "N"   ? "Entered"
                          : type == "E" ? "Edited"
                                        : type});
  }
}

void PVvxrltl85Dlg::checkImages() {
  hasImages_ = false;
  const std::string pro = trimmed(data_.bill.BILLNUMBER);
  // Images exist when any VXRSCAN row of type FB links to this pro number. A failed read counts as
  // none and is not shown.
  if (!pro.empty() && db_) {
    q32::Failure f;
    q32::Sql sql =
        q32::Sql("SELECT RECNO FROM VXRSCAN WHERE PACKAGE = 'LTL' AND TYPE = 'FB' AND LINK = ?").bind(pro);
    auto st = db_->prepare(sql.text(), f);
    if (st && st->execute(sql.params(), f)) hasImages_ = st->next();
  }
  // Restarting the blink in its shown state makes the caption visible right after a load.
  blinkShown_ = true;
  setItemText(ids::Images, "Images");
}

void PVvxrltl85Dlg::onTimer() {
  // Without images, the caption stays as checkImages left it. With images, it alternates between
  // "Images" and empty on each tick.
  if (!hasImages_) return;
  blinkShown_ = !blinkShown_;
  setItemText(ids::Images, blinkShown_ ? "Images" : "");
}

// Comments belong to a pro number: none are offered before the bill has one.
void PVvxrltl85Dlg::offerComments() {
  const std::string pro = trimmed(text(ids::BillNumber));
  // Reads the control rather than the record, so a pro number typed for a new bill already enables
  // Comments.
  os::enableWindow(item(ids::Comment), !pro.empty() && pro != "AUTO");
}

void PVvxrltl85Dlg::showCodCaption() {
  const FreightBill& b = data_.bill;
  // Empty and "0" both count as no batch. For example, BATCHNUMD "12", BATCHORDD "3" and BATCHNUM
  // "0" still show the caption, as "... Printed DR- Batch 12 item 3: Inv Batch 0 item ...".
  auto set = [](const std::string& v) {
    std::string t = trimmed(v);
    return !t.empty() && t != "0";
  };
  if (set(b.BATCHNUM) || set(b.BATCHNUMD)) {
    setItemText(ids::CodCaption, std::string(ids::kCodCaption) + "           - Printed DR- Batch " +
                                     trimmed(b.BATCHNUMD) + " item " + trimmed(b.BATCHORDD) + ": Inv Batch " +
                                     trimmed(b.BATCHNUM) + " item " + trimmed(b.BATCHORD));
  } else {
    setItemText(ids::CodCaption, ids::kCodCaption);
  }
}

// Posting state and the user's level decide which accounting boxes the clerk may change.
void PVvxrltl85Dlg::protectByState() {
  // Posting flags count only for a stored bill, so a new bill is never protected by them.
  const bool arPosted = isFlag(data_.bill.ARPOSTED) && data_.bill.RECNO >= 1;
  const bool apPosted = isFlag(data_.bill.APPOSTED) && data_.bill.RECNO >= 1;
  auto protect = [&](int id, bool on) {
    os::Hwnd c = item(id);
    // Edit controls are made read-only rather than disabled; every other control is disabled.
    if (os::kind(c) == os::Kind::Edit)
      os::setReadOnly(c, on);
    else
      os::enableWindow(c, !on);
  };
  for (int id : {ids::ArPosted, ids::ArReady, ids::BillTo, ids::BillName}) protect(id, arPosted);
  // The bill-to lookup button is hidden, not just disabled, once A/R is posted.
  os::showWindow(item(ids::lookupButtonId(ids::BillTo)), !arPosted);
  for (int id : {ids::ApPosted, ids::ApReady}) protect(id, apPosted);
  const int level = userLevel();
  // Above level 5, the four posting boxes are always open, even on a posted bill. At level 5 and
  // below, the A/P boxes and each leg's received box are closed whatever the posting state; the
  // bill-to stays protected in both cases.
  if (level > 5) {
    for (int id : {ids::ArPosted, ids::ArReady, ids::ApPosted, ids::ApReady}) protect(id, false);
  } else {
    for (int id : {ids::ApPosted, ids::ApReady}) protect(id, true);
    for (int n = 1; n <= 4; ++n) protect(ids::legControl(n, ids::LegReceived), true);
  }
}

bool PVvxrltl85Dlg::showRecord(double recno) {
  // A record number below 1 loads nothing.
  return recno >= 1 && LoadBillRecno(static_cast<long long>(recno));
}

void PVvxrltl85Dlg::reloadRecord() {
  // Reloads only a stored bill; a new bill is left as it is.
  if (data_.bill.RECNO >= 1) LoadBillRecno(data_.bill.RECNO);
}

// ---- pro numbers --------------------------------------------------------------------------------

void PVvxrltl85Dlg::EnterProNumber(const std::string& pro) {
  if (std::string why = proNumberProblem(trimmed(pro)); !why.empty()) {
    refuse(ids::BillNumber, why, "Invalid Data");
    return;
  }
  setText(ids::BillNumber, trimmed(pro));
  // Then runs the same checks as leaving the field, which loads the bill when the number already
  // exists.
  proNumberLeft();
}

bool PVvxrltl85Dlg::proNumberLeft() {
  std::string pro = trimmed(text(ids::BillNumber));
  setText(ids::BillNumber, pro);
  offerComments();
  // A stored bill, an empty field and "AUTO" need no check.
  if (data_.bill.RECNO >= 1 || pro.empty() || pro == "AUTO") return true;
  if (std::string why = proNumberProblem(pro); !why.empty())
    return refuse(ids::BillNumber, why, "Invalid Data");
  // An existing bill under the typed number is loaded instead of a duplicate being entered, and
  // focus goes to Accept. If that load fails, the number is treated as a new bill.
  auto found = readOne(onHeader("SELECT RECNO FROM %s WHERE BILLNUMBER = ?").bind(pro));
  if (found) {
    if (LoadBillRecno(freight::recnoOf(*found))) {
      os::setFocus(item(ids::Accept));
      return true;
    }
  }
  // A new bill under this number: the manifests that already carry it, unless carried over.
  if (!(mode_ == Mode::Interline && carry_.present && !carry_.manifests.empty())) {
    std::vector<freight::ManifestRow> ms;
    q32::Failure f;
    if (freight::LoadManifests(*db_, pro, ms, f)) {
      os::Hwnd mg = item(ids::ManifestGrid);
      os::gridClearRows(mg);
      for (const auto& m : ms) os::gridAppendRow(mg, {trimmed(m.MANIFEST), ""});
      os::gridEnsureEntryRow(mg);
    }
  }
  // In interline mode with a bill rep already present, bill-to defaults are applied, and focus
  // skips to the pickup date when it is empty, else to the bill-to.
  if (mode_ == Mode::Interline && !trimmed(text(ids::BillRep)).empty()) {
    if (!trimmed(text(ids::BillTo)).empty()) applyBillToDefaults();
    focusField(trimmed(text(ids::PickupDate)).empty() ? ids::PickupDate : ids::BillTo);
  }
  return true;
}

// ---- moving -------------------------------------------------------------------------------------

bool PVvxrltl85Dlg::Next() {
  return move(true);
}
bool PVvxrltl85Dlg::Previous() {
  return move(false);
}

bool PVvxrltl85Dlg::move(bool forward) {
  if (!offerSave(true)) {
    return false;
  }
  // A new bill moves from the empty string, so Next gives the smallest pro number.
  const std::string pro = trimmed(data_.bill.RECNO >= 1 ? data_.bill.BILLNUMBER : std::string());
  q32::Sql sql = onHeader(forward ? "SELECT MIN(BILLNUMBER) FROM %s WHERE BILLNUMBER > ?"
                                  : "SELECT MAX(BILLNUMBER) FROM %s WHERE BILLNUMBER < ?");
  // Previous on a new bill takes the largest pro number instead, because nothing sorts below the
  // empty string.
  if (!forward && data_.bill.RECNO < 1) sql = onHeader("SELECT MAX(BILLNUMBER) FROM %s WHERE BILLNUMBER > ?");
  sql.bind(pro);
  auto next = readOne(sql);
  // No neighbour, or a failed read, beeps and leaves the screen as it was.
  if (!next || next->empty()) {
    os::desktop().beep();
    return false;
  }
  // The neighbour is found by pro number, then loaded through its record number.
  auto recno = readOne(onHeader("SELECT RECNO FROM %s WHERE BILLNUMBER = ?").bind(*next));
  if (!recno || !LoadBillRecno(freight::recnoOf(*recno))) {
    os::desktop().beep();
    return false;
  }
  return true;
}

// ---- the stop file ------------------------------------------------------------------------------

void PVvxrltl85Dlg::toggleFile(bool consignee) {
  bool& stop = consignee ? consStop_ : shipStop_;
  // Flips the toggle that billFromScreen stores as CONSRCH or SHIPSRCH, and relabels its button.
  stop = !stop;
  setFileButtons();
}

void PVvxrltl85Dlg::stopFileCreated(std::string_view stopReference) {
  // Acts only when askedStopFileFor_ is set; the flag is cleared first, so a repeated call does
  // nothing. The new stop reference replaces the party, switches it to the stop file, marks the
  // bill changed and runs the party's leave checks.
  if (!askedStopFileFor_) return;
  askedStopFileFor_ = false;
  const bool consignee = stopFileConsignee_;
  const int field = consignee ? ids::Consignee : ids::Shipper;
  setText(field, std::string(stopReference));
  (consignee ? consStop_ : shipStop_) = true;
  setFileButtons();
  changed_ = true;
  focusField(field);
  partyLeft(consignee);
}

// ---- commands -----------------------------------------------------------------------------------

std::intptr_t PVvxrltl85Dlg::onCommand(int id, unsigned) {
  // Returns 1 for a handled id and 0 otherwise, so dialogFunction passes unhandled clicks to the
  // base class.
  switch (id) {
    case ids::Accept:
      Accept();
      return 1;
    case ids::New:
      NewBill();
      return 1;
    case ids::Next:
      Next();
      return 1;
    case ids::Previous:
      Previous();
      return 1;
    case ids::Delete:
      DeleteBill();
      return 1;
    case ids::Close:
      closeWindow();
      return 1;
    case ids::Print:
      PrintBill();
      return 1;
    case ids::Rebill:
      RebillBill();
      return 1;
    case ids::ReCalc:
      recalc();
      return 1;
    case ids::ConFile:
      toggleFile(true);
      return 1;
    case ids::ShipFile:
      toggleFile(false);
      return 1;
    case ids::ConToStopFile:
      copyPartyToStopFile(true);
      return 1;
    case ids::ShipToStopFile:
      copyPartyToStopFile(false);
      return 1;
    case ids::Search:
      searchCommand();
      return 1;
    case ids::ManifestSearch: {
      const std::string pro = trimmed(text(ids::BillNumber));
      // The pro number reaches the manifest search through the new-bill preset, which withPreset
      // holds only around the launch.
      withPreset(state().newBillPreset, pro.c_str(), [&] {
        if (auto* fn = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf, "CreateManifestSearch"))
          return fn(HWindow());
        return 0;
      });
      return 1;
    }
    case ids::Appointments:
      if (auto* fn = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf, "CreateAppointments"))
        fn(os::topLevel(HWindow()));
      return 1;
    case ids::Comment: {
      const std::string pro = trimmed(text(ids::BillNumber));
      if (!pro.empty() && pro != "AUTO") DoComment(HWindow(), generation_.tables.comments, pro);
      return 1;
    }
    case ids::Images: {
      const std::string pro = trimmed(text(ids::BillNumber));
      if (auto* fn =
              siblingFunction<sib::CreateScanImageProcFn>(HWindow(), sib::kScan, "CreateScanImageProc"))
        fn(HWindow(), pro.c_str());
      return 1;
    }
    case ids::ViewCust: {
      const std::string billTo = trimmed(text(ids::BillTo));
      // Nullopt means the read failed and has already been shown.
      auto found = exists("VXRAR50", "REFERENCE", billTo);
      if (!found) return 1;
      if (!*found) {
        os::messageBox(HWindow(), "Customer Not Found", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
        return 1;
      }
      if (auto* fn = siblingFunction<sib::CreateCustomersDisplayLevelFn>(HWindow(), sib::kReceivables,
                                                                         "CreateCustomersDisplayLevel"))
        fn(HWindow(), billTo.c_str(), 1);
      return 1;
    }
    default:
      break;
  }
  // Leg buttons are matched after the switch because their ids are computed by legControl rather
  // than being constants.
  for (int n = 1; n <= 4; ++n) {
    if (id == ids::legControl(n, ids::LegView)) {
      const std::string invoice = trimmed(text(ids::legControl(n, ids::LegInvoice)));
      // Generations with viewChecksAp first confirm the vendor's invoice exists in A/P before
      // opening it.
      if (generation_.viewChecksAp) {
        const std::string vendor = trimmed(text(ids::legControl(n, ids::LegVendor)));
        auto found = readOne(q32::Sql("SELECT RECNO FROM VXRAP1 WHERE REFERENCE = ? AND INVREF = ?")
                                 .bind(vendor)
                                 .bind(invoice));
        if (!found) {
          os::messageBox(HWindow(), "No Invoice in AP", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
          return 1;
        }
      }
      if (auto* fn = siblingFunction<sib::ViewAPInvoiceReadOnlyFn>(HWindow(), sib::kPayables,
                                                                   "ViewAPInvoiceReadOnly"))
        fn(HWindow(), invoice.c_str());
      return 1;
    }
    if (id == ids::lookupButtonId(ids::legControl(n, ids::LegVendor))) {
      lookup(ids::legControl(n, ids::LegVendor));
      return 1;
    }
  }
  // Lookup buttons of these fields, found through lookupButtonId, open the same lookup as F2.
  for (int field : {ids::Consignee, ids::Shipper, ids::OrgTerm, ids::DestTerm, ids::FailCode, ids::BillTo,
                    ids::ArAccount, ids::Route}) {
    if (id == ids::lookupButtonId(field)) {
      lookup(field);
      return 1;
    }
  }
  return 0;
}

void PVvxrltl85Dlg::searchCommand() {
  // Records this screen as the one that searched and registers it before launching, so the
  // search's choice comes back here.
  g_searchedFrom = this;
  registerScreen(ScreenKind::FreightBill, this);
  if (auto* fn = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf, "CreateFBSrch")) fn(HWindow());
}

// ---- the dialog function ------------------------------------------------------------------------

std::intptr_t PVvxrltl85Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Command: {
      const int id = os::commandId(wParam);
      const unsigned code = os::commandCode(wParam);
      // Any edit or selection change, except in the record-number field or the page control, marks
      // the bill changed and ends handling there.
      if ((code == os::notify::Changed || code == os::notify::SelChange) && id != q32::kRecnoId &&
          id != ids::Pages) {
        changed_ = true;
        if (id == ids::Discount) discountTyped_ = true;
        if (id == ids::BillingType && code == os::notify::SelChange) billingTypeLeft();
        return 0;
      }
      // Clicks are taken only from buttons; a click that onCommand does not handle goes on to the
      // base class.
      if (code == os::notify::Clicked && os::kind(static_cast<os::Hwnd>(lParam)) == os::Kind::Button)
        if (std::intptr_t r = onCommand(id, code)) return r;
      break;
    }
    case os::msg::FieldExit:
      return onFieldExit(*reinterpret_cast<const os::FieldExit*>(lParam));
    case os::msg::Key: {
      auto key = static_cast<os::Key>(wParam);
      int id = os::controlId(static_cast<os::Hwnd>(lParam));
      // F2 opens a lookup only for a field that has a lookup button.
      if (key == os::Key::F2 && item(ids::lookupButtonId(id))) {
        lookup(id);
        return 1;
      }
      return 0;
    }
    case os::msg::GridKey:
      return onGridKey(*reinterpret_cast<const os::GridEvent*>(lParam));
    case os::msg::GridCellExit:
      return onGridCellExit(*reinterpret_cast<const os::GridEvent*>(lParam));
    case os::msg::GridCellEdited:
      changed_ = true;
      return 0;
    case os::msg::Timer:
      // Timer messages are consumed whatever their id; only the blink timer triggers onTimer.
      if (wParam == kTimerId) onTimer();
      return 1;
    default:
      break;
  }
  return SQLViewDlg::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltl85Dlg);

}  // namespace ltl
