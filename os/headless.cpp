/*
 * Plays a scripted desktop for tests. Each message box, input box, file dialog, popup menu and
 * modal dialog the program raises is matched first against the front of a queue of one-shot
 * expectations, then against a list of standing ones. It is answered from the match and written to
 * a transcript. Anything unmatched gets a default answer and is reported through fail, which keeps
 * a failure list and calls the hook. Progress windows live in a vector that handle objects index
 * into, checking a shared liveness token first. Timers and posted messages run only through
 * advanceTime and processEvents.
 */
#include "os/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "os/dialog.h"
#include "os/driver.h"
#include "os/window_impl.h"

namespace os {

std::ostream& operator<<(std::ostream& out, const Box& box) {
  // Writes the form Box("Saved", "Orders"), with the text first and the caption second.
  return out << "Box(\"" << box.text << "\", \"" << box.caption << "\")";
}

// These names are used in transcripts and failure messages. "?" is returned only for a value
// outside the listed kinds.
const char* entryKindName(EntryKind k) {
  switch (k) {
    case EntryKind::MessageBox:
      return "message box";
    case EntryKind::InputBox:
      return "input box";
    case EntryKind::PopupMenu:
      return "popup menu";
    case EntryKind::Dialog:
      return "dialog";
    case EntryKind::Beep:
      return "beep";
    case EntryKind::Progress:
      return "progress window";
    case EntryKind::FileDialog:
      return "file dialog";
  }
  return "?";
}

// Produces one readable line per entry: the kind name, then the fields that kind uses, then "
// (unscripted)" when no expectation answered it. For example, a scripted input box prints as input
// box "Title" prompt "Name:" -> "CLE", or "-> cancelled" when no text came back.
std::ostream& operator<<(std::ostream& out, const TranscriptEntry& e) {
  out << entryKindName(e.kind);
  switch (e.kind) {
    case EntryKind::MessageBox:
      out << " \"" << e.text << "\" [" << e.caption << "] " << buttonsName(e.buttons) << ", "
          << iconName(e.icon) << " -> " << answerName(e.answer);
      break;
    case EntryKind::InputBox:
      out << " \"" << e.caption << "\" prompt \"" << e.text << "\" -> "
          << (e.input ? "\"" + *e.input + "\"" : std::string("cancelled"));
      break;
    case EntryKind::PopupMenu:
      out << " \"" << e.caption << "\" -> " << e.result;
      break;
    case EntryKind::Dialog:
      out << " \"" << e.caption << "\" -> " << e.result;
      break;
    case EntryKind::Progress:
      out << " \"" << e.caption << "\"";
      break;
    case EntryKind::FileDialog:
      out << " \"" << e.caption << "\" -> " << (e.input ? "\"" + *e.input + "\"" : std::string("cancelled"));
      break;
    case EntryKind::Beep:
      break;
  }
  if (!e.scripted) out << " (unscripted)";
  return out;
}

// Holds one scripted answer. An empty text or caption acts as a wildcard in matches, and answer
// None stands for the box's default button. input carries the text for input boxes and file
// dialogs, with nullopt meaning cancel. A menu is picked by menuIndex unless menuItem is set.
struct HeadlessDesktop::Expectation {
  EntryKind kind = EntryKind::MessageBox;
  std::string text;
  std::string caption;
  Answer answer = Answer::None;
  std::optional<std::string> input;
  int menuIndex = -1;
  std::optional<std::string> menuItem;
  DialogHandler handler;

