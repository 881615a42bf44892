/*
 * Shares the mechanics of list screens: a ListScreen picks its database at setup, runs bound
 * statements into rows of trimmed text, and fills its grid at once or through a BatchedGridLoad.
 * The load shows one batch at once and the rest on a window timer, whose ticks dialogFunction
 * routes back to it along with fill-button clicks, heading clicks and row opens.
 */
#include "q32015/list_screen.h"

#include <algorithm>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/dates.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace q32 {

// ---- batched loading ----------------------------------------------------------------------------

BatchedGridLoad::BatchedGridLoad(int gridId, int buttonId, std::string buttonCaption, unsigned timerId,
                                 int batchRows)
    : gridId_(gridId),
      buttonId_(buttonId),
      caption_(std::move(buttonCaption)),
      timerId_(timerId),
      batchRows_(std::max(1, batchRows)) {}

// A load still running is finished first, which runs its done callback. E.g. 250 rows at 100 per
// batch: 100 appear now, then 100 and 50 on the next two ticks.
void BatchedGridLoad::start(os::Hwnd dlg, std::vector<Row> rows, Shape shape, std::function<void()> done) {
  if (loading()) stop();
  dlg_ = dlg;
  rows_ = std::move(rows);
  next_ = 0;
  shape_ = std::move(shape);
  done_ = std::move(done);
  os::gridClearRows(os::dlgItem(dlg_, gridId_));
  batch();
  if (loading()) {
    os::setItemText(dlg_, buttonId_, "&Cancel");
    // Each tick brings the next batch through onTimer, so the Cancel click can arrive between
    // batches.
    os::setTimer(dlg_, timerId_, 1);
  } else {
    // Everything fit in one batch: the caption comes back and done runs at once.
    finish();
  }
}

bool BatchedGridLoad::onTimer(unsigned timerId) {
  // Other timers return false so the dialog passes them on.
  if (timerId != timerId_) return false;
  if (!loading()) {
    // A tick arriving after the load finished only kills the timer.
    os::killTimer(dlg_, timerId_);
    return true;
  }
  batch();
  if (!loading()) finish();
  return true;
}

void BatchedGridLoad::stop() {
  // Restores the caption and runs done even when no rows remain; before the first start there is
  // no dialog to touch.
  if (dlg_) finish();
}

void BatchedGridLoad::batch() {
  os::Hwnd grid = os::dlgItem(dlg_, gridId_);
  size_t end = std::min(rows_.size(), next_ + static_cast<size_t>(batchRows_));
  for (; next_ < end; ++next_) os::gridAppendRow(grid, shape_(rows_[next_]));
}

void BatchedGridLoad::finish() {
  os::killTimer(dlg_, timerId_);
  rows_.clear();
  next_ = 0;
  os::setItemText(dlg_, buttonId_, caption_);
  // done_ is cleared before the call, so a callback that starts a new load keeps the new load's
  // done.
  if (auto done = std::move(done_)) {
    done_ = nullptr;
    done();
  }
}

// ---- the list screen ----------------------------------------------------------------------------

ListScreen::ListScreen(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, Setup setup)
    : PVDialog(parent, dialogTemplate),
      setup_(std::move(setup)),
      load_(setup_.grid, setup_.fillButton, setup_.fillCaption, setup_.loadTimer, setup_.batchRows) {}

void ListScreen::setupWindow() {
  // Falls back to the default database when no module is named, none is registered, or it yields
  // no database.
  if (!setup_.viewModule.empty())
    if (InstanceHandle instance = viewInstance(setup_.viewModule)) db_ = databaseFor(instance);
  if (!db_) db_ = defaultDatabase();
  if (setup_.keepWidths) settings::applyGridWidths(grid(), setup_.section);
}

void ListScreen::cleanupWindow() {
  load_.stop();
  if (setup_.keepWidths) settings::storeGridWidths(grid(), setup_.section);
}

int ListScreen::currentRow() const {
  return os::gridCurrent(grid()).row;
}

bool ListScreen::validRow(int row) const {
  return row >= 0 && row < os::gridRowCount(grid());
}

void ListScreen::applySort() {
  settings::applyGridSort(grid(), setup_.section);
}

bool ListScreen::checkDate(int id) {
  // Blanks are emptied and accepted; a valid date is rewritten as MM/DD/YYYY.
  std::string typed(trim(itemText(id)));
  if (typed.empty()) {
    setItemText(id, "");
    return true;
  }
  auto d = makeDate(typed);
  if (!d) {
    os::messageBox(HWindow(), "Invalid Date", "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(item(id));
    return false;
  }
  setItemText(id, d->mdy());
  return true;
}

bool ListScreen::checkDates(std::initializer_list<int> ids) {
  // Stops at the first bad date, so only one message shows.
  for (int id : ids)
    if (!checkDate(id)) return false;
  return true;
}

void ListScreen::sqlFailure(const Failure& f) {
  os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
}

bool ListScreen::query(const Sql& sql, std::vector<Row>& rows) {
  // Emptied first, so a failure or a missing database leaves no rows; without a database nothing
  // is told.
  rows.clear();
  if (!db_) return false;
  os::WaitCursor wait;
  Failure f;
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    sqlFailure(f);
    return false;
  }
  while (st->next()) {
    Row& r = rows.emplace_back();
    for (int i = 0; i < st->columnCount(); ++i) r.emplace_back(trim(st->text(i)));
  }
  return true;
}

void ListScreen::fill(const std::vector<Row>& rows) {
  os::Hwnd g = grid();
  os::gridClearRows(g);
  for (const auto& r : rows) os::gridAppendRow(g, r);
  // The kept sort is applied only after all rows are in.
  applySort();
}

void ListScreen::load(std::vector<Row> rows, BatchedGridLoad::Shape shape, std::function<void()> done) {
  load_.start(HWindow(), std::move(rows), std::move(shape), std::move(done));
}

std::intptr_t ListScreen::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Command:
      // The fill button toggles: a click during a load cancels it. A zero fillButton never
      // matches.
      if (setup_.fillButton && os::commandId(wParam) == setup_.fillButton &&
          os::commandCode(wParam) == os::notify::Clicked) {
        if (loading())
          stopLoad();
        else
          display();
        return 1;
      }
      break;
    case os::msg::Timer:
      if (setup_.loadTimer && load_.onTimer(static_cast<unsigned>(wParam))) return 1;
      break;
    case os::msg::GridHeaderClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      if (e->id != setup_.grid) break;
      // sortColumn lets a heading sort by a hidden copy, such as a date's ISO form.
      settings::headerClicked(e->grid, setup_.section, sortColumn(e->column));
      return 1;
    }
    case os::msg::GridDoubleClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      if (e->id != setup_.grid) break;
      openRow(e->row);
      return 1;
    }
    case os::msg::GridKey: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      if (!setup_.enterOpens || e->id != setup_.grid || e->key != os::Key::Enter) break;
      openRow(e->row);
      return 1;
    }
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

}  // namespace q32
