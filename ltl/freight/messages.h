// How the freight bill services speak to whoever called them. A service never opens a window: it
// hands each message (text and caption, exactly as the user sees them) to a Messages object. A
// screen passes one that shows a message box over its window; a batch job or a test passes one
// that keeps what was said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/window.h"

namespace ltl::freight {

class Messages {
 public:
  virtual ~Messages() = default;
  // One message for the user; the service goes on when this returns.
  virtual void tell(std::string_view text, std::string_view caption) = 0;
};

// Shows each message in a message box (OK only) owned by the caller's window.
class BoxMessages : public Messages {
 public:
  explicit BoxMessages(os::Hwnd owner = 0) : owner_(owner) {}
  void tell(std::string_view text, std::string_view caption) override;

 private:
  os::Hwnd owner_;
};

// Keeps every message, in order, for a batch host to log or a test to look at.
class KeptMessages : public Messages {
 public:
  struct Message {
    std::string text;
    std::string caption;
    bool operator==(const Message&) const = default;
  };
  void tell(std::string_view text, std::string_view caption) override {
    said.push_back({std::string(text), std::string(caption)});
  }
  std::vector<Message> said;
};

}  // namespace ltl::freight
