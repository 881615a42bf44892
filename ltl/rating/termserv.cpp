/*
 * Shows every terminal against every terminal as a square grid of service days and writes the
 * edited cells back to VXRLTL95. The dialog's setupWindow picks a database and calls load, which
 * fills terminals_ and builds one column and one row per terminal. Accept reads the grid back into
 * a ServiceDays map keyed by (column terminal, row terminal) and hands it to termserv::store.
 * GridCellEdited sets changed_, which canClose uses to offer a save; load and a successful Accept
 * clear it. terminals_ must match the grid's columns and rows, because Accept indexes both by it.
 */
#include "ltl/rating/termserv.h"

#include <algorithm>

#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl {

namespace ts = termserv;

// ---- the service -----------------------------------------------------------------------------------

namespace termserv {

// References are trimmed and blanks dropped. Duplicates are found by a linear search, so the first
// one in REFERENCE order is kept. Returns nullopt when prepare or execute fails, with `failure`
// filled by that call. An empty table gives an empty vector, not nullopt.
std::optional<std::vector<std::string>> terminals(q32::Database& db, q32::Failure& failure) {
  failure.clear();
  auto st = db.prepare("SELECT REFERENCE FROM VXRLTL87 ORDER BY REFERENCE", failure);
  if (!st || !st->execute({}, failure)) return std::nullopt;
  std::vector<std::string> out;
  while (st->next()) {
    std::string t(q32::trim(st->text(0)));
    // A terminal stored twice heads one column and one row.
    if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
  }
  return out;
}

// All three columns are trimmed, so "A " and "A" make the same key. emplace never overwrites, and
// rows come in RECNO order, so a pair stored twice keeps the value of its lower RECNO.
std::optional<ServiceDays> load(q32::Database& db, q32::Failure& failure) {
  failure.clear();
  auto st = db.prepare("SELECT XTERM,YTERM,SERVTIME FROM VXRLTL95 ORDER BY RECNO", failure);
  if (!st || !st->execute({}, failure)) return std::nullopt;
  ServiceDays out;
  while (st->next())
    out.emplace(std::make_pair(std::string(q32::trim(st->text(0))), std::string(q32::trim(st->text(1)))),
                std::string(q32::trim(st->text(2))));
  return out;
}

// Every early return comes before tx.commit(), so a failed insert or update leaves nothing
// committed by this call.
bool store(q32::Database& db, const ServiceDays& cells, q32::Failure& failure) {
  failure.clear();
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  // What is stored now, read inside the transaction so that the pairs inserted are those missing.
  auto stored = load(db, failure);
  if (!stored) return false;
  for (const auto& [pair, value] : cells) {
    const auto& [x, y] = pair;
    // Values are compared after trimming. A stored "3" and a cell " 3 " are equal, and no UPDATE
    // is run.
    std::string v(q32::trim(value));
    auto it = stored->find(pair);
    if (it == stored->end()) {
      // A number below 1 is taken as failure and ends the store before the commit.
      long long recno = q32::nextNumber(db, "VXRLTL95", 1, 100, failure);
      if (recno < 1) return false;
      if (!db.run(q32::Sql("INSERT INTO VXRLTL95 (SERVTIME,XTERM,YTERM,RECNO) VALUES (?,?,?,?)")
                      .bind(v)
                      .bind(x)
                      .bind(y)
                      .bind(recno),
                  failure))
        return false;
    } else if (it->second != v) {
      // The WHERE matches on the pair alone, so every stored row of that pair gets the new value,
      // not only the one load read.
      if (!db.run(q32::Sql("UPDATE VXRLTL95 SET SERVTIME = ? WHERE XTERM = ? AND YTERM = ?")
                      .bind(v)
                      .bind(x)
                      .bind(y),
                  failure))
        return false;
    }
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

}  // namespace termserv

// ---- the screen ------------------------------------------------------------------------------------

namespace {

// Accepts up to nine digits after trimming, and nothing at all. " 12 " and "" pass; "1.5", "-2"
// and "1234567890" are refused.
bool wholeDays(std::string_view text) {
  std::string_view t = q32::trim(text);
  return t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void showFailure(os::Hwnd owner, const q32::Failure& f) {
  os::messageBox(owner, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
}

}  // namespace

// Built once, on first use. The single unnamed column is a placeholder that load replaces with the
// terminal columns.
const os::DialogTemplate& terminalServiceTemplate() {
  // The columns are the terminals, set when the screen opens; the grid has no entry row.
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Terminal to Terminal Service Days")
      .row().grid(ts::Grid, "Working days from the column's terminal to the row's", {{"", 60, false, true}}).entryMarker("")
      .row().button(os::btn::Accept, "&Accept", os::ctl::DefaultButton).button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

PVtermservDlg::PVtermservDlg(os::Hwnd parent) : PVDialog(parent, terminalServiceTemplate()) {}

// Uses the database of the view module's instance when there is one, else the default. If both are
// missing, db_ stays null: load shows an empty grid and Accept returns false.
void PVtermservDlg::setupWindow() {
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db_ = q32::databaseFor(instance);
  if (!db_) db_ = q32::defaultDatabase();
  q32::CenterDialog(HWindow());
  load();
}

// terminals_ and changed_ are reset before any check. After a failed read, Accept's loops run zero
// times and only an empty map is stored.
void PVtermservDlg::load() {
  os::Hwnd grid = item(ts::Grid);
  terminals_.clear();
  changed_ = false;
  if (!db_ || !grid) return;
  q32::Failure f;
  auto terms = ts::terminals(*db_, f);
  // The days are read only when the terminals were, so `f` holds the first failure either way.
  auto days = terms ? ts::load(*db_, f) : std::nullopt;
  if (!terms || !days) {
    showFailure(HWindow(), f);
    return;
  }
  terminals_ = *terms;
  // Column 0 names the row's terminal; each further column is a terminal the freight leaves from.
  std::vector<os::GridColumn> columns{{"", 60, false, true}};
  // Each terminal heads one column, after the name column.
  for (const auto& x : terminals_) columns.push_back({x, 60, false, false, 10});
  os::gridSetColumns(grid, columns);
  os::gridSetEntryMarker(grid, "");
  // With no terminals, the grid has only the name column and no rows, and no current cell is set.
  if (terminals_.empty()) return;
  for (const auto& y : terminals_) {
    std::vector<std::string> cells{y};
    for (const auto& x : terminals_) {
      // A cell in row y and column x shows the days from x to y. For row "B" and column "A", the
      // key is {"A","B"}. A pair with no stored row shows empty.
      auto it = days->find({x, y});
      cells.push_back(it == days->end() ? std::string() : it->second);
    }
    os::gridAppendRow(grid, std::move(cells));
  }
  // Row 0, column 1 is the first data cell, past the terminal names.
  os::gridSetCurrent(grid, 0, 1);
}

// Grid column c+1 holds terminal c, because column 0 holds the names. Cells are checked row by
// row, and the first bad one stops the Accept before anything is stored. Empty cells go into the
// map too, so store gives every pair a row.
bool PVtermservDlg::Accept() {
  os::Hwnd grid = item(ts::Grid);
  if (!db_ || !grid) return false;
  ts::ServiceDays cells;
  for (size_t r = 0; r < terminals_.size(); ++r) {
    for (size_t c = 0; c < terminals_.size(); ++c) {
      std::string v(q32::trim(os::gridCell(grid, static_cast<int>(r), static_cast<int>(c + 1))));
      if (!wholeDays(v)) {
        os::messageBox(HWindow(), "Service Time Must Be a Number", "Invalid Data", os::Buttons::Ok,
                       os::Icon::Exclamation);
        os::gridSetCurrent(grid, static_cast<int>(r), static_cast<int>(c + 1));
        os::setFocus(grid);
        return false;
      }
      // The key order (column terminal, row terminal) matches the one load and the grid use.
      cells[{terminals_[c], terminals_[r]}] = v;
    }
  }
  os::WaitCursor wait;
  q32::Failure f;
  if (!ts::store(*db_, cells, f)) {
    showFailure(HWindow(), f);
    return false;
  }
  changed_ = false;
  return true;
}

// On Yes, a successful Accept clears changed_ and ends the loop. A failed Accept keeps the dialog
// open. No closes without saving, and Cancel keeps the dialog open.
bool PVtermservDlg::canClose() {
  while (changed_) {
    os::Answer a = os::messageBox(HWindow(), "Information has changed, Save Changes? ", "Changes",
                                  os::Buttons::YesNoCancel);
    if (a == os::Answer::Cancel) return false;
    if (a == os::Answer::No) break;
    if (!Accept()) return false;
  }
  return true;
}

// The Accept click is handled here and returns 1, without reaching PVDialog. Every other message
// goes on to PVDialog.
std::intptr_t PVtermservDlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::GridCellEdited:
      changed_ = true;
      return 0;
    case os::msg::Command:
      if (os::commandCode(wParam) == os::notify::Clicked && os::commandId(wParam) == os::btn::Accept) {
        Accept();
        return 1;
      }
      break;
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVtermservDlg);

}  // namespace ltl