  bool matches(EntryKind k, const std::string& t, const std::string& c) const {
    return kind == k && (text.empty() || text == t) && (caption.empty() || caption == c);
  }
  std::string describe() const {
    // Used in pending lists and failure messages. A wildcard shows as *, e.g. message box "*"
    // [Save] followed by "answered" and the answer name.
    std::string d = entryKindName(kind);
    if (kind == EntryKind::MessageBox) {
      d += " \"" + (text.empty() ? std::string("*") : text) + "\" [" +
           (caption.empty() ? std::string("*") : caption) + "]";
      d += std::string(" answered ") + answerName(answer);
    } else {
      d += " \"" + (caption.empty() ? std::string("*") : caption) + "\"";
    }
    return d;
  }
};

// Refers to its ProgressState by index into progress_. It touches the desktop only while the token
// taken from the desktop's alive_ can still be locked; otherwise every call does nothing and no
// cancel is reported.
class HeadlessDesktop::HeadlessProgress : public Progress {
 public:
  HeadlessProgress(HeadlessDesktop* desk, std::size_t index)
      : desk_(desk), alive_(desk->alive_), index_(index) {}
  ~HeadlessProgress() override {
    // Closing only marks the state as not open. The entry stays in progress_, so the indices held
    // by other handles stay valid.
    if (ProgressState* s = state()) s->open = false;
  }
  void setText(std::string_view text) override {
    if (ProgressState* s = state()) s->text = std::string(text);
  }
  void setRange(long low, long high) override {
    if (ProgressState* s = state()) {
      s->low = low;
      s->high = high;
    }
  }
  void setPosition(long position) override {
    ProgressState* s = state();
    if (!s) return;
    s->position = position;
    // A mark set by cancelProgressAt fires once, at the first position at or past it. For example,
    // a mark of 50 followed by positions 40, 60 and 70 raises the cancel at 60 only. The mark is
    // then cleared, and cancelsRequested counts each firing.
    if (desk_->cancelAt_ && position >= *desk_->cancelAt_) {
      desk_->cancelAt_.reset();
      s->cancelRequested = true;
      ++s->cancelsRequested;
    }
  }
  bool cancelRequested() override {
    if (!alive_.lock()) return false;
    // Pending posted messages run before the answer is given, so a cancel they cause is seen on
    // this same call.
    desk_->processEvents();
    ProgressState* s = state();
    return s && s->cancelRequested;
  }
  void clearCancel() override {
    if (ProgressState* s = state()) s->cancelRequested = false;
  }

