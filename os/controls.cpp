/*
 * Keeps the state of controls in the window records that detail::find returns: texts, labels,
 * flags and limits, check states, list entries and selection, grid columns, rows and current cell,
 * picture pixels and tab pages. Each public function looks its handle up, usually through ofKind,
 * gridOf or tabOf, and gives a neutral answer (empty, 0, -1 or false) when the handle is not of
 * the needed kind. Otherwise it changes the record and calls detail::notify with the matching
 * WindowEvent. Dialog-item wrappers first resolve an identifier with dlgItem. Grid rows are
 * inserted padded or cut to the column count, which the cell setters and sorting rely on when they
 * index a row by column.
 */
#include "os/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "os/window_impl.h"

namespace os {

using detail::find;
using detail::Window;

namespace {

// Returns the window only when its kind is one of the given kinds. An unknown handle or any other
// kind gives null, and that is how each typed accessor produces its neutral answer.
Window* ofKind(Hwnd h, std::initializer_list<Kind> kinds) {
  Window* w = find(h);
  if (!w) return nullptr;
  for (Kind k : kinds)
    if (w->kind == k) return w;
  return nullptr;
}

// A window counts as a grid when it carries grid state, whatever its kind; tabOf below does the
// same with tab state.
Window* gridOf(Hwnd h) {
  Window* w = find(h);
  return w && w->grid ? w : nullptr;
}

Window* tabOf(Hwnd h) {
  Window* w = find(h);
  return w && w->tab ? w : nullptr;
}

// Pads with empty strings or drops trailing cells so a row has exactly one cell per column; with 4
// columns, 2 cells become 4 and 6 become 4.
void fitRow(std::vector<std::string>& cells, std::size_t columns) {
  cells.resize(columns);
}

// Keeps the current cell on the grid after rows change.
void clampCurrent(detail::GridState& g) {
  int rows = static_cast<int>(g.rows.size());
  int cols = static_cast<int>(g.columns.size());
  // With no rows or no columns there is no current cell, so both indices become -1.
  if (rows == 0 || cols == 0) {
    g.row = g.column = -1;
    return;
  }
  // The row is pulled into range; row 5 in a 3-row grid becomes row 2.
  if (g.row < 0) g.row = 0;
  if (g.row >= rows) g.row = rows - 1;
  // A column out of range moves to the first column that is not hidden, or to column 0 when every
  // column is hidden.
  if (g.column < 0 || g.column >= cols) {
    g.column = 0;
    for (int c = 0; c < cols; ++c)
      if (!g.columns[c].hidden) {
        g.column = c;
        break;
      }
  }
}

// A cell counts as a number only when strtod consumes all of it apart from spaces before and
// after: " 12 " gives 12, while "12a" and an all-space cell give none.
std::optional<double> asNumber(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  const char* start = s.c_str() + b;
  char* end = nullptr;
  double v = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return v;
}

// When both cells read as numbers they compare by value, so "9" sorts before "10". Otherwise bytes
// compare without regard to ASCII case, and a shorter prefix comes first, so "abc" sorts before
// "ABCD". A number against text also falls to the text comparison.
int compareCells(const std::string& a, const std::string& b) {
  auto na = asNumber(a), nb = asNumber(b);
  if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// ---- any control -------------------------------------------------------------------------------

std::string controlText(Hwnd control) {
  // Combo and list controls report the chosen entry, and report empty when nothing is chosen or
  // the selection index is out of range; every other kind reports its stored text.
  Window* w = find(control);
  if (!w) return {};
  if (w->kind == Kind::Combo || w->kind == Kind::List) {
    if (w->selection >= 0 && w->selection < static_cast<int>(w->items.size())) return w->items[w->selection];
    return {};
  }
  return w->text;
}

bool setControlText(Hwnd control, std::string_view text) {
  Window* w = find(control);
  if (!w) return false;
  if (w->kind == Kind::Combo || w->kind == Kind::List) {
    // For lists, the text chooses the first entry that matches it exactly. Empty text with no
    // match chooses nothing (index -1), while any other unmatched text fails and leaves the
    // selection as it was.
    int i = listFind(control, text);
    if (i < 0 && !text.empty()) return false;
    return listSelect(control, i);
  }
  // Only edits pass their limit to cutToLimit; every other kind passes 0.
  std::string t = detail::cutToLimit(text, w->kind == Kind::Edit ? w->limit : 0);
  // Setting the same text again succeeds without a notification.
  if (t == w->text) return true;
  w->text = std::move(t);
  detail::notify(control, WindowEvent::Text);
  return true;
}

std::string itemText(Hwnd dlg, int id) {
  return controlText(dlgItem(dlg, id));
}
bool setItemText(Hwnd dlg, int id, std::string_view text) {
  return setControlText(dlgItem(dlg, id), text);
}

std::string controlLabel(Hwnd control) {
  Window* w = find(control);
  return w ? w->label : std::string();
}

bool setControlLabel(Hwnd control, std::string_view label) {
  Window* w = find(control);
  if (!w) return false;
  w->label = std::string(label);
  detail::notify(control, WindowEvent::Label);
  return true;
}

std::uint32_t controlFlags(Hwnd control) {
  Window* w = find(control);
  return w ? w->flags : 0;
}

bool setReadOnly(Hwnd control, bool readOnly) {
  Window* w = find(control);
  if (!w) return false;
  // Only the ReadOnly bit is touched, and the State notification goes out only when that bit
  // actually flips.
  std::uint32_t f = readOnly ? (w->flags | ctl::ReadOnly) : (w->flags & ~ctl::ReadOnly);
  if (f != w->flags) {
    w->flags = f;
    detail::notify(control, WindowEvent::State);
  }
  return true;
}

bool isReadOnly(Hwnd control) {
  return (controlFlags(control) & ctl::ReadOnly) != 0;
}

int textLimit(Hwnd control) {
  Window* w = find(control);
  return w ? w->limit : 0;
}

// A negative limit is stored as 0. Only edits cut their current text at once; an edit holding five
// characters keeps three after the limit is set to 3, and other kinds just store the limit.
bool setTextLimit(Hwnd control, int limit) {
  Window* w = find(control);
  if (!w) return false;
  w->limit = std::max(0, limit);
  if (w->kind == Kind::Edit) {
    std::string t = detail::cutToLimit(w->text, w->limit);
    if (t != w->text) {
      w->text = std::move(t);
      detail::notify(control, WindowEvent::Text);
    }
  }
  return true;
}

// Only the listed kinds can hold the focus, and only while the handle still names a window;
// labels, group boxes, pictures and frames never can.
bool isFocusable(Hwnd control) {
  switch (kind(control)) {
    case Kind::Edit:
    case Kind::Check:
    case Kind::Radio:
    case Kind::Combo:
    case Kind::List:
    case Kind::Button:
    case Kind::Grid:
    case Kind::Tab:
      return isWindow(control);
    default:
      return false;
  }
}

// ---- check boxes and radio buttons -------------------------------------------------------------

bool isChecked(Hwnd control) {
  Window* w = ofKind(control, {Kind::Check, Kind::Radio});
  return w && w->checked;
}

// A group is the run of adjacent radio siblings around this radio. It ends at a non-radio sibling,
// or before a radio flagged GroupStart, because such a radio begins the next group.
std::vector<Hwnd> radioGroup(Hwnd radio) {
  Window* w = ofKind(radio, {Kind::Radio});
  if (!w) return {};
  std::vector<Hwnd> sib = children(w->parent);
  // A parent with no listed children still yields a group holding just this radio.
  if (sib.empty()) return {radio};
  auto pos = static_cast<std::size_t>(std::find(sib.begin(), sib.end(), radio) - sib.begin());
  auto isRadio = [](Hwnd h) { return kind(h) == Kind::Radio; };
  auto starts = [](Hwnd h) { return (controlFlags(h) & ctl::GroupStart) != 0; };
  std::size_t first = pos;
  while (first > 0 && !starts(sib[first]) && isRadio(sib[first - 1])) --first;
  std::size_t last = pos;
  while (last + 1 < sib.size() && isRadio(sib[last + 1]) && !starts(sib[last + 1])) ++last;
  return std::vector<Hwnd>(sib.begin() + static_cast<long>(first), sib.begin() + static_cast<long>(last) + 1);
}

bool setChecked(Hwnd control, bool checked) {
  Window* w = ofKind(control, {Kind::Check, Kind::Radio});
  if (!w) return false;
  // Checking a radio first unchecks every other checked radio of its group. Unchecking a radio
  // leaves the others alone, so a group can end with none checked.
  if (w->kind == Kind::Radio && checked) {
    for (Hwnd r : radioGroup(control)) {
      Window* o = find(r);
      if (o && r != control && o->checked) {
        o->checked = false;
        detail::notify(r, WindowEvent::Checked);
      }
    }
  }
  w = find(control);
  // The control's own notification goes out only when its state changes.
  if (w->checked != checked) {
    w->checked = checked;
    detail::notify(control, WindowEvent::Checked);
  }
  return true;
}

bool isItemChecked(Hwnd dlg, int id) {
  return isChecked(dlgItem(dlg, id));
}
bool checkItem(Hwnd dlg, int id, bool checked) {
  return setChecked(dlgItem(dlg, id), checked);
}

// Gives the identifier of the first checked radio in group order, or 0 when none is checked or the
// handle is not a radio.
int checkedRadioId(Hwnd anyRadioOfGroup) {
  for (Hwnd r : radioGroup(anyRadioOfGroup))
    if (isChecked(r)) return controlId(r);
  return 0;
}

// ---- lists -------------------------------------------------------------------------------------

int listCount(Hwnd list) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  return w ? static_cast<int>(w->items.size()) : 0;
}

std::string listItem(Hwnd list, int index) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  if (!w || index < 0 || index >= static_cast<int>(w->items.size())) return {};
  return w->items[index];
}

std::vector<std::string> listItems(Hwnd list) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  return w ? w->items : std::vector<std::string>{};
}

