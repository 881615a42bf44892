/*
 * Turns the raw strings of kLocalFile into typed settings with fallbacks, and writes them back as
 * text. The helpers read and write tie every profile call to kLocalFile, and wholeNumber accepts
 * only a clean whole number, so any other stored text falls back to the default. The grid
 * functions come in pairs: applyGridSort and applyGridWidths read stored values and push them into
 * a grid, while headerClicked and storeGridWidths take the grid's current state and write it out.
 * No value is kept between calls.
 */
#include "q32015/settings.h"

#include <charconv>
#include <cstdio>

#include "os/controls.h"
#include "os/profile.h"
#include "q32015/text.h"

namespace q32::settings {
namespace {

std::string read(std::string_view section, std::string_view key, std::string_view def = {}) {
  return os::getProfileString(section, key, def, kLocalFile);
}

bool write(std::string_view section, std::string_view key, std::string_view value) {
  return os::writeProfileString(section, key, value, kLocalFile);
}

// A whole number with nothing after it but blanks; nullopt otherwise.
std::optional<long> wholeNumber(std::string_view text) {
  text = q32::trim(text);
  if (text.empty()) return std::nullopt;
  long v = 0;
  // from_chars takes a leading minus but not a plus, so "+5" gives nullopt; "12x" fails because
  // end stops at 'x', while "12 " was already trimmed to "12".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Position> dialogPosition() {
  int x = os::getProfileInt("MENUSYSTEM", "DialogXPos", -1, kLocalFile);
  int y = os::getProfileInt("MENUSYSTEM", "DialogYPos", -1, kLocalFile);
  // A stored 0 counts as unset as well, so a position of 0,0 is never returned.
  if (x > 0 && y > 0) return Position{x, y};
  return std::nullopt;
}

std::optional<GridSort> gridSort(std::string_view gridName) {
  auto column = wholeNumber(read("DataTableSorts", gridName));
  // A missing, non-numeric or negative column means no stored sort.
  if (!column || *column < 0) return std::nullopt;
  auto order = wholeNumber(read("DataTableOrder", gridName, "1"));
  // Only an order that reads as exactly 0 means descending; "abc" or a missing key both give
  // ascending.
  return GridSort{static_cast<int>(*column), !order || *order != 0};
}

bool saveGridSort(std::string_view gridName, GridSort sort) {
  return write("DataTableSorts", gridName, std::to_string(sort.column)) &&
         write("DataTableOrder", gridName, sort.ascending ? "1" : "0");
}

bool applyGridSort(os::Hwnd grid, std::string_view gridName) {
  auto sort = gridSort(gridName);
  // A stored column beyond the grid's current column count is ignored rather than passed to the
  // grid.
  if (!sort || sort->column >= os::gridColumnCount(grid)) return false;
  return os::gridSort(grid, sort->column, sort->ascending);
}

GridSort headerClicked(os::Hwnd grid, std::string_view gridName, int column) {
  GridSort next{column, true};
  // Only a second click on the column the grid is already sorted by flips the order; any other
  // column starts ascending.
  if (os::gridSortColumn(grid) == column) next.ascending = !os::gridSortAscending(grid);
  os::gridSort(grid, next.column, next.ascending);
  // The result of the write is not checked; the new sort is returned even when saving failed.
  saveGridSort(gridName, next);
  return next;
}

std::vector<std::optional<int>> gridWidths(std::string_view section, int columns) {
  std::vector<std::optional<int>> widths;
  for (int i = 0; i < columns; ++i) {
    // Keys run "Col0", "Col1", … up to columns - 1.
    auto w = wholeNumber(read(section, "Col" + std::to_string(i)));
    if (w && *w >= 0)
      widths.push_back(static_cast<int>(*w));
    else
      widths.push_back(std::nullopt);
  }
  return widths;
}

bool saveGridWidths(std::string_view section, const std::vector<int>& widths) {
  bool ok = true;
  for (size_t i = 0; i < widths.size(); ++i)
    if (widths[i] != 0) ok = write(section, "Col" + std::to_string(i), std::to_string(widths[i])) && ok;
  return ok;
}

int applyGridWidths(os::Hwnd grid, std::string_view section) {
  int applied = 0;
  auto widths = gridWidths(section, os::gridColumnCount(grid));
  for (size_t i = 0; i < widths.size(); ++i)
    if (widths[i] && os::gridSetColumnWidth(grid, static_cast<int>(i), *widths[i])) ++applied;
  return applied;
}

bool storeGridWidths(os::Hwnd grid, std::string_view section) {
  std::vector<int> widths;
  for (const auto& c : os::gridColumns(grid)) widths.push_back(c.width);
  return saveGridWidths(section, widths);
}

char custStopSearch() {
  std::string v = read("CustStopSrch", "Value", "B");
  // Only an exact upper-case "C" or "S" is kept; "c", "CS" or an empty value read as 'B'.
  if (v == "C" || v == "S") return v[0];
  return 'B';
}

bool saveCustStopSearch(char which) {
  if (which != 'C' && which != 'S') which = 'B';
  return write("CustStopSrch", "Value", std::string(1, which));
}

WindowSize auditWindowSize() {
  std::string v = read("Trips2", "WindowPos", "1030,563");
  WindowSize s;
  int w = 0, h = 0;
  // "%d,%d" lets blanks come before the second number, so "800, 600" reads; "800x600" or a zero or
  // negative size keeps the 1030 by 563 default.
  if (std::sscanf(v.c_str(), "%d,%d", &w, &h) == 2 && w > 0 && h > 0) s = {w, h};
  return s;
}

bool saveAuditWindowSize(WindowSize size) {
  return write("Trips2", "WindowPos", std::to_string(size.width) + "," + std::to_string(size.height));
}

}  // namespace q32::settings
