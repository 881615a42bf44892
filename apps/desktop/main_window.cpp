#include "apps/desktop/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>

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
    statusBar()->showMessage(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  });
  renderer_->setMainFrame(frame_);

  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("E&xit"), this, &QWidget::close);
  maintenance_ = menuBar()->addMenu(tr("&Maintenance"));
  setup_ = menuBar()->addMenu(tr("&Setup"));
  rates_ = menuBar()->addMenu(tr("&Rates"));
  QMenu* window = menuBar()->addMenu(tr("&Window"));
  window->addAction(tr("&Cascade"), area_, &QMdiArea::cascadeSubWindows);
  window->addAction(tr("&Tile"), area_, &QMdiArea::tileSubWindows);

  // Window timers of the screens run on this clock.
  clockBase_ = os::clockMs();
  elapsed_.start();
  QObject::connect(&clock_, &QTimer::timeout, this, [this] {
    os::runTimersUntil(clockBase_ + static_cast<std::uint64_t>(elapsed_.elapsed()), true);
    os::processPosted();
  });
  clock_.start(20);
  resize(1200, 800);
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
  auto result = module_.callWithWindow(exportName, frame_);
  if (!result) {
    QString text = tr("The module has no function %1.").arg(QString::fromStdString(exportName));
    std::fprintf(stderr, "ltl-desktop: %s\n", text.toUtf8().constData());
    if (!desktop_.unattended()) QMessageBox::warning(this, tr("LTL"), text);
    return result;
  }
  os::processPosted();
  renderer_->sync();
  if (*result == 0 && os::mdiChildren(client) == before && os::mdiActive(client) == activeBefore)
    statusBar()->showMessage(tr("%1: no window was opened").arg(label), 8000);
  return result;
}

bool MainWindow::screenshot(const std::string& exportName, const QString& file) {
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
  area_->setActiveSubWindow(sw);
  QCoreApplication::processEvents();
  QPixmap picture = sw->grab();
  if (picture.isNull() || !picture.save(file, "PNG")) {
    std::fprintf(stderr, "ltl-desktop: cannot write %s\n", file.toUtf8().constData());
    return false;
  }
  std::printf("%s: \"%s\" saved to %s (%dx%d)\n", exportName.c_str(), os::windowText(target).c_str(),
              file.toUtf8().constData(), picture.width(), picture.height());
  std::fflush(stdout);
  return true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // Each screen is closed as its close box would close it; one that stays open (its user chose
  // to go back to it) keeps the program running.
  os::Hwnd client = os::mdiClient(frame_);
  for (os::Hwnd f : os::mdiChildren(client)) os::user::close(f);
  renderer_->sync();
  if (!os::mdiChildren(client).empty()) {
    e->ignore();
    return;
  }
  e->accept();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  tellClientSize();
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
