/*
 * Runs the freight quote entry screen: it moves a quote between the database and the dialog's
 * controls, checks the clerk's input, saves, deletes, browses, rates the quote's lines and turns a
 * stored quote into a freight bill. The column-to-control table drives both `quoteToScreen` and
 * `quoteFromScreen`, while `quote_` keeps the loaded record so that columns with no editable
 * control survive a save. `changed_` is set by edits and cleared by loads, saves and discards, and
 * `offerSave` checks it before any action that would replace the shown quote. The consignee and
 * shipper file flags and `ratingCtx_` are shared by the lookups, validation, saving and rating.
 */
#include "ltl/quotes/quotescreen.h"

#include <algorithm>
#include <cctype>

#include "ltl/accounting/mail.h"
#include "ltl/framework/custstop.h"
#include "ltl/framework/lookups.h"
#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "ltl/rating/batchrater.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/settings.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = quotescreen;
namespace col = quotescreen::line;
using quotes::Quote;

namespace {

// Returns an owned copy of the view with the surrounding blanks cut by `q32::trim`, so callers can
// keep or compare it freely.
std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// How a column's value maps to its control. Text keeps the trimmed text, Date is text that
// `validate` normalises, List stores the selected index as digits, and Check stores "1" or "0".
enum class Bound { Text, Date, List, Check };
// One row of the binding table: the stored column name, the dialog control id and the way the
// value is moved.
struct Binding {
  const char* column;
  int id;
  Bound kind;
};

// The columns with a control; CONSRCH and SHIPSRCH follow the file buttons, the others (PRONUMS
// shown read-only, the entry stamp, NUMCHANGE, VERIFIED) are kept as stored.
const std::vector<Binding>& bindings() {
  // Built once on first use and shared by every dialog. Its order is the order in which fields are
  // read and written.
  static const std::vector<Binding> b = {
      {"REFERENCE", ids::QuoteNum, Bound::Text},    {"SALESREP", ids::SalesRep, Bound::Text},
      {"QDATE", ids::QDate, Bound::Date},           {"EXPDATE", ids::ExpDate, Bound::Date},
      {"BILLTO", ids::BillTo, Bound::Text},         {"BILLNAME", ids::BillName, Bound::Text},
      {"BILLTYPE", ids::BillingType, Bound::List},  {"CONTACT", ids::Contact, Bound::Text},
      {"CRSTATUS", ids::CrStatus, Bound::List},     {"CONSIGNEE", ids::Consignee, Bound::Text},
      {"CONNAME", ids::ConName, Bound::Text},       {"CONADD1", ids::ConAdd1, Bound::Text},
      {"CONADD2", ids::ConAdd2, Bound::Text},       {"CONCITY", ids::ConCity, Bound::Text},
      {"CONSTATE", ids::ConState, Bound::Text},     {"CONZIP", ids::ConZip, Bound::Text},
      {"CONPHONE", ids::ConPhone, Bound::Text},     {"CONFAX", ids::ConFax, Bound::Text},
      {"SHIPPER", ids::Shipper, Bound::Text},       {"SHIPNAME", ids::ShipName, Bound::Text},
      {"SHIPADD1", ids::ShipAdd1, Bound::Text},     {"SHIPADD2", ids::ShipAdd2, Bound::Text},
      {"SHIPCITY", ids::ShipCity, Bound::Text},     {"SHIPSTATE", ids::ShipState, Bound::Text},
      {"SHIPZIP", ids::ShipZip, Bound::Text},       {"SHIPPHONE", ids::ShipPhone, Bound::Text},
      {"SHIPFAX", ids::ShipFax, Bound::Text},       {"VENDOR", ids::Vendor, Bound::Text},
      {"VENDNAME", ids::VendName, Bound::Text},     {"ODTE", ids::Odte, Bound::Text},
      {"ORIGTEM", ids::OrigTerm, Bound::Text},      {"DESTTERM", ids::DestTerm, Bound::Text},
      {"ORIGCL", ids::OrigCl, Bound::Text},         {"DESTCL", ids::DestCl, Bound::Text},
      {"QTYPE", ids::QType, Bound::List},           {"QSTATUS", ids::QStatus, Bound::List},
      {"DISCOUNT", ids::Discount, Bound::Text},     {"COMPLETED", ids::Completed, Bound::Check},
      {"INVAMT", ids::InvAmt, Bound::Text},         {"PRONUMS", ids::ProNums, Bound::Text},
      {"CRCHNGBY", ids::CrChngBy, Bound::Text},     {"CRCHNGDATE", ids::CrChngDate, Bound::Text},
      {"CRCHNGTIME", ids::CrChngTime, Bound::Text}, {"ENTEREDBY", ids::EnteredBy, Bound::Text},
      {"ENTERDATE", ids::EnterDate, Bound::Text},   {"ENTERTIME", ids::EnterTime, Bound::Text},
  };
  return b;
}

// Fields the program fills: what the clerk cannot type is not read back from the screen.
bool programField(int id) {
  // `quoteFromScreen` skips these ids, so their values come from `quote_` as loaded.
  // `quoteToScreen` still shows them.
  return id == ids::ProNums || id == ids::CrChngBy || id == ids::CrChngDate || id == ids::CrChngTime ||
         id == ids::EnteredBy || id == ids::EnterDate || id == ids::EnterTime;
}

// Turns a stored list index into a safe selection. Any text that is not all digits, or any number
// not below `count`, gives 0. With `count` 4: " 2 " gives 2, "7" gives 0, "-1" gives 0 and ""
// gives 0.
int indexOf(std::string_view stored, int count) {
  std::string s = trimmed(stored);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit((unsigned char)c); }))
    return 0;
  int i = std::atoi(s.c_str());
  return i < count ? i : 0;
}

// Program path used for credit-check mail. It is empty until `setQuoteMailProgram` is called, and
// `Accept` hands it on as it is.
std::filesystem::path& mailProgram() {
  static std::filesystem::path program;
  return program;
}

// Optional clock for save times. When it is empty, `Accept` falls back to the system clock.
std::function<std::chrono::system_clock::time_point()>& screenClock() {
  static std::function<std::chrono::system_clock::time_point()> clock;
  return clock;
}

// True when the trimmed text parses as a `Decimal` with the default parse rules. `validate` uses
// it for the numeric line-grid cells.
bool plainNumber(std::string_view s) {
  return q32::Decimal::parse(trimmed(s)).has_value();
}

}  // namespace

// Replaces the clock that every screen reads when it stamps a save. Passing an empty function
// restores the system clock.
void setQuoteScreenClock(std::function<std::chrono::system_clock::time_point()> clock) {
  screenClock() = std::move(clock);
}

