/*
 * A record screen for manifests and, in history mode, for their read-only archive. The header is
 * bound to table columns by manifestFields and manifestDef, while the pro-number lines are held in
 * lines_, shown in a read-only grid and edited one at a time through an entry row. afterShow
 * reloads lines_ for the shown record, validateKey checks the header and claims an automatic
 * number last, beforeStore fills the derived columns, and storeChildren writes lines_ under the
 * manifest's reference. The trip sheet, delivery update and bill printing commands save a changed
 * or new manifest through Accept before acting. protect locks the screen when it shows history or
 * when the stored TRANSFERED value is "1".
 */
#include "ltl/manifests/manifest_screen.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "ltl/framework/lookups.h"
#include "ltl/freight/delivery_rules.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/manifests/manifest_reports.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/comment.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace {

namespace id = manifest_ids;
using manifests::Line;

// Owned copy of q32::trim's result. Every text read from a control or column passes through it
// before being compared or stored.
std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// Built once, on first call. Four columns feed controls with other names: PICKUPS to Stops, PUAMT
// to PerStop, CWTAMT to PerCwt and PRONUM to TripNumber. The two Derived entries with id 0,
// MNFSTTYPE and ENTRYTIME, have no control and are filled in by beforeStore.
const std::vector<q32::Field>& manifestFields() {
  using K = q32::FieldKind;
  static const std::vector<q32::Field> f = {
      {"REFERENCE", id::Reference, 6, "Manifest #"},
      {"ENTDATE", id::EntDate, 10, "Date", K::Date},
      {"BILLREP", id::BillRep, 3, "By"},
      {"TRACTOR", id::Tractor, 6, "Tractor"},
      {"DRIVER", id::Driver, 6, "Driver"},
      {"TRAILER1", id::Trailer1, 10, "Trailer 1"},
      {"TRAILER2", id::Trailer2, 10, "Trailer2"},
      {"TRAILER3", id::Trailer3, 10, "Trailer3"},
      {"CONVERTER", id::Converter, 6, "Converter 1"},
      {"CONVERTER2", id::Converter2, 6, "Converter 2"},
      {"ORIGTERM", id::OrigTerm, 3, "Orig Term"},
      {"ORIGTIME", id::OrigTime, 6, "Depart Time"},
      {"DESTTERM", id::DestTerm, 3, "Dest Term"},
      {"DESTTIME", id::DestTime, 6, "&Arrival Time"},
      {"HOURS", id::Hours, 6, "Driver &Hrs"},
      {"MILES", id::Miles, 6, "Book Miles"},
      {"PICKUPS", id::Stops, 6, "# Stops"},
      {"CWT", id::Cwt, 15, "CWT"},
      {"PUAMT", id::PerStop, 15, "$/Stop"},
      {"CWTAMT", id::PerCwt, 15, "$/CWT"},
      {"MNFSTTYPE", 0, 6, "Manifest Type", K::Derived},
      {"TRANSFERED", id::Transferred, 1, "Transferred", K::Check},
      {"PRONUM", id::TripNumber, 15, "Pronum"},
      {"CLOSER", id::Closer, 10, "Closer"},
      {"CLOSEDATE", id::CloseDate, 10, "Date/Time", K::Date},
      {"CLOSETIME", id::CloseTime, 5, ""},
      {"BEGHUB", id::BegHub, 10, "Begining Hub"},
      {"ENDHUB", id::EndHub, 10, "Ending Hub"},
      {"TOTHUB", id::TotHub, 10, "Total Hub"},
      {"DRVROUTE", id::DrvRoute, 6, "Driver Route"},
      {"ENTRYTIME", 0, 6, "", K::Derived},
  };
  return f;
}

// A lookup built here from a field id, window title, column layout and SELECT statement, used
// where manifestDef names its own table.
q32::FieldLookup ownLookup(int field, const char* title, const char* spec, const char* statement) {
  q32::FieldLookup l;
  l.id = field;
  l.title = title;
  l.spec = spec;
  l.statement = statement;
  return l;
}

q32::RecordScreenDef manifestDef(bool history) {
  q32::RecordScreenDef d;
  // History mode reads VXRLTL52 instead of VXRLTL50, and the find list uses the same layout over
  // the matching table.
  d.view = history ? "VXRLTL52" : "VXRLTL50";
  d.module = kViewModuleName;
  d.fields = manifestFields();
  d.numChange = true;
  d.keyId = id::Reference;
  d.keyLabel = "Manifest";
  d.form = q32::ValidationForm::Labelled;
  d.orderColumn = "RECNO";
  d.findTitle = history ? "Manifest History" : "Manifests";
  d.findSpec =
      "REFERENCE,Manifest "
      "#,10,0,ENTDATE,Date,12,-5,MNFSTTYPE,Type,6,0,DRIVER,Driver,10,0,TRACTOR,Tractor,10,0";
  d.findStatement = history ? "SELECT REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR,STR(RECNO) FROM VXRLTL52"
                            : "SELECT REFERENCE,ENTDATE,MNFSTTYPE,DRIVER,TRACTOR,STR(RECNO) FROM VXRLTL50";
  // History gets no lookups and no keyed children, so nothing in its record is looked up or
  // carried over to the lines table.
  if (!history) {
    d.lookups = {lookups::tractorFile(id::Tractor),
                 lookups::trailerFile(id::Trailer1),
                 lookups::trailerFile(id::Trailer2),
                 lookups::trailerFile(id::Trailer3),
                 lookups::terminalFile(id::OrigTerm),
                 lookups::terminalFile(id::DestTerm),
                 lookups::routeSearch(id::DrvRoute),
                 ownLookup(id::Driver, "Driver File", "REFERENCE,Reference,20,0,NAME,Name,60,0",
                           "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRTR32"),
                 ownLookup(id::BillRep, "Bill Reps", "REFERENCE,Reference,20,0,NAME,Name,60,0",
                           "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRAR58")};
    // The lines follow the manifest number when it is changed and go when it is deleted.
    d.keyedChildren = {{"VXRLTL51", "LINK"}};
  }
  return d;
}

