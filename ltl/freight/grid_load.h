// Filling a list grid from a result a batch at a time, so that a long list can be stopped: while
// rows remain, the screen's command button reads "&Cancel" and a window timer brings the next batch.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "os/messages.h"

namespace ltl {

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

}  // namespace ltl
