/*
 * Exposes the window system to C callers such as test scripts. Each entry point runs inside
 * guarded, so an exception becomes LTL_E_INTERNAL and never crosses the C boundary. Control entry
 * points find the control by window and id, check its kind where needed, and then either forward
 * to an os::user action or read state. Scripting and transcript calls need the headless desktop,
 * installed by ltl_install_headless, and otherwise return LTL_E_NO_HEADLESS. Text comes out
 * through copyOut, which truncates and returns the full length. Errors are negative codes, and the
 * static_asserts tie the C constants to the C++ enums that the casts rely on.
 */
#include "os/automation.h"

#include <cstring>
#include <string>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/headless.h"
#include "os/user.h"
#include "os/window.h"

namespace {

using namespace os;

// No exception crosses the C boundary.
template <class F>
int guarded(F f) {
  // catch (...) also takes non-standard exceptions, and all of them map to the one code
  // LTL_E_INTERNAL.
  try {
    return f();
  } catch (...) {
    return LTL_E_INTERNAL;
  }
}

// Null when the current desktop is not a HeadlessDesktop, which is what every headless-only entry
// point tests.
HeadlessDesktop* headless() {
  return dynamic_cast<HeadlessDesktop*>(&desktop());
}

// Passes the enum value through unchanged, which is correct only while the static_asserts below
// hold.
int code(Status s) {
  return static_cast<int>(s);
}

// Writes at most size-1 bytes plus a terminating NUL, and returns the full text length, so a
// caller can detect truncation and retry. For example, "Matching" (8 characters) with size 5
// writes "Matc" and a NUL, and returns 8. With size 0, nothing is written, buf may be null, and
// the call only measures. The returned length is capped at INT_MAX so it fits the int result.
int copyOut(const std::string& text, char* buf, std::size_t size) {
  if (size > 0) {
    if (!buf) return LTL_E_ARGUMENT;
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff));
}

// A null pointer becomes an empty view instead of undefined behaviour.
std::string_view sv(const char* s) {
  return s ? std::string_view(s) : std::string_view();
}

// The control `id` inside w: a status code (< 0) or 0 with *out set.
int locate(ltl_hwnd w, int id, Hwnd* out) {
  if (!isWindow(w)) return LTL_E_NO_WINDOW;
  Hwnd c = findControl(w, id);
  if (!c) return LTL_E_NO_CONTROL;
  *out = c;
  return LTL_OK;
}

// guarded, then locate, then f on the control found. A missing window or control returns its
// status before f runs.
template <class F>
int onControl(ltl_hwnd w, int id, F f) {
  return guarded([&]() -> int {
    Hwnd c = 0;
    if (int r = locate(w, id, &c); r != LTL_OK) return r;
    return f(c);
  });
}

// Adds a kind check, so grid calls on any other control return LTL_E_WRONG_KIND.
template <class F>
int onGrid(ltl_hwnd w, int id, F f) {
  return onControl(w, id, [&](Hwnd c) -> int { return kind(c) == Kind::Grid ? f(c) : LTL_E_WRONG_KIND; });
}

template <class F>
int onHeadless(F f) {
  return guarded([&]() -> int {
    HeadlessDesktop* h = headless();
    return h ? f(*h) : LTL_E_NO_HEADLESS;
  });
}

// Rejects any other value before it is cast to Answer.
bool validAnswer(int a) {
  return a == LTL_ANSWER_DEFAULT || a == LTL_ANSWER_OK || a == LTL_ANSWER_CANCEL || a == LTL_ANSWER_RETRY ||
         a == LTL_ANSWER_YES || a == LTL_ANSWER_NO;
}

// Two ranges are accepted: Enter through Space, and the twelve keys F1 through F1+11. The second
// range lines up with Key::F12 by the static_assert below.
bool validKey(int k) {
  return (k >= LTL_KEY_ENTER && k <= LTL_KEY_SPACE) || (k >= LTL_KEY_F1 && k <= LTL_KEY_F1 + 11);
}

