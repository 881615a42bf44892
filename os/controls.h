// Control state, as a program reads and sets it.
//
// Program setters never raise a change notification: only what a user does (os/user.h) marks a
// screen changed. Every function accepts any handle; a handle that is not a control of the right
// kind gives the neutral answer and changes nothing. Texts longer than a control's limit are cut to
// it (limits count characters, not bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/dialog.h"
#include "os/window.h"

namespace os {

// ---- any control -------------------------------------------------------------------------------
// The control's text: an edit's contents, a label's or button's caption, a drop-down list's chosen
// entry. Same as windowText/setWindowText, with the limit applied.
std::string controlText(Hwnd control);
bool setControlText(Hwnd control, std::string_view text);
std::string itemText(Hwnd dlg, int id);
bool setItemText(Hwnd dlg, int id, std::string_view text);
// The field label drawn beside an edit, list or grid (screens may change it at run time).
std::string controlLabel(Hwnd control);
bool setControlLabel(Hwnd control, std::string_view label);
std::uint32_t controlFlags(Hwnd control);  // ctl:: flags as created, ReadOnly kept current
bool setReadOnly(Hwnd control, bool readOnly);
bool isReadOnly(Hwnd control);
int textLimit(Hwnd control);
bool setTextLimit(Hwnd control, int limit);  // cuts the current text when it is longer
bool isFocusable(Hwnd control);              // a kind that can hold the focus

// ---- check boxes and radio buttons -------------------------------------------------------------
bool isChecked(Hwnd control);
bool setChecked(Hwnd control, bool checked);  // a radio unchecks the others of its group
bool isItemChecked(Hwnd dlg, int id);
bool checkItem(Hwnd dlg, int id, bool checked);
std::vector<Hwnd> radioGroup(Hwnd radio);  // the radios of its group, in order
int checkedRadioId(Hwnd anyRadioOfGroup);  // identifier of the checked radio, 0 if none

// ---- drop-down lists and list boxes ------------------------------------------------------------
int listCount(Hwnd list);
std::string listItem(Hwnd list, int index);
std::vector<std::string> listItems(Hwnd list);
int listAdd(Hwnd list, std::string_view item);                 // index of the new entry, -1 on failure
bool listSetItems(Hwnd list, std::vector<std::string> items);  // selection cleared
bool listClear(Hwnd list);
int listSelection(Hwnd list);                    // -1 when nothing is chosen
bool listSelect(Hwnd list, int index);           // -1 chooses nothing; out of range fails
int listFind(Hwnd list, std::string_view item);  // exact match, -1 when absent

// ---- grids -------------------------------------------------------------------------------------
struct GridCell {
  int row = -1, column = -1;
  bool operator==(const GridCell&) const = default;
};
std::vector<GridColumn> gridColumns(Hwnd grid);
bool gridSetColumns(Hwnd grid, std::vector<GridColumn> columns);  // rows cleared
int gridColumnCount(Hwnd grid);
bool gridSetHeading(Hwnd grid, int column, std::string_view heading);
bool gridSetColumnWidth(Hwnd grid, int column, int width);
bool gridSetColumnHidden(Hwnd grid, int column, bool hidden);
bool gridSetColumnReadOnly(Hwnd grid, int column, bool readOnly);
int gridRowCount(Hwnd grid);
std::string gridCell(Hwnd grid, int row, int column);  // "" out of range
std::vector<std::string> gridRow(Hwnd grid, int row);
bool gridSetCell(Hwnd grid, int row, int column, std::string_view text);
// Rows shorter than the columns are padded with empty cells, longer ones cut.
int gridAppendRow(Hwnd grid, std::vector<std::string> cells = {});  // index of the new row, -1 on failure
bool gridInsertRow(Hwnd grid, int row, std::vector<std::string> cells = {});  // row == count appends
bool gridDeleteRow(Hwnd grid, int row);
bool gridClearRows(Hwnd grid);
GridCell gridCurrent(Hwnd grid);  // {-1,-1} with no rows
bool gridSetCurrent(Hwnd grid, int row, int column);
// Entry row: editable grids end with one row whose first cell reads the marker ("NEW").
std::string gridEntryMarker(Hwnd grid);
bool gridSetEntryMarker(Hwnd grid, std::string_view marker);  // empty: no entry row
bool gridIsEntryRow(Hwnd grid, int row);
bool gridEnsureEntryRow(Hwnd grid);  // appends the entry row unless the last row is one
// Sorting: rows ordered by a column (numbers by value, text without regard to case); an entry row
// stays last. gridSortColumn is -1 when unsorted.
bool gridSort(Hwnd grid, int column, bool ascending);
int gridSortColumn(Hwnd grid);
bool gridSortAscending(Hwnd grid);

// ---- pictures -----------------------------------------------------------------------------------
// A picture control shows one decoded image, scaled by the renderer to fit the control (never
// stretched out of proportion). The window system keeps the pixels so that every renderer, and a
// test, sees exactly what the screen put there.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row after row from the top left
  bool empty() const { return width <= 0 || height <= 0; }
};
// An image whose pixel count does not match its size is refused (false); an empty one clears.
bool setPicture(Hwnd control, Image image);
bool clearPicture(Hwnd control);
// What the control shows: null when it is empty or not a picture.
std::shared_ptr<const Image> picture(Hwnd control);
Size pictureSize(Hwnd control);                          // {0, 0} when empty
std::uint32_t picturePixel(Hwnd control, int x, int y);  // 0 outside the image

// ---- tab controls and tab windows --------------------------------------------------------------
// A tab control of a template shows the controls of its current page. A tab window (a Tab window
// that is the client of a frame) holds one page window per page and shows the current one.
Hwnd createTabWindow(Hwnd parent, int id = 0);
int tabAddPage(Hwnd tab, std::string_view label, Hwnd pageWindow = 0);
int tabPageCount(Hwnd tab);
std::string tabPageLabel(Hwnd tab, int index);
Hwnd tabPageWindow(Hwnd tab, int index);
int tabCurrent(Hwnd tab);
bool tabSelect(Hwnd tab, int index);  // program choice: no notification
// For a control on a template's tab page: its tab control and page (0 / -1 when none).
Hwnd controlTab(Hwnd control);
int controlPage(Hwnd control);

}  // namespace os
