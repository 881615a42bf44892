// Dialog templates, controls, focus and field exits, driven as a person would.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/headless_gtest.h"
#include "os/user.h"
#include "recorder.h"

namespace os {
namespace {

using testing::Recorder;
using Log = std::vector<std::string>;

// Unlike the fixture's screen this one has field 221, radio buttons 501 and 502, no grid, and the
// default standard buttons.
const DialogTemplate& terminals() {
  // clang-format off
  static const DialogTemplate t = DialogTemplate("Terminals")
      .heading("Set Up Origin And Destination Terminals")
      .row().edit(401, "Reference", 3).edit(315, "Name", 80)
      .row().edit(221, "Dest Terminal Default AR Account", 10).check(159, "&Transfer Uncomleted Pickups")
      .row().number(113, "Number of Doors", 15).edit(373, "Vendor Name", 30).readOnly()
      .row().radio(501, "Leased").radio(502, "Owned")
      .row().edit(130, "Lease Amt", 10).hide()
      .row().combo(600, "Billing Type", {"PrePaid", "Collect", "3rd Party Billing"})
      .hiddenField(171)
      .standardButtons();
  // clang-format on
  return t;
}

// A screen as a launcher makes it: an MDI child frame on the host with the dialog as its client.
class Dialogs : public HeadlessTest {
 protected:
  // The recorder is cleared after the frame is focused, so messages sent while the screen is built
  // never show in a test's log.
  Hwnd open(const DialogTemplate& t = terminals()) {
    Hwnd client = mdiClient(createHostFrame("LTL"));
    CreateParams p;
    p.kind = Kind::Frame;
    p.className = "PVvxrltl87Dlg";
    p.parent = client;
    p.style = style::Child | style::Visible | style::Caption;
    frame = createWindow(p);
    dlg = createDialog(t, frame, rec.proc());
    setFrameClient(frame, dlg);
    setFocus(frame);
    rec.clear();
    return dlg;
  }
  Hwnd item(int id) { return dlgItem(dlg, id); }

  Recorder rec;
  Hwnd frame = 0, dlg = 0;
};

// Rows 0 to 5 hold the fields, radios, hidden Lease Amt and the combo; hiddenField adds no row, so
// the standard buttons form row 6.
TEST(DialogTemplate, IsDataARendererCanWalkInRows) {
  const DialogTemplate& t = terminals();
  EXPECT_EQ(t.title(), "Terminals");
  EXPECT_EQ(t.headingText(), "Set Up Origin And Destination Terminals");
  auto ids = [&](int row) {
    std::vector<int> out;
    for (auto* c : t.rowControls(row)) out.push_back(c->id);
    return out;
  };
  EXPECT_EQ(ids(0), (std::vector<int>{401, 315}));
  EXPECT_EQ(ids(1), (std::vector<int>{221, 159}));
  EXPECT_EQ(ids(6), (std::vector<int>{379, 380, 381, 382, 383, 384, 2}));
  EXPECT_EQ(t.find(401)->limit, 3);
  EXPECT_EQ(t.find(401)->label, "Reference");
  EXPECT_EQ(t.find(373)->flags & ctl::ReadOnly, ctl::ReadOnly);
  EXPECT_EQ(t.find(113)->flags & ctl::DigitsOnly, ctl::DigitsOnly);
  EXPECT_EQ(t.find(171)->column, -1);  // hidden fields take no place
  // The first radio of a run starts the group; the radio after it does not.
  EXPECT_EQ(t.find(501)->flags & ctl::GroupStart, ctl::GroupStart);
  EXPECT_EQ(t.find(502)->flags & ctl::GroupStart, 0u);
  std::vector<std::string> captions;
  for (int id : {379, 380, 381, 382, 383, 384, 2}) captions.push_back(t.find(id)->label);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Accept", "&New", "F&ind", "Ne&xt", "&Previous", "&Delete",
                                                "&Close"}));
  for (int id : {382, 383, 384}) EXPECT_TRUE(t.find(id)->flags & ctl::Disabled) << id;
  EXPECT_TRUE(t.problems().empty());

  // Setting comments to true adds button 318, and the find and close captions replace the defaults
  // on 381 and 2.
  StandardButtons other;
  other.find = "&Find";
  other.close = "&Cancel";
  other.comments = true;
  DialogTemplate u = DialogTemplate("Users").standardButtons(other);
  EXPECT_EQ(u.find(381)->label, "&Find");
  EXPECT_EQ(u.find(2)->label, "&Cancel");
  EXPECT_EQ(u.find(318)->label, "Co&mments");
}

