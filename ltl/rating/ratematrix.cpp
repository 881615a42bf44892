/*
 * Runs the rate matrix screen over one VXRLTL21 row and the VXRLTL22 grid. The field list, the
 * weight breaks and the derived column list are built once and shared by the dialog template, the
 * record definition, the grid read and the store, so grid column i is always stored to matrix
 * column i. On opening, load shows the lowest-numbered row and fills the grid. Accept runs
 * validate, then storeScreen, which runs storeAll inside one transaction, then load again. On any
 * failure the transaction is rolled back and the in-memory record number is put back.
 */
#include "ltl/rating/ratematrix.h"

#include <string>
#include <vector>

#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl {

namespace rm = ratematrix;

namespace {

// validate takes the labels for its messages from this list by position, ADDPALLET at 0 and ADDLB
// at 1, so the order must stay.
const std::vector<q32::Field>& rateFields() {
  static const std::vector<q32::Field> f = {
      {"ADDPALLET", rm::AddPallet, 10, "Additional Charge each Pallet"},
      {"ADDLB", rm::AddLb, 10, "Additional Charge/lb/mile over 5000 lbs"},
      {"LASTDATE", rm::LastDate, 10, "Date Last Edit", q32::FieldKind::Date},
  };
  return f;
}

// The weight breaks in pounds, with the heading each shows over its two rates.
struct Break {
  const char* pounds;
  const char* heading;
};
// Each entry gives two grid and table columns, so 12 breaks give 24 rate columns after DISTANCE.
constexpr Break kBreaks[] = {{"150", "150 #"},  {"300", "300#"},   {"500", "500#"},   {"750", "750#"},
                             {"1000", "1000#"}, {"1250", "1250#"}, {"1500", "1500#"}, {"2000", "2000#"},
                             {"2500", "2500#"}, {"3000", "3000#"}, {"4000", "4000#"}, {"5000", "5000#"}};

// DISTANCE, then the pallet and the no-pallet rate of each break, in grid order.
const std::vector<std::string>& matrixColumns() {
  // Built once: DISTANCE, P150, N150, P300, N300 ... P5000, N5000, 25 names in all, matching the
  // template's grid columns one for one.
  static const std::vector<std::string> c = [] {
    std::vector<std::string> out = {"DISTANCE"};
    for (const Break& b : kBreaks) {
      out.push_back(std::string("P") + b.pounds);
      out.push_back(std::string("N") + b.pounds);
    }
    return out;
  }();
  return c;
}

// Comma-joins the names for a column list, e.g. {"DISTANCE","P150"} gives "DISTANCE,P150".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

// The record part of the screen: VXRLTL21 keyed and ordered by RECNO, with the pallet adder as the
// key field.
q32::RecordScreenDef rateDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL21";
  d.module = kViewModuleName;
  d.fields = rateFields();
  d.keyColumn = "RECNO";
  d.orderColumn = "RECNO";
  d.keyId = rm::AddPallet;
  return d;
}

// A grid row that is not stored: no distance, the entry row, or marked for deletion.
bool dropped(std::string_view distance) {
  // Only the distance cell decides: a row whose rates are filled but whose distance is blank is
  // still dropped.
  return distance.empty() || distance == rm::kEntryMarker || distance == "d" || distance == "D";
}

}  // namespace

const os::DialogTemplate& rateMatrixTemplate() {
  // Built once on first use; the Distance column comes first, then a Pallet and a No P column per
  // break, in the same order as matrixColumns.
  static const os::DialogTemplate t = [] {
    // Two heading lines: the weight break over "Pallet" and "No P".
    std::vector<os::GridColumn> columns = {os::GridColumn{"Distance", 70, false, false, 15}};
    for (const Break& b : kBreaks) {
      columns.push_back(os::GridColumn{std::string(b.heading) + "\nPallet", 55, false, false, 15});
      columns.push_back(os::GridColumn{std::string(b.heading) + "\nNo P", 55, false, false, 15});
    }
    return os::DialogTemplate("Rates")
        .row()
        .edit(rm::AddPallet, "Additional Charge each Pallet", 10)
        .edit(rm::AddLb, "Additional Charge/lb/mile over 5000 lbs", 10)
        .date(rm::LastDate, "Date Last Edit")
        .readOnly()
        .row()
        .grid(rm::Grid, "", std::move(columns))
        .entryMarker(rm::kEntryMarker)
        .hiddenField(q32::kRecnoId)
        .row()
        .button(os::btn::Accept, "&Accept", os::ctl::DefaultButton)
        .button(os::btn::Close, "&Close");
  }();
  return t;
}

