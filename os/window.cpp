/*
 * Keeps the whole window system in one lazily built State: the handle-keyed map of windows, the
 * focus and its generation counter, timers on a simulated clock, the posted-message queue and the
 * last creation error. Public calls look their handle up through find, so a zero or stale handle
 * gets the neutral answer. create links a new window under its parent and announces it;
 * destroyWindow unlinks it after sending Destroy and NcDestroy and recursing into its children.
 * Messages go through sendMessage, which runs the window's procedure and falls back to
 * defWindowProc when it returns 0. setFocus resolves containers to a concrete control through
 * focusTarget before sending KillFocus and SetFocus, and runTimersUntil moves the clock while
 * firing due timers in order.
 */
#include "os/window.h"

#include <algorithm>
#include <deque>
#include <map>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/window_impl.h"

namespace os {
namespace detail {
namespace {

// One pending timer. due is the clock time of its next firing, and seq comes from a counter at
// creation so that, of two timers due at the same moment, the older fires first.
struct Timer {
  Hwnd window;
  unsigned id;
  unsigned interval;
  std::uint64_t due;
  std::uint64_t seq;
};

// A message queued by postMessage and delivered later by processPosted, but only if its window
// still exists then.
struct Posted {
  Hwnd window;
  unsigned msg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

struct State {
  // Ordered by handle, which is creation order.
  std::map<Hwnd, std::unique_ptr<Window>> windows;
  // Handles start well above control identifiers so the two are not mistaken for each other.
  Hwnd nextHandle = 0x10000;
  // The window holding the focus, or 0 for none; setFocus only ever stores a focusTarget result
  // here.
  Hwnd focus = 0;
  // Bumped by each setFocus that reaches a target, and when the focused window or one of its
  // ancestors is destroyed or the system is reset, so callers can compare two readings.
  std::uint64_t focusGeneration = 0;
  // Source for each window's z; a larger z is nearer the top, and every window gets a fresh value,
  // so no two are equal.
  std::uint64_t zCounter = 0;
  Hwnd mainFrame = 0;
  std::vector<Timer> timers;
  std::uint64_t timerSeq = 0;
  // Simulated milliseconds; only runTimersUntil and resetWindowSystem move it.
  std::uint64_t clock = 0;
  // Negative means no limit on the number of timers.
  int timerCapacity = -1;
  std::deque<Posted> posted;
  std::string lastError;
  // Counts cascaded frames; create takes it modulo 10, so the positions repeat every ten frames.
  int cascade = 0;
};

// A function-local static, so the state is built on first use whatever the static initialisation
// order.
State& st() {
  static State s;
  return s;
}

// Used when CreateParams gives a zero or negative width or height. Each dimension is replaced on
// its own, so a button asked for at 300 by 0 becomes 300 by 26.
Size defaultSize(Kind k) {
  switch (k) {
    case Kind::Frame:
      return {800, 600};
    case Kind::MdiClient:
      return {800, 560};
    case Kind::Dialog:
      return {640, 480};
    case Kind::Grid:
      return {600, 200};
    case Kind::List:
      return {200, 120};
    case Kind::Tab:
      return {640, 400};
    case Kind::Picture:
      return {320, 240};
    case Kind::Button:
      return {88, 26};
    default:
      return {120, 24};
  }
}

}  // namespace

Window* find(Hwnd h) {
  // Handle 0 never names a window, so it returns at once without a map search. The returned
  // pointer is valid only until that window is erased, which is why callers look it up again after
  // sending a message.
  if (h == 0) return nullptr;
  auto& ws = st().windows;
  auto it = ws.find(h);
  return it == ws.end() ? nullptr : it->second.get();
}

// The reason stays until the next successful create clears it.
void setError(std::string message) {
  st().lastError = std::move(message);
}
void clearError() {
  st().lastError.clear();
}

void notify(Hwnd h, WindowEvent e) {
  desktop().windowEvent(h, e);
}

// Puts the focus back on h if it still exists, then rewinds the generation to a value the caller
// saved, so this setFocus is not counted as a decision. The rewind happens even when h is gone.
void restoreFocus(Hwnd h, std::uint64_t generation) {
  if (find(h)) os::setFocus(h);
  st().focusGeneration = generation;
}

// Keeps at most limit characters, counting UTF-8 lead bytes (top two bits not 10), so a multi-byte
// character is never split; a limit of 0 or less keeps everything. Example: "aéb" with limit 2
// counts a, then the lead byte of é, skips its continuation byte, and at b finds two characters
// already, returning the first three bytes, "aé".
std::string cutToLimit(std::string_view text, int limit) {
  if (limit <= 0) return std::string(text);
  int chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) {  // first byte of a character
      if (chars == limit) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

// Builds a window from p and links it into the tree; owner is kept only for topLevel's climb. When
// a nonzero parent is unknown it sets lastError and returns 0.
Hwnd create(const CreateParams& p, Hwnd owner, bool sendCreate) {
  State& s = st();
  if (p.parent != 0 && !find(p.parent)) {
    setError("parent window " + std::to_string(p.parent) + " does not exist");
    return 0;
  }
  auto w = std::make_unique<Window>();
  // Taken only after the parent check, so a failed create uses up no handle.
  Hwnd h = s.nextHandle++;
  w->handle = h;
  w->kind = p.kind;
  w->className = p.className;
  w->text = p.text;
  w->parent = p.parent;
  w->owner = owner;
  w->style = p.style;
  w->id = p.id;
  w->rect = p.rect;
  Size d = defaultSize(p.kind);
  if (w->rect.width <= 0) w->rect.width = d.width;
  if (w->rect.height <= 0) w->rect.height = d.height;
  // Only a frame that has a parent and an all-zero rect is cascaded, and it still gets the default
  // size set above. Example: the twelfth such frame reads cascade 11; 11 % 10 = 1, so it sits at
  // (24, 24).
  if (p.kind == Kind::Frame && p.parent != 0 && p.rect == Rect{}) {
    // MDI children cascade from the top left, as frames without a saved position do.
    int step = (s.cascade++ % 10) * 24;
    w->rect.x = step;
    w->rect.y = step;
  }
  // Held through a shared_ptr so that sendMessage can keep a copy alive while the procedure
  // replaces itself or destroys its window.
  if (p.proc) w->proc = std::make_shared<WndProc>(p.proc);
  // A new window starts above every window made before it.
  w->z = ++s.zCounter;
  if (p.kind == Kind::Grid) w->grid = std::make_unique<GridState>();
  if (p.kind == Kind::Tab) w->tab = std::make_unique<TabState>();
  // Appended, so sibling order is creation order; with parent 0 there is nothing to find and
  // nothing to append.
  if (Window* par = find(p.parent)) par->children.push_back(h);
  s.windows.emplace(h, std::move(w));
  clearError();
  // The desktop hears of the window before the procedure gets Create.
  notify(h, WindowEvent::Created);
  if (sendCreate) sendMessage(h, msg::Create, 0, 0);
  // The procedure may destroy the window while handling Create; 0 is then returned.
  return find(h) ? h : 0;
}

}  // namespace detail

using detail::find;
using detail::st;
using detail::State;

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Window:
      return "window";
    case Kind::Frame:
      return "frame";
    case Kind::MdiClient:
      return "MDI client";
    case Kind::Dialog:
      return "dialog";
    case Kind::Label:
      return "label";
    case Kind::Edit:
      return "edit";
    case Kind::Check:
      return "check box";
    case Kind::Radio:
      return "radio button";
    case Kind::Combo:
      return "drop-down list";
    case Kind::List:
      return "list box";
    case Kind::Button:
      return "button";
    case Kind::GroupBox:
      return "group box";
    case Kind::Grid:
      return "grid";
    case Kind::Tab:
      return "tab control";
    case Kind::Picture:
      return "picture";
  }
  return "?";
}

Hwnd createWindow(const CreateParams& p) {
  // Top-level creation has no owner and always sends Create.
  return detail::create(p, 0, true);
}

bool destroyWindow(Hwnd h) {
  detail::Window* w = find(h);
  // destroying makes any re-entrant call for this window, made from its own handlers or its
  // children's, return false.
  if (!w || w->destroying) return false;
  w->destroying = true;
  Hwnd par = w->parent;
  // Taken before any message is sent, since handlers may move the focus; it is true when the focus
  // is h or any window below it.
  bool hadFocus = isDescendant(h, st().focus);
  sendMessage(h, msg::Destroy, 0, 0);
  // The Destroy handler may already have destroyed the window. The children are copied because
  // each child's destruction removes it from this list.
  if (detail::Window* again = find(h)) {
    std::vector<Hwnd> kids = again->children;
    for (Hwnd c : kids) destroyWindow(c);
  }
  auto& timers = st().timers;
  // The window's timers go before NcDestroy, so no Timer message reaches it afterwards.
  timers.erase(std::remove_if(timers.begin(), timers.end(), [h](const auto& t) { return t.window == h; }),
               timers.end());
  sendMessage(h, msg::NcDestroy, 0, 0);
  // The focus is cleared and the generation bumped whenever it lay in this subtree.
  if (hadFocus || st().focus == h) {
    st().focus = 0;
    ++st().focusGeneration;
  }
  if (detail::Window* p = find(par)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), h), c.end());
  }
  if (st().mainFrame == h) st().mainFrame = 0;
  // From here on only handles are used; every pointer into this window is dangling.
  st().windows.erase(h);
  detail::notify(h, WindowEvent::Destroyed);
  // A frame lives for its client: when the screen inside goes, so does the frame.
  detail::Window* p = find(par);
  // When the frame itself is being destroyed, it was the frame that destroyed this client, so it
  // is not destroyed a second time.
  if (p && p->client == h) {
    p->client = 0;
    if (p->kind == Kind::Frame && !p->destroying) destroyWindow(par);
  } else if (hadFocus && p && p->kind == Kind::MdiClient) {
    // As on the platform, the next MDI child becomes the active one.
    if (Hwnd next = mdiActive(par)) setFocus(next);
  }
  return true;
}

