// The C++ face of automation: drive a screen as a person would, by control identifier.
//
//   os::Driver w = os::Driver::find("PVvxrltl87Dlg");
//   w.type(401, "CLE");
//   w.leave(401, os::Key::Enter);
//   w.press(os::btn::Accept);
//   EXPECT_EQ(w.text(315), "");
//   EXPECT_EQ(w.grid(105).cell(0, 0), "NEW");
//
// A Driver wraps any window (an MDI frame, a dialog, a tab window) and finds controls anywhere
// below it. Actions return the Status of os/user.h. Mistakes of the script itself (no such window
// or control, a control of the wrong kind, an index out of range) are also reported through the
// headless desktop's failure hook, so a test that names a wrong identifier fails at that line;
// refusals a screen may rightly give (hidden, disabled, read-only, focus kept) are only returned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/controls.h"
#include "os/messages.h"
#include "os/user.h"
#include "os/window.h"

namespace os {

class GridDriver {
 public:
  GridDriver(Hwnd grid, std::string where);
  Hwnd hwnd() const { return grid_; }
  int rows() const;
  int columns() const;
  std::string cell(int row, int column) const;
  std::vector<std::string> row(int row) const;
  std::string heading(int column) const;
  GridCell current() const;
  Status click(int row, int column);
  Status doubleClick(int row, int column);
  Status edit(int row, int column, std::string_view text);
  Status key(Key k);
  Status header(int column);

 private:
  Status check(Status s, const char* action) const;
  Hwnd grid_;
  std::string where_;
};

class Driver {
 public:
  explicit Driver(Hwnd window = 0) : window_(window) {}
  // The first window (in creation order) with this class name (24 characters) and/or caption;
  // a failure is reported when there is none.
  static Driver find(std::string_view className, std::string_view caption = {});
  static bool exists(std::string_view className, std::string_view caption = {});
  // The active MDI child of the main frame (the screen a launcher just opened or brought forward);
  // a failure is reported when there is none.
  static Driver active();

  Hwnd hwnd() const { return window_; }
  explicit operator bool() const { return isWindow(window_); }
  std::string caption() const;
  Hwnd control(int id) const;  // 0 (and a failure) when there is none
  bool has(int id) const;      // quietly

  // ---- what a person does ----
  Status type(int id, std::string_view text);
  Status leave(int id, Key k = Key::Tab);  // the key pressed in that field (Enter, Tab, Shift-Tab)
  Status key(int id, Key k);
  Status press(int id);  // a push button
  Status click(int id);
  Status tick(int id, bool checked = true);
  Status untick(int id) { return tick(id, false); }
  Status choose(int id, int index);
  Status choose(int id, std::string_view item);
  Status doubleClick(int id, int index);
  Status selectTab(int id, int index);
  Status close();
  GridDriver grid(int id);

  // ---- what a person sees ----
  std::string text(int id) const;
  Size pictureSize(int id) const;  // of the image a picture control shows; {0, 0} when empty
  std::string label(int id) const;
  bool checked(int id) const;
  int selection(int id) const;
  std::vector<std::string> items(int id) const;
  bool enabled(int id) const;  // enabled here and above
  bool visible(int id) const;  // shown here and above, on the page shown
  bool readOnly(int id) const;
  int focusId() const;  // identifier of the control with the focus, if it lies in this window

 private:
  Status check(Status s, const char* action, int id) const;
  Hwnd window_;
};

// Reports a scripting mistake through the installed desktop (the headless failure hook), or on
// standard error when another desktop is installed.
void reportScriptFailure(const std::string& message);

}  // namespace os
