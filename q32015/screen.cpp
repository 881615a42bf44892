/*
 * Binds C++ objects to windows of the window system and keeps each object alive as long as its
 * window. An object's pointer is stored as a window property; route and dialogProc look it up and
 * hand messages to deliver, which frees the object after NcDestroy. create releases ownership
 * before makeWindow runs and uses the shared alive flag to learn whether start-up already deleted
 * the object. Dialog screens are bound through the module-wide pending pointer, which makeWindow
 * sets and dialogProc takes on the first real message. Frames and tab windows build their client
 * or pages through create, with themselves as parent.
 */
#include "q32015/screen.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "os/controls.h"
#include "os/desktop.h"

namespace q32 {
namespace {

// Property names under which a bound object's pointer and a control's font pointer are stored as
// integers; fromWindow and controlFont read them back by the same names.
constexpr std::string_view kObjectProp = "q32.WindowObject";
constexpr std::string_view kFontProp = "q32.Font";

// Style bits that make a window look like a window of its own rather than part of another.
constexpr std::uint32_t kFrameBits = os::style::Caption | os::style::SysMenu | os::style::SizingBorder |
                                     os::style::MinimizeBox | os::style::MaximizeBox;

// The screen whose dialog is being created and is not yet bound: set by PVDialog::makeWindow,
// taken and cleared by dialogProc.
PVDialog* g_pending = nullptr;
// When set, decides VXRCheckResources alone in place of the memory and window-count measure.
std::function<bool()> g_resourceProbe;

// Below this much available memory a large screen could fail half-way through its start-up.
constexpr long long kLowMemoryKiB = 32 * 1024;
// Far beyond what a user keeps open; more means something is leaking windows.
constexpr std::size_t kWindowLimit = 50000;

// Scans /proc/meminfo for the line starting with MemAvailable: and parses the number after that
// 13-character label, which the kernel gives in KiB.
long long availableMemoryKiB() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) == 0) {
      std::istringstream fields(line.substr(13));
      long long kib = -1;
      fields >> kib;
      return kib;
    }
  }
  return -1;  // unknown: not counted as low
}

}  // namespace

// ---- fonts -------------------------------------------------------------------------------------

void setControlFont(os::Hwnd control, const FontSpec* font) {
  // Only the pointer is stored, as an integer window property; controlFont casts it back and gets
  // null once the property is removed.
  if (font)
    os::setProp(control, kFontProp, reinterpret_cast<std::intptr_t>(font));
  else
    os::removeProp(control, kFontProp);
}

const FontSpec* controlFont(os::Hwnd control) {
  return reinterpret_cast<const FontSpec*>(os::prop(control, kFontProp));
}

// ---- window objects ----------------------------------------------------------------------------

WindowObject::WindowObject(os::Hwnd parent) : parent_(parent) {}

// Marks the object dead first, so create's discard, which holds the same flag, never deletes it a
// second time. If the window still points at this object, the property is removed so route finds
// nothing for later messages, and the procedure dialogProc replaced is put back. Hooks are moved
// to a local before they run, so a hook that registers another does not change the vector being
// looped over.
WindowObject::~WindowObject() {
  *alive_ = false;
  if (hwnd_ && fromWindow(hwnd_) == this) {
    os::removeProp(hwnd_, kObjectProp);
    if (previousProc_) os::setWindowProc(hwnd_, std::move(previousProc_));
  }
  auto hooks = std::move(hooks_);
  for (auto& hook : hooks)
    if (hook) hook(this);
}

