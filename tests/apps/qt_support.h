// Qt for the desktop tests: one application on the offscreen platform, and a person answering
// the modal windows that appear.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace apptest {

inline QApplication& qtApp() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "apps_desktop_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Waits (in the event loop) for a modal widget (or, with popup, a popup) of type W to be shown,
// then hands it to act, once. Used before the call that opens it: the call runs its own event
// loop, in which this fires. When nothing of that type shows within ten seconds, whatever modal
// window is up is closed so that the call returns, and the test fails instead of hanging.
template <class W>
class WhenModal {
 public:
  explicit WhenModal(std::function<void(W*)> act, bool popup = false) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, popup] {
      if (done_) return;
      QWidget* top = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
      W* w = qobject_cast<W*>(top);
      if (w && w->isVisible()) {
        done_ = true;
        timer_.stop();
        act_(w);
      } else if (++ticks_ > 1000) {
        timer_.stop();
        ADD_FAILURE() << "the expected window did not show";
        if (top) top->close();
      }
    });
    timer_.start();
  }
  bool done() const { return done_; }

 private:
  std::function<void(W*)> act_;
  QTimer timer_;
  bool done_ = false;
  int ticks_ = 0;
};

// Every message box that shows while it lives is written down ("caption: text") and answered
// with its default button (or `answer`, when that box offers it), as a person who reads it would.
class BoxRecorder {
 public:
  explicit BoxRecorder(QMessageBox::StandardButton answer = QMessageBox::NoButton) : answer_(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->property("apptest.recorded").toBool()) return;
      box->setProperty("apptest.recorded", true);
      boxes << box->windowTitle() + ": " + box->text();
      QAbstractButton* b = answer_ != QMessageBox::NoButton ? box->button(answer_) : nullptr;
      if (!b) b = box->defaultButton();
      if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
      if (b) b->click();
    });
    timer_.start();
  }
  QStringList boxes;

 private:
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

}  // namespace apptest
