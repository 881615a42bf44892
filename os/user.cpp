/*
 * Acts out what a person does to dialog controls: each user:: function first checks that the
 * control can be reached (it exists, is visible, has no minimized window from itself up through
 * its parents, and is enabled), then moves the focus as a click would, changes the control's state
 * and sends the dialog the notifications the real action produces, and ends in done() so that
 * posted work runs before it returns. Leaving a field goes through sendFieldExit, which sends
 * FieldExit to the owner dialog, or calls detail::defaultFieldExit when there is none. Grid keys
 * reach the dialog or detail::defaultGridKey, which picks the target cell and calls moveCell;
 * moveCell asks the dialog through a cell exit before it moves. g_exitGeneration is the state they
 * share: the focus generation recorded while a field exit is being sent.
 */
#include "os/user.h"

#include <algorithm>
#include <cctype>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/window_impl.h"

namespace os {

// A value outside the listed enumerators falls through the switch to "?".
const char* keyName(Key k) {
  switch (k) {
    case Key::None:
      return "None";
    case Key::Enter:
      return "Enter";
    case Key::Tab:
      return "Tab";
    case Key::ShiftTab:
      return "Shift-Tab";
    case Key::Escape:
      return "Escape";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Delete:
      return "Delete";
    case Key::Insert:
      return "Insert";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Space:
      return "Space";
    case Key::F1:
      return "F1";
    case Key::F2:
      return "F2";
    case Key::F3:
      return "F3";
    case Key::F4:
      return "F4";
    case Key::F5:
      return "F5";
    case Key::F6:
      return "F6";
    case Key::F7:
      return "F7";
    case Key::F8:
      return "F8";
    case Key::F9:
      return "F9";
    case Key::F10:
      return "F10";
    case Key::F11:
      return "F11";
    case Key::F12:
      return "F12";
    case Key::Click:
      return "Click";
  }
  return "?";
}

// As keyName, a value outside the listed enumerators gives "?".
const char* statusName(Status s) {
  switch (s) {
    case Status::Ok:
      return "Ok";
    case Status::NoWindow:
      return "NoWindow";
    case Status::NoControl:
      return "NoControl";
    case Status::NotVisible:
      return "NotVisible";
    case Status::Disabled:
      return "Disabled";
    case Status::ReadOnly:
      return "ReadOnly";
    case Status::WrongKind:
      return "WrongKind";
    case Status::OutOfRange:
      return "OutOfRange";
    case Status::Refused:
      return "Refused";
  }
  return "?";
}

namespace {

// The focusGeneration() value taken when the field exit now being sent began; it is 0 outside any
// exit, because sendFieldExit restores the previous value afterwards.
std::uint64_t g_exitGeneration = 0;

// Sends a command notification from a control to its dialog.
void command(Hwnd control, unsigned code) {
  // The notification goes to the owner dialog found from the control's parent; with none it goes
  // to the parent itself, and with no parent nothing is sent.
  Hwnd dlg = ownerDialog(parent(control));
  if (!dlg) dlg = parent(control);
  if (dlg)
    sendMessage(dlg, msg::Command, makeCommand(controlId(control), code),
                static_cast<std::intptr_t>(control));
}

// Can a person reach the control at all?
Status reachable(Hwnd h) {
  // The checks run in this order, so only the first failure is reported: a hidden control that is
  // also disabled gives NotVisible.
  if (!isWindow(h)) return Status::NoWindow;
  if (!isWindowVisible(h)) return Status::NotVisible;
  // The loop starts at the control itself, so a minimized control or any minimized parent makes it
  // unreachable even when its own visible flag is set.
  for (Hwnd a = h; a; a = parent(a))
    if (isMinimized(a)) return Status::NotVisible;
  if (!isWindowEnabled(h)) return Status::Disabled;
  return Status::Ok;
}

// Saving and restoring the generation lets a handler start a nested field exit without losing the
// baseline of the outer one.
void sendFieldExit(Hwnd from, Key cause, Hwnd target) {
  Hwnd dlg = ownerDialog(parent(from));
  FieldExit info{controlId(from), from, cause, target};
  std::uint64_t saved = g_exitGeneration;
  // Recorded before the message is sent, so that defaultFieldExit can tell whether any handler
  // changed the focus in the meantime.
  g_exitGeneration = focusGeneration();
  if (dlg)
    sendMessage(dlg, msg::FieldExit, static_cast<std::uintptr_t>(info.id),
                reinterpret_cast<std::intptr_t>(&info));
  else
    detail::defaultFieldExit(0, info);
  g_exitGeneration = saved;
}

// The person clicks into `target`: the field that has the focus is left first.
Status focusByClick(Hwnd target) {
  // Clicking a control that cannot take the focus leaves the focus where it is and counts as
  // success.
  if (!isFocusable(target)) return Status::Ok;
  Hwnd cur = focus();
  if (cur == target) return Status::Ok;
  // A focusable field that is being left lets the exit handlers move the focus; the result is
  // Refused when they keep it or send it somewhere other than the target.
  if (cur && isFocusable(cur)) {
    sendFieldExit(cur, Key::Click, target);
    return focus() == target ? Status::Ok : Status::Refused;
  }
  // With no focused field, or one that cannot take the focus, the focus is set directly and no
  // exit is sent.
  setFocus(target);
  return focus() == target ? Status::Ok : Status::Refused;
}

// Each user action ends here so that messages posted by handlers are processed before the call
// returns.
void done() {
  processPosted();
}

// Gives null when the handle is unknown or the window has no grid state.
detail::GridState* gridState(Hwnd g) {
  detail::Window* w = detail::find(g);
  return w ? w->grid.get() : nullptr;
}

// A shown column is navigable only when it is editable, unless no shown column is editable, in
// which case every shown column is. Example: {A read-only, B editable, C hidden} allows only B; {A
// read-only, C hidden} allows A. c must be a valid index.
bool navigable(const detail::GridState& g, int c) {
  bool anyEditable =
      std::any_of(g.columns.begin(), g.columns.end(), [](auto& col) { return !col.hidden && !col.readOnly; });
  const auto& col = g.columns[c];
  return !col.hidden && (!anyEditable || !col.readOnly);
}

// Moves the current cell, after the cell exit (which may keep it).
Status moveCell(Hwnd grid, int row, int column, Key cause) {
  detail::GridState* g = gridState(grid);
  if (!g) return Status::NoWindow;
  GridCell cur{g->row, g->column};
  if (cur.row == row && cur.column == column) return Status::Ok;
  // A grid with no current cell (row below 0) moves without sending a cell exit.
  if (cur.row >= 0) {
    GridEvent ev{controlId(grid), grid, cur.row, cur.column, cause};
    Hwnd dlg = ownerDialog(parent(grid));
    std::intptr_t keep = dlg ? sendMessage(dlg, msg::GridCellExit, static_cast<std::uintptr_t>(ev.id),
                                           reinterpret_cast<std::intptr_t>(&ev))
                             : 0;
    // The move is refused when the handler returns nonzero, destroys the grid, or moves the
    // current cell itself.
    if (keep || !isWindow(grid) || gridCurrent(grid) != cur) return Status::Refused;
  }
  // OutOfRange when gridSetCurrent rejects the target cell.
  return gridSetCurrent(grid, row, column) ? Status::Ok : Status::OutOfRange;
}

// WrongKind when there is no grid state; a row or column out of bounds, or a hidden column, gives
// OutOfRange.
Status checkCell(Hwnd grid, int row, int column) {
  detail::GridState* g = gridState(grid);
  if (!g) return Status::WrongKind;
  if (row < 0 || row >= static_cast<int>(g->rows.size()) || column < 0 ||
      column >= static_cast<int>(g->columns.size()) || g->columns[column].hidden)
    return Status::OutOfRange;
  return Status::Ok;
}

}  // namespace

namespace detail {

std::uint64_t exitGeneration() {
  return g_exitGeneration;
}

// Enter and Tab go to the next tab stop, Shift-Tab to the previous one, Click to the clicked
// target; any other cause leaves the focus alone. It returns 1 in every case.
std::intptr_t defaultFieldExit(Hwnd dlg, FieldExit& exit) {
  // A handler that moved the focus (or put it back) has decided where it goes.
  if (focusGeneration() != g_exitGeneration) return 1;
  Hwnd box = dlg ? dlg : ownerDialog(parent(exit.control));
  Hwnd next = 0;
  switch (exit.cause) {
    case Key::Enter:
    case Key::Tab:
      next = nextTabStop(box, exit.control, true);
      break;
    case Key::ShiftTab:
      next = nextTabStop(box, exit.control, false);
      break;
    case Key::Click:
      next = exit.target;
      break;
    default:
      break;
  }
  // The focus stays when there is no next field, it has been destroyed, or the tab order leads
  // back to the field being left.
  if (next && isWindow(next) && next != exit.control) setFocus(next);
  return 1;
}

// The order of the checks matters: Escape on any control sends the dialog a Cancel click, carrying
// the handle of its Cancel item, before the kind of control is looked at.
std::intptr_t defaultKey(Hwnd dlg, Key k, Hwnd control) {
  if (!isWindow(control)) return 1;
  Kind kd = kind(control);
  if (k == Key::Escape) {
    sendMessage(dlg, msg::Command, makeCommand(IdCancel, notify::Clicked),
                static_cast<std::intptr_t>(dlgItem(dlg, IdCancel)));
    return 1;
  }
  if (kd == Kind::Button && (k == Key::Enter || k == Key::Space)) {
    command(control, notify::Clicked);
    return 1;
  }
  if ((kd == Kind::Check || kd == Kind::Radio) && k == Key::Space) {
    // user::click checks reachability and focus again before it toggles or sets the control.
    user::click(control);
    return 1;
  }
  if ((kd == Kind::Combo || kd == Kind::List) && (k == Key::Up || k == Key::Down)) {
    // Up and Down step the selection by one with no wrap: Up at index 0 asks for -1, which is
    // ignored.
    int sel = listSelection(control) + (k == Key::Down ? 1 : -1);
    if (sel >= 0 && sel < listCount(control)) user::choose(control, sel);
    return 1;
  }
  // Enter, Tab and Shift-Tab on any other control leave the field; the remaining keys do nothing.
  if (k == Key::Enter || k == Key::Tab || k == Key::ShiftTab) sendFieldExit(control, k, 0);
  return 1;
}

std::intptr_t defaultGridKey(Hwnd, GridEvent& ev) {
  Hwnd grid = ev.grid;
  GridState* g = gridState(grid);
  if (!g) return 1;
  // Tab and Shift-Tab go on to the dialog's next or previous field past the grid's last or first
  // cell, as they do from any field; an empty entry row is the last cell (Tab makes no blank line).
  auto leave = [&](Key cause) {
    sendFieldExit(grid, cause, 0);
    return 1;
  };
  // With no rows or no current cell, only Tab and Shift-Tab act, and both leave the grid.
  if (g->rows.empty() || g->row < 0) return ev.key == Key::Tab || ev.key == Key::ShiftTab ? leave(ev.key) : 1;
  int rows = static_cast<int>(g->rows.size()), cols = static_cast<int>(g->columns.size());
  int r = g->row, c = g->column;
  // Searches strictly beyond from in the direction of step and gives -1 when nothing is found;
  // firstCol starts at -1 and lastCol at cols so that the first and last columns are themselves
  // considered.
  auto nextCol = [&](int from, int step) {
    for (int i = from + step; i >= 0 && i < cols; i += step)
      if (navigable(*g, i)) return i;
    return -1;
  };
  auto firstCol = [&]() { return nextCol(-1, 1); };
  auto lastCol = [&]() { return nextCol(cols, -1); };

  bool forwardKey = ev.key == Key::Enter || ev.key == Key::Tab || ev.key == Key::Right || ev.key == Key::Down;
  // The entry row is the last row whose first cell equals the grid's non-empty marker; it is empty
  // when every cell after the marker is empty.
  bool entryRow = !g->marker.empty() && r == rows - 1 && g->rows[r].size() > 0 && g->rows[r][0] == g->marker;
  bool entryEmpty = entryRow && std::all_of(g->rows[r].begin() + 1, g->rows[r].end(),
                                            [](const std::string& cell) { return cell.empty(); });
  if (ev.key == Key::Tab && entryEmpty) return leave(Key::Tab);
  // The entry row becomes a line: its marker is cleared, a new entry row goes below it and the
  // cursor moves to the line's next column.
  if (forwardKey && !g->marker.empty() && r == rows - 1 && c == firstCol()) {
    GridEvent exitEv{ev.id, grid, r, c, ev.key};
    Hwnd dlg = ownerDialog(parent(grid));
    if (dlg && sendMessage(dlg, msg::GridCellExit, static_cast<std::uintptr_t>(ev.id),
                           reinterpret_cast<std::intptr_t>(&exitEv)))
      return 1;
    // A handler that destroyed the grid or moved the cursor has decided where it goes, so nothing
    // more is done.
    if (!gridState(grid) || gridCurrent(grid) != GridCell{r, c}) return 1;
    if (gridIsEntryRow(grid, r)) gridSetCell(grid, r, 0, "");
    gridEnsureEntryRow(grid);
    // nextCol captures g by reference, so it must point at the state as it is after the new entry
    // row is added.
    g = gridState(grid);
    int to = nextCol(c, 1);
    // The cell exit has already been sent, so the cursor is set directly; with no later navigable
    // column it stays on c.
    gridSetCurrent(grid, r, to >= 0 ? to : c);
    return 1;
  }

  int tr = r, tc = c;
  switch (ev.key) {
    case Key::Enter:
    case Key::Tab: {
      int n = nextCol(c, 1);
      if (n >= 0) {
        tc = n;
      } else if (r + 1 < rows) {
        tr = r + 1;
        tc = firstCol();
      } else if (ev.key == Key::Tab) {
        return leave(Key::Tab);
      }
      break;
    }
    case Key::ShiftTab: {
      int p = nextCol(c, -1);
      if (p >= 0) {
        tc = p;
      } else if (r > 0) {
        tr = r - 1;
        tc = lastCol();
      } else {
        // Shift-Tab before the first navigable column of row 0 leaves the grid for the previous
        // field.
        return leave(Key::ShiftTab);
      }
      break;
    }
    case Key::Right:
      if (int n = nextCol(c, 1); n >= 0) tc = n;
      break;
    case Key::Left:
      if (int p = nextCol(c, -1); p >= 0) tc = p;
      break;
    case Key::Down:
      // Up and Down are clamped to the first and last rows and keep the column.
      tr = std::min(rows - 1, r + 1);
      break;
    case Key::Up:
      tr = std::max(0, r - 1);
      break;
    case Key::Home:
      tc = firstCol();
      break;
    case Key::End:
      tc = lastCol();
      break;
    default:
      return 1;
  }
  // firstCol or lastCol give -1 when no column is navigable; the cursor then keeps its column.
  if (tc < 0) tc = c;
  // moveCell sends the cell exit; whether the move was refused does not change the return value.
  if (tr != r || tc != c) moveCell(grid, tr, tc, ev.key);
  return 1;
}

std::intptr_t defaultHeaderClick(Hwnd, GridEvent& ev) {
  // A new column sorts ascending; the same column again flips the order.
  bool ascending = gridSortColumn(ev.grid) == ev.column ? !gridSortAscending(ev.grid) : true;
  // The column comes from the event, which headerClick has checked to be in range and shown.
  gridSort(ev.grid, ev.column, ascending);
  return 1;
}

}  // namespace detail

namespace user {

// Reachability comes before focus, and focus before the action: when the field being left refuses
// to let go, no click is delivered.
Status click(Hwnd control) {
  if (Status s = reachable(control); s != Status::Ok) return s;
  Kind k = kind(control);
  if (Status s = focusByClick(control); s != Status::Ok) return s;
  switch (k) {
    case Kind::Button:
      command(control, notify::Clicked);
      break;
    case Kind::Check:
      // A check box toggles and sends Clicked, then Changed, unless the Clicked handler destroyed
      // it.
      setChecked(control, !isChecked(control));
      command(control, notify::Clicked);
      if (isWindow(control)) command(control, notify::Changed);
      break;
    case Kind::Radio: {
      bool was = isChecked(control);
      // A click only ever sets a radio button; Changed is sent only when it was not set before.
      setChecked(control, true);
      command(control, notify::Clicked);
      if (!was && isWindow(control)) command(control, notify::Changed);
      break;
    }
    default:
      break;
  }
  done();
  return Status::Ok;
}

// The typed text replaces the whole value rather than being added to it.
Status type(Hwnd edit, std::string_view text) {
  if (Status s = reachable(edit); s != Status::Ok) return s;
  if (kind(edit) != Kind::Edit) return Status::WrongKind;
  if (isReadOnly(edit)) return Status::ReadOnly;
  if (Status s = focusByClick(edit); s != Status::Ok) return s;
  std::string typed(text);
  // Non-digits are dropped: "12-a3" becomes "123".
  if (controlFlags(edit) & ctl::DigitsOnly)
    typed.erase(std::remove_if(typed.begin(), typed.end(),
                               [](char ch) { return !std::isdigit(static_cast<unsigned char>(ch)); }),
                typed.end());
  typed = detail::cutToLimit(typed, textLimit(edit));
  // Changed is sent only when the stored text really differs, so typing the same value sends
  // nothing.
  if (typed != controlText(edit)) {
    setControlText(edit, typed);
    command(edit, notify::Changed);
  }
  done();
  return Status::Ok;
}

Status key(Hwnd control, Key k) {
  if (Status s = reachable(control); s != Status::Ok) return s;
  // Grids go to gridKey, which does its own checks and dispatch.
  if (kind(control) == Kind::Grid) return gridKey(control, k);
  if (!isFocusable(control)) return Status::WrongKind;
  if (Status s = focusByClick(control); s != Status::Ok) return s;
  Hwnd dlg = ownerDialog(parent(control));
  if (dlg)
    sendMessage(dlg, msg::Key, static_cast<std::uintptr_t>(k), static_cast<std::intptr_t>(control));
  else
    detail::defaultKey(0, k, control);
  done();
  return Status::Ok;
}

Status tick(Hwnd check, bool checked) {
  if (!isWindow(check)) return Status::NoWindow;
  Kind k = kind(check);
  // A radio button can only be ticked, since a click never clears one; unticking one gives
  // WrongKind.
  if (k != Kind::Check && !(k == Kind::Radio && checked)) return Status::WrongKind;
  if (Status s = reachable(check); s != Status::Ok) return s;
  // Already in the wanted state: only the focus moves, and no click is sent.
  if (isChecked(check) == checked) return focusByClick(check);
  return click(check);
}

Status choose(Hwnd list, int index) {
  if (Status s = reachable(list); s != Status::Ok) return s;
  Kind k = kind(list);
  if (k != Kind::Combo && k != Kind::List) return Status::WrongKind;
  // The index is checked before the focus moves, so a bad index causes no field exit.
  if (index < 0 || index >= listCount(list)) return Status::OutOfRange;
  if (Status s = focusByClick(list); s != Status::Ok) return s;
  // SelChange and then Changed are sent only when the selection really changes.
  if (listSelection(list) != index) {
    listSelect(list, index);
    command(list, notify::SelChange);
    if (isWindow(list)) command(list, notify::Changed);
  }
  done();
  return Status::Ok;
}

// The item is found by its text through listFind; reachability is checked by the index form this
// calls.
Status choose(Hwnd list, std::string_view item) {
  if (!isWindow(list)) return Status::NoWindow;
  Kind k = kind(list);
  if (k != Kind::Combo && k != Kind::List) return Status::WrongKind;
  int i = listFind(list, item);
  if (i < 0) return Status::OutOfRange;
  return choose(list, i);
}

Status doubleClick(Hwnd list, int index) {
  Status s = choose(list, index);
  if (s != Status::Ok) return s;
  // DoubleClick is sent even when the item was already selected, but not when choose failed.
  command(list, notify::DoubleClick);
  done();
  return Status::Ok;
}

Status selectTab(Hwnd tab, int index) {
  if (Status s = reachable(tab); s != Status::Ok) return s;
  if (kind(tab) != Kind::Tab) return Status::WrongKind;
  if (index < 0 || index >= tabPageCount(tab)) return Status::OutOfRange;
  if (Status s = focusByClick(tab); s != Status::Ok) return s;
  // Unlike a list, a tab change sends SelChange only, with no Changed.
  if (tabCurrent(tab) != index) {
    tabSelect(tab, index);
    command(tab, notify::SelChange);
  }
  done();
  return Status::Ok;
}

Status gridClick(Hwnd grid, int row, int column) {
  if (Status s = reachable(grid); s != Status::Ok) return s;
  if (Status s = checkCell(grid, row, column); s != Status::Ok) return s;
  if (Status s = focusByClick(grid); s != Status::Ok) return s;
  Status s = moveCell(grid, row, column, Key::Click);
  // done runs even when the move was refused, and that status is returned.
  done();
  return s;
}

Status gridDoubleClick(Hwnd grid, int row, int column) {
  Status s = gridClick(grid, row, column);
  if (s != Status::Ok) return s;
  GridEvent ev{controlId(grid), grid, row, column, Key::Click};
  // Without an owner dialog there is no default handling of a double click.
  if (Hwnd dlg = ownerDialog(parent(grid)))
    sendMessage(dlg, msg::GridDoubleClick, static_cast<std::uintptr_t>(ev.id),
                reinterpret_cast<std::intptr_t>(&ev));
  done();
  return Status::Ok;
}

Status gridEdit(Hwnd grid, int row, int column, std::string_view text) {
  if (Status s = reachable(grid); s != Status::Ok) return s;
  if (Status s = checkCell(grid, row, column); s != Status::Ok) return s;
  // Read-only is checked before the click, so a refused edit does not move the cursor.
  if (isReadOnly(grid) || gridColumns(grid)[column].readOnly) return Status::ReadOnly;
  if (Status s = gridClick(grid, row, column); s != Status::Ok) return s;
  // The row may have moved under a handler; type only into the cell the person is in.
  if (gridCurrent(grid) != GridCell{row, column}) return Status::Refused;
  std::string typed = detail::cutToLimit(text, gridColumns(grid)[column].limit);
  if (typed != gridCell(grid, row, column)) {
    gridSetCell(grid, row, column, typed);
    GridEvent ev{controlId(grid), grid, row, column, Key::None};
    // The dialog hears GridCellEdited first; Changed follows only when the grid still exists.
    if (Hwnd dlg = ownerDialog(parent(grid)))
      sendMessage(dlg, msg::GridCellEdited, static_cast<std::uintptr_t>(ev.id),
                  reinterpret_cast<std::intptr_t>(&ev));
    if (isWindow(grid)) command(grid, notify::Changed);
  }
  done();
  return Status::Ok;
}

Status gridKey(Hwnd grid, Key k) {
  if (Status s = reachable(grid); s != Status::Ok) return s;
  if (kind(grid) != Kind::Grid) return Status::WrongKind;
  if (Status s = focusByClick(grid); s != Status::Ok) return s;
  GridCell cur = gridCurrent(grid);
  // The event carries the cell that was current when the key was pressed.
  GridEvent ev{controlId(grid), grid, cur.row, cur.column, k};
  if (Hwnd dlg = ownerDialog(parent(grid)))
    sendMessage(dlg, msg::GridKey, static_cast<std::uintptr_t>(ev.id), reinterpret_cast<std::intptr_t>(&ev));
  else
    detail::defaultGridKey(0, ev);
  done();
  return Status::Ok;
}

Status headerClick(Hwnd grid, int column) {
  if (Status s = reachable(grid); s != Status::Ok) return s;
  if (kind(grid) != Kind::Grid) return Status::WrongKind;
  auto cols = gridColumns(grid);
  if (column < 0 || column >= static_cast<int>(cols.size()) || cols[column].hidden) return Status::OutOfRange;
  // Row -1 marks the header; the focus is not moved for a header click.
  GridEvent ev{controlId(grid), grid, -1, column, Key::Click};
  if (Hwnd dlg = ownerDialog(parent(grid)))
    sendMessage(dlg, msg::GridHeaderClick, static_cast<std::uintptr_t>(ev.id),
                reinterpret_cast<std::intptr_t>(&ev));
  else
    detail::defaultHeaderClick(0, ev);
  done();
  return Status::Ok;
}

// No reachability check: a hidden or minimized window can still be closed, and only a disabled one
// refuses.
Status close(Hwnd window) {
  if (!isWindow(window)) return Status::NoWindow;
  if (!isWindowEnabled(window)) return Status::Disabled;
  sendMessage(window, msg::Close, 0, 0);
  done();
  return Status::Ok;
}

}  // namespace user
}  // namespace os
