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
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "ltl/framework/configure.h"
#include "os/controls.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/profile.h"
#include "os/user.h"
#include "os/window.h"
#include "q32015/catalog.h"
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
    window->showInitial();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void settle() {
    window->renderer().sync();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Opens a screen from a menu as a clerk does; its MDI frame.
  os::Hwnd openScreen(QMenu* menu, const QString& label) {
    QAction* a = action(menu, label);
    if (!a) {
      ADD_FAILURE() << "no menu entry " << label.toStdString();
      return 0;
    }
    os::Hwnd client = os::mdiClient(window->frame());
    auto before = os::mdiChildren(client);
    a->trigger();
    settle();
    for (os::Hwnd f : os::mdiChildren(client))
      if (std::find(before.begin(), before.end(), f) == before.end()) return f;
    return os::mdiActive(client);
  }
  QWidget* field(os::Hwnd frame, int id) const {
    return window->renderer().widget(os::findControl(frame, id));
  }
  QLineEdit* edit(os::Hwnd frame, int id) const { return qobject_cast<QLineEdit*>(field(frame, id)); }
  // A key to the widget that has the focus, as the keyboard sends it.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    reactivate();
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "nothing has the focus";
    QTest::keyClick(w, k, mods);
    settle();
  }
  // A button by its mnemonic, as a clerk presses it.
  void alt(Qt::Key letter) {
    key(letter, Qt::AltModifier);
    QTest::qWait(150);  // a button pressed by its shortcut shows itself pressed a moment
    settle();
  }
  void clickCell(QTableWidget* t, int row, int column) {
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(row, column)).center());
    settle();
  }
  // After a box closes the window manager gives the main window back its activation; the
  // offscreen platform has none to do it.
  void reactivate() {
    if (QApplication::activeWindow() || QApplication::activeModalWidget()) return;
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
  }
  // Typed key by key to whatever has the focus then (a grid opens a cell editor on the first).
  void typeText(const QString& text) {
    for (QChar c : text) {
      reactivate();
      QWidget* w = QApplication::focusWidget();
      ASSERT_NE(w, nullptr) << "nothing has the focus";
      QTest::keyClicks(w, QString(c));
    }
    settle();
  }
  // Every row of a table as text, in RECNO order.
  std::vector<std::string> rows(const std::string& table, const std::string& columns = "*") {
    std::vector<std::string> out;
    q32::Failure f;
    auto s = db->prepare("SELECT " + columns + " FROM " + table + " ORDER BY RECNO", f);
    if (!s || !s->execute({}, f)) {
      ADD_FAILURE() << f.message;
      return out;
    }
    while (s->next()) {
      std::string line;
      for (int c = 0; c < s->columnCount(); ++c) line += std::string(s->text(c)) + "|";
      out.push_back(line);
    }
    return out;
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
  EXPECT_EQ(actionTexts(window->maintenanceMenu()), (QStringList{"Test Screen", "Ask", "Count", "Not Here"}));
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

// A menu entry that opens nothing and says nothing is not installed here: the clerk is told in a
// box; an entry that asked something itself gets no second box.
TEST_F(DesktopHost, MissingScreensAreToldInABox) {
  start(LTL_TEST_MODULE_DIR);
  {
    apptest::BoxRecorder boxes;
    action(window->maintenanceMenu(), "Not Here")->trigger();
    settle();
    EXPECT_EQ(boxes.boxes, QStringList{"LTL: Not Here is not installed."});
  }
  apptest::BoxRecorder boxes;
  action(window->maintenanceMenu(), "Ask")->trigger();
  settle();
  EXPECT_EQ(boxes.boxes, QStringList{"Question: Continue?"});
}

#ifdef LTL_REAL_MODULE_DIR
// A stored or deleted record is reported on the status line.
TEST_F(DesktopHost, StoringAndDeletingAreReportedOnTheStatusLine) {
  start(LTL_REAL_MODULE_DIR);
  os::Hwnd frame = openScreen(window->setupMenu(), "Route File");
  ASSERT_NE(frame, 0u);
  typeText("ZZ9");
  key(Qt::Key_Tab);
  typeText("Far away");
  alt(Qt::Key_A);
  EXPECT_EQ(window->statusBar()->currentMessage(), "Record stored");
  EXPECT_EQ(rows("VXRLTL24 WHERE REFERENCE = 'ZZ9'", "DESCRIPT"), std::vector<std::string>{"Far away|"});

  window->statusBar()->clearMessage();
  typeText("ZZ9");
  key(Qt::Key_Tab);
  {
    apptest::BoxRecorder yes(QMessageBox::Yes);
    alt(Qt::Key_D);
    EXPECT_EQ(yes.boxes, QStringList{"Delete Item?: Item Will Be Deleted! Do You Wish To Continue? "});
  }
  EXPECT_EQ(window->statusBar()->currentMessage(), "Record deleted");
  EXPECT_TRUE(rows("VXRLTL24 WHERE REFERENCE = 'ZZ9'", "DESCRIPT").empty());
}

// The lookup window by keyboard: Down from the search box into the list, Enter in the search box
// takes the row it shows; the list grows with the window.
TEST_F(DesktopHost, LookupsWorkFromTheKeyboard) {
  start(LTL_REAL_MODULE_DIR);
  os::Hwnd frame = openScreen(window->setupMenu(), "Route File");
  ASSERT_NE(frame, 0u);
  bool intoList = false, grows = false;
  apptest::WhenModal<QDialog> down([&](QDialog* d) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    QApplication::setActiveWindow(d);
    QTest::qWait(20);
    auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(search, nullptr) << "the search box has the focus";
    auto* rows = d->findChild<QTableWidget*>();
    ASSERT_NE(rows, nullptr);
    QSize before = rows->size();
    d->resize(d->width() + 200, d->height() + 200);
    QTest::qWait(50);
    grows = rows->width() >= before.width() + 150 && rows->height() >= before.height() + 150;
    QTest::keyClicks(search, "CMH");
    QTest::qWait(20);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::qWait(20);
    intoList = QApplication::focusWidget() == rows && rows->currentRow() >= 0 &&
               rows->item(rows->currentRow(), 0)->text() == "CMH1";
    QTest::keyClick(rows, Qt::Key_Down);  // the next row
    QTest::keyClick(rows, Qt::Key_Return);
  });
  alt(Qt::Key_I);  // F&ind
  EXPECT_TRUE(down.done());
  EXPECT_TRUE(intoList) << "Down went into the list, on the row found";
  EXPECT_TRUE(grows) << "the list takes the room the window gives";
  EXPECT_EQ(edit(frame, 401)->text(), "CMH2");

  apptest::WhenModal<QDialog> enter([&](QDialog* d) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    QApplication::setActiveWindow(d);
    QTest::qWait(20);
    auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(search, nullptr);
    search->selectAll();  // the search starts from the reference shown; typed over
    QTest::keyClicks(search, "PIT");
    QTest::keyClick(search, Qt::Key_Return);
  });
  alt(Qt::Key_I);
  EXPECT_TRUE(enter.done());
  EXPECT_EQ(edit(frame, 401)->text(), "PIT1") << "Enter in the search box takes the first match";
  EXPECT_EQ(edit(frame, 332)->text(), "Pittsburgh North");
}

