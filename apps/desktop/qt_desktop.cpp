/*
 * Implements the desktop interface with Qt: message and input boxes, an open-file dialog, popup
 * menus, a progress window, the beep, the wait cursor, screen and printer queries, and modal
 * dialogs of the window system, which are handed to the renderer. Every dialog is parented through
 * parentWidget(), which prefers the active modal widget, then the active window, then the main
 * widget. In unattended mode nothing is shown: message boxes are answered with their default
 * button and logged, and the other dialogs return their cancelled value. boxesShown_ rises for
 * message boxes, input boxes and runModal even when they are answered unattended. processEvents
 * drains Qt's queue first and then the window system's posted messages.
 */
#include "apps/desktop/qt_desktop.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "apps/desktop/renderer.h"
#include "os/window.h"

namespace desk {

namespace {

// Maps an answer to the Qt button it is drawn as; None becomes NoButton, which messageBox never
// adds as a button.
QMessageBox::StandardButton standardButton(os::Answer a) {
  switch (a) {
    case os::Answer::Ok:
      return QMessageBox::Ok;
    case os::Answer::Cancel:
      return QMessageBox::Cancel;
    case os::Answer::Retry:
      return QMessageBox::Retry;
    case os::Answer::Yes:
      return QMessageBox::Yes;
    case os::Answer::No:
      return QMessageBox::No;
    case os::Answer::None:
      break;
  }
  return QMessageBox::NoButton;
}

// Stop is drawn as Qt's Critical icon and Exclamation as Warning; None gives a box without an
// icon.
QMessageBox::Icon messageIcon(os::Icon i) {
  switch (i) {
    case os::Icon::Information:
      return QMessageBox::Information;
    case os::Icon::Exclamation:
      return QMessageBox::Warning;
    case os::Icon::Question:
      return QMessageBox::Question;
    case os::Icon::Stop:
      return QMessageBox::Critical;
    case os::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// A progress window: text, bar and a Cancel button that only raises a flag; the run asks.
class QtProgress : public os::Progress {
 public:
  // The dialog is application-modal and is shown at once, and pending events are processed so that
  // it paints before the caller's long work begins; the layout, label, bar and button all become
  // children of dialog_ and are destroyed with it.
  QtProgress(std::string_view title, QWidget* parent) : dialog_(parent) {
    dialog_.setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
    dialog_.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog_);
    text_ = new QLabel;
    text_->setMinimumWidth(360);
    bar_ = new QProgressBar;
    // The bar counts in thousandths, so a long range of any size maps onto an int scale of 0 to
    // 1000.
    bar_->setRange(0, 1000);
    auto* cancel = new QPushButton(QObject::tr("Cancel"));
    // Cancel never closes the window; it only sets the flag that cancelRequested reports.
    QObject::connect(cancel, &QPushButton::clicked, [this] { cancelled_ = true; });
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    dialog_.show();
    QCoreApplication::processEvents();
  }
  void setText(std::string_view text) override {
    text_->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  void setRange(long low, long high) override {
    low_ = low;
    // A high below low is raised to low, which makes the span zero, and setPosition then shows 0
    // rather than dividing by a negative span.
    high_ = std::max(high, low);
    // Redraws the stored position against the new range, so the order of setRange and setPosition
    // calls does not matter.
    setPosition(position_);
  }
  void setPosition(long position) override {
    position_ = position;
    long span = high_ - low_;
    // Example: low 0, high 200, position 50 gives 50 * 1000 / 200 = 250; a position past high
    // clamps to 1000, and a zero span shows 0.
    int permille = span > 0 ? static_cast<int>(std::clamp((position - low_) * 1000 / span, 0L, 1000L)) : 0;
    bar_->setValue(permille);
  }
  bool cancelRequested() override {
    // A click on Cancel is only delivered while events are processed, so the running work sees the
    // flag change only by calling this.
    QCoreApplication::processEvents();
    return cancelled_;
  }
  void clearCancel() override { cancelled_ = false; }

 private:
  QDialog dialog_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  long low_ = 0, high_ = 100, position_ = 0;
  bool cancelled_ = false;
};

}  // namespace

QWidget* QtDesktop::parentWidget() const {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return main_;
}

os::Answer QtDesktop::messageBox(const os::MessageBoxSpec& spec) {
  ++boxesShown_;
  if (unattended_) {
    auto answers = os::answersOf(spec.buttons);
    // The default button index is clamped into the answers, so a default of 5 on a box with two
    // buttons picks the second.
    os::Answer a = answers[std::clamp(spec.defaultButton, 0, static_cast<int>(answers.size()) - 1)];
    std::fprintf(stderr, "ltl-desktop: message box [%s] %s -> %s\n", spec.caption.c_str(), spec.text.c_str(),
                 os::answerName(a));
    return a;
  }
  QMessageBox box(messageIcon(spec.icon), QString::fromStdString(spec.caption),
                  QString::fromStdString(spec.text), QMessageBox::NoButton, parentWidget());
  auto answers = os::answersOf(spec.buttons);
  for (os::Answer a : answers) box.addButton(standardButton(a));
  // The same clamped default is used both as the highlighted button and as the answer when the
  // pressed value matches no button.
  int d = std::clamp(spec.defaultButton, 0, static_cast<int>(answers.size()) - 1);
  box.setDefaultButton(standardButton(answers[d]));
  // Escape means Cancel where the box has one, and OK on a box with OK alone.
  if (os::offers(spec.buttons, os::Answer::Cancel))
    box.setEscapeButton(QMessageBox::Cancel);
  else if (spec.buttons == os::Buttons::Ok)
    box.setEscapeButton(QMessageBox::Ok);
  // The caption is shown whole: the box is at least as wide as its title bar needs.
  QFont title = box.font();
  title.setBold(true);
  // The needed width is the caption measured in a bold font plus 140 pixels.
  int need = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 140;
  // A zero-height spacer spanning every column in a new bottom row widens the box without adding
  // height; it is added only when the box's layout is a grid.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  // exec returns the standard button value of the pressed button, which the loop maps back to an
  // answer; a value matching none falls back to the default answer.
  int pressed = box.exec();
  for (os::Answer a : answers)
    if (standardButton(a) == pressed) return a;
  return answers[d];
}

std::optional<std::string> QtDesktop::inputBox(const os::InputBoxSpec& spec) {
  ++boxesShown_;
  // An unattended input box is counted but returns nullopt, as if cancelled.
  if (unattended_) return std::nullopt;
  QDialog dialog(parentWidget());
  dialog.setWindowTitle(QString::fromStdString(spec.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(QString::fromStdString(spec.prompt));
  auto* edit = new QLineEdit(QString::fromStdString(spec.initial));
  // A limit of zero or less leaves the line edit's own maximum length.
  if (spec.maxLength > 0) edit->setMaxLength(spec.maxLength);
  edit->setMinimumWidth(320);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(prompt);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  // The initial text is selected, so the first key typed replaces it.
  edit->selectAll();
  edit->setFocus();
  // Cancel or closing the dialog yields nullopt, whereas OK on an empty field yields an empty
  // string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text().toStdString();
}

std::optional<std::string> QtDesktop::openFileName(const os::FileDialogSpec& spec) {
  if (unattended_) return std::nullopt;
  QString path =
      QFileDialog::getOpenFileName(parentWidget(), QString::fromStdString(spec.title),
                                   QString::fromStdString(spec.folder), QString::fromStdString(spec.filter));
  // A cancelled file dialog returns an empty path, which is reported as nullopt.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

int QtDesktop::popupMenu(const os::PopupMenuSpec& spec) {
  if (unattended_) return -1;
  QMenu menu(parentWidget());
  if (!spec.title.empty()) menu.setTitle(QString::fromStdString(spec.title));
  std::vector<QAction*> actions;
  for (auto& item : spec.items) {
    QString text = QString::fromStdString(item);
    // Each ampersand is doubled so Qt shows it literally instead of taking it as a mnemonic
    // marker.
    actions.push_back(menu.addAction(text.replace('&', "&&")));
  }
  QAction* chosen = menu.exec(QCursor::pos());
  auto it = std::find(actions.begin(), actions.end(), chosen);
  // The chosen item's index in spec.items, or -1 when the menu is dismissed and exec returns no
  // action.
  return it == actions.end() ? -1 : static_cast<int>(it - actions.begin());
}

std::unique_ptr<os::Progress> QtDesktop::openProgress(std::string_view title, os::Hwnd) {
  // The owner handle is not used; the progress window is parented like every other dialog here.
  return std::make_unique<QtProgress>(title, parentWidget());
}

void QtDesktop::beep() {
  QApplication::beep();
}

void QtDesktop::setWaitCursor(bool on) {
  // Qt stacks override cursors, so each call with true must be matched by one with false to get
  // the normal cursor back.
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

os::Size QtDesktop::screenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  // Without a primary screen a fixed size of 1280 by 1024 is reported.
  if (!s) return {1280, 1024};
  QSize size = s->geometry().size();
  return {size.width(), size.height()};
}

std::vector<std::string> QtDesktop::printers() {
  std::vector<std::string> out;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(name.toStdString());
  return out;
}

std::string QtDesktop::defaultPrinter() {
  return QPrinterInfo::defaultPrinterName().toStdString();
}

int QtDesktop::runModal(os::Hwnd dialog) {
  ++boxesShown_;
  // With no renderer, or nobody at the screen, the modal dialog is not run and reads as cancelled,
  // though it is still counted.
  if (!renderer_ || unattended_) return os::IdCancel;
  return renderer_->runModal(dialog, parentWidget());
}

void QtDesktop::processEvents() {
  QCoreApplication::processEvents();
  // Each round handles the messages posted so far; the loop stops when a round handles none, and
  // after 100 rounds at most, so messages that keep posting further ones cannot hold it forever.
  for (int round = 0; round < 100 && os::processPosted() > 0; ++round) {
  }
}

void QtDesktop::windowEvent(os::Hwnd h, os::WindowEvent e) {
  // Window system changes are dropped while no renderer is set.
  if (renderer_) renderer_->windowEvent(h, e);
}

}  // namespace desk