os::Hwnd WindowObject::create(std::unique_ptr<WindowObject> object, os::Hwnd parent) {
  if (!object) return 0;
  // Ownership is released before makeWindow because the window may delete the object during its
  // own creation; the copied alive flag is then the only way to learn that.
  WindowObject* raw = object.release();
  std::shared_ptr<bool> alive = raw->alive_;
  if (parent) raw->parent_ = parent;
  // Once bound, the window owns the object: destroying the window frees it.
  auto discard = [&] {
    // Destroying a bound window deletes the object through deliver on NcDestroy; the recheck
    // deletes it directly only when that did not happen.
    if (!*alive) return;
    if (raw->hwnd_ && os::isWindow(raw->hwnd_)) os::destroyWindow(raw->hwnd_);
    if (*alive) delete raw;
  };
  os::Hwnd h = 0;
  try {
    h = raw->makeWindow(raw->parent_);
  } catch (...) {
    discard();
    throw;
  }
  if (!*alive) return 0;  // its own start-up closed it
  // Success needs the returned window to be the one the object bound, and still existing; a window
  // made but never bound, or already gone, is cleaned away.
  if (h && h == raw->hwnd_ && os::isWindow(h)) return h;
  discard();
  return 0;
}

WindowObject* WindowObject::fromWindow(os::Hwnd h) {
  return reinterpret_cast<WindowObject*>(os::prop(h, kObjectProp));
}

void WindowObject::destroy() {
  if (hasWindow()) os::destroyWindow(hwnd_);
}

void WindowObject::whenDestroyed(std::function<void(WindowObject*)> hook) {
  hooks_.push_back(std::move(hook));
}

void WindowObject::bind(os::Hwnd h) {
  hwnd_ = h;
  os::setProp(h, kObjectProp, reinterpret_cast<std::intptr_t>(this));
}

std::intptr_t WindowObject::route(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  WindowObject* o = fromWindow(h);
  return o ? o->deliver(msg, wParam, lParam) : 0;
}

std::intptr_t WindowObject::deliver(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // NcDestroy is handled and then the object deletes itself; the result is saved first because
  // members cannot be read after delete.
  if (msg != os::msg::NcDestroy) return handleMessage(msg, wParam, lParam);
  std::intptr_t r = handleMessage(msg, wParam, lParam);
  delete this;
  return r;
}

std::intptr_t WindowObject::handleMessage(unsigned, std::uintptr_t, std::intptr_t) {
  return 0;
}

// ---- screens -----------------------------------------------------------------------------------

PVDialog::PVDialog(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className)
    : WindowObject(parent), template_(dialogTemplate), className_(std::move(className)) {
  // The frame bits of this style are copied onto the dialog by applyStyle when it is bound.
  Attr.Style = os::style::Visible | os::style::Caption | os::style::SysMenu;
}

os::Hwnd PVDialog::item(int id) const {
  return os::dlgItem(HWindow(), id);
}

std::string PVDialog::itemText(int id) const {
  return os::itemText(HWindow(), id);
}

void PVDialog::setItemText(int id, std::string_view text) {
  os::setItemText(HWindow(), id, text);
}

void PVDialog::setFieldFont(int id, const FontSpec* font) {
  setControlFont(item(id), font);
}

bool PVDialog::closeWindow() {
  // Returns false without closing when the window is gone or canClose refuses.
  if (!hasWindow() || !canClose()) return false;
  os::destroyScreen(HWindow());
  return true;
}

os::WndProc PVDialog::procedure() const {
  return &dialogProc;
}

os::Hwnd PVDialog::makeWindow(os::Hwnd parent) {
  // The pending screen is saved before being replaced; during createDialog, dialogProc takes this
  // object from g_pending on the dialog's first real message.
  PVDialog* previous = g_pending;
  g_pending = this;
  os::Hwnd h = os::createDialog(template_, parent, procedure(), 0, className_);
  // Not bound (the template could not be made): nobody else may pick this object up. `this` may
  // be gone here (a screen that closed itself during start-up), so it is only compared.
  if (g_pending == this) g_pending = previous;
  return h;
}

void PVDialog::applyStyle() {
  // Keeps every non-frame bit the template gave and takes the frame bits from Attr.Style. A page
  // with Attr.Style 0 thus loses caption, system menu, sizing border and both boxes.
  std::uint32_t s = os::windowStyle(HWindow());
  os::setWindowStyle(HWindow(), (s & ~kFrameBits) | (Attr.Style & kFrameBits));
}

