/*
 * Turns the search screen's typed criteria into one SELECT over VXRLTL81 with every value bound,
 * and runs the screen that lists the rows and opens a chosen bill. buildSearch passes each
 * criterion through a Builder, which appends an " AND ..." condition and its bound value together,
 * so placeholders and values stay in the same order. A date that does not parse stops the build
 * and names its field in problem. PVsrchbillDlg reads its controls into Criteria, checks dates,
 * builds and queries, then hands the rows to ListScreen::load with a mapper that lays them out as
 * grid columns. loaded() then reapplies the mode's sort. The normal or uncompleted mode picks the
 * ListScreen section, the title and the sort, requires a bill-to, and adds the delivery-status
 * condition.
 */
#include "ltl/freight/search.h"

#include <algorithm>

#include "ltl/framework/lookups.h"
#include "ltl/freight/bill.h"
#include "ltl/freight/billscreen.h"
#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/dates.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace bsr = billsearch;

namespace billsearch {

namespace {

// Owned copy of the trimmed text.
std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// A typed date as "MM/DD/YYYY"; "" when blank; nullopt when it is no date.
std::optional<std::string> normalDate(const std::string& typed) {
  // Blank and whitespace-only input both give "", so an empty date field adds no condition.
  std::string t = trimmed(typed);
  if (t.empty()) return std::string();
  auto d = q32::makeDate(t);
  if (!d) return std::nullopt;
  return d->mdy();
}

// True when the text has three characters in a row that are not LIKE wildcards: the fewest a
// trigram lookup can use. Shorter texts would have the lookup read its whole table.
bool trigramRun(const std::string& text) {
  // Counts consecutive characters, restarting at each wildcard. For example "a%bcd" resets at '%',
  // then b, c, d reach 3 and give true, while "ab%cd" never gets past 2 and gives false.
  int run = 0;
  for (unsigned char ch : text) {
    if (ch == '%' || ch == '_') {
      run = 0;
    } else if ((ch & 0xC0) != 0x80 && ++run >= 3) {  // UTF-8 continuation bytes are no characters
      return true;
    }
  }
  return false;
}

// text_ and values_ grow together: each call that appends a "?" pushes its value in the same call,
// so sql() binds in placeholder order. addRaw is for conditions without placeholders.
class Builder {
 public:
  explicit Builder(std::string base) : text_(std::move(base)) {}
  // Every condition passed here carries exactly one "?".
  void add(const char* condition, q32::Value v) {
    text_ += condition;
    values_.push_back(std::move(v));
  }
  void addText(const char* condition, const std::string& typed) {
    // Blank criteria add nothing, and the value is bound trimmed.
    std::string v = trimmed(typed);
    if (!v.empty()) add(condition, v);
  }
  // A column by its match choice; LIKE patterns take the typed text literally. With a trigram
  // table of the column, a name that contains or ends with the text is first looked up there.
  void addMatch(const char* column, const std::string& typed, int match, const char* trigrams = nullptr) {
    std::string v = trimmed(typed);
    if (v.empty()) return;
    // Equals binds the trimmed text. Any match other than Equals, EndsWith or Contains falls
    // through to the begins-with pattern below.
    std::string c = std::string(" AND ") + column;
    if (match == Equals) {
      text_ += c + " = ?";
      values_.emplace_back(v);
      return;
    }
    // Begins With never uses the prefilter, and neither do texts without a three-character run.
    // Those go straight to the exact LIKE.
    if (trigrams && (match == EndsWith || match == Contains) && trigramRun(v)) {
      // The trigram table serves only LIKE without ESCAPE, so its pattern keeps a typed "%" or
      // "_" as a wildcard: it finds every name the exact pattern below finds, and some more
      // that the exact pattern then drops. Case is the exact pattern's business as well.
      text_ += std::string(" AND ROWID IN (SELECT rowid FROM ") + trigrams + " WHERE " + column + " LIKE ?)";
      // For example, Contains with "50%" binds "%50%%" here, where the typed % is a wildcard, and
      // the exact pattern below matches it as a literal percent sign.
      values_.emplace_back(match == Contains ? "%" + v + "%" : "%" + v);
    }
    std::string p = q32::likeEscape(v);
    if (match == EndsWith)
      p = "%" + p;
    else if (match == Contains)
      p = "%" + p + "%";
    else
      p += "%";
    // The C++ literal produces ESCAPE '\' in SQL, naming backslash as the escape character for the
    // pattern built by likeEscape.
    text_ += c + " LIKE ? ESCAPE '\\'";
    values_.emplace_back(p);
  }
  void addRaw(const char* condition) { text_ += condition; }
  // Builds a fresh statement on each call, binding the values in the order they were added.
  q32::Sql sql() const {
    q32::Sql s(text_);
    for (const auto& v : values_) s.bind(v);
    return s;
  }