const os::DialogTemplate& buildTemplate(bool history) {
  using os::GridColumn;
  // The lambda's own history parameter shadows the outer one, so each static below gets the
  // template it asks for.
  auto make = [](bool history) {
    // The sixth and seventh rows form the entry row. Their controls are not in manifestFields, so
    // only entryLine and editLine use them. The grid's column list must stay in the order cellsOf
    // returns.
    os::DialogTemplate d(history ? "Manifest History" : "LTL Manifests");
    // clang-format off
    d.row().edit(id::Reference, "Manifest #", 6).edit(id::EntDate, "Date", 10, os::ctl::Date)
           .edit(id::BillRep, "By", 3).button(q32::lookupButtonId(id::BillRep), "...")
           .group("Manifest Type")
             .radio(id::Delivery, "Delivery").radio(id::LineHaul, "Line Haul").radio(id::DockCheck, "Dock Check")
           .endGroup()
           .check(id::Transferred, "Transferred", os::ctl::Disabled).edit(id::TripNumber, "Pronum", 15, os::ctl::ReadOnly)
     .row().edit(id::Tractor, "Tractor", 6).button(q32::lookupButtonId(id::Tractor), "...")
           .edit(id::Driver, "Driver", 6).button(q32::lookupButtonId(id::Driver), "...")
           .edit(id::DrvRoute, "Driver Route", 6).button(q32::lookupButtonId(id::DrvRoute), "...")
           .edit(id::Hours, "Driver &Hrs", 6).edit(id::Miles, "Book Miles", 6)
     .row().edit(id::Trailer1, "Trailer 1", 10).button(q32::lookupButtonId(id::Trailer1), "...")
           .edit(id::Trailer2, "Trailer2", 10).button(q32::lookupButtonId(id::Trailer2), "...")
           .edit(id::Trailer3, "Trailer3", 10).button(q32::lookupButtonId(id::Trailer3), "...")
           .edit(id::Converter, "Converter 1", 6).edit(id::Converter2, "Converter 2", 6)
     .row().edit(id::OrigTerm, "Orig Term", 3).button(q32::lookupButtonId(id::OrigTerm), "...")
           .edit(id::OrigTime, "Depart Time", 6)
           .edit(id::DestTerm, "Dest Term", 3).button(q32::lookupButtonId(id::DestTerm), "...")
           .edit(id::DestTime, "&Arrival Time", 6)
     .row().edit(id::BegHub, "Begining Hub", 10).edit(id::EndHub, "Ending Hub", 10)
           .edit(id::TotHub, "Total Hub", 10, os::ctl::ReadOnly)
           .edit(id::Closer, "Closer", 10).edit(id::CloseDate, "Date/Time", 10, os::ctl::Date).edit(id::CloseTime, "", 5)
     .row().edit(id::Pro, "Pro #", 11).edit(id::Hm, "HM", 1).edit(id::Pieces, "Pieces", 10)
           .edit(id::Weight, "Weight", 10).edit(id::Consignee, "Consignee", 30).edit(id::City, "City", 35)
     .row().edit(id::Failure, "Failure", 6)
           .check(id::Pickup, "&Pickup").check(id::Collect, "&Collect").check(id::Exceptions, "E&xceptions")
           .check(id::PrintBill, "&Print")
     .row().grid(id::Lines, "Pro Numbers",
                 {GridColumn{"Pro #", 90}, GridColumn{"HM", 30}, GridColumn{"Pieces", 60}, GridColumn{"Weight", 70},
                  GridColumn{"Consignee", 200}, GridColumn{"City", 150}, GridColumn{"Collect", 50},
                  GridColumn{"FB", 30}, GridColumn{"Failure", 60}, GridColumn{"Exc", 30}, GridColumn{"Print", 40},
                  GridColumn{"Pickup", 50}},
                 os::ctl::ReadOnly)
     .row().edit(id::Stops, "# Stops", 6, os::ctl::ReadOnly).edit(id::Cwt, "CWT", 15, os::ctl::ReadOnly)
           .edit(id::PerStop, "$/Stop", 15, os::ctl::ReadOnly).edit(id::PerCwt, "$/CWT", 15, os::ctl::ReadOnly)
           .edit(id::TotalWeight, "Total Weight / Pieces", 12, os::ctl::ReadOnly)
           .edit(id::TotalPieces, "", 12, os::ctl::ReadOnly)
     .hiddenField(q32::kRecnoId)
     .row().button(os::btn::Accept, "&Accept", os::ctl::DefaultButton).button(os::btn::New, "&New")
           .button(os::btn::Find, "&Find").button(id::Print, "P&rint").button(os::btn::Delete, "&Delete")
           .button(os::btn::Close, "&Close")
     .row().button(id::TripSheet, "&Trip Sheet").button(id::FreightBills, "Freight &Bills")
           .button(id::PrintFreightBills, "Print Freight Bills").button(id::Comments, "Comments");
    // clang-format on
    return d;
  };
  // Both templates are built once, on the first call from either mode, and are returned by
  // reference, so the screen refers to a template that lasts for the whole program.
  static const os::DialogTemplate current = make(false);
  static const os::DialogTemplate past = make(true);
  return history ? past : current;
}