// Sets the process-wide mail program that later credit-check mails use.
void setQuoteMailProgram(std::filesystem::path program) {
  mailProgram() = std::move(program);
}

PVvxrltlq1Dlg::PVvxrltlq1Dlg(os::Hwnd parent)
    : SQLViewDlg(parent, ids::quoteScreenTemplate(), "PVvxrltlq1Dlg") {
  // Prepares the rating context before any window exists. `setupWindow` later loads its
  // configuration from the database.
  quotes::PrepareQuoteRating(ratingCtx_);
}

PVvxrltlq1Dlg::~PVvxrltlq1Dlg() = default;

// ---- small helpers ------------------------------------------------------------------------------

std::string PVvxrltlq1Dlg::text(int id) const {
  // Looks the control up by id on every call, so these helpers always act on the live control.
  return os::controlText(os::findControl(HWindow(), id));
}
void PVvxrltlq1Dlg::setText(int id, const std::string& v) {
  os::setControlText(os::findControl(HWindow(), id), v);
}
int PVvxrltlq1Dlg::selection(int id) const {
  // Clamps a negative list selection (nothing selected) to 0, so callers always get a usable
  // index.
  return std::max(0, os::listSelection(os::findControl(HWindow(), id)));
}
void PVvxrltlq1Dlg::select(int id, int index) {
  os::listSelect(os::findControl(HWindow(), id), index);
}

void PVvxrltlq1Dlg::focusField(int id) {
  // When the control sits on a tab page, that page is brought forward first, so the focused field
  // is visible even if another tab was showing.
  os::Hwnd c = os::findControl(HWindow(), id);
  if (os::Hwnd tab = os::controlTab(c)) {
    int page = os::controlPage(c);
    if (page >= 0 && os::tabCurrent(tab) != page) os::tabSelect(tab, page);
  }
  os::setFocus(c);
}

// Shows a warning and moves focus to `id`, unless `id` is 0. It always returns false, so a check
// can end with `return refuse(...)`.
bool PVvxrltlq1Dlg::refuse(int id, const std::string& message, const std::string& caption) {
  os::messageBox(HWindow(), message, caption, os::Buttons::Ok, os::Icon::Exclamation);
  if (id) focusField(id);
  return false;
}

void PVvxrltlq1Dlg::showFailure(const q32::Failure& f) {
  os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
}

// Returns only the first result row, with every column trimmed. It returns an empty vector when
// there is no connection, when the statement fails (the failure is shown) or when there are no
// rows, so callers check `empty()` or `resize` before indexing.
std::vector<std::string> PVvxrltlq1Dlg::readRow(const q32::Sql& sql) {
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

// Three outcomes: nullopt when there is no connection or the query failed (already reported), true
// when some row of `table` has that REFERENCE, and false otherwise. The table name is passed as an
// identifier and the value is bound.
std::optional<bool> PVvxrltlq1Dlg::exists(const char* table, const std::string& value) {
  if (!db_) return std::nullopt;
  q32::Failure f;
  q32::Sql sql = q32::Sql::format("SELECT RECNO FROM %s WHERE REFERENCE = ?", q32::Ident(table)).bind(value);
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return std::nullopt;
  }
  return st->next();
}

Quote PVvxrltlq1Dlg::quoteFromScreen() const {
  // Starts from the loaded record so that columns with no control, or skipped as program fields,
  // keep their stored values.
  Quote q = quote_;
  for (const Binding& b : bindings()) {
    if (programField(b.id)) continue;
    switch (b.kind) {
      case Bound::List:
        q.set(b.column, std::to_string(selection(b.id)));
        break;
      case Bound::Check:
        q.set(b.column, os::isChecked(os::findControl(HWindow(), b.id)) ? "1" : "0");
        break;
      default:
        q.set(b.column, trimmed(text(b.id)));
        break;
    }
  }
  // The file flags are stored as "S" when the party comes from the stop file and "C" when it comes
  // from the customer file.
  q.set("CONSRCH", consStop_ ? "S" : "C");
  q.set("SHIPSRCH", shipStop_ ? "S" : "C");
  return q;
}

void PVvxrltlq1Dlg::quoteToScreen(const Quote& q) {
  for (const Binding& b : bindings()) {
    const std::string v = q.get(b.column);
    switch (b.kind) {
      case Bound::List:
        // The stored index is clamped to the control's own item count, so a stale or bad value
        // selects the first item instead.
        select(b.id, indexOf(v, os::listCount(os::findControl(HWindow(), b.id))));
        break;
      case Bound::Check:
        os::setChecked(os::findControl(HWindow(), b.id), trimmed(v) == "1");
        break;
      default:
        setText(b.id, trimmed(v));
        break;
    }
  }
  // A new quote (RECNO 0 or less) shows a blank record number.
  setText(q32::kRecnoId, q.RECNO > 0 ? std::to_string(q.RECNO) : std::string());
}

