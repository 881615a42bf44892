/*
 * OrderedFetch walks a table by keyset paging. readWindow builds a SELECT that starts just past
 * the remembered position, ordered by the order column and then RECNO. step serves rows from the
 * ahead_ deque and refills it, and First, Last, InternalGetNext and InternalGetPrev all go through
 * step. The position only moves to a row that acceptRow approves, so VXRBase can refuse rows
 * without breaking the walk. VXRStandardDialogBase instead pages a fixed list statement into a
 * grid with LIMIT and OFFSET, keeping a trailing entry row last.
 */
#include "q32015/browse.h"

#include <cmath>
#include <cstdlib>

#include "os/controls.h"
#include "os/dialog.h"

namespace q32 {
namespace {

// RECNO is held as a double but bound as an integer; llround rounds to the nearest whole number,
// so 11.9999 binds as 12 rather than 11.
long long whole(double v) {
  return std::llround(v);
}

}  // namespace

OrderedFetch::OrderedFetch(std::shared_ptr<Database> db, std::string_view table, std::string_view keyColumn,
                           std::string_view orderColumn, int windowRows)
    : db_(std::move(db)),
      table_(table),
      key_(keyColumn),
      order_(orderColumn),
      windowRows_(windowRows > 0 ? windowRows : 50) {
  // One bad identifier leaves valid_ false, which makes OpenConnection fail and with it every
  // move. The names are checked because they are pasted into the SQL text.
  valid_ = Ident::valid(table_) && Ident::valid(key_) && Ident::valid(order_);
}

OrderedFetch::OrderedFetch(InstanceHandle instance, std::string_view table, std::string_view keyColumn,
                           std::string_view orderColumn, int windowRows)
    : OrderedFetch(databaseFor(instance), table, keyColumn, orderColumn, windowRows) {}

bool OrderedFetch::OpenConnection() {
  return db_ != nullptr && valid_;
}

void OrderedFetch::SetFetchScript(Sql where) {
  where_ = std::move(where);
  ahead_.clear();
}

void OrderedFetch::ClearPosition() {
  position_.reset();
  ahead_.clear();
}

// The order expression: RECNO orders by number; any other column by its text, NULL read as ''.
Sql OrderedFetch::scopedCondition(const std::string& condition) const {
  // ANDs the fetch script ahead of the given condition: script "A = ?" with condition "RECNO > ?"
  // gives "(A = ?) AND (RECNO > ?)". The script's values are bound first, so callers must append
  // the condition's own values after these.
  std::string text = condition;
  if (!where_.text().empty()) text = "(" + where_.text() + ")" + (text.empty() ? "" : " AND (" + text + ")");
  Sql s(text);
  for (const auto& v : where_.params()) s.bind(v);
  return s;
}

bool OrderedFetch::readWindow(bool forward, const std::optional<Row>& from) {
  // Earlier read-ahead is dropped first, so a failed read leaves the cache empty rather than
  // stale.
  ahead_.clear();
  aheadForward_ = forward;
  aheadComplete_ = false;
  failure_.clear();
  if (!OpenConnection()) {
    failure_.statement = table_;
    // A missing database is reported as such; otherwise OpenConnection failed on the identifier
    // check.
    failure_.message = db_ ? "not a plain table or column name" : "no database";
    return false;
  }
  const bool byRecno = order_ == "RECNO";
  // NULL order values are read as '', so they sort first and compare with '=' instead of failing
  // every comparison.
  const std::string ord = byRecno ? std::string("RECNO") : "COALESCE(" + order_ + ",'')";
  const char* cmp = forward ? ">" : "<";
  const char* dir = forward ? "" : " DESC";

  std::string cond;
  std::vector<Value> params;
  if (from) {
    if (byRecno) {
      cond = std::string("RECNO ") + cmp + " ?";
      params.push_back(Value(whole(from->recno)));
    } else {
      // This is the keyset condition past the position. Going forward from order 'B' at RECNO 7, a
      // row qualifies if its order is > 'B', or if its order is 'B' and its RECNO is > 7. RECNO
      // breaks the tie, so rows with equal keys are neither skipped nor repeated.
      cond = ord + " " + cmp + " ? OR (" + ord + " = ? AND RECNO " + cmp + " ?)";
      params.push_back(Value(from->order));
      params.push_back(Value(from->order));
      params.push_back(Value(whole(from->recno)));
    }
  }
  Sql scoped = scopedCondition(cond);
  std::string sql = "SELECT " + ord + ",RECNO FROM " + table_;
  if (!scoped.text().empty()) sql += " WHERE " + scoped.text();
  // RECNO sorts in the same direction as the order column, so reading backward yields the exact
  // reverse of the forward sequence.
  sql += " ORDER BY " + ord + dir + (byRecno ? "" : std::string(",RECNO") + dir);
  sql += " LIMIT " + std::to_string(windowRows_);

  std::vector<Value> all = scoped.params();
  all.insert(all.end(), params.begin(), params.end());
  std::unique_ptr<Statement> st = db_->prepare(sql, failure_);
  if (!st || !st->execute(all, failure_)) return false;
  ++windowsRead_;
  int n = 0;
  while (st->next()) {
    Row r;
    r.order = std::string(st->text(0));
    r.recno = std::atof(std::string(st->text(1)).c_str());
    ahead_.push_back(std::move(r));
    ++n;
  }
  // A short window means the end was reached: if 50 rows are asked for and 30 come back, step
  // stops instead of reading again.
  aheadComplete_ = n < windowRows_;
  return true;
}

std::optional<OrderedFetch::Row> OrderedFetch::step(bool forward) {
  // A cache read in the other direction holds rows on the wrong side of the position, so it cannot
  // be reused.
  if (!ahead_.empty() && aheadForward_ != forward) ahead_.clear();
  std::optional<Row> from = position_;
  for (;;) {
    if (ahead_.empty()) {
      if (!readWindow(forward, from)) return std::nullopt;
      if (ahead_.empty()) return std::nullopt;
    }
    Row r = ahead_.front();
    ahead_.pop_front();
    // The read point follows every examined row, even one acceptRow refuses, so the next window
    // starts past refused rows instead of rereading them.
    from = r;
    if (acceptRow(r.recno)) {
      position_ = r;
      return r;
    }
    // When the cache runs out and the table end has not been reached, the loop reads another
    // window starting from the last examined row.
    if (ahead_.empty() && aheadComplete_) return std::nullopt;
  }
}

std::optional<double> OrderedFetch::InternalGetNext() {
  auto r = step(true);
  if (!r) return std::nullopt;
  return r->recno;
}

std::optional<double> OrderedFetch::InternalGetPrev() {
  auto r = step(false);
  if (!r) return std::nullopt;
  return r->recno;
}

std::optional<double> OrderedFetch::First() {
  // The position is cleared so step reads from the table's start; the old position is put back
  // when nothing is found.
  auto saved = position_;
  position_.reset();
  ahead_.clear();
  auto r = step(true);
  if (!r) {
    position_ = saved;
    return std::nullopt;
  }
  return r->recno;
}

std::optional<double> OrderedFetch::Last() {
  auto saved = position_;
  position_.reset();
  ahead_.clear();
  auto r = step(false);
  if (!r) {
    position_ = saved;
    return std::nullopt;
  }
  return r->recno;
}

bool OrderedFetch::PositionOn(const Sql& condition) {
  failure_.clear();
  ahead_.clear();
  if (!OpenConnection()) return false;
  const bool byRecno = order_ == "RECNO";
  const std::string ord = byRecno ? std::string("RECNO") : "COALESCE(" + order_ + ",'')";
  // The condition is scoped by the fetch script, and the script's values are placed before the
  // condition's to match the order of the text built by scopedCondition.
  Sql scoped = scopedCondition(condition.text());
  std::vector<Value> all = scoped.params();
  all.insert(all.end(), condition.params().begin(), condition.params().end());
  std::unique_ptr<Statement> st =
      db_->prepare("SELECT " + ord + ",RECNO FROM " + table_ + " WHERE " + scoped.text() + " ORDER BY " +
                       ord + (byRecno ? "" : ",RECNO") + " LIMIT 1",
                   failure_);
  if (!st || !st->execute(all, failure_) || !st->next()) return false;
  Row r;
  r.order = std::string(st->text(0));
  r.recno = std::atof(std::string(st->text(1)).c_str());
  // A refused match leaves the position as it was and reports no row, the same as finding none.
  if (!acceptRow(r.recno)) return false;
  position_ = r;
  return true;
}

// ---- VXRStandardDialogBase ---------------------------------------------------------------------

VXRStandardDialogBase::VXRStandardDialogBase(std::shared_ptr<Database> db, std::string_view table,
                                             std::string_view keyColumn, std::string_view orderColumn,
                                             int windowRows)
    : VXRBase(std::move(db), table, keyColumn, orderColumn, windowRows),
      windowRows_(windowRows > 0 ? windowRows : 50) {}

int VXRStandardDialogBase::fillGrid(os::Hwnd grid) {
  offset_ = 0;
  done_ = false;
  // Whether the grid ends in an entry row is noted before clearing, so the entry row can be put
  // back after the first window is added.
  bool entry = os::gridIsEntryRow(grid, os::gridRowCount(grid) - 1);
  os::gridClearRows(grid);
  int n = fillMore(grid);
  if (entry) os::gridEnsureEntryRow(grid);
  return n;
}

int VXRStandardDialogBase::fillMore(os::Hwnd grid) {
  // Returns 0 once the list is exhausted and -1 when there is no database.
  if (done_ || !database()) return database() ? 0 : -1;
  Failure f;
  std::unique_ptr<Statement> st = database()->prepare(
      list_.text() + " LIMIT " + std::to_string(windowRows_) + " OFFSET " + std::to_string(offset_), f);
  if (!st || !st->execute(list_.params(), f)) return -1;
  // Rows go in before an entry row, which stays last.
  int rows = os::gridRowCount(grid);
  bool entry = rows > 0 && os::gridIsEntryRow(grid, rows - 1);
  int n = 0;
  while (st->next()) {
    std::vector<std::string> cells;
    for (int c = 0; c < st->columnCount(); ++c) cells.emplace_back(st->text(c));
    // Each new row is inserted just before the entry row, which keeps the entry row last.
    if (entry)
      os::gridInsertRow(grid, os::gridRowCount(grid) - 1, std::move(cells));
    else
      os::gridAppendRow(grid, std::move(cells));
    ++n;
  }
  offset_ += n;
  done_ = n < windowRows_;
  return n;
}

void OFetchDoToggleButtons(os::Hwnd dlg, bool storedRecord) {
  // Buttons a dialog lacks are skipped, so screens without a Comments button are handled too.
  for (int id : {os::btn::Delete, os::btn::Next, os::btn::Previous, os::btn::Comments})
    if (os::Hwnd b = os::findControl(dlg, id)) os::enableWindow(b, storedRecord);
}

}  // namespace q32