// The Window menu lists the open screens and closes them all; arranged windows stay inside the
// workspace; a screen moved by the person is where the next one opens.
TEST_F(DesktopHost, WindowMenuAndWhereScreensOpen) {
  start(LTL_REAL_MODULE_DIR);
  window->showNormal();
  window->setGeometry(0, 0, 1024, 738);
  settle();
  action(window->setupMenu(), "Route File")->trigger();
  settle();
  QMdiSubWindow* first = window->mdiArea()->activeSubWindow();
  ASSERT_NE(first, nullptr);
  first->move(130, 70);  // the person drags it
  settle();
  EXPECT_EQ(os::getProfileString("MENUSYSTEM", "DialogXPos", "-1", "vxrlocal.ini"), "130");
  EXPECT_EQ(os::getProfileString("MENUSYSTEM", "DialogYPos", "-1", "vxrlocal.ini"), "70");
  action(window->setupMenu(), "Service Types")->trigger();
  settle();
  QMdiSubWindow* second = window->mdiArea()->activeSubWindow();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->pos(), QPoint(130, 70)) << "opened where the last screen was put";

  window->fillWindowMenu();
  QStringList entries = actionTexts(window->windowMenu());
  EXPECT_EQ(entries.mid(4), (QStringList{"&1 Route File", "&2 " + second->windowTitle()}));
  action(window->windowMenu(), "&1 Route File")->trigger();
  settle();
  EXPECT_EQ(window->mdiArea()->activeSubWindow(), first);

  QRect workspace = window->mdiArea()->viewport()->rect();
  for (const char* arrange : {"&Cascade", "&Tile"}) {
    action(window->windowMenu(), arrange)->trigger();
    settle();
    for (QMdiSubWindow* sw : window->mdiArea()->subWindowList())
      EXPECT_TRUE(workspace.contains(sw->geometry())) << arrange;
  }
  action(window->windowMenu(), "C&lose All")->trigger();
  settle();
  EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(os::mdiChildren(os::mdiClient(window->frame())).empty());
}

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