// The line grid as rating takes it (with the entry row last) or as it is stored (without).
std::vector<quotes::BillLine> PVvxrltlq1Dlg::gridLines(bool withEntryRow) const {
  std::vector<quotes::BillLine> lines;
  // With the entry row kept, every grid row is returned, blank ones included. The stored form
  // drops the entry row and any row whose seven text cells are all empty.
  os::Hwnd g = item(ids::LinesGrid);
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    if (!withEntryRow && os::gridIsEntryRow(g, r)) continue;
    quotes::BillLine l;
    l.PIECES = trimmed(os::gridCell(g, r, col::Pieces));
    l.HM = trimmed(os::gridCell(g, r, col::Hm));
    l.DESCRIPT = trimmed(os::gridCell(g, r, col::Descript));
    l.CLASS = trimmed(os::gridCell(g, r, col::Class));
    l.WEIGHT = trimmed(os::gridCell(g, r, col::Weight));
    l.CWT = trimmed(os::gridCell(g, r, col::Cwt));
    l.TOTAL = trimmed(os::gridCell(g, r, col::Total));
    l.RECNO = freight::recnoOf(os::gridCell(g, r, col::Recno));
    if (!withEntryRow) {
      bool blank = true;
      for (const std::string* s : {&l.PIECES, &l.HM, &l.DESCRIPT, &l.CLASS, &l.WEIGHT, &l.CWT, &l.TOTAL})
        blank = blank && s->empty();
      if (blank) continue;
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

void PVvxrltlq1Dlg::linesToGrid(const std::vector<quotes::BillLine>& lines) {
  os::Hwnd g = item(ids::LinesGrid);
  // The current cell is noted before the rows are cleared and is restored only if that row still
  // exists after the rebuild.
  const os::GridCell at = os::gridCurrent(g);
  os::gridClearRows(g);
  for (const auto& l : lines) {
    // Rows whose PIECES reads "NEW" are not shown.
    if (trimmed(l.PIECES) == "NEW") continue;
    os::gridAppendRow(
        g, {trimmed(l.PIECES), trimmed(l.HM), trimmed(l.DESCRIPT), trimmed(l.CLASS), trimmed(l.WEIGHT),
            trimmed(l.CWT), trimmed(l.TOTAL), l.RECNO ? std::to_string(l.RECNO) : std::string()});
  }
  // A grid always ends with an empty entry row, even when `lines` is empty.
  os::gridEnsureEntryRow(g);
  if (at.row >= 0 && at.row < os::gridRowCount(g)) os::gridSetCurrent(g, at.row, at.column);
}

std::vector<std::string> PVvxrltlq1Dlg::poNumbers() const {
  // Reads the first column of each non-entry row and drops blank cells, so an empty grid gives an
  // empty list.
  std::vector<std::string> pos;
  os::Hwnd g = item(ids::PoGrid);
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    if (os::gridIsEntryRow(g, r)) continue;
    std::string po = trimmed(os::gridCell(g, r, 0));
    if (!po.empty()) pos.push_back(po);
  }
  return pos;
}

// The button caption shows the file each party field currently searches: "Stop File" when the stop
// flag is set, else "Cust File".
void PVvxrltlq1Dlg::setFileButtons() {
  setItemText(ids::ConFile, consStop_ ? "Stop File" : "Cust File");
  setItemText(ids::ShipFile, shipStop_ ? "Stop File" : "Cust File");
}

// ---- opening and showing ------------------------------------------------------------------------

void PVvxrltlq1Dlg::setupWindow() {
  connectView(kViewModuleName, "VXRLTLQ1");
  registerScreen(ScreenKind::Quotes, this);
  // Reads the settings from record 1 of the configuration table. The `resize` below turns a
  // missing row into empty strings, so both stop flags and the mail setting then start off.
  auto c = readRow(
      q32::Sql("SELECT CONSEARCH,SHIPSEARCH,CUSTCODE,RATEBILLS,ARCATAGORY,FUELSRCHG,FUELSRCH2,FSCBARRIER,"
               "SENDEMAIL FROM VXRLTL20 WHERE RECNO = 1"));
  c.resize(9);
  consStop_ = c[0] == "1";
  shipStop_ = c[1] == "1";
  // Any non-empty SENDEMAIL value turns on the credit-check mail after a new quote is saved.
  sendEmail_ = !c[8].empty();
  if (db_) {
    q32::Failure f;
    if (!rating::LoadRatingConfig(*db_, ratingCtx_.config, f)) showFailure(f);
  }
  // The screen is reset before the list is filled, and both filters are set to their first item,
  // because `RefreshList` reads the filter controls as they stand.
  clearToNew();
  select(ids::FilterStatus, 0);
  select(ids::FilterType, 0);
  RefreshList();
  focusField(ids::QuoteNum);
}

bool PVvxrltlq1Dlg::canClose() {
  // Closing asks about unsaved changes the same way New does, and Cancel keeps the window open.
  return offerSave(false);
}

void PVvxrltlq1Dlg::clearToNew() {
  // Also forgets the credit text and any lookups the clerk gave up on, so the next save and the
  // next field exits start fresh.
  quote_ = Quote();
  creditAtLoad_.clear();
  givenUp_.clear();
  quoteToScreen(quote_);
  // "AUTO" is the marker that `validate` and `fieldLeft` treat as a number not typed by the clerk.
  setText(ids::QuoteNum, "AUTO");
  setText(ids::QDate, q32::Date::today().mdy());
  for (int id : {ids::BillingType, ids::CrStatus, ids::QType, ids::QStatus}) select(id, 0);
  // The stop flags are read again from the configuration row each time, so a new quote always
  // starts from the configured file choice, not from the last quote's.
  auto c = readRow(q32::Sql("SELECT CONSEARCH,SHIPSEARCH FROM VXRLTL20 WHERE RECNO = 1"));
  c.resize(2);
  consStop_ = c[0] == "1";
  shipStop_ = c[1] == "1";
  setFileButtons();
  linesToGrid({});
  os::gridClearRows(item(ids::PoGrid));
  os::gridEnsureEntryRow(item(ids::PoGrid));
  os::gridClearRows(item(ids::EditLogGrid));
  os::gridClearRows(item(ids::CreditLogGrid));
  // Only a new quote lets the clerk type its number. `afterLoad` locks the field once a record is
  // stored.
  os::setReadOnly(item(ids::QuoteNum), false);
  ratingCtx_.ratingType = rating::RatingType::Class;
  // Rating state left over from the previous quote is reset so it does not carry into the new one.
  ratingCtx_.autoRated = ratingCtx_.fuelOverride = ratingCtx_.monthlyReindex = false;
  ratingCtx_.lastTotal = q32::Money();
  changed_ = false;
}

bool PVvxrltlq1Dlg::LoadQuoteRecno(long long recno) {
  if (!db_) return false;
  Quote q;
  q32::Failure f;
  // A failure with no statement text is not shown, and the screen keeps what it had. Only a
  // database error raises the box.
  if (!quotes::LoadQuote(*db_, recno, q, f)) {
    if (!f.statement.empty()) showFailure(f);
    return false;
  }
  quote_ = q;
  quoteToScreen(q);
  // Unlike a new quote, a loaded quote takes its file flags from its own stored columns.
  consStop_ = trimmed(q.get("CONSRCH")) == "S";
  shipStop_ = trimmed(q.get("SHIPSRCH")) == "S";
  // The text the next save compares the credit status with.
  creditAtLoad_ = std::string(
      quotes::kCreditStatuses[indexOf(q.get("CRSTATUS"), static_cast<int>(quotes::kCreditStatuses.size()))]);
  // `changed_` is cleared after `afterLoad`, because filling the grids and fields there can raise
  // change notifications.
  afterLoad();
  changed_ = false;
  return true;
}

void PVvxrltlq1Dlg::afterLoad() {
  // Lines, PO numbers and both logs are keyed by the quote's REFERENCE, not by RECNO. This runs
  // only after `LoadQuoteRecno` has checked `db_`.
  const std::string ref = trimmed(quote_.get("REFERENCE"));
  os::setReadOnly(item(ids::QuoteNum), quote_.RECNO >= 1);
  setFileButtons();
  q32::Failure f;
  std::vector<quotes::BillLine> lines;
  if (!quotes::LoadQuoteLines(*db_, ref, lines, f)) showFailure(f);
  linesToGrid(lines);
  std::vector<std::string> pos;
  if (!quotes::LoadQuotePoNumbers(*db_, ref, pos, f)) showFailure(f);
  os::Hwnd po = item(ids::PoGrid);
  os::gridClearRows(po);
  // Each PO number goes into the first cell, with the second cell left empty.
  for (const auto& p : pos) os::gridAppendRow(po, {p, ""});
  os::gridEnsureEntryRow(po);
  std::vector<quotes::LogEntry> log;
  if (!quotes::LoadQuoteEditLog(*db_, ref, log, f)) showFailure(f);
  os::Hwnd eg = item(ids::EditLogGrid);
  os::gridClearRows(eg);
  for (const auto& e : log) os::gridAppendRow(eg, {e.EDITUSER, e.EDITDATE, e.EDITTIME});
  // The same `log` vector is passed again for the credit history.
  if (!quotes::LoadQuoteCreditLog(*db_, ref, log, f)) showFailure(f);
  os::Hwnd cg = item(ids::CreditLogGrid);
  os::gridClearRows(cg);
  for (const auto& e : log) os::gridAppendRow(cg, {e.EDITUSER, e.EDITDATE, e.EDITTIME, e.OLDVAL, e.NEWVAL});
  // When the loaded quote has a Bill To, that customer's rating settings are loaded into
  // `ratingCtx_`, as leaving the Bill To field would do.
  if (!trimmed(text(ids::BillTo)).empty()) {
    q32::Failure rf;
    if (!rating::LoadBillToRating(*db_, trimmed(text(ids::BillTo)), ratingCtx_, rf)) showFailure(rf);
  }
}

bool PVvxrltlq1Dlg::showRecord(double recno) {
  // The host passes a record number as a double. Any value below 1 loads nothing and returns
  // false.
  return recno >= 1 && LoadQuoteRecno(static_cast<long long>(recno));
}

void PVvxrltlq1Dlg::reloadRecord() {
  // A bill made from the quote changed its pro number list; what the clerk typed stays.
  if (quote_.RECNO < 1) return;
  // With no unsaved edits, the whole record is read again. Otherwise only PRONUMS is refreshed, in
  // both `quote_` and its field.
  if (!changed_) {
    LoadQuoteRecno(quote_.RECNO);
    return;
  }
  auto pros = readRow(q32::Sql("SELECT PRONUMS FROM VXRLTLQ1 WHERE RECNO = ?").bind(quote_.RECNO));
  if (!pros.empty()) {
    quote_.set("PRONUMS", pros[0]);
    setText(ids::ProNums, pros[0]);
  }
}

// ---- saving -------------------------------------------------------------------------------------

bool PVvxrltlq1Dlg::validate() {
  // Each field is trimmed and the trimmed text is written back to the control, so the screen shows
  // exactly what will be saved.
  auto value = [&](int id) {
    std::string v = trimmed(text(id));
    setText(id, v);
    return v;
  };
  // The number format is checked only for a quote not yet stored. Blank or "AUTO" is allowed, and
  // anything else must be at most 15 letters, digits or dashes; for example "Q-1001" passes and "Q
  // 1001" fails.
  const bool stored = quote_.RECNO >= 1;
  if (const std::string ref = value(ids::QuoteNum); !stored && !ref.empty() && ref != "AUTO") {
    const bool plain = ref.size() <= 15 && std::all_of(ref.begin(), ref.end(), [](char c) {
                         return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
                       });
    if (!plain)
      return refuse(ids::QuoteNum, "Quote # may hold only letters, digits and dashes", "Invalid Data");
  }
  if (value(ids::BillTo).empty()) return refuse(ids::BillTo, "Bill To is Required", "Missing Data");
  // If the lookup itself failed, the failure was already shown, so this returns false without a
  // second box.
  if (auto found = exists("VXRAR50", value(ids::BillTo)); !found || !*found)
    return found ? refuse(ids::BillTo, "Invalid Customer", "Invalid Data") : false;
  if (const std::string rep = value(ids::SalesRep); !rep.empty()) {
    if (!quotes::ValidSalesRep(rep)) return refuse(ids::SalesRep, "Invalid Sales Rep", "Invalid Data");
    auto found = exists("VXRAR58", rep);
    if (!found) return false;
    if (!*found) return refuse(ids::SalesRep, "Invalid Sales Rep", "Invalid Data");
  }
  // Consignee first, then shipper. Each one is checked against the stop file or the customer file,
  // whichever its flag selects.
  for (bool consignee : {true, false}) {
    const int id = consignee ? ids::Consignee : ids::Shipper;
    if (value(id).empty()) continue;
    auto found = exists((consignee ? consStop_ : shipStop_) ? "VXRTR59" : "VXRAR50", value(id));
    if (!found) return false;
    if (!*found) return refuse(id, consignee ? "Invalid Consignee" : "Invalid Shipper", "Tallowmere");
  }
  for (int id : {ids::OrigTerm, ids::DestTerm}) {
    if (value(id).empty()) continue;
    auto found = exists("VXRLTL87", value(id));
    if (!found) return false;
    if (!*found) return refuse(id, "Invalid Terminal", "Invalid Data");
  }
  if (!value(ids::Vendor).empty()) {
    auto found = exists("VXRLTL29", value(ids::Vendor));
    if (!found) return false;
    if (!*found) return refuse(ids::Vendor, "Invalid Vendor", "Invalid Data");
  }
  // A date that parses is rewritten in month/day/year form. A blank date is not checked.
  for (int id : {ids::QDate, ids::ExpDate}) {
    const std::string typed = value(id);
    if (typed.empty()) continue;
    auto d = q32::makeDate(typed);
    if (!d) return refuse(id, "Invalid Date", "Invalid Data");
    setText(id, d->mdy());
  }
  // Amounts are parsed with the second `parse` argument set and shown rounded to two places, so
  // "12.5" becomes "12.50".
  const std::pair<int, const char*> amounts[] = {
      {ids::InvAmt, "Inv Amt"}, {ids::OrigCl, "Orig C/L"}, {ids::DestCl, "Dest C/L"}};
  for (const auto& [id, label] : amounts) {
    const std::string typed = value(id);
    if (typed.empty()) continue;
    auto v = q32::Decimal::parse(typed, true);
    if (!v) return refuse(id, std::string(label) + " Must Be a Number", "Invalid Data");
    setText(id, v->rounded(2).format(2));
  }
  // One leading "$" is allowed before the discount number. The field keeps what was typed,
  // including the "$".
  if (const std::string d = value(ids::Discount); !d.empty()) {
    std::string_view number = d;
    if (number.front() == '$') number.remove_prefix(1);
    if (!q32::Decimal::parse(number))
      return refuse(ids::Discount, "Discount Must Be a Number", "Invalid Data");
  }
  os::Hwnd g = item(ids::LinesGrid);
  const std::pair<int, const char*> numeric[] = {
      {col::Pieces, "Pieces"}, {col::Weight, "Wt(lbs)"}, {col::Cwt, "Rate/CWT"}, {col::Total, "Amount"}};
  // Only rows that `freight::isStoredGridRow` accepts from their Pieces cell are checked. Empty
  // cells pass, and Amount also accepts the looser parse used for invoice amounts.
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    if (os::gridIsEntryRow(g, r) || !freight::isStoredGridRow(os::gridCell(g, r, col::Pieces))) continue;
    for (const auto& [c, label] : numeric) {
      const std::string v = trimmed(os::gridCell(g, r, c));
      if (v.empty() || plainNumber(v) || (c == col::Total && q32::Decimal::parse(v, true))) continue;
      // An accessorial code in the first column is a line of its own kind.
      if (c == col::Pieces && std::isalpha(static_cast<unsigned char>(v.front()))) continue;
      os::messageBox(HWindow(), std::string(label) + " Must Be a Number", "Invalid Data", os::Buttons::Ok,
                     os::Icon::Exclamation);
      focusField(ids::LinesGrid);
      // The bad cell is made current after focus moves to the grid, so the clerk lands on it.
      os::gridSetCurrent(g, r, c);
      return false;
    }
  }
  return true;
}

