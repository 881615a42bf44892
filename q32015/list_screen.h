// List screens: criteria above, a read-only grid of what they find below, a button that fills it,
// and a row that opens what it names. What every such screen does alike lives here once:
//
//   - the database of the screen's module (the one its views are registered under);
//   - typed dates checked and completed ("Invalid Date", caption "Invalid Data");
//   - a bound statement run under the wait cursor into rows of trimmed text ("Sql Failure");
//   - filling the grid at once, or a batch at a time with the fill button reading "&Cancel"
//     until the last row is in, so that a long list can be stopped;
//   - the grid's sort and order kept in vxrlocal.ini under the screen's section (a heading click
//     sorts and stores; a column may sort by a hidden copy, as dates by their ISO form), and its
//     column widths there too where the screen keeps them;
//   - a double click, or Enter where the screen wants it, opening the row.
//
// The screen itself keeps its own rules: which criteria, which statement, what a row shows, what
// opening a row means.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/messages.h"
#include "q32015/db.h"
#include "q32015/quote.h"
#include "q32015/screen.h"

namespace q32 {

// Filling a grid from rows a batch at a time: while rows remain, the command button reads
// "&Cancel" and a window timer brings the next batch.
class BatchedGridLoad {
 public:
  using Row = std::vector<std::string>;
  // The grid row a result row is shown as.
  using Shape = std::function<Row(const Row&)>;

  BatchedGridLoad(int gridId, int buttonId, std::string buttonCaption, unsigned timerId, int batchRows);

  // Empties the grid and shows the first batch; the rest follows on the timer. `done` runs once
  // the last row is in (or the load was stopped).
  void start(os::Hwnd dlg, std::vector<Row> rows, Shape shape, std::function<void()> done = {});
  // The timer message of this load: the next batch. True when the message was this load's.
  bool onTimer(unsigned timerId);
  // Stops: the rows shown stay, the rest are dropped.
  void stop();
  bool loading() const { return next_ < rows_.size(); }

 private:
  void batch();
  void finish();

  int gridId_, buttonId_;
  std::string caption_;
  unsigned timerId_;
  int batchRows_;
  os::Hwnd dlg_ = 0;
  std::vector<Row> rows_;
  size_t next_ = 0;
  Shape shape_;
  std::function<void()> done_;
};

class ListScreen : public PVDialog {
 public:
  using Row = BatchedGridLoad::Row;

  struct Setup {
    int grid = 0;             // the list
    std::string section;      // vxrlocal.ini section of its sort (and widths)
    int fillButton = 0;       // the button that fills the list ("&Display", "&Search")
    std::string viewModule;   // whose registered database the list reads; empty: the default one
    bool enterOpens = true;   // Enter in the list opens the current row
    bool keepWidths = false;  // column widths read at start and written at close
    // For lists loaded a batch at a time with load() (the fill button reads "&Cancel" meanwhile):
    // its caption otherwise, the window timer of the load and the rows of a batch.
    std::string fillCaption = "&Display";
    unsigned loadTimer = 0;
    int batchRows = 0;
  };

  ListScreen(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, Setup setup);

  bool loading() const { return load_.loading(); }

 protected:
  // The fill button: runs the list (the button stops a load while one runs).
  virtual void display() {}
  // Opens what a list row names (a double click, Enter, or the screen's own button).
  virtual void openRow(int row) { (void)row; }
  // The column a click on a heading sorts by (a hidden sortable copy, for dates).
  virtual int sortColumn(int shown) const { return shown; }

  void setupWindow() override;
  void cleanupWindow() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

  Database* db() const { return db_.get(); }
  os::Hwnd grid() const { return item(setup_.grid); }
  int currentRow() const;
  bool validRow(int row) const;
  const std::string& section() const { return setup_.section; }
  // Where the sort is kept from now on (a screen with modes keeps one per mode).
  void setSection(std::string section) { setup_.section = std::move(section); }
  void applySort();

  // A typed date completed to "MM/DD/YYYY" (blank: emptied); false, told and focused when it is
  // no date.
  bool checkDate(int id);
  bool checkDates(std::initializer_list<int> ids);
  // The statement's rows, each column trimmed text; false after "Sql Failure" was told.
  bool query(const Sql& sql, std::vector<Row>& rows);
  // Says a failing statement as every list says it.
  void sqlFailure(const Failure& f);
  // Empties the grid, shows the rows and sorts them as kept.
  void fill(const std::vector<Row>& rows);
  // The batched form: the rows as `shape` makes them, `done` once all are in.
  void load(std::vector<Row> rows, BatchedGridLoad::Shape shape, std::function<void()> done);
  void stopLoad() { load_.stop(); }

 private:
  Setup setup_;
  std::shared_ptr<Database> db_;
  BatchedGridLoad load_;
};

}  // namespace q32
