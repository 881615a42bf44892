// Screen base classes: window objects bound to windows of the window system (os/).
//
//   WindowObject      an object that reacts to the messages of one window and lives as long as it
//   PVDialog          a screen: a dialog made from its template, with a set-up run at creation
//   PVMDIDialog       a screen that is itself an MDI child (no frame around it)
//   PVmdiwinDlg       the MDI child frame around a screen or a tab window; its window-class name is
//                     the window key by which launchers find an open screen
//   Tbacktab          a tab window holding one screen per page
//   VXRPropertyPage   a screen that is one page of a Tbacktab
//
// Ownership: an object is built by its creator and handed to WindowObject::create(), which makes
// the window. From then on the window owns the object: it is deleted when the window is destroyed
// (the user closes the screen, the frame goes, the program destroys it). When no window could be
// made, create() deletes the object and returns 0. A frame or tab window owns the objects of its
// client and pages in the same way.
//
// Binding a screen to its dialog: a PVDialog being created is the module-wide pending screen until
// its dialog window receives its first message (other than Enable and CancelMode, which come before
// a window is ready on the platform the screens were written for). StdPVDlgProc binds the pending
// screen to that window and hands it every later message (see dialogProc below).
//
// Everything here runs on the user-interface thread, one call at a time, like the window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/dialog.h"
#include "os/window.h"

namespace q32 {

// ---- fonts -------------------------------------------------------------------------------------
// A font a renderer can use for a control, e.g. the fixed-pitch font of code and number fields.
struct FontSpec {
  std::string face;   // "Courier"
  int pointSize = 0;  // 10
  bool fixedPitch = false;
};
// Gives a control a font; the font must outlive the control (null goes back to the default).
void setControlFont(os::Hwnd control, const FontSpec* font);
const FontSpec* controlFont(os::Hwnd control);  // null: the renderer's default

// ---- window objects ----------------------------------------------------------------------------
class WindowObject {
 public:
  struct Attributes {
    std::uint32_t Style = 0;  // style bits the window is created with (os::style)
  };

  virtual ~WindowObject();
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  // Makes the object's window below `parent` (0: the parent given at construction) and hands the
  // object to it. Returns the window, or 0 when none could be made (the object is gone then too).
  // An exception from the object's own start-up is passed on after the window and the object are
  // cleaned away.
  static os::Hwnd create(std::unique_ptr<WindowObject> object, os::Hwnd parent = 0);

  // The object bound to a window, or null.
  static WindowObject* fromWindow(os::Hwnd h);

  os::Hwnd HWindow() const { return hwnd_; }
  os::Hwnd Parent() const { return parent_; }
  bool hasWindow() const { return hwnd_ != 0 && os::isWindow(hwnd_); }
  // Destroys the window, and with it this object.
  void destroy();

  // Run when the object goes (its window destroyed, or never made): for registries that must
  // forget it. Hooks get the object's address only for comparison.
  void whenDestroyed(std::function<void(WindowObject*)> hook);

  Attributes Attr;

 protected:
  explicit WindowObject(os::Hwnd parent);

  // Makes the window and binds it (bind()); returns it, or 0 on failure.
  virtual os::Hwnd makeWindow(os::Hwnd parent) = 0;
  // Messages of the bound window. Nonzero: handled. NcDestroy frees the object after this returns.
  virtual std::intptr_t handleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