// Every stored demo record of every master-file screen is found by its key and stored again as
// it is: the demo data never contradicts the checks of the screens that keep it.
TEST_F(DesktopHost, EveryDemoRecordStoresUnchanged) {
  start(LTL_REAL_MODULE_DIR);
  struct Screen {
    const char* menu;
    const char* table;
    const char* shown;  // a column whose value the screen shows in `shownId` once found
    int shownId;
  } const screens[] = {
      {"Terminals", "VXRLTL87", "NAME", 315},
      {"Route File", "VXRLTL24", "DESCRIPT", 332},
      {"Service Types", "VXRLTL28", "DESCRIPT", 332},
      {"Vendor Defaults", "VXRLTL29", "REVENUE", 101},
  };
  // Everything but the change counter stays as it was.
  auto stable = [&](const std::string& table) {
    std::string cols;
    q32::Failure f;
    for (const q32::ColumnDef& c : q32::tableColumns(*db, table, f).value_or(std::vector<q32::ColumnDef>{}))
      if (c.name != "NUMCHANGE") cols += (cols.empty() ? "" : ",") + c.name;
    return rows(table, cols);
  };
  apptest::BoxRecorder boxes;
  for (const Screen& sc : screens) {
    SCOPED_TRACE(sc.menu);
    auto before = stable(sc.table);
    auto keys = rows(sc.table, std::string("REFERENCE,") + sc.shown);
    ASSERT_FALSE(keys.empty()) << "demo rows in " << sc.table;
    os::Hwnd frame = openScreen(window->setupMenu(), sc.menu);
    ASSERT_NE(frame, 0u);
    for (const std::string& k : keys) {
      QString ref = QString::fromStdString(k.substr(0, k.find('|')));
      QString shown = QString::fromStdString(k.substr(k.find('|') + 1)).chopped(1).trimmed();
      SCOPED_TRACE(ref.toStdString());
      key(Qt::Key_N, Qt::AltModifier);  // New
      QTest::qWait(150);
      settle();
      ASSERT_EQ(QApplication::focusWidget(), field(frame, 401));
      typeText(ref);
      key(Qt::Key_Tab);
      ASSERT_EQ(edit(frame, sc.shownId)->text().trimmed(), shown) << "the stored record is shown";
      key(Qt::Key_A, Qt::AltModifier);  // Accept
      QTest::qWait(150);
      settle();
    }
    EXPECT_EQ(boxes.boxes, QStringList()) << "no message box";
    EXPECT_EQ(stable(sc.table), before);
    os::user::close(frame);
    settle();
  }

  // The configuration: its one record, OK.
  auto before = stable("VXRLTL20");
  os::Hwnd frame = openScreen(window->setupMenu(), "Configure");
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(edit(frame, 114)->text(), "FRT");
  key(Qt::Key_O, Qt::AltModifier);
  QTest::qWait(150);
  settle();
  EXPECT_EQ(boxes.boxes, QStringList()) << "no message box";
  EXPECT_EQ(stable("VXRLTL20"), before);

  // The lookups of the references have rows to choose from.
  EXPECT_EQ(rows("VXRAR59", "REFERENCE").size(), 4u) << "the A/R categories";
  for (const char* check :
       {"SELECT COUNT(*) FROM VXRLTL87 WHERE ARACCOUNT <> '' AND ARACCOUNT NOT IN (SELECT "
        "REFERENCE FROM VXRAR59)",
        "SELECT COUNT(*) FROM VXRLTL20 WHERE ARCATAGORY NOT IN (SELECT REFERENCE FROM VXRAR59)"})
    EXPECT_EQ(rows("VXRLTL20", "(" + std::string(check) + ") AS N").front(), "0|") << check;
}