// Each broken template is listed by problems(); createDialog then returns 0 and lastError carries
// the same text.
TEST(DialogTemplate, ProblemsAreReportedAndSuchTemplatesMakeNoDialog) {
  struct Case {
    DialogTemplate t;
    std::string expected;
  };
  std::vector<Case> cases = {
      {DialogTemplate("Dup").edit(401, "A", 3).check(401, "B"), "identifier 401 is used twice"},
      {DialogTemplate("Page").page("&1  Main"), "outside tabs()"},
      {DialogTemplate("NoPages").tabs(900).endTabs(), "tab control 900 has no pages"},
      {DialogTemplate("Grid").grid(105, "Lines", {}), "grid 105 has no columns"},
      {DialogTemplate("Modifier").readOnly(), "modifier"},
  };
  for (auto& c : cases) {
    auto problems = c.t.problems();
    ASSERT_FALSE(problems.empty()) << c.t.title();
    EXPECT_NE(problems.front().find(c.expected), std::string::npos) << problems.front();
    EXPECT_EQ(createDialog(c.t, 0), 0u) << c.t.title();
    EXPECT_NE(lastError().find(c.expected), std::string::npos) << lastError();
  }
  // Labels and group boxes may share identifier 0.
  EXPECT_TRUE(DialogTemplate("Labels").label(0, "a").label(0, "b").group("g").endGroup().problems().empty());
}

TEST_F(Dialogs, ControlsAreWindowsWithTheTemplateState) {
  open();
  EXPECT_EQ(kind(item(401)), Kind::Edit);
  EXPECT_EQ(kind(item(159)), Kind::Check);
  EXPECT_EQ(kind(item(600)), Kind::Combo);
  EXPECT_EQ(controlLabel(item(221)), "Dest Terminal Default AR Account");
  EXPECT_EQ(controlText(item(379)), "&Accept");
  EXPECT_EQ(textLimit(item(401)), 3);
  EXPECT_EQ(listItems(item(600)), (std::vector<std::string>{"PrePaid", "Collect", "3rd Party Billing"}));
  EXPECT_FALSE(isWindowVisible(item(171)));
  EXPECT_FALSE(isWindowVisible(item(130)));
  EXPECT_FALSE(isWindowEnabled(item(384)));
  EXPECT_TRUE(isReadOnly(item(373)));
  EXPECT_EQ(controlTemplate(item(315))->limit, 80);
  EXPECT_EQ(dialogTemplate(dlg)->title(), "Terminals");
  // Focusing the frame puts the focus in the first field of the screen.
  EXPECT_EQ(focus(), item(401));
}

// Each step leaves a field by a different key and checks both what the dialog procedure saw and
// where the focus went.
TEST_F(Dialogs, FieldExitsCarryTheirKeyToTheDialogProcedure) {
  open();
  Driver w(frame);
  w.type(401, "CLE");
  w.leave(401, Key::Enter);
  EXPECT_EQ(rec.log, (Log{"changed 401", "exit 401 Enter"}));
  EXPECT_EQ(w.focusId(), 315);  // Enter acts as Tab once the exit is handled

  rec.clear();
  w.leave(315, Key::ShiftTab);
  EXPECT_EQ(rec.log, Log{"exit 315 Shift-Tab"});
  EXPECT_EQ(w.focusId(), 401);

  rec.clear();
  w.leave(401, Key::Tab);
  EXPECT_EQ(w.focusId(), 315);

  rec.clear();
  w.tick(159);
  // Clicking the check box first reports the exit of the focused field 315 with the clicked id,
  // then the command, then the change.
  EXPECT_EQ(rec.log, (Log{"exit 315 Click -> 159", "command 159", "changed 159"}));
  EXPECT_EQ(w.focusId(), 159);

  rec.clear();
  w.leave(159, Key::Enter);  // leaving a check box forward
  EXPECT_EQ(rec.log, Log{"exit 159 Enter"});
  // Leaving the check box forward skips the read-only 373 and lands on 113.
  EXPECT_EQ(w.focusId(), 113);
}