  // Binds the object to its window: the window now owns it.
  void bind(os::Hwnd h);
  // A window procedure that routes to the bound object (for windows this class makes itself).
  static std::intptr_t route(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  friend std::intptr_t dialogProc(os::Hwnd, unsigned, std::uintptr_t, std::intptr_t);
  std::intptr_t deliver(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

  os::Hwnd hwnd_ = 0;
  os::Hwnd parent_ = 0;
  os::WndProc previousProc_;  // the window's procedure before a dialog procedure bound this object
  std::vector<std::function<void(WindowObject*)>> hooks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- screens -----------------------------------------------------------------------------------
class PVDialog : public WindowObject {
 public:
  // A screen with its parent window and its own dialog template; its dialog window gets the class
  // name given ("Dialog" when empty).
  PVDialog(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className = {});

  const os::DialogTemplate& dialogTemplate() const { return template_; }
  os::Hwnd item(int id) const;  // the control with this identifier, or 0
  std::string itemText(int id) const;
  void setItemText(int id, std::string_view text);
  void setFieldFont(int id, const FontSpec* font);
  // As the Close button: closes the screen unless canClose() says no. True when it closed.
  bool closeWindow();

 protected:
  // Start-up, run once the dialog's controls exist (inside create()). Moving the focus here keeps
  // it there; otherwise it goes to the first field.
  virtual void setupWindow() {}
  // Run while the window is being destroyed (controls still exist).
  virtual void cleanupWindow() {}
  // A command from a control (button pressed, field changed, ...). Nonzero: handled.
  virtual std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) { return 0; }
  // Asked before the screen closes (Close button, close box, Escape). False keeps it open.
  virtual bool canClose() { return true; }
  // Every message of the dialog. The base calls the hooks above; a screen overrides it for field
  // exits, keys, grid events and timers, and calls the base for the rest. Nonzero: handled;
  // 0 lets the window system's default handling follow.
  virtual std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

  os::Hwnd makeWindow(os::Hwnd parent) override;
  std::intptr_t handleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

  // The dialog procedure this kind of screen is made with.
  virtual os::WndProc procedure() const;

 private:
  friend std::intptr_t dialogProc(os::Hwnd, unsigned, std::uintptr_t, std::intptr_t);
  void applyStyle();

  os::DialogTemplate template_;
  std::string className_;
};

// A screen that is an MDI child itself, made directly on the host's MDI client; its class name is
// its window key.
class PVMDIDialog : public PVDialog {
 public:
  PVMDIDialog(os::Hwnd mdiClient, const os::DialogTemplate& dialogTemplate, std::string windowKey);

 protected:
  os::WndProc procedure() const override;
};

// The MDI child frame around a screen (or a tab window). Made hidden or shown, sized or fixed, as
// its style says; sized to fit its client.
class PVmdiwinDlg : public WindowObject {
 public:
  PVmdiwinDlg(os::Hwnd mdiClient, std::string title, std::unique_ptr<WindowObject> client);

  // The window key: the frame's window-class name (compared on 24 characters).
  void setWindowClassName(std::string key) { className_ = std::move(key); }
  const std::string& windowClassName() const { return className_; }
  // Clears style bits before creation, e.g. os::style::Visible to make the frame hidden.
  void clearStyle(std::uint32_t bits) { Attr.Style &= ~bits; }
  // The client's object (null once its window is gone).
  WindowObject* client() const;

 protected:
  os::Hwnd makeWindow(os::Hwnd parent) override;

 private:
  std::string title_;
  std::string className_ = "PVmdiwinDlg";
  std::unique_ptr<WindowObject> pendingClient_;
  os::Hwnd clientWindow_ = 0;
};

// A tab window whose pages are screens; the first page is shown first.
class Tbacktab : public WindowObject {
 public:
  explicit Tbacktab(os::Hwnd parent, int id = 0);

  // Pages are made when the tab window is.
  void addPage(std::unique_ptr<PVDialog> page, std::string label);
  int pageCount() const;
  os::Hwnd pageWindow(int index) const;
  PVDialog* page(int index) const;
  bool selectPage(int index);  // as the program: no notification

 protected:
  os::Hwnd makeWindow(os::Hwnd parent) override;

 private:
  int id_;
  std::vector<std::pair<std::unique_ptr<PVDialog>, std::string>> pending_;
  std::vector<os::Hwnd> pages_;
};

// A screen that is one page of a tab window.
class VXRPropertyPage : public PVDialog {
 public:
  using PVDialog::PVDialog;
  // The tab window the page sits on (null before creation or on a page made on its own).
  Tbacktab* tabWindow() const;
  // Brings this page forward.
  bool showPage();
};

// ---- dialog procedures -------------------------------------------------------------------------
// The procedure of PVDialog windows: on the first message of a window that has no screen yet
// (other than Enable and CancelMode, passed over), binds the pending screen to it, clears the
// pending reference and routes the window's messages to the screen from then on, whatever
// procedure the window had (it is kept, and given back should the screen go before its window).
// Every message of a bound window goes to its screen's dialogFunction, whose result is returned.
// With no screen the result is 0.
std::intptr_t dialogProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
// The same for PVMDIDialog windows.
std::intptr_t mdiDialogProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
// The screen being created and not bound yet (null when none).
PVDialog* pendingScreen();
void setPendingScreen(PVDialog* screen);

// ---- helpers of the host frame -----------------------------------------------------------------
// Centres a window over its parent (a top-level window over the screen).
void CenterDialog(os::Hwnd h);
// The host's MDI client window (the argument is unused and 0 by convention); 0 without a host frame.
os::Hwnd VXRReturnMDIWin(int unused = 0);
// Nonzero when the system is too short of resources to open another large screen: little memory
// left, or the window system already holding a very large number of windows.
int VXRCheckResources();
// Replaces the measure VXRCheckResources uses (a host with its own, or a test); empty restores it.
void setResourceProbe(std::function<bool()> lowResources);

}  // namespace q32
