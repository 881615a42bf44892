/*
 * Runs the customer rate table screen, one class of dialog for every table kind described by a
 * RateTableKind (its lane, fuel and history tables, its lane columns and whether it rates by
 * unit). Entering a customer shows that customer's stored table or starts a new one, and fills the
 * lane, fuel step and history grids. Lanes and fuel steps are typed into editor fields and moved
 * into their grids with Accept or Update. Clicks in the grids are acted on in a message posted to
 * the screen. Saving runs validateFields, which accepts whatever is still in the editors, then
 * beforeStore, then storeChildren, which replaces the lanes and fuel steps and adds a history row,
 * then afterSaved.
 */
#include "ltl/rating/ratetable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "ltl/framework/custstop.h"
#include "ltl/framework/lookups.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "q32015/comment.h"
#include "q32015/nextnum.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace rt = ratetable;

namespace {

// Posted to the screen after a click in one of its editor grids: by then the grid's current row is
// the one the user chose.
constexpr unsigned kGridRowChosen = 0x0800;

using Rows = std::vector<std::vector<std::string>>;

// The rows of a statement, every column as text without trailing blanks.
bool select(q32::Database& db, const q32::Sql& sql, Rows& rows, q32::Failure& f) {
  // Cleared first, so a failed statement leaves rows empty.
  rows.clear();
  std::unique_ptr<q32::Statement> st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trimRight(st->text(i)));
    rows.push_back(std::move(row));
  }
  return true;
}

// Maps a lane column to its editor control; 0 for columns with no control of their own, such as
// ORGSRCH, DESTSRCH and RECNO.
int laneControl(const std::string& column) {
  static const std::pair<const char*, int> map[] = {
      {"ORGPNT", rt::OrgPnt},   {"ORGCITY", rt::OrgCity}, {"ORGZIP", rt::OrgZip},
      {"ORGST", rt::OrgSt},     {"DESTPNT", rt::DestPnt}, {"DESTCITY", rt::DestCity},
      {"DESTZIP", rt::DestZip}, {"DESTST", rt::DestSt},   {"DISCOUNT", rt::Discount},
      {"MINCHG", rt::LaneMin},  {"MAXCHRG", rt::LaneMax}};
  for (const auto& [c, id] : map)
    if (column == c) return id;
  return 0;
}

// -1 when the kind has no such column.
int columnIndex(const std::vector<std::string>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

// Local time as hours and minutes, e.g. five past nine gives "09:05".
std::string nowHhMm() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return _Fmt("%02d:%02d", tm.tm_hour, tm.tm_min);
}

}  // namespace

// The 18 freight classes in ascending order, as text exactly as stored.
const std::vector<std::string>& freightClasses() {
  static const std::vector<std::string> c = {"50",  "55",  "60",  "65",  "70",  "77.5", "85",  "92.5", "100",
                                             "110", "125", "150", "175", "200", "250",  "300", "400",  "500"};
  return c;
}

// The fraction is cut off: "77.5" gives "CLASS77" and "100" gives "CLASS100".
std::string classColumn(const std::string& freightClass) {
  return "CLASS" + freightClass.substr(0, freightClass.find('.'));
}

// Empty, "Y", "P" or one of the listed classes exactly; "77" and "77.50" are refused.
bool validRateAs(std::string_view value) {
  if (value.empty() || value == "Y" || value == "P") return true;
  for (const auto& c : freightClasses())
    if (value == c) return true;
  return false;
}

// A record number for the grid: "12.0" gives "12" and "3.6" gives "4", while "", "0", "-2", "12x"
// and NaN all give "".
std::string recnoCell(std::string_view text) {
  std::string s(q32::trim(text));
  if (s.empty()) return "";
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (!end || *end != '\0' || !(v >= 1)) return "";
  return _Fmt("%.0f", v);
}