std::string nowHHMM() {
  // Local wall-clock time as four digits, e.g. 9:05 gives "0905" and 14:30 gives "1430"; the
  // 8-byte buffer holds them with the terminator. localtime_r fills a local tm rather than a
  // shared static one.
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%H%M", &tm);
  return buf;
}

// Twelve cells in the grid's column order: Pro #, HM, Pieces, Weight, Consignee, City, Collect,
// FB, Failure, Exc, Print, Pickup. Changing one list means changing the other.
std::vector<std::string> cellsOf(const Line& l) {
  return {l.PRONUM,  l.HM, l.PIECES,  l.WEIGHT,    l.CONSIGNEE, l.CITY,
          l.COLLECT, l.FB, l.FAILURE, l.EXCEPTION, l.PRINT,     l.PICKUP};
}

// Controls the user types into; a transferred or history manifest has them read-only.
constexpr int kEditable[] = {id::Reference, id::EntDate,   id::BillRep,   id::Tractor,   id::Driver,
                             id::Trailer1,  id::Trailer2,  id::Trailer3,  id::Converter, id::Converter2,
                             id::OrigTerm,  id::OrigTime,  id::DestTerm,  id::DestTime,  id::Hours,
                             id::Miles,     id::Closer,    id::CloseDate, id::CloseTime, id::BegHub,
                             id::EndHub,    id::DrvRoute,  id::Pro,       id::Hm,        id::Pieces,
                             id::Weight,    id::Consignee, id::City,      id::Failure};
// Radio buttons and check boxes take no read-only state, so protect disables these instead. The
// entry row's four flags are among them, so no line can be flagged on a locked manifest.
constexpr int kSwitches[] = {id::Delivery, id::LineHaul,   id::DockCheck, id::Pickup,
                             id::Collect,  id::Exceptions, id::PrintBill};

}  // namespace

// history_ picks both the template and the record definition, and stays fixed for the screen's
// life.
PVvxrltl50Dlg::PVvxrltl50Dlg(os::Hwnd parent, bool history)
    : MyWin(parent, buildTemplate(history), manifestDef(history)), history_(history) {}

bool PVvxrltl50Dlg::transferred() const {
  // Only a stored "1" counts as transferred; beforeStore writes "0" whenever the column is empty.
  return data().get("TRANSFERED") == "1";
}

void PVvxrltl50Dlg::setupScreen() {
  // Opened on one manifest (CreateViewManifest): its record number is the window key.
  const std::string key = os::className(os::parent(HWindow()));
  if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
    ShowRecord(std::atof(key.c_str()));
}

// ---- showing --------------------------------------------------------------------------------------

void PVvxrltl50Dlg::afterShow() {
  // lines_ is emptied first, so a new record or a failed load never shows the previous manifest's
  // lines. Lines are loaded by the trimmed reference, with history_ passed along.
  lines_.clear();
  if (data().stored() && database()) {
    q32::Failure f;
    if (!manifests::loadLines(*database(), trimmed(data().get("REFERENCE")), history_, lines_, f))
      showSqlFailure(f);
  }
  // A new current manifest shows AUTO, which validateKey turns into a claimed number; history
  // shows a blank number.
  if (!data().stored()) setItemText(id::Reference, history_ ? "" : "AUTO");
  // A new manifest defaults to Delivery.
  const std::string type = data().stored() ? trimmed(data().get("MNFSTTYPE")) : "D";
  showType(type);
  // -1 means the entry row holds no grid line, so the next Pro # adds a line rather than replacing
  // one.
  editing_ = -1;
  clearEntry();
  showLines();
  // protect runs last because it reads the Delivery radio that showType just set and the
  // transferred flag of the record just shown.
  protect();
}

void PVvxrltl50Dlg::showType(const std::string& type) {
  os::checkItem(HWindow(), id::Delivery, type == "D");
  // Any type other than D or C, e.g. blank or "X", checks Line Haul, so exactly one radio is
  // always checked.
  os::checkItem(HWindow(), id::LineHaul, type == "L" || (type != "D" && type != "C"));
  os::checkItem(HWindow(), id::DockCheck, type == "C");
}

void PVvxrltl50Dlg::showLines() {
  os::Hwnd grid = item(id::Lines);
  // The grid is rebuilt from lines_ each time rather than patched, and the totals are then
  // recomputed from the same lines.
  os::gridClearRows(grid);
  for (const auto& l : lines_) os::gridAppendRow(grid, cellsOf(l));
  showTotals();
}

