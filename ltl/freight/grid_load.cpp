/*
 * Feeds a stored list of rows into a grid batchRows at a time. start shows the first batch and, if
 * rows remain, relabels the button and starts a timer. Each tick of that timer, passed to onTimer,
 * adds the next batch. finish kills the timer, restores the caption and runs the done callback
 * once.
 */
#include "ltl/freight/grid_load.h"

#include <algorithm>

#include "os/controls.h"
#include "os/window.h"

namespace ltl {

BatchedGridLoad::BatchedGridLoad(int gridId, int buttonId, std::string buttonCaption, unsigned timerId,
                                 int batchRows)
    : gridId_(gridId),
      buttonId_(buttonId),
      caption_(std::move(buttonCaption)),
      timerId_(timerId),
      batchRows_(std::max(1, batchRows)) {}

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
    os::setTimer(dlg_, timerId_, 1);
  } else {
    finish();
  }
}

bool BatchedGridLoad::onTimer(unsigned timerId) {
  if (timerId != timerId_) return false;
  if (!loading()) {
    os::killTimer(dlg_, timerId_);
    return true;
  }
  batch();
  if (!loading()) finish();
  return true;
}

void BatchedGridLoad::stop() {
  if (dlg_) finish();
}

void BatchedGridLoad::batch() {
  os::Hwnd grid = os::dlgItem(dlg_, gridId_);
  // With 250 rows in batches of 100, next_ moves to 100, then 200, then 250.
  size_t end = std::min(rows_.size(), next_ + static_cast<size_t>(batchRows_));
  for (; next_ < end; ++next_) os::gridAppendRow(grid, shape_(rows_[next_]));
}

void BatchedGridLoad::finish() {
  os::killTimer(dlg_, timerId_);
  rows_.clear();
  next_ = 0;
  os::setItemText(dlg_, buttonId_, caption_);
  // done_ is moved out and emptied before it runs, so a callback that starts a new load keeps the
  // new callback.
  if (auto done = std::move(done_)) {
    done_ = nullptr;
    done();
  }
}

}  // namespace ltl
