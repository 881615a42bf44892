// The window tree, MDI, host messages and timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/dialog.h"
#include "os/driver.h"
#include "os/headless_gtest.h"
#include "os/window.h"

namespace os {
namespace {

class Windows : public HeadlessTest {
 protected:
  // Creates a window with only the class name, caption and procedure filled in. Every other
  // CreateParams field keeps its default.
  static Hwnd plain(std::string cls, WndProc proc = {}, std::string text = {}) {
    CreateParams p;
    p.className = std::move(cls);
    p.text = std::move(text);
    p.proc = std::move(proc);
    return createWindow(p);
  }
  // The class name is the key that mdiBringForward matches on, so several children can share one
  // key.
  Hwnd mdiChild(Hwnd client, const std::string& key, const std::string& caption = "screen") {
    CreateParams p;
    p.kind = Kind::Frame;
    p.className = key;
    p.text = caption;
    p.parent = client;
    p.style = style::Child | style::Visible | style::OverlappedWindow;
    return createWindow(p);
  }
};

TEST_F(Windows, MdiWalkRestoresFocusesAndRaisesEveryMatchingChild) {
  Hwnd frame = createHostFrame("LTL");
  Hwnd client = mdiClient(frame);
  ASSERT_NE(client, 0u);
  Hwnd a = mdiChild(client, "PVvxrltl87Dlg");
  Hwnd other = mdiChild(client, "PVvxrltl24Dlg");
  Hwnd b = mdiChild(client, "PVvxrltl87Dlg");
  Hwnd c = mdiChild(client, "PVvxrltl87Dlg");
  // b and c are minimized and other is raised, so the walk must restore both and reorder the
  // stack. a is the only match that starts out normal.
  minimize(b);
  minimize(c);
  bringToTop(other);

  // The count is the number of matching children: a, b and c make 3.
  EXPECT_EQ(mdiBringForward(client, "PVvxrltl87Dlg"), 3);

  EXPECT_FALSE(isMinimized(b));
  EXPECT_FALSE(isMinimized(c));
  // Raised in walk order, so the last match is on top and has the focus; the other window sinks.
  EXPECT_EQ(zOrder(client), (std::vector<Hwnd>{c, b, a, other}));
  EXPECT_EQ(focus(), c);
  EXPECT_EQ(mdiActive(client), c);
  // Bringing to the top does not reorder siblings: the walk order is stable.
  EXPECT_EQ(mdiChildren(client), (std::vector<Hwnd>{a, other, b, c}));
  // A key that no child has changes nothing, and c stays active.
  EXPECT_EQ(mdiBringForward(client, "PVvxrltl84Dlg"), 0);
  EXPECT_EQ(Driver::active().hwnd(), c);
  // The active child goes: the next one in z-order takes over, focus included.
  destroyWindow(c);
  EXPECT_EQ(Driver::active().hwnd(), b);
  EXPECT_EQ(focus(), b);
}

TEST_F(Windows, ClassNamesCompareOnTheirFirst24Characters) {
  // The name is 32 characters and only its first 24 are compared. Longer names therefore match on
  // that prefix, the 23-character name does not, and case matters.
  Hwnd w = plain("ABCDEFGHIJKLMNOPQRSTUVWXyz-first");
  EXPECT_TRUE(classNameIs(w, "ABCDEFGHIJKLMNOPQRSTUVWXyz-first"));
  EXPECT_TRUE(classNameIs(w, "ABCDEFGHIJKLMNOPQRSTUVWX"));
  EXPECT_TRUE(classNameIs(w, "ABCDEFGHIJKLMNOPQRSTUVWX-something-else"));
  EXPECT_FALSE(classNameIs(w, "ABCDEFGHIJKLMNOPQRSTUVW"));
  EXPECT_FALSE(classNameIs(w, "abcdefghijklmnopqrstuvwx"));
  // findWindows matches with the same 24-character rule.
  EXPECT_EQ(findWindows("ABCDEFGHIJKLMNOPQRSTUVWX"), std::vector<Hwnd>{w});
}

TEST_F(Windows, FrameStyleBitsClearedBeforeCreationStayClearedAndMovesKeepTheSize) {
  Hwnd client = mdiClient(createHostFrame("LTL"));
  CreateParams p;
  p.kind = Kind::Frame;
  p.className = "PVvxrltl87Dlg";
  p.parent = client;
  // Visible, SizingBorder and MaximizeBox are masked out before creation, to show that creation
  // does not add them back. MinimizeBox is expected to stay set.
  p.style = (style::Child | style::Visible | style::OverlappedWindow) &
            ~(style::Visible | style::SizingBorder | style::MaximizeBox);
  p.rect = {30, 40, 500, 300};
  Hwnd f = createWindow(p);
  EXPECT_FALSE(isVisibleFlag(f));
  EXPECT_EQ(windowStyle(f) & (style::SizingBorder | style::MaximizeBox), 0u);
  EXPECT_NE(windowStyle(f) & style::MinimizeBox, 0u);
  // Width and height survive the move: {30,40,500,300} becomes {0,0,500,300}. So the last two Rect
  // fields are sizes, not corner coordinates.
  moveTo(f, 0, 0);
  EXPECT_EQ(windowRect(f), (Rect{0, 0, 500, 300}));
  // The window was hidden only because Visible was masked; showWindow sets it.
  showWindow(f, true);
  EXPECT_TRUE(isWindowVisible(f));
}

TEST_F(Windows, HostMessagesReachTheHostFrameFromAnyWindowBelowIt) {
  std::vector<std::string> asked, statuses, settings;
  HostCallbacks cb;
  // This fake host gives a handle only for "Q32TR.DLL" and reads every setting as 3. Each callback
  // records the name it was asked for, so the test can check what reached the host.
  cb.moduleHandle = [&](std::string_view m) -> std::intptr_t {
    asked.emplace_back(m);
    return m == "Q32TR.DLL" ? 0x5000 : 0;
  };
  cb.statusText = [&](std::string_view t) { statuses.emplace_back(t); };
  cb.setting = [&](std::string_view n) -> std::intptr_t {
    settings.emplace_back(n);
    return 3;
  };
  Hwnd frame = createHostFrame("LTL", cb);
  // field sits in the dialog, inside the MDI child, inside the client, inside the host frame. Host
  // calls made on it must climb that whole chain.
  Hwnd child = mdiChild(mdiClient(frame), "PVvxrltl85Dlg");
  Hwnd dlg = createDialog(DialogTemplate("Bills").edit(401, "Bill", 10), child);
  Hwnd field = dlgItem(dlg, 401);
  ASSERT_NE(field, 0u);

  EXPECT_EQ(hostModuleHandle(field, "Q32TR.DLL"), 0x5000);
  // The host's 0 for an unknown module comes back unchanged.
  EXPECT_EQ(hostModuleHandle(field, "Q32LTLR.DLL"), 0);
  hostStatusText(field, "Sending E-Mail to credit@example.com");
  EXPECT_EQ(hostSetting(dlg, "RetrieveTranConnOne"), 3);
  EXPECT_EQ(asked, (std::vector<std::string>{"Q32TR.DLL", "Q32LTLR.DLL"}));
  EXPECT_EQ(statuses, std::vector<std::string>{"Sending E-Mail to credit@example.com"});
  EXPECT_EQ(hostStatus(frame), "Sending E-Mail to credit@example.com");
  EXPECT_EQ(settings, std::vector<std::string>{"RetrieveTranConnOne"});
  // Without a window the main frame answers; with no host at all the answer is 0.
  EXPECT_EQ(hostModuleHandle(0, "Q32TR.DLL"), 0x5000);
  destroyWindow(frame);
  // With the frame destroyed no host answers, so the lookup that gave 0x5000 now gives 0.
  EXPECT_EQ(hostModuleHandle(field, "Q32TR.DLL"), 0);
}

TEST_F(Windows, UnknownHandlesGiveNeutralAnswersAndHandlesAreNeverReused) {
  Hwnd w = plain("W", {}, "caption");
  ASSERT_TRUE(destroyWindow(w));
  Hwnd again = plain("W", {}, "caption");
  // A new window with the same class and caption gets a new handle, so a stale handle never
  // reaches it.
  EXPECT_NE(again, w);
  // The destroyed handle, 0 and a number never handed out must all give neutral answers: false,
  // empty text, 0 or an empty list.
  for (Hwnd bad : {w, Hwnd{0}, Hwnd{12345678}}) {
    EXPECT_FALSE(isWindow(bad));
    EXPECT_EQ(windowText(bad), "");
    EXPECT_FALSE(setWindowText(bad, "x"));
    EXPECT_FALSE(showWindow(bad, true));
    EXPECT_EQ(sendMessage(bad, msg::Close), 0);
    EXPECT_FALSE(destroyWindow(bad));
    EXPECT_EQ(setTimer(bad, 1, 10), 0u);
    EXPECT_EQ(children(bad), std::vector<Hwnd>{});
    EXPECT_EQ(setFocus(bad), 0u);
    EXPECT_EQ(dlgItem(bad, 401), 0u);
  }
  CreateParams orphan;
  // A parent that no longer exists makes creation return 0 and leaves a non-empty lastError.
  orphan.parent = w;
  EXPECT_EQ(createWindow(orphan), 0u);
  EXPECT_NE(lastError(), "");
}

TEST_F(Windows, DestroyingTheScreenInsideAFrameDestroysTheFrameAndItsTimers) {
  Hwnd client = mdiClient(createHostFrame("LTL"));
  Hwnd frame = mdiChild(client, "PVvxrltl87Dlg");
  Hwnd dlg = createDialog(DialogTemplate("Terminals").edit(401, "Reference", 3), frame);
  // With dlg set as the frame's client, destroying dlg also destroys the frame, as the checks
  // below show.
  setFrameClient(frame, dlg);
  std::vector<unsigned> seen;
  // The procedure is swapped in after creation, so it sees only the destruction messages: Destroy,
  // then NcDestroy.
  setWindowProc(dlg, [&](Hwnd, unsigned m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    seen.push_back(m);
    return 0;
  });
  // The timer belongs to dlg, and destroying dlg takes timerCount back from 1 to 0.
  setTimer(dlg, 1, 900);
  EXPECT_EQ(timerCount(), 1);
  destroyWindow(dlg);
  EXPECT_FALSE(isWindow(frame));
  EXPECT_EQ(timerCount(), 0);
  EXPECT_EQ(seen, (std::vector<unsigned>{msg::Destroy, msg::NcDestroy}));
  // The destroyed frame also leaves the client's list of MDI children.
  EXPECT_EQ(mdiChildren(client), std::vector<Hwnd>{});
}

TEST_F(Windows, AProcedureMayDestroyItsOwnWindowWhileHandlingAMessage) {
  int after = 0;
  // The procedure destroys its own window while handling Close. The test checks that the window is
  // gone and that the code after destroyWindow still ran once.
  Hwnd w = plain("Self", [&](Hwnd h, unsigned m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    if (m == msg::Close) {
      destroyWindow(h);
      ++after;  // the procedure object is still alive here
      return 1;
    }
    return 0;
  });
  sendMessage(w, msg::Close);
  EXPECT_FALSE(isWindow(w));
  EXPECT_EQ(after, 1);
}

TEST_F(Windows, TimersFireInDueOrderAsTheClockAdvances) {
  std::vector<std::string> fired;
  // Builds a procedure that logs each Timer as name, id and clock time, for example "b1@400" for
  // timer 1 of b at 400 ms.
  auto proc = [&](const char* name) {
    return [&fired, name](Hwnd, unsigned m, std::uintptr_t id, std::intptr_t) -> std::intptr_t {
      if (m == msg::Timer)
        fired.push_back(std::string(name) + std::to_string(id) + "@" + std::to_string(clockMs()));
      return 0;
    };
  };
  Hwnd a = plain("A", proc("a"));
  Hwnd b = plain("B", proc("b"));
  EXPECT_EQ(setTimer(a, 7, 900), 7u);
  EXPECT_EQ(setTimer(b, 1, 400), 1u);
  // From 0, advancing 899 ms fires b at 400 and 800 but not a, which is due at 900. The return
  // value counts the ticks delivered.
  EXPECT_EQ(desk.advanceTime(899), 2);  // b at 400 and 800
  EXPECT_EQ(desk.advanceTime(1), 1);    // a at 900
  killTimer(b, 1);
  // With b killed, the next 1000 ms (up to 1900) fire only a, at 1800.
  EXPECT_EQ(desk.advanceTime(1000), 1);
  EXPECT_EQ(fired, (std::vector<std::string>{"b1@400", "b1@800", "a7@900", "a7@1800"}));
  // a's next tick is 1800 + 900 = 2700.
  EXPECT_EQ(nextTimerDue(), 2700u);
  // Setting a timer again with the same id restarts it rather than adding one.
  setTimer(a, 7, 100);
  EXPECT_EQ(timerCount(), 1);

  // A host on a real clock that was busy for a while gets one tick, not a burst of missed ones,
  // and the next an interval later.
  fired.clear();
  std::uint64_t now = clockMs();
  // now + 1000 is ten 100 ms intervals away, yet with the second argument true only one tick
  // fires. The next is then due one interval after the end, at now + 1100.
  EXPECT_EQ(runTimersUntil(now + 1000, true), 1);
  EXPECT_EQ(nextTimerDue(), now + 1100);
  EXPECT_EQ(runTimersUntil(now + 1100, true), 1);
}

// A screen manager sub-classes a window: its procedure takes what it handles and hands the rest
// to the procedure it replaced; an object is bound to the window through its user data.
TEST_F(Windows, AProcedureCanSubclassAWindowAndKeepThePreviousOne) {
  std::vector<unsigned> toPrevious, toScreen;
  // The first procedure logs everything it is given, including Create, which arrives before the
  // replacement is installed.
  Hwnd w = plain("PVvxrltl87Dlg", [&](Hwnd, unsigned m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    toPrevious.push_back(m);
    return 0;
  });
  struct Screen {
    WndProc previous;
  } screen;
  // The replacement procedure finds screen through the window's user data rather than through a
  // capture.
  setUserData(w, &screen);
  // setWindowProc returns the procedure it replaced; it is kept so the new one can forward to it.
  screen.previous =
      setWindowProc(w, [&](Hwnd h, unsigned m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
        auto* bound = static_cast<Screen*>(userData(h));
        toScreen.push_back(m);
        // Timer is taken here and not forwarded. Everything else, such as the Enable sent by
        // enableWindow, goes on to the previous procedure.
        return m == msg::Timer ? 1 : bound->previous(h, m, wp, lp);
      });
  ASSERT_TRUE(screen.previous);
  sendMessage(w, msg::Timer, 1);
  enableWindow(w, false);
  EXPECT_EQ(toScreen, (std::vector<unsigned>{msg::Timer, msg::Enable}));
  EXPECT_EQ(toPrevious, (std::vector<unsigned>{msg::Create, msg::Enable}));
  destroyWindow(w);  // while the procedures' captures still live
}

TEST_F(Windows, NoTimerIsHandedOutBeyondTheCapacity) {
  Hwnd w = plain("W");
  // With a capacity of 1, a second live timer is refused with 0. Killing the first frees the slot
  // for id 2.
  setTimerCapacity(1);
  EXPECT_EQ(setTimer(w, 1, 900), 1u);
  EXPECT_EQ(setTimer(w, 2, 900), 0u);
  killTimer(w, 1);
  EXPECT_EQ(setTimer(w, 2, 900), 2u);
}

TEST_F(Windows, PostedMessagesWaitForTheNextRoundAndSkipDestroyedWindows) {
  std::vector<unsigned> got;
  auto proc = [&](Hwnd h, unsigned m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
    // Only message numbers from 0x600 up are recorded. Handling 0x601 posts 0x602 to the same
    // window.
    if (m >= 0x600) got.push_back(m);
    if (m == 0x601) postMessage(h, 0x602);
    return 0;
  };
  Hwnd a = plain("A", proc);
  Hwnd b = plain("B", proc);
  postMessage(a, 0x601);
  postMessage(b, 0x603);
  // b is destroyed before delivery, so its posted 0x603 is dropped.
  destroyWindow(b);
  EXPECT_TRUE(got.empty());
  // processPosted delivers what was queued when it started: 0x601 to a, a count of 1. The 0x602
  // posted during that delivery waits for the next round, here processEvents.
  EXPECT_EQ(processPosted(), 1);
  EXPECT_EQ(got, std::vector<unsigned>{0x601});
  desk.processEvents();
  EXPECT_EQ(got, (std::vector<unsigned>{0x601, 0x602}));
}

}  // namespace
}  // namespace os
