// The desktop: everything that talks with the person at the screen other than the windows
// themselves (message boxes, input boxes, progress windows, popup menus, beeps, the wait cursor,
// screen size, printers, running modal dialogs).
//
// One desktop is installed at a time: the headless one (os/headless.h) for tests and automation,
// the Qt one in the desktop host. Code asks os::desktop() and never knows which it has.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/window.h"

namespace os {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Exclamation, Question, Stop };
// The button pressed. Values are those of the platform (Cancel is 2, like the Close command).
enum class Answer : int { None = 0, Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

const char* buttonsName(Buttons b);
const char* iconName(Icon i);
const char* answerName(Answer a);
std::vector<Answer> answersOf(Buttons b);  // the buttons of a box, left to right
bool offers(Buttons b, Answer a);

struct MessageBoxSpec {
  std::string text;
  std::string caption;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0 = first button, 1 = second, 2 = third
  Hwnd owner = 0;
};

struct InputBoxSpec {
  std::string title;
  std::string prompt;
  std::string initial;
  int maxLength = 0;  // characters; 0 = no limit
  Hwnd owner = 0;
};

// Choosing a file to open.
struct FileDialogSpec {
  std::string title;
  std::string filter;  // "Images (*.png *.jpg)"; empty: every file
  std::string folder;  // where it opens; empty: the desktop's choice
  Hwnd owner = 0;
};

struct PopupMenuSpec {
  std::string title;
  std::vector<std::string> items;
  Hwnd owner = 0;
};

// A progress window, open while the object lives.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setText(std::string_view text) = 0;
  virtual void setRange(long low, long high) = 0;
  virtual void setPosition(long position) = 0;
  // True once the person pressed Cancel. Reading it also lets the desktop process pending input,
  // so long runs call it between steps. The flag stays set until clearCancel() (after the run has
  // asked "Cancel Operation?" and the answer was to go on).
  virtual bool cancelRequested() = 0;
  virtual void clearCancel() = 0;
};

// What a window did, told to the desktop so that a renderer can follow the window system.
enum class WindowEvent {
  Created,
  Destroyed,
  Text,
  State,
  Checked,
  Items,
  Selection,
  Grid,
  Focus,
  Rect,
  ZOrder,
  Label,
  Picture
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual Answer messageBox(const MessageBoxSpec& box) = 0;
  // The text entered (cut to maxLength), or nothing when cancelled.
  virtual std::optional<std::string> inputBox(const InputBoxSpec& box) = 0;
  // Index of the item chosen, or -1 when the menu was dismissed.
  virtual int popupMenu(const PopupMenuSpec& menu) = 0;
  // The path of the file chosen, or nothing when cancelled. A desktop that cannot ask (a batch
  // host) cancels.
  virtual std::optional<std::string> openFileName(const FileDialogSpec&) { return std::nullopt; }
  virtual std::unique_ptr<Progress> openProgress(std::string_view title, Hwnd owner) = 0;
  virtual void beep() = 0;
  virtual void setWaitCursor(bool on) = 0;
  virtual Size screenSize() = 0;
  virtual std::vector<std::string> printers() = 0;
  virtual std::string defaultPrinter() = 0;
  // Runs a modal dialog until endDialog; returns its code.
  virtual int runModal(Hwnd dialog) = 0;
  // Lets pending input and posted messages be processed (long loops call it between steps).
  virtual void processEvents() = 0;
  // Told about window changes; a renderer redraws what changed. Default: nothing.
  virtual void windowEvent(Hwnd, WindowEvent) {}
};

// The installed desktop. Before any is installed a headless one serves (its unscripted boxes are
// reported on standard error and answered safely).
Desktop& desktop();
// Installs d (not owned; nullptr goes back to the built-in one) and returns the one it replaces.
Desktop* setDesktop(Desktop* d);

// Shorthands.
Answer messageBox(Hwnd owner, std::string_view text, std::string_view caption, Buttons buttons = Buttons::Ok,
                  Icon icon = Icon::None, int defaultButton = 0);
void beep();

// Shows the wait cursor while it lives; nests.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace os