void PVvxrltl50Dlg::showTotals() {
  if (!database()) return;
  manifests::Totals t;
  q32::Failure f;
  // computeTotals works from lines_ and the database. On failure the old totals stay on screen.
  if (!manifests::computeTotals(*database(), lines_, t, f)) {
    showSqlFailure(f);
    return;
  }
  setItemText(id::Stops, t.stops);
  setItemText(id::Cwt, t.cwt);
  setItemText(id::PerStop, t.perStop);
  setItemText(id::PerCwt, t.perCwt);
  setItemText(id::TotalWeight, t.weight);
  setItemText(id::TotalPieces, t.pieces);
}

void PVvxrltl50Dlg::protect() {
  // Locked means history or transferred. Each editable control goes read-only, and each switch is
  // disabled.
  const bool locked = history_ || transferred();
  for (int c : kEditable) os::setReadOnly(item(c), locked);
  for (int c : kSwitches) os::enableWindow(item(c), !locked);
  // Accept, Trip Sheet and Print Freight Bills follow the lock. New and Comments follow history
  // only, so a transferred manifest still allows both.
  for (int c : {int(os::btn::Accept), int(id::TripSheet), int(id::PrintFreightBills)})
    os::enableWindow(item(c), !locked);
  os::enableWindow(item(os::btn::New), !history_);
  os::enableWindow(item(id::Comments), !history_);
  // On a locked manifest Delete is disabled here, and screenCommand refuses it as well.
  if (locked) os::enableWindow(item(os::btn::Delete), false);
  // The delivery update is for delivery manifests only.
  os::enableWindow(item(id::FreightBills), !locked && os::isItemChecked(HWindow(), id::Delivery));
}

// ---- the entry row --------------------------------------------------------------------------------

void PVvxrltl50Dlg::clearEntry() {
  // Empties the entry row but leaves editing_ alone; every caller resets editing_ itself.
  for (int c : {id::Pro, id::Hm, id::Pieces, id::Weight, id::Consignee, id::City, id::Failure})
    setItemText(c, "");
  for (int c : {id::Pickup, id::Collect, id::Exceptions, id::PrintBill}) os::checkItem(HWindow(), c, false);
}

Line PVvxrltl50Dlg::entryLine() const {
  // Reads the entry row as a line, with texts trimmed and check boxes as "1" or "0". FB has no
  // control and stays default; writeBackEditedLine replaces it with the old line's value.
  Line l;
  l.PRONUM = trimmed(itemText(id::Pro));
  l.HM = trimmed(itemText(id::Hm));
  l.PIECES = trimmed(itemText(id::Pieces));
  l.WEIGHT = trimmed(itemText(id::Weight));
  l.CONSIGNEE = trimmed(itemText(id::Consignee));
  l.CITY = trimmed(itemText(id::City));
  l.FAILURE = trimmed(itemText(id::Failure));
  l.PICKUP = os::isItemChecked(HWindow(), id::Pickup) ? "1" : "0";
  l.COLLECT = os::isItemChecked(HWindow(), id::Collect) ? "1" : "0";
  l.EXCEPTION = os::isItemChecked(HWindow(), id::Exceptions) ? "1" : "0";
  l.PRINT = os::isItemChecked(HWindow(), id::PrintBill) ? "1" : "0";
  return l;
}

void PVvxrltl50Dlg::editLine(int row) {
  // A row outside lines_ does nothing, e.g. -1 for a double-click below the last row; so does a
  // locked manifest.
  if (row < 0 || row >= static_cast<int>(lines_.size()) || history_ || transferred()) return;
  const Line& l = lines_[row];
  // The line stays in lines_ while it is edited. editing_ marks which line EnterPro or
  // writeBackEditedLine will replace.
  editing_ = row;
  setItemText(id::Pro, l.PRONUM);
  setItemText(id::Hm, l.HM);
  setItemText(id::Pieces, l.PIECES);
  setItemText(id::Weight, l.WEIGHT);
  setItemText(id::Consignee, l.CONSIGNEE);
  setItemText(id::City, l.CITY);
  setItemText(id::Failure, l.FAILURE);
  os::checkItem(HWindow(), id::Pickup, l.PICKUP == "1");
  os::checkItem(HWindow(), id::Collect, l.COLLECT == "1");
  os::checkItem(HWindow(), id::Exceptions, l.EXCEPTION == "1");
  os::checkItem(HWindow(), id::PrintBill, l.PRINT == "1");
  os::setFocus(item(id::Pro));
}

bool PVvxrltl50Dlg::writeBackEditedLine() {
  // With no line under edit this counts as success. The method returns true on every path, so
  // callers go on either way.
  if (editing_ < 0 || editing_ >= static_cast<int>(lines_.size())) return true;
  Line l = entryLine();
  // An empty Pro # leaves the pending edit in place and the line unchanged.
  if (l.PRONUM.empty()) return true;
  // The bill's own data stays as it was found; what the clerk sets is the flags and failure code.
  l.FB = lines_[editing_].FB;
  // The edited values replace the line without going through lookUpPro, unlike EnterPro.
  lines_[editing_] = l;
  editing_ = -1;
  clearEntry();
  showLines();
  markChanged();
  return true;
}