// Trailing zeros go only after a decimal point: "12.50" gives "12.5", "3.00" gives "3", "100"
// stays "100" and ".0" gives "".
std::string plainNumber(std::string_view text) {
  std::string s(q32::trim(text));
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// ---- the screen ----------------------------------------------------------------------------------

RateTableDlg::RateTableDlg(os::Hwnd parent, const os::DialogTemplate& t, q32::RecordScreenDef def,
                           RateTableKind kind, std::unique_ptr<q32::PVData> data)
    : MyWin(parent, t, std::move(def), std::move(data)), kind_(std::move(kind)) {}

std::string RateTableDlg::customer() const {
  return std::string(q32::trim(itemText(rt::Customer)));
}

// Lanes and history are stored and read under this key, while the fuel steps use the customer.
std::string RateTableDlg::tableKey() const {
  return customer();
}

void RateTableDlg::setupScreen() {
  // The window system's rough size counts the rows of every page one below the other; the screen
  // needs room for its tallest page only (a renderer still widens it to what its widgets need).
  os::Rect r = os::windowRect(HWindow());
  // Only ever shrinks: a smaller window keeps its size.
  os::moveWindow(HWindow(), r.x, r.y, std::min(r.width, 960), std::min(r.height, 520));
  os::setReadOnly(item(rt::Name), true);
  // The configuration says in which file a new lane's points are looked up first.
  if (database()) {
    Rows rows;
    q32::Failure f;
    // When the configuration row is missing or unreadable, the defaults keep the values they
    // already had.
    if (select(*database(), q32::Sql("SELECT CONSEARCH,SHIPSEARCH FROM VXRLTL20 WHERE RECNO = 1"), rows, f) &&
        !rows.empty()) {
      // CONSEARCH decides the origin's file and SHIPSEARCH the destination's: "1" means stops
      // ("S"), anything else customers ("C").
      orgDefault_ = q32::trim(rows[0][0]) == "1" ? 'S' : 'C';
      destDefault_ = q32::trim(rows[0][1]) == "1" ? 'S' : 'C';
    }
  }
  // Called before a preset customer is entered, so the lane editor starts with the defaults just
  // read.
  clearEditors();
  // Opened for one customer (CreateCustRatingWithCust, CreateUnitCustRatingWithCust): its table.
  std::string preset(q32::trim(state().keyPreset.view()));
  // Marks the screen as opened for one customer, so afterSaved also runs the trucking module's
  // update.
  if (!preset.empty()) {
    openedForCustomer_ = true;
    setItemText(rt::Customer, preset);
    enterCustomer(false);
  }
}

// ---- customer entry ------------------------------------------------------------------------------

void RateTableDlg::enterCustomer(bool search) {
  // Setting the field's text or running a search can bring this method back; the guard stops the
  // nested call, and Reset clears the flag on every return, since the assignment inside its braces
  // yields a reference to the flag.
  if (entering_) return;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{entering_ = true};
  std::string ref = customer();
  // The trimmed reference is written back into the field.
  setItemText(rt::Customer, ref);
  if (ref.empty() || !database()) return;
  // Passing through the field of the table shown reads nothing again: its edits stay.
  if (data().stored() && ref == q32::trim(data().get("REFERENCE"))) return;
  // A stored table for this customer is shown and nothing more is done.
  if (showStoredTable(ref)) return;
  auto found = exists("VXRAR50", "REFERENCE", ref);
  // A failed lookup stops here without starting a table.
  if (!found) return;
  if (!*found && search) {
    // Two letters first: the user typed a name.
    bool byName = ref.size() >= 2 && !std::isdigit(static_cast<unsigned char>(ref[0])) &&
                  !std::isdigit(static_cast<unsigned char>(ref[1]));
    q32::FieldLookup l =
        byName ? lookups::customerByName(rt::Customer) : lookups::customerByReference(rt::Customer);
    std::string value = ref.substr(0, 50);
    if (SearchWin(HWindow(), l.byName, value, l.spec, l.statement, "", "", l.title) > 0) {
      setItemText(rt::Customer, q32::trim(value));
      markChanged();
      // The guard is cleared by hand so the nested call, made without a search, runs in full.
      entering_ = false;
      enterCustomer(false);
      showCustomerName();
      return;
    }
  }
  // A new table for this customer. A table shown before stays as the starting point of the new one.
  if (data().stored()) {
    // The fields shown stay, but record number 0 makes the next save insert a new table, and
    // beforeStore then records it as new.
    data().RECNO = 0;
    setItemText(q32::kRecnoId, "");
    updateButtons();
  }
  showCustomerName();
  newTableFor(ref);
  // The grids are read again under the new key.
  loadGrids();
}

void RateTableDlg::showCustomerName() {
  std::string ref = customer();
  std::string name;
  if (!ref.empty() && database()) {
    Rows rows;
    q32::Failure f;
    // A customer not found or a failed read leaves the name empty; the failure is not shown.
    if (select(*database(), q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(ref), rows, f) &&
        !rows.empty())
      name = rows[0][0];
  }
  setItemText(rt::Name, q32::trim(name));
}

// ---- grids ---------------------------------------------------------------------------------------

void RateTableDlg::loadLanes(q32::Database& db) {
  os::Hwnd grid = item(rt::Lanes);
  std::string cols;
  for (const auto& c : kind_.laneColumns) cols += (cols.empty() ? "" : ",") + c;
  Rows rows;
  q32::Failure f;
  // The table name is checked before it is built into the statement text; the grid's columns
  // follow laneColumns in order.
  if (!q32::Ident::valid(kind_.lanes) ||
      !select(db,
              q32::Sql("SELECT " + cols + " FROM " + kind_.lanes + " WHERE REFERENCE = ? ORDER BY RECNO")
                  .bind(tableKey()),
              rows, f)) {
    showSqlFailure(f);
    return;
  }
  int recnoAt = columnIndex(kind_.laneColumns, "RECNO");
  for (auto& r : rows) {
    // Stored record numbers are shown as whole numbers, e.g. "7.000000" as "7".
    if (recnoAt >= 0) r[recnoAt] = recnoCell(r[recnoAt]);
    os::gridAppendRow(grid, r);
  }
}

void RateTableDlg::loadGrids() {
  // All three grids are cleared first; the reads stop at the first failure, so the grids after it
  // stay empty.
  os::gridClearRows(item(rt::Lanes));
  os::gridClearRows(item(rt::FuelSteps));
  os::gridClearRows(item(rt::History));
  std::string cust = customer();
  if (cust.empty() || !database()) return;
  q32::Database& db = *database();
  loadLanes(db);
  Rows rows;
  q32::Failure f;
  // Fuel steps are read with the highest price first.
  if (!select(db,
              q32::Sql(std::string("SELECT PRICE,FSC,TRFSC FROM ") + kind_.fuel +
                       " WHERE REFERENCE = ? ORDER BY PRICE DESC")
                  .bind(cust),
              rows, f)) {
    showSqlFailure(f);
    return;
  }
  for (auto& r : rows) os::gridAppendRow(item(rt::FuelSteps), r);
  if (!select(db,
              q32::Sql(std::string("SELECT EDITUSER,EDITDATE,EDITTIME,EDITTYPE FROM ") + kind_.history +
                       " WHERE REFERENCE = ? ORDER BY RECNO DESC")
                  .bind(tableKey()),
              rows, f)) {
    showSqlFailure(f);
    return;
  }
  for (auto& r : rows) {
    // "N" shows as "Entered" and any other type as "Edited".
    r[3] = r[3] == "N" ? "Entered" : "Edited";
    os::gridAppendRow(item(rt::History), r);
  }
}

void RateTableDlg::afterShow() {
  clearEditors();
  // The grids are read again only for a stored table; an unstored table with a customer keeps what
  // its grids hold.
  if (data().stored())
    loadGrids();
  else if (customer().empty()) {
    os::gridClearRows(item(rt::Lanes));
    os::gridClearRows(item(rt::FuelSteps));
    os::gridClearRows(item(rt::History));
  }
  enableFscMonth();
}

void RateTableDlg::focusOn(int id) {
  os::Hwnd c = item(id);
  // A control on a tab page brings its page to the front first, so the focus is never put on a
  // hidden control.
  if (os::Hwnd tab = os::controlTab(c)) os::tabSelect(tab, os::controlPage(c));
  os::setFocus(c);
}

void RateTableDlg::enableFscMonth() {
  // Month reindexing can be set only while PayFsc is checked.
  os::enableWindow(item(rt::FscMonth), os::isItemChecked(HWindow(), rt::PayFsc));
}

// ---- editors -------------------------------------------------------------------------------------

char RateTableDlg::source(int button) const {
  // Any button other than the origin's is taken as the destination's.
  return button == rt::OrgSource ? orgSource_ : destSource_;
}

void RateTableDlg::setSource(int button, char s) {
  (button == rt::OrgSource ? orgSource_ : destSource_) = s;
  setItemText(button, sourceLabel(s));
}

void RateTableDlg::toggleSource(int button) {
  // Anything other than 'S' becomes 'S', and the focus goes back to that end's point field.
  setSource(button, source(button) == 'S' ? 'C' : 'S');
  os::setFocus(item(button == rt::OrgSource ? rt::OrgPnt : rt::DestPnt));
}

RateTableDlg::Editor* RateTableDlg::editorOf(int grid) {
  if (grid == lanes_.grid) return &lanes_;
  if (grid == fuel_.grid) return &fuel_;
  // Grids without an editor, such as the ladder grid, go to gridRowChosen instead.
  return nullptr;
}

void RateTableDlg::endEdit(Editor& e) {
  // Back to add mode: no row is selected, the button reads Accept again and Delete is disabled.
  e.selected = -1;
  setItemText(e.accept, kEditorAccept);
  os::enableWindow(item(e.remove), false);
  if (&e == &lanes_) {
    for (int id : {rt::OrgPnt, rt::OrgCity, rt::OrgZip, rt::OrgSt, rt::DestPnt, rt::DestCity, rt::DestZip,
                   rt::DestSt, rt::Discount, rt::LaneMin, rt::LaneMax})
      setItemText(id, "");
    setSource(rt::OrgSource, orgDefault_);
    setSource(rt::DestSource, destDefault_);
    laneRecno_.clear();
    laneSelected(-1);
  } else {
    for (int id : {rt::Price, rt::Fsc, rt::TrFsc}) setItemText(id, "");
  }
}

void RateTableDlg::clearEditors() {
  endEdit(lanes_);
  endEdit(fuel_);
}

void RateTableDlg::selectRow(Editor& e, int row) {
  os::Hwnd grid = item(e.grid);
  // Rows outside the grid leave the editor as it was.
  if (row < 0 || row >= os::gridRowCount(grid)) return;
  e.selected = row;
  setItemText(e.accept, kEditorUpdate);
  os::enableWindow(item(e.remove), true);
  if (&e == &lanes_) {
    laneToEditor(row);
  } else {
    // Fuel grid columns are price, FSC and TrFsc in that order, the same order fuelAccept writes.
    setItemText(rt::Price, os::gridCell(grid, row, 0));
    setItemText(rt::Fsc, os::gridCell(grid, row, 1));
    setItemText(rt::TrFsc, os::gridCell(grid, row, 2));
  }
}

void RateTableDlg::laneToEditor(int row) {
  os::Hwnd grid = item(rt::Lanes);
  for (size_t c = 0; c < kind_.laneColumns.size(); ++c) {
    const std::string& col = kind_.laneColumns[c];
    std::string cell = os::gridCell(grid, row, static_cast<int>(c));
    // Any cell other than "S" is shown as a customer ('C').
    if (col == "ORGSRCH")
      setSource(rt::OrgSource, cell == "S" ? 'S' : 'C');
    else if (col == "DESTSRCH")
      setSource(rt::DestSource, cell == "S" ? 'S' : 'C');
    else if (col == "RECNO")
      laneRecno_ = cell;
    else if (int id = laneControl(col))
      setItemText(id, cell);
  }
  laneSelected(row);
}

bool RateTableDlg::laneAccept() {
  // A control the screen does not have counts as empty.
  auto filled = [&](std::initializer_list<int> ids) {
    for (int id : ids)
      if (item(id) && !q32::trim(itemText(id)).empty()) return true;
    return false;
  };
  if (!filled({rt::OrgPnt, rt::OrgCity, rt::OrgZip, rt::OrgSt}))
    return refuse(rt::OrgPnt,
                  kind_.unit ? "Origin is required\rPoint, City, Zipcode or State"
                             : "Origin is required\rPoint, Zipcode or State",
                  "Missing Data", os::Icon::Exclamation);
  if (!filled({rt::DestPnt, rt::DestCity, rt::DestZip, rt::DestSt}))
    return refuse(rt::DestPnt,
                  kind_.unit ? "Destination is required\rPoint, City, Zipcode or State"
                             : "Destination is required\rPoint, Zipcode or State",
                  "Missing Data", os::Icon::Exclamation);
  // Unit lanes carry no discount, so the field is emptied before the cells are read.
  if (kind_.unit) {
    // A unit lane keeps its number from its first Accept on: its price ladder refers to it.
    setItemText(rt::Discount, "");
    if (laneRecno_.empty()) {
      q32::Failure f;
      long long n = database() ? q32::nextNumber(*database(), kind_.lanes, 1, 100, f) : -1;
      // A number below 1 stops the Accept; the lane stays in the editor.
      if (n < 1) {
        showSqlFailure(f);
        return false;
      }
      laneRecno_ = std::to_string(n);
    }
  }
  // Cells are built in laneColumns order, which is the grid's column order.
  std::vector<std::string> cells;
  for (const auto& col : kind_.laneColumns) {
    if (col == "ORGSRCH")
      cells.emplace_back(1, orgSource_);
    else if (col == "DESTSRCH")
      cells.emplace_back(1, destSource_);
    else if (col == "RECNO")
      cells.push_back(laneRecno_);
    else
      cells.emplace_back(q32::trim(itemText(laneControl(col))));
  }
  os::Hwnd grid = item(rt::Lanes);
  // An existing row is overwritten only while one is selected and the button reads Update;
  // otherwise the lane is added as a new row.
  if (lanes_.selected >= 0 && lanes_.selected < os::gridRowCount(grid) &&
      itemText(rt::LaneAccept) == kEditorUpdate) {
    for (size_t c = 0; c < cells.size(); ++c)
      os::gridSetCell(grid, lanes_.selected, static_cast<int>(c), cells[c]);
  } else {
    os::gridAppendRow(grid, cells);
  }
  markChanged();
  // Clears the editor and its sources go back to the configured defaults.
  endEdit(lanes_);
  os::setFocus(item(rt::OrgPnt));
  return true;
}

void RateTableDlg::laneDelete() {
  // Nothing happens unless a row is selected.
  if (lanes_.selected < 0) return;
  os::gridDeleteRow(item(rt::Lanes), lanes_.selected);
  markChanged();
  endEdit(lanes_);
}

bool RateTableDlg::fuelAccept() {
  // Price and FSC are required; TrFsc may be empty.
  if (q32::trim(itemText(rt::Price)).empty())
    return refuse(rt::Price, "Price is Required", "Missing Data", os::Icon::Exclamation);
  if (q32::trim(itemText(rt::Fsc)).empty())
    return refuse(rt::Fsc, "FSC is Required", "Missing Data", os::Icon::Exclamation);
  std::vector<std::string> cells;
  for (int id : {rt::Price, rt::Fsc, rt::TrFsc}) cells.emplace_back(q32::trim(itemText(id)));
  os::Hwnd grid = item(rt::FuelSteps);
  if (fuel_.selected >= 0 && fuel_.selected < os::gridRowCount(grid) &&
      itemText(rt::FuelAccept) == kEditorUpdate) {
    for (int c = 0; c < 3; ++c) os::gridSetCell(grid, fuel_.selected, c, cells[c]);
  } else {
    os::gridAppendRow(grid, cells);
  }
  markChanged();
  endEdit(fuel_);
  os::setFocus(item(rt::Price));
  return true;
}

void RateTableDlg::fuelDelete() {
  if (fuel_.selected < 0) return;
  os::gridDeleteRow(item(rt::FuelSteps), fuel_.selected);
  markChanged();
  endEdit(fuel_);
}

// A point must be a customer or stop of the file its button names; an unknown one is looked for in
// both files. A known point brings its zip, state (and city) with it.
void RateTableDlg::pointLeft(int id) {
  std::string point(q32::trim(itemText(id)));
  setItemText(id, point);
  if (point.empty() || !database()) return;
  const bool origin = id == rt::OrgPnt;
  const int button = origin ? rt::OrgSource : rt::DestSource;
  // The file is asked again each time, because choosing a point from the search can switch the
  // end's source.
  auto file = [&] { return source(button) == 'S' ? "VXRTR59" : "VXRAR50"; };
  auto found = exists(file(), "REFERENCE", point);
  if (!found) return;
  if (!*found) {
    // A cancelled search leaves the typed point and its fields as they were.
    auto pick = searchCustomersAndStops(HWindow(), point);
    if (!pick) return;
    setItemText(id, pick->reference);
    // A pick from the customer file sets 'C'; any other pick sets 'S'.
    setSource(button, pick->source == 'C' ? 'C' : 'S');
    point = pick->reference;
    markChanged();
  }
  Rows rows;
  q32::Failure f;
  if (!select(*database(),
              q32::Sql(std::string("SELECT ZIPCODE,STATE,CITY FROM ") + file() + " WHERE REFERENCE = ?")
                  .bind(point),
              rows, f)) {
    showSqlFailure(f);
    return;
  }
  // A point with no row in its file leaves zip, state and city as typed.
  if (rows.empty()) return;
  setItemText(origin ? rt::OrgZip : rt::DestZip, rows[0][0]);
  setItemText(origin ? rt::OrgSt : rt::DestSt, rows[0][1]);
  // Class tables take zip and state only; unit tables also take the city.
  if (kind_.unit) setItemText(origin ? rt::OrgCity : rt::DestCity, rows[0][2]);
}

// The first of point, zip and state that is filled decides the text; a failed read or a value not
// found gives "".
std::string RateTableDlg::endDescription(bool origin) {
  if (!database()) return "";
  q32::Database& db = *database();
  std::string point(q32::trim(itemText(origin ? rt::OrgPnt : rt::DestPnt)));
  std::string zip(q32::trim(itemText(origin ? rt::OrgZip : rt::DestZip)));
  std::string state(q32::trim(itemText(origin ? rt::OrgSt : rt::DestSt)));
  Rows rows;
  q32::Failure f;
  if (!point.empty()) {
    const bool cust = (origin ? orgSource_ : destSource_) == 'C';
    if (!select(db,
                q32::Sql(std::string("SELECT NAME,CITY,STATE,ZIPCODE FROM ") +
                         (cust ? "VXRAR50" : "VXRTR59") + " WHERE REFERENCE = ?")
                    .bind(point),
                rows, f) ||
        rows.empty())
      return "";
    const auto& r = rows[0];
    return _Fmt(origin ? "Origin Point: %s: %s %s\rCity: %s   State: %s   Zipcode: %s"
                       : "Destination Point: %s: %s %s\rCity: %s   State: %s   Zipcode: %s",
                cust ? "Customer" : "Stop", point.c_str(), r[0].c_str(), r[1].c_str(), r[2].c_str(),
                r[3].c_str());
  }
  if (!zip.empty()) {
    // The zip is looked for in VXRZIP first and in VXRLTL98 only when VXRZIP has no row.
    for (const char* table : {"VXRZIP", "VXRLTL98"}) {
      if (!select(db,
                  q32::Sql(std::string("SELECT CITY,STATE FROM ") + table + " WHERE ZIPCODE = ?").bind(zip),
                  rows, f))
        return "";
      if (!rows.empty())
        return _Fmt(origin ? "Origin:\rCity: %s   State: %s   Zipcode: %s"
                           : "Destination:\rCity: %s   State: %s   Zipcode: %s",
                    rows[0][0].c_str(), rows[0][1].c_str(), zip.c_str());
    }
    return "";
  }
  if (!state.empty()) {
    if (!select(db, q32::Sql("SELECT NAME FROM VXRTR34 WHERE REFERENCE = ?").bind(state), rows, f) ||
        rows.empty())
      return "";
    return _Fmt(origin ? "Origin:\rState: %s - %s" : "Destination:\rState: %s - %s", state.c_str(),
                rows[0][0].c_str());
  }
  return "";
}

void RateTableDlg::rateLineInfo() {
  std::string text = endDescription(true);
  std::string dest = endDescription(false);
  // A blank line goes between the two ends only when both have text.
  if (!text.empty() && !dest.empty()) text += "\r\r";
  text += dest;
  os::messageBox(HWindow(), text, "Rate Line Info");
}

// ---- saving --------------------------------------------------------------------------------------

bool RateTableDlg::validateFields() {
  // The ladder goes first: it belongs to the lane in the lane editor.
  if (!applyPendingMore()) return false;
  // Edits still in the editors are part of what the user stores; a lane typed but not accepted
  // would otherwise be lost without a word.
  bool laneTyped = false;
  for (int id : {rt::OrgPnt, rt::OrgCity, rt::OrgZip, rt::OrgSt, rt::DestPnt, rt::DestCity, rt::DestZip,
                 rt::DestSt, rt::Discount, rt::LaneMin, rt::LaneMax})
    laneTyped = laneTyped || (item(id) && !q32::trim(itemText(id)).empty());
  // A selected lane is accepted even when its fields were emptied, so that Accept's checks run on
  // it.
  if (laneTyped || itemText(rt::LaneAccept) == kEditorUpdate) {
    focusOn(rt::OrgPnt);
    if (!laneAccept()) return false;
  }
  bool fuelTyped = false;
  for (int id : {rt::Price, rt::Fsc, rt::TrFsc}) fuelTyped = fuelTyped || !q32::trim(itemText(id)).empty();
  // Empty fuel fields with no selected step leave nothing to accept.
  if (!(fuelTyped || itemText(rt::FuelAccept) == kEditorUpdate)) return true;
  focusOn(rt::Price);
  return fuelAccept();
}

void RateTableDlg::beforeStore(q32::PVData& data) {
  // Read before storing: the save gives the record its number, and the history row needs to know
  // whether it was new.
  wasNew_ = data.RECNO < 1;
  // Asked before the transaction: the user module may have to tell the user something.
  editUser_ = VXRGetCurrentUserName(HWindow());
}

bool RateTableDlg::storeLanes(q32::Database& db, const std::string& key, q32::Failure& f) {
  // An invalid table name stops the store without a failure text.
  if (!q32::Ident::valid(kind_.lanes)) return false;
  // The customer's lanes are replaced: every stored lane under the key is deleted and every grid
  // row is inserted again.
  if (!db.run(q32::Sql(std::string("DELETE FROM ") + kind_.lanes + " WHERE REFERENCE = ?").bind(key), f))
    return false;
  // RECNO is left out of the loop and bound last, whatever its place in laneColumns.
  std::string cols = "REFERENCE", marks = "?";
  for (const auto& c : kind_.laneColumns) {
    if (c == "RECNO") continue;
    cols += "," + c;
    marks += ",?";
  }
  const std::string insert =
      std::string("INSERT INTO ") + kind_.lanes + " (" + cols + ",RECNO) VALUES (" + marks + ",?)";
  os::Hwnd grid = item(rt::Lanes);
  int recnoAt = columnIndex(kind_.laneColumns, "RECNO");
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    std::vector<std::string> cells = os::gridRow(grid, r);
    q32::Sql sql(insert);
    sql.bind(key);
    for (size_t c = 0; c < kind_.laneColumns.size(); ++c) {
      const std::string& col = kind_.laneColumns[c];
      if (col == "RECNO") continue;
      // Cells missing from a short row are stored empty.
      std::string v = c < cells.size() ? std::string(q32::trim(cells[c])) : "";
      if (col == "DISCOUNT" && kind_.unit) v.clear();  // unit lanes carry no discount
      sql.bind(v);
    }
    long long recno = 0;
    // A cell that is empty or not a number gives 0, and the lane then takes a new number.
    if (recnoAt >= 0 && recnoAt < static_cast<int>(cells.size())) recno = std::atoll(cells[recnoAt].c_str());
    if (recno < 1) {
      recno = q32::nextNumber(db, kind_.lanes, 1, 100, f);
      if (recno < 1) return false;
      // The new number is written into the grid, so the next save keeps it.
      if (recnoAt >= 0) os::gridSetCell(grid, r, recnoAt, std::to_string(recno));
    }
    sql.bind(recno);
    if (!db.run(sql, f)) return false;
  }
  return true;
}

