// The renderer: screens of the window system shown as Qt widgets, and what a person does with
// the widgets arriving at the screen as the window system's user actions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <string>
#include <vector>

#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"
#include "os/controls.h"
#include "os/dialog.h"
#include "os/window.h"
#include "tests/apps/qt_support.h"

// For the leak checker of sanitizer builds: what the font and message-bus libraries keep for the
// life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // Each line of the returned string is one LeakSanitizer suppression of the form "leak:pattern".
  // A leak whose stack passes through a library matching the pattern is not reported, so these two
  // libraries never fail a sanitizer run.
  return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

const os::DialogTemplate& screenTemplate() {
  // A function-local static, so the template is built once on first use and shared by every test.
  // Each modifier such as readOnly() or hide() acts on the control added just before it: 412 is
  // read-only and 902 starts hidden. The grid's Weight column carries a limit of 6 and Amount is
  // protected, as the grid tests check. The tests also rely on standardButtons() supplying 379
  // (Accept), 380 and 382.
  static const os::DialogTemplate t =
      os::DialogTemplate("Terminals")
          .heading("Set Up Terminals")
          .row()
          .edit(401, "Reference", 3)
          .edit(315, "Name", 40)
          .row()
          .number(410, "Doors", 4)
          .edit(411, "Password", 10, os::ctl::Password)
          .edit(412, "Code", 10)
          .readOnly()
          .row()
          .check(159, "&Transfer")
          .radio(501, "Leased")
          .radio(502, "Owned")
          .row()
          .combo(601, "Pay Frequency", {"Weekly", "Monthly", "Yearly"})
          .row()
          .grid(701, "Lines", {{"Class", 80}, {"Weight", 80, false, false, 6}, {"Amount", 80, false, true}})
          .tabs(800)
          .page("Main")
          .edit(801, "City", 20)
          .page("More")
          .edit(802, "Manager", 20)
          .endTabs()
          .group("Lease")
          .edit(901, "Vendor", 10)
          .row()
          .edit(902, "Lease Amount", 10)
          .hide()
          .endGroup()
          .standardButtons();
  return t;
}

// Every test gets a fresh window system, a Qt desktop and a renderer drawing into one MDI area,
// with a host frame whose MDI client receives the screens.
class Rendering : public ::testing::Test {
 protected:
  void SetUp() override {
    // The QApplication must exist before any widget is created; qtApp() makes it once per process.
    apptest::qtApp();
    // Clears windows left by an earlier test, so the host frame and screens below are the only
    // ones.
    os::resetWindowSystem();
    os::setDesktop(&qtDesk);
    area = std::make_unique<QMdiArea>();
    area->resize(1200, 900);
    renderer = std::make_unique<desk::Renderer>(area.get());
    // The desktop needs both the renderer and the main widget before any window is created,
    // because createHostFrame is drawn through them.
    qtDesk.setRenderer(renderer.get());
    qtDesk.setMainWidget(area.get());
    host = os::createHostFrame("Host");
    // The host frame becomes the renderer's main frame, so frames created under its MDI client
    // turn into sub-windows of the area.
    renderer->setMainFrame(host);
    area->show();
    QApplication::setActiveWindow(area.get());
    // Key and focus tests depend on the area being the active window; if it never becomes active,
    // the test stops here rather than failing later for an unrelated reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
  }

  void TearDown() override {
    // Windows are destroyed while the renderer still exists, and sync() lets it drop their
    // widgets. Only then is it detached and freed, before the area it was built on.
    os::resetWindowSystem();
    renderer->sync();
    qtDesk.setRenderer(nullptr);
    renderer.reset();
    area.reset();
    os::setDesktop(nullptr);
  }

  // Opens the screen in an MDI frame as a launcher does: hidden frame, dialog as its client,
  // caption, shown, focused.
  os::Hwnd open(const os::DialogTemplate& t = screenTemplate(), const char* key = "PVtestDlg",
                const char* caption = "Test Screen") {
    // Built like a launcher's frame: a Frame in the host's MDI client, with caption, system menu
    // and minimise box.
    os::CreateParams p;
    p.kind = os::Kind::Frame;
    p.className = key;
    p.parent = os::mdiClient(host);
    p.style = os::style::Caption | os::style::SysMenu | os::style::MinimizeBox;
    // The frame stays hidden until showWindow below, so the dialog is set as its client before
    // anything is drawn.
    frame = os::createWindow(p);
    // Every message the dialog gets goes through procedure(), which records it in log for the
    // tests to check.
    dlg = os::createDialog(t, frame, [this](os::Hwnd h, unsigned m, std::uintptr_t w, std::intptr_t l) {
      return procedure(h, m, w, l);
    });
    os::setFrameClient(frame, dlg);
    os::setWindowText(frame, caption);
    os::showWindow(frame, true);
    os::setFocus(frame);
    // After settle() the renderer has created the widgets, so widget() and labelOf() can find
    // them.
    settle();
    return dlg;
  }