bool PVvxrltl50Dlg::EnterPro() {
  // Returns false, adding nothing, on a locked manifest. An empty Pro # sends focus to Accept, so
  // Enter on a blank row moves on to saving.
  if (history_ || transferred()) return false;
  std::string pro = trimmed(itemText(id::Pro));
  if (pro.empty()) {
    os::setFocus(item(os::btn::Accept));
    return false;
  }
  // A leading slash opens a freight bill search that starts at the rest of the text, e.g. "/1200"
  // starts at 1200.
  if (pro[0] == '/') {
    std::string start = pro.substr(1);
    double recno =
        q32::SearchWin(HWindow(), 0, start, "BILLNUMBER,Pro #,15,0,CONNAME,Consignee,40,0,CONCITY,City,30,0",
                       "SELECT BILLNUMBER,CONNAME,CONCITY,STR(RECNO) FROM VXRLTL81", "", "", "Freight Bills");
    // A record number of 0 or less means nothing was chosen; the Pro # is cleared for another try.
    if (recno <= 0) {
      setItemText(id::Pro, "");
      os::setFocus(item(id::Pro));
      return false;
    }
    q32::Failure f;
    // The chosen record is read back by RECNO to get its BILLNUMBER, with the double record number
    // converted to an integer for binding.
    const q32::Sql byRecno =
        q32::Sql("SELECT BILLNUMBER FROM VXRLTL81 WHERE RECNO = ?").bind(static_cast<long long>(recno));
    auto st = database()->prepare(byRecno.text(), f);
    if (!st || !st->execute(byRecno.params(), f)) {
      showSqlFailure(f);
      return false;
    }
    // No row, or a blank number, stops here and leaves the Pro # as typed.
    pro = st->next() ? trimmed(st->text(0)) : "";
    if (pro.empty()) return false;
    setItemText(id::Pro, pro);
  }
  // The rest of the entry row is taken as typed, then lookUpPro completes the line from the
  // database. A failed lookup adds nothing.
  Line l = entryLine();
  l.PRONUM = pro;
  q32::Failure f;
  if (!manifests::lookUpPro(*database(), l, f)) {
    showSqlFailure(f);
    return false;
  }
  // Replaces the line under edit, or otherwise appends. Nothing here checks whether the pro number
  // is already among the lines, so entering it twice gives two lines.
  if (editing_ >= 0 && editing_ < static_cast<int>(lines_.size()))
    lines_[editing_] = l;
  else
    lines_.push_back(l);
  editing_ = -1;
  clearEntry();
  showLines();
  markChanged();
  // Focus returns to Pro # so pro numbers can be entered one after another.
  os::setFocus(item(id::Pro));
  return true;
}

// ---- field rules ----------------------------------------------------------------------------------

bool PVvxrltl50Dlg::fieldLeft(int field) {
  // With no database, or in history mode, no defaults are filled.
  if (!database() || history_) return true;
  q32::Failure f;
  // Returns the first row of a query with each column trimmed. The result is empty when there is
  // no row or the query failed, and a failure has already been shown.
  auto first = [&](const q32::Sql& sql) -> std::vector<std::string> {
    auto st = database()->prepare(sql.text(), f);
    std::vector<std::string> row;
    if (!st || !st->execute(sql.params(), f)) {
      showSqlFailure(f);
      return row;
    }
    if (st->next())
      for (int c = 0; c < st->columnCount(); ++c) row.push_back(trimmed(st->text(c)));
    return row;
  };
  switch (field) {
    case id::Tractor: {
      const std::string tractor = trimmed(itemText(id::Tractor));
      if (tractor.empty()) break;
      // The crew and trailers of the tractor's latest manifest.
      auto row =
          first(q32::Sql("SELECT DRIVER,TRAILER1,TRAILER2,CONVERTER FROM VXRLTL50 WHERE TRACTOR = ? ORDER BY "
                         "RECNO DESC")
                    .bind(tractor));
      // The highest RECNO is taken as the tractor's latest manifest. When a row comes back, all
      // four values are written, replacing whatever was typed in those fields.
      if (row.size() == 4) {
        setItemText(id::Driver, row[0]);
        setItemText(id::Trailer1, row[1]);
        setItemText(id::Trailer2, row[2]);
        setItemText(id::Converter, row[3]);
      }
      break;
    }
    case id::Driver: {
      const std::string driver = trimmed(itemText(id::Driver));
      if (driver.empty()) break;
      // The route comes from the driver's latest manifest by RECNO; with no earlier manifest, the
      // route is left as typed.
      auto row =
          first(q32::Sql("SELECT DRVROUTE FROM VXRLTL50 WHERE DRIVER = ? ORDER BY RECNO DESC").bind(driver));
      if (!row.empty()) setItemText(id::DrvRoute, row[0]);
      break;
    }
    default:
      break;
  }
  // Always true, so these defaults never stop the clerk from leaving the field.
  return true;
}

// Hub readings are odometer numbers; the ending one cannot lie before the beginning one.
bool PVvxrltl50Dlg::hubsValid() {
  const std::string beg = trimmed(itemText(id::BegHub)), end = trimmed(itemText(id::EndHub));
  // Blank counts as valid. Otherwise strtod must consume the whole text, so "1250.5" passes while
  // "12a" or "1,250" is refused.
  auto isNumber = [](const std::string& s) {
    if (s.empty()) return true;
    char* stop = nullptr;
    std::strtod(s.c_str(), &stop);
    return stop && *stop == '\0';
  };
  if (!isNumber(beg))
    return refuse(id::BegHub, "Begining Hub Must Be a Number", "Invalid Data", os::Icon::Exclamation);
  if (!isNumber(end))
    return refuse(id::EndHub, "Ending Hub Must Be a Number", "Invalid Data", os::Icon::Exclamation);
  // With no ending hub, the total is cleared and no order check is made.
  if (end.empty()) {
    setItemText(id::TotHub, "");
    return true;
  }
  // Worked case: beginning 10400 and ending 10650 give a total of 250, shown rounded to a whole
  // number; an ending of 10300 is refused.
  const double total = manifests::numberOf(end) - manifests::numberOf(beg);
  if (total < 0)
    return refuse(id::EndHub, "Ending Hub is less than Begining Hub", "Invalid Data", os::Icon::Exclamation);
  setItemText(id::TotHub, VXRSRound(total, 0));
  return true;
}

