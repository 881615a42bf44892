// The desktop of the desktop host: message boxes, input boxes, progress windows and popup menus
// as Qt dialogs, modal dialogs of the window system through the renderer, and the window
// system's changes passed on to the renderer.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "os/desktop.h"

namespace desk {

class Renderer;

class QtDesktop : public os::Desktop {
 public:
  QtDesktop() = default;

  // The renderer that shows the windows; null while there is none (at start-up and shut-down).
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  // The window boxes are shown over when no other window is active.
  void setMainWidget(QWidget* w) { main_ = w; }
  // Nobody at the screen (screenshots): boxes are written to standard error and answered with
  // their default button, input boxes and popup menus cancelled, modal dialogs not run.
  void setUnattended(bool on) { unattended_ = on; }
  bool unattended() const { return unattended_; }
  // How many message boxes, input boxes and modal dialogs were shown so far (a caller tells whether
  // a call said anything, or asked).
  std::uint64_t boxesShown() const { return boxesShown_; }

  os::Answer messageBox(const os::MessageBoxSpec& box) override;
  std::optional<std::string> inputBox(const os::InputBoxSpec& box) override;
  int popupMenu(const os::PopupMenuSpec& menu) override;
  std::optional<std::string> openFileName(const os::FileDialogSpec& spec) override;
  std::unique_ptr<os::Progress> openProgress(std::string_view title, os::Hwnd owner) override;
  void beep() override;
  void setWaitCursor(bool on) override;
  os::Size screenSize() override;
  std::vector<std::string> printers() override;
  std::string defaultPrinter() override;
  int runModal(os::Hwnd dialog) override;
  void processEvents() override;
  void windowEvent(os::Hwnd h, os::WindowEvent e) override;

 private:
  QWidget* parentWidget() const;

  Renderer* renderer_ = nullptr;
  QPointer<QWidget> main_;
  bool unattended_ = false;
  std::uint64_t boxesShown_ = 0;
};

}  // namespace desk