 private:
  std::string text_;
  std::vector<q32::Value> values_;
};

// Start and end of a date range: both a range, a start alone that day, an end alone up to it.
bool addDates(Builder& b, const char* column, const std::string& from, const std::string& to,
              const char* fromName, const char* toName, std::string& problem) {
  // A bad start date is reported before a bad end date. On failure nothing is added for this
  // column.
  auto f = normalDate(from), t = normalDate(to);
  if (!f) {
    problem = fromName;
    return false;
  }
  if (!t) {
    problem = toName;
    return false;
  }
  std::string c = std::string(" AND ") + column;
  if (!f->empty() && !t->empty()) {
    // The temporary from c_str() lives until the end of the full expression, and add has copied it
    // into text_ by then.
    b.add((c + " >= ?").c_str(), q32::Value::date(*f));
    b.add((c + " <= ?").c_str(), q32::Value::date(*t));
  } else if (!f->empty()) {
    b.add((c + " = ?").c_str(), q32::Value::date(*f));
  } else if (!t->empty()) {
    b.add((c + " <= ?").c_str(), q32::Value::date(*t));
  }
  return true;
}

}  // namespace

bool hasNameTrigrams(q32::Database& db) {
  // Only SQLite is checked; any other engine reports no trigram table.
  if (db.engine() != q32::Engine::SQLite) return false;
  q32::Failure f;
  auto st = db.prepare(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                           kNameTrigrams + "'",
                       f, true);
  // True only when the count reads exactly "1". A failed prepare, execute or fetch gives false.
  return st && st->execute({}, f) && st->next() && st->text(0) == "1";
}

bool buildSearch(q32::Database& db, const Criteria& c, q32::Sql& sql, std::string& problem) {
  // Checks the database again on every build, so a trigram table created later is picked up.
  return buildSearch(c, sql, problem, hasNameTrigrams(db));
}

bool buildSearch(const Criteria& c, q32::Sql& sql, std::string& problem, bool nameTrigrams) {
  // problem is cleared so a successful build leaves it empty. The SELECT's column order must stay
  // that of the Column enum, with RECNO, DELTIME and DELSTATUS last.
  problem.clear();
  // Every stored bill has a record number from 1 up; the first bill must be found as well.
  Builder b(
      "SELECT BILLNUMBER,PICKUPDATE,DELDATE,CONNAME,CONCITY,CONSTATE,CONZIP,SHIPNAME,SHIPCITY,SHIPSTATE,"
      "SHIPZIP,BILLTO,CLPRONUM,SHIPNUM,ORGTERM,DESTTERM,TRAILER1,DRIVER,MANIFEST,RECNO,DELTIME,DELSTATUS "
      "FROM VXRLTL81 where RECNO > 0");
  if (!addDates(b, "PICKUPDATE", c.startDate, c.endDate, "Start PU Date", "End PU Date", problem))
    return false;
  if (!addDates(b, "DELDATE", c.delDate1, c.delDate2, "Start Del Date", "End Del Date", problem))
    return false;

  std::string from = trimmed(c.startNum), to = trimmed(c.endNum);
  // Both numbers give a range. A start alone is a begins-with match, so "100" also finds "1005".
  // An end alone bounds from above. All are bound as text.
  if (!from.empty() && !to.empty()) {
    b.add(" AND BILLNUMBER >= ?", from);
    b.add(" AND BILLNUMBER <= ?", to);
  } else if (!from.empty()) {
    b.addMatch("BILLNUMBER", from, BeginsWith);
  } else if (!to.empty()) {
    b.add(" AND BILLNUMBER <= ?", to);
  }

  b.addText(" AND BILLTO = ?", c.billTo);
  // The trigram prefilter is offered only for the consignee and shipper names.
  const char* trigrams = nameTrigrams ? kNameTrigrams : nullptr;
  b.addMatch("CONNAME", c.consignee, c.conMatch, trigrams);
  b.addMatch("SHIPNAME", c.shipper, c.shipMatch, trigrams);
  b.addText(" AND CONCITY = ?", c.conCity);
  b.addText(" AND CONSTATE = ?", c.conState);
  b.addText(" AND CONZIP = ?", c.conZip);
  b.addText(" AND SHIPCITY = ?", c.shipCity);
  b.addText(" AND SHIPSTATE = ?", c.shipState);
  b.addText(" AND SHIPZIP = ?", c.shipZip);
  b.addText(" AND ORGTERM = ?", c.orgTerm);
  b.addText(" AND DESTTERM = ?", c.destTerm);
  b.addText(" AND BILLAMT = ?", c.billAmt);
  b.addText(" AND ARACCOUNT = ?", c.arAccount);
  b.addText(" AND TRAILER1 = ?", c.trailer);
  // These number fields never use the prefilter, so Contains and Ends With on them always run the
  // plain LIKE.
  b.addMatch("CLPRONUM", c.clProNum, c.clMatch);
  b.addMatch("SHIPNUM", c.bol, c.bolMatch);
  b.addMatch("MANIFEST", c.manifest, c.manifestMatch);
  // List position 0 ("All") adds nothing. Position n binds n - 1 as text, so the second entry
  // binds "0".
  if (c.billType > 0) b.add(" AND BILLTYPE = ?", std::to_string(c.billType - 1));
  // Keeps bills that have a delivery date and a status other than '3', the status that statusText
  // shows as "Transferred".
  if (c.uncompletedDelivery) b.addRaw(" AND (DELDATE IS NOT NULL AND DELSTATUS <> '3')");
  sql = b.sql();
  return true;
}

std::string statusText(std::string_view stored) {
  static const char* const names[] = {"Not Ready", "Ready", "Received", "Transferred"};
  std::string s = trimmed(stored);
  // Anything other than a single digit 0 to 3 after trimming gives "". For example " 2 " gives
  // "Received" and "4" gives "".
  if (s.size() == 1 && s[0] >= '0' && s[0] <= '3') return names[s[0] - '0'];
  return "";
}

}  // namespace billsearch

