/*
 * Gives test scripts a person's view of a window. A Driver holds one window handle and reaches
 * controls below it by identifier, and a GridDriver holds one grid handle plus a description of
 * where that grid is. Each action looks up its control through control(), hands it to the matching
 * user:: call, and passes the resulting Status through check(). check() reports scripting mistakes
 * via reportScriptFailure but returns the status unchanged. Readers also go through control(), so
 * a missing control is reported, and they then query whatever handle came back, including 0.
 */
#include "os/driver.h"

#include <cstdio>

#include "os/desktop.h"
#include "os/dialog.h"
#include "os/headless.h"

namespace os {

// A dynamic_cast chooses where the message goes. Only when the installed desktop is a
// HeadlessDesktop does it reach fail, and through it the failure list and hook. Any other desktop
// just gets a line on standard error.
void reportScriptFailure(const std::string& message) {
  if (auto* h = dynamic_cast<HeadlessDesktop*>(&desktop()))
    h->fail(message);
  else
    std::fprintf(stderr, "automation: %s\n", message.c_str());
}

namespace {
// These statuses mean the script named something wrong. Any other status passes through check
// without a report.
bool isMistake(Status s) {
  return s == Status::NoWindow || s == Status::NoControl || s == Status::WrongKind || s == Status::OutOfRange;
}

// Names a window for messages. It uses the window's text in quotes, or else the text of its
// frameClient, or else its class name. A window that no longer exists is given by handle number
// followed by "(gone)".
std::string describe(Hwnd w) {
  if (!isWindow(w)) return "window " + std::to_string(w) + " (gone)";
  std::string c = windowText(w);
  if (c.empty()) c = windowText(frameClient(w));  // an MDI frame is known by its screen's title
  return "\"" + (c.empty() ? className(w) : c) + "\"";
}
}  // namespace

// ---- Driver ------------------------------------------------------------------------------------

Driver Driver::find(std::string_view cls, std::string_view caption) {
  // Only the first match is used. With none, the message names the class and, if one was given,
  // the caption.
  auto found = findWindows(cls, caption);
  if (found.empty()) {
    reportScriptFailure("no window with class name \"" + std::string(cls) + "\"" +
                        (caption.empty() ? std::string() : " and caption \"" + std::string(caption) + "\""));
    // An empty Driver comes back, so later calls on it report that the window does not exist.
    return Driver(0);
  }
  return Driver(found.front());
}

// Uses the same search as find but stays silent, for scripts that branch on whether a window is
// there.
bool Driver::exists(std::string_view cls, std::string_view caption) {
  return !findWindows(cls, caption).empty();
}

Driver Driver::active() {
  // Goes from the main frame to its MDI client to the active child. A 0 child is reported and
  // still returned, wrapped as Driver(0).
  Hwnd child = mdiActive(mdiClient(mainFrame()));
  if (!child) reportScriptFailure("no screen is open in the main frame");
  return Driver(child);
}

std::string Driver::caption() const {
  return windowText(window_);
}

Hwnd Driver::control(int id) const {
  // The window is checked first, so a vanished window gives one message naming it rather than a
  // "no control" message. Both failing paths report and return 0.
  if (!isWindow(window_)) {
    reportScriptFailure("control " + std::to_string(id) + ": the window " + std::to_string(window_) +
                        " does not exist");
    return 0;
  }
  Hwnd c = findControl(window_, id);
  if (!c) reportScriptFailure("no control " + std::to_string(id) + " in " + describe(window_));
  return c;
}

bool Driver::has(int id) const {
  // Unlike control, this neither checks the window nor reports, so it suits probing for optional
  // controls.
  return findControl(window_, id) != 0;
}

Status Driver::check(Status s, const char* action, int id) const {
  // For example, a report reads "press 12 in \"Order\": " followed by the statusName text.
  if (isMistake(s))
    reportScriptFailure(std::string(action) + " " + std::to_string(id) + " in " + describe(window_) + ": " +
                        statusName(s));
  return s;
}

Status Driver::type(int id, std::string_view text) {
  Hwnd c = control(id);
  // When control() has already reported, NoControl is returned without running check, so the same
  // mistake is never reported twice.
  return c ? check(user::type(c, text), "type into", id) : Status::NoControl;
}

Status Driver::leave(int id, Key k) {
  // Does the same as key; the separate name reads as leaving a field.
  return key(id, k);
}

Status Driver::key(int id, Key k) {
  Hwnd c = control(id);
  return c ? check(user::key(c, k), "key in", id) : Status::NoControl;
}

Status Driver::press(int id) {
  Hwnd c = control(id);
  if (!c) return Status::NoControl;
  // Non-buttons are refused with WrongKind before any click is sent. click below makes no such
  // kind check.
  if (kind(c) != Kind::Button) return check(Status::WrongKind, "press", id);
  return check(user::click(c), "press", id);
}

Status Driver::click(int id) {
  Hwnd c = control(id);
  return c ? check(user::click(c), "click", id) : Status::NoControl;
}

Status Driver::tick(int id, bool checked) {
  Hwnd c = control(id);
  // The action word in a report follows the flag: "tick" or "untick".
  return c ? check(user::tick(c, checked), checked ? "tick" : "untick", id) : Status::NoControl;
}

Status Driver::choose(int id, int index) {
  Hwnd c = control(id);
  return c ? check(user::choose(c, index), "choose in", id) : Status::NoControl;
}

Status Driver::choose(int id, std::string_view item) {
  Hwnd c = control(id);
  return c ? check(user::choose(c, item), "choose in", id) : Status::NoControl;
}

Status Driver::doubleClick(int id, int index) {
  Hwnd c = control(id);
  return c ? check(user::doubleClick(c, index), "double-click in", id) : Status::NoControl;
}

Status Driver::selectTab(int id, int index) {
  Hwnd c = control(id);
  return c ? check(user::selectTab(c, index), "select tab of", id) : Status::NoControl;
}

Status Driver::close() {
  // Acts on the window itself, so any report shows id 0.
  return check(user::close(window_), "close", 0);
}

GridDriver Driver::grid(int id) {
  Hwnd c = control(id);
  // A control that exists but is not a grid is reported and replaced by 0. The description is
  // built now, so later grid reports name both the grid and the window.
  if (c && kind(c) != Kind::Grid) {
    check(Status::WrongKind, "grid", id);
    c = 0;
  }
  return GridDriver(c, "grid " + std::to_string(id) + " in " + describe(window_));
}

std::string Driver::text(int id) const {
  return controlText(control(id));
}
Size Driver::pictureSize(int id) const {
  Hwnd c = control(id);
  // A non-picture is reported, but its size is still asked for.
  if (c && kind(c) != Kind::Picture)
    reportScriptFailure("control " + std::to_string(id) + " is not a picture");
  return os::pictureSize(c);
}
std::string Driver::label(int id) const {
  return controlLabel(control(id));
}
bool Driver::checked(int id) const {
  return isChecked(control(id));
}
int Driver::selection(int id) const {
  return listSelection(control(id));
}
std::vector<std::string> Driver::items(int id) const {
  return listItems(control(id));
}
bool Driver::enabled(int id) const {
  return isWindowEnabled(control(id));
}
bool Driver::visible(int id) const {
  return isWindowVisible(control(id));
}
bool Driver::readOnly(int id) const {
  return isReadOnly(control(id));
}

int Driver::focusId() const {
  Hwnd f = focus();
  // Returns 0 when nothing has the focus or the focus lies outside this window.
  return f && isDescendant(window_, f) ? controlId(f) : 0;
}

// ---- GridDriver --------------------------------------------------------------------------------

GridDriver::GridDriver(Hwnd grid, std::string where) : grid_(grid), where_(std::move(where)) {}

Status GridDriver::check(Status s, const char* action) const {
  // Works like Driver::check but names where_ instead, e.g. "click in grid 105 in \"Order\": "
  // followed by the status name.
  if (isMistake(s)) reportScriptFailure(std::string(action) + " in " + where_ + ": " + statusName(s));
  return s;
}

int GridDriver::rows() const {
  return gridRowCount(grid_);
}
int GridDriver::columns() const {
  return gridColumnCount(grid_);
}

std::string GridDriver::cell(int row, int column) const {
  // Bounds are read fresh from rows() and columns() on each call. The report names the cell, e.g.
  // "cell (3, 1) in grid ...".
  if (row < 0 || row >= rows() || column < 0 || column >= columns())
    check(Status::OutOfRange, ("cell (" + std::to_string(row) + ", " + std::to_string(column) + ")").c_str());
  return gridCell(grid_, row, column);
}

std::vector<std::string> GridDriver::row(int row) const {
  if (row < 0 || row >= rows()) check(Status::OutOfRange, ("row " + std::to_string(row)).c_str());
  return gridRow(grid_, row);
}

std::string GridDriver::heading(int column) const {
  auto cols = gridColumns(grid_);
  // A bad column returns an empty string right after the report, because cols[column] would
  // otherwise index past the vector.
  if (column < 0 || column >= static_cast<int>(cols.size())) {
    check(Status::OutOfRange, ("heading " + std::to_string(column)).c_str());
    return {};
  }
  return cols[column].heading;
}

GridCell GridDriver::current() const {
  return gridCurrent(grid_);
}
Status GridDriver::click(int row, int column) {
  // Grid actions pass coordinates straight to user::. Any range refusal comes back as a Status
  // that check reports.
  return check(user::gridClick(grid_, row, column), "click");
}
Status GridDriver::doubleClick(int row, int column) {
  return check(user::gridDoubleClick(grid_, row, column), "double-click");
}
Status GridDriver::edit(int row, int column, std::string_view text) {
  return check(user::gridEdit(grid_, row, column, text), "edit");
}
Status GridDriver::key(Key k) {
  return check(user::gridKey(grid_, k), "key");
}
Status GridDriver::header(int column) {
  return check(user::headerClick(grid_, column), "header click");
}

}  // namespace os
