// Browsing a table in key order: first, last, next, previous, and positioning on a condition.
//
// The browse object keeps the position (the current row's order value and RECNO, which breaks
// ties between equal keys) and reads rows ahead in windows of a fixed number of rows, so that
// paging through a large table reads it a window at a time. Rows added or removed by others are
// seen when the next window is read; a row that vanished from under a cached window is skipped
// by reading afresh from the position.
//
//   q32::OrderedFetch browse(db, "VXRLTL24", "REFERENCE", "REFERENCE", 50);
//   browse.PositionOn(q32::Sql("RECNO = ?").bind(12));
//   if (auto next = browse.InternalGetNext()) show(*next); else os::beep();
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/messages.h"
#include "q32015/db.h"
#include "q32015/quote.h"

namespace q32 {

class OrderedFetch {
 public:
  // keyColumn is the column the screen's records are known by; orderColumn the browse order
  // (both checked identifiers; an invalid name makes every move fail).
  OrderedFetch(std::shared_ptr<Database> db, std::string_view table, std::string_view keyColumn,
               std::string_view orderColumn, int windowRows = 50);
  OrderedFetch(InstanceHandle instance, std::string_view table, std::string_view keyColumn,
               std::string_view orderColumn, int windowRows = 50);
  virtual ~OrderedFetch() = default;

  // True when there is a database to browse.
  bool OpenConnection();
  // Limits browsing to rows that meet a condition ('?' values bound); an empty Sql removes it.
  void SetFetchScript(Sql where);

  // Moves to the next or previous row in order and returns its RECNO; nullopt (position kept)
  // when there is none or the statement failed (LastFailure tells which).
  std::optional<double> InternalGetNext();
  std::optional<double> InternalGetPrev();
  std::optional<double> First();
  std::optional<double> Last();
  // Moves to the first row (in order) meeting the condition; false when none.
  bool PositionOn(const Sql& condition);
  // Forgets the position (a new record is shown).
  void ClearPosition();

  bool positioned() const { return position_.has_value(); }
  double CurrentRecno() const { return position_ ? position_->recno : 0; }
  const Failure& LastFailure() const { return failure_; }
  const std::string& table() const { return table_; }
  const std::string& keyColumn() const { return key_; }
  Database* database() const { return db_.get(); }
  // How many windows of rows were read so far (for tests and tuning).
  int windowsRead() const { return windowsRead_; }

 protected:
  // A module's own check on a row about to become the current one; false skips it.
  virtual bool acceptRow(double recno) { return true; }

 private:
  struct Row {
    std::string order;
    bool orderNull = false;
    double recno = 0;
  };
  std::optional<Row> step(bool forward);
  bool readWindow(bool forward, const std::optional<Row>& from);
  Sql scopedCondition(const std::string& condition) const;

  std::shared_ptr<Database> db_;
  std::string table_, key_, order_;
  int windowRows_;
  bool valid_ = true;
  Sql where_;
  std::optional<Row> position_;
  // Rows read ahead of the position, in the direction they were read.
  std::deque<Row> ahead_;
  bool aheadForward_ = true;
  bool aheadComplete_ = false;  // the window reached the end of the table
  int windowsRead_ = 0;
  Failure failure_;
};

// The module's browse object: refuses rows without a record number.
class VXRBase : public OrderedFetch {
 public:
  using OrderedFetch::OrderedFetch;

 protected:
  bool acceptRow(double recno) override { return recno > 0; }
};

// The browse object of list screens: fills a grid with the rows of a statement, a window of rows
// at a time, as the user scrolls or asks for more.
class VXRStandardDialogBase : public VXRBase {
 public:
  VXRStandardDialogBase(std::shared_ptr<Database> db, std::string_view table, std::string_view keyColumn,
                        std::string_view orderColumn, int windowRows = 50);

  // The statement whose rows fill the grid (its values bound); it is read in windows of rows.
  void setListStatement(Sql statement) { list_ = std::move(statement); }
  // Empties the grid and fills it with the first window; returns the rows added (-1 on failure).
  int fillGrid(os::Hwnd grid);
  // Adds the next window of rows; 0 when there are no more.
  int fillMore(os::Hwnd grid);
  bool complete() const { return done_; }

 private:
  Sql list_;
  long long offset_ = 0;
  bool done_ = false;
  int windowRows_;
};

// Enables the browse buttons of a record screen (Delete, Next, Previous, and Comments where there
// is one) when a stored record is shown, and disables them otherwise.
void OFetchDoToggleButtons(os::Hwnd dlg, bool storedRecord);

}  // namespace q32
