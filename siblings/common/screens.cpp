/*
 * Opens a dialog built by the caller as a visible MDI child, finding the MDI client through the
 * caller's top-level window or else the main frame.
 */
#include "siblings/common/screens.h"

#include "os/desktop.h"
#include "os/window.h"
#include "q32015/screen.h"

namespace sib {

int openMdiScreen(os::Hwnd parent, const std::string& key, const char* title,
                  const std::function<std::unique_ptr<q32::PVDialog>(os::Hwnd)>& build) {
  os::Hwnd top = os::isWindow(parent) ? os::topLevel(parent) : 0;
  os::Hwnd client = top ? os::mdiClient(top) : 0;
  if (!client) client = os::mdiClient(os::mainFrame());
  if (!client) return 0;
  // When a window is already open under key, it is brought forward and no new screen is built.
  if (os::mdiBringForward(client, key) > 0) return 0;
  // build gets the caller's window when it is a window, otherwise the MDI client.
  auto screen = build(os::isWindow(parent) ? parent : client);
  if (!screen) return 0;
  screen->Attr.Style = 0;
  auto frame = std::make_unique<q32::PVmdiwinDlg>(client, title, std::move(screen));
  frame->clearStyle(os::style::Visible | os::style::SizingBorder | os::style::MaximizeBox);
  frame->setWindowClassName(key);
  os::Hwnd f = q32::WindowObject::create(std::move(frame));
  if (!f) return 0;
  const os::Size s = os::desktop().screenSize();
  // The window is moved to the origin only when the width is under 801 and the height is also
  // under 601.
  if (s.width < 801 && s.height < 601) os::moveTo(f, 0, 0);
  os::setWindowText(f, title);
  os::showWindow(f, true);
  os::setFocus(f);
  return 1;
}

}  // namespace sib