// ---- save -----------------------------------------------------------------------------------------

bool PVvxrltl50Dlg::exists(const char* table, int field, const char* text) {
  // These fields are optional, so a blank value passes without a query.
  const std::string value = trimmed(itemText(field));
  if (value.empty()) return true;
  auto found = MyWin::exists(table, "REFERENCE", value);
  // When the lookup itself gives no answer, the save stops without a message from here; a definite
  // no refuses with `text`.
  if (!found) return false;
  if (!*found) return refuse(field, text, "Invalid Data", os::Icon::Exclamation);
  return true;
}

bool PVvxrltl50Dlg::validateKey() {
  // A locked manifest never passes.
  if (history_ || transferred()) return false;
  // The entry row is written back first, so a pending line edit is saved together with the header.
  writeBackEditedLine();
  if (!required(id::Reference, "Manifest") || !required(id::BillRep, "Bill Rep")) return false;
  const std::string ref = trimmed(itemText(id::Reference));
  // Automatic numbering applies only to a new record whose number reads AUTO in any case, e.g.
  // "auto". A stored manifest typed as AUTO is checked like any other number.
  const bool autoNumber = !data().stored() && q32::equalsNoCase(ref, "AUTO");
  if (!autoNumber) {
    // A typed number must not already belong to another row. The check is skipped for AUTO, which
    // gets a fresh number below.
    auto dup = otherRowExists(q32::Sql("REFERENCE = ?").bind(ref), true);
    if (!dup) return false;
    if (*dup) return refuse(id::Reference, "Manifest Must Be Unique", "Duplication", os::Icon::Exclamation);
  }
  // Each non-blank reference field must exist in its table. The first missing one refuses and
  // stops the chain.
  if (!exists("VXRAR58", id::BillRep, "Invalid Bill Rep") ||
      !exists("VXRTR30", id::Tractor, "Invalid Tractor") ||
      !exists("VXRTR32", id::Driver, "Invalid Driver") ||
      !exists("VXRTR31", id::Trailer1, "Invalid Trailer") ||
      !exists("VXRTR31", id::Trailer2, "Invalid Trailer") ||
      !exists("VXRTR31", id::Trailer3, "Invalid Trailer") ||
      !exists("VXRLTL87", id::OrigTerm, "Invalid Terminal") ||
      !exists("VXRLTL87", id::DestTerm, "Invalid Terminal") ||
      !exists("VXRLTL24", id::DrvRoute, "Invalid Driver Route"))
    return false;
  if (!required(id::EntDate, "Entry Date")) return false;
  if (!hubsValid()) return false;
  // The number is claimed only after every other check has passed, so a refused save does not use
  // up a counter value. A typed AUTO is then replaced by the claimed number in the Reference field
  // before storing.
  if (autoNumber) {
    q32::Failure f;
    auto number = manifests::claimNumber(*database(), manifests::kManifestCounter, f);
    if (!number) {
      showSqlFailure(f);
      return false;
    }
    setItemText(id::Reference, *number);
  }
  return true;
}

void PVvxrltl50Dlg::beforeStore(q32::PVData& d) {
  // Same mapping as header(): Delivery gives D, Dock Check gives C and anything else gives L,
  // which showType reads back.
  d.set("MNFSTTYPE", os::isItemChecked(HWindow(), id::Delivery)    ? "D"
                     : os::isItemChecked(HWindow(), id::DockCheck) ? "C"
                                                                   : "L");
  // The entry time is stamped on the first store only, in nowHHMM's four-digit form.
  if (!d.stored()) d.set("ENTRYTIME", nowHHMM());
  // An empty transferred flag is stored as "0", so transferred() reads a definite value.
  if (d.get("TRANSFERED").empty()) d.set("TRANSFERED", "0");
}

bool PVvxrltl50Dlg::storeChildren(q32::Database& db, const q32::PVData& d, q32::Failure& failure) {
  // Lines are written through the same database and failure object the save passes in, keyed by
  // the trimmed REFERENCE of the data being stored.
  return manifests::writeLines(db, trimmed(d.get("REFERENCE")), lines_, failure);
}

void PVvxrltl50Dlg::afterSaved(const q32::PVData& d) {
  // Kept so Accept can reopen a new manifest once Save has assigned its record number.
  savedRecno_ = d.RECNO;
}

bool PVvxrltl50Dlg::Accept() {
  if (history_ || transferred()) return false;
  const bool isNew = !data().stored();
  // Reset before saving, so a number left by an earlier save is never reused when this one stores
  // nothing.
  savedRecno_ = 0;
  if (!Save()) return false;
  // A new manifest stays on the screen, with the number it was given.
  if (isNew && savedRecno_ > 0) ShowRecord(savedRecno_);
  return true;
}