TEST_F(Dialogs, AScreenCanKeepOrRedirectTheFocusOnAFieldExit) {
  open();
  Driver w(frame);
  // Keep: a validation message and the focus stays in the reference field.
  rec.onExit = [&](const FieldExit& e) -> std::intptr_t {
    if (e.id == 401 && itemText(dlg, 401).empty()) {
      messageBox(dlg, "Reference Number is required.", "Note");
      return 1;
    }
    return 0;
  };
  // A box is scripted anew before each action that raises it.
  desk.expectBox("Reference Number is required.", "Note");
  EXPECT_EQ(w.leave(401, Key::Tab), Status::Ok);
  EXPECT_EQ(w.focusId(), 401);
  // A click elsewhere is refused the same way, so the button is not pressed.
  desk.expectBox("Reference Number is required.", "Note");
  // The click makes field 401 exit first; the exit is kept, so the press is refused and command
  // 380 never arrives.
  EXPECT_EQ(w.press(btn::New), Status::Refused);
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "command 380"), 0);
  desk.expectBox("Reference Number is required.", "Note");
  EXPECT_EQ(w.type(315, "Cleveland"), Status::Refused);
  EXPECT_EQ(w.text(315), "");

  // Keeping by putting the focus back on the field works the same.
  rec.onExit = [&](const FieldExit& e) -> std::intptr_t {
    // Returning 0 after putting the focus back on the field keeps it just as returning 1 does.
    if (e.id == 401) setFocus(e.control);
    return 0;
  };
  EXPECT_EQ(w.leave(401, Key::Enter), Status::Ok);
  EXPECT_EQ(w.focusId(), 401);

  // Redirect: the screen sends the focus somewhere else than the next field.
  rec.onExit = [&](const FieldExit& e) -> std::intptr_t {
    // Moving the focus in the handler overrides the tab order: 221 instead of the next stop, 315.
    if (e.id == 401) setFocus(item(221));
    return 0;
  };
  w.type(401, "CLE");
  w.leave(401, Key::Enter);
  EXPECT_EQ(w.focusId(), 221);
}

TEST_F(Dialogs, TabOrderSkipsWhatAPersonCannotEnter) {
  open();
  auto order = [&] {
    std::vector<int> ids;
    for (Hwnd h : tabStops(dlg)) ids.push_back(controlId(h));
    return ids;
  };
  // 373 read-only, 130 and 171 hidden, 382-384 disabled; one stop for the radio group.
  EXPECT_EQ(order(), (std::vector<int>{401, 315, 221, 159, 113, 501, 600, 379, 380, 381, 2}));
  // Checking 502 moves the group's single stop to it; the enabled 384 and shown 130 join at their
  // template positions.
  checkItem(dlg, 502, true);
  enableWindow(item(384), true);
  showWindow(item(130), true);
  EXPECT_EQ(order(), (std::vector<int>{401, 315, 221, 159, 113, 502, 130, 600, 379, 380, 381, 384, 2}));
  // The order wraps around.
  EXPECT_EQ(nextTabStop(dlg, item(2), true), item(401));
  EXPECT_EQ(nextTabStop(dlg, item(401), false), item(2));
}