PVvxrltl21Data::PVvxrltl21Data() : PVData(rateFields()) {}

PVvxrltl21Dlg::PVvxrltl21Dlg(os::Hwnd parent)
    : MyWin(parent, rateMatrixTemplate(), rateDef(), std::make_unique<PVvxrltl21Data>()) {}

void PVvxrltl21Dlg::setupScreen() {
  load();
}

// Leaves the screen unchanged-marked, so closing right after opening asks nothing.
void PVvxrltl21Dlg::load() {
  // The one row there is (the lowest RECNO, should there ever be more).
  std::optional<double> row;
  if (auto db = database()) {
    q32::Failure f;
    // A failed read is shown, and the screen then falls through to the cleared record.
    row = q32::RecordSet(db, table(), rateFields()).find(q32::Sql("RECNO > 0"), f);
    if (f.failed()) showSqlFailure(f);
  }
  // With no row, or one that cannot be shown, the fields are cleared so a later Accept inserts a
  // new row.
  if (!row || !ShowRecord(*row)) {
    data().clear();
    data().toScreen(HWindow());
  }
  loadGrid();
  forgetChanges();
}

void PVvxrltl21Dlg::loadGrid() {
  os::Hwnd grid = item(rm::Grid);
  // Cleared first, so after a failed read the grid holds only the entry row.
  os::gridClearRows(grid);
  if (auto db = database()) {
    // RECNO is the row's position: the order the rows were saved in on either engine.
    q32::Failure f;
    std::unique_ptr<q32::Statement> st =
        db->prepare("SELECT " + joined(matrixColumns()) + " FROM VXRLTL22 ORDER BY RECNO", f);
    if (!st || !st->execute({}, f)) {
      showSqlFailure(f);
    } else {
      while (st->next()) {
        std::vector<std::string> cells;
        // Cells are kept in statement column order, which is the grid's column order.
        for (int i = 0; i < st->columnCount(); ++i) cells.emplace_back(q32::trimRight(st->text(i)));
        os::gridAppendRow(grid, std::move(cells));
      }
    }
  }
  // The "<NEW>" entry row is added whether or not the read succeeded.
  os::gridEnsureEntryRow(grid);
}

// A condition no row meets, so the record framework finds nothing when a key field is left.
q32::Sql PVvxrltl21Dlg::keyCondition() const {
  // There is one row: leaving a field never brings up another record.
  return q32::Sql("1 = 0");
}

std::intptr_t PVvxrltl21Dlg::screenCommand(int id, unsigned) {
  if (id == os::btn::Accept) {
    // Handled here whatever Store returns; a refused Accept leaves the screen as typed.
    Store();
    return 1;
  }
  return 0;
}

bool PVvxrltl21Dlg::validate() {
  // The pallet adder is checked through the framework's number check with the value 2; a refusal
  // stops before the rate per pound is looked at.
  if (!numberField(rm::AddPallet, rateFields()[0].label, 2)) return false;
  // Digits and a decimal point only: the trucking module reads it as a plain rate.
  std::string lb(q32::trim(itemText(rm::AddLb)));
  setItemText(rm::AddLb, lb);
  // Empty is accepted; otherwise the text must hold only digits and points and also parse as a
  // decimal.
  if (!lb.empty() && (lb.find_first_not_of("0123456789.") != std::string::npos || !q32::Decimal::parse(lb)))
    return refuse(rm::AddLb, rateFields()[1].label + " Must Be a Number", "Invalid Data",
                  os::Icon::Exclamation);
  return true;
}

