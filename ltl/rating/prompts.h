// How the rating services speak to whoever called them. Rating never opens a window: messages go
// to tell() with their text and caption exactly as the user sees them, and Yes/No questions to
// ask(). The bill screen answers with message boxes over its window; a batch job answers from its
// options and keeps what was said; tests script the answers.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/messages.h"
#include "os/window.h"

namespace ltl::rating {

// The caption of a message box shown without one of its own.
inline constexpr std::string_view kStandardCaption = "Error";

class RatingPrompts : public freight::Messages {
 public:
  // A Yes/No question; true for Yes.
  virtual bool ask(std::string_view text, std::string_view caption) = 0;
};

// Message boxes owned by the caller's window (OK for messages, Yes/No for questions).
class BoxPrompts : public RatingPrompts {
 public:
  explicit BoxPrompts(os::Hwnd owner = 0) : owner_(owner) {}
  void tell(std::string_view text, std::string_view caption) override;
  bool ask(std::string_view text, std::string_view caption) override;

 private:
  os::Hwnd owner_;
};

// Keeps every message and question in order; questions take the queued answers first, then the
// default answer. For batch hosts and tests.
class KeptPrompts : public RatingPrompts {
 public:
  struct Said {
    std::string text;
    std::string caption;
    bool question = false;
    bool operator==(const Said&) const = default;
  };
  explicit KeptPrompts(bool defaultAnswer = false) : defaultAnswer_(defaultAnswer) {}
  void tell(std::string_view text, std::string_view caption) override {
    said.push_back({std::string(text), std::string(caption), false});
  }
  bool ask(std::string_view text, std::string_view caption) override {
    said.push_back({std::string(text), std::string(caption), true});
    if (answers.empty()) return defaultAnswer_;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<bool> answers;
  std::vector<Said> said;

 private:
  bool defaultAnswer_;
};

}  // namespace ltl::rating
