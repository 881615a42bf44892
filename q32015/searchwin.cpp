/*
 * Runs a lookup dialog: a search box over a read-only grid filled from a SQL statement on the
 * default database. The spec string gives each shown column's heading and width, in groups of
 * four; the statement's last column is the hidden record number. Typing in the search box moves
 * the grid's current row to the first matching row, and OK, Enter or a double click takes a row.
 * The chosen row's text goes back into the caller's buffer and its last column is returned as a
 * number, 0 when nothing was chosen.
 */
#include "q32015/searchwin.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/db.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace q32 {

// Reads the comma list four items at a time as column, heading, width and flag; an incomplete
// group at the end is dropped, and a non-numeric width or flag becomes 0. Example:
// "CODE,Code,10,0,NAME,Name,30,0,X" gives two columns, X ignored.
std::vector<LookupColumn> parseLookupSpec(std::string_view spec) {
  std::vector<std::string> items = VXRParseComma(spec);
  std::vector<LookupColumn> cols;
  for (size_t i = 0; i + 3 < items.size(); i += 4) {
    LookupColumn c;
    c.column = items[i];
    c.heading = items[i + 1];
    c.width = std::atoi(items[i + 2].c_str());
    c.flag = std::atoi(items[i + 3].c_str());
    cols.push_back(std::move(c));
  }
  return cols;
}

namespace {

std::string upperText(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (auto& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

// The row to choose for a search text: the first whose first column starts with it, else the first
// that sorts after it; rows are in the order of the first column.
int rowFor(const std::vector<std::vector<std::string>>& rows, std::string_view text) {
  // Both loops compare trimmed, upper-cased text. Example with first columns ALPHA, BETA, GAMMA:
  // "be" gives 1; "c" gives 2, GAMMA being the first above C; "z" gives the last row, 2. Empty
  // text gives 0, and no rows gives -1.
  if (rows.empty()) return -1;
  std::string want = upperText(trim(text));
  if (want.empty()) return 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string first = upperText(trim(rows[i][0]));
    if (first.compare(0, want.size(), want) == 0) return static_cast<int>(i);
  }
  for (size_t i = 0; i < rows.size(); ++i)
    if (upperText(trim(rows[i][0])) > want) return static_cast<int>(i);
  return static_cast<int>(rows.size()) - 1;
}

bool hasOrderBy(std::string_view statement) {
  std::string u = upperText(statement);
  return u.find("ORDER BY") != std::string::npos;
}

// Rows of the query as text, and the index taken by the user; -1 until one is taken.
struct LookupState {
  std::vector<std::vector<std::string>> rows;
  int chosen = -1;
};

}  // namespace
}  // namespace q32