  // What the screen was told, one line per message.
  std::intptr_t procedure(os::Hwnd, unsigned m, std::uintptr_t w, std::intptr_t l) {
    // Only commands with the codes clicked, changed and selchange are logged as "command ID code".
    // Other codes and messages return 0 with nothing logged.
    switch (m) {
      case os::msg::Command: {
        const char* code = "";
        switch (os::commandCode(w)) {
          case os::notify::Clicked:
            code = "clicked";
            break;
          case os::notify::Changed:
            code = "changed";
            break;
          case os::notify::SelChange:
            code = "selchange";
            break;
          default:
            return 0;
        }
        log.push_back("command " + std::to_string(os::commandId(w)) + " " + code);
        // With keepOpen set, a Cancel command is answered with 1; the close-box test depends on
        // that answer keeping the frame alive.
        if (os::commandId(w) == os::IdCancel && keepOpen) return 1;
        return 0;
      }
      case os::msg::FieldExit: {
        // For this message the lparam carries a pointer to the FieldExit record, which gives the
        // field id, its control and the key or click that caused the exit.
        auto* exit = reinterpret_cast<os::FieldExit*>(l);
        log.push_back("exit " + std::to_string(exit->id) + " " + os::keyName(exit->cause));
        // A reference of "BAD" is refused: the focus stays in the field.
        return exit->id == 401 && os::controlText(exit->control) == "BAD" ? 1 : 0;
      }
      case os::msg::GridCellEdited: {
        // For this message the lparam points to the GridEvent, and row and column are logged as
        // "edited row,column".
        auto* ev = reinterpret_cast<os::GridEvent*>(l);
        log.push_back("edited " + std::to_string(ev->row) + "," + std::to_string(ev->column));
        return 0;
      }
      default:
        return 0;
    }
  }