// Calls made by the program log nothing; only a person's actions through the Driver reach the
// dialog procedure.
TEST_F(Dialogs, TypingIsAChangeSettingIsNot) {
  open();
  Driver w(frame);
  setItemText(dlg, 401, "ABC");
  checkItem(dlg, 159, true);
  listSelect(item(600), 1);
  setChecked(item(502), true);
  EXPECT_TRUE(rec.log.empty());

  // Typing the text the field already holds sends no change.
  w.type(401, "ABC");  // the same text: nothing changed
  EXPECT_TRUE(rec.log.empty());
  w.type(401, "XYZ");
  w.untick(159);
  w.choose(600, "3rd Party Billing");
  w.tick(501);
  // Moving from one control to the next sends the exit of the one left before the clicked
  // control's own notifications.
  EXPECT_EQ(rec.log, (Log{"changed 401", "exit 401 Click -> 159", "command 159", "changed 159",
                          "exit 159 Click -> 600", "selchange 600", "changed 600", "exit 600 Click -> 501",
                          "command 501", "changed 501"}));
  EXPECT_EQ(w.selection(600), 2);
  EXPECT_EQ(w.text(600), "3rd Party Billing");
  EXPECT_TRUE(w.checked(501));
  EXPECT_FALSE(w.checked(502));
  // Any member of the group gives the id of the checked one.
  EXPECT_EQ(checkedRadioId(item(502)), 501);
}

TEST_F(Dialogs, TextsAreCutToTheLimitAndDigitsOnlyFieldsTakeDigits) {
  open();
  Driver w(frame);
  w.type(401, "CLEVELAND");
  EXPECT_EQ(w.text(401), "CLE");
  // "ÄÖÜß" is four characters, so the limit of 3 keeps "ÄÖÜ" even though each letter takes two
  // bytes in UTF-8.
  w.type(401, "ÄÖÜß");  // limits count characters, not bytes
  EXPECT_EQ(w.text(401), "ÄÖÜ");
  w.type(113, "1a2-3");
  EXPECT_EQ(w.text(113), "123");
  // The limit also cuts text set by the program, and a lowered limit applies to later sets.
  setItemText(dlg, 401, "TOLEDO");
  EXPECT_EQ(itemText(dlg, 401), "TOL");
  setTextLimit(item(315), 4);
  setItemText(dlg, 315, "Cleveland");
  EXPECT_EQ(itemText(dlg, 315), "Clev");
}

TEST_F(Dialogs, WhatAPersonCannotReachIsRefusedAndNothingHappens) {
  open();
  Driver w(frame);
  struct Case {
    const char* what;
    Status got;
    Status expected;
  };
  // Each action runs while the vector is built, in the listed order, before anything is checked.
  std::vector<Case> cases = {
      {"type into a hidden field", w.type(130, "100"), Status::NotVisible},
      {"type into a read-only field", w.type(373, "ACME"), Status::ReadOnly},
      {"press a disabled button", w.press(btn::Delete), Status::Disabled},
      {"untick a radio", user::tick(item(501), false), Status::WrongKind},
      {"type into a button", user::type(item(379), "x"), Status::WrongKind},
      {"choose past the end", user::choose(item(600), 3), Status::OutOfRange},
      {"choose an absent entry", user::choose(item(600), "Prepaid"), Status::OutOfRange},
      {"type into a destroyed window", user::type(Hwnd{0x7fffffff}, "x"), Status::NoWindow},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(itemText(dlg, 130), "");
  EXPECT_EQ(itemText(dlg, 373), "");
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "command 384"), 0);
  // The script's own mistakes are reported as failures of the test.
  EXPECT_NONFATAL_FAILURE(w.type(999, "x"), "no control 999 in \"Terminals\"");

  // A minimised screen cannot be typed into until it is restored.
  minimize(frame);
  // A minimised frame hides its controls from a person, so typing reports NotVisible until
  // restore.
  EXPECT_EQ(w.type(315, "x"), Status::NotVisible);
  restore(frame);
  EXPECT_EQ(w.type(315, "x"), Status::Ok);
  enableWindow(item(384), true);
  // Once enabled, the same button press goes through and its command reaches the screen.
  EXPECT_EQ(w.press(btn::Delete), Status::Ok);
  EXPECT_EQ(rec.log.back(), "command 384");
}

