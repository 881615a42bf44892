/*
 * Builds the tractor/trailer yard check screen, where header rows and their tractor/trailer lines
 * share table VXRLTL90. A header has an empty LINK, while each line stores the header's RECNO text
 * in LINK. For this reason, browsing, the find and the key check all filter on LINK = ''. The key
 * is terminal, date and time together, and it must be unique among headers. The lines live in a
 * grid that afterShow loads, storeChildren writes and deleteChildren removes, all through
 * yardLines.
 */
#include "ltl/framework/yardcheck.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/text.h"

namespace ltl {
namespace {

namespace yc = yard;

const std::vector<q32::Field>& yardFields() {
  static const std::vector<q32::Field> f = {
      {"TERMINAL", yc::Terminal, 3, "Terminal"},
      {"CHECKDATE", yc::Date, 10, "Date", q32::FieldKind::Date},
      {"CHECKTIME", yc::Time, 5, "Time"},
  };
  return f;
}

q32::RecordScreenDef yardDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL90";
  d.module = kViewModuleName;
  d.fields = yardFields();
  d.keyColumn = "TERMINAL";
  d.keyId = yc::Terminal;
  d.keyLabel = "Terminal";
  d.orderColumn = "RECNO";
  d.form = q32::ValidationForm::Labelled;
  d.findTitle = "Tractor/Trailer Yard Check";
  d.findSpec = "TERMINAL,Terminal,10,0,CHECKDATE,Date,15,-5,CHECKTIME,Time,10,0";
  d.findStatement = "SELECT TERMINAL,CHECKDATE,CHECKTIME,STR(RECNO) FROM VXRLTL90 WHERE LINK = ''";
  d.lookups = {lookups::terminalFile(yc::Terminal)};
  return d;
}

// The lines of a check: tractor and trailer, newest first.
q32::ChildRows yardLines() {
  return q32::ChildRows{"VXRLTL90", "LINK", {"TRACTOR", "TRAILER"}, "RECNO DESC"};
}

}  // namespace

const os::DialogTemplate& yardCheckTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Tractor/Trailer Yard Check")
      .row().edit(yc::Terminal, "Terminal", 3).button(q32::lookupButtonId(yc::Terminal), "...")
            .date(yc::Date, "Date").edit(yc::Time, "Time", 5)
      .row().grid(yc::Lines, "In The Yard", {{"Tractor", 100, false, false, 10}, {"Trailer", 100, false, false, 10}})
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVyardchkData::PVyardchkData() : PVData(yardFields()) {}

PVyardchkDlg::PVyardchkDlg(os::Hwnd parent)
    : MyWin(parent, yardCheckTemplate(), yardDef(), std::make_unique<PVyardchkData>()) {}

void PVyardchkDlg::setupScreen() {
  // Browsing visits checks, not their lines.
  browse().SetFetchScript(q32::Sql("LINK = ''"));
}

q32::Sql PVyardchkDlg::keyCondition() const {
  return q32::Sql("TERMINAL = ? AND CHECKDATE = ? AND CHECKTIME = ? AND LINK = ''")
      .bind(std::string(q32::trim(itemText(yc::Terminal))))
      .bindDate(q32::trim(itemText(yc::Date)))
      .bind(std::string(q32::trim(itemText(yc::Time))));
}

bool PVyardchkDlg::validateKey() {
  if (!required(yc::Terminal, "Terminal") || !required(yc::Date, "Date") || !required(yc::Time, "Time"))
    return false;
  // Any other header with the same terminal, date and time makes the key a duplicate; an empty
  // result means the check itself failed.
  auto dup = otherRowExists(keyCondition(), true);
  if (!dup) return false;
  if (*dup) return refuse(yc::Terminal, "Yard Check Must Be Unique", "Duplication", os::Icon::Exclamation);
  return true;
}

bool PVyardchkDlg::validateFields() {
  os::Hwnd grid = item(yc::Lines);
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    // The grid's entry row is never validated.
    if (os::gridIsEntryRow(grid, r)) continue;
    std::string first(q32::trim(os::gridCell(grid, r, 0)));
    // Rows whose first cell is d or D are not checked against the tractor and trailer files.
    if (first == "d" || first == "D") continue;
    struct Check {
      int column;
      const char* table;
      const char* text;
    } checks[] = {{0, "VXRTR30", "Invalid Tractor"}, {1, "VXRTR31", "Invalid Trailer"}};
    for (const auto& c : checks) {
      std::string v(q32::trim(os::gridCell(grid, r, c.column)));
      // Blank cells are allowed, so a row may name only a tractor or only a trailer.
      if (v.empty()) continue;
      auto found = exists(c.table, "REFERENCE", v);
      if (!found) return false;
      if (!*found) {
        // The offending cell is made current before the refusal, so the user lands on it.
        os::gridSetCurrent(grid, r, c.column);
        return refuse(yc::Lines, c.text, "Invalid Data", os::Icon::Exclamation);
      }
    }
  }
  return true;
}

bool PVyardchkDlg::storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) {
  // The grid shows the newest line first: stored from the bottom up, it keeps that order.
  os::Hwnd grid = item(yc::Lines);
  // reversed is the same grid, so the grid itself is refilled in reverse for the store and then
  // put back.
  os::Hwnd reversed = grid;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < os::gridRowCount(grid); ++r)
    if (!os::gridIsEntryRow(grid, r)) rows.push_back(os::gridRow(grid, r));
  os::gridClearRows(reversed);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) os::gridAppendRow(reversed, *it);
  // Lines are stored under the header's record number as text, the same LINK value they are read
  // back by.
  bool ok = yardLines().store(db, reversed, q32::recnoText(data.RECNO), failure);
  // The original order and the entry row are restored whether or not the store succeeded.
  os::gridClearRows(grid);
  for (const auto& r : rows) os::gridAppendRow(grid, r);
  os::gridEnsureEntryRow(grid);
  return ok;
}

bool PVyardchkDlg::deleteChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) {
  return yardLines().remove(db, q32::recnoText(data.RECNO), failure);
}

void PVyardchkDlg::afterShow() {
  os::Hwnd grid = item(yc::Lines);
  // A new record or a missing database gets an empty grid with only its entry row.
  if (!data().stored() || !database()) {
    os::gridClearRows(grid);
    os::gridEnsureEntryRow(grid);
    return;
  }
  q32::Failure f;
  if (!yardLines().load(*database(), grid, q32::recnoText(data().RECNO), f)) showSqlFailure(f);
}

std::intptr_t PVyardchkDlg::screenMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) {
  if (msg != os::msg::GridKey) return 0;
  auto* e = reinterpret_cast<os::GridEvent*>(lParam);
  // Delete removes a line only when pressed on a real row of this grid, never on the entry row.
  if (e->id == yc::Lines && e->key == os::Key::Delete && e->row >= 0 &&
      !os::gridIsEntryRow(e->grid, e->row)) {
    os::gridDeleteRow(e->grid, e->row);
    // Marked as changed because deleting a line touches no header field.
    markChanged();
    return 1;
  }
  return 0;
}

LTL_REGISTER_SCREEN(PVyardchkDlg);

}  // namespace ltl