  // A linear search over the whole log, so an earlier matching line also counts unless the test
  // cleared log first.
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  void settle() {
    // sync() pushes pending window-system changes to the widgets. The event loop then runs twice,
    // so that events queued while handling the first pass are delivered too.
    renderer->sync();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // The id is looked up only in dlg, so after a second open() it refers to the newer screen.
  os::Hwnd control(int id) const { return os::findControl(dlg, id); }
  template <class W = QWidget>
  W* widget(int id) const {
    // Returns null when the control has no widget or its widget is not a W; several tests
    // dereference the result directly.
    return qobject_cast<W*>(renderer->widget(control(id)));
  }
  QLabel* labelOf(int id) const {
    // Walks every label under the area and matches it by buddy. It returns null when no label
    // names the field, and test 626 dereferences that result.
    for (QLabel* l : area->findChildren<QLabel*>())
      if (l->buddy() == widget(id)) return l;
    return nullptr;
  }

  // The desktop is a member, so it outlives the renderer and area, which are reset first in
  // TearDown.
  desk::QtDesktop qtDesk;
  std::unique_ptr<QMdiArea> area;
  std::unique_ptr<desk::Renderer> renderer;
  // Set by open() and overwritten by each later call; tests that open two screens keep the first
  // ones themselves.
  os::Hwnd host = 0, frame = 0, dlg = 0;
  std::vector<std::string> log;
  // Read by procedure() to refuse Cancel; only the close-box test changes it.
  bool keepOpen = false;
};

TEST_F(Rendering, TemplateBecomesWidgetsWithItsFlags) {
  open();
  ASSERT_NE(widget<QLineEdit>(401), nullptr);
  EXPECT_EQ(labelOf(401)->text(), "Reference");
  // The limit of 3 given to 401 in the template becomes the line edit's maximum length.
  EXPECT_EQ(widget<QLineEdit>(401)->maxLength(), 3);
  EXPECT_EQ(widget<QLineEdit>(411)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(widget<QLineEdit>(412)->isReadOnly());
  // A number field gets a validator, which the typing test shows by dropping letters.
  EXPECT_NE(widget<QLineEdit>(410)->validator(), nullptr);
  EXPECT_EQ(widget<QComboBox>(601)->count(), 3);
  EXPECT_EQ(widget<QComboBox>(601)->itemText(2), "Yearly");
  EXPECT_EQ(widget<QPushButton>(379)->text(), "&Accept");
  // Next, Previous and Delete start disabled, as the template says.
  EXPECT_FALSE(widget<QPushButton>(382)->isEnabled());
  EXPECT_TRUE(widget<QPushButton>(380)->isEnabled());
  // The vendor sits inside its group box.
  QWidget* vendor = widget(901);
  bool inGroup = false;
  for (QWidget* p = vendor; p; p = p->parentWidget())
    if (auto* g = qobject_cast<QGroupBox*>(p)) inGroup = g->title() == "Lease";
  EXPECT_TRUE(inGroup);
  // Grids show their entry row.
  auto* grid = widget<QTableWidget>(701);
  ASSERT_EQ(grid->rowCount(), 1);
  // Even with no data rows the grid shows one row, the entry row, labelled NEW.
  EXPECT_EQ(grid->item(0, 0)->text(), "NEW");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Weight");
  // Three columns of 80 each, so the minimum width must be at least 240.
  EXPECT_GE(grid->minimumWidth(), 3 * 80) << "room for the columns";
  EXPECT_FALSE(grid->item(0, 2)->flags() & Qt::ItemIsEditable) << "a protected column";
  EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(Rendering, TypingReachesTheControlAsTheUsersChange) {
  open();
  struct Case {
    int id;
    QString typed;
    std::string stored;
  } const cases[] = {
      {401, "CLEVELAND", "CLE"},  // cut to the limit
      {410, "12ab3", "123"},      // digits only
      {315, "Acme & Co", "Acme & Co"},
  };
  for (auto& c : cases) {
    log.clear();
    // The click gives the field focus first, so the typed keys arrive at the field under test.
    QTest::mouseClick(widget(c.id), Qt::LeftButton);  // into the field, then type
    settle();
    QTest::keyClicks(widget(c.id), c.typed);
    settle();
    // The same text must be held by the window system and by the widget, and each change must
    // reach the screen as a changed command.
    EXPECT_EQ(os::controlText(control(c.id)), c.stored) << c.id;
    EXPECT_EQ(widget<QLineEdit>(c.id)->text().toStdString(), c.stored) << c.id;
    EXPECT_TRUE(logged("command " + std::to_string(c.id) + " changed")) << c.id;
  }
}

TEST_F(Rendering, KeysLeaveFieldsAndFocusFollowsTheScreen) {
  open();
  os::setFocus(control(401));
  settle();
  // The steps below assume the focus starts in 401; without it every expectation would fail for
  // another reason.
  ASSERT_EQ(QApplication::focusWidget(), widget(401));

  struct Step {
    int from;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* exit;
    int to;
  } const steps[] = {
      {401, Qt::Key_Tab, Qt::NoModifier, "exit 401 Tab", 315},
      {315, Qt::Key_Return, Qt::NoModifier, "exit 315 Enter", 410},
      {410, Qt::Key_Backtab, Qt::ShiftModifier, "exit 410 Shift-Tab", 315},
  };
  for (auto& s : steps) {
    QTest::keyClick(widget(s.from), s.key, s.mods);
    settle();
    EXPECT_TRUE(logged(s.exit)) << s.exit;
    EXPECT_EQ(os::focus(), control(s.to)) << s.exit;
    EXPECT_EQ(QApplication::focusWidget(), widget(s.to)) << s.exit;
  }
}

// Where the keyboard or the screen puts the focus, the person sees it: a button, check box or
// radio reached by Tab or Enter is drawn with its focus frame.
TEST_F(Rendering, FocusMovedByKeysIsDrawn) {
  open();
  struct Step {
    int from;
    Qt::Key key;
    int to;
  } const steps[] = {
      {411, Qt::Key_Tab, 159},     // a check box
      {901, Qt::Key_Return, 379},  // Enter in the last field: the Accept button
      {159, Qt::Key_Tab, 501},     // a radio
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.to);
    os::setFocus(control(s.from));
    settle();
    QWidget* target = widget(s.to);
    // The picture is taken before the key so the unfocused and focused drawings can be compared.
    QImage plain = target->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), s.key);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), target);
    QStyleOption o;
    o.initFrom(target);
    EXPECT_TRUE(o.state & QStyle::State_HasFocus);
    // The style draws a focus frame only when KeyboardFocusChange is set, so both flags are
    // required.
    EXPECT_TRUE(o.state & QStyle::State_KeyboardFocusChange) << "the style is told to draw the focus";
    EXPECT_NE(target->grab().toImage(), plain) << "the focus frame is drawn";
  }
  // A rule of the screen that puts the focus on a button shows it as well.
  os::setFocus(control(380));
  settle();
  QStyleOption o;
  o.initFrom(widget(380));
  EXPECT_TRUE(o.state & QStyle::State_KeyboardFocusChange);
}

TEST_F(Rendering, RefusedFieldKeepsTheFocusAgainstKeysAndClicks) {
  open();
  os::setFocus(control(401));
  settle();
  // procedure() refuses any exit from 401 while its text is "BAD", so this Tab must leave the
  // focus where it is.
  QTest::keyClicks(widget(401), "BAD");
  QTest::keyClick(widget(401), Qt::Key_Tab);
  settle();
  EXPECT_TRUE(logged("exit 401 Tab"));
  EXPECT_EQ(os::focus(), control(401));
  EXPECT_EQ(QApplication::focusWidget(), widget(401));

  // Clicking into another field leaves this one first; refused, the focus comes back.
  QTest::mouseClick(widget(315), Qt::LeftButton);
  settle();
  EXPECT_TRUE(logged("exit 401 Click"));
  EXPECT_EQ(os::focus(), control(401));
  EXPECT_EQ(QApplication::focusWidget(), widget(401));

  // A refused click is not a button press either.
  log.clear();
  QTest::mouseClick(widget(379), Qt::LeftButton);
  settle();
  EXPECT_FALSE(logged("command 379 clicked"));
}