// The entry is appended at the end, so the current selection index stays valid and unchanged.
int listAdd(Hwnd list, std::string_view item) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  if (!w) return -1;
  w->items.emplace_back(item);
  detail::notify(list, WindowEvent::Items);
  return static_cast<int>(w->items.size()) - 1;
}

bool listSetItems(Hwnd list, std::vector<std::string> items) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  if (!w) return false;
  // Replacing the entries clears the selection, since the old index may point past the new list or
  // at a different entry.
  w->items = std::move(items);
  w->selection = -1;
  detail::notify(list, WindowEvent::Items);
  return true;
}

bool listClear(Hwnd list) {
  return listSetItems(list, {});
}

int listSelection(Hwnd list) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  return w ? w->selection : -1;
}

bool listSelect(Hwnd list, int index) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  // An index of -1 is valid and means nothing chosen; anything below -1 or past the last entry
  // fails.
  if (!w || index < -1 || index >= static_cast<int>(w->items.size())) return false;
  if (w->selection != index) {
    w->selection = index;
    detail::notify(list, WindowEvent::Selection);
  }
  return true;
}

int listFind(Hwnd list, std::string_view item) {
  Window* w = ofKind(list, {Kind::Combo, Kind::List});
  if (!w) return -1;
  // The match is exact and case-sensitive, and the first of any duplicates wins.
  for (std::size_t i = 0; i < w->items.size(); ++i)
    if (w->items[i] == item) return static_cast<int>(i);
  return -1;
}