std::intptr_t PVDialog::handleMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return dialogFunction(msg, wParam, lParam);
}

std::intptr_t PVDialog::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::InitDialog:
      setupWindow();
      return 0;
    case os::msg::Command: {
      int id = os::commandId(wParam);
      unsigned code = os::commandCode(wParam);
      // A nonzero evCommand result ends handling. Otherwise a Cancel click returns 1 when canClose
      // refuses, so default handling does not close the dialog.
      if (std::intptr_t r = evCommand(id, code, static_cast<os::Hwnd>(lParam))) return r;
      if (id == os::IdCancel && code == os::notify::Clicked && !canClose()) return 1;
      return 0;
    }
    case os::msg::Destroy:
      cleanupWindow();
      return 0;
    default:
      return 0;
  }
}

PVMDIDialog::PVMDIDialog(os::Hwnd mdiClient, const os::DialogTemplate& dialogTemplate, std::string windowKey)
    : PVDialog(mdiClient, dialogTemplate, std::move(windowKey)) {
  Attr.Style = os::style::Visible | os::style::OverlappedWindow;
}

os::WndProc PVMDIDialog::procedure() const {
  return &mdiDialogProc;
}

// ---- frames and tabs ---------------------------------------------------------------------------

PVmdiwinDlg::PVmdiwinDlg(os::Hwnd mdiClient, std::string title, std::unique_ptr<WindowObject> client)
    : WindowObject(mdiClient), title_(std::move(title)), pendingClient_(std::move(client)) {
  Attr.Style = os::style::Child | os::style::Visible | os::style::OverlappedWindow;
}

WindowObject* PVmdiwinDlg::client() const {
  return fromWindow(clientWindow_);
}

os::Hwnd PVmdiwinDlg::makeWindow(os::Hwnd parent) {
  // pendingClient_ is consumed on the first call, so a second makeWindow, or a frame built with a
  // null client, makes no window.
  if (!pendingClient_) return 0;
  os::CreateParams p;
  p.kind = os::Kind::Frame;
  p.className = className_;
  p.text = title_;
  p.parent = parent;
  p.style = Attr.Style | os::style::Child;
  p.proc = &WindowObject::route;
  os::Hwnd h = os::createWindow(p);
  if (!h) return 0;
  // Messages arriving before bind reach route with no object and get 0. The frame is bound before
  // its client is made, so when the client fails, the 0 returned makes create destroy this frame
  // and free this object.
  bind(h);
  os::Hwnd c = create(std::move(pendingClient_), h);
  // The client's start-up may itself have closed the frame; isWindow catches that.
  if (!c || !os::isWindow(h)) return 0;
  os::setFrameClient(h, c);
  clientWindow_ = c;
  // The frame fits its client: a border around it and a caption above.
  os::Rect frame = os::windowRect(h), inner = os::windowRect(c);
  // Example: a client of 400 by 300 gives a frame of 408 by 332, at the frame's current position.
  os::moveWindow(h, frame.x, frame.y, inner.width + 8, inner.height + 32);
  return h;
}

Tbacktab::Tbacktab(os::Hwnd parent, int id) : WindowObject(parent), id_(id) {
  Attr.Style = os::style::Child | os::style::Visible;
}

void Tbacktab::addPage(std::unique_ptr<PVDialog> page, std::string label) {
  pending_.emplace_back(std::move(page), std::move(label));
}

int Tbacktab::pageCount() const {
  // Before the tab window exists this counts the pages added; afterwards, what the tab control
  // holds.
  return hasWindow() ? os::tabPageCount(HWindow()) : static_cast<int>(pending_.size());
}

os::Hwnd Tbacktab::pageWindow(int index) const {
  return os::tabPageWindow(HWindow(), index);
}

PVDialog* Tbacktab::page(int index) const {
  return dynamic_cast<PVDialog*>(fromWindow(pageWindow(index)));
}