TEST_F(Rendering, ButtonsPressOnlyWhenTheScreenEnablesThem) {
  open();
  QTest::mouseClick(widget(379), Qt::LeftButton);
  settle();
  EXPECT_TRUE(logged("command 379 clicked"));

  // 382 starts disabled, so this click must not reach the screen.
  QTest::mouseClick(widget(382), Qt::LeftButton);
  settle();
  EXPECT_FALSE(logged("command 382 clicked"));
  // Once the window system enables it, the same click reaches the screen.
  os::enableWindow(control(382), true);
  settle();
  QTest::mouseClick(widget(382), Qt::LeftButton);
  settle();
  EXPECT_TRUE(logged("command 382 clicked"));

  // Enter on a focused button presses it once.
  log.clear();
  os::setFocus(control(380));
  settle();
  QTest::keyClick(widget(380), Qt::Key_Return);
  settle();
  // Exactly one: Enter on a button must not also produce a second click.
  EXPECT_EQ(std::count(log.begin(), log.end(), "command 380 clicked"), 1);
}

TEST_F(Rendering, ProgramChangesReachTheWidgetsWithoutMarkingTheScreen) {
  open();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> shown;
  } const cases[] = {
      {"text", [&] { os::setItemText(dlg, 401, "PIT"); },
       [&] { return widget<QLineEdit>(401)->text() == "PIT"; }},
      {"label", [&] { os::setControlLabel(control(401), "Terminal"); },
       [&] { return labelOf(401)->text() == "Terminal"; }},
      {"disabled", [&] { os::enableWindow(control(315), false); }, [&] { return !widget(315)->isEnabled(); }},
      {"hidden", [&] { os::showWindow(control(315), false); }, [&] { return !widget(315)->isVisible(); }},
      {"read-only", [&] { os::setReadOnly(control(401), true); },
       [&] { return widget<QLineEdit>(401)->isReadOnly(); }},
      {"checked", [&] { os::checkItem(dlg, 159, true); },
       [&] { return widget<QCheckBox>(159)->isChecked(); }},
      {"radio", [&] { os::checkItem(dlg, 502, true); },
       [&] { return widget<QRadioButton>(502)->isChecked() && !widget<QRadioButton>(501)->isChecked(); }},
      {"choice", [&] { os::listSelect(control(601), 1); },
       [&] { return widget<QComboBox>(601)->currentIndex() == 1; }},
      {"items",
       [&] {
         os::listSetItems(control(601), {"Daily", "Weekly"});
       },
       [&] {
         return widget<QComboBox>(601)->count() == 2 && widget<QComboBox>(601)->itemText(0) == "Daily";
       }},
      {"caption", [&] { os::setWindowText(control(379), "&Save"); },
       [&] { return widget<QPushButton>(379)->text() == "&Save"; }},
      {"grid row",
       [&] {
         // A row inserted before the entry row: the grid then has two rows, and the inserted row's
         // third cell holds "33.10".
         os::gridInsertRow(control(701), 0, {"50", "120", "33.10"});
       },
       [&] {
         return widget<QTableWidget>(701)->rowCount() == 2 &&
                widget<QTableWidget>(701)->item(0, 2)->text() == "33.10";
       }},
      {"frame caption", [&] { os::setWindowText(frame, "Terminals"); },
       [&] { return renderer->subWindow(frame)->windowTitle() == "Terminals"; }},
  };
  for (auto& c : cases) {
    c.change();
    // No explicit sync: the renderer schedules its own.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.shown()) << c.what;
  }
  // No case may produce a command, field exit or grid edit, since the program made these changes,
  // not the user.
  EXPECT_TRUE(log.empty()) << "program changes are not the user's: " << log.front();
}

TEST_F(Rendering, CheckBoxesRadiosAndListsGoThroughTheScreen) {
  open();
  QTest::mouseClick(widget(159), Qt::LeftButton);
  settle();
  EXPECT_TRUE(os::isChecked(control(159)));
  // A check box reports changed, not clicked, and the window system's checked state follows the
  // click.
  EXPECT_TRUE(logged("command 159 changed"));

  QTest::mouseClick(widget(501), Qt::LeftButton);
  // The second radio click must clear the first, both in the window system and in Qt.
  QTest::mouseClick(widget(502), Qt::LeftButton);
  settle();
  EXPECT_FALSE(os::isChecked(control(501)));
  EXPECT_TRUE(os::isChecked(control(502)));
  EXPECT_FALSE(widget<QRadioButton>(501)->isChecked()) << "one radio of a group";
  // Clicking the chosen radio again leaves it chosen.
  QTest::mouseClick(widget(502), Qt::LeftButton);
  settle();
  EXPECT_TRUE(widget<QRadioButton>(502)->isChecked());

  os::setFocus(control(601));
  settle();
  // After two Down presses the selected index must be 1, both in the window system and in the
  // combo box, and the change is reported as selchange.
  QTest::keyClick(widget(601), Qt::Key_Down);
  QTest::keyClick(widget(601), Qt::Key_Down);
  settle();
  EXPECT_EQ(os::listSelection(control(601)), 1);
  EXPECT_EQ(widget<QComboBox>(601)->currentIndex(), 1);
  EXPECT_TRUE(logged("command 601 selchange"));
}

