/*
 * Tests the screen base classes by building probe dialogs and driving them through host windows.
 * Each Probe records what happens to it in an Events record held by the fixture, because the
 * window deletes the probe and the test can still read the record afterwards. Screens are made
 * through openFramed or WindowObject::create, or bound by hand through the exported dialog
 * procedures. The checks cover the binding between window and object, closing through canClose,
 * cleanup when creation fails or throws, the pending-screen handoff, tab pages, MDI dialogs and
 * the host frame helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ltl/host/exports.h"
#include "os/controls.h"
#include "os/driver.h"
#include "os/user.h"
#include "q32015/screen.h"
#include "tests/ltl/fixture.h"

namespace {

// What happened to the probe screens, kept outside them because they are deleted by their windows.
struct Events {
  // Entries are kept in the order they happened, so a test can compare the whole list or read the
  // last entry.
  std::vector<std::string> list;
  // Goes up in the constructor and down in the destructor, so it is back to 0 once every probe
  // made so far has been deleted.
  int alive = 0;
  // Checks only whether an entry is present, not where it falls in the list.
  bool has(const std::string& e) const { return std::find(list.begin(), list.end(), e) != list.end(); }
};

// A function-local static, built on first use and shared by every test. Field 401 is the control
// setupWindow reads, 379 is the button whose click is recorded, and IdCancel is the button that
// asks to close.
const os::DialogTemplate& probeTemplate() {
  static const os::DialogTemplate t = os::DialogTemplate("Probe")
                                          .row()
                                          .edit(401, "Reference", 10)
                                          .row()
                                          .button(379, "&Accept")
                                          .button(os::IdCancel, "&Close");
  return t;
}

class Probe : public q32::PVDialog {
 public:
  // The template defaults to the shared probe template, so a test can pass a broken template
  // instead.
  Probe(os::Hwnd parent, Events& events, const os::DialogTemplate& t = probeTemplate())
      : PVDialog(parent, t), events_(events) {
    ++events_.alive;
  }
  ~Probe() override {
    --events_.alive;
    events_.list.push_back("deleted");
  }
  bool allowClose = true;
  bool closeInSetup = false;
  bool throwInSetup = false;

 protected:
  void setupWindow() override {
    // The entry records whether control 401 already exists when setupWindow runs. The tests expect
    // "with controls", so setup must come after the dialog's children are made.
    events_.list.push_back("setup " + os::windowText(item(401)) + (item(401) ? "with controls" : "without"));
    // The throw and the self-destroy let tests act out a start-up that fails in each of the two
    // ways.
    if (throwInSetup) throw std::runtime_error("setup failed");
    if (closeInSetup) destroy();
  }
  void cleanupWindow() override { events_.list.push_back("cleanup"); }
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd) override {
    // Only click notifications are recorded, so other notifications from the edit field do not
    // enter the list.
    if (code == os::notify::Clicked) events_.list.push_back("command " + std::to_string(id));
    return 0;
  }
  bool canClose() override {
    events_.list.push_back("canClose");
    // Returning false must keep the window open both for the cancel button and for the frame's
    // close box.
    return allowClose;
  }

 private:
  // A reference into the fixture's Events, which outlives every probe a test deletes through its
  // window.
  Events& events_;
};

class ScreenBase : public ltltest::HostTest {
 protected:
  // A screen in an MDI frame, as the launchers make one.
  os::Hwnd openFramed(std::unique_ptr<q32::WindowObject> screen, const std::string& key = "Probe") {
    // The frame takes ownership of the screen and create takes ownership of the frame. The result
    // is 0 when creation fails.
    auto frame = std::make_unique<q32::PVmdiwinDlg>(client, "Probe Screen", std::move(screen));
    // The class name is the key used later to find the frame; the first test reads it back with
    // className.
    frame->setWindowClassName(key);
    return q32::WindowObject::create(std::move(frame));
  }
  Events events;
};

TEST_F(ScreenBase, TheScreenIsBoundToItsDialogAndGoesWithIt) {
  // The raw pointer is kept after ownership moves to the frame. It stays valid only until the
  // frame is destroyed.
  auto* probe = new Probe(host, events);
  os::Hwnd frame = openFramed(std::unique_ptr<q32::WindowObject>(probe));
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(events.list, std::vector<std::string>{"setup with controls"});
  EXPECT_EQ(os::className(frame), "Probe");
  os::Hwnd dlg = os::frameClient(frame);
  EXPECT_EQ(q32::WindowObject::fromWindow(dlg), probe);
  EXPECT_EQ(probe->HWindow(), dlg);
  EXPECT_EQ(probe->Parent(), frame);
  // Binding must clear the pending screen so that the next dialog cannot take this one.
  EXPECT_EQ(q32::pendingScreen(), nullptr);
  // The frame fits its screen.
  EXPECT_GE(os::windowRect(frame).width, os::windowRect(dlg).width);
  EXPECT_GE(os::windowRect(frame).height, os::windowRect(dlg).height);
  bool hookRan = false;
  // The hook only compares the pointer and does not dereference it, because the probe is being
  // deleted.
  probe->whenDestroyed([&](q32::WindowObject* gone) { hookRan = gone == probe; });
  os::destroyWindow(frame);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(events.alive, 0);
  // Cleanup runs before deletion, so "deleted" is the last entry.
  EXPECT_EQ(events.list.back(), "deleted");
  EXPECT_TRUE(events.has("cleanup"));
}

TEST_F(ScreenBase, CommandsReachTheScreenAndCloseAsksItFirst) {
  auto* probe = new Probe(host, events);
  os::Hwnd frame = openFramed(std::unique_ptr<q32::WindowObject>(probe));
  os::showWindow(frame, true);
  os::Driver w(frame);
  w.press(379);
  EXPECT_TRUE(events.has("command 379"));
  probe->allowClose = false;
  w.press(os::IdCancel);
  EXPECT_TRUE(os::isWindow(frame));
  w.close();  // the frame's close box goes the same way
  EXPECT_TRUE(os::isWindow(frame));
  probe->allowClose = true;
  w.press(os::IdCancel);
  EXPECT_FALSE(os::isWindow(frame));
  EXPECT_EQ(events.alive, 0);
}

// Each failure must delete the screen, leave no frame behind and clear the pending screen.
TEST_F(ScreenBase, ScreensThatCannotBeMadeAreDeleted) {
  // A template with a repeated identifier cannot be made into a dialog.
  static const os::DialogTemplate broken = os::DialogTemplate("Broken").edit(401, "A", 5).edit(401, "B", 5);
  EXPECT_EQ(openFramed(std::make_unique<Probe>(host, events, broken)), 0u);
  EXPECT_EQ(events.alive, 0);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(q32::pendingScreen(), nullptr);

  // A screen that closes itself during its start-up.
  auto closing = std::make_unique<Probe>(host, events);
  closing->closeInSetup = true;
  EXPECT_EQ(openFramed(std::move(closing)), 0u);
  EXPECT_EQ(events.alive, 0);
  EXPECT_TRUE(frames().empty());

  // A start-up that throws: the exception goes on, nothing is left behind.
  auto throwing = std::make_unique<Probe>(host, events);
  throwing->throwInSetup = true;
  EXPECT_THROW(openFramed(std::move(throwing)), std::runtime_error);
  EXPECT_EQ(events.alive, 0);
  EXPECT_TRUE(frames().empty());
}

TEST_F(ScreenBase, TheExportedDialogProcedureBindsThePendingScreenOnItsFirstRealMessage) {
  auto* probe = new Probe(host, events);
  // The dialog has no screen procedure, so the only way to bind it is the explicit calls below.
  os::Hwnd dlg = os::createDialog(probeTemplate(), host);  // a procedure-less dialog
  ASSERT_NE(dlg, 0u);
  q32::setPendingScreen(probe);
  // Messages before InitDialog answer 0 and leave the screen pending and unbound.
  EXPECT_EQ(StdPVDlgProc(dlg, os::msg::Enable, 1, 0), 0);
  EXPECT_EQ(StdPVDlgProc(dlg, os::msg::CancelMode, 0, 0), 0);
  EXPECT_EQ(q32::WindowObject::fromWindow(dlg), nullptr);
  EXPECT_EQ(q32::pendingScreen(), probe);
  StdPVDlgProc(dlg, os::msg::InitDialog, 0, 0);
  EXPECT_EQ(q32::WindowObject::fromWindow(dlg), probe);
  EXPECT_EQ(q32::pendingScreen(), nullptr);
  EXPECT_TRUE(events.has("setup with controls"));
  // The MDI procedure routes commands to the same bound screen.
  StdPVMDIDlgProc(dlg, os::msg::Command, os::makeCommand(379, os::notify::Clicked), 0);
  EXPECT_TRUE(events.has("command 379"));
  // A window with no screen and none pending answers 0.
  os::Hwnd other = os::createDialog(probeTemplate(), host);
  // With nothing pending, InitDialog binds nothing and answers 0.
  EXPECT_EQ(StdPVDlgProc(other, os::msg::InitDialog, 0, 0), 0);
  EXPECT_EQ(q32::WindowObject::fromWindow(other), nullptr);
  // The screen still goes with its window.
  os::destroyWindow(dlg);
  EXPECT_EQ(events.alive, 0);
}

TEST_F(ScreenBase, ATabWindowHoldsOneScreenPerPage) {
  auto tab = std::make_unique<q32::Tbacktab>(host);
  q32::Tbacktab* tabObject = tab.get();
  Events second;
  // The first page is a Probe, so its deletion shows up in events. The second is a plain property
  // page kept as a raw pointer while the tab owns it.
  auto pageOne = std::make_unique<Probe>(host, events);
  struct Page : q32::VXRPropertyPage {
    Page(os::Hwnd parent) : VXRPropertyPage(parent, probeTemplate()) {}
  };
  auto pageTwo = std::make_unique<Page>(host);
  Page* two = pageTwo.get();
  tab->addPage(std::move(pageOne), "&1  Main");
  tab->addPage(std::move(pageTwo), "&2  Misc");
  os::Hwnd frame = openFramed(std::move(tab), "Tabbed");
  ASSERT_NE(frame, 0u);
  os::showWindow(frame, true);
  EXPECT_EQ(tabObject->pageCount(), 2);
  EXPECT_EQ(two->tabWindow(), tabObject);
  // Page indexes start at 0, so index 1 is the second page added.
  EXPECT_EQ(tabObject->page(1), two);
  // Only the page being shown is visible; showPage makes the second page visible.
  EXPECT_FALSE(os::isWindowVisible(two->HWindow()));
  EXPECT_TRUE(two->showPage());
  EXPECT_TRUE(os::isWindowVisible(two->HWindow()));
  // Pages are parts of the tab window, not windows with captions of their own.
  EXPECT_EQ(os::windowStyle(two->HWindow()) & os::style::Caption, 0u);
  os::destroyWindow(frame);
  EXPECT_EQ(events.alive, 0);
}

TEST_F(ScreenBase, AnMdiDialogIsFoundByItsKeyLikeAFramedScreen) {
  // The key "AUDIT" is what mdiBringForward looks for among the client's children.
  auto screen = std::make_unique<q32::PVMDIDialog>(client, probeTemplate(), "AUDIT");
  os::Hwnd dlg = q32::WindowObject::create(std::move(screen));
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(os::parent(dlg), client);
  EXPECT_NE(os::windowStyle(dlg) & os::style::Caption, 0u);
  os::minimize(dlg);
  // Bringing the dialog forward answers 1 and also restores it from minimized.
  EXPECT_EQ(os::mdiBringForward(client, "AUDIT"), 1);
  EXPECT_FALSE(os::isMinimized(dlg));
}

TEST_F(ScreenBase, HelpersOfTheHostFrame) {
  EXPECT_EQ(q32::VXRReturnMDIWin(0), client);
  q32::setResourceProbe([] { return true; });
  EXPECT_EQ(q32::VXRCheckResources(), 1);
  q32::setResourceProbe([] { return false; });
  EXPECT_EQ(q32::VXRCheckResources(), 0);

  os::Hwnd dlg = os::createDialog(probeTemplate(), client);
  os::Rect parent = os::windowRect(client), r = os::windowRect(dlg);
  q32::CenterDialog(dlg);
  os::Rect centred = os::windowRect(dlg);
  // The position is relative to the client. For example, a client 800 wide and a dialog 300 wide
  // give x = 250.
  EXPECT_EQ(centred.x, (parent.width - r.width) / 2);
  EXPECT_EQ(centred.y, (parent.height - r.height) / 2);

  os::Hwnd field = os::dlgItem(dlg, 401);
  q32::FontSpec courier{"Courier", 10, true};
  q32::setControlFont(field, &courier);
  // The same pointer comes back, so the FontSpec must outlive its use by the control.
  EXPECT_EQ(q32::controlFont(field), &courier);
  q32::setControlFont(field, nullptr);
  EXPECT_EQ(q32::controlFont(field), nullptr);
}

}  // namespace