bool isWindow(Hwnd h) {
  return find(h) != nullptr;
}

Kind kind(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->kind : Kind::Window;
}

std::string className(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->className : std::string();
}

bool setClassName(Hwnd h, std::string_view name) {
  detail::Window* w = find(h);
  if (!w) return false;
  w->className = std::string(name);
  return true;
}

// Both names are cut to ClassNameSignificant bytes before comparing, so a 30-character name
// matches any key sharing its first 24, while shorter names must match exactly ("AB" does not
// match "ABC").
bool classNameIs(Hwnd h, std::string_view key) {
  detail::Window* w = find(h);
  if (!w) return false;
  std::string_view a = w->className;
  return a.substr(0, ClassNameSignificant) == key.substr(0, ClassNameSignificant);
}

std::string windowText(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return {};
  // Drop-downs and list boxes keep their text in control state, so it is read with controlText
  // rather than from the window's text field.
  if (w->kind == Kind::Combo || w->kind == Kind::List) return controlText(h);
  return w->text;
}

bool setWindowText(Hwnd h, std::string_view text) {
  detail::Window* w = find(h);
  if (!w) return false;
  // Edits, drop-downs and list boxes go through setControlText, and its result is returned; other
  // kinds store the caption and announce Text.
  if (w->kind == Kind::Combo || w->kind == Kind::List || w->kind == Kind::Edit)
    return setControlText(h, text);
  w->text = std::string(text);
  detail::notify(h, WindowEvent::Text);
  return true;
}