// A grid is a field like the others to the keyboard: Tab past its last cell goes on, Shift-Tab
// before its first goes back, a line is made only from an entry row with something typed in it,
// and the Delete key asks before a line goes (while a cell is edited, it deletes a character).
TEST_F(DesktopHost, GridsLetTheKeyboardThroughAndAskBeforeDeletingALine) {
  start(LTL_REAL_MODULE_DIR);
  os::Hwnd frame = openScreen(window->setupMenu(), "Statement Categories");
  ASSERT_NE(frame, 0u);
  os::Hwnd grid = os::findControl(frame, 105);
  auto* table = qobject_cast<QTableWidget*>(field(frame, 105));
  ASSERT_NE(table, nullptr);
  typeText("ACME01");
  key(Qt::Key_Tab);
  ASSERT_EQ(edit(frame, 315)->text(), "Acme Tool & Die");

  // Into the entry row: a Tab there with nothing typed leaves the grid without a blank line.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
  settle();
  ASSERT_EQ(QApplication::focusWidget(), table);
  key(Qt::Key_Tab);
  EXPECT_EQ(os::gridRowCount(grid), 1) << "no blank line";
  EXPECT_EQ(QApplication::focusWidget(), field(frame, os::btn::Accept)) << "the next field after the grid";

  // Shift-Tab comes back into the grid; typed into the entry row, the line is made.
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), table);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
  settle();
  for (const char* cell : {"PO-1", "ST-1", "Monthly"}) {
    typeText(cell);
    key(Qt::Key_Tab);
  }
  ASSERT_EQ(os::gridRowCount(grid), 2) << "the line and a new entry row";
  EXPECT_EQ(os::gridRow(grid, 0), (std::vector<std::string>{"PO-1", "ST-1", "Monthly"}));
  EXPECT_EQ(os::gridCurrent(grid), (os::GridCell{1, 0}));
  key(Qt::Key_Tab);
  EXPECT_EQ(os::gridRowCount(grid), 2);
  EXPECT_EQ(QApplication::focusWidget(), field(frame, os::btn::Accept));

  // Shift-Tab from the first cell goes back to the field before the grid.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
  settle();
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(QApplication::focusWidget(), table);
  EXPECT_NE(os::focus(), grid);

  // Delete while a cell is edited takes a character, not the line.
  {
    apptest::BoxRecorder none;
    QPoint at = table->visualItemRect(table->item(0, 2)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    settle();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "a cell editor is open";
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(none.boxes, QStringList());
    EXPECT_EQ(os::gridCell(grid, 0, 2), "onthly");
  }
  // Delete on a line asks; No keeps it, Yes takes it off.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
  settle();
  {
    apptest::BoxRecorder no(QMessageBox::No);
    key(Qt::Key_Delete);
    EXPECT_EQ(no.boxes, QStringList{"Confirm: Delete This Row"});
    EXPECT_EQ(os::gridRowCount(grid), 2);
  }
  {
    apptest::BoxRecorder yes(QMessageBox::Yes);
    key(Qt::Key_Delete);
    EXPECT_EQ(yes.boxes, QStringList{"Confirm: Delete This Row"});
    EXPECT_EQ(os::gridRowCount(grid), 1);
  }
  // The entry row is not a line: nothing to ask.
  apptest::BoxRecorder none;
  key(Qt::Key_Delete);
  EXPECT_EQ(none.boxes, QStringList());
  EXPECT_EQ(os::gridRowCount(grid), 1);
}

