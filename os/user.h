// What a person does to the windows: click, type, press keys, tick, choose, edit grid cells.
//
// The desktop host turns real input into these calls and the automation API (automation.h) makes
// them on a script's behalf, so both drive screens the same way. A person can reach only what is
// shown and enabled: a hidden, disabled or read-only control refuses the action with a Status and
// nothing happens. Unlike program setters (controls.h), every change made here reaches the owning
// dialog's procedure as Command(id, notify::Changed), so the screen can mark itself changed.
//
// Focus follows the person: acting on a control first clicks into it, which makes the control
// that had the focus send its field exit (cause Key::Click). When that exit keeps the focus where it
// was, the action is refused (Status::Refused).
#pragma once

#include <string>
#include <string_view>

#include "os/messages.h"
#include "os/window.h"

namespace os {

enum class Status : int {
  Ok = 0,
  NoWindow = -1,    // unknown window handle
  NoControl = -2,   // no control with that identifier
  NotVisible = -3,  // hidden, or on a page not shown
  Disabled = -4,
  ReadOnly = -5,
  WrongKind = -6,   // e.g. ticking a button
  OutOfRange = -7,  // list index, grid cell, tab page
  Refused = -8,     // the screen kept the focus (a field exit or cell exit said so)
};
const char* statusName(Status s);

namespace user {
// Click on a control: focus it; a button is pressed, a check box toggled, a radio chosen.
Status click(Hwnd control);
// Replace an edit's text as if typed (digits-only edits drop other characters; cut to the limit).
Status type(Hwnd edit, std::string_view text);
// Press a key in a control (the focus moves there first). Enter in an edit acts as Tab after the
// field exit; Enter on a button presses it; Escape sends command 2 (Close/Cancel).
Status key(Hwnd control, Key k);
// Tick or untick a check box (nothing happens when it is already so).
Status tick(Hwnd check, bool checked = true);
// Choose an entry of a drop-down list or list box.
Status choose(Hwnd list, int index);
Status choose(Hwnd list, std::string_view item);
Status doubleClick(Hwnd list, int index);
// Choose a page of a tab control or tab window.
Status selectTab(Hwnd tab, int index);
// Grids: click a cell, type into it, press a key in it, click a column heading.
Status gridClick(Hwnd grid, int row, int column);
Status gridDoubleClick(Hwnd grid, int row, int column);
Status gridEdit(Hwnd grid, int row, int column, std::string_view text);
Status gridKey(Hwnd grid, Key k);
Status headerClick(Hwnd grid, int column);
// The close box of a frame or dialog (sends Close).
Status close(Hwnd window);
}  // namespace user

}  // namespace os