int controlId(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->id : 0;
}

Hwnd parent(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->parent : 0;
}

std::vector<Hwnd> children(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->children : std::vector<Hwnd>{};
}

Hwnd firstChild(Hwnd h) {
  detail::Window* w = find(h);
  return w && !w->children.empty() ? w->children.front() : 0;
}

// Searches the parent's children linearly; a window with no parent, or the last child, gives 0.
Hwnd nextSibling(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return 0;
  detail::Window* p = find(w->parent);
  if (!p) return 0;
  auto it = std::find(p->children.begin(), p->children.end(), h);
  if (it == p->children.end() || ++it == p->children.end()) return 0;
  return *it;
}

Hwnd topLevel(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return 0;
  // Climbs by parent, or by owner when there is no parent, until the next step is not a window. It
  // stops after 10000 steps and returns wherever it stands, so a cycle of owners cannot loop
  // forever.
  for (int guard = 0; guard < 10000; ++guard) {
    Hwnd up = w->parent ? w->parent : w->owner;
    detail::Window* u = find(up);
    if (!u) return w->handle;
    w = u;
  }
  return w->handle;
}

// Climbs parents only, never owners; h itself counts, and ancestor 0 never matches.
bool isDescendant(Hwnd ancestor, Hwnd h) {
  if (ancestor == 0) return false;
  for (detail::Window* w = find(h); w; w = find(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

std::vector<Hwnd> findWindows(std::string_view cls, std::string_view caption) {
  std::vector<Hwnd> out;
  // The map is ordered by handle, so the results come out in creation order.
  for (auto& [h, w] : st().windows) {
    if (!cls.empty() && !classNameIs(h, cls)) continue;
    if (!caption.empty() && w->text != caption) continue;
    out.push_back(h);
  }
  return out;
}

std::vector<Hwnd> allWindows() {
  return findWindows({}, {});
}

std::uint32_t windowStyle(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->style : 0;
}

bool setWindowStyle(Hwnd h, std::uint32_t s) {
  detail::Window* w = find(h);
  if (!w) return false;
  w->style = s;
  detail::notify(h, WindowEvent::State);
  return true;
}

bool showWindow(Hwnd h, bool visible) {
  detail::Window* w = find(h);
  if (!w) return false;
  bool was = (w->style & style::Visible) != 0;
  // When the bit already matches, it returns true without sending Show.
  if (was == visible) return true;
  if (visible)
    w->style |= style::Visible;
  else
    w->style &= ~style::Visible;
  detail::notify(h, WindowEvent::State);
  sendMessage(h, msg::Show, visible ? 1 : 0, 0);
  return true;
}

bool isVisibleFlag(Hwnd h) {
  return (windowStyle(h) & style::Visible) != 0;
}

bool isWindowVisible(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return false;
  // Every window up the parent chain needs its visible bit. A window placed on a tab page also
  // needs that page to be the tab's current one; a tab owner that no longer exists is ignored.
  for (; w; w = find(w->parent)) {
    if (!(w->style & style::Visible)) return false;
    if (w->tabOwner) {
      detail::Window* t = find(w->tabOwner);
      if (t && t->tab && t->tab->current != w->page) return false;
    }
  }
  return true;
}

bool enableWindow(Hwnd h, bool enabled) {
  detail::Window* w = find(h);
  if (!w) return false;
  bool was = !(w->style & style::Disabled);
  // As with showWindow, no Enable message is sent when nothing changes.
  if (was == enabled) return true;
  if (enabled)
    w->style &= ~style::Disabled;
  else
    w->style |= style::Disabled;
  detail::notify(h, WindowEvent::State);
  sendMessage(h, msg::Enable, enabled ? 1 : 0, 0);
  return true;
}

bool isEnabledFlag(Hwnd h) {
  detail::Window* w = find(h);
  return w && !(w->style & style::Disabled);
}

bool isWindowEnabled(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return false;
  // Disabled anywhere up the parent chain means not enabled; owners are not consulted.
  for (; w; w = find(w->parent))
    if (w->style & style::Disabled) return false;
  return true;
}

ShowState showState(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->show : ShowState::Normal;
}

static bool setShowState(Hwnd h, ShowState s) {
  detail::Window* w = find(h);
  if (!w) return false;
  // Size is sent, with the new ShowState as wParam, only when the state really changes.
  if (w->show != s) {
    w->show = s;
    detail::notify(h, WindowEvent::State);
    sendMessage(h, msg::Size, static_cast<std::uintptr_t>(s), 0);
  }
  return true;
}

bool minimize(Hwnd h) {
  return setShowState(h, ShowState::Minimized);
}
bool maximize(Hwnd h) {
  return setShowState(h, ShowState::Maximized);
}
bool restore(Hwnd h) {
  return setShowState(h, ShowState::Normal);
}
bool isMinimized(Hwnd h) {
  return showState(h) == ShowState::Minimized;
}

Rect windowRect(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->rect : Rect{};
}

bool moveWindow(Hwnd h, int x, int y, int width, int height) {
  detail::Window* w = find(h);
  if (!w) return false;
  Rect old = w->rect;
  // Negative sizes are clamped to 0 before comparing, so asking for width -5 on a window already 0
  // wide sends no Size.
  w->rect = Rect{x, y, std::max(0, width), std::max(0, height)};
  detail::notify(h, WindowEvent::Rect);
  if (old.x != x || old.y != y) sendMessage(h, msg::Move, 0, 0);
  // The Move handler may destroy the window, so it is looked up again before w is used.
  if (find(h) && (old.width != w->rect.width || old.height != w->rect.height))
    sendMessage(h, msg::Size, 0, 0);
  return true;
}

bool moveTo(Hwnd h, int x, int y) {
  Rect r = windowRect(h);
  // An unknown handle gives an empty rect, but isWindow fails first, so nothing is moved.
  return isWindow(h) && moveWindow(h, x, y, r.width, r.height);
}

bool bringToTop(Hwnd h) {
  detail::Window* w = find(h);
  if (!w) return false;
  // Only z changes; the parent's children list, and with it sibling order, stays as it was.
  w->z = ++st().zCounter;
  detail::notify(h, WindowEvent::ZOrder);
  return true;
}

std::vector<Hwnd> zOrder(Hwnd par) {
  std::vector<Hwnd> out;
  // Parent 0 means every window that has no parent.
  if (par == 0) {
    for (auto& [h, w] : st().windows)
      if (w->parent == 0) out.push_back(h);
  } else {
    out = children(par);
  }
  std::stable_sort(out.begin(), out.end(), [](Hwnd a, Hwnd b) { return find(a)->z > find(b)->z; });
  return out;
}

Hwnd topChild(Hwnd par) {
  auto z = zOrder(par);
  return z.empty() ? 0 : z.front();
}

// ---- focus -------------------------------------------------------------------------------------

namespace {

// Where the focus really goes when a container is focused. A tab control focused itself keeps it
// (its page headers are clicked); reached through its frame, it hands on to the page shown.
Hwnd focusTarget(Hwnd h) {
  // Follows containers down. A frame goes to its client, or else to the active child of its MDI
  // client. An MDI client goes to its topmost child with the visible bit set. A dialog goes to its
  // remembered lastFocus if that is still inside it, enabled and flagged visible, or else to its
  // first tab stop. A tab reached from above goes to its current page. Anything else is its own
  // target, and the walk ends after 64 steps.
  Hwnd asked = h;
  for (int guard = 0; guard < 64; ++guard) {
    detail::Window* w = find(h);
    if (!w) return 0;
    Hwnd next = 0;
    switch (w->kind) {
      case Kind::Frame:
        next = w->client ? w->client : mdiActive(mdiClient(h));
        break;
      case Kind::MdiClient:
        next = mdiActive(h);
        break;
      case Kind::Dialog:
        if (w->lastFocus && isDescendant(h, w->lastFocus) && isWindowEnabled(w->lastFocus) &&
            isVisibleFlag(w->lastFocus))
          next = w->lastFocus;
        else
          next = nextTabStop(h, 0, true);
        // A dialog always ends the walk: at the chosen control, or at the dialog itself when it
        // has no tab stop.
        if (next) return next;
        return h;
      case Kind::Tab:
        // Only a tab asked for directly keeps the focus; a tab met on the way down goes on to its
        // current page, or stays when the page index is out of range.
        if (h == asked) return h;
        if (w->tab && w->tab->current >= 0 && w->tab->current < static_cast<int>(w->tab->pages.size()))
          next = w->tab->pages[w->tab->current].window;
        break;
      default:
        return h;
    }
    // A container with nothing inside takes the focus itself.
    if (!next) return h;
    h = next;
  }
  return h;
}

void notifyFocus(Hwnd control, unsigned code) {
  detail::Window* w = find(control);
  // Windows that isFocusable rejects report nothing. Otherwise the dialog owning the control's
  // parent gets a Command whose id is the control's identifier and whose lParam is the control.
  if (!w || !isFocusable(control)) return;
  Hwnd dlg = ownerDialog(w->parent);
  if (dlg) sendMessage(dlg, msg::Command, makeCommand(w->id, code), static_cast<std::intptr_t>(control));
}

}  // namespace

Hwnd setFocus(Hwnd h) {
  State& s = st();
  Hwnd old = s.focus;
  // Clearing the focus sends KillFocus with no successor, and it counts a generation only when
  // something had the focus.
  if (h == 0) {
    if (old == 0) return 0;
    s.focus = 0;
    ++s.focusGeneration;
    sendMessage(old, msg::KillFocus, 0, 0);
    notifyFocus(old, notify::Unfocus);
    detail::notify(old, WindowEvent::Focus);
    return old;
  }
  if (!find(h)) return 0;
  Hwnd target = focusTarget(h);
  if (!target) return 0;
  // A control on a page not shown brings its page forward.
  if (detail::Window* t = find(target); t && t->tabOwner) {
    detail::Window* tab = find(t->tabOwner);
    if (tab && tab->tab && tab->tab->current != t->page) tabSelect(t->tabOwner, t->page);
  }
  // Recorded before any message is sent, so focusing the dialog later leads back to this control.
  if (Hwnd dlg = ownerDialog(target); dlg && dlg != target) find(dlg)->lastFocus = target;
  Hwnd frame = screenFrame(target);
  // Only a frame that is an MDI child is raised; a top-level frame keeps its z.
  if (frame && kind(parent(frame)) == Kind::MdiClient) bringToTop(frame);
  ++s.focusGeneration;  // counted even when nothing moves: putting the focus back is a decision too
  // Focusing the window that already has the focus sends nothing.
  if (target == old) return old;
  // Stored before any message, so the KillFocus and SetFocus handlers already see the new focus.
  s.focus = target;
  if (old && find(old)) {
    sendMessage(old, msg::KillFocus, target, 0);
    notifyFocus(old, notify::Unfocus);
    detail::notify(old, WindowEvent::Focus);
  }
  // Checked again because the old window's KillFocus handling may have destroyed the target.
  if (find(target)) {
    sendMessage(target, msg::SetFocus, old, 0);
    notifyFocus(target, notify::Focus);
    detail::notify(target, WindowEvent::Focus);
  }
  return old;
}

Hwnd focus() {
  return st().focus;
}
std::uint64_t focusGeneration() {
  return st().focusGeneration;
}

// ---- procedures and messages -------------------------------------------------------------------

WndProc setWindowProc(Hwnd h, WndProc proc) {
  detail::Window* w = find(h);
  if (!w) return {};
  WndProc old = w->proc ? *w->proc : WndProc{};
  w->proc = proc ? std::make_shared<WndProc>(std::move(proc)) : nullptr;
  return old;
}

std::intptr_t sendMessage(Hwnd h, unsigned m, std::uintptr_t wParam, std::intptr_t lParam) {
  detail::Window* w = find(h);
  if (!w) return 0;
  // Keep the procedure alive while it runs: it may destroy its own window.
  std::shared_ptr<WndProc> proc = w->proc;
  if (proc && *proc) {
    std::intptr_t r = (*proc)(h, m, wParam, lParam);
    // A nonzero result means handled and is returned as it is. After 0, the default handling runs
    // only if the procedure left the window alive.
    if (r != 0) return r;
    if (!find(h)) return 0;
  }
  return defWindowProc(h, m, wParam, lParam);
}

std::intptr_t defWindowProc(Hwnd h, unsigned m, std::uintptr_t wParam, std::intptr_t lParam) {
  detail::Window* w = find(h);
  if (!w) return 0;
  switch (m) {
    case msg::Close:
      // On Close, a dialog is treated as a click on its Cancel command, with the handle dlgItem
      // gives for IdCancel as lParam. A frame with a live client passes Close on to the client, so
      // the frame goes when the client does. Anything else is destroyed.
      if (w->kind == Kind::Dialog) {
        sendMessage(h, msg::Command, makeCommand(IdCancel, notify::Clicked),
                    static_cast<std::intptr_t>(dlgItem(h, IdCancel)));
      } else if (w->kind == Kind::Frame && w->client && find(w->client)) {
        sendMessage(w->client, msg::Close, 0, 0);
      } else {
        destroyWindow(h);
      }
      return 1;
    case msg::Command:
      if (w->kind == Kind::Dialog && commandCode(wParam) == notify::Clicked) {
        int id = commandId(wParam);
        // A click on IdOk or IdCancel ends a modal dialog with that id. A modeless dialog handles
        // only IdCancel, through destroyScreen; other commands return 0.
        if (w->modal && (id == IdOk || id == IdCancel)) {
          endDialog(h, id);
          return 1;
        }
        if (!w->modal && id == IdCancel) {
          destroyScreen(h);
          return 1;
        }
      }
      return 0;
    case msg::Key:
      if (w->kind == Kind::Dialog)
        return detail::defaultKey(h, static_cast<Key>(wParam), static_cast<Hwnd>(lParam));
      return 0;
    case msg::FieldExit:
      // lParam points to the sender's event structure, which must outlive the call; 0 means there
      // is no event and nothing is done.
      if (lParam) return detail::defaultFieldExit(h, *reinterpret_cast<FieldExit*>(lParam));
      return 0;
    case msg::GridKey:
      if (lParam) return detail::defaultGridKey(h, *reinterpret_cast<GridEvent*>(lParam));
      return 0;
    case msg::GridHeaderClick:
      if (lParam) return detail::defaultHeaderClick(h, *reinterpret_cast<GridEvent*>(lParam));
      return 0;
    default:
      return 0;
  }
}

bool postMessage(Hwnd h, unsigned m, std::uintptr_t wParam, std::intptr_t lParam) {
  // Unknown windows are refused when posting, and are checked again when the message is delivered.
  if (!find(h)) return false;
  st().posted.push_back({h, m, wParam, lParam});
  return true;
}

int processPosted() {
  std::deque<detail::Posted> batch;
  // The queue is swapped out first, so messages posted by handlers wait for the next call instead
  // of running in this loop. Example: three queued, one of their windows destroyed meanwhile, so
  // two are delivered and 2 is returned.
  batch.swap(st().posted);
  int n = 0;
  for (auto& p : batch) {
    if (!find(p.window)) continue;
    sendMessage(p.window, p.msg, p.wParam, p.lParam);
    ++n;
  }
  return n;
}

// ---- per-window data ---------------------------------------------------------------------------

bool setUserData(Hwnd h, void* data) {
  detail::Window* w = find(h);
  if (!w) return false;
  w->userData = data;
  return true;
}

void* userData(Hwnd h) {
  detail::Window* w = find(h);
  return w ? w->userData : nullptr;
}

bool setProp(Hwnd h, std::string_view name, std::intptr_t value) {
  detail::Window* w = find(h);
  if (!w) return false;
  // An existing value under the same name is overwritten.
  w->props[std::string(name)] = value;
  return true;
}

std::intptr_t prop(Hwnd h, std::string_view name) {
  detail::Window* w = find(h);
  if (!w) return 0;
  auto it = w->props.find(name);
  // An unset property and one set to 0 look the same here.
  return it == w->props.end() ? 0 : it->second;
}

bool removeProp(Hwnd h, std::string_view name) {
  detail::Window* w = find(h);
  if (!w) return false;
  auto it = w->props.find(name);
  if (it == w->props.end()) return false;
  w->props.erase(it);
  return true;
}

// ---- frames and MDI ----------------------------------------------------------------------------

bool setFrameClient(Hwnd frame, Hwnd client) {
  detail::Window* f = find(frame);
  if (!f || (client && !find(client))) return false;
  // The client must be a direct child of the frame. Client 0 only detaches the client and destroys
  // nothing.
  if (client && parent(client) != frame) return false;
  f->client = client;
  return true;
}

Hwnd frameClient(Hwnd frame) {
  detail::Window* f = find(frame);
  // A client that has since been destroyed reads as 0.
  return f && find(f->client) ? f->client : 0;
}

Hwnd mdiClient(Hwnd frame) {
  for (Hwnd c : children(frame))
    if (kind(c) == Kind::MdiClient) return c;
  return 0;
}

std::vector<Hwnd> mdiChildren(Hwnd client) {
  if (kind(client) != Kind::MdiClient) return {};
  return children(client);
}

bool mdiActivate(Hwnd child) {
  if (!isWindow(child)) return false;
  if (isMinimized(child)) restore(child);
  bringToTop(child);
  setFocus(child);
  return true;
}

int mdiBringForward(Hwnd client, std::string_view key) {
  if (kind(client) != Kind::MdiClient) return 0;
  int matched = 0;
  Hwnd first = firstChild(client);
  for (Hwnd c = first; c;) {
    // The sibling is fetched before c is focused and raised, so the walk can go on from it even if
    // that handling destroys c.
    Hwnd next = nextSibling(c);
    if (classNameIs(c, key)) {
      ++matched;
      if (isMinimized(c)) restore(c);
      setFocus(c);
      bringToTop(c);
    }
    if (next == first) break;
    c = next;
  }
  return matched;
}

Hwnd mdiActive(Hwnd client) {
  if (kind(client) != Kind::MdiClient) return 0;
  // The topmost child whose own visible bit is set; a minimised child still counts.
  for (Hwnd c : zOrder(client))
    if (isVisibleFlag(c)) return c;
  return 0;
}

Hwnd screenFrame(Hwnd h) {
  detail::Window* w = find(h);
  // Climbs parents until the next one is an MDI client or missing, and returns the window just
  // below it: the MDI child frame for anything inside one, otherwise the top-level ancestor.
  while (w) {
    detail::Window* p = find(w->parent);
    if (!p || p->kind == Kind::MdiClient) return w->handle;
    w = p;
  }
  return 0;
}

void setMainFrame(Hwnd frame) {
  // An unknown handle clears the main frame, and mainFrame reads 0 once the stored frame is
  // destroyed.
  st().mainFrame = find(frame) ? frame : 0;
}
Hwnd mainFrame() {
  return find(st().mainFrame) ? st().mainFrame : 0;
}

// ---- host messages -----------------------------------------------------------------------------

std::intptr_t sendToHost(Hwnd h, unsigned m, std::uintptr_t wParam, std::intptr_t lParam) {
  // h 0, or an unknown h, falls back to the main frame; with neither, 0 is returned and nothing is
  // sent.
  Hwnd top = h ? topLevel(h) : mainFrame();
  if (!top) top = mainFrame();
  return top ? sendMessage(top, m, wParam, lParam) : 0;
}

std::intptr_t hostModuleHandle(Hwnd h, std::string_view moduleFileName) {
  // Copied to get a terminating NUL. The pointer passed in lParam lives only for the synchronous
  // send.
  std::string name(moduleFileName);
  return sendToHost(h, msg::HostModuleHandle, 0, reinterpret_cast<std::intptr_t>(name.c_str()));
}

void hostStatusText(Hwnd h, std::string_view text) {
  std::string t(text);
  sendToHost(h, msg::HostStatusText, 0, reinterpret_cast<std::intptr_t>(t.c_str()));
}

std::intptr_t hostSetting(Hwnd h, std::string_view name) {
  std::string n(name);
  return sendToHost(h, msg::HostSetting, 0, reinterpret_cast<std::intptr_t>(n.c_str()));
}

Hwnd createHostFrame(std::string_view caption, HostCallbacks cb) {
  // lParam is read as a C string, and a null pointer as empty text.
  auto text = [](std::intptr_t lParam) {
    const char* p = reinterpret_cast<const char*>(lParam);
    return std::string_view(p ? p : "");
  };
  WndProc proc = [cb = std::move(cb), text](Hwnd h, unsigned m, std::uintptr_t,
                                            std::intptr_t lParam) -> std::intptr_t {
    switch (m) {
      case msg::HostModuleHandle:
        // A missing callback answers 0, while status text is stored on the frame and answered with
        // 1 whether or not a callback is set.
        return cb.moduleHandle ? cb.moduleHandle(text(lParam)) : 0;
      case msg::HostStatusText:
        if (detail::Window* w = find(h)) w->status = std::string(text(lParam));
        if (cb.statusText) cb.statusText(text(lParam));
        return 1;
      case msg::HostSetting:
        return cb.setting ? cb.setting(text(lParam)) : 0;
      default:
        return 0;
    }
  };
  CreateParams p;
  p.kind = Kind::Frame;
  p.className = "HostFrame";
  p.text = std::string(caption);
  p.style = style::OverlappedWindow | style::Visible;
  p.proc = std::move(proc);
  Hwnd frame = createWindow(p);
  if (!frame) return 0;
  CreateParams c;
  c.kind = Kind::MdiClient;
  c.className = "MDIClient";
  c.parent = frame;
  c.style = style::Child | style::Visible;
  // If the MDI client cannot be made, the frame is destroyed again, so a frame without its client
  // is never returned.
  if (!createWindow(c)) {
    destroyWindow(frame);
    return 0;
  }
  // The first host frame becomes the main frame; later ones leave it alone.
  if (!mainFrame()) setMainFrame(frame);
  return frame;
}

std::string hostStatus(Hwnd frame) {
  detail::Window* w = find(frame);
  return w ? w->status : std::string();
}

// ---- timers ------------------------------------------------------------------------------------

unsigned setTimer(Hwnd h, unsigned id, unsigned intervalMs) {
  State& s = st();
  if (!find(h) || id == 0) return 0;
  // Interval 0 becomes 1 ms. Setting an existing window and id pair again reschedules it from the
  // current clock, keeps its seq and does not count against the capacity. Example: at clock 500,
  // setTimer(h, 3, 200) makes the timer due at 700.
  unsigned interval = std::max(1u, intervalMs);
  for (auto& t : s.timers) {
    if (t.window == h && t.id == id) {
      t.interval = interval;
      t.due = s.clock + interval;
      return id;
    }
  }
  if (s.timerCapacity >= 0 && static_cast<int>(s.timers.size()) >= s.timerCapacity) return 0;
  s.timers.push_back({h, id, interval, s.clock + interval, ++s.timerSeq});
  return id;
}

bool killTimer(Hwnd h, unsigned id) {
  auto& ts = st().timers;
  auto it = std::find_if(ts.begin(), ts.end(), [&](const auto& t) { return t.window == h && t.id == id; });
  if (it == ts.end()) return false;
  ts.erase(it);
  return true;
}

std::uint64_t clockMs() {
  return st().clock;
}

std::uint64_t nextTimerDue() {
  std::uint64_t due = 0;
  // Due times are at least clock + 1, so 0 never clashes with a real due time.
  for (auto& t : st().timers)
    if (due == 0 || t.due < due) due = t.due;
  return due;
}

int runTimersUntil(std::uint64_t untilMs, bool coalesce) {
  State& s = st();
  int fired = 0;
  // A guard against a timer that keeps falling due (for example 1 ms over a long stretch).
  while (fired < 1000000) {
    auto next = s.timers.end();
    // Each round scans afresh for the earliest timer due by untilMs, the lower seq winning ties,
    // because a handler may have set or killed timers.
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
      if (it->due > untilMs) continue;
      if (next == s.timers.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq))
        next = it;
    }
    if (next == s.timers.end()) break;
    s.clock = std::max(s.clock, next->due);
    // Rescheduled before the message goes out, so a handler sees the next firing. Example:
    // interval 100, due at 100, until 350. Without coalescing it fires at 100, 200 and 300; with
    // it, it fires once at 100 and is next due at 450.
    next->due += next->interval;
    if (coalesce && next->due <= untilMs) next->due = untilMs + next->interval;
    // Copied out because the handler may change the vector and invalidate next.
    Hwnd h = next->window;
    unsigned id = next->id;
    sendMessage(h, msg::Timer, id, 0);
    ++fired;
  }
  // The clock never moves backwards, and it ends at untilMs even when nothing fired.
  s.clock = std::max(s.clock, untilMs);
  return fired;
}

void setTimerCapacity(int capacity) {
  st().timerCapacity = capacity;
}
int timerCount() {
  return static_cast<int>(st().timers.size());
}

// ---- errors and reset --------------------------------------------------------------------------

const std::string& lastError() {
  return st().lastError;
}

void resetWindowSystem() {
  State& s = st();
  // Top-level windows are destroyed topmost first, each taking its subtree with it. nextHandle is
  // not touched, so handles from before the reset stay dead.
  for (Hwnd h : zOrder(0)) destroyWindow(h);
  // Whatever a procedure made while being destroyed goes too.
  while (!s.windows.empty()) destroyWindow(s.windows.begin()->first);
  // These are cleared only after all destruction, since destroyWindow's own focus and main-frame
  // handling ran during it.
  s.focus = 0;
  ++s.focusGeneration;
  s.mainFrame = 0;
  s.timers.clear();
  s.posted.clear();
  s.clock = 0;
  s.timerCapacity = -1;
  s.cascade = 0;
  s.lastError.clear();
}

}  // namespace os