bool PVvxrltlq1Dlg::Accept() {
  // Nothing is written when there is no connection or any check fails.
  if (!db_ || !validate()) return false;
  quotes::SaveInput in;
  in.quote = quoteFromScreen();
  in.lines = gridLines(false);
  in.poNumbers = poNumbers();
  // The input is gathered from the screen only after validation, because `validate` rewrites dates
  // and amounts in the controls.
  in.user = VXRGetCurrentUserName(HWindow());
  in.creditTextAtLoad = creditAtLoad_;
  // Uses the hook set by `setQuoteScreenClock` if there is one, else the current system time.
  in.now = screenClock() ? screenClock()() : std::chrono::system_clock::now();
  quotes::SaveOutcome out;
  freight::BoxMessages messages(HWindow());
  q32::Failure f;
  bool saved;
  {
    os::WaitCursor wait;
    saved = quotes::SaveQuote(*db_, in, out, messages, f);
  }
  if (!saved) {
    // A duplicate number sends focus back to the Quote # field. Any other failure without a
    // statement is a plain refusal, and the rest are shown as SQL failures.
    if (f.message == "Quote # Must Be Unique") return refuse(ids::QuoteNum, f.message, "Duplication");
    if (f.statement.empty()) return refuse(0, f.message, "Error");
    showFailure(f);
    return false;
  }
  changed_ = false;
  const Quote& q = in.quote;
  // The credit-check mail goes out only for a quote this save created, with mail turned on and
  // CRSTATUS holding list index "2".
  if (out.created && sendEmail_ && trimmed(q.get("CRSTATUS")) == "2") {
    freight::BoxMessages mailMessages(HWindow());
    accounting::MailOptions options;
    options.statusWindow = HWindow();
    options.program = mailProgram();
    accounting::SendCreditMail(
        *db_,
        quotes::QuoteCreditMailBody(trimmed(q.get("REFERENCE")), trimmed(q.get("BILLTO")),
                                    trimmed(q.get("BILLNAME")), "Credit Check Needed"),
        mailMessages, options);
  }
  // Reloads the saved record from the database, so the screen shows stored values such as
  // program-filled fields and logs, and `changed_` stays false.
  LoadQuoteRecno(q.RECNO);
  os::hostStatusText(HWindow(), "Record stored");
  if (out.numberAllocated) focusField(ids::QuoteNum);
  RefreshList();
  return true;
}