// Runs inside the caller's transaction; returns false at the first failed step, leaving the
// rollback to the caller.
bool PVvxrltl21Dlg::storeAll(q32::Database& db, q32::Failure& f) {
  q32::PVData& d = data();
  q32::RecordSet row(database(), table(), rateFields());
  // The row as read; a new one when there was none (or it went meanwhile).
  const bool updated = d.RECNO > 0 && row.update(d, f);
  if (f.failed()) return false;
  if (!updated) {
    // A number below 1 means no number could be taken and the store stops.
    long long n = q32::nextNumber(db, table(), 1, 100, f);
    if (n < 1) return false;
    d.RECNO = static_cast<double>(n);
    if (!row.insert(d, f)) return false;
  }
  // The adder goes to the trucking module as two decimals, e.g. "3.5" stored as "3.50".
  const std::string pallet = q32::Decimal::numval(d.get("ADDPALLET")).format(2);
  if (!db.run(q32::Sql("UPDATE VXRTR21 SET ADDPALLET = ? WHERE RECNO = 1").bind(pallet), f)) return false;

  // The whole matrix is replaced: every stored row is deleted and the kept grid rows are inserted
  // again.
  if (!db.run("DELETE FROM VXRLTL22", f)) return false;
  const std::vector<std::string>& cols = matrixColumns();
  // One marker for RECNO plus one per matrix column, 26 in all.
  std::string marks = "?";
  for (size_t i = 0; i < cols.size(); ++i) marks += ",?";
  std::unique_ptr<q32::Statement> insert =
      db.prepare("INSERT INTO VXRLTL22 (RECNO," + joined(cols) + ") VALUES (" + marks + ")", f);
  if (!insert) return false;
  os::Hwnd grid = item(rm::Grid);
  long long position = 0;
  std::vector<q32::Value> values;
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    // The entry row is skipped before its cells are read.
    if (os::gridIsEntryRow(grid, r)) continue;
    std::vector<std::string> cells = os::gridRow(grid, r);
    // Short rows are padded with empty cells so every insert binds exactly 26 values.
    cells.resize(cols.size());
    if (dropped(q32::trim(cells[0]))) continue;
    values.clear();
    // Only kept rows take a number, so the numbers run without gaps; grid rows "100", "d", "200"
    // are stored as RECNO 1 and 2.
    values.emplace_back(++position);
    for (const std::string& c : cells) values.emplace_back(std::string(q32::trim(c)));
    if (!insert->execute(values, f)) return false;
  }
  // The statement has no WHERE, so every VXRLTL21 row takes today's date.
  return db.run(q32::Sql("UPDATE VXRLTL21 SET LASTDATE = ?").bindDate(q32::Date::today().mdy()), f);
}

bool PVvxrltl21Dlg::Store() {
  // storeScreen runs only when validate passes.
  if (!validate() || !storeScreen()) return false;
  // Reading back shows the record number, the date of the last edit and the renumbered grid as
  // stored.
  load();
  return true;
}

bool PVvxrltl21Dlg::storeScreen() {
  std::shared_ptr<q32::Database> db = database();
  if (!db) {
    q32::Failure f;
    f.statement = "VXRLTL21";
    f.message = "no database";
    showSqlFailure(f);
    return false;
  }
  // The screen is read into the record before the transaction opens, so the store works on what
  // was typed.
  data().fromScreen(HWindow());
  os::WaitCursor wait;
  q32::Failure f;
  {
    q32::Transaction tx(*db);
    if (!tx.ok()) {
      showSqlFailure(tx.failure());
      return false;
    }
    // storeAll may set a new RECNO for an inserted row; after a rollback that row does not exist,
    // so the old number is put back.
    const double recnoBefore = data().RECNO;
    if (!storeAll(*db, f) || !tx.commit()) {
      // When storeAll succeeded but the commit failed, the failure to show comes from the
      // transaction.
      if (!f.failed()) f = tx.failure();
      tx.rollback();
      data().RECNO = recnoBefore;
      showSqlFailure(f);
      return false;
    }
  }
  return true;
}

LTL_REGISTER_SCREEN(PVvxrltl21Dlg);

}  // namespace ltl