 private:
  ProgressState* state() {
    // Returns null when the token no longer locks or the index is past the end of progress_.
    if (!alive_.lock() || index_ >= desk_->progress_.size()) return nullptr;
    return &desk_->progress_[index_];
  }
  HeadlessDesktop* desk_;
  std::weak_ptr<bool> alive_;
  std::size_t index_;
};

HeadlessDesktop::HeadlessDesktop() = default;
HeadlessDesktop::~HeadlessDesktop() = default;

// ---- script ------------------------------------------------------------------------------------

HeadlessDesktop& HeadlessDesktop::expectBox(std::string text, std::string caption, Answer answer) {
  // A queued expectation answers the next box only if that box matches it. Empty text or caption
  // match anything.
  Expectation e;
  e.kind = EntryKind::MessageBox;
  e.text = std::move(text);
  e.caption = std::move(caption);
  e.answer = answer;
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::answerNextBox(Answer answer) {
  // With both fields empty, the next box matches whatever it says. Answer None picks its default
  // button.
  return expectBox({}, {}, answer);
}

HeadlessDesktop& HeadlessDesktop::alwaysAnswer(std::string text, std::string caption, Answer answer) {
  Expectation e;
  e.kind = EntryKind::MessageBox;
  e.text = std::move(text);
  e.caption = std::move(caption);
  e.answer = answer;
  // Standing answers are never consumed. They are tried only after the queue's front fails to
  // match.
  standing_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::expectInput(std::optional<std::string> text, std::string title) {
  Expectation e;
  e.kind = EntryKind::InputBox;
  e.caption = std::move(title);
  // nullopt scripts a cancelled input box. A string is cut to the box's maxLength when it is used.
  e.input = std::move(text);
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::expectFile(std::optional<std::string> path, std::string title) {
  Expectation e;
  e.kind = EntryKind::FileDialog;
  e.caption = std::move(title);
  // nullopt scripts cancelling the file dialog.
  e.input = std::move(path);
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::expectMenu(int index, std::string title) {
  Expectation e;
  e.kind = EntryKind::PopupMenu;
  e.caption = std::move(title);
  // An index of -1 scripts dismissing the menu without choosing an item.
  e.menuIndex = index;
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::expectMenuItem(std::string item, std::string title) {
  Expectation e;
  e.kind = EntryKind::PopupMenu;
  e.caption = std::move(title);
  // The label is looked up when the menu is shown. A label not on the menu becomes a failure.
  e.menuItem = std::move(item);
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::expectDialog(std::string caption, DialogHandler handler) {
  Expectation e;
  e.kind = EntryKind::Dialog;
  e.caption = std::move(caption);
  // The handler receives a Driver on the dialog and is expected to end it. A dialog it leaves open
  // counts as a failure.
  e.handler = std::move(handler);
  queue_.push_back(std::move(e));
  return *this;
}

HeadlessDesktop& HeadlessDesktop::alwaysDialog(std::string caption, DialogHandler handler) {
  Expectation e;
  e.kind = EntryKind::Dialog;
  e.caption = std::move(caption);
  e.handler = std::move(handler);
  standing_.push_back(std::move(e));
  return *this;
}

std::vector<std::string> HeadlessDesktop::pendingScript() const {
  std::vector<std::string> out;
  // Lists only the queue, in order. The front entry is the one that unscripted messages cite.
  for (auto& e : queue_) out.push_back(e.describe());
  return out;
}

void HeadlessDesktop::clearScript() {
  queue_.clear();
  standing_.clear();
}

// ---- transcript --------------------------------------------------------------------------------

std::vector<Box> HeadlessDesktop::boxes() const {
  // Returns message boxes only, in the order shown, scripted or not.
  std::vector<Box> out;
  for (auto& e : transcript_)
    if (e.kind == EntryKind::MessageBox) out.push_back(e.box());
  return out;
}

Box HeadlessDesktop::lastBox() const {
  for (auto it = transcript_.rbegin(); it != transcript_.rend(); ++it)
    if (it->kind == EntryKind::MessageBox) return it->box();
  // Returns a default Box when no message box has been shown.
  return {};
}

int HeadlessDesktop::beepCount() const {
  return static_cast<int>(std::count_if(transcript_.begin(), transcript_.end(),
                                        [](auto& e) { return e.kind == EntryKind::Beep; }));
}

void HeadlessDesktop::clearTranscript() {
  transcript_.clear();
}

void HeadlessDesktop::record(TranscriptEntry e) {
  // Each scripted box, input, menu, file dialog or dialog resets the run of unscripted ones. Beeps
  // and progress windows never reset it.
  if (e.scripted && e.kind != EntryKind::Beep && e.kind != EntryKind::Progress) unscriptedInARow_ = 0;
  transcript_.push_back(std::move(e));
}

void HeadlessDesktop::unscriptedShown(const std::string& message) {
  // Each unscripted item is a failure and also counts toward the abort limit.
  fail(message);
  // Code that asks again until it gets another answer would spin for ever on the safe answer; a
  // test is better stopped with the reason than left to its time-out.
  if (++unscriptedInARow_ >= 1000) {
    std::fprintf(stderr, "headless desktop: 1000 unscripted boxes in a row, the last: %s\n", message.c_str());
    std::abort();
  }
}

// ---- failures ----------------------------------------------------------------------------------

void HeadlessDesktop::setFailureHook(FailureHook hook) {
  hook_ = std::move(hook);
}

void HeadlessDesktop::fail(const std::string& message) {
  // Each failure is kept in failures_ whether or not a hook is set. The hook, or else standard
  // error, receives it too.
  failures_.push_back(message);
  if (hook_)
    hook_(message);
  else
    std::fprintf(stderr, "headless desktop: %s\n", message.c_str());
}

// ---- world -------------------------------------------------------------------------------------

void HeadlessDesktop::setPrinters(std::vector<std::string> printers, std::string defaultPrinter) {
  printers_ = std::move(printers);
  defaultPrinter_ = std::move(defaultPrinter);
}

void HeadlessDesktop::cancelProgressAt(long position) {
  // Only one mark is pending at a time, so a second call replaces the first.
  cancelAt_ = position;
}

int HeadlessDesktop::advanceTime(std::uint64_t ms) {
  // Fires the timers due up to the current clock plus ms, then drains the messages they posted,
  // and returns runTimersUntil's result.
  int n = runTimersUntil(clockMs() + ms);
  processEvents();
  return n;
}

// ---- Desktop -----------------------------------------------------------------------------------

const HeadlessDesktop::Expectation* HeadlessDesktop::match(EntryKind kind, const std::string& text,
                                                           const std::string& caption, bool& fromQueue) {
  fromQueue = false;
  // Only the queue's front is tried, so queued expectations must come in the order the program
  // shows things. A mismatch there falls back to standing_, scanned in insertion order. fromQueue
  // tells the caller to pop the front.
  if (!queue_.empty() && queue_.front().matches(kind, text, caption)) {
    fromQueue = true;
    return &queue_.front();
  }
  for (auto& e : standing_)
    if (e.matches(kind, text, caption)) return &e;
  return nullptr;
}

namespace {
std::string unscripted(EntryKind kind, const std::string& text, const std::string& caption,
                       const std::vector<std::string>& pending) {
  // Builds messages such as: unscripted message box: "Delete?" [Orders]; the script expected
  // message box "*" [Save] answered ...
  std::string m = std::string("unscripted ") + entryKindName(kind);
  if (kind == EntryKind::MessageBox)
    m += ": \"" + text + "\" [" + caption + "]";
  else
    m += ": \"" + caption + "\"" + (text.empty() ? "" : " (\"" + text + "\")");
  if (!pending.empty()) m += "; the script expected " + pending.front();
  return m;
}

Answer safeAnswer(Buttons b) {
  // Picks the first of Cancel and No that the buttons offer, and Ok otherwise.
  if (offers(b, Answer::Cancel)) return Answer::Cancel;
  if (offers(b, Answer::No)) return Answer::No;
  return Answer::Ok;
}
}  // namespace

Answer HeadlessDesktop::messageBox(const MessageBoxSpec& box) {
  TranscriptEntry entry;
  entry.kind = EntryKind::MessageBox;
  entry.text = box.text;
  entry.caption = box.caption;
  entry.buttons = box.buttons;
  entry.icon = box.icon;
  entry.defaultButton = box.defaultButton;
  bool fromQueue = false;
  const Expectation* e = match(EntryKind::MessageBox, box.text, box.caption, fromQueue);
  // Starts from the safe answer. It is kept when nothing matches or when the scripted answer is
  // not among the buttons.
  Answer a = safeAnswer(box.buttons);
  if (e) {
    Answer wanted = e->answer;
    if (wanted == Answer::None) {
      auto answers = answersOf(box.buttons);
      // The default button index is clamped into range: with three answers and defaultButton 5,
      // the index becomes 2, the last one.
      wanted = answers[static_cast<std::size_t>(
          std::clamp(box.defaultButton, 0, static_cast<int>(answers.size()) - 1))];
    }
    // The front is popped before the offer check, so a scripted answer that is not offered still
    // uses up the expectation.
    if (fromQueue) queue_.pop_front();
    if (offers(box.buttons, wanted)) {
      a = wanted;
    } else {
      entry.scripted = false;
      fail("message box \"" + box.text + "\" [" + box.caption + "] has no " + answerName(wanted) +
           " button (" + buttonsName(box.buttons) + ")");
    }
  } else {
    entry.scripted = false;
    unscriptedShown(unscripted(EntryKind::MessageBox, box.text, box.caption, pendingScript()));
  }
  entry.answer = a;
  record(std::move(entry));
  return a;
}

std::optional<std::string> HeadlessDesktop::inputBox(const InputBoxSpec& box) {
  TranscriptEntry entry;
  entry.kind = EntryKind::InputBox;
  entry.text = box.prompt;
  entry.caption = box.title;
  bool fromQueue = false;
  // Input boxes match on the title only. The prompt is recorded but never compared.
  const Expectation* e = match(EntryKind::InputBox, {}, box.title, fromQueue);
  std::optional<std::string> answer;
  if (e) {
    // The text is cut to maxLength by cutToLimit. A nullopt input stays a cancel.
    if (e->input) answer = detail::cutToLimit(*e->input, box.maxLength);
    if (fromQueue) queue_.pop_front();
  } else {
    entry.scripted = false;
    unscriptedShown(unscripted(EntryKind::InputBox, box.prompt, box.title, pendingScript()));
  }
  entry.input = answer;
  record(std::move(entry));
  return answer;
}

std::optional<std::string> HeadlessDesktop::openFileName(const FileDialogSpec& spec) {
  TranscriptEntry entry;
  entry.kind = EntryKind::FileDialog;
  entry.text = spec.filter;
  entry.caption = spec.title;
  bool fromQueue = false;
  // File dialogs match on the title only. The filter is recorded in the text field.
  const Expectation* e = match(EntryKind::FileDialog, {}, spec.title, fromQueue);
  std::optional<std::string> answer;
  if (e) {
    answer = e->input;
    if (fromQueue) queue_.pop_front();
  } else {
    entry.scripted = false;
    unscriptedShown(unscripted(EntryKind::FileDialog, spec.filter, spec.title, pendingScript()));
  }
  entry.input = answer;
  record(std::move(entry));
  return answer;
}

int HeadlessDesktop::popupMenu(const PopupMenuSpec& menu) {
  TranscriptEntry entry;
  entry.kind = EntryKind::PopupMenu;
  entry.caption = menu.title;
  entry.items = menu.items;
  bool fromQueue = false;
  const Expectation* e = match(EntryKind::PopupMenu, {}, menu.title, fromQueue);
  int choice = -1;
  if (e) {
    int wanted = e->menuIndex;
    std::string label = e->menuItem ? *e->menuItem : std::string();
    bool byItem = e->menuItem.has_value();
    if (fromQueue) queue_.pop_front();
    if (byItem) {
      auto it = std::find(menu.items.begin(), menu.items.end(), label);
      // An absent label becomes -2, so the range test below fails. For example, items {Copy,
      // Paste} with label Paste give 1.
      wanted = it == menu.items.end() ? -2 : static_cast<int>(it - menu.items.begin());
    }
    // -1 passes as a valid choice meaning no item.
    if (wanted >= -1 && wanted < static_cast<int>(menu.items.size())) {
      choice = wanted;
    } else {
      entry.scripted = false;
      fail("popup menu \"" + menu.title + "\" has no item " +
           (byItem ? "\"" + label + "\"" : std::to_string(wanted)));
    }
  } else {
    entry.scripted = false;
    unscriptedShown(unscripted(EntryKind::PopupMenu, {}, menu.title, pendingScript()));
  }
  entry.result = choice;
  record(std::move(entry));
  return choice;
}

// The parent window is ignored. Each call appends a new state, so the handle's index is the last
// slot.
std::unique_ptr<Progress> HeadlessDesktop::openProgress(std::string_view title, Hwnd) {
  ProgressState s;
  s.title = std::string(title);
  progress_.push_back(s);
  TranscriptEntry entry;
  entry.kind = EntryKind::Progress;
  entry.caption = std::string(title);
  record(std::move(entry));
  return std::make_unique<HeadlessProgress>(this, progress_.size() - 1);
}

void HeadlessDesktop::beep() {
  TranscriptEntry entry;
  entry.kind = EntryKind::Beep;
  record(std::move(entry));
}

void HeadlessDesktop::setWaitCursor(bool on) {
  // waitDepth_ tracks nesting and never drops below 0. waitUses_ counts each time the cursor was
  // turned on.
  if (on) {
    ++waitDepth_;
    ++waitUses_;
  } else if (waitDepth_ > 0) {
    --waitDepth_;
  }
}

int HeadlessDesktop::runModal(Hwnd dialog) {
  std::string caption = windowText(dialog);
  TranscriptEntry entry;
  entry.kind = EntryKind::Dialog;
  entry.caption = caption;
  int code = IdCancel;
  // A dialog that has already ended returns its result without consulting the script.
  if (dialogEnded(dialog)) {
    code = dialogResult(dialog);
  } else {
    bool fromQueue = false;
    const Expectation* e = match(EntryKind::Dialog, {}, caption, fromQueue);
    if (e) {
      DialogHandler handler = e->handler;
      if (fromQueue) queue_.pop_front();
      // Recorded before the handler runs, so boxes it raises follow the dialog in the transcript.
      std::size_t at = transcript_.size();
      // entry is recorded here as a copy, and its slot is then updated through the index at.
      record(entry);
      if (handler) {
        Driver d(dialog);
        handler(d);
      }
      if (dialogEnded(dialog)) {
        code = dialogResult(dialog);
      } else if (isWindow(dialog)) {
        fail("dialog \"" + caption + "\" was left open by its script");
        transcript_[at].scripted = false;
      }
      // The result goes into the entry recorded earlier, found by index, because the handler may
      // have added entries after it.
      transcript_[at].result = code;
      return code;
    }
    // An unmatched dialog is never run and returns IdCancel.
    entry.scripted = false;
    unscriptedShown(unscripted(EntryKind::Dialog, {}, caption, pendingScript()));
  }
  entry.result = code;
  record(std::move(entry));
  return code;
}

// Runs at most 100 rounds of processPosted and stops at the first round that handles nothing.
void HeadlessDesktop::processEvents() {
  // Bounded: a message that keeps posting itself must not hang a test.
  for (int round = 0; round < 100 && processPosted() > 0; ++round) {
  }
}

}  // namespace os
