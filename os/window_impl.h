// Internal to the window system (os/window.cpp, controls.cpp, dialog.cpp, user.cpp): the window
// record and the hooks between the files. Not for use outside os/.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "os/window.h"

namespace os::detail {

struct GridState {
  std::vector<GridColumn> columns;
  std::vector<std::vector<std::string>> rows;
  int row = -1, column = -1;  // current cell
  std::string marker;         // entry row marker, empty = none
  int sortColumn = -1;
  bool sortAscending = true;
};

struct TabPage {
  std::string label;
  Hwnd window = 0;  // page window of a tab window; 0 on a template's tab control
};

struct TabState {
  std::vector<TabPage> pages;
  int current = -1;
};

struct Window {
  Hwnd handle = 0;
  Kind kind = Kind::Window;
  std::string className;
  std::string text;
  Hwnd parent = 0;
  Hwnd owner = 0;  // modal dialogs: the window they were opened over
  std::vector<Hwnd> children;
  std::uint32_t style = 0;
  Rect rect;
  int id = 0;
  ShowState show = ShowState::Normal;
  std::shared_ptr<WndProc> proc;
  void* userData = nullptr;
  std::map<std::string, std::intptr_t, std::less<>> props;
  std::uint64_t z = 0;
  bool destroying = false;

  // Frames.
  Hwnd client = 0;
  std::string status;

  // Dialogs.
  std::shared_ptr<const DialogTemplate> tmpl;
  bool modal = false;
  bool ended = false;
  int endCode = 0;
  Hwnd lastFocus = 0;

  // Controls.
  int tmplIndex = -1;
  std::string label;
  int limit = 0;
  std::uint32_t flags = 0;
  bool checked = false;
  std::vector<std::string> items;
  int selection = -1;
  std::unique_ptr<GridState> grid;
  std::unique_ptr<TabState> tab;
  Hwnd tabOwner = 0;                     // control on a template's tab page: the tab control
  std::shared_ptr<const Image> picture;  // pictures: what they show, null when empty
  int page = -1;
};

Window* find(Hwnd h);
// Creates without sending Create (dialogs send InitDialog themselves).
Hwnd create(const CreateParams& p, Hwnd owner, bool sendCreate);
void setError(std::string message);
void clearError();
void notify(Hwnd h, WindowEvent e);
// Puts the focus back on `h` and the focus generation back to `generation`, as if what happened
// in between (a modal dialog) had not touched the focus.
void restoreFocus(Hwnd h, std::uint64_t generation);

// Default handling that lives beside the controls (user.cpp).
std::intptr_t defaultKey(Hwnd dlg, Key k, Hwnd control);
std::intptr_t defaultFieldExit(Hwnd dlg, FieldExit& exit);
std::intptr_t defaultGridKey(Hwnd dlg, GridEvent& ev);
std::intptr_t defaultHeaderClick(Hwnd dlg, GridEvent& ev);
std::uint64_t exitGeneration();  // focus generation when the field exit being delivered began

// Text cut to `limit` characters (UTF-8 aware); limit <= 0 leaves it whole.
std::string cutToLimit(std::string_view text, int limit);

}  // namespace os::detail