// Fuel steps are replaced the same way, but each row takes a new record number on every save.
bool RateTableDlg::storeFuel(q32::Database& db, const std::string& cust, q32::Failure& f) {
  if (!db.run(q32::Sql(std::string("DELETE FROM ") + kind_.fuel + " WHERE REFERENCE = ?").bind(cust), f))
    return false;
  os::Hwnd grid = item(rt::FuelSteps);
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    long long recno = q32::nextNumber(db, kind_.fuel, 1, 100, f);
    if (recno < 1) return false;
    q32::Sql sql(std::string("INSERT INTO ") + kind_.fuel +
                 " (REFERENCE,PRICE,FSC,TRFSC,RECNO) VALUES (?,?,?,?,?)");
    sql.bind(cust);
    for (int c = 0; c < 3; ++c) sql.bind(std::string(q32::trim(os::gridCell(grid, r, c))));
    sql.bind(recno);
    if (!db.run(sql, f)) return false;
  }
  return true;
}

// The date comes from the database's TODAY() and the time from the local clock; the type is "N"
// for a table's first save and "E" after that.
bool RateTableDlg::storeHistory(q32::Database& db, const std::string& key, q32::Failure& f) {
  long long recno = q32::nextNumber(db, kind_.history, 1, 100, f);
  if (recno < 1) return false;
  return db.run(q32::Sql(std::string("INSERT INTO ") + kind_.history +
                         " (REFERENCE,EDITUSER,EDITDATE,EDITTIME,EDITTYPE,RECNO) VALUES (?,?,TODAY(),?,?,?)")
                    .bind(key)
                    .bind(editUser_)
                    .bind(nowHhMm())
                    .bind(wasNew_ ? "N" : "E")
                    .bind(recno),
                f);
}

