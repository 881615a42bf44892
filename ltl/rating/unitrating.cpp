/*
 * Defines the customer unit-rate screen on top of RateTableDlg: the field list, screen definition
 * and table names given to the base, the dialog template, and overrides that key a table by
 * customer and unit type. A unit type is reached two ways, by leaving the Unit edit (unitLeft) or
 * by picking it in the UnitList combo (unitChosen). Both ask headerOf for the header's RECNO and
 * show that record, or start a new table. The price ladder has its own editor, and ladderSelected_
 * holds the grid row being changed (-1 while a new row is typed). Ladder rows go straight to
 * VXRUNIT, outside the base's save.
 */
#include "ltl/rating/unitrating.h"

#include <cctype>
#include <cstdlib>

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl {

namespace rt = ratetable;
using q32::FieldKind;

namespace {

// Built once and shared by the data object and the screen definition, so both read the same
// columns. Each entry gives the column, its control, a width and a label; the two flags are checks
// and REVDATE is a date.
const std::vector<q32::Field>& unitRateFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", rt::Customer, 10, "Customer"},
      {"NAME", rt::Name, 80, "Name"},
      {"DEFUNIT", rt::Unit, 15, "Unit"},
      {"MINCHG", rt::MinChg, 15, "Default Minimun"},
      {"MAXCHG", rt::MaxChg, 15, "Default Maximum"},
      {"PAYFSC", rt::PayFsc, 0, "Use FSC Override", FieldKind::Check},
      {"FSCMONTH", rt::FscMonth, 0, "Monthly Re-Indexing", FieldKind::Check},
      {"REVDATE", rt::RevDate, 10, "Last Review Date", FieldKind::Date},
  };
  return f;
}

// The Find window lists reference, name and unit, with the RECNO as text. Lookup buttons are wired
// for the customer, the header's Unit and the ladder's RateUnit.
q32::RecordScreenDef unitRateDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL75";
  d.module = kViewModuleName;
  d.fields = unitRateFields();
  d.numChange = true;
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Customer";
  d.findTitle = "Customer Rating";
  d.findSpec = "REFERENCE,Ref,15,0,NAME,Name,30,0,DEFUNIT,Unit,15,0";
  d.findStatement = "SELECT REFERENCE,NAME,DEFUNIT,STR(RECNO) FROM VXRLTL75";
  d.lookups = {lookups::customerByReference(rt::Customer), lookups::ratingUnits(rt::Unit),
               lookups::ratingUnits(rt::RateUnit)};
  return d;
}

// The lane column names follow the order of the Lanes grid's columns in the template: fourteen
// names for fourteen columns, RECNO twelfth.
RateTableKind unitRateKind() {
  return RateTableKind{true,
                       "VXRLTL75",
                       "VXRLTL76",
                       "VXRLTL77",
                       "VXRLT79",
                       "VXRLTL78",
                       {"ORGPNT", "ORGCITY", "ORGZIP", "ORGST", "DESTPNT", "DESTCITY", "DESTZIP", "DESTST",
                        "DISCOUNT", "MINCHG", "MAXCHRG", "RECNO", "ORGSRCH", "DESTSRCH"}};
}

// Must stay in step with the Ladder grid's column order in the template and with the row
// loadLadder appends.
constexpr int kLadderRecno = 3;  // the ladder grid's hidden RECNO column

}  // namespace