// ---- grids -------------------------------------------------------------------------------------

std::vector<GridColumn> gridColumns(Hwnd grid) {
  Window* w = gridOf(grid);
  return w ? w->grid->columns : std::vector<GridColumn>{};
}

bool gridSetColumns(Hwnd grid, std::vector<GridColumn> columns) {
  Window* w = gridOf(grid);
  if (!w) return false;
  // New columns drop every row, the current cell and the sort column, because existing rows were
  // shaped for the old columns.
  w->grid->columns = std::move(columns);
  w->grid->rows.clear();
  w->grid->row = w->grid->column = -1;
  w->grid->sortColumn = -1;
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

int gridColumnCount(Hwnd grid) {
  Window* w = gridOf(grid);
  return w ? static_cast<int>(w->grid->columns.size()) : 0;
}

namespace {
// Shared check for the column setters. It fails on a bad column and otherwise notifies even when
// the value did not change.
template <class F>
bool withColumn(Hwnd grid, int column, F f) {
  Window* w = gridOf(grid);
  if (!w || column < 0 || column >= static_cast<int>(w->grid->columns.size())) return false;
  f(w->grid->columns[column]);
  detail::notify(grid, WindowEvent::Grid);
  return true;
}
}  // namespace

bool gridSetHeading(Hwnd grid, int column, std::string_view heading) {
  return withColumn(grid, column, [&](GridColumn& c) { c.heading = std::string(heading); });
}
bool gridSetColumnWidth(Hwnd grid, int column, int width) {
  // A negative width is stored as 0.
  return withColumn(grid, column, [&](GridColumn& c) { c.width = std::max(0, width); });
}
bool gridSetColumnHidden(Hwnd grid, int column, bool hidden) {
  return withColumn(grid, column, [&](GridColumn& c) { c.hidden = hidden; });
}
bool gridSetColumnReadOnly(Hwnd grid, int column, bool readOnly) {
  return withColumn(grid, column, [&](GridColumn& c) { c.readOnly = readOnly; });
}

int gridRowCount(Hwnd grid) {
  Window* w = gridOf(grid);
  return w ? static_cast<int>(w->grid->rows.size()) : 0;
}

std::string gridCell(Hwnd grid, int row, int column) {
  Window* w = gridOf(grid);
  if (!w || row < 0 || row >= static_cast<int>(w->grid->rows.size())) return {};
  auto& r = w->grid->rows[row];
  // The column is checked against this row's own size, so a short row reads as "" instead of
  // failing.
  if (column < 0 || column >= static_cast<int>(r.size())) return {};
  return r[column];
}

std::vector<std::string> gridRow(Hwnd grid, int row) {
  Window* w = gridOf(grid);
  if (!w || row < 0 || row >= static_cast<int>(w->grid->rows.size())) return {};
  return w->grid->rows[row];
}

bool gridSetCell(Hwnd grid, int row, int column, std::string_view text) {
  Window* w = gridOf(grid);
  if (!w || row < 0 || row >= static_cast<int>(w->grid->rows.size())) return false;
  // The column is checked against the column count, and the row is then indexed directly, relying
  // on rows having one cell per column as inserts keep them. The text is cut to that column's
  // limit.
  if (column < 0 || column >= static_cast<int>(w->grid->columns.size())) return false;
  w->grid->rows[row][column] = detail::cutToLimit(text, w->grid->columns[column].limit);
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

bool gridInsertRow(Hwnd grid, int row, std::vector<std::string> cells) {
  Window* w = gridOf(grid);
  // row equal to the row count appends. The cells are fitted to the columns and cut to each
  // column's limit, and then the current cell is clamped, so the first row put into an empty grid
  // becomes current at its first visible column.
  if (!w || row < 0 || row > static_cast<int>(w->grid->rows.size())) return false;
  auto& g = *w->grid;
  fitRow(cells, g.columns.size());
  for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = detail::cutToLimit(cells[c], g.columns[c].limit);
  g.rows.insert(g.rows.begin() + row, std::move(cells));
  clampCurrent(g);
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

int gridAppendRow(Hwnd grid, std::vector<std::string> cells) {
  // The returned index is the row count taken before the insert, which is where the new row lands.
  int n = gridRowCount(grid);
  return gridInsertRow(grid, n, std::move(cells)) ? n : -1;
}

bool gridDeleteRow(Hwnd grid, int row) {
  Window* w = gridOf(grid);
  if (!w || row < 0 || row >= static_cast<int>(w->grid->rows.size())) return false;
  auto& g = *w->grid;
  g.rows.erase(g.rows.begin() + row);
  // Deleting row 2 of 3 while it is current moves the current cell to row 1.
  clampCurrent(g);
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

bool gridClearRows(Hwnd grid) {
  Window* w = gridOf(grid);
  if (!w) return false;
  // Unlike gridSetColumns, this keeps the sort column and direction.
  w->grid->rows.clear();
  w->grid->row = w->grid->column = -1;
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

GridCell gridCurrent(Hwnd grid) {
  Window* w = gridOf(grid);
  if (!w) return {};
  return {w->grid->row, w->grid->column};
}

bool gridSetCurrent(Hwnd grid, int row, int column) {
  Window* w = gridOf(grid);
  if (!w) return false;
  auto& g = *w->grid;
  // Both indices must be in range; a hidden or read-only column is still accepted.
  if (row < 0 || row >= static_cast<int>(g.rows.size()) || column < 0 ||
      column >= static_cast<int>(g.columns.size()))
    return false;
  if (g.row != row || g.column != column) {
    g.row = row;
    g.column = column;
    detail::notify(grid, WindowEvent::Grid);
  }
  return true;
}

std::string gridEntryMarker(Hwnd grid) {
  Window* w = gridOf(grid);
  return w ? w->grid->marker : std::string();
}

bool gridSetEntryMarker(Hwnd grid, std::string_view marker) {
  Window* w = gridOf(grid);
  if (!w) return false;
  // Sends no notification; the marker only changes which row the entry-row tests match.
  w->grid->marker = std::string(marker);
  return true;
}

bool gridIsEntryRow(Hwnd grid, int row) {
  Window* w = gridOf(grid);
  if (!w || w->grid->marker.empty()) return false;
  // An entry row is one whose first cell equals the marker exactly; with an empty marker no row is
  // one.
  return row >= 0 && row < static_cast<int>(w->grid->rows.size()) && !w->grid->rows[row].empty() &&
         w->grid->rows[row][0] == w->grid->marker;
}

bool gridEnsureEntryRow(Hwnd grid) {
  Window* w = gridOf(grid);
  // Needs a marker and at least one column. The appended row holds the marker in its first cell
  // and empty cells after it.
  if (!w || w->grid->marker.empty() || w->grid->columns.empty()) return false;
  int n = static_cast<int>(w->grid->rows.size());
  if (n > 0 && gridIsEntryRow(grid, n - 1)) return true;
  return gridAppendRow(grid, {w->grid->marker}) >= 0;
}

bool gridSort(Hwnd grid, int column, bool ascending) {
  Window* w = gridOf(grid);
  if (!w || column < 0 || column >= static_cast<int>(w->grid->columns.size())) return false;
  auto& g = *w->grid;
  auto end = g.rows.end();
  // A trailing entry row is left out of the range so it stays last.
  if (!g.rows.empty() && gridIsEntryRow(grid, static_cast<int>(g.rows.size()) - 1)) --end;
  // stable_sort keeps rows that compare equal in their previous order. A descending sort takes c >
  // 0, so "10" comes before "9".
  std::stable_sort(g.rows.begin(), end, [&](const auto& a, const auto& b) {
    int c = compareCells(a[column], b[column]);
    return ascending ? c < 0 : c > 0;
  });
  g.sortColumn = column;
  g.sortAscending = ascending;
  detail::notify(grid, WindowEvent::Grid);
  return true;
}

int gridSortColumn(Hwnd grid) {
  Window* w = gridOf(grid);
  return w ? w->grid->sortColumn : -1;
}

bool gridSortAscending(Hwnd grid) {
  Window* w = gridOf(grid);
  // A handle that is not a grid reports ascending (true).
  return w ? w->grid->sortAscending : true;
}

// ---- pictures ----------------------------------------------------------------------------------

bool setPicture(Hwnd control, Image image) {
  Window* w = ofKind(control, {Kind::Picture});
  if (!w) return false;
  // An empty image clears the picture. Otherwise the pixel count must equal width times height, so
  // a 4 x 3 image needs exactly 12 pixels.
  if (image.empty()) return clearPicture(control);
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return false;
  // Held as shared const, so a caller still holding the previous pointer keeps the previous image
  // after a replacement.
  w->picture = std::make_shared<const Image>(std::move(image));
  detail::notify(control, WindowEvent::Picture);
  return true;
}

bool clearPicture(Hwnd control) {
  Window* w = ofKind(control, {Kind::Picture});
  if (!w) return false;
  // Notifies only when there was a picture to remove.
  if (w->picture) {
    w->picture.reset();
    detail::notify(control, WindowEvent::Picture);
  }
  return true;
}

std::shared_ptr<const Image> picture(Hwnd control) {
  Window* w = ofKind(control, {Kind::Picture});
  return w ? w->picture : nullptr;
}

Size pictureSize(Hwnd control) {
  auto p = picture(control);
  return p ? Size{p->width, p->height} : Size{};
}

std::uint32_t picturePixel(Hwnd control, int x, int y) {
  auto p = picture(control);
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  // Pixels are stored row by row, so (2, 1) in a 4-pixel-wide image is pixels[1 * 4 + 2] =
  // pixels[6].
  return p->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p->width) +
                   static_cast<std::size_t>(x)];
}

// ---- tabs --------------------------------------------------------------------------------------

Hwnd createTabWindow(Hwnd parent, int id) {
  CreateParams p;
  p.kind = Kind::Tab;
  p.className = "TabWindow";
  p.parent = parent;
  p.id = id;
  p.style = style::Child | style::Visible;
  return createWindow(p);
}

int tabAddPage(Hwnd tab, std::string_view label, Hwnd pageWindow) {
  Window* w = tabOf(tab);
  // pageWindow 0 is allowed, for a template page with no page window; a nonzero handle must name a
  // live window.
  if (!w || (pageWindow && !isWindow(pageWindow))) return -1;
  w->tab->pages.push_back({std::string(label), pageWindow});
  int index = static_cast<int>(w->tab->pages.size()) - 1;
  // The first page added becomes current and its window stays as it is; the windows of later pages
  // are hidden.
  if (w->tab->current < 0) {
    w->tab->current = index;
  } else if (pageWindow) {
    showWindow(pageWindow, false);
  }
  detail::notify(tab, WindowEvent::Items);
  return index;
}

int tabPageCount(Hwnd tab) {
  Window* w = tabOf(tab);
  return w ? static_cast<int>(w->tab->pages.size()) : 0;
}

std::string tabPageLabel(Hwnd tab, int index) {
  Window* w = tabOf(tab);
  if (!w || index < 0 || index >= static_cast<int>(w->tab->pages.size())) return {};
  return w->tab->pages[index].label;
}

Hwnd tabPageWindow(Hwnd tab, int index) {
  Window* w = tabOf(tab);
  if (!w || index < 0 || index >= static_cast<int>(w->tab->pages.size())) return 0;
  Hwnd p = w->tab->pages[index].window;
  // A page window that has since been destroyed reads as 0.
  return isWindow(p) ? p : 0;
}

int tabCurrent(Hwnd tab) {
  Window* w = tabOf(tab);
  return w ? w->tab->current : -1;
}

bool tabSelect(Hwnd tab, int index) {
  Window* w = tabOf(tab);
  if (!w || index < 0 || index >= static_cast<int>(w->tab->pages.size())) return false;
  // Choosing the page already shown succeeds without showing, hiding or notifying anything.
  if (w->tab->current == index) return true;
  w->tab->current = index;
  // Iterates over a copy of the pages, so the loop does not rely on the tab record while
  // showWindow runs; only the chosen page's window is shown.
  std::vector<detail::TabPage> pages = w->tab->pages;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i)
    if (pages[i].window && isWindow(pages[i].window)) showWindow(pages[i].window, i == index);
  detail::notify(tab, WindowEvent::Selection);
  return true;
}

Hwnd controlTab(Hwnd control) {
  Window* w = find(control);
  // The owning tab is reported only while it is still a live window.
  return w && isWindow(w->tabOwner) ? w->tabOwner : 0;
}

int controlPage(Hwnd control) {
  Window* w = find(control);
  // With no owning tab the page is -1, whatever the stored page field holds.
  return w && w->tabOwner ? w->page : -1;
}

}  // namespace os
