/*
 * Implements the command-line host's desktop, where nobody answers the screen: each message box
 * resolves to its default button or a preset answer, input boxes take queued texts in order, and
 * popup menus and modal dialogs end dismissed or cancelled, with each outcome logged to standard
 * error. Progress windows become CliProgress objects, which log only changed texts and never
 * report a cancel. The fields answer, inputs and quiet are set by the caller before the desktop is
 * used.
 */
#include "apps/cli/cli_desktop.h"

#include <algorithm>
#include <cstdio>

#include "os/paths.h"
#include "os/window.h"

namespace cli {

namespace {

// Continuation lines of a multi-line text are indented under the first.
std::string indented(std::string_view text) {
  // Each newline is followed by four spaces, so "a\nb" becomes "a\n    b". A trailing newline
  // leaves four trailing spaces.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

class CliProgress : public os::Progress {
 public:
  CliProgress(std::string title, bool quiet) : title_(std::move(title)), quiet_(quiet) {}
  void setText(std::string_view text) override {
    // A text equal to the last one written is skipped, so a progress loop that sets the same text
    // repeatedly logs it once.
    if (quiet_ || text == last_) return;
    last_ = std::string(text);
    std::fprintf(stderr, "ltl-cli: %s: %s\n", title_.c_str(), indented(text).c_str());
  }
  void setRange(long, long) override {}
  void setPosition(long) override {}
  bool cancelRequested() override { return false; }
  void clearCancel() override {}

 private:
  std::string title_, last_;
  bool quiet_;
};

}  // namespace

std::optional<os::Answer> parseAnswer(std::string_view word) {
  struct {
    const char* name;
    os::Answer answer;
  } const table[] = {{"yes", os::Answer::Yes},
                     {"no", os::Answer::No},
                     {"ok", os::Answer::Ok},
                     {"cancel", os::Answer::Cancel},
                     {"retry", os::Answer::Retry}};
  for (auto& e : table)
    if (os::asciiEqualNoCase(word, e.name)) return e.answer;
  return std::nullopt;
}

os::Answer CliDesktop::messageBox(const os::MessageBoxSpec& box) {
  auto offered = os::answersOf(box.buttons);
  // defaultButton is clamped into the offered answers, so a default of 5 with two buttons picks
  // index 1, and a negative one picks index 0.
  int d = std::clamp(box.defaultButton, 0, static_cast<int>(offered.size()) - 1);
  os::Answer a = offered[d];
  // The preset --answer wins only when this box offers it; otherwise the default button stands.
  if (answer && os::offers(box.buttons, *answer)) a = *answer;
  std::fprintf(stderr, "ltl-cli: message box [%s] %s -> %s\n", box.caption.c_str(),
               indented(box.text).c_str(), os::answerName(a));
  return a;
}

std::optional<std::string> CliDesktop::inputBox(const os::InputBoxSpec& box) {
  if (inputs.empty()) {
    std::fprintf(stderr, "ltl-cli: input box [%s] %s -> cancelled (no --input left)\n", box.title.c_str(),
                 indented(box.prompt).c_str());
    return std::nullopt;
  }
  std::string text = inputs.front();
  inputs.pop_front();
  // A queued text longer than a positive maxLength is cut to it before being returned; a maxLength
  // of 0 or less leaves it whole.
  if (box.maxLength > 0 && static_cast<int>(text.size()) > box.maxLength) text.resize(box.maxLength);
  std::fprintf(stderr, "ltl-cli: input box [%s] %s -> \"%s\"\n", box.title.c_str(),
               indented(box.prompt).c_str(), text.c_str());
  return text;
}

int CliDesktop::popupMenu(const os::PopupMenuSpec& menu) {
  std::fprintf(stderr, "ltl-cli: popup menu [%s] dismissed\n", menu.title.c_str());
  return -1;
}

std::unique_ptr<os::Progress> CliDesktop::openProgress(std::string_view title, os::Hwnd) {
  return std::make_unique<CliProgress>(std::string(title), quiet);
}

int CliDesktop::runModal(os::Hwnd dialog) {
  std::fprintf(stderr, "ltl-cli: dialog [%s] cannot be shown without a desktop; cancelled\n",
               os::windowText(dialog).c_str());
  return os::IdCancel;
}

void CliDesktop::processEvents() {
  // Delivers posted events for at most 100 rounds and stops early once a round processes none, so
  // events that keep posting more cannot hold the loop forever.
  for (int round = 0; round < 100 && os::processPosted() > 0; ++round) {
  }
}

}  // namespace cli