// Lanes, fuel, history, then storeMore; the chain stops at the first failure. Fuel is keyed by the
// record's REFERENCE, and lanes and history by tableKey.
bool RateTableDlg::storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) {
  const std::string key = tableKey();
  return storeLanes(db, key, failure) &&
         storeFuel(db, std::string(q32::trim(data.get("REFERENCE"))), failure) &&
         storeHistory(db, key, failure) && storeMore(db, data, failure);
}

void RateTableDlg::afterSaved(const q32::PVData& data) {
  savedRecno_ = data.RECNO;
  if (!openedForCustomer_) return;
  // Nothing is called when the trucking module does not offer UpdateCustRate.
  if (auto* fn = siblingFunction<sib::UpdateCustRateFn>(HWindow(), sib::kTrucking2, "UpdateCustRate"))
    fn(HWindow());
}

// ---- events --------------------------------------------------------------------------------------

bool RateTableDlg::fieldLeft(int id) {
  // The direction is used once and set back to forward, so a field left with no FieldExit before
  // it counts as left forward.
  const bool forward = lastExitForward_;
  lastExitForward_ = true;
  switch (id) {
    case rt::Customer:
      if (forward) enterCustomer(true);
      break;
    case rt::OrgPnt:
    case rt::DestPnt:
      if (forward) pointLeft(id);
      break;
    case rt::PayFsc:
      // Checking PayFsc moves the user on to the fuel steps.
      if (forward && os::isItemChecked(HWindow(), rt::PayFsc)) os::setFocus(item(rt::Price));
      break;
    case rt::Price:
      // Leaving an empty price sends the user back to the lane editor's origin point.
      if (forward && q32::trim(itemText(rt::Price)).empty()) focusOn(rt::OrgPnt);
      break;
    default:
      break;
  }
  return true;
}

