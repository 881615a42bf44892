#include "apps/desktop/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cstdio>

#include "os/dialog.h"
#include "os/profile.h"
#include "os/user.h"
#include "os/window.h"

namespace desk {

MainWindow::MainWindow(host::Host& host, host::LtlModule& module, QtDesktop& desktop)
    : host_(host), module_(module), desktop_(desktop) {
  setWindowTitle(tr("LTL"));
  area_ = new QMdiArea;
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  statusBar()->showMessage(tr("Ready"));
  renderer_ = std::make_unique<Renderer>(area_);
  desktop_.setRenderer(renderer_.get());
  desktop_.setMainWidget(this);
  frame_ = host_.createFrame("LTL", true, [this](std::string_view text) {
    // What the module reports ("Record stored") stays a while, then the line is free again.
    statusBar()->showMessage(QString::fromUtf8(text.data(), static_cast<int>(text.size())), 10000);
  });
  renderer_->setMainFrame(frame_);
  // Where the person last put a screen is where the next one opens: the launchers read it.
  renderer_->onScreenMoved([](int x, int y) {
    os::writeProfileString("MENUSYSTEM", "DialogXPos", std::to_string(x), "vxrlocal.ini");
    os::writeProfileString("MENUSYSTEM", "DialogYPos", std::to_string(y), "vxrlocal.ini");
  });

  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("E&xit"), this, &QWidget::close);
  maintenance_ = menuBar()->addMenu(tr("&Maintenance"));
  setup_ = menuBar()->addMenu(tr("&Setup"));
  rates_ = menuBar()->addMenu(tr("&Rates"));
  window_ = menuBar()->addMenu(tr("&Window"));
  QObject::connect(window_, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
  fillWindowMenu();

  // Window timers of the screens run on this clock.
  clockBase_ = os::clockMs();
  elapsed_.start();
  QObject::connect(&clock_, &QTimer::timeout, this, [this] {
    os::runTimersUntil(clockBase_ + static_cast<std::uint64_t>(elapsed_.elapsed()), true);
    os::processPosted();
  });
  clock_.start(20);
}

MainWindow::~MainWindow() {
  clock_.stop();
  desktop_.setRenderer(nullptr);
}

void MainWindow::fillMenu(QMenu* menu, const char* section) {
  menu->clear();
  auto entries = module_.catalogue(section);
  if (!entries) return;
  for (const auto& e : *entries) {
    QString label = QString::fromStdString(e.label);
    QAction* a = menu->addAction(QString(label).replace('&', "&&"));
    std::string name = e.exportName;
    QObject::connect(a, &QAction::triggered, this, [this, name, label] { launch(name, label); });
  }
  menu->setEnabled(!entries->empty());
}

void MainWindow::buildMenus() {
  fillMenu(maintenance_, "MAINTAINANCE");
  fillMenu(setup_, "SETUP");
  // The customer rate tables are not in the module's catalogue: elsewhere in the suite they are
  // opened from the customer file. The host offers their launchers itself.
  rates_->clear();
  const std::pair<const char*, const char*> rates[] = {{"Customer Class Rates", "CreateCustRating2"},
                                                       {"Customer Unit Rates", "CreateCustRating3"}};
  for (const auto& [label, exportName] : rates) {
    QString text = tr(label);
    std::string name = exportName;
    QObject::connect(rates_->addAction(text), &QAction::triggered, this,
                     [this, name, text] { launch(name, text); });
  }
}

std::optional<int> MainWindow::launch(const std::string& exportName, const QString& label) {
  os::Hwnd client = os::mdiClient(frame_);
  auto before = os::mdiChildren(client);
  os::Hwnd activeBefore = os::mdiActive(client);
  std::uint64_t boxesBefore = desktop_.boxesShown();
  auto result = module_.callWithWindow(exportName, frame_);
  if (!result) {
    QString text = tr("The module has no function %1.").arg(QString::fromStdString(exportName));
    std::fprintf(stderr, "ltl-desktop: %s\n", text.toUtf8().constData());
    if (!desktop_.unattended()) QMessageBox::warning(this, tr("LTL"), text);
    return result;
  }
  os::processPosted();
  renderer_->sync();
  // Nothing opened and nothing said: the screen is not in this installation, and the person is
  // told so (a forwarder whose module is missing has said so itself).
  if (*result == 0 && os::mdiChildren(client) == before && os::mdiActive(client) == activeBefore &&
      desktop_.boxesShown() == boxesBefore) {
    QString text = tr("%1 is not installed.").arg(QString(label).remove('&'));
    statusBar()->showMessage(text, 8000);
    if (!desktop_.unattended()) QMessageBox::information(this, tr("LTL"), text);
  }
  return result;
}

bool MainWindow::screenshot(const std::string& exportName, const QString& file, bool wholeWindow,
                            const std::vector<int>& presses) {
  os::Hwnd client = os::mdiClient(frame_);
  auto before = os::mdiChildren(client);
  if (!launch(exportName, QString::fromStdString(exportName))) return false;
  renderer_->sync();
  QCoreApplication::processEvents();
  os::Hwnd target = 0;
  for (os::Hwnd f : os::mdiChildren(client))
    if (std::find(before.begin(), before.end(), f) == before.end()) target = f;
  if (!target) target = os::mdiActive(client);
  QMdiSubWindow* sw = renderer_->subWindow(target);
  if (!sw) {
    std::fprintf(stderr, "ltl-desktop: %s opened no window\n", exportName.c_str());
    return false;
  }
  for (int id : presses) {
    if (os::Hwnd button = os::findControl(target, id)) os::user::click(button);
    os::processPosted();
    renderer_->sync();
  }
  area_->setActiveSubWindow(sw);
  QCoreApplication::processEvents();
  QPixmap picture = wholeWindow ? grab() : sw->grab();
  if (picture.isNull() || !picture.save(file, "PNG")) {
    std::fprintf(stderr, "ltl-desktop: cannot write %s\n", file.toUtf8().constData());
    return false;
  }
  std::printf("%s: \"%s\" saved to %s (%dx%d)\n", exportName.c_str(), os::windowText(target).c_str(),
              file.toUtf8().constData(), picture.width(), picture.height());
  std::fflush(stdout);
  return true;
}

void MainWindow::fillWindowMenu() {
  window_->clear();
  // Arranged windows stay inside the workspace (a screen larger than it scrolls inside).
  window_->addAction(tr("&Cascade"), this, [this] {
    area_->cascadeSubWindows();
    renderer_->workspaceResized();
  });
  window_->addAction(tr("&Tile"), this, [this] {
    area_->tileSubWindows();
    renderer_->workspaceResized();
  });
  window_->addAction(tr("C&lose All"), this, &MainWindow::closeAll);
  const auto windows = area_->subWindowList();
  if (windows.isEmpty()) return;
  window_->addSeparator();
  int n = 0;
  for (QMdiSubWindow* sw : windows) {
    QString text = QString(n < 9 ? "&%1 %2" : "%1 %2").arg(n + 1).arg(sw->windowTitle().replace('&', "&&"));
    QAction* a = window_->addAction(text, this, [this, sw] { area_->setActiveSubWindow(sw); });
    a->setCheckable(true);
    a->setChecked(sw == area_->activeSubWindow());
    ++n;
  }
}

bool MainWindow::closeAll() {
  // Each screen closes as its close box closes it: one may ask to save, or stay.
  os::Hwnd client = os::mdiClient(frame_);
  for (os::Hwnd f : os::mdiChildren(client)) os::user::close(f);
  renderer_->sync();
  return os::mdiChildren(client).empty();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // A screen that stays open (its user chose to go back to it) keeps the program running.
  if (!closeAll()) {
    e->ignore();
    return;
  }
  e->accept();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  tellClientSize();
  renderer_->workspaceResized();
}

void MainWindow::showInitial() {
  // Within the screen's free area, so that the status line is on it; maximised on a small screen.
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  QRect room = s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
  if (room.width() < 1400 || room.height() < 900) {
    setGeometry(room);
    showMaximized();
    return;
  }
  QSize size(std::min(1280, room.width()), std::min(860, room.height()));
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, room));
  show();
}

void MainWindow::tellClientSize() {
  // Screens that centre themselves or check the room they have read the MDI client's size.
  os::Hwnd client = os::mdiClient(frame_);
  QSize s = area_->viewport()->size();
  os::Rect r = os::windowRect(client);
  if (client && (r.width != s.width() || r.height != s.height()))
    os::moveWindow(client, 0, 0, s.width(), s.height());
}

}  // namespace desk