// Created on first use and never destroyed, so the pointer handed to setDesktop stays valid until
// the process exits.
HeadlessDesktop& ownedHeadless() {
  static HeadlessDesktop* d = new HeadlessDesktop();
  return *d;
}

// The C constants are the C++ values; keep them in step.
static_assert(LTL_OK == static_cast<int>(Status::Ok) && LTL_E_REFUSED == static_cast<int>(Status::Refused));
static_assert(LTL_E_OUT_OF_RANGE == static_cast<int>(Status::OutOfRange));
static_assert(LTL_KEY_SPACE == static_cast<int>(Key::Space) && LTL_KEY_F1 == static_cast<int>(Key::F1) &&
              LTL_KEY_F1 + 11 == static_cast<int>(Key::F12));
static_assert(LTL_ANSWER_NO == static_cast<int>(Answer::No) &&
              LTL_ANSWER_RETRY == static_cast<int>(Answer::Retry));
static_assert(LTL_BUTTONS_RETRY_CANCEL == static_cast<int>(Buttons::RetryCancel));
static_assert(LTL_ICON_STOP == static_cast<int>(Icon::Stop));
static_assert(LTL_ENTRY_PROGRESS == static_cast<int>(EntryKind::Progress) &&
              LTL_ENTRY_FILE_DIALOG == static_cast<int>(EntryKind::FileDialog));
static_assert(LTL_KIND_TAB == static_cast<int>(Kind::Tab) && LTL_KIND_EDIT == static_cast<int>(Kind::Edit) &&
              LTL_KIND_PICTURE == static_cast<int>(Kind::Picture));

}  // namespace

extern "C" {

// Calling it twice is harmless: a headless desktop already in place, owned or not, is kept.
int ltl_install_headless(void) {
  return guarded([]() -> int {
    if (!headless()) setDesktop(&ownedHeadless());
    return LTL_OK;
  });
}

// resetWindowSystem runs on any desktop. The script, transcript and failures are cleared only when
// the desktop is headless, and the screen size is left as it is.
int ltl_reset(void) {
  return guarded([]() -> int {
    resetWindowSystem();
    if (HeadlessDesktop* h = headless()) {
      h->clearScript();
      h->clearTranscript();
      h->clearFailures();
    }
    return LTL_OK;
  });
}

int ltl_set_screen_size(int width, int height) {
  // The size is checked before the desktop, so a bad size returns LTL_E_ARGUMENT even without a
  // headless desktop.
  if (width <= 0 || height <= 0) return LTL_E_ARGUMENT;
  return onHeadless([&](HeadlessDesktop& h) -> int {
    h.setScreenSize({width, height});
    return LTL_OK;
  });
}

ltl_hwnd ltl_find_window(const char* class_name, const char* caption) {
  // This call returns a handle instead of a status, so it has its own try: 0 means either no match
  // or an error. It returns the first match only.
  try {
    auto found = findWindows(sv(class_name), sv(caption));
    return found.empty() ? 0 : found.front();
  } catch (...) {
    return 0;
  }
}

int ltl_find_windows(const char* class_name, const char* caption, ltl_hwnd* out, int capacity) {
  return guarded([&]() -> int {
    // Returns the total number of matches, which can exceed capacity; only the first capacity
    // handles are written. A capacity of 0 with a null out just counts.
    if (capacity < 0 || (capacity > 0 && !out)) return LTL_E_ARGUMENT;
    auto found = findWindows(sv(class_name), sv(caption));
    for (int i = 0; i < capacity && i < static_cast<int>(found.size()); ++i) out[i] = found[i];
    return static_cast<int>(found.size());
  });
}

int ltl_is_window(ltl_hwnd w) {
  return isWindow(w) ? 1 : 0;
}

int ltl_window_caption(ltl_hwnd w, char* buf, size_t size) {
  return guarded([&]() -> int { return isWindow(w) ? copyOut(windowText(w), buf, size) : LTL_E_NO_WINDOW; });
}

int ltl_window_class(ltl_hwnd w, char* buf, size_t size) {
  return guarded([&]() -> int { return isWindow(w) ? copyOut(className(w), buf, size) : LTL_E_NO_WINDOW; });
}

int ltl_focus_id(ltl_hwnd w, int* id) {
  return guarded([&]() -> int {
    if (!id) return LTL_E_ARGUMENT;
    if (!isWindow(w)) return LTL_E_NO_WINDOW;
    Hwnd f = focus();
    *id = f && isDescendant(w, f) ? controlId(f) : 0;
    return LTL_OK;
  });
}

int ltl_close(ltl_hwnd w) {
  return guarded([&]() -> int { return code(user::close(w)); });
}

int ltl_control_info_of(ltl_hwnd w, int id, ltl_control_info* out) {
  // out is checked before the guard and the control search.
  if (!out) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int {
    ltl_control_info i{};
    i.hwnd = c;
    i.kind = static_cast<int>(kind(c));
    i.visible = isWindowVisible(c);
    i.enabled = isWindowEnabled(c);
    i.read_only = isReadOnly(c);
    i.focused = focus() == c;
    i.checked = isChecked(c);
    // A tab reports its current page. Every other kind reports listSelection.
    i.selection = kind(c) == Kind::Tab ? tabCurrent(c) : listSelection(c);
    // count is the row count for a grid, the page count for a tab, and listCount for every other
    // kind.
    i.count = kind(c) == Kind::Grid ? gridRowCount(c) : kind(c) == Kind::Tab ? tabPageCount(c) : listCount(c);
    i.limit = textLimit(c);
    *out = i;
    return LTL_OK;
  });
}