// What is read as a number later is refused as letters: at entry in a digits-only field, at the
// save with "%s Must Be a Number" in a record's field and in a grid's column.
TEST_F(DesktopHost, NumbersAreRefusedAsLetters) {
  start(LTL_REAL_MODULE_DIR);
  auto count = [&](const std::string& table) { return rows(table, "RECNO").size(); };

  // A record screen.
  os::Hwnd frame = openScreen(window->setupMenu(), "Terminals");
  ASSERT_NE(frame, 0u);
  typeText("TOL");
  key(Qt::Key_Tab);
  typeText("Toledo Terminal");
  QTest::mouseClick(field(frame, 113), Qt::LeftButton);
  settle();
  typeText("4a2");
  EXPECT_EQ(edit(frame, 113)->text(), "42") << "digits only at entry";
  ASSERT_TRUE(field(frame, 130)->isVisible()) << "the first user is the top level";
  QTest::mouseClick(field(frame, 130), Qt::LeftButton);
  settle();
  typeText("12x.50");
  {
    apptest::BoxRecorder boxes;
    alt(Qt::Key_A);
    EXPECT_EQ(boxes.boxes, QStringList{"Invalid Data: Lease Amt Must Be a Number"});
  }
  reactivate();
  EXPECT_EQ(QApplication::focusWidget(), field(frame, 130));
  EXPECT_EQ(count("VXRLTL87"), 4u) << "nothing stored";
  edit(frame, 130)->selectAll();
  typeText("1250.5");
  alt(Qt::Key_A);
  EXPECT_EQ(rows("VXRLTL87", "LEASEAMT,NUMDOORS").back(), "1250.50|42|");
  os::user::close(frame);
  settle();

  // A grid column of the configuration.
  frame = openScreen(window->setupMenu(), "Configure");
  ASSERT_NE(frame, 0u);
  auto* fuel = qobject_cast<QTableWidget*>(field(frame, ltl::configure::FuelGrid));
  ASSERT_NE(fuel, nullptr);
  clickCell(fuel, fuel->rowCount() - 1, 0);
  for (const char* cell : {"01/05/2026", "abc"}) {
    typeText(cell);
    key(Qt::Key_Tab);
  }
  {
    apptest::BoxRecorder boxes;
    alt(Qt::Key_O);
    EXPECT_EQ(boxes.boxes, QStringList{"Invalid Data: Charge Must Be a Number"});
  }
  EXPECT_EQ(count("VXRLTL40"), 0u);
  EXPECT_EQ(os::gridCurrent(os::findControl(frame, ltl::configure::FuelGrid)), (os::GridCell{0, 1}));
  {
    apptest::BoxRecorder discard(QMessageBox::No);
    os::user::close(frame);
    settle();
  }

  // A line screen.
  frame = openScreen(window->setupMenu(), "Carrier AP Discount Rating");
  ASSERT_NE(frame, 0u);
  typeText("HOOSXP");
  key(Qt::Key_Tab);
  auto* lanes = qobject_cast<QTableWidget*>(field(frame, 105));
  clickCell(lanes, 0, 0);
  for (const char* cell : {"44135", "49855", "ten"}) {
    typeText(cell);
    key(Qt::Key_Tab);
  }
  {
    apptest::BoxRecorder boxes;
    alt(Qt::Key_A);
    EXPECT_EQ(boxes.boxes, QStringList{"Invalid Data: Discount Must Be a Number"});
  }
  EXPECT_EQ(count("VXRLTL32"), 0u);
  EXPECT_EQ(count("VXRLTL33"), 0u);
}

// While a screen has the focus its own Alt+letter goes before the host's menu bar; a letter the
// screen does not use still opens the menu.
TEST_F(DesktopHost, ScreenMnemonicsGoBeforeTheMenuBar) {
  start(LTL_REAL_MODULE_DIR);
  os::Hwnd frame = openScreen(window->setupMenu(), "User/Terminals");
  ASSERT_NE(frame, 0u);
  ASSERT_EQ(QApplication::focusWidget(), field(frame, 401));
  os::Hwnd bills = os::findControl(frame, 160);
  ASSERT_EQ(qobject_cast<QAbstractButton*>(field(frame, 160))->text(), "Restrict For &Freight Bills");
  EXPECT_FALSE(os::isChecked(bills));
  key(Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the File menu stays shut";
  EXPECT_TRUE(os::isChecked(bills)) << "Alt+F ticks \"Restrict For &Freight Bills\"";
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(field(frame, 160))->isChecked());

  // A button by its letter: Alt+N is New, which offers to save the change first.
  {
    apptest::BoxRecorder no(QMessageBox::No);
    key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(no.boxes, QStringList{"Changes: Information has changed, Save Changes? "});
  }
  EXPECT_FALSE(os::isChecked(bills));

  // The Window menu's letter is not the screen's.
  reactivate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
  QCoreApplication::processEvents();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  bool windowMenuOpen = menu != nullptr || window->menuBar()->activeAction() != nullptr;
  EXPECT_TRUE(windowMenuOpen);
  if (menu) menu->close();
}