double SearchWin(os::Hwnd parent, int byName, std::string& buffer, std::string_view spec,
                 std::string_view statement, std::string_view, std::string_view, std::string_view title, int,
                 int) {
  using namespace q32;
  std::shared_ptr<Database> db = defaultDatabase();
  std::vector<LookupColumn> cols = parseLookupSpec(spec);

  LookupState state;
  int columnCount = 0;
  {
    Failure f;
    std::string sql(statement);
    // ORDER BY 1 is appended when the statement has none, so rows come in order of the first
    // column, which rowFor relies on.
    if (!hasOrderBy(sql)) sql += " ORDER BY 1";
    std::unique_ptr<Statement> st;
    if (db) st = db->prepare(sql, f);
    // Without a database the failure is filled by hand, so the same message box reports it.
    if (!db) {
      f.statement = sql;
      f.message = "no database";
    }
    if (!st || !st->execute({}, f)) {
      os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return 0;
    }
    columnCount = st->columnCount();
    while (st->next()) {
      std::vector<std::string> row;
      for (int c = 0; c < columnCount; ++c) row.emplace_back(st->text(c));
      state.rows.push_back(std::move(row));
    }
  }
  // The last column is the record number and is never shown, so at least one more is needed to
  // search on.
  if (columnCount < 2) return 0;

  std::vector<os::GridColumn> gridCols;
  for (int c = 0; c < columnCount; ++c) {
    os::GridColumn g;
    g.readOnly = true;
    bool last = c == columnCount - 1;
    // A spec width is multiplied by 4 and held to 0..600, so 10 gives 40 and 200 gives 600; a
    // width of 0 hides the column. The last column, and any beyond the spec, are hidden, the last
    // headed RECNO.
    if (static_cast<size_t>(c) < cols.size() && !last) {
      g.heading = cols[static_cast<size_t>(c)].heading;
      g.width = std::clamp(cols[static_cast<size_t>(c)].width * 4, 0, 600);
      g.hidden = cols[static_cast<size_t>(c)].width == 0;
    } else {
      g.heading = last ? "RECNO" : "";
      g.width = 0;
      g.hidden = true;
    }
    gridCols.push_back(std::move(g));
  }
  std::string searchLabel = cols.empty() ? std::string("Search") : cols[0].heading;

  os::DialogTemplate t = os::DialogTemplate(std::string(title.empty() ? "Search" : title))
                             .row()
                             .edit(lookup::Search, searchLabel, 50)
                             .row()
                             .grid(lookup::Rows, "", gridCols, os::ctl::ReadOnly)
                             .row()
                             .button(os::IdOk, "&OK", os::ctl::DefaultButton)
                             .button(os::IdCancel, "&Cancel");

  // At most 50 characters of the caller's text start the search, the length the search box is made
  // with.
  std::string start = buffer.substr(0, std::min<size_t>(buffer.size(), 50));
  auto choose = [&state](os::Hwnd dlg) {
    os::GridCell cur = os::gridCurrent(os::dlgItem(dlg, lookup::Rows));
    state.chosen = cur.row;
  };
  auto proc = [&](os::Hwnd dlg, unsigned m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
    os::Hwnd grid = os::dlgItem(dlg, lookup::Rows);
    switch (m) {
      case os::msg::InitDialog: {
        // Fills the grid, shows the start text and moves to its row before focusing the search
        // box.
        for (const auto& r : state.rows) os::gridAppendRow(grid, r);
        os::setItemText(dlg, lookup::Search, start);
        int row = rowFor(state.rows, start);
        if (row >= 0) os::gridSetCurrent(grid, row, 0);
        os::setFocus(os::dlgItem(dlg, lookup::Search));
        return 1;
      }
      case os::msg::Command: {
        int id = os::commandId(wp);
        unsigned code = os::commandCode(wp);
        // Each change to the search text reruns rowFor, so the current row follows typing.
        if (id == lookup::Search && code == os::notify::Changed) {
          int row = rowFor(state.rows, os::itemText(dlg, lookup::Search));
          if (row >= 0) os::gridSetCurrent(grid, row, 0);
          return 1;
        }
        if (id == os::IdOk && code == os::notify::Clicked) {
          choose(dlg);
          // With no current row, OK beeps and the dialog stays open.
          if (state.chosen < 0) {
            os::beep();
            return 1;
          }
          os::endDialog(dlg, os::IdOk);
          return 1;
        }
        return 0;
      }
      case os::msg::Key: {
        // In the search box, Down goes into the list and Enter takes the row it shows.
        auto key = static_cast<os::Key>(wp);
        // Keys are handled only when they come from the search box; others get default handling.
        if (static_cast<os::Hwnd>(lp) != os::dlgItem(dlg, lookup::Search)) return 0;
        if (key == os::Key::Down) {
          // Makes row 0 current when none is, so focus reaches the grid on a current row whenever
          // it has rows.
          if (os::gridRowCount(grid) > 0 && os::gridCurrent(grid).row < 0) os::gridSetCurrent(grid, 0, 0);
          os::setFocus(grid);
          return 1;
        }
        if (key == os::Key::Enter) {
          choose(dlg);
          if (state.chosen >= 0)
            os::endDialog(dlg, os::IdOk);
          else
            os::beep();
          return 1;
        }
        return 0;
      }
      case os::msg::GridDoubleClick: {
        auto* e = reinterpret_cast<os::GridEvent*>(lp);
        // A double click outside a row ends nothing but is still reported as handled.
        if (e->row >= 0) {
          state.chosen = e->row;
          os::endDialog(dlg, os::IdOk);
        }
        return 1;
      }
      case os::msg::GridKey: {
        auto* e = reinterpret_cast<os::GridEvent*>(lp);
        if (e->key == os::Key::Enter) {
          choose(dlg);
          if (state.chosen >= 0) os::endDialog(dlg, os::IdOk);
          return 1;
        }
        return 0;
      }
      default:
        return 0;
    }
  };
  int code = os::runDialog(t, parent, proc);
  // Any end other than OK, or a chosen index out of range, returns 0 and leaves buffer unchanged.
  if (code != os::IdOk || state.chosen < 0 || static_cast<size_t>(state.chosen) >= state.rows.size())
    return 0;
  const auto& row = state.rows[static_cast<size_t>(state.chosen)];
  // byName 1 takes the second column only when the row has more than two, so that column cannot be
  // the record number; otherwise the first. Example: CODE, NAME, RECNO with byName 1 copies NAME
  // back.
  size_t valueColumn = byName == 1 && row.size() > 2 ? 1 : 0;
  buffer = std::string(trim(row[valueColumn]));
  // Text in the last column that is not a number gives 0.
  return std::atof(row.back().c_str());
}

double SearchWin(os::Hwnd parent, int byName, char* buffer, size_t size, const char* spec,
                 const char* statement, const char* extra1, const char* extra2, const char* title,
                 int unused1, int unused2) {
  // Reads at most size bytes, so the buffer needs no terminator within size; null pointers become
  // empty text.
  std::string text = buffer && size > 0 ? std::string(buffer, strnlen(buffer, size)) : std::string();
  double r = SearchWin(parent, byName, text, spec ? spec : "", statement ? statement : "",
                       extra1 ? extra1 : "", extra2 ? extra2 : "", title ? title : "", unused1, unused2);
  // Written back only for a positive result, so a row whose record number is 0 or below leaves the
  // buffer as it was.
  if (r > 0) q32::copyToBuffer(buffer, size, text);
  return r;
}
