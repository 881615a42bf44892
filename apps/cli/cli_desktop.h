// The desktop of the command-line host: nobody is at the screen. Every message box is written to
// standard error and answered with its default button (or the answer given with --answer when
// the box offers it); input boxes take the texts given with --input in order, else are cancelled;
// popup menus are dismissed; a modal dialog cannot be shown and ends cancelled; progress windows
// write their texts to standard error.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "os/desktop.h"

namespace cli {

class CliDesktop : public os::Desktop {
 public:
  std::optional<os::Answer> answer;  // given with --answer
  std::deque<std::string> inputs;    // given with --input
  bool quiet = false;                // progress texts not written

  os::Answer messageBox(const os::MessageBoxSpec& box) override;
  std::optional<std::string> inputBox(const os::InputBoxSpec& box) override;
  int popupMenu(const os::PopupMenuSpec& menu) override;
  std::unique_ptr<os::Progress> openProgress(std::string_view title, os::Hwnd owner) override;
  void beep() override {}
  void setWaitCursor(bool) override {}
  os::Size screenSize() override { return {1280, 1024}; }
  std::vector<std::string> printers() override { return {}; }
  std::string defaultPrinter() override { return {}; }
  int runModal(os::Hwnd dialog) override;
  void processEvents() override;
};

// "yes", "no", "ok", "cancel", "retry" (any case) -> the answer.
std::optional<os::Answer> parseAnswer(std::string_view word);

}  // namespace cli
