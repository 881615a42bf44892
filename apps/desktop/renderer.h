// Shows the windows of the window system (os/) as Qt widgets and turns what the person does with
// the widgets into the user actions of os/user.h, the same calls the automation makes, so that a
// screen behaves alike on the desktop and headless.
//
// - Every child of the host frame's MDI client becomes a QMdiSubWindow with the frame's caption,
//   position, size and state (normal, minimised, maximised, hidden); a dialog made from a template
//   is laid out from it (rows, group boxes, tab pages, grids with their entry row); a tab window
//   shows its page windows as tabs; other windows place their children where the window system has
//   them. Modal dialogs run as QDialogs (runModal); other top-level dialogs as windows of their own.
// - Window system -> widgets: every change the window system reports (text, label, enabled,
//   visible, read-only, checked, list items and choice, grid cells and current cell, tab page,
//   focus, position, z-order) is applied on the next sync(), which the renderer schedules itself;
//   sync() may also be called to apply them at once.
// - Widgets -> window system: typing, Enter/Tab/Shift-Tab/Escape and function keys, clicks into
//   fields, buttons, check boxes, radios, lists, tab pages, grid cell clicks, cell edits, grid keys
//   and heading clicks, and the close box become user::type, user::key, user::click... A refused
//   action leaves the widget as the window system has it. Moving or sizing a sub-window, minimising
//   or restoring it and activating it are told to the window system as well.
#pragma once

#include <functional>
#include <memory>

#include "os/desktop.h"
#include "os/window.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace desk {

class Renderer {
 public:
  explicit Renderer(QMdiArea* area);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The host frame whose MDI client's children are shown in the MDI area.
  void setMainFrame(os::Hwnd frame);
  os::Hwnd mainFrame() const;

  // A change reported by the window system (QtDesktop forwards them here).
  void windowEvent(os::Hwnd h, os::WindowEvent e);
  // Applies every change reported so far and builds the widgets of new windows.
  void sync();
  // The MDI area changed its size: sub-windows are kept inside it (a screen larger than the room
  // scrolls inside its own sub-window).
  void workspaceResized();
  // Told where a screen's sub-window was moved to by the person (or by arranging the windows).
  void onScreenMoved(std::function<void(int x, int y)> hook);

  // Runs a modal dialog of the window system as a Qt dialog until it is ended or destroyed.
  int runModal(os::Hwnd dialog, QWidget* parent);

  QMdiArea* mdiArea() const;
  // The sub-window of an MDI child, or null.
  QMdiSubWindow* subWindow(os::Hwnd frame) const;
  // The input widget of a control (the QLineEdit of an edit, the QTableWidget of a grid ...).
  QWidget* widget(os::Hwnd control) const;
  // The widget a window is shown as: the window of a top-level or modal dialog, else the widget
  // of a dialog or container inside its frame.
  QWidget* view(os::Hwnd window) const;
  // The window a widget shows, or 0.
  os::Hwnd hwndOf(const QWidget* w) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> d;
};

}  // namespace desk