// Built once. Lanes, Ladder and FuelSteps are read-only grids filled by the code, and the hidden
// columns carry record numbers and search flags.
const os::DialogTemplate& unitRateTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Customer Rating")
      .row().edit(rt::Customer, "Customer", 10).button(q32::lookupButtonId(rt::Customer), "...")
            .edit(rt::Name, "", 80).readOnly().widthChars(36)
      .row().edit(rt::Unit, "Unit", 15).widthChars(10).button(q32::lookupButtonId(rt::Unit), "...")
            .combo(rt::UnitList, "Units of the Customer").widthChars(12)
            .date(rt::RevDate, "Last Review Date")
            .edit(rt::MinChg, "Default Minimun", 15).widthChars(8)
            .edit(rt::MaxChg, "Default Maximum", 15).widthChars(8)
      .row().tabs(rt::Pages)
      .page("Rate &Lines")
      .row().group("Rate Line")
            .edit(rt::OrgPnt, "Orig Point", 15).widthChars(9).button(rt::OrgSource, "Cust File")
            .edit(rt::OrgCity, "Orig City", 30).widthChars(14)
            .edit(rt::OrgZip, "Orig Zip", 15).widthChars(7).edit(rt::OrgSt, "Orig State", 15).widthChars(4)
            .row().edit(rt::DestPnt, "Dest Point", 15).widthChars(9).button(rt::DestSource, "Cust File")
            .edit(rt::DestCity, "Dest City", 30).widthChars(14)
            .edit(rt::DestZip, "Dest Zip", 15).widthChars(7).edit(rt::DestSt, "Dest State", 15).widthChars(4)
            .row().edit(rt::LaneMin, "Min Charge", 15).widthChars(7).edit(rt::LaneMax, "Max Charge", 15).widthChars(7)
            .button(rt::LaneAccept, kEditorAccept).button(rt::LaneDelete, "Delete").disable()
            .button(rt::RateLineInfo, "Rate Line Info")
      .endGroup()
      .row().grid(rt::Lanes, "Lanes",
                  {GridColumn{"Orig Point", 80, false, true, 15}, GridColumn{"Orig City", 100, false, true, 30},
                   GridColumn{"Orig Zip", 60, false, true, 15}, GridColumn{"Orig State", 70, false, true, 15},
                   GridColumn{"Dest Point", 80, false, true, 15}, GridColumn{"Dest City", 100, false, true, 30},
                   GridColumn{"Dest Zip", 60, false, true, 15}, GridColumn{"Dest State", 70, false, true, 15},
                   GridColumn{"Discount", 60, false, true, 15}, GridColumn{"Min Charge", 70, false, true, 15},
                   GridColumn{"Max Charge", 70, false, true, 15}, GridColumn{"recno", 0, true, true, 0},
                   GridColumn{"OrgSrch", 0, true, true, 1}, GridColumn{"DestSrch", 0, true, true, 1}},
                  os::ctl::ReadOnly)
      .page("Price L&adder")
      .row().group("Price Ladder of the Chosen Rate Line")
            .edit(rt::RateUnit, "Unit", 15).widthChars(8).button(q32::lookupButtonId(rt::RateUnit), "...")
            .edit(rt::NumUnits, "Number of Units", 15).widthChars(6).edit(rt::RateAmt, "Amount", 15).widthChars(7)
            .button(rt::LadderAccept, kEditorAccept).button(rt::LadderDelete, "Delete").disable()
      .endGroup()
      .row().grid(rt::Ladder, "Price Ladder",
                  {GridColumn{"Unit", 100, false, true, 15}, GridColumn{"Number of Units", 110, false, true, 15},
                   GridColumn{"Amount", 90, false, true, 15}, GridColumn{"recno", 0, true, true, 0}},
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
  return t;
}

PVvxrltl75Data::PVvxrltl75Data() : PVData(unitRateFields()) {}

// Each dialog gets a fresh data object over the same field list.
PVvxrltl75Dlg::PVvxrltl75Dlg(os::Hwnd parent)
    : RateTableDlg(parent, unitRateTemplate(), unitRateDef(), unitRateKind(),
                   std::make_unique<PVvxrltl75Data>()) {}

std::string PVvxrltl75Dlg::unit() const {
  return std::string(q32::trim(itemText(rt::Unit)));
}

// For customer "C100" and unit "LB", the key is "C100*LB".
std::string PVvxrltl75Dlg::tableKey() const {
  return customer() + "*" + unit();
}

// The unit is bound first because DEFUNIT is the first placeholder.
q32::Sql PVvxrltl75Dlg::keyCondition() const {
  return q32::Sql("DEFUNIT = ? AND REFERENCE = ?").bind(unit()).bind(customer());
}