TEST_F(Rendering, GridEditsKeysAndHeadingsAreTheScreens) {
  open();
  os::Hwnd g = control(701);
  // Two data rows plus the entry row make three rows. The rows start in the order 70, 50, which
  // the header sort later reverses.
  os::gridInsertRow(g, 0, {"70", "300", "1.00"});
  os::gridInsertRow(g, 1, {"50", "100", "2.00"});
  settle();
  auto* t = widget<QTableWidget>(701);
  ASSERT_EQ(t->rowCount(), 3);

  // Double-click a cell, type past its limit, Enter: the cell is the user's edit, cut to 6.
  QRect cell = t->visualItemRect(t->item(0, 1));
  // A single click makes the cell current; the double click then opens the editor, which takes the
  // focus.
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "a cell editor is open";
  // Selecting all first makes the typed digits replace the cell's "300" rather than add to it.
  editor->selectAll();
  QTest::keyClicks(editor, "25000000");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  // Eight digits typed and six kept: "25000000" becomes "250000" by the Weight column's limit of
  // 6.
  EXPECT_EQ(os::gridCell(g, 0, 1), "250000");
  EXPECT_EQ(t->item(0, 1)->text(), "250000");
  EXPECT_TRUE(logged("edited 0,1"));
  EXPECT_TRUE(logged("command 701 changed"));
  // Enter moved on the way the window system moves: past the protected column to the next row.
  EXPECT_EQ(os::gridCurrent(g), (os::GridCell{1, 0}));
  EXPECT_EQ(t->currentRow(), 1);
  EXPECT_EQ(t->currentColumn(), 0);

  // A heading click sorts through the screen; the entry row stays last.
  QHeaderView* header = t->horizontalHeader();
  // Clicks the middle of the first heading. After the screen sorts, row 0 holds 50 ahead of 70,
  // and the NEW entry row is still at index 2.
  QTest::mouseClick(
      header->viewport(), Qt::LeftButton, {},
      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
  settle();
  EXPECT_EQ(os::gridCell(g, 0, 0), "50");
  EXPECT_EQ(t->item(0, 0)->text(), "50");
  EXPECT_EQ(t->item(2, 0)->text(), "NEW");

  // Keys without an editor go to the screen: Down moves the current cell.
  os::gridSetCurrent(g, 0, 0);
  settle();
  QTest::keyClick(t, Qt::Key_Down);
  settle();
  EXPECT_EQ(os::gridCurrent(g).row, 1);
  EXPECT_EQ(t->currentRow(), 1);
}

TEST_F(Rendering, TabPagesShowTheirControls) {
  open();
  auto* tabs = widget<QTabWidget>(800);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_TRUE(widget(801)->isVisible());
  // Only the current page's controls are visible; 802 is on the second page.
  EXPECT_FALSE(widget(802)->isVisible());

  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  settle();
  EXPECT_EQ(os::tabCurrent(control(800)), 1);
  EXPECT_TRUE(logged("command 800 selchange"));
  EXPECT_TRUE(widget(802)->isVisible());

  // A page chosen by the program must reach the tab widget as well.
  os::tabSelect(control(800), 0);
  settle();
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(Rendering, FramesFollowTheWindowSystemBothWays) {
  open();
  QMdiSubWindow* sw = renderer->subWindow(frame);
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->windowTitle(), "Test Screen");
  EXPECT_TRUE(sw->isVisible());
  // The dialog's view sits inside a scroll area that fills the sub-window.
  auto* scroll = qobject_cast<QScrollArea*>(sw->widget());
  ASSERT_NE(scroll, nullptr) << "the screen scrolls inside its sub-window when it must";
  EXPECT_EQ(scroll->widget(), renderer->view(dlg));
  os::Rect r = os::windowRect(frame);
  // The window system's rectangle and the sub-window's geometry must agree, and the frame must be
  // at least as wide as the view wants.
  EXPECT_EQ(sw->geometry(), QRect(r.x, r.y, r.width, r.height)) << "the window system knows the size shown";
  EXPECT_GE(r.width, renderer->view(dlg)->sizeHint().width()) << "nothing of the screen is cut";

  os::moveTo(frame, 40, 30);
  settle();
  EXPECT_EQ(sw->pos(), QPoint(40, 30));

  // Fields the screen shows later get room: the frame grows, and the window system hears of it.
  int fitted = sw->sizeHint().height();
  os::moveWindow(frame, 40, 30, r.width, fitted);
  settle();
  ASSERT_EQ(sw->height(), fitted);
  os::showWindow(control(902), true);
  settle();
  EXPECT_GT(sw->height(), fitted);
  EXPECT_EQ(os::windowRect(frame).height, sw->height());
  // A move made on the Qt side must reach the window system's rectangle.
  sw->move(90, 60);  // the person drags it
  settle();
  EXPECT_EQ(os::windowRect(frame).x, 90);
  EXPECT_EQ(os::windowRect(frame).y, 60);

  os::minimize(frame);
  settle();
  EXPECT_TRUE(sw->isMinimized());
  os::restore(frame);
  settle();
  EXPECT_FALSE(sw->isMinimized());
  // Minimising from the Qt side must be reported to the window system; restoring afterwards leaves
  // the frame in its normal state for the next part.
  sw->showMinimized();  // the person minimises it
  settle();
  EXPECT_TRUE(os::isMinimized(frame));
  os::restore(frame);
  settle();

  // A second screen comes on top; focusing the first brings its window forward.
  os::Hwnd firstFrame = frame, firstDlg = dlg;
  open(screenTemplate(), "PVotherDlg", "Other Screen");
  EXPECT_EQ(area->activeSubWindow(), renderer->subWindow(frame));
  // Focusing a field of the first screen must make its sub-window the active one and give its
  // widget the Qt focus.
  os::setFocus(os::findControl(firstDlg, 315));
  settle();
  EXPECT_EQ(area->activeSubWindow(), sw);
  EXPECT_EQ(QApplication::focusWidget(), renderer->widget(os::findControl(firstDlg, 315)));

  // Destroyed by the program: the sub-window goes.
  os::destroyWindow(frame);
  settle();
  EXPECT_EQ(area->subWindowList().size(), 1);
  EXPECT_TRUE(os::isWindow(firstFrame));
}

TEST_F(Rendering, TabbedScreensShowTheirPageWindowsAsTabs) {
  // The earlier bill screens: a tab window as the frame's client, one dialog per page.
  static const os::DialogTemplate main = os::DialogTemplate("Main").row().edit(101, "Pro Number", 10);
  static const os::DialogTemplate misc = os::DialogTemplate("Misc").row().edit(201, "Trailer", 10);
  os::CreateParams p;
  p.kind = os::Kind::Frame;
  // Set up by hand rather than by open(): a frame whose client is a tab window, with one dialog
  // per page.
  p.className = "PVvxrltl81Dlg";
  p.parent = os::mdiClient(host);
  p.text = "Freight Bills";
  frame = os::createWindow(p);
  os::Hwnd tab = os::createTabWindow(frame);
  os::setFrameClient(frame, tab);
  // Both pages are created without a procedure and have the tab window as parent.
  os::Hwnd page1 = os::createDialog(main, tab);
  os::Hwnd page2 = os::createDialog(misc, tab);
  os::tabAddPage(tab, "&1  Main", page1);
  settle();
  // Added after the first settle(), so this checks that a page appended to a window already drawn
  // becomes a tab too.
  os::tabAddPage(tab, "&2  Misc", page2);  // a page added after the window is shown
  settle();

  // Goes from the sub-window to its scroll area, and from there to the tab widget made for the tab
  // window.
  auto* tabs =
      qobject_cast<QTabWidget*>(qobject_cast<QScrollArea*>(renderer->subWindow(frame)->widget())->widget());
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "&2  Misc");
  QWidget* trailer = renderer->widget(os::findControl(page2, 201));
  ASSERT_NE(trailer, nullptr);
  // The second page's field stays hidden until its tab is chosen.
  EXPECT_FALSE(trailer->isVisible());

  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  settle();
  EXPECT_EQ(os::tabCurrent(tab), 1);
  EXPECT_TRUE(trailer->isVisible());
  QTest::mouseClick(trailer, Qt::LeftButton);
  settle();
  QTest::keyClicks(trailer, "TR-9");
  settle();
  // Typing in a page dialog reaches that page's item in the window system.
  EXPECT_EQ(os::itemText(page2, 201), "TR-9");
}