TEST_F(Dialogs, CloseClosesTheScreenUnlessTheScreenHandlesIt) {
  open();
  Driver w(frame);
  // Handling the Cancel click keeps the screen open; Escape sends the same command, hence "command
  // 2" twice.
  rec.onCommand = [](int id, unsigned code) -> std::intptr_t {
    return id == IdCancel && code == notify::Clicked;
  };
  w.press(btn::Close);
  EXPECT_TRUE(isWindow(frame));
  w.key(401, Key::Escape);
  EXPECT_TRUE(isWindow(frame));
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "command 2"), 2);
  EXPECT_EQ(user::close(frame), Status::Ok);  // the close box asks the screen too
  EXPECT_TRUE(isWindow(frame));

  // Without the handler the default for Close destroys both the frame and its dialog.
  rec.onCommand = nullptr;
  w.press(btn::Close);
  EXPECT_FALSE(isWindow(frame));
  EXPECT_FALSE(isWindow(dlg));
}

TEST_F(Dialogs, ControlsOnTabPagesShowWithTheirPage) {
  // clang-format off
  DialogTemplate t = DialogTemplate("Freight Bills")
      .tabs(900)
        .page("&1  Main").edit(401, "Bill", 10).edit(402, "Bill To", 8)
        .page("&2  Misc").edit(501, "Route", 5)
      .endTabs()
      .standardButtons();
  // clang-format on
  open(t);
  Driver w(frame);
  EXPECT_EQ(tabPageCount(item(900)), 2);
  EXPECT_EQ(tabPageLabel(item(900), 1), "&2  Misc");
  // 501 sits on the second page, hidden until that page is selected.
  EXPECT_EQ(w.type(501, "R1"), Status::NotVisible);
  EXPECT_EQ(w.selectTab(900, 1), Status::Ok);
  EXPECT_EQ(rec.log.back(), "selchange 900");
  EXPECT_EQ(w.type(501, "R1"), Status::Ok);
  EXPECT_FALSE(w.visible(401));
  // A program putting the focus on a field of the other page brings that page forward.
  setFocus(item(402));
  // Focusing 402 brings page 0 forward, so 401 on it is visible again.
  EXPECT_EQ(tabCurrent(item(900)), 0);
  EXPECT_TRUE(w.visible(401));
  // With two pages, index 2 is past the end.
  EXPECT_EQ(user::selectTab(item(900), 2), Status::OutOfRange);
}

// The pages of a tab control lie over one another: a dialog is as tall as its tallest page, not
// as all pages stacked.
TEST_F(Dialogs, TabPagesShareOneArea) {
  // Builds a tab control with the given number of pages, each holding five rows of edits, then a
  // Close button below it.
  auto rows = [](DialogTemplate t, int pages) {
    t.tabs(900);
    for (int p = 0; p < pages; ++p) {
      t.page("Page " + std::to_string(p));
      for (int r = 0; r < 5; ++r) t.row().edit(1000 + p * 10 + r, "Field", 10);
    }
    return t.endTabs().row().button(IdCancel, "&Close");
  };
  Hwnd one = createDialog(rows(DialogTemplate("One"), 1), 0);
  Hwnd three = createDialog(rows(DialogTemplate("Three"), 3), 0);
  // Three pages give the same height as one, because the pages share the area of the tallest page.
  EXPECT_EQ(windowRect(three).height, windowRect(one).height);
  EXPECT_GT(windowRect(three).height, 5 * 24);
}