// The first test needs a key, and the second needs a non-empty Unit. otherRowExists gives no
// answer when its query fails, and that refuses the key too. A second header with the same
// customer and unit is refused on the Unit field.
bool PVvxrltl75Dlg::validateKey() {
  if (!keyRequired() || !required(rt::Unit, "Unit")) return false;
  auto dup = otherRowExists(keyCondition(), true);
  if (!dup) return false;
  if (*dup) return refuse(rt::Unit, "Customer/Unit Must Be Unique", "Duplication", os::Icon::Exclamation);
  return true;
}

// Gives the header's RECNO for a customer and unit. When none is found or the query fails, the
// result is empty; a failure is also shown.
std::optional<double> PVvxrltl75Dlg::headerOf(const std::string& cust, const std::string& u) {
  if (!database()) return std::nullopt;
  q32::RecordSet rs(database(), table(), definition().fields);
  q32::Failure f;
  auto r = rs.find(q32::Sql("DEFUNIT = ? AND REFERENCE = ?").bind(u).bind(cust), f);
  if (f.failed()) showSqlFailure(f);
  return r;
}

// Refills the combo even for no customer, giving an empty list. Units are trimmed on the right
// only. The current Unit text is then selected in the list, so the combo follows the edit.
std::vector<std::string> PVvxrltl75Dlg::fillUnitList(const std::string& cust) {
  std::vector<std::string> units;
  if (!cust.empty() && database()) {
    q32::Failure f;
    auto st = database()->prepare("SELECT DEFUNIT FROM VXRLTL75 WHERE REFERENCE = ? ORDER BY DEFUNIT", f);
    q32::Value v(cust);
    if (st && st->execute(std::span<const q32::Value>(&v, 1), f))
      while (st->next()) units.emplace_back(q32::trimRight(st->text(0)));
    else
      showSqlFailure(f);
  }
  os::Hwnd list = item(rt::UnitList);
  os::listSetItems(list, units);
  os::listSelect(list, os::listFind(list, unit()));
  return units;
}

// When Unit is empty, the customer's first unit in DEFUNIT order is used. Returns false when the
// customer has no tables or the header cannot be found or shown.
bool PVvxrltl75Dlg::showStoredTable(const std::string& cust) {
  std::vector<std::string> units = fillUnitList(cust);
  if (units.empty()) return false;
  if (unit().empty()) setItemText(rt::Unit, units.front());
  auto h = headerOf(cust, unit());
  return h && ShowRecord(*h);
}

void PVvxrltl75Dlg::newTableFor(const std::string& cust) {
  fillUnitList(cust);
  // The fuel flags belong to the customer: a new unit type starts with those of its other ones.
  if (!database()) return;
  q32::Failure f;
  // The flags come from the customer's table with the lowest RECNO. With no table, or a failed
  // query, the checks stay as they are.
  auto st = database()->prepare("SELECT PAYFSC,FSCMONTH FROM VXRLTL75 WHERE REFERENCE = ? ORDER BY RECNO", f);
  q32::Value v(cust);
  if (st && st->execute(std::span<const q32::Value>(&v, 1), f) && st->next()) {
    os::checkItem(HWindow(), rt::PayFsc, q32::trim(st->text(0)) == "1");
    os::checkItem(HWindow(), rt::FscMonth, q32::trim(st->text(1)) == "1");
    // Run after the checks change, so the monthly box's enabled state matches the new PayFsc.
    enableFscMonth();
  } else if (f.failed()) {
    showSqlFailure(f);
  }
}

void PVvxrltl75Dlg::afterShow() {
  RateTableDlg::afterShow();
  // After the base shows a record, the unit list is refreshed for its customer.
  fillUnitList(customer());
}

