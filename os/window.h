// The window system: one process-wide tree of windows identified by integer handles.
//
// Threading: the window system is used from ONE thread, the user-interface thread, one call at a
// time (as the module and its hosts are). It takes no locks; calling it from two threads at once
// is a programming error.
//
// Handles are plain integers (Hwnd, 0 = none), handed out in increasing order and never reused in
// the life of the process, so a stale handle is simply "no window". Every function here accepts any
// handle: an unknown one gives the neutral answer (0, false, empty text) and changes nothing.
//
// Window procedures: each window may have a procedure that receives its messages. A procedure
// returns nonzero when it handled the message; 0 lets the default handling of defWindowProc follow
// (for messages that have one: Close, Key, FieldExit, grid keys, header clicks, commands 1 and 2 of a
// dialog). Messages that ask a question (the host messages) return their answer as the result.
// A procedure lives as long as its window and still gets Destroy and NcDestroy, so whatever it
// refers to must live that long. See os/window.md for the whole picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"

namespace os {

using WndProc = std::function<std::intptr_t(Hwnd, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)>;

// Style bits. A caller may clear bits before creation (for example an MDI frame created hidden,
// with a fixed size and no maximise box).
namespace style {
inline constexpr std::uint32_t Visible = 0x10000000;
inline constexpr std::uint32_t Disabled = 0x08000000;
inline constexpr std::uint32_t Child = 0x40000000;
inline constexpr std::uint32_t Caption = 0x00C00000;
inline constexpr std::uint32_t SysMenu = 0x00080000;
inline constexpr std::uint32_t SizingBorder = 0x00040000;
inline constexpr std::uint32_t MinimizeBox = 0x00020000;
inline constexpr std::uint32_t MaximizeBox = 0x00010000;
inline constexpr std::uint32_t OverlappedWindow =
    Caption | SysMenu | SizingBorder | MinimizeBox | MaximizeBox;
}  // namespace style

// What a window is. Controls are windows too; their state lives here, in the window system.
enum class Kind {
  Window,     // plain window
  Frame,      // a frame: the host's main window, or an MDI child frame around a screen
  MdiClient,  // the area of a frame that holds MDI children
  Dialog,     // a dialog made from a template
  Label,
  Edit,
  Check,   // check box
  Radio,   // radio button (one of a group)
  Combo,   // drop-down list
  List,    // list box
  Button,  // push button
  GroupBox,
  Grid,
  Tab,      // tab control or tab window with pages
  Picture,  // shows an image (os/controls.h)
};
const char* kindName(Kind k);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

enum class ShowState { Normal, Minimized, Maximized };

struct CreateParams {
  Kind kind = Kind::Window;
  std::string className;  // the window key; compared on its first 24 characters
  std::string text;       // caption (or a control's text)
  Hwnd parent = 0;
  std::uint32_t style = style::Visible;
  Rect rect{};   // width/height 0: a default size is chosen
  int id = 0;    // control identifier
  WndProc proc;  // may be empty
};

// Number of leading characters of a class name that take part in comparisons.
inline constexpr std::size_t ClassNameSignificant = 24;

// ---- creation and destruction -------------------------------------------------------------------
Hwnd createWindow(const CreateParams& p);
// Sends Destroy, destroys the children, sends NcDestroy; timers die with the window. When the window
// is the client of a frame the frame goes too. Returns false for an unknown handle.
bool destroyWindow(Hwnd h);
bool isWindow(Hwnd h);

// ---- identity and tree --------------------------------------------------------------------------
Kind kind(Hwnd h);  // Kind::Window for an unknown handle (check isWindow)
std::string className(Hwnd h);
bool setClassName(Hwnd h, std::string_view name);
// True when the first 24 characters of the window's class name equal those of key.
bool classNameIs(Hwnd h, std::string_view key);
std::string windowText(Hwnd h);
bool setWindowText(Hwnd h, std::string_view text);
int controlId(Hwnd h);
Hwnd parent(Hwnd h);
std::vector<Hwnd> children(Hwnd h);  // in sibling (creation) order
Hwnd firstChild(Hwnd h);
Hwnd nextSibling(Hwnd h);
Hwnd topLevel(Hwnd h);  // the outermost ancestor (the host's frame for the module's windows)
bool isDescendant(Hwnd ancestor, Hwnd h);  // h is ancestor or lies below it
// All windows in creation order whose class name (24 characters) and/or caption match; an empty
// argument matches anything.
std::vector<Hwnd> findWindows(std::string_view className, std::string_view caption = {});
std::vector<Hwnd> allWindows();

// ---- style and state ----------------------------------------------------------------------------
std::uint32_t windowStyle(Hwnd h);
bool setWindowStyle(Hwnd h, std::uint32_t style);
bool showWindow(Hwnd h, bool visible);
bool isVisibleFlag(Hwnd h);    // the window's own visible bit
bool isWindowVisible(Hwnd h);  // visible here and in every ancestor (and on the shown tab page)
bool enableWindow(Hwnd h, bool enabled);
bool isEnabledFlag(Hwnd h);
bool isWindowEnabled(Hwnd h);  // enabled here and in every ancestor
ShowState showState(Hwnd h);
bool minimize(Hwnd h);
bool maximize(Hwnd h);
bool restore(Hwnd h);  // from minimised or maximised to normal
bool isMinimized(Hwnd h);
Rect windowRect(Hwnd h);
bool moveWindow(Hwnd h, int x, int y, int width, int height);
bool moveTo(Hwnd h, int x, int y);  // keeps the size

// Z-order among siblings is kept apart from sibling order, so walking the children while bringing
// them to the top visits every child exactly once.
bool bringToTop(Hwnd h);
std::vector<Hwnd> zOrder(Hwnd parent);  // children, topmost first
Hwnd topChild(Hwnd parent);

// ---- focus -------------------------------------------------------------------------------------
// Programmatic focus change. Sends KillFocus/SetFocus (and Focus/Unfocus notifications to the
// owning dialogs) but never a field exit: only the user leaves fields. Focusing a frame or a dialog
// puts the focus on the control it last had (or its first tab stop). Focusing a window inside an
// MDI child brings that child to the top. Returns the window that had the focus.
Hwnd setFocus(Hwnd h);
Hwnd focus();
// Counts setFocus calls (moving or not), so a caller can tell whether a handler decided where the
// focus goes.
std::uint64_t focusGeneration();

// ---- procedures and messages -------------------------------------------------------------------
WndProc setWindowProc(Hwnd h, WndProc proc);  // returns the previous procedure (for sub-classing)
std::intptr_t sendMessage(Hwnd h, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Calls the default handling directly (for procedures that want it before doing their own part).
std::intptr_t defWindowProc(Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
// Queued for processPosted(); dropped when the window is gone by then.
bool postMessage(Hwnd h, unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
int processPosted();  // delivers the messages queued so far; returns how many were delivered

// ---- per-window data ---------------------------------------------------------------------------
bool setUserData(Hwnd h, void* data);
void* userData(Hwnd h);
bool setProp(Hwnd h, std::string_view name, std::intptr_t value);
std::intptr_t prop(Hwnd h, std::string_view name);  // 0 when unset
bool removeProp(Hwnd h, std::string_view name);

// ---- frames and MDI ----------------------------------------------------------------------------
// A frame may have a client window (a screen, a tab window) that fills it. Destroying the client
// destroys the frame.
bool setFrameClient(Hwnd frame, Hwnd client);
Hwnd frameClient(Hwnd frame);
Hwnd mdiClient(Hwnd frame);                  // the frame's MDI client child, or 0
std::vector<Hwnd> mdiChildren(Hwnd client);  // sibling order
// Restores a minimised child, brings it to the top and gives it the focus.
bool mdiActivate(Hwnd child);
Hwnd mdiActive(Hwnd client);  // the topmost child, or 0
// Walks the MDI children from the first in sibling order; each whose class name matches `key`
// (24 characters) is restored when minimised, focused and brought to the top. The walk goes on
// past the first match. Returns how many matched.
int mdiBringForward(Hwnd client, std::string_view key);
// The MDI child frame (or the top-level window) that contains h.
Hwnd screenFrame(Hwnd h);

// The application's main frame, set by the host.
void setMainFrame(Hwnd frame);
Hwnd mainFrame();

// ---- host messages -----------------------------------------------------------------------------
// Sent to the top-level window above h (the host's frame).
std::intptr_t sendToHost(Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
std::intptr_t hostModuleHandle(Hwnd h, std::string_view moduleFileName);  // message 7000
void hostStatusText(Hwnd h, std::string_view text);                       // message 7001
std::intptr_t hostSetting(Hwnd h, std::string_view name);                 // message 7002

// A host frame with an MDI client, answering the host messages through these callbacks. Status texts
// are also kept on the frame (hostStatus). Used by tests and by hosts that need nothing more.
struct HostCallbacks {
  std::function<std::intptr_t(std::string_view module)> moduleHandle;
  std::function<void(std::string_view text)> statusText;
  std::function<std::intptr_t(std::string_view name)> setting;
};
Hwnd createHostFrame(std::string_view caption, HostCallbacks callbacks = {});
std::string hostStatus(Hwnd frame);  // the last status text the frame was sent

// ---- timers ------------------------------------------------------------------------------------
// Timer messages are delivered when the clock passes their due time: the headless desktop advances
// it explicitly, a real host from its own clock (runTimersUntil). Returns id, or 0 when no timer
// can be had (unknown window, id 0, or the timer capacity is used up).
unsigned setTimer(Hwnd h, unsigned id, unsigned intervalMs);
bool killTimer(Hwnd h, unsigned id);
std::uint64_t clockMs();
// When the next timer falls due (clock time), or 0 when no timer is set: a host arms its own
// timer for that moment and then calls runTimersUntil.
std::uint64_t nextTimerDue();
// Fires, in due order, every timer due up to `untilMs`, moving the clock along; returns how many
// timer messages were delivered. A host on a real clock coalesces: a timer that fell due several
// times while the host was busy fires once, and then every interval from now, as a window system
// does (no burst of catching up after a stall). Without it every due time fires (headless time).
int runTimersUntil(std::uint64_t untilMs, bool coalesce = false);
void setTimerCapacity(int capacity);  // at most this many timers at once; negative: unlimited
int timerCount();

// ---- errors and reset --------------------------------------------------------------------------
// Why the last failing creation call failed (empty after a success).
const std::string& lastError();
// Destroys every window and forgets focus, timers, posted messages, main frame and clock (for
// tests). Handles keep increasing.
void resetWindowSystem();

}  // namespace os