int ltl_control_text(ltl_hwnd w, int id, char* buf, size_t size) {
  return onControl(w, id, [&](Hwnd c) -> int { return copyOut(controlText(c), buf, size); });
}

int ltl_type(ltl_hwnd w, int id, const char* text) {
  if (!text) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::type(c, text)); });
}

// Identical to ltl_key.
int ltl_leave(ltl_hwnd w, int id, int key) {
  return ltl_key(w, id, key);
}

int ltl_key(ltl_hwnd w, int id, int key) {
  if (!validKey(key)) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::key(c, static_cast<Key>(key))); });
}

// Unlike ltl_click, this refuses any control that is not a button.
int ltl_press(ltl_hwnd w, int id) {
  return onControl(w, id, [&](Hwnd c) -> int {
    return kind(c) == Kind::Button ? code(user::click(c)) : LTL_E_WRONG_KIND;
  });
}

int ltl_click(ltl_hwnd w, int id) {
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::click(c)); });
}

// Any non-zero checked means ticked.
int ltl_tick(ltl_hwnd w, int id, int checked) {
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::tick(c, checked != 0)); });
}

int ltl_checked(ltl_hwnd w, int id, int* checked) {
  if (!checked) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int {
    // Only check boxes and radios are read. Other kinds return LTL_E_WRONG_KIND, and *checked is
    // left untouched.
    if (kind(c) != Kind::Check && kind(c) != Kind::Radio) return LTL_E_WRONG_KIND;
    *checked = isChecked(c) ? 1 : 0;
    return LTL_OK;
  });
}

int ltl_choose(ltl_hwnd w, int id, int index) {
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::choose(c, index)); });
}

int ltl_choose_text(ltl_hwnd w, int id, const char* item) {
  if (!item) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::choose(c, std::string_view(item))); });
}

int ltl_selection(ltl_hwnd w, int id, int* index) {
  if (!index) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int {
    Kind k = kind(c);
    if (k != Kind::Combo && k != Kind::List && k != Kind::Tab) return LTL_E_WRONG_KIND;
    *index = k == Kind::Tab ? tabCurrent(c) : listSelection(c);
    return LTL_OK;
  });
}

int ltl_list_item(ltl_hwnd w, int id, int index, char* buf, size_t size) {
  return onControl(w, id, [&](Hwnd c) -> int {
    Kind k = kind(c);
    if (k != Kind::Combo && k != Kind::List) return LTL_E_WRONG_KIND;
    // The index is checked against the list before the item is read, so it is never out of bounds.
    if (index < 0 || index >= listCount(c)) return LTL_E_OUT_OF_RANGE;
    return copyOut(listItem(c, index), buf, size);
  });
}