void PVvxrltl75Dlg::unitLeft() {
  std::string cust = customer(), u = unit();
  // The trimmed unit is written back to the edit.
  setItemText(rt::Unit, u);
  if (cust.empty() || u.empty()) return;
  if (auto h = headerOf(cust, u)) {
    // Leaving the unit of the table already on screen shows nothing again.
    if (*h != data().RECNO) ShowRecord(*h);
    return;
  }
  // A unit type the customer has no table for: a new one, with the customer's fuel steps.
  const bool wasStored = data().stored();
  // The typed fields stay, but the record is cut from its stored RECNO, both in the data and in
  // the hidden field, before the buttons are redone.
  if (wasStored) {
    data().RECNO = 0;
    setItemText(q32::kRecnoId, "");
    updateButtons();
  }
  newTableFor(cust);
  // The grids are reloaded when a stored table was left, or when no lanes are shown yet.
  if (wasStored || os::gridRowCount(item(rt::Lanes)) == 0) loadGrids();
}

void PVvxrltl75Dlg::unitChosen() {
  os::Hwnd list = item(rt::UnitList);
  std::string chosen = os::listItem(list, os::listSelection(list));
  std::string cust = customer();
  // Nothing happens for an empty selection, or when the choice is the unit of the stored record on
  // screen.
  if (chosen.empty() || (data().stored() && chosen == q32::trim(data().get("DEFUNIT")))) return;
  if (changed()) {
    os::Answer a = os::messageBox(HWindow(), "Changes have been made! Save changes?", "Changed",
                                  os::Buttons::YesNoCancel, os::Icon::Question);
    // On Cancel, or a Yes whose Save fails, the list is refilled, which selects the unit on screen
    // again. No moves on without saving.
    if (a == os::Answer::Cancel || (a == os::Answer::Yes && !Save())) {
      fillUnitList(customer());
      return;
    }
  }
  // When the chosen unit has no header, the screen stays as it is.
  if (auto h = headerOf(cust, chosen)) ShowRecord(*h);
}

bool PVvxrltl75Dlg::fieldLeft(int id) {
  // Only a forward exit from Unit switches tables. Every exit still reaches the base.
  if (id == rt::Unit && lastExitForward()) unitLeft();
  return RateTableDlg::fieldLeft(id);
}

bool PVvxrltl75Dlg::storeMore(q32::Database& db, const q32::PVData& data, q32::Failure& failure) {
  // The fuel flags hold for every unit type of the customer.
  auto flag = [&](const char* column) { return q32::trim(data.get(column)) == "1" ? "1" : "0"; };
  // The UPDATE matches on REFERENCE alone, so every unit type of the customer gets the same two
  // flags.
  return db.run(q32::Sql("UPDATE VXRLTL75 SET PAYFSC = ?,FSCMONTH = ? WHERE REFERENCE = ?")
                    .bind(flag("PAYFSC"))
                    .bind(flag("FSCMONTH"))
                    .bind(std::string(q32::trim(data.get("REFERENCE")))),
                failure);
}

void PVvxrltl75Dlg::afterAccept() {
  // Unlike class rates, a new table stays on screen: the next thing to enter is usually its ladder.
  ShowRecord(savedRecno());
}

// ---- the price ladder ----------------------------------------------------------------------------

void PVvxrltl75Dlg::endLadderEdit() {
  // The Accept button's caption is how ladderAccept tells an insert from an update, so it must go
  // back to kEditorAccept with the index.
  ladderSelected_ = -1;
  for (int id : {rt::RateUnit, rt::NumUnits, rt::RateAmt}) setItemText(id, "");
  setItemText(rt::LadderAccept, kEditorAccept);
  os::enableWindow(item(rt::LadderDelete), false);
}

void PVvxrltl75Dlg::loadLadder() {
  os::Hwnd grid = item(rt::Ladder);
  // The grid is cleared first, so with no lane chosen it stays empty.
  os::gridClearRows(grid);
  std::string lane = laneRecnoInEditor();
  if (lane.empty() || selectedLane() < 0 || !database()) return;
  q32::Failure f;
  // Rows are read by the size of NUMUNITS, ignoring its sign: -5 comes after 2 and before 10.
  auto st = database()->prepare(
      "SELECT RATEUNIT,NUMUNITS,RATEAMT,RECNO FROM VXRUNIT WHERE REFERENCE = ? AND ITEMRECNO = ? ORDER BY "
      "abs(NUMUNITS)",
      f);
  std::vector<q32::Value> params = {q32::Value(customer()), q32::Value(lane)};
  if (!st || !st->execute(params, f)) {
    showSqlFailure(f);
    return;
  }
  while (st->next())
    os::gridAppendRow(grid, {std::string(q32::trimRight(st->text(0))), plainNumber(st->text(1)),
                             std::string(q32::trimRight(st->text(2))), recnoCell(st->text(3))});
}