// ---- the screen ---------------------------------------------------------------------------------

const os::DialogTemplate& billSearchTemplate() {
  // The list order is the Match enum's order, so a selected index is used directly as the match.
  // These locals are built on every call but are read only when the static t is first made.
  const std::vector<std::string> matches = {"Equals", "Begins With", "Ends With", "Contains"};
  std::vector<std::string> types = {"All"};
  // "All" sits at position 0, so position n is kBillTypes[n - 1], which is the n - 1 that
  // buildSearch binds.
  for (auto t : freight::kBillTypes) types.emplace_back(t);
  std::vector<os::GridColumn> cols = {
      {"Bill Number", 90}, {"PU Date", 90}, {"Del Date", 90}, {"Time", 45},     {"Status", 75},
      {"Consignee", 160},  {"City", 100},   {"Zip", 60},      {"Shipper", 160}, {"City", 100},
      {"Zip", 60},         {"Bill To", 70}, {"C/L Pro#", 80}, {"BOL", 80},      {"Trailer", 60},
      {"Driver", 60},      {"Manifest", 70}};
  // The 17 shown columns take indexes 0 to 16, so these hidden zero-width columns fall at 17, 18
  // and 19, matching gRecno, gPuDate and gDelDate.
  cols.push_back({"recno", 0, true});
  cols.push_back({"pudate", 0, true});
  cols.push_back({"deldate", 0, true});
  using namespace bsr;
  using q32::lookupButtonId;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Freight Bill Search")
      .row().edit(StartNum, "Start Bill #", 15).edit(EndNum, "End Bill #", 15)
            .date(StartDate, "Start PU Date").date(EndDate, "End PU Date")
            .date(DelDate1, "Start Del Date").date(DelDate2, "End Del Date")
      .row().edit(Consignee, "Consignee", 35).combo(ConMatch, "Match", matches)
            .edit(ConCity, "City", 35).edit(ConState, "St", 3).edit(ConZip, "Zip", 15)
      .row().edit(Shipper, "Shipper", 35).combo(ShipMatch, "Match", matches)
            .edit(ShipCity, "City", 35).edit(ShipState, "St", 3).edit(ShipZip, "Zip", 15)
      .row().edit(ClProNum, "C/L Pro#", 15).combo(ClMatch, "Match", matches)
            .edit(Bol, "BOL", 15).combo(BolMatch, "Match", matches)
            .edit(Manifest, "Manifest", 15).combo(ManifestMatch, "Match", matches)
      .row().edit(BillTo, "Bill To", 15).button(lookupButtonId(BillTo), "...")
            .edit(OrgTerm, "OT", 15).button(lookupButtonId(OrgTerm), "...")
            .edit(DestTerm, "DT", 15).button(lookupButtonId(DestTerm), "...")
      .row().edit(BillAmt, "Bill Amt", 15).edit(Trailer, "Trailer", 15)
            .edit(ArAccount, "AR Acc", 15).button(lookupButtonId(ArAccount), "...")
            .combo(BillType, "Billing Type", types)
      .row().radio(SingleWindow, "Single Window").radio(MultipleWindows, "Multiple Windows")
            .radio(NormalSearch, "Normal Search", os::ctl::NewGroup)
            .radio(UncompletedSearch, "Uncompeted Delivery Date/Time")
      .row().grid(Grid, "Freight Bills", cols, os::ctl::ReadOnly)
      .row().button(Display, "&Display", os::ctl::DefaultButton).button(Clear, "C&lear")
            .button(View, "&View").button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVsrchbillDlg::PVsrchbillDlg(os::Hwnd parent)
    : ListScreen(parent, billSearchTemplate(),
                 {.grid = bsr::Grid,
                  .section = bsr::kNormalSection,
                  .fillButton = bsr::Display,
                  .viewModule = kViewModuleName,
                  .loadTimer = bsr::kLoadTimer,
                  .batchRows = bsr::kBatchRows}) {}
PVsrchbillDlg::~PVsrchbillDlg() = default;

// The base setup runs first. Then the match lists are set to Begins With, the type to "All", and
// one window. The mode comes from the shared state, where only the value 2 means uncompleted.
void PVsrchbillDlg::setupWindow() {
  ListScreen::setupWindow();
  for (int id : {bsr::ConMatch, bsr::ShipMatch, bsr::ClMatch, bsr::BolMatch, bsr::ManifestMatch})
    os::listSelect(item(id), bsr::BeginsWith);
  os::listSelect(item(bsr::BillType), 0);
  os::checkItem(HWindow(), bsr::SingleWindow, true);
  uncompleted_ = state().billSearchMode == 2;
  os::checkItem(HWindow(), uncompleted_ ? bsr::UncompletedSearch : bsr::NormalSearch, true);
  setMode(uncompleted_);
  os::setFocus(item(bsr::StartNum));
}

// The title and the grid's saved sort follow the mode; the old mode keeps what it had.
void PVsrchbillDlg::setMode(bool uncompleted) {
  // The section is switched before applySort, so the sort that is applied is the new mode's.
  uncompleted_ = uncompleted;
  setSection(uncompleted ? bsr::kDeliverySection : bsr::kNormalSection);
  const char* title = uncompleted ? "Uncompleted Del Date/Time Freight Bill Search" : "Freight Bill Search";
  // The title is set only on a frame that is a separate window from the dialog.
  if (os::Hwnd frame = os::screenFrame(HWindow()); frame && frame != HWindow())
    os::setWindowText(frame, title);
  applySort();
}

bsr::Criteria PVsrchbillDlg::criteria() const {
  bsr::Criteria c;
  auto t = [&](int id) { return itemText(id); };
  // A negative selection is clamped to 0, so it reads as Equals in the match lists and as "All" in
  // the type list.
  auto m = [&](int id) { return std::max(0, os::listSelection(item(id))); };
  c.startNum = t(bsr::StartNum);
  c.endNum = t(bsr::EndNum);
  c.startDate = t(bsr::StartDate);
  c.endDate = t(bsr::EndDate);
  c.delDate1 = t(bsr::DelDate1);
  c.delDate2 = t(bsr::DelDate2);
  c.consignee = t(bsr::Consignee);
  c.conCity = t(bsr::ConCity);
  c.conState = t(bsr::ConState);
  c.conZip = t(bsr::ConZip);
  c.shipper = t(bsr::Shipper);
  c.shipCity = t(bsr::ShipCity);
  c.shipState = t(bsr::ShipState);
  c.shipZip = t(bsr::ShipZip);
  c.clProNum = t(bsr::ClProNum);
  c.bol = t(bsr::Bol);
  c.manifest = t(bsr::Manifest);
  c.billTo = t(bsr::BillTo);
  c.orgTerm = t(bsr::OrgTerm);
  c.destTerm = t(bsr::DestTerm);
  c.billAmt = t(bsr::BillAmt);
  c.trailer = t(bsr::Trailer);
  c.arAccount = t(bsr::ArAccount);
  c.conMatch = m(bsr::ConMatch);
  c.shipMatch = m(bsr::ShipMatch);
  c.clMatch = m(bsr::ClMatch);
  c.bolMatch = m(bsr::BolMatch);
  c.manifestMatch = m(bsr::ManifestMatch);
  c.billType = m(bsr::BillType);
  c.uncompletedDelivery = uncompleted_;
  return c;
}

void PVsrchbillDlg::display() {
  bsr::Criteria c = criteria();
  // The uncompleted search is refused without a bill-to before any date check or query runs.
  if (c.uncompletedDelivery && q32::trim(c.billTo).empty()) {
    os::messageBox(HWindow(), "Bill to is needed for Uncompleted Delivery Search", "Tallowmere",
                   os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(item(bsr::BillTo));
    return;
  }
  if (!checkDates({bsr::StartDate, bsr::EndDate, bsr::DelDate1, bsr::DelDate2})) return;
  q32::Sql sql;
  std::string problem;
  // Without a database nothing is searched.
  if (!db() || !bsr::buildSearch(*db(), c, sql, problem)) return;  // dates were checked above
  std::vector<Row> rows;
  if (!query(sql, rows)) return;
  load(
      std::move(rows),
      [](const Row& r) -> Row {
        std::string recno = r[bsr::cRecno];
        // The record number is cut at its decimal point, so "125.0" becomes "125". viewSelected
        // later parses it with atof.
        if (auto dot = recno.find('.'); dot != std::string::npos) recno.resize(dot);
        // The output follows the grid's column order: 17 shown values, then the record number and
        // the ISO copies of the two dates. The state and terminal columns are read but not shown.
        // A date that isoDate cannot read sorts as "".
        return {r[bsr::cBillNumber],
                r[bsr::cPickupDate],
                r[bsr::cDelDate],
                r[bsr::cDelTime],
                bsr::statusText(r[bsr::cDelStatus]),
                r[bsr::cConName],
                r[bsr::cConCity],
                r[bsr::cConZip],
                r[bsr::cShipName],
                r[bsr::cShipCity],
                r[bsr::cShipZip],
                r[bsr::cBillTo],
                r[bsr::cClProNum],
                r[bsr::cShipNum],
                r[bsr::cTrailer],
                r[bsr::cDriver],
                r[bsr::cManifest],
                recno,
                q32::isoDate(r[bsr::cPickupDate]).value_or(""),
                q32::isoDate(r[bsr::cDelDate]).value_or("")};
      },
      [this] { loaded(); });
}

// The mode's saved sort is applied once every row is in.
void PVsrchbillDlg::loaded() {
  applySort();
  // Selects the first cell when any rows came back.
  if (os::gridRowCount(grid()) > 0) os::gridSetCurrent(grid(), 0, 0);
}

// Dates sort by their hidden ISO copies, not as month-first text.
int PVsrchbillDlg::sortColumn(int shown) const {
  // Shown column 1 (PU Date) sorts by column 18 and column 2 (Del Date) by column 19. Every other
  // column sorts by itself.
  return shown == 1 ? bsr::gPuDate : shown == 2 ? bsr::gDelDate : shown;
}

void PVsrchbillDlg::clearCriteria() {
  // Walks the contiguous ids 401 to 428 and blanks only the edit controls. The match combos are
  // reset below, and BillType (429), the radios and the mode stay as they are.
  for (int id = bsr::StartNum; id <= bsr::ArAccount; ++id)
    if (os::kind(item(id)) == os::Kind::Edit) setItemText(id, "");
  for (int id : {bsr::ConMatch, bsr::ShipMatch, bsr::ClMatch, bsr::BolMatch, bsr::ManifestMatch})
    os::listSelect(item(id), bsr::BeginsWith);
  os::listSelect(item(bsr::BillType), 0);
  os::setFocus(item(bsr::StartNum));
}

void PVsrchbillDlg::lookup(int id) {
  // BillTo searches customers, ArAccount searches the category file, and any other id (OrgTerm,
  // DestTerm) searches terminals.
  q32::FieldLookup l = id == bsr::BillTo      ? lookups::customerByReference(id)
                       : id == bsr::ArAccount ? lookups::categoryFile(id)
                                              : lookups::terminalFile(id);
  std::string value = itemText(id).substr(0, 50);
  // The field is rewritten only when the search window returns a positive result. Focus goes back
  // either way.
  if (q32::SearchWin(HWindow(), l.byName, value, l.spec, l.statement, "", "", l.title) > 0)
    setItemText(id, value);
  os::setFocus(item(id));
}

void PVsrchbillDlg::openRow(int row) {
  // Opens the current row, not the row passed in. A negative row is ignored.
  if (row >= 0) viewSelected();
}

void PVsrchbillDlg::viewSelected() {
  int row = currentRow();
  if (!validRow(row)) return;
  // A row without a record number cannot be opened.
  const std::string recno = os::gridCell(grid(), row, bsr::gRecno);
  if (recno.empty()) return;
  auto* screen = currentScreenAs<PVvxrltl85Dlg>(ScreenKind::FreightBill);
  // A new bill window opens when Multiple Windows is checked or no freight bill screen is current.
  if (os::isItemChecked(HWindow(), bsr::MultipleWindows) || !screen) {
    ViewNewerFreightBill(HWindow(), recno.c_str());
    return;
  }
  // A bill the clerk is typing is not given up unasked, a new one no more than a stored one.
  if (screen->changed()) {
    std::string pro(q32::trim(os::itemText(screen->HWindow(), billscreen::BillNumber)));
    os::Answer a =
        os::messageBox(HWindow(), "Changes have been made to Freight Bill " + pro + "\r\nSave Changes?",
                       "Changed", os::Buttons::YesNoCancel, os::Icon::Question);
    if (a == os::Answer::Cancel) return;
    if (a == os::Answer::Yes) {
      screen->Accept();
      // When the bill is still changed after Accept, the save did not take, so it stays on screen
      // instead of being replaced.
      if (screen->changed()) return;
    }
  }
  // The record number is passed as a double.
  screen->showRecord(std::atof(recno.c_str()));
  if (os::Hwnd frame = os::screenFrame(screen->HWindow())) os::setFocus(frame);
}

std::intptr_t PVsrchbillDlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case bsr::Clear:
      clearCriteria();
      return 1;
    case bsr::View:
      viewSelected();
      return 1;
    case bsr::NormalSearch:
    case bsr::UncompletedSearch: {
      bool u = id == bsr::UncompletedSearch;
      // The mode is switched only when it changes, so clicking the checked radio keeps the current
      // section and sort.
      if (u != uncompleted_) setMode(u);
      return 1;
    }
    case q32::lookupButtonId(bsr::BillTo):
    case q32::lookupButtonId(bsr::OrgTerm):
    case q32::lookupButtonId(bsr::DestTerm):
    case q32::lookupButtonId(bsr::ArAccount):
      // The field id is recovered by subtracting lookupButtonId(0), which requires lookupButtonId
      // to add a fixed offset to the id.
      lookup(id - q32::lookupButtonId(0));
      return 1;
    default:
      return 0;
  }
}

std::intptr_t PVsrchbillDlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (msg == os::msg::FieldExit) {
    auto id = static_cast<int>(wParam);
    // An invalid date returns 1 and is not passed on to ListScreen. A valid one returns 0.
    if (id == bsr::StartDate || id == bsr::EndDate || id == bsr::DelDate1 || id == bsr::DelDate2)
      return checkDate(id) ? 0 : 1;
  }
  return ListScreen::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVsrchbillDlg);

}  // namespace ltl