// ---- commands -------------------------------------------------------------------------------------

manifests::Header PVvxrltl50Dlg::header() const {
  // Built from the controls, not the stored record, so it carries unsaved edits; only RECNO comes
  // from the stored data.
  manifests::Header h;
  h.RECNO = data().RECNO;
  auto t = [&](int c) { return trimmed(itemText(c)); };
  h.REFERENCE = t(id::Reference), h.ENTDATE = t(id::EntDate), h.BILLREP = t(id::BillRep);
  h.TRACTOR = t(id::Tractor), h.DRIVER = t(id::Driver), h.TRAILER1 = t(id::Trailer1);
  h.TRAILER2 = t(id::Trailer2), h.TRAILER3 = t(id::Trailer3), h.ORIGTERM = t(id::OrigTerm);
  h.ORIGTIME = t(id::OrigTime), h.DESTTERM = t(id::DestTerm), h.DESTTIME = t(id::DestTime);
  h.HOURS = t(id::Hours), h.MILES = t(id::Miles), h.BEGHUB = t(id::BegHub), h.ENDHUB = t(id::EndHub);
  h.TOTHUB = t(id::TotHub);
  h.MNFSTTYPE = os::isItemChecked(HWindow(), id::Delivery)    ? "D"
                : os::isItemChecked(HWindow(), id::DockCheck) ? "C"
                                                              : "L";
  return h;
}

void PVvxrltl50Dlg::webTransfer(const char* kind, const std::string& source, const std::string& customer,
                                const std::string& number, double recno) {
  // Only a function the trucking module already has loaded is used. A missing function, a zero
  // setting or a blank customer ends here before any query.
  auto* setting =
      loadedSiblingFunction<sib::GetWebTransferSettingFn>(HWindow(), sib::kTrucking, "GetWebTransferSetting");
  if (!setting || !setting(HWindow()) || customer.empty()) return;
  q32::Failure f;
  // The column is SND followed by the source, e.g. "LTL" reads SNDLTL. It is built as an
  // identifier because it cannot be bound, while the customer is bound.
  const q32::Sql sql =
      q32::Sql::format("SELECT %s FROM VXRTR76 WHERE REFERENCE = ?", q32::Ident("SND" + source))
          .bind(trimmed(customer));
  auto st = database()->prepare(sql.text(), f);
  // Goes on only when the customer row's flag is exactly "1" after trimming.
  if (!st || !st->execute(sql.params(), f) || !st->next() || trimmed(st->text(0)) != "1") return;
  // The statement is released before calling into the trucking module.
  st.reset();
  if (auto* update = loadedSiblingFunction<sib::UpdateTripSheetTransferStatusFn>(
          HWindow(), sib::kTrucking, "UpdateTripSheetTransferStatus"))
    update(HWindow(), kind, number.c_str(), "", recno, 0, 0);
}