// A dialog of another module that the clerk closes again (the trucking module's stop file) has
// said something: the clerk is not told that the entry is not installed.
TEST_F(DesktopHost, ADialogClosedAgainIsNoMissingScreen) {
  start(LTL_REAL_MODULE_DIR);
  QStringList dialogs;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || qobject_cast<QMessageBox*>(m)) return;
    dialogs << m->windowTitle();
    m->close();
  });
  closer.start(10);
  apptest::BoxRecorder boxes;
  action(window->setupMenu(), "StopFile")->trigger();
  settle();
  closer.stop();
  EXPECT_EQ(dialogs.join("|").toStdString(), "Stop File");
  EXPECT_EQ(boxes.boxes.join("|").toStdString(), "");
}

// Every screen fits the workspace of a main window maximised at 1280x800; at 1024x768 a larger
// one scrolls inside its own sub-window and the view follows the focus as the clerk tabs on.
TEST_F(DesktopHost, ScreensFitTheWorkspaceAndTheViewFollowsTheFocus) {
  start(LTL_REAL_MODULE_DIR);
  // The offscreen screen is small: the main window starts maximised on it, status line shown.
  QRect room = window->screen()->availableGeometry();
  if (room.width() < 1400 || room.height() < 900) {
    EXPECT_TRUE(window->isMaximized());
  }
  EXPECT_TRUE(room.contains(window->frameGeometry())) << "within the screen's free area";
  EXPECT_TRUE(window->statusBar()->isVisible());

  window->showNormal();
  window->setGeometry(0, 0, 1280, 770);  // maximised at 1280x800, less its title bar
  settle();
  QRect workspace = window->mdiArea()->viewport()->rect();
  QTimer closer;  // entries that ask something first or open a dialog of their own
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* m = QApplication::activeModalWidget()) m->close();
  });
  closer.start(20);
  int opened = 0;
  for (QMenu* menu : {window->setupMenu(), window->maintenanceMenu()})
    for (QAction* a : menu->actions()) {
      os::Hwnd client = os::mdiClient(window->frame());
      auto before = os::mdiChildren(client);
      a->trigger();
      settle();
      for (os::Hwnd f : os::mdiChildren(client)) {
        if (std::find(before.begin(), before.end(), f) != before.end()) continue;
        QMdiSubWindow* sw = window->renderer().subWindow(f);
        ASSERT_NE(sw, nullptr);
        ++opened;
        QSize need = sw->sizeHint();
        EXPECT_LE(need.width(), workspace.width()) << a->text().toStdString();
        EXPECT_LE(need.height(), workspace.height()) << a->text().toStdString();
        EXPECT_TRUE(workspace.contains(sw->geometry())) << a->text().toStdString();
        os::destroyWindow(f);
        settle();
      }
    }
  closer.stop();
  EXPECT_GE(opened, 10);

  // At 1024x768 the configuration scrolls inside its sub-window, never past the workspace.
  window->setGeometry(0, 0, 1024, 738);
  settle();
  workspace = window->mdiArea()->viewport()->rect();
  os::Hwnd frame = openScreen(window->setupMenu(), "Configure");
  ASSERT_NE(frame, 0u);
  QMdiSubWindow* sw = window->renderer().subWindow(frame);
  EXPECT_TRUE(workspace.contains(sw->geometry()));
  auto* scroll = qobject_cast<QScrollArea*>(sw->widget());
  ASSERT_NE(scroll, nullptr);
  QSet<QWidget*> seen;
  for (int i = 0; i < 80; ++i) {
    reactivate();
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    seen.insert(w);
    QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(shown))
        << "the focus is in sight: " << w->metaObject()->className() << " at tab " << i;
    // Tab on, past the grids too.
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
      QTest::keyClick(t, Qt::Key_Tab);
      settle();
      while (QApplication::focusWidget() == t) {
        QTest::keyClick(t, Qt::Key_Tab);
        settle();
      }
      continue;
    }
    key(Qt::Key_Tab);
  }
  EXPECT_GT(seen.size(), 30) << "the tab order went round the screen";
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the screen is taller than the room here";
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

  // Steps before the picture act on the screen as a person would; one that cannot be done is a
  // failure that names it, and a malformed one is refused before anything opens.
  r = apptest::runProgram(
      LTL_DESKTOP, {"--screenshot", "CreateRouteFile", "--output", png, "--type", "401=R9", "--press", "9999"}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("CreateRouteFile: control 9999: no such control"), std::string::npos) << r.err;
  r = apptest::runProgram(LTL_DESKTOP, {"--screenshot", "CreateRouteFile", "--output", png, "--type", "401"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--type wants ID=TEXT"), std::string::npos) << r.err;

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