TEST_F(Rendering, TopLevelDialogsAreWindowsOfTheirOwn) {
  static const os::DialogTemplate t = os::DialogTemplate("Audit Progress").row().label(11, "Working");
  // With no parent the dialog is not placed in the MDI area; it becomes a separate, visible window
  // with the dialog's caption.
  os::Hwnd top = os::createDialog(t, 0);
  settle();
  QWidget* w = renderer->view(top);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->windowTitle(), "Audit Progress");
  EXPECT_TRUE(w->isVisible());
  os::setItemText(top, 11, "Done");
  settle();
  EXPECT_EQ(qobject_cast<QLabel*>(renderer->widget(os::dlgItem(top, 11)))->text(), "Done");
  os::destroyWindow(top);
  settle();
  // Once the dialog is destroyed, the renderer no longer has a view for that handle.
  EXPECT_EQ(renderer->view(top), nullptr);
}

TEST_F(Rendering, TheCloseBoxAsksTheScreen) {
  open();
  QMdiSubWindow* sw = renderer->subWindow(frame);
  // With keepOpen set, procedure() answers Cancel with 1. The close box arrives as a click of
  // command 2, and the frame and its sub-window must survive.
  keepOpen = true;  // the screen refuses, as one with unsaved changes may
  sw->close();
  settle();
  EXPECT_TRUE(logged("command 2 clicked"));
  EXPECT_TRUE(os::isWindow(frame));
  EXPECT_EQ(area->subWindowList().size(), 1);

  keepOpen = false;
  // Without the refusal, the same close destroys the frame and removes the last sub-window.
  sw->close();
  settle();
  EXPECT_FALSE(os::isWindow(frame));
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(Rendering, MessageBoxesAreQtBoxesTheTestAnswers) {
  QString text, title;
  bool defaultIsNo = false;
  // Set up before messageBox because that call runs its own event loop, in which the timer finds
  // the box and answers No.
  apptest::WhenModal<QMessageBox> person([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    box->button(QMessageBox::No)->click();
  });
  // The trailing 1 goes with the expectation below that No is the box's default button.
  os::Answer a = os::messageBox(0, "Information has changed, Save Changes? ", "Changes",
                                os::Buttons::YesNoCancel, os::Icon::Question, 1);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(a, os::Answer::No);
  EXPECT_EQ(text, "Information has changed, Save Changes? ");
  EXPECT_EQ(title, "Changes");
  EXPECT_TRUE(defaultIsNo);

  // Escape on a Yes/No/Cancel box must come back as Cancel.
  apptest::WhenModal<QMessageBox> escape([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(os::messageBox(0, "Continue?", "Question", os::Buttons::YesNoCancel), os::Answer::Cancel);
}

TEST_F(Rendering, InputBoxesPopupMenusAndProgressWindows) {
  apptest::WhenModal<QDialog> typing([](QDialog* d) {
    auto* edit = d->findChild<QLineEdit*>();
    // Clears the initial "zip.csv" so that only the typed text counts.
    edit->clear();
    QTest::keyClicks(edit, "BATCH-2026-07");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  os::InputBoxSpec in;
  in.title = "Import";
  in.prompt = "File name";
  in.initial = "zip.csv";
  in.maxLength = 8;
  // Thirteen characters typed into a box limited to 8 return "BATCH-20".
  EXPECT_EQ(qtDesk.inputBox(in), std::optional<std::string>("BATCH-20")) << "cut to the box's length";

  // Escape in the input box returns no value at all, not an empty string.
  apptest::WhenModal<QDialog> cancel(
      [](QDialog* d) { QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Escape); });
  EXPECT_EQ(qtDesk.inputBox(in), std::nullopt);

  // A popup menu: the person picks the second entry.
  apptest::WhenModal<QMenu> picking(
      [](QMenu* m) {
        m->setActiveAction(m->actions().at(1));
        QTest::keyClick(m, Qt::Key_Return);
      },
      true);
  os::PopupMenuSpec menu;
  menu.items = {"Copy Bill", "Rebill & Void", "Negative Bill"};
  EXPECT_EQ(qtDesk.popupMenu(menu), 1);

  // A progress window: Cancel raises the flag until the run clears it.
  auto progress = qtDesk.openProgress("Posting", 0);
  progress->setRange(0, 10);
  progress->setPosition(5);
  progress->setText("Posting 12345");
  auto* bar = QApplication::activeModalWidget()
                  ? QApplication::activeModalWidget()->findChild<QProgressBar*>()
                  : nullptr;
  ASSERT_NE(bar, nullptr);
  // Position 5 of a 0 to 10 range is halfway, and comparing with the bar's own maximum holds
  // whatever scale the bar uses.
  EXPECT_EQ(bar->value(), bar->maximum() / 2);
  EXPECT_FALSE(progress->cancelRequested());
  // Clicking Cancel only raises the flag. The run must clear it itself, and clearCancel() does so.
  for (QPushButton* b : QApplication::activeModalWidget()->findChildren<QPushButton*>())
    if (b->text() == "Cancel") b->click();
  EXPECT_TRUE(progress->cancelRequested());
  progress->clearCancel();
  EXPECT_FALSE(progress->cancelRequested());
}

TEST_F(Rendering, ModalDialogsRunUntilTheDialogEnds) {
  static const os::DialogTemplate t = os::DialogTemplate("Enter Date")
                                          .row()
                                          .date(101, "Date")
                                          .row()
                                          .button(os::IdOk, "OK")
                                          .button(os::IdCancel, "Cancel");
  std::string typed;
  auto proc = [&](os::Hwnd h, unsigned m, std::uintptr_t w, std::intptr_t) -> std::intptr_t {
    // The date is read when OK arrives, before the dialog ends and its controls go away.
    if (m == os::msg::Command && os::commandId(w) == os::IdOk) typed = os::itemText(h, 101);
    return 0;
  };
  apptest::WhenModal<QDialog> person([](QDialog* d) {
    QTest::keyClicks(d->findChild<QLineEdit*>(), "07/04/2026");
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  // runDialog returns once the dialog ends, with the id of the button that ended it.
  EXPECT_EQ(os::runDialog(t, 0, proc), os::IdOk);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(typed, "07/04/2026");

  apptest::WhenModal<QDialog> escape(
      [](QDialog* d) { QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Escape); });
  // Nothing was typed, so Escape ends the dialog at once, with IdCancel.
  EXPECT_EQ(os::runDialog(t, 0, proc), os::IdCancel);
  EXPECT_TRUE(escape.done());
}

// A box is wide enough for its whole caption; a modal dialog typed into asks before Escape (or
// its close box) throws the typing away.
TEST_F(Rendering, BoxesShowTheirCaptionAndTypingIsNotLostToEscape) {
  int width = 0, needed = 0;
  apptest::WhenModal<QMessageBox> look([&](QMessageBox* box) {
    QFont bold = box->font();
    bold.setBold(true);
    // The title is measured in bold, with 100 pixels added as the room the box needs beyond its
    // caption.
    needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 100;
    width = box->width();
    box->button(QMessageBox::Ok)->click();
  });
  // The long string is the caption and "Bad" the message text, so the box's width must come from
  // its title.
  os::messageBox(0, "Bad", "Invalid Data In The Lease Amount Field", os::Buttons::Ok, os::Icon::Exclamation);
  EXPECT_TRUE(look.done());
  EXPECT_GE(width, needed) << "the caption is not cut";

  static const os::DialogTemplate t = os::DialogTemplate("Stop File")
                                          .row()
                                          .edit(101, "Name", 30)
                                          .row()
                                          .button(os::IdOk, "OK")
                                          .button(os::IdCancel, "Cancel");
  QStringList asked;
  bool stillOpen = false;
  apptest::WhenModal<QDialog> person([&](QDialog* d) {
    auto* name = d->findChild<QLineEdit*>();
    QTest::keyClicks(name, "Acme Dock 4");
    {
      // This recorder is scoped in braces so that its timer is gone before the second Escape. It
      // answers No to the question the first Escape raises.
      apptest::BoxRecorder no(QMessageBox::No);
      QTest::keyClick(name, Qt::Key_Escape);
      // The answers are copied out before the recorder is destroyed at the closing brace.
      asked = no.boxes;
    }
    stillOpen = d->isVisible();
    // This time the recorder answers Yes, so the second Escape discards the typing and the dialog
    // ends as cancelled.
    apptest::BoxRecorder yes(QMessageBox::Yes);
    QTest::keyClick(name, Qt::Key_Escape);
  });
  EXPECT_EQ(os::runDialog(t, 0), os::IdCancel);
  EXPECT_TRUE(person.done());
  // Exactly one box was shown, recorded as "caption: text": the dialog's caption and its question.
  EXPECT_EQ(asked, QStringList{"Stop File: Discard what you typed?"});
  EXPECT_TRUE(stillOpen) << "No keeps the dialog and what was typed";
}

TEST_F(Rendering, PictureIsScaledToFitInProportion) {
  const os::DialogTemplate t =
      os::DialogTemplate("Pictures").row().picture(410, "Page").row().button(os::IdCancel, "&Close");
  open(t, "PVpictureDlg", "Pictures");
  QWidget* view = widget(410);
  ASSERT_NE(view, nullptr);
  // Far larger than the control, four times as wide as high; its left tenth green, the rest red.
  os::Image page{2000, 500, std::vector<std::uint32_t>(2000 * 500, 0xFFFF0000)};
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 200; ++x) page.pixels[static_cast<std::size_t>(y) * 2000 + x] = 0xFF00FF00;
  ASSERT_TRUE(os::setPicture(control(410), page));
  settle();
  const QImage shot = view->grab().toImage();
  ASSERT_LT(shot.width(), 2000);
  const int midY = shot.height() / 2;
  // A centre pixel in red and a green pixel six pixels from the left edge show that the whole
  // width was scaled in.
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, midY)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(6, midY)), QColor(Qt::green)) << "the whole width is shown, not a middle cut";
  // A four-to-one picture kept in proportion leaves a band at the top that the picture does not
  // cover.
  EXPECT_NE(QColor(shot.pixel(shot.width() / 2, 6)), QColor(Qt::red)) << "not stretched to the full height";

  os::clearPicture(control(410));
  settle();
  // After clearing, the point that was red in the picture no longer shows red.
  EXPECT_NE(QColor(view->grab().toImage().pixel(shot.width() / 2, midY)), QColor(Qt::red));
}

}  // namespace