void PVvxrltl75Dlg::laneSelected(int row) {
  // The editor is reset before the reload, so ladderSelected_ never points at a row of the
  // previous lane's ladder.
  endLadderEdit();
  loadLadder();
}

void PVvxrltl75Dlg::gridRowChosen(int grid, int row) {
  // Choosing the row already in the editor does nothing, which keeps what was typed into it.
  if (grid != rt::Ladder || row < 0 || row == ladderSelected_) return;
  os::Hwnd g = item(rt::Ladder);
  // A row past the end is ignored.
  if (row >= os::gridRowCount(g)) return;
  ladderSelected_ = row;
  setItemText(rt::RateUnit, os::gridCell(g, row, 0));
  setItemText(rt::NumUnits, os::gridCell(g, row, 1));
  setItemText(rt::RateAmt, os::gridCell(g, row, 2));
  setItemText(rt::LadderAccept, kEditorUpdate);
  os::enableWindow(item(rt::LadderDelete), true);
}

// The trimmed text is written back to the edit. It passes when empty, or when it has at least one
// digit and at most one point. Any other character sets digits to -1000. "12.5" passes; ".",
// "1.2.3", "-5" and "1a2" (which ends at -999) are refused.
bool PVvxrltl75Dlg::numberOrEmpty(int id, const std::string& label) {
  std::string v(q32::trim(itemText(id)));
  setItemText(id, v);
  int digits = 0, points = 0;
  for (char c : v) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      ++digits;
    else if (c == '.')
      ++points;
    else
      digits = -1000;
  }
  if (v.empty() || (digits > 0 && points <= 1)) return true;
  return refuse(id, label + " Must Be a Number", "Invalid Data", os::Icon::Exclamation);
}

// Number of Units is required, but Amount may be empty and RateUnit is not checked here.
bool PVvxrltl75Dlg::ladderAccept() {
  std::string lane = laneRecnoInEditor();
  if (lane.empty() || selectedLane() < 0 || !database()) {
    os::beep();  // a ladder row belongs to a stored lane: choose one first
    return false;
  }
  if (q32::trim(itemText(rt::NumUnits)).empty())
    return refuse(rt::NumUnits, "Number of Units is Required", "Missing Data", os::Icon::Exclamation);
  if (!numberOrEmpty(rt::NumUnits, "Number of Units") || !numberOrEmpty(rt::RateAmt, "Amount")) return false;
  q32::Database& db = *database();
  // An update needs both a selected row and the Update caption. Otherwise a new row is written.
  const bool update = ladderSelected_ >= 0 && itemText(rt::LadderAccept) == kEditorUpdate;
  q32::Failure f;
  long long written = 0;
  {
    q32::Transaction tx(db);
    bool ok = tx.ok();
    long long recno = 0;
    if (ok && update) {
      // The changed row is written again under its own number.
      recno = std::atoll(os::gridCell(item(rt::Ladder), ladderSelected_, kLadderRecno).c_str());
      // The old row is deleted and inserted again under the same number, in the same transaction.
      // A RECNO cell that reads as 0 fails here without a database failure, so the failure shown
      // is the transaction's.
      ok = recno > 0 && db.run(q32::Sql("DELETE FROM VXRUNIT WHERE RECNO = ?").bind(recno), f);
    } else if (ok) {
      recno = q32::nextNumber(db, "VXRUNIT", 1, 100, f);
      ok = recno > 0;
    }
    // Each step runs only if all before it succeeded. The first false skips the rest, including
    // the commit.
    ok = ok &&
         db.run(q32::Sql("INSERT INTO VXRUNIT (REFERENCE,ITEMRECNO,RATEUNIT,NUMUNITS,RATEAMT,RECNO) VALUES "
                         "(?,?,?,?,?,?)")
                    .bind(customer())
                    .bind(lane)
                    .bind(std::string(q32::trim(itemText(rt::RateUnit))))
                    .bind(std::string(q32::trim(itemText(rt::NumUnits))))
                    .bind(std::string(q32::trim(itemText(rt::RateAmt))))
                    .bind(recno),
                f);
    ok = ok && tx.commit();
    if (!ok) {
      // A step that failed without a database failure (a bad RECNO, or an unusable transaction)
      // shows the transaction's failure instead.
      if (!f.failed()) f = tx.failure();
      showSqlFailure(f);
      return false;
    }
    written = recno;
  }
  // The grid follows from what was written, in the order the ladder is read in (by units).
  std::vector<std::string> cells = {std::string(q32::trim(itemText(rt::RateUnit))),
                                    std::string(q32::trim(itemText(rt::NumUnits))),
                                    std::string(q32::trim(itemText(rt::RateAmt))), std::to_string(written)};
  os::Hwnd grid = item(rt::Ladder);
  // An update rewrites all four cells of the selected row, including its RECNO. A new row is
  // appended, and then the grid is sorted on Number of Units.
  if (update)
    for (int c = 0; c < 4; ++c) os::gridSetCell(grid, ladderSelected_, c, cells[c]);
  else
    os::gridAppendRow(grid, cells);
  os::gridSort(grid, 1, true);
  endLadderEdit();
  // Focus goes back to the first ladder field, ready for the next row.
  os::setFocus(item(rt::RateUnit));
  return true;
}