std::intptr_t RateTableDlg::screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  auto watched = [&](int grid) { return grid == rt::Lanes || grid == rt::FuelSteps || grid == rt::Ladder; };
  switch (msg) {
    case os::msg::FieldExit:
      // Only the direction is noted here; fieldLeft acts on it.
      lastExitForward_ = reinterpret_cast<const os::FieldExit*>(lParam)->forward();
      return 0;
    case os::msg::Command:
      // Focus reaching an editor grid or the ladder grid posts its id, so the row is read after
      // the grid has made it current.
      if (os::commandCode(wParam) == os::notify::Focus && watched(os::commandId(wParam)))
        os::postMessage(HWindow(), kGridRowChosen, static_cast<std::uintptr_t>(os::commandId(wParam)));
      return 0;
    case os::msg::GridCellExit:
    case os::msg::GridDoubleClick: {
      auto* e = reinterpret_cast<const os::GridEvent*>(lParam);
      if (watched(e->id)) os::postMessage(HWindow(), kGridRowChosen, static_cast<std::uintptr_t>(e->id));
      return 0;
    }
    case kGridRowChosen: {
      int id = static_cast<int>(wParam);
      int row = os::gridCurrent(item(id)).row;
      if (Editor* e = editorOf(id)) {
        // Clicking the row already selected does not reload the editor, so unsaved edits stay.
        if (row >= 0 && row != e->selected) selectRow(*e, row);
      } else {
        gridRowChosen(id, row);
      }
      return 1;
    }
    default:
      return 0;
  }
}

std::intptr_t RateTableDlg::screenCommand(int id, unsigned code) {
  switch (id) {
    case os::btn::Accept:
      // afterAccept runs only when the save succeeded.
      if (Save()) afterAccept();
      return 1;
    case rt::OrgSource:
    case rt::DestSource:
      toggleSource(id);
      return 1;
    case rt::LaneAccept:
      laneAccept();
      return 1;
    case rt::LaneDelete:
      laneDelete();
      return 1;
    case rt::RateLineInfo:
      rateLineInfo();
      return 1;
    case rt::FuelAccept:
      fuelAccept();
      return 1;
    case rt::FuelDelete:
      fuelDelete();
      return 1;
    case os::btn::Comments:
      // Without a customer there is no key for the comments, so the button does nothing.
      if (!customer().empty()) DoComment(HWindow(), kind_.comments, tableKey(), 0);
      return 1;
    case rt::PayFsc:
      // Enables or disables the month box as the PayFsc check box now stands.
      enableFscMonth();
      return 0;
    default:
      return 0;
  }
}

}  // namespace ltl
