// The headless desktop: no display, answers from a script, a transcript of everything shown.
//
//   os::HeadlessDesktop desk;
//   os::setDesktop(&desk);
//   desk.expectBox("Information has changed, Save Changes? ", "Changes", os::Answer::No);
//   ... drive the screen ...
//   EXPECT_EQ(desk.lastBox(), os::Box("Duplicate Reference Number", "Duplication"));
//
// Script: expectations are consumed in order. A box, input box, popup menu or modal dialog must
// match the expectation at the head of the queue, or else one of the standing rules (always...);
// when neither matches, the headless desktop reports a failure through its failure hook (tests set
// it to fail the running test, see headless_gtest.h) naming the text and caption, and gives the
// safe answer so that the code goes on: Cancel, else No, else OK; an input box or popup menu is
// cancelled; a modal dialog ends with IdCancel.
//
// Time stands still until advanceTime(), which fires the timers that fall due, in order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/desktop.h"

namespace os {

class Driver;

// A message box as a test names it: text and caption.
struct Box {
  std::string text;
  std::string caption;
  Box() = default;
  Box(std::string t, std::string c) : text(std::move(t)), caption(std::move(c)) {}
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box);

enum class EntryKind { MessageBox, InputBox, PopupMenu, Dialog, Beep, Progress, FileDialog };
const char* entryKindName(EntryKind k);

struct TranscriptEntry {
  EntryKind kind = EntryKind::MessageBox;
  std::string text;     // box text, input prompt
  std::string caption;  // box caption; input, menu, progress or dialog title
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;
  Answer answer = Answer::None;  // message box: the button pressed
  int result = 0;                // popup menu: index chosen (-1 none); dialog: end code
  std::optional<std::string>
      input;  // input box: text entered; file dialog: path chosen; nothing when cancelled
  std::vector<std::string> items;  // popup menu items
  bool scripted = true;            // false when nobody had scripted it (a failure was reported)
  Box box() const { return Box(text, caption); }
};
std::ostream& operator<<(std::ostream& out, const TranscriptEntry& e);

struct ProgressState {
  std::string title;
  std::string text;
  long low = 0, high = 100, position = 0;
  bool open = true;
  bool cancelRequested = false;
  int cancelsRequested = 0;  // how often the person pressed Cancel in this window
};

class HeadlessDesktop : public Desktop {
 public:
  using FailureHook = std::function<void(const std::string& message)>;
  using DialogHandler = std::function<void(Driver& dialog)>;

  HeadlessDesktop();
  ~HeadlessDesktop() override;

  // ---- script (empty text or caption matches any) ----
  // The next box: answered with `answer`; Answer::None presses the box's default button.
  HeadlessDesktop& expectBox(std::string text, std::string caption = {}, Answer answer = Answer::None);
  HeadlessDesktop& answerNextBox(Answer answer);  // whatever its text
  // Every box with this text and caption, whenever it comes, when no expectation is due.
  HeadlessDesktop& alwaysAnswer(std::string text, std::string caption, Answer answer);
  // The next input box: the text typed (cut to the box's limit), or nothing to cancel it.
  HeadlessDesktop& expectInput(std::optional<std::string> text, std::string title = {});
  // The next popup menu: the index chosen (-1 dismisses it), or the item with this text.
  HeadlessDesktop& expectMenu(int index, std::string title = {});
  HeadlessDesktop& expectMenuItem(std::string item, std::string title = {});
  // The next file dialog: the path chosen, or nothing to cancel it.
  HeadlessDesktop& expectFile(std::optional<std::string> path, std::string title = {});
  // The next modal dialog with this caption: the handler drives it (and should end it).
  HeadlessDesktop& expectDialog(std::string caption, DialogHandler handler);
  HeadlessDesktop& alwaysDialog(std::string caption, DialogHandler handler);
  // Descriptions of expectations never used.
  std::vector<std::string> pendingScript() const;
  void clearScript();

  // ---- transcript ----
  const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
  std::vector<Box> boxes() const;  // the message boxes, in order
  Box lastBox() const;             // empty Box when none was shown
  int beepCount() const;
  void clearTranscript();

  // ---- failures ----
  void setFailureHook(FailureHook hook);  // empty: report on standard error
  void fail(const std::string& message);  // report through the hook, and keep it
  const std::vector<std::string>& failures() const { return failures_; }
  void clearFailures() { failures_.clear(); }

  // ---- world ----
  void setScreenSize(Size s) { screen_ = s; }
  void setPrinters(std::vector<std::string> printers, std::string defaultPrinter = {});
  // Progress windows opened so far (the last is the current one).
  const std::vector<ProgressState>& progressWindows() const { return progress_; }
  const ProgressState* lastProgress() const { return progress_.empty() ? nullptr : &progress_.back(); }
  // The person presses Cancel once the progress position reaches `position` (in the next progress
  // window that gets there).
  void cancelProgressAt(long position);
  bool waitCursorShown() const { return waitDepth_ > 0; }
  int waitCursorUses() const { return waitUses_; }
  // Moves the clock on, delivering due timers in order and then posted messages.
  int advanceTime(std::uint64_t ms);

  // ---- Desktop ----
  Answer messageBox(const MessageBoxSpec& box) override;
  std::optional<std::string> inputBox(const InputBoxSpec& box) override;
  int popupMenu(const PopupMenuSpec& menu) override;
  std::optional<std::string> openFileName(const FileDialogSpec& spec) override;
  std::unique_ptr<Progress> openProgress(std::string_view title, Hwnd owner) override;
  void beep() override;
  void setWaitCursor(bool on) override;
  Size screenSize() override { return screen_; }
  std::vector<std::string> printers() override { return printers_; }
  std::string defaultPrinter() override { return defaultPrinter_; }
  int runModal(Hwnd dialog) override;
  void processEvents() override;

 private:
  struct Expectation;
  class HeadlessProgress;
  friend class HeadlessProgress;
  const Expectation* match(EntryKind kind, const std::string& text, const std::string& caption,
                           bool& fromQueue);
  void record(TranscriptEntry e);
  void unscriptedShown(const std::string& message);

  std::deque<Expectation> queue_;
  std::vector<Expectation> standing_;
  std::vector<TranscriptEntry> transcript_;
  std::vector<std::string> failures_;
  FailureHook hook_;
  Size screen_{1280, 1024};
  std::vector<std::string> printers_;
  std::string defaultPrinter_;
  std::vector<ProgressState> progress_;
  std::optional<long> cancelAt_;
  int unscriptedInARow_ = 0;
  int waitDepth_ = 0;
  int waitUses_ = 0;
  // Progress windows may outlive the desktop that opened them; they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace os