bool PVvxrltl75Dlg::ladderDelete() {
  // A row whose RECNO cell reads as 0 leaves the grid without any statement. The delete is a
  // single statement, with no transaction of its own.
  if (ladderSelected_ < 0 || !database()) return false;
  long long recno = std::atoll(os::gridCell(item(rt::Ladder), ladderSelected_, kLadderRecno).c_str());
  q32::Failure f;
  if (recno > 0 && !database()->run(q32::Sql("DELETE FROM VXRUNIT WHERE RECNO = ?").bind(recno), f)) {
    showSqlFailure(f);
    return false;
  }
  os::gridDeleteRow(item(rt::Ladder), ladderSelected_);
  endLadderEdit();
  return true;
}

bool PVvxrltl75Dlg::applyPendingMore() {
  bool typed = false;
  // Any ladder field with text counts as a pending row.
  for (int id : {rt::RateUnit, rt::NumUnits, rt::RateAmt}) typed = typed || !q32::trim(itemText(id)).empty();
  // Without a lane in the editor a typed ladder row has nowhere to go; the save goes on.
  if (!(typed || itemText(rt::LadderAccept) == kEditorUpdate) || laneRecnoInEditor().empty()) return true;
  // Focus is put on Number of Units before ladderAccept runs, and ladderAccept's result decides
  // whether the save goes on.
  focusOn(rt::NumUnits);
  return ladderAccept();
}

std::intptr_t PVvxrltl75Dlg::screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (msg == os::msg::Command && os::commandId(wParam) == rt::UnitList) {
    // Choosing a unit type moves to its table; it changes nothing of the one shown.
    unsigned code = os::commandCode(wParam);
    // Both notifications are consumed here, and only a selection change moves to another table.
    if (code == os::notify::SelChange) unitChosen();
    if (code == os::notify::SelChange || code == os::notify::Changed) return 1;
  }
  return RateTableDlg::screenMessage(msg, wParam, lParam);
}

std::intptr_t PVvxrltl75Dlg::screenCommand(int id, unsigned code) {
  switch (id) {
    // The results are not used. Each failure path in ladderAccept and ladderDelete either shows a
    // message or beeps.
    case rt::LadderAccept:
      ladderAccept();
      return 1;
    case rt::LadderDelete:
      ladderDelete();
      return 1;
    default:
      return RateTableDlg::screenCommand(id, code);
  }
}

LTL_REGISTER_SCREEN(PVvxrltl75Dlg);

}  // namespace ltl
