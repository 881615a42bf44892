// Workstation settings kept in vxrlocal.ini: where screens open, how grids are sorted, how wide
// their columns are, which files the customer/stop search looks in, the size of the audit window.
//
// Everything goes through the profile files of os/ (os/profile.h); a missing file, section or key
// gives the default. Settings are read when a screen or grid opens and written when the user
// changes them; nothing is cached here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"

namespace q32::settings {

inline constexpr const char* kLocalFile = "vxrlocal.ini";

// The saved dialog position of section "MENUSYSTEM" ("DialogXPos", "DialogYPos", default "-1"):
// only when both are above 0.
struct Position {
  int x = 0, y = 0;
  bool operator==(const Position&) const = default;
};
std::optional<Position> dialogPosition();

// Sort column and order of a grid: "DataTableSorts" and "DataTableOrder" under the grid's name.
struct GridSort {
  int column = 0;
  bool ascending = true;
  bool operator==(const GridSort&) const = default;
};
std::optional<GridSort> gridSort(std::string_view gridName);
bool saveGridSort(std::string_view gridName, GridSort sort);
// Sorts the grid by its stored column and order, when one is stored and the column exists.
bool applyGridSort(os::Hwnd grid, std::string_view gridName);
// What a click on a column heading does: a new column sorts ascending, the same column again
// turns the order round. The grid is sorted and the choice written at once.
GridSort headerClicked(os::Hwnd grid, std::string_view gridName, int column);

// Column widths under the grid's own section, "Col%i" from 0. Missing or empty values are
// nullopt; a stored value is a whole number.
std::vector<std::optional<int>> gridWidths(std::string_view section, int columns);
// Writes every width that is not 0 (a hidden column keeps what was stored).
bool saveGridWidths(std::string_view section, const std::vector<int>& widths);
// The grid's columns take the stored widths; returns how many were applied.
int applyGridWidths(os::Hwnd grid, std::string_view section);
bool storeGridWidths(os::Hwnd grid, std::string_view section);

// The files the customer/stop search looks in: 'B' both, 'C' customers, 'S' stops ("CustStopSrch",
// "Value", default "B"; anything else reads as both).
char custStopSearch();
bool saveCustStopSearch(char which);

// Width and height of the freight bill audit window ("Trips2", "WindowPos", default "1030,563").
struct WindowSize {
  int width = 1030, height = 563;
  bool operator==(const WindowSize&) const = default;
};
WindowSize auditWindowSize();
bool saveAuditWindowSize(WindowSize size);

}  // namespace q32::settings
