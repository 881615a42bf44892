// Terminal-to-terminal service days (launcher x1a, "Terminal to Terminal Service Days"): one grid
// of every terminal against every terminal, the transit working days from the terminal heading a
// column (XTERM) to the terminal heading a row (YTERM), kept in VXRLTL95.
//
// Accept stores every cell in one transaction: a pair without a row gets one (an empty cell too, so
// that every pair has its row), a pair whose value changed is updated. Cells hold a whole number of
// days or nothing. Enter in the grid moves on like Tab.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "q32015/db.h"
#include "q32015/screen.h"

namespace ltl {

namespace termserv {

inline constexpr int Grid = 105;

// (XTERM, YTERM) -> SERVTIME.
using ServiceDays = std::map<std::pair<std::string, std::string>, std::string>;

// The terminals in reference order.
std::optional<std::vector<std::string>> terminals(q32::Database& db, q32::Failure& failure);
// Every stored pair (the first row where a pair has several).
std::optional<ServiceDays> load(q32::Database& db, q32::Failure& failure);
// Stores the cells: inserts the pairs that have no row, updates those whose value differs. One
// transaction: all of it or nothing.
bool store(q32::Database& db, const ServiceDays& cells, q32::Failure& failure);

}  // namespace termserv

const os::DialogTemplate& terminalServiceTemplate();

class PVtermservDlg : public q32::PVDialog {
 public:
  explicit PVtermservDlg(os::Hwnd parent);

  // Accept: checks and stores the grid; false when nothing was stored (the reason was shown).
  bool Accept();

 protected:
  void setupWindow() override;
  bool canClose() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void load();
  std::shared_ptr<q32::Database> db_;
  std::vector<std::string> terminals_;
  bool changed_ = false;
};

}  // namespace ltl
