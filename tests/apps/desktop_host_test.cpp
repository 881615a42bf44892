// The desktop host as a whole: its main window on a fresh database with a module, menus from the
// catalogue opening MDI children; and the program itself started offscreen for a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "os/controls.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/window.h"
#include "tests/apps/env_guard.h"
#include "tests/apps/qt_support.h"
#include "tests/apps/run_program.h"
#include "tests/apps/temp_dir.h"

namespace {

QStringList actionTexts(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << a->text();
  return out;
}

QAction* action(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

class DesktopHost : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::qtApp();
    env.set("LTL_SETTINGS_DIR", (home / "config").string());
    os::resetWindowSystem();
    os::setDesktop(&qtDesk);
  }
  void TearDown() override {
    window.reset();
    h.reset();
    module.reset();
    os::resetWindowSystem();
    os::setDesktop(nullptr);
  }

  // The host as main() starts it: a fresh SQLite database with the demo data, the module from
  // moduleDir, its catalogue as menus.
  void start(const std::string& moduleDir) {
    env.set("LTL_MODULE_DIR", moduleDir);
    module = std::make_unique<host::LtlModule>();
    h = std::make_unique<host::Host>();
    std::string error;
    ASSERT_TRUE(module->load(error)) << error;
    auto opened = host::openHostDatabase("sqlite:" + (home / "ltl.sqlite").string(), h->instance());
    ASSERT_TRUE(opened) << opened.error;
    db = opened.db;
    auto demo = host::loadDemoData(*db, host::dataDirectory());
    ASSERT_TRUE(demo.ok) << demo.error;
    window = std::make_unique<desk::MainWindow>(*h, *module, qtDesk);
    h->adoptModule(*module);
    ASSERT_TRUE(module->initialize(h->instance()));
    window->buildMenus();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void settle() {
    window->renderer().sync();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  QStringList subWindowTitles() const {
    QStringList out;
    for (QMdiSubWindow* sw : window->mdiArea()->subWindowList()) out << sw->windowTitle();
    return out;
  }

  apptest::TempDir home;
  apptest::EnvGuard env;
  desk::QtDesktop qtDesk;
  std::unique_ptr<host::LtlModule> module;
  std::unique_ptr<host::Host> h;
  std::unique_ptr<desk::MainWindow> window;
  std::shared_ptr<q32::Database> db;
};

TEST_F(DesktopHost, MenuEntriesOpenTheModulesScreens) {
  start(LTL_TEST_MODULE_DIR);
  EXPECT_EQ(actionTexts(window->maintenanceMenu()), (QStringList{"Test Screen", "Ask", "Count"}));
  EXPECT_EQ(actionTexts(window->setupMenu()), (QStringList{"Setup Screen"}));

  action(window->maintenanceMenu(), "Test Screen")->trigger();
  settle();
  EXPECT_EQ(subWindowTitles(), (QStringList{"Test Screen"}));
  EXPECT_EQ(window->statusBar()->currentMessage(), "Opened Test Screen") << "message 7001";
  QMdiSubWindow* first = window->mdiArea()->activeSubWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());

  // The launcher brings the open one forward instead of opening a second.
  action(window->setupMenu(), "Setup Screen")->trigger();
  settle();
  action(window->maintenanceMenu(), "Test Screen")->trigger();
  settle();
  EXPECT_EQ(subWindowTitles(), (QStringList{"Test Screen", "Setup Screen"}));
  EXPECT_EQ(window->mdiArea()->activeSubWindow(), first);

  // The database the module reads is the one the host opened.
  EXPECT_EQ(module->callWithWindow("CountTerminals", window->frame()), 4);

  // Closing the main window closes the screens.
  EXPECT_TRUE(window->close());
  settle();
  EXPECT_TRUE(os::mdiChildren(os::mdiClient(window->frame())).empty());
}

TEST_F(DesktopHost, WindowTimersRunOnTheHostsClock) {
  start(LTL_TEST_MODULE_DIR);
  int ticks = 0;
  os::CreateParams p;
  p.proc = [&](os::Hwnd, unsigned m, std::uintptr_t w, std::intptr_t) -> std::intptr_t {
    if (m == os::msg::Timer && w == 7) ++ticks;
    return 0;
  };
  os::Hwnd blinker = os::createWindow(p);
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(os::setTimer(blinker, 7, 40), 7u);
  QTest::qWait(300);
  // Every 40 ms of real time, neither more nor (beyond a late first tick) fewer.
  qint64 spent = clock.elapsed();
  EXPECT_GE(ticks, 300 / 40 - 2);
  EXPECT_LE(ticks, spent / 40 + 1);
}

#ifdef LTL_REAL_MODULE_DIR
TEST_F(DesktopHost, RealModuleRouteFileStoresWhatIsTyped) {
  start(LTL_REAL_MODULE_DIR);
  QStringList maintenance = actionTexts(window->maintenanceMenu());
  ASSERT_EQ(maintenance.size(), 31);
  EXPECT_EQ(maintenance.front(), "Freight Bills");
  EXPECT_EQ(maintenance.back(), "Uncompleted Delivery");
  // The demo configuration code is not "VOV": the setup menu with the service days and units.
  QStringList setup = actionTexts(window->setupMenu());
  EXPECT_TRUE(setup.contains("Terminal Service Days"));
  EXPECT_TRUE(setup.contains("Unit Setup"));
  EXPECT_FALSE(setup.contains("Rates"));

  QAction* routes = action(window->setupMenu(), "Route File");
  ASSERT_NE(routes, nullptr);
  routes->trigger();
  settle();
  ASSERT_EQ(subWindowTitles(), (QStringList{"Route File"}));
  QMdiSubWindow* sw = window->mdiArea()->activeSubWindow();
  ASSERT_NE(sw, nullptr);

  // A clerk types a route and accepts it.
  os::Hwnd frame = os::mdiChildren(os::mdiClient(window->frame())).front();
  auto field = [&](int id) { return window->renderer().widget(os::findControl(frame, id)); };
  ASSERT_NE(qobject_cast<QLineEdit*>(field(401)), nullptr);
  QTest::mouseClick(field(401), Qt::LeftButton);
  settle();
  QTest::keyClicks(field(401), "TOL1");
  QTest::keyClick(field(401), Qt::Key_Tab);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), field(332));
  QTest::keyClicks(field(332), "Toledo and the Maumee valley");
  QTest::mouseClick(field(379), Qt::LeftButton);
  settle();
  q32::Failure f;
  auto s = db->prepare("SELECT DESCRIPT FROM VXRLTL24 WHERE REFERENCE = 'TOL1'", f);
  ASSERT_TRUE(s && s->execute({}, f)) << f.message;
  ASSERT_TRUE(s->next()) << "the route was stored";
  EXPECT_EQ(s->text(0), "Toledo and the Maumee valley");

  // Find opens the lookup window as a modal Qt dialog over the demo routes; a double-click on
  // one chooses it and the screen shows that record.
  QString title;
  apptest::WhenModal<QDialog> chooser([&](QDialog* d) {
    title = d->windowTitle();
    auto* rows = d->findChild<QTableWidget*>();
    ASSERT_NE(rows, nullptr);
    auto found = rows->findItems("CMH1", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QPoint at = rows->visualItemRect(found.front()).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
  });
  QTest::mouseClick(field(381), Qt::LeftButton);
  settle();
  EXPECT_TRUE(chooser.done());
  EXPECT_FALSE(title.isEmpty());
  EXPECT_EQ(qobject_cast<QLineEdit*>(field(401))->text(), "CMH1");
  EXPECT_EQ(qobject_cast<QLineEdit*>(field(332))->text(), "Columbus Metro");
}