bool Tbacktab::selectPage(int index) {
  return os::tabSelect(HWindow(), index);
}

os::Hwnd Tbacktab::makeWindow(os::Hwnd parent) {
  os::Hwnd h = os::createTabWindow(parent, id_);
  if (!h) return 0;
  os::setWindowProc(h, &WindowObject::route);
  bind(h);
  // pending_ is moved out so each page is created once. If a page fails, returning 0 makes create
  // discard the tab window, and pages not yet made are freed with the local vector.
  auto pages = std::move(pending_);
  for (auto& [page, label] : pages) {
    if (!page) return 0;
    page->Attr.Style = 0;  // a page is part of the tab window, not a window of its own
    // The tab window is the parent, so the page's own window owns the page object from here on.
    os::Hwnd p = create(std::move(page), h);
    if (!p || !os::isWindow(h) || os::tabAddPage(h, label, p) < 0) return 0;
  }
  return h;
}

Tbacktab* VXRPropertyPage::tabWindow() const {
  // A page is a child of the tab window, so the parent's bound object is looked up; null when that
  // parent is not a Tbacktab.
  return dynamic_cast<Tbacktab*>(fromWindow(os::parent(HWindow())));
}

bool VXRPropertyPage::showPage() {
  Tbacktab* tab = tabWindow();
  if (!tab) return false;
  // Finds this page's index by comparing windows, then selects it.
  for (int i = 0; i < tab->pageCount(); ++i)
    if (tab->pageWindow(i) == HWindow()) return tab->selectPage(i);
  return false;
}

// ---- dialog procedures -------------------------------------------------------------------------

std::intptr_t dialogProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (WindowObject* owner = WindowObject::fromWindow(h)) return owner->deliver(msg, wParam, lParam);
  if (msg == os::msg::Enable || msg == os::msg::CancelMode) return 0;
  PVDialog* screen = g_pending;
  if (!screen) return 0;
  // Cleared before the first message is delivered, so makeWindow sees the screen was bound, and a
  // screen created inside this one's setupWindow finds no stale pending screen.
  g_pending = nullptr;
  screen->bind(h);
  screen->previousProc_ = os::setWindowProc(h, &WindowObject::route);
  screen->applyStyle();
  return screen->deliver(msg, wParam, lParam);
}

std::intptr_t mdiDialogProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return dialogProc(h, msg, wParam, lParam);
}

PVDialog* pendingScreen() {
  return g_pending;
}
// Replaces the pending screen directly, without makeWindow's save and restore.
void setPendingScreen(PVDialog* screen) {
  g_pending = screen;
}

// ---- helpers of the host frame -----------------------------------------------------------------

void CenterDialog(os::Hwnd h) {
  // Example: an 800-wide area and a 300-wide window give x = 250; a window wider than the area is
  // placed at 0 rather than at a negative offset.
  if (!os::isWindow(h)) return;
  os::Rect r = os::windowRect(h);
  os::Hwnd p = os::parent(h);
  os::Size area =
      p ? os::Size{os::windowRect(p).width, os::windowRect(p).height} : os::desktop().screenSize();
  os::moveTo(h, std::max(0, (area.width - r.width) / 2), std::max(0, (area.height - r.height) / 2));
}

os::Hwnd VXRReturnMDIWin(int) {
  return os::mdiClient(os::mainFrame());
}

int VXRCheckResources() {
  // Without a probe: known memory under kLowMemoryKiB (32768 KiB) counts as low; an unknown amount
  // (-1) falls through to the window count, where more than 50000 is low.
  if (g_resourceProbe) return g_resourceProbe() ? 1 : 0;
  long long kib = availableMemoryKiB();
  if (kib >= 0 && kib < kLowMemoryKiB) return 1;
  return os::allWindows().size() > kWindowLimit ? 1 : 0;
}

void setResourceProbe(std::function<bool()> lowResources) {
  g_resourceProbe = std::move(lowResources);
}

}  // namespace q32