TEST_F(Dialogs, ATabWindowShowsOnePageDialogAtATime) {
  Hwnd client = mdiClient(createHostFrame("LTL"));
  CreateParams p;
  p.kind = Kind::Frame;
  p.className = "PVvxrltl81Dlg";
  p.parent = client;
  Hwnd f = createWindow(p);
  // The pages are whole dialogs; the Driver looks a control id up in the page now shown.
  Hwnd tab = createTabWindow(f);
  setFrameClient(f, tab);
  Hwnd main = createDialog(DialogTemplate("Main").edit(401, "Bill", 10), tab);
  Hwnd misc = createDialog(DialogTemplate("Misc").edit(401, "Route", 5), tab);
  tabAddPage(tab, "&1  Main", main);
  tabAddPage(tab, "&2  Misc", misc);
  Driver w(f);
  EXPECT_EQ(w.control(401), dlgItem(main, 401));
  w.type(401, "12345");
  EXPECT_EQ(user::selectTab(tab, 1), Status::Ok);
  EXPECT_FALSE(isWindowVisible(main));
  EXPECT_EQ(w.control(401), dlgItem(misc, 401));
  w.type(401, "R1");
  // Switching pages keeps each page's text: both 401 fields hold their own value.
  EXPECT_EQ(itemText(main, 401), "12345");
  EXPECT_EQ(itemText(misc, 401), "R1");
  // The page dialog closing closes the whole tabbed screen.
  destroyScreen(misc);
  EXPECT_FALSE(isWindow(f));
}

TEST_F(Dialogs, RadioGroupsAreIndependent) {
  // clang-format off
  DialogTemplate t = DialogTemplate("Rates")
      .row().radio(101, "Flat Billing Amount").radio(102, "% Billing Rate")
      .row().radio(201, "Direct", ctl::NewGroup).radio(202, "Non-Direct");
  // clang-format on
  open(t);
  Driver w(frame);
  // 201 carries ctl::NewGroup, so it starts a second group: ticking 101 unchecks 102 but leaves
  // 201 checked.
  w.tick(102);
  w.tick(201);
  w.tick(101);
  EXPECT_TRUE(w.checked(101));
  EXPECT_FALSE(w.checked(102));
  EXPECT_TRUE(w.checked(201));
  EXPECT_EQ(radioGroup(item(202)), (std::vector<Hwnd>{item(201), item(202)}));
}

TEST_F(Dialogs, AModalDialogDisablesItsOwnerUntilItEnds) {
  open();
  int result = -1;
  // The callback runs while the choice dialog is modal; pressing 302 ends it through the procedure
  // below.
  desk.expectDialog("Negative Freight Bill Created", [&](Driver& d) {
    EXPECT_FALSE(isWindowEnabled(item(401)));  // the screen behind cannot be used meanwhile
    EXPECT_EQ(user::type(item(401), "X"), Status::Disabled);
    d.press(302);
  });
  rec.onCommand = [&](int id, unsigned code) -> std::intptr_t {
    if (id == btn::Accept && code == notify::Clicked) {
      // clang-format off
      DialogTemplate choice = DialogTemplate("Negative Freight Bill Created")
          .button(301, "Create New Freight Bill - &This Customer")
          .button(302, "Create New Freight Bill - &Another Customer")
          .button(IdCancel, "&Cancel - Do not Create new Freight Bill");
      // clang-format on
      result =
          runDialog(choice, dlg, [](Hwnd d, unsigned m, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
            // Only buttons above 300 end the dialog, with their own id as the result runDialog
            // returns.
            if (m == msg::Command && commandCode(wp) == notify::Clicked && commandId(wp) > 300)
              return endDialog(d, commandId(wp));
            return 0;
          });
      return 1;
    }
    return 0;
  };
  // The press returns only after the modal dialog ends, so result is already set here.
  Driver(frame).press(btn::Accept);
  EXPECT_EQ(result, 302);
  EXPECT_TRUE(isWindowEnabled(item(401)));
  // Ending the modal dialog enables the screen again and gives the focus back to the Accept button
  // 379.
  EXPECT_EQ(focus(), item(379));  // back where it was
  EXPECT_TRUE(findWindows({}, "Negative Freight Bill Created").empty());
}

}  // namespace
}  // namespace os