TEST_F(DesktopHost, RealModuleRatesMenuOpensTheRateTables) {
  start(LTL_REAL_MODULE_DIR);
  EXPECT_EQ(actionTexts(window->ratesMenu()), (QStringList{"Customer Class Rates", "Customer Unit Rates"}));
  action(window->ratesMenu(), "Customer Class Rates")->trigger();
  settle();
  action(window->ratesMenu(), "Customer Unit Rates")->trigger();
  settle();
  action(window->ratesMenu(), "Customer Class Rates")->trigger();  // brought forward, not opened again
  settle();
  EXPECT_EQ(subWindowTitles(), (QStringList{"Customer Rating", "Customer Rating"}));
  auto frames = os::mdiChildren(os::mdiClient(window->frame()));
  ASSERT_EQ(frames.size(), 2u);
  // The class-rate screen shows the demo's class-rated customer when it is entered.
  os::Driver classRates(frames.front());
  classRates.type(401, "ACME01");
  classRates.leave(401, os::Key::Enter);
  settle();
  EXPECT_EQ(classRates.text(315), "Acme Tool & Die");
  EXPECT_EQ(classRates.grid(105).rows(), 4);
  EXPECT_FALSE(classRates.has(130));
  EXPECT_TRUE(os::Driver(frames.back()).has(130)) << "the unit-rate screen has the unit field";
}

TEST_F(DesktopHost, ProgramSavesAScreenshotOfAMenuScreenOnAFreshDatabase) {
  std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                            {"LTL_SETTINGS_DIR", (home / "config").string()},
                                            {"XDG_DATA_HOME", (home / "data").string()},
                                            {"LTL_MODULE_DIR", LTL_REAL_MODULE_DIR},
                                            {"LTL_DATABASE", ""}};
  std::string png = (home / "routes.png").string();
  auto r = apptest::runProgram(LTL_DESKTOP, {"--screenshot", "CreateRouteFile", "--output", png}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("CreateRouteFile: \"Route File\" saved to " + png), std::string::npos) << r.out;
  QImage picture(QString::fromStdString(png));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 300);
  EXPECT_GT(picture.height(), 100);

  // The first run made the embedded database with the demo data.
  auto file = home / "data/ltl/ltl.sqlite";
  ASSERT_TRUE(std::filesystem::exists(file));
  auto db = q32::Database::open("sqlite:" + file.string());
  q32::Failure f;
  auto s = db->prepare("SELECT COUNT(*) FROM VXRLTL87", f);
  ASSERT_TRUE(s && s->execute({}, f) && s->next()) << f.message;
  EXPECT_EQ(s->text(0), "4");

  // An export that opens nothing is a failure with its reason.
  env["LTL_MODULE_DIR"] = LTL_TEST_MODULE_DIR;
  r = apptest::runProgram(LTL_DESKTOP, {"--screenshot", "CountTerminals", "--output", png}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("CountTerminals opened no window"), std::string::npos) << r.err;
  r = apptest::runProgram(LTL_DESKTOP, {"--screenshot", "NoSuchScreen", "--output", png}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no function NoSuchScreen"), std::string::npos) << r.err;
}
#endif

}  // namespace