bool PVvxrltl50Dlg::DeliveryUpdate() {
  // Runs only for an unlocked delivery manifest, and only after the clerk confirms.
  if (history_ || transferred() || !os::isItemChecked(HWindow(), id::Delivery)) return false;
  if (os::messageBox(HWindow(),
                     "This Routine will Update the Freight Bills\nWith the Del Date and Driver\nContinue?",
                     "Tallowmere", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  // The manifest is stored (and so checked) first: bills are never written from a manifest that
  // cannot be saved.
  writeBackEditedLine();
  // A failed save ends here, before any bill is touched.
  if ((changed() || !data().stored()) && !Accept()) return false;
  // The wait cursor stays for the rest of the method, including the questions deliverManifest
  // asks.
  os::WaitCursor wait;
  manifests::DeliveryQuestions ask;
  ask.goOn = [&](const std::string& text) {
    return os::messageBox(HWindow(), text, freight::kDeliveryDateCaption, os::Buttons::YesNo,
                          os::Icon::Exclamation) == os::Answer::Yes;
  };
  ask.refused = [&](const std::string& text) {
    os::messageBox(HWindow(), text, freight::kDeliveryDateCaption, os::Buttons::Ok, os::Icon::Exclamation);
  };
  ask.failed = [&](const q32::Failure& f) {
    // Only a Failure that actually failed is shown.
    if (f.failed()) showSqlFailure(f);
  };
  // Told to the web only once the bill is written.
  ask.delivered = [&](const Line& line, const manifests::Delivery& d) {
    if (d.ltl) webTransfer("F", "LTL", d.billTo, trimmed(line.PRONUM), static_cast<double>(d.billRecno));
  };
  // deliverManifest takes the header as shown plus the lines and asks its questions through `ask`.
  // Afterwards lines_ is redrawn and marked changed, and the closing Accept stores the manifest
  // again; that result becomes the method's result.
  manifests::deliverManifest(*database(), header(), lines_, ask);
  showLines();
  markChanged();
  return Accept();
}

bool PVvxrltl50Dlg::MakeTripSheet() {
  if (history_ || transferred()) return false;
  // A non-empty problem text is shown and stops the transfer before anything is saved.
  const std::string problem = manifests::tripSheetProblem(header());
  if (!problem.empty()) {
    os::messageBox(HWindow(), problem, "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  if (os::messageBox(HWindow(), "Transfer this manifest to Trip Sheets?", "Tallowmere", os::Buttons::OkCancel,
                     os::Icon::Question) != os::Answer::Ok)
    return false;
  // The trip sheet is made from the manifest as stored.
  if ((changed() || !data().stored()) && !Accept()) return false;
  // The record number is read after the save, so a new manifest has its assigned one.
  const double recno = data().RECNO;
  manifests::Header m = header();
  m.RECNO = recno;
  q32::Failure f;
  std::optional<std::string> trip;
  {
    // The wait cursor is scoped to the transfer, so it is gone before the result message boxes
    // appear.
    os::WaitCursor wait;
    trip = manifests::makeTripSheet(*database(), m, lines_, f);
  }
  if (!trip) {
    os::messageBox(HWindow(), "Transfer Failed", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  // The trip bills nobody (the manifest names no customer), so its bill-to is blank.
  webTransfer("T", "TRIPS", "", *trip, 0);
  // Reloads the stored manifest, so the screen and protect reflect its stored state after the
  // transfer.
  ShowRecord(recno);
  os::messageBox(HWindow(), "Trip Sheet : " + *trip + " was Created", "Tallowmere", os::Buttons::Ok,
                 os::Icon::Information);
  return true;
}

bool PVvxrltl50Dlg::PrintManifest() {
  // Prints by the Reference text as shown, without saving first.
  return manifests::callReport(HWindow(), "DoManifestReport", trimmed(itemText(id::Reference)));
}

bool PVvxrltl50Dlg::PrintFreightBills() {
  if (history_ || transferred()) return false;
  // Unlike PrintManifest, this refuses a locked manifest and saves a changed or new one first.
  if ((changed() || !data().stored()) && !Accept()) return false;
  return manifests::callReport(HWindow(), "CreateBatchBillsFromManifest", trimmed(itemText(id::Reference)));
}

std::intptr_t PVvxrltl50Dlg::screenCommand(int c, unsigned code) {
  // Returns 1 for commands handled here and 0 for the others.
  switch (c) {
    case os::btn::Accept:
      Accept();
      return 1;
    case os::btn::Delete:
    case os::btn::New:
      // A transferred manifest cannot be deleted; history is only looked at.
      if (c == os::btn::Delete && (history_ || transferred())) return 1;
      if (c == os::btn::New && history_) return 1;
      return 0;
    case id::Delivery:
    case id::LineHaul:
    case id::DockCheck:
      // Radio clicks rerun protect, so the Freight Bills button follows the Delivery choice.
      protect();
      return 0;
    case id::Print:
      PrintManifest();
      return 1;
    case id::TripSheet:
      MakeTripSheet();
      return 1;
    case id::FreightBills:
      DeliveryUpdate();
      return 1;
    case id::PrintFreightBills:
      PrintFreightBills();
      return 1;
    case id::Comments: {
      const std::string ref = trimmed(itemText(id::Reference));
      // DoComment is called only for a stored current manifest with a number, keyed by that
      // number.
      if (!history_ && data().stored() && !ref.empty()) DoComment(HWindow(), "VXRLTL54", ref, 0);
      return 1;
    }
    default:
      return 0;
  }
}

std::intptr_t PVvxrltl50Dlg::screenMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) {
  if (msg == os::msg::FieldExit) {
    // For this message, lParam carries the field-exit record.
    const auto& e = *reinterpret_cast<const os::FieldExit*>(lParam);
    // Leaving Pro # forward enters the line; any other exit falls through.
    if (e.id == id::Pro && e.forward()) {
      EnterPro();
      return 1;
    }
    // Hubs are checked when the clerk moves on from them; a click elsewhere leaves it to the save.
    if ((e.id == id::BegHub || e.id == id::EndHub) && e.forward() && !history_ && !hubsValid()) return 1;
    return 0;
  }
  if (msg == os::msg::GridDoubleClick) {
    const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
    // A double-click on a line opens it for editing; the message counts as handled for any grid.
    if (e.id == id::Lines) editLine(e.row);
    return 1;
  }
  if (msg == os::msg::GridKey) {
    const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
    if (e.id != id::Lines) return 0;
    if (e.key == os::Key::Enter) {
      editLine(e.row);
      return 1;
    }
    // Delete removes a line only when the row is in range, the manifest is unlocked and the clerk
    // answers Yes. The removal lives only in lines_ until the next save writes the lines.
    if (e.key == os::Key::Delete && e.row >= 0 && e.row < static_cast<int>(lines_.size()) && !history_ &&
        !transferred()) {
      if (os::messageBox(HWindow(), "Delete This Row", "Confirm", os::Buttons::YesNo) != os::Answer::Yes)
        return 1;
      lines_.erase(lines_.begin() + e.row);
      editing_ = -1;
      clearEntry();
      showLines();
      markChanged();
      return 1;
    }
  }
  return 0;
}

// The history form: the same screen over the history tables, read-only.
class PVvxrltl52Dlg : public PVvxrltl50Dlg {
 public:
  // The same screen in history mode, so every control stays locked and the history tables are
  // read.
  explicit PVvxrltl52Dlg(os::Hwnd parent) : PVvxrltl50Dlg(parent, true) {}
};

LTL_REGISTER_SCREEN(PVvxrltl50Dlg);
LTL_REGISTER_SCREEN(PVvxrltl52Dlg);

}  // namespace ltl