int ltl_select_tab(ltl_hwnd w, int id, int index) {
  return onControl(w, id, [&](Hwnd c) -> int { return code(user::selectTab(c, index)); });
}

int ltl_grid_size(ltl_hwnd w, int id, int* rows, int* columns) {
  if (!rows || !columns) return LTL_E_ARGUMENT;
  return onGrid(w, id, [&](Hwnd g) -> int {
    *rows = gridRowCount(g);
    *columns = gridColumnCount(g);
    return LTL_OK;
  });
}

int ltl_picture_size(ltl_hwnd w, int id, int* width, int* height) {
  if (!width || !height) return LTL_E_ARGUMENT;
  return onControl(w, id, [&](Hwnd c) -> int {
    if (kind(c) != Kind::Picture) return LTL_E_WRONG_KIND;
    const Size s = pictureSize(c);
    *width = s.width;
    *height = s.height;
    return LTL_OK;
  });
}

int ltl_grid_cell(ltl_hwnd w, int id, int row, int column, char* buf, size_t size) {
  return onGrid(w, id, [&](Hwnd g) -> int {
    // Both coordinates are checked against the grid's current size before the cell is read.
    if (row < 0 || row >= gridRowCount(g) || column < 0 || column >= gridColumnCount(g))
      return LTL_E_OUT_OF_RANGE;
    return copyOut(gridCell(g, row, column), buf, size);
  });
}

int ltl_grid_current(ltl_hwnd w, int id, int* row, int* column) {
  if (!row || !column) return LTL_E_ARGUMENT;
  return onGrid(w, id, [&](Hwnd g) -> int {
    GridCell c = gridCurrent(g);
    *row = c.row;
    *column = c.column;
    return LTL_OK;
  });
}

int ltl_grid_click(ltl_hwnd w, int id, int row, int column) {
  return onGrid(w, id, [&](Hwnd g) -> int { return code(user::gridClick(g, row, column)); });
}

int ltl_grid_edit(ltl_hwnd w, int id, int row, int column, const char* text) {
  if (!text) return LTL_E_ARGUMENT;
  return onGrid(w, id, [&](Hwnd g) -> int { return code(user::gridEdit(g, row, column, text)); });
}

int ltl_grid_key(ltl_hwnd w, int id, int key) {
  if (!validKey(key)) return LTL_E_ARGUMENT;
  return onGrid(w, id, [&](Hwnd g) -> int { return code(user::gridKey(g, static_cast<Key>(key))); });
}

int ltl_grid_header_click(ltl_hwnd w, int id, int column) {
  return onGrid(w, id, [&](Hwnd g) -> int { return code(user::headerClick(g, column)); });
}

int ltl_expect_box(const char* text, const char* caption, int answer) {
  if (!validAnswer(answer)) return LTL_E_ARGUMENT;
  // A null text or caption is stored as an empty string.
  return onHeadless([&](HeadlessDesktop& h) -> int {
    h.expectBox(std::string(sv(text)), std::string(sv(caption)), static_cast<Answer>(answer));
    return LTL_OK;
  });
}

int ltl_always_answer(const char* text, const char* caption, int answer) {
  if (!validAnswer(answer)) return LTL_E_ARGUMENT;
  return onHeadless([&](HeadlessDesktop& h) -> int {
    h.alwaysAnswer(std::string(sv(text)), std::string(sv(caption)), static_cast<Answer>(answer));
    return LTL_OK;
  });
}

int ltl_expect_input(const char* text, const char* title) {
  return onHeadless([&](HeadlessDesktop& h) -> int {
    // A null text passes nullopt, which is not the same as an empty string. The transcript reports
    // an input box without input as cancelled (see ltl_transcript_entry).
    h.expectInput(text ? std::optional<std::string>(text) : std::nullopt, std::string(sv(title)));
    return LTL_OK;
  });
}