bool PVvxrltlq1Dlg::offerSave(bool move) {
  // With no changes there is nothing to ask about. `move` only picks between the two wordings and
  // whether the question icon is shown.
  if (!changed_) return true;
  os::Answer a = move ? os::messageBox(HWindow(), "Changes have been made! Save changes?", "Changed",
                                       os::Buttons::YesNoCancel, os::Icon::Question)
                      : os::messageBox(HWindow(), "Information has changed, Save Changes? ", "Changes",
                                       os::Buttons::YesNoCancel);
  if (a == os::Answer::Cancel) return false;
  if (a == os::Answer::No) {
    changed_ = false;
    return true;
  }
  // Yes counts as success only if the save went through and left nothing unsaved.
  return Accept() && !changed_;
}

bool PVvxrltlq1Dlg::NewQuote() {
  if (!offerSave(false)) return false;
  clearToNew();
  focusField(ids::QuoteNum);
  return true;
}

bool PVvxrltlq1Dlg::Find() {
  if (!offerSave(true)) return false;
  // The search starts from at most the first 50 characters of the typed number.
  std::string start = trimmed(text(ids::QuoteNum)).substr(0, 50);
  double r = ::SearchWin(
      HWindow(), 0, start,
      "REFERENCE,Quote Num,20,0,QDATE,Date,10,0,CONNAME,Consignee,30,0,SHIPNAME,Shipper,30,0",
      "SELECT REFERENCE,QDATE,CONNAME,SHIPNAME,STR(RECNO) FROM VXRLTLQ1", "", "", "Freight Bills");
  // `SearchWin` returns the chosen record number, or 0 or less when nothing was picked. In that
  // case, or when the load fails, focus goes back to the number.
  if (r > 0 && LoadQuoteRecno(static_cast<long long>(r))) return true;
  focusField(ids::QuoteNum);
  return false;
}

bool PVvxrltlq1Dlg::Next() {
  return move(true);
}
bool PVvxrltlq1Dlg::Previous() {
  return move(false);
}

bool PVvxrltlq1Dlg::move(bool forward) {
  // From a new quote (RECNO 0), Next binds 0 and so finds the lowest stored record.
  if (!offerSave(true)) return false;
  const long long at = quote_.RECNO;
  q32::Sql sql(forward ? "SELECT MIN(RECNO) FROM VXRLTLQ1 WHERE RECNO > ?"
                       : "SELECT MAX(RECNO) FROM VXRLTLQ1 WHERE RECNO < ?");
  // From a new quote, Previous goes to the newest.
  sql.bind(!forward && at < 1 ? static_cast<long long>(9e15) : at);
  auto row = readRow(sql);
  // MIN or MAX over no rows gives NULL, which `readRow` returns as an empty string. Running off
  // either end only beeps.
  if (row.empty() || row[0].empty() || !LoadQuoteRecno(freight::recnoOf(row[0]))) {
    os::beep();
    return false;
  }
  return true;
}

bool PVvxrltlq1Dlg::DeleteQuote() {
  if (os::messageBox(HWindow(), "Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  const long long recno = quote_.RECNO;
  // An unsaved quote has nothing to delete, so confirming just clears the screen.
  if (recno < 1) {
    clearToNew();
    return true;
  }
  // The neighbour to show once this one is gone: the next, else the previous, else a new quote.
  auto next = readRow(q32::Sql("SELECT MIN(RECNO) FROM VXRLTLQ1 WHERE RECNO > ?").bind(recno));
  if (next.empty() || next[0].empty())
    next = readRow(q32::Sql("SELECT MAX(RECNO) FROM VXRLTLQ1 WHERE RECNO < ?").bind(recno));
  q32::Failure f;
  if (!quotes::DeleteQuote(*db_, recno, f)) {
    showFailure(f);
    return false;
  }
  changed_ = false;
  // `changed_` is cleared first so that loading the neighbour does not ask to save the deleted
  // quote. If no neighbour is left, a new quote is shown.
  if (next.empty() || next[0].empty() || !LoadQuoteRecno(freight::recnoOf(next[0]))) {
    clearToNew();
    os::beep();
  }
  RefreshList();
  return true;
}

// ---- rating -------------------------------------------------------------------------------------

// "D" typed in the first column ends the lines: with a fuel surcharge configured the clerk is
// offered it, then the quote is rated, as on a freight bill.
bool PVvxrltlq1Dlg::EndLines() {
  os::Hwnd g = item(ids::LinesGrid);
  // Rows are walked from the bottom up, so deleting one does not shift the rows still to be
  // checked.
  for (int r = os::gridRowCount(g) - 1; r >= 0; --r) {
    const std::string code = trimmed(os::gridCell(g, r, col::Pieces));
    if (code == "D" || code == "d") os::gridDeleteRow(g, r);
  }
  os::gridEnsureEntryRow(g);
  changed_ = true;
  // A zero or blank surcharge setting skips the question, and rating runs without the surcharge.
  const bool surcharge = !q32::Decimal::numval(ratingCtx_.config.FUELSRCHG).isZero();
  const bool fuel = surcharge && os::messageBox(HWindow(), "Apply Fuel Surcharge", "Tallowmere",
                                                os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes;
  return RateQuote(fuel);
}

bool PVvxrltlq1Dlg::RateQuote(bool withFuelSurcharge) {
  if (!db_) return false;
  const std::string rep = trimmed(text(ids::SalesRep));
  // The sales rep gets only the format check here. The table lookup waits for `validate` at save
  // time.
  if (!rep.empty() && !quotes::ValidSalesRep(rep))
    return refuse(ids::SalesRep, "Invalid Sales Rep", "Invalid Data");
  freight::FreightBill bill = quotes::BillForRating(quoteFromScreen());
  // Rating takes every grid row, the entry row included, and may change `lines` and the bill's
  // totals in place.
  std::vector<quotes::BillLine> lines = gridLines(true);
  os::Hwnd g = item(ids::LinesGrid);
  rating::FileRaterChannel channel;
  rating::BatchRater rater(*db_, channel);
  rating::BoxPrompts prompts(HWindow());
  ratingCtx_.totalsOn = true;
  rating::RatingEngine engine(*db_, ratingCtx_, rater, prompts);
  // With the surcharge chosen, totals are worked out and the surcharge line is added before the
  // bill is rated. Either step failing stops rating.
  if (withFuelSurcharge) {
    q32::Failure f;
    if (!engine.Totals(bill, lines, f) || !engine.FuelSurchargeLine(bill, lines, true, f)) return false;
  }
  // -1 is passed as `RateBill`'s third argument.
  rating::RatingResult r = engine.RateBill(bill, lines, -1);
  if (!r.done) {
    // When rating stops early, focus goes to the field the engine names. For the line grid, the
    // Class cell of the named line is made current.
    switch (r.focus) {
      case rating::Focus::LineGrid:
        focusField(ids::LinesGrid);
        if (r.focusLine >= 0) os::gridSetCurrent(g, r.focusLine, col::Class);
        break;
      case rating::Focus::ConsigneeZip:
        focusField(ids::ConZip);
        break;
      case rating::Focus::ShipperZip:
        focusField(ids::ShipZip);
        break;
      case rating::Focus::BillRep:
        focusField(ids::SalesRep);
        break;
      case rating::Focus::None:
        break;
    }
    return false;
  }
  // On success the rated lines replace the grid and the totals are written into Inv Amt and
  // Discount. The quote is then marked changed, because nothing has been saved yet.
  linesToGrid(lines);
  setText(ids::InvAmt, trimmed(bill.INVAMT));
  setText(ids::Discount, trimmed(bill.DISCOUNT));
  changed_ = true;
  return true;
}

// ---- print and the freight bill -----------------------------------------------------------------

bool PVvxrltlq1Dlg::PrintQuote() {
  const std::string ref = trimmed(quote_.get("REFERENCE"));
  // Only a stored quote with a number can be printed.
  if (quote_.RECNO < 1 || ref.empty()) return refuse(0, "Select a Quote first", "Tallowmere");
  // The report entry point is looked up at run time. If it cannot be found, the call returns false
  // with no message.
  if (auto* fn = siblingFunction<sib::RunQuoteReportFn>(HWindow(), sib::kReports, "RunQuoteReport"))
    return fn(HWindow(), ref.c_str()) != 0;
  return false;
}

bool PVvxrltlq1Dlg::MakeFreightBill() {
  if (quote_.RECNO < 1) return refuse(0, "Select a Quote first", "Tallowmere");
  // Only a changed quote needs storing first: saving an unchanged one would only add to its log.
  if (changed_ && !Accept()) return false;
  std::optional<q32::Decimal> weight;
  // Asks until a number is entered. Cancel returns false, a blank answer asks again, and text that
  // is not a number gets a warning and another prompt.
  while (!weight) {
    os::InputBoxSpec box;
    box.title = "Make Freight Bill from this Quote?";
    box.prompt = "Enter the actual weight from the Bill of Lading :";
    box.maxLength = 50;
    box.owner = HWindow();
    auto typed = os::desktop().inputBox(box);
    if (!typed) return false;
    const std::string t = trimmed(*typed);
    if (t.empty()) continue;
    weight = q32::Decimal::parse(t);
    if (!weight) refuse(0, "Weight Must Be a Number", "Invalid Data");
  }
  q32::Failure f;
  // Records the weight typed from the bill of lading along with the weight summed from the stored
  // lines, before the bill is created.
  if (!quotes::MarkVerified(*db_, quote_.RECNO, *weight, quotes::QuotedWeight(gridLines(false)), f)) {
    showFailure(f);
    return false;
  }
  const std::string recno = std::to_string(quote_.RECNO);
  // The freight bill is created from the quote's record number, passed as text.
  return CreateFreightBiiFromQuote(HWindow(), recno.c_str()) != 0;
}

// ---- the list -----------------------------------------------------------------------------------

void PVvxrltlq1Dlg::RefreshList() {
  if (!db_) return;
  quotes::ListFilter filter;
  filter.fromDate = trimmed(text(ids::FromDate));
  filter.toDate = trimmed(text(ids::ToDate));
  filter.origin = trimmed(text(ids::FilterOrigin));
  filter.destination = trimmed(text(ids::FilterDest));
  filter.billTo = trimmed(text(ids::FilterBillTo));
  filter.salesRep = trimmed(text(ids::FilterSalesRep));
  filter.status = selection(ids::FilterStatus);
  filter.type = selection(ids::FilterType);
  std::vector<quotes::ListRow> rows;
  q32::Failure f;
  if (!quotes::ListQuotes(*db_, filter, rows, f)) {
    // A failure with no statement is taken as a bad filter. Focus goes to From Date when it holds
    // text that is not a date, else to To Date; for example, a blank From Date sends focus to To
    // Date.
    if (f.statement.empty()) {
      refuse(trimmed(text(ids::FromDate)).empty() || q32::makeDate(trimmed(text(ids::FromDate)))
                 ? ids::ToDate
                 : ids::FromDate,
             f.message, "Invalid Data");
    } else {
      showFailure(f);
    }
    return;
  }
  os::Hwnd g = item(ids::ListGrid);
  os::gridClearRows(g);
  for (const auto& r : rows)
    os::gridAppendRow(g, {r.quote, r.date, r.billTo, r.name, r.originZip, r.destZip, r.weight, r.pieces,
                          r.invAmt, r.type, r.status, r.comp, r.credit, std::to_string(r.recno)});
  // The saved sort for this grid is applied again after every refill.
  q32::settings::applyGridSort(g, ids::kListGridName);
}

// ---- fields -------------------------------------------------------------------------------------

bool PVvxrltlq1Dlg::lookup(int id, bool fromExit) {
  std::string value = trimmed(text(id)).substr(0, 50);
  // A value whose lookup the clerk gave up on is let go (the save names it), not asked about again.
  if (fromExit) {
    auto it = givenUp_.find(id);
    // Only a lookup started by leaving the field is skipped, and only while the field still holds
    // the same text. A button or F2 always searches.
    if (it != givenUp_.end() && it->second == value) return true;
  }
  const std::string asked = value;
  if (id == ids::Consignee || id == ids::Shipper) {
    // Consignee and shipper search the customer and stop files together. The file the pick came
    // from sets that party's stop flag.
    auto pick = searchCustomersAndStops(HWindow(), value);
    if (!pick) {
      givenUp_[id] = asked;
      focusField(id);
      return false;
    }
    const bool consignee = id == ids::Consignee;
    setText(id, pick->reference);
    (consignee ? consStop_ : shipStop_) = pick->source == 'S';
    setFileButtons();
    changed_ = true;
    // Filling the name, address and phone runs right after the pick.
    return partyLeft(consignee);
  }
  q32::FieldLookup l;
  if (id == ids::OrigTerm || id == ids::DestTerm)
    l = lookups::terminalFile(id);
  else if (id == ids::BillTo)
    l = lookups::customerByReference(id);
  else if (id == ids::Vendor)
    l = {id, "Vendors",
         "REFERENCE,Reference,15,0,NAME,Name,30,0,REVENUE,Revenue,15,0,CDRATE,CD Rate,15,0,RECNO,RECNO,0,0",
         "SELECT REFERENCE,NAME,REVENUE,CDRATE,STR(RECNO) FROM VXRLTL29", 0};
  else
    return false;
  double r = ::SearchWin(HWindow(), l.byName, value, l.spec, l.statement, "", "", l.title);
  if (r <= 0) {
    givenUp_[id] = asked;
    focusField(id);
    return false;
  }
  // Whatever `value` holds after the search is written into the field, and the field is then
  // handled as if it were left, filling its dependent fields.
  setText(id, value);
  changed_ = true;
  return fieldLeft(id);
}

bool PVvxrltlq1Dlg::partyLeft(bool consignee) {
  const int field = consignee ? ids::Consignee : ids::Shipper;
  std::string ref = trimmed(text(field));
  setText(field, ref);
  if (ref.empty()) return true;
  const bool stop = consignee ? consStop_ : shipStop_;
  // Looks the reference up in the file the party's flag selects. A miss opens the search.
  auto row = readRow(q32::Sql::format("SELECT RECNO,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM %s WHERE "
                                      "REFERENCE = ?",
                                      q32::Ident(stop ? "VXRTR59" : "VXRAR50"))
                         .bind(ref));
  if (row.empty()) return lookup(field, true);
  const int base = consignee ? ids::ConName : ids::ShipName;
  // The six columns from NAME to ZIPCODE are written to six consecutive control ids starting at
  // the party's name field.
  for (int i = 0; i < 6; ++i) setText(base + i, row[1 + i]);
  const std::string recno = std::to_string(freight::recnoOf(row[0]));
  // Phone and fax come from a linked table keyed by the party's record number. A missing row
  // leaves both fields blank.
  std::vector<std::string> phone =
      stop ? readRow(q32::Sql("SELECT PHONE,FAX FROM VXRTR59A WHERE LINK = ?").bind(recno))
           : readRow(q32::Sql("SELECT TELEPHONE,FAX FROM VXRAR57 WHERE CUSTLINK = ?").bind(recno));
  phone.resize(2);
  setText(consignee ? ids::ConPhone : ids::ShipPhone, phone[0]);
  setText(consignee ? ids::ConFax : ids::ShipFax, phone[1]);
  return true;
}

bool PVvxrltlq1Dlg::billToLeft() {
  const std::string billTo = trimmed(text(ids::BillTo));
  setText(ids::BillTo, billTo);
  if (billTo.empty()) return true;
  auto name = readRow(q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(billTo));
  // An unknown customer opens the customer search instead of failing.
  if (name.empty()) return lookup(ids::BillTo, true);
  setText(ids::BillName, name[0]);
  // The customer's default billing type and discount for quotes.
  auto d = readRow(
      q32::Sql("SELECT BILLTYPE2,DISCOUNT FROM VXRLTL23 WHERE REFERENCE = ? AND TYPE = 'C'").bind(billTo));
  if (!d.empty()) {
    // A blank billing type keeps the current selection, while the discount is overwritten even
    // when it is blank.
    if (!d[0].empty()) select(ids::BillingType, indexOf(d[0], static_cast<int>(freight::kBillTypes.size())));
    setText(ids::Discount, d[1]);
  }
  q32::Failure f;
  // Loads the customer's rating settings into `ratingCtx_`, so later rating uses the current Bill
  // To.
  if (!rating::LoadBillToRating(*db_, billTo, ratingCtx_, f)) showFailure(f);
  return true;
}

bool PVvxrltlq1Dlg::vendorLeft() {
  const std::string v = trimmed(text(ids::Vendor));
  setText(ids::Vendor, v);
  // Clearing the vendor also clears its name.
  if (v.empty()) {
    setText(ids::VendName, "");
    return true;
  }
  auto row = readRow(q32::Sql("SELECT NAME FROM VXRLTL29 WHERE REFERENCE = ?").bind(v));
  if (row.empty()) return lookup(ids::Vendor, true);
  setText(ids::VendName, row[0]);
  return true;
}

bool PVvxrltlq1Dlg::fieldLeft(int id) {
  switch (id) {
    case ids::BillTo:
      return billToLeft();
    case ids::Consignee:
      return partyLeft(true);
    case ids::Shipper:
      return partyLeft(false);
    case ids::Vendor:
      return vendorLeft();
    case ids::QuoteNum: {
      // A stored quote's number typed into a new quote shows that quote.
      const std::string ref = trimmed(text(id));
      setText(id, ref);
      // Only a new quote with a typed number looks the number up. A match loads that quote in
      // place of the new one.
      if (quote_.RECNO >= 1 || ref.empty() || ref == "AUTO") return true;
      auto row = readRow(q32::Sql("SELECT RECNO FROM VXRLTLQ1 WHERE REFERENCE = ?").bind(ref));
      if (!row.empty()) LoadQuoteRecno(freight::recnoOf(row[0]));
      return true;
    }
    case ids::OrigTerm:
    case ids::DestTerm: {
      const std::string t = trimmed(text(id));
      setText(id, t);
      if (t.empty()) return true;
      auto found = exists("VXRLTL87", t);
      // The terminal search opens only when the check ran and found nothing. A failed query leaves
      // the field as it is.
      if (found && !*found) return lookup(id, true);
      return true;
    }
    default:
      return true;
  }
}

// ---- the dialog function ------------------------------------------------------------------------

std::intptr_t PVvxrltlq1Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Command: {
      const int id = os::commandId(wParam);
      const unsigned code = os::commandCode(wParam);
      // The filter controls are assumed to lie in one id range from From Date to Filter Type.
      const bool filter = id >= ids::FromDate && id <= ids::FilterType;
      // Typing or picking in any data control marks the quote changed. The record number, the page
      // tabs and the filters do not.
      if ((code == os::notify::Changed || code == os::notify::SelChange) && id != q32::kRecnoId &&
          id != ids::Pages && !filter) {
        changed_ = true;
        return 0;
      }
      // From here on, only clicks on button controls are handled. Anything else goes to the base
      // dialog.
      if (code != os::notify::Clicked || os::kind(static_cast<os::Hwnd>(lParam)) != os::Kind::Button) break;
      switch (id) {
        case ids::Accept:
          Accept();
          return 1;
        case ids::New:
          NewQuote();
          return 1;
        case ids::Find:
          Find();
          return 1;
        case ids::Next:
          Next();
          return 1;
        case ids::Previous:
          Previous();
          return 1;
        case ids::Delete:
          DeleteQuote();
          return 1;
        case ids::Rate:
          RateQuote(false);
          return 1;
        case ids::MakeBill:
          MakeFreightBill();
          return 1;
        case ids::Print:
          PrintQuote();
          return 1;
        case ids::Refresh:
          RefreshList();
          return 1;
        case ids::Close:
          closeWindow();
          return 1;
        case ids::ConFile:
        case ids::ShipFile:
          (id == ids::ConFile ? consStop_ : shipStop_) ^= true;
          setFileButtons();
          changed_ = true;
          return 1;
        default:
          break;
      }
      // Each lookup button opens the search for the field it belongs to.
      for (int field : {ids::Consignee, ids::Shipper, ids::OrigTerm, ids::DestTerm, ids::BillTo, ids::Vendor})
        if (id == ids::lookupButtonId(field)) {
          lookup(field);
          return 1;
        }
      break;
    }
    case os::msg::FieldExit: {
      const auto& e = *reinterpret_cast<const os::FieldExit*>(lParam);
      // Returns nonzero when the field's handling reports false, and 0 otherwise.
      return fieldLeft(e.id) ? 0 : 1;
    }
    case os::msg::Key: {
      auto key = static_cast<os::Key>(wParam);
      int id = os::controlId(static_cast<os::Hwnd>(lParam));
      // F2 searches only from a field that has a lookup button on this screen.
      if (key == os::Key::F2 && os::findControl(HWindow(), ids::lookupButtonId(id))) {
        lookup(id);
        return 1;
      }
      return 0;
    }
    case os::msg::GridKey: {
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      // "D" or "d" in the Pieces column, confirmed with Enter or Tab, ends line entry and starts
      // rating.
      if (e.id == ids::LinesGrid && e.column == col::Pieces && e.row >= 0 &&
          (e.key == os::Key::Enter || e.key == os::Key::Tab)) {
        const std::string code = trimmed(os::gridCell(e.grid, e.row, col::Pieces));
        if (code == "D" || code == "d") {
          EndLines();
          return 1;
        }
      }
      // Deleting a row from the lines or PO grid asks first and never removes the entry row. The
      // key counts as handled whether the answer is Yes or No.
      if ((e.id == ids::LinesGrid || e.id == ids::PoGrid) && e.key == os::Key::Delete && e.row >= 0 &&
          !os::gridIsEntryRow(e.grid, e.row)) {
        if (os::messageBox(HWindow(), "Delete This Row", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
            os::Answer::Yes) {
          os::gridDeleteRow(e.grid, e.row);
          os::gridEnsureEntryRow(e.grid);
          changed_ = true;
        }
        return 1;
      }
      return 0;
    }
    case os::msg::GridCellEdited: {
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      if (e.id == ids::LinesGrid || e.id == ids::PoGrid) changed_ = true;
      return 0;
    }
    case os::msg::GridHeaderClick: {
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      if (e.id == ids::ListGrid) {
        q32::settings::headerClicked(e.grid, ids::kListGridName, e.column);
        return 1;
      }
      return 0;
    }
    case os::msg::GridDoubleClick: {
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      if (e.id == ids::ListGrid && e.row >= 0) {
        const long long r = freight::recnoOf(os::gridCell(e.grid, e.row, quotescreen::list::Recno));
        // A double-click on the list loads that row's quote, but only after any unsaved changes
        // are dealt with.
        if (r > 0 && offerSave(true)) {
          LoadQuoteRecno(r);
          focusField(ids::QuoteNum);
        }
        return 1;
      }
      return 0;
    }
    default:
      break;
  }
  // Messages not handled above go to the base SQL view dialog.
  return SQLViewDlg::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltlq1Dlg);

}  // namespace ltl