int ltl_expect_file(const char* path, const char* title) {
  return onHeadless([&](HeadlessDesktop& h) -> int {
    h.expectFile(path ? std::optional<std::string>(path) : std::nullopt, std::string(sv(title)));
    return LTL_OK;
  });
}

int ltl_expect_menu(int index, const char* title) {
  // -1 is the lowest index accepted.
  if (index < -1) return LTL_E_ARGUMENT;
  return onHeadless([&](HeadlessDesktop& h) -> int {
    h.expectMenu(index, std::string(sv(title)));
    return LTL_OK;
  });
}

int ltl_expect_dialog(const char* caption, ltl_dialog_fn fn, void* user) {
  if (!fn) return LTL_E_ARGUMENT;
  return onHeadless([&](HeadlessDesktop& h) -> int {
    // fn and user are copied into the stored callback, which runs after this call returns. It is
    // given the dialog's window handle.
    h.expectDialog(std::string(sv(caption)), [fn, user](Driver& d) { fn(d.hwnd(), user); });
    return LTL_OK;
  });
}

int ltl_pending_script(void) {
  return onHeadless([](HeadlessDesktop& h) -> int { return static_cast<int>(h.pendingScript().size()); });
}

int ltl_transcript_count(void) {
  return onHeadless([](HeadlessDesktop& h) -> int { return static_cast<int>(h.transcript().size()); });
}

int ltl_transcript_entry(int index, ltl_entry* out, char* text, size_t text_size, char* caption,
                         size_t caption_size) {
  // out is optional. Unlike ltl_window_caption, this returns LTL_OK rather than a length, so
  // truncated text or caption cannot be detected from the result.
  return onHeadless([&](HeadlessDesktop& h) -> int {
    const auto& t = h.transcript();
    if (index < 0 || index >= static_cast<int>(t.size())) return LTL_E_OUT_OF_RANGE;
    const TranscriptEntry& e = t[static_cast<std::size_t>(index)];
    if (out) {
      ltl_entry x{};
      x.kind = static_cast<int>(e.kind);
      x.buttons = static_cast<int>(e.buttons);
      x.icon = static_cast<int>(e.icon);
      x.default_button = e.defaultButton;
      x.answer = static_cast<int>(e.answer);
      x.result = e.result;
      x.cancelled = e.kind == EntryKind::InputBox && !e.input;
      x.scripted = e.scripted;
      *out = x;
    }
    // copyOut fails only when a non-zero size comes with a null buffer, and the first such failure
    // is returned.
    if (int r = copyOut(e.text, text, text_size); r < 0) return r;
    if (int r = copyOut(e.caption, caption, caption_size); r < 0) return r;
    return LTL_OK;
  });
}

int ltl_beep_count(void) {
  return onHeadless([](HeadlessDesktop& h) -> int { return h.beepCount(); });
}

int ltl_clear_transcript(void) {
  return onHeadless([](HeadlessDesktop& h) -> int {
    h.clearTranscript();
    return LTL_OK;
  });
}

int ltl_failure_count(void) {
  return onHeadless([](HeadlessDesktop& h) -> int { return static_cast<int>(h.failures().size()); });
}

int ltl_failure_text(int index, char* buf, size_t size) {
  return onHeadless([&](HeadlessDesktop& h) -> int {
    const auto& f = h.failures();
    if (index < 0 || index >= static_cast<int>(f.size())) return LTL_E_OUT_OF_RANGE;
    return copyOut(f[static_cast<std::size_t>(index)], buf, size);
  });
}

// On a headless desktop, the desktop advances its own time. Otherwise, the timers due up to
// clockMs() plus ms run, then posted messages are processed, and the result is what runTimersUntil
// reports.
int ltl_advance_time(unsigned ms) {
  return guarded([&]() -> int {
    if (HeadlessDesktop* h = headless()) return h->advanceTime(ms);
    int n = runTimersUntil(clockMs() + ms);
    processPosted();
    return n;
  });
}

}  // extern "C"
