// The headless desktop: scripted answers, the transcript, failures for what nobody scripted.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/desktop.h"
#include "os/dialog.h"
#include "os/driver.h"
#include "os/headless_gtest.h"

namespace os {
namespace {

using Headless = HeadlessTest;

// A box matching a scripted text and caption gets the scripted answer. The transcript keeps its
// buttons, icon, answer and scripted flag. The expectation is used up, so pendingScript is empty.
TEST_F(Headless, AScriptedBoxIsAnsweredAndRecorded) {
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  Answer a = messageBox(0, "Information has changed, Save Changes? ", "Changes", Buttons::YesNoCancel,
                        Icon::Question);
  EXPECT_EQ(a, Answer::No);
  ASSERT_EQ(desk.transcript().size(), 1u);
  const TranscriptEntry& e = desk.transcript()[0];
  EXPECT_EQ(e.kind, EntryKind::MessageBox);
  EXPECT_EQ(e.buttons, Buttons::YesNoCancel);
  EXPECT_EQ(e.icon, Icon::Question);
  EXPECT_EQ(e.answer, Answer::No);
  EXPECT_TRUE(e.scripted);
  EXPECT_EQ(desk.lastBox(), Box("Information has changed, Save Changes? ", "Changes"));
  EXPECT_TRUE(desk.pendingScript().empty());
}

// expectBox with no answer takes the box's default. The trailing 1 picks the second button of
// Yes/No, which gives No. A box with only the text and caption answers Ok.
TEST_F(Headless, WithoutAnAnswerTheScriptPressesTheDefaultButton) {
  desk.expectBox("Duplicate Vendor - Allow Entry ?", "Tallowmere");
  desk.expectBox("Duplicate Reference Number", "Duplication");
  EXPECT_EQ(messageBox(0, "Duplicate Vendor - Allow Entry ?", "Tallowmere", Buttons::YesNo, Icon::None, 1),
            Answer::No);
  EXPECT_EQ(messageBox(0, "Duplicate Reference Number", "Duplication"), Answer::Ok);
}

// Each unscripted box raises a non-fatal failure quoting its text and caption and returns the
// answer in safe. That is Ok when Ok is the only button, No for Yes/No, and Cancel whenever a
// Cancel button exists. All five failures are kept.
TEST_F(Headless, AnUnscriptedBoxFailsTheTestWithItsTextAndCaptionAndGetsTheSafeAnswer) {
  struct Case {
    Buttons buttons;
    Answer safe;
  };
  for (Case c : {Case{Buttons::Ok, Answer::Ok}, Case{Buttons::OkCancel, Answer::Cancel},
                 Case{Buttons::YesNo, Answer::No}, Case{Buttons::YesNoCancel, Answer::Cancel},
                 Case{Buttons::RetryCancel, Answer::Cancel}}) {
    Answer got = Answer::None;
    // got is assigned inside the macro, so the answer can still be checked after the expected
    // failure is caught.
    EXPECT_NONFATAL_FAILURE(
        got = messageBox(0, "Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", c.buttons),
        "unscripted message box: \"Item Will Be Deleted! Do You Wish To Continue? \" [Delete Item?]");
    EXPECT_EQ(got, c.safe) << buttonsName(c.buttons);
  }
  EXPECT_FALSE(desk.transcript().back().scripted);
  EXPECT_EQ(desk.failures().size(), 5u);
}

// A box that doesn't match fails without using up the expectation. The next, matching box still
// gets it, and boxes() lists both in the order they were shown.
TEST_F(Headless, ABoxOtherThanTheOneExpectedFailsAndLeavesTheExpectationWaiting) {
  desk.expectBox("Bill Number Must Be Unique", "Duplicate Bill Number");
  EXPECT_NONFATAL_FAILURE(
      messageBox(0, "Invalid Bill Rep", "Tallowmere"),
      "the script expected message box \"Bill Number Must Be Unique\" [Duplicate Bill Number]");
  EXPECT_EQ(messageBox(0, "Bill Number Must Be Unique", "Duplicate Bill Number"), Answer::Ok);
  EXPECT_EQ(desk.boxes(), (std::vector<Box>{Box("Invalid Bill Rep", "Tallowmere"),
                                            Box("Bill Number Must Be Unique", "Duplicate Bill Number")}));
}

// A scripted Yes for a box that offers only Ok raises a failure, and the box returns Ok.
TEST_F(Headless, AnAnswerTheBoxDoesNotOfferFails) {
  desk.expectBox("Invalid Route", "Invalid Data", Answer::Yes);
  Answer got = Answer::None;
  EXPECT_NONFATAL_FAILURE(got = messageBox(0, "Invalid Route", "Invalid Data"), "has no Yes button");
  EXPECT_EQ(got, Answer::Ok);
}

// The queue is checked before standing answers. The first box takes the queued Yes, and the
// standing No then serves every later matching box.
TEST_F(Headless, StandingAnswersServeEveryMatchingBoxAfterTheQueue) {
  desk.alwaysAnswer("Print Freight Bill?", "Print", Answer::No);
  desk.expectBox("Print Freight Bill?", "Print", Answer::Yes);
  EXPECT_EQ(messageBox(0, "Print Freight Bill?", "Print", Buttons::YesNo), Answer::Yes);
  EXPECT_EQ(messageBox(0, "Print Freight Bill?", "Print", Buttons::YesNo), Answer::No);
  EXPECT_EQ(messageBox(0, "Print Freight Bill?", "Print", Buttons::YesNo), Answer::No);
}

// An unused expectation is reported by TearDown, called here inside the failure check. Clearing
// the script and calling SetUp again leaves the fixture's own TearDown, run after the test body,
// with nothing to report.
TEST_F(Headless, ExpectationsNeverUsedFailTheTestAtItsEnd) {
  desk.expectBox("Trip Sheet : 1234 was Created", "Tallowmere");
  // The expectation was given no answer, so its text says answered None.
  EXPECT_EQ(
      desk.pendingScript(),
      std::vector<std::string>{"message box \"Trip Sheet : 1234 was Created\" [Tallowmere] answered None"});
  EXPECT_NONFATAL_FAILURE(TearDown(),
                          "scripted but never shown: message box \"Trip Sheet : 1234 was Created\"");
  desk.clearScript();
  SetUp();
}

// The limit 12 cuts "/srv/imports/zipcodes.csv" to its first 12 characters, "/srv/imports". A
// nullopt expectation cancels the box and leaves the transcript entry without input. An unscripted
// input box fails and returns nullopt.
TEST_F(Headless, InputBoxesTakeTheScriptedTextCutToTheirLimitOrAreCancelled) {
  desk.expectInput("/srv/imports/zipcodes.csv", "File Name");
  desk.expectInput(std::nullopt, "File Name");
  InputBoxSpec box{"File Name", "Enter Import File Location/Name:", "", 12, 0};
  EXPECT_EQ(desktop().inputBox(box), std::optional<std::string>("/srv/imports"));
  EXPECT_EQ(desktop().inputBox(box), std::nullopt);
  EXPECT_EQ(desk.transcript()[1].text, "Enter Import File Location/Name:");
  EXPECT_FALSE(desk.transcript()[1].input.has_value());
  std::optional<std::string> got = "x";
  EXPECT_NONFATAL_FAILURE(got = desktop().inputBox(box), "unscripted input box: \"File Name\"");
  EXPECT_EQ(got, std::nullopt);
}

// expectMenuItem picks by item text, so "DRUM" gives index 1. expectMenu(-1) returns -1 as given.
// Index 3 is past the three items, so it fails and returns -1.
TEST_F(Headless, PopupMenusAnswerByIndexOrItem) {
  PopupMenuSpec menu{"Select Type of Unit", {"PALLET", "DRUM", "BOX"}, 0};
  desk.expectMenuItem("DRUM", "Select Type of Unit");
  desk.expectMenu(-1);
  desk.expectMenu(3);
  EXPECT_EQ(desktop().popupMenu(menu), 1);
  EXPECT_EQ(desktop().popupMenu(menu), -1);
  int got = 0;
  EXPECT_NONFATAL_FAILURE(got = desktop().popupMenu(menu),
                          "popup menu \"Select Type of Unit\" has no item 3");
  EXPECT_EQ(got, -1);
  EXPECT_EQ(desk.transcript()[0].items, menu.items);
}

TEST_F(Headless, ModalDialogsRunTheirScriptOrFailWithTheirCaption) {
  DialogTemplate t = DialogTemplate("Terminal File")
                         .edit(401, "Reference", 3)
                         .button(IdOk, "&OK")
                         .button(IdCancel, "&Cancel");
  // The script runs with a Driver once runDialog shows a dialog with this caption. Pressing OK
  // sends a Clicked command, and the procedure reads field 401 before the dialog closes.
  desk.expectDialog("Terminal File", [](Driver& d) {
    d.type(401, "CLE");
    d.press(IdOk);
  });
  std::string chosen;
  int code = runDialog(t, 0, [&](Hwnd h, unsigned m, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
    if (m == msg::Command && commandId(wp) == IdOk && commandCode(wp) == notify::Clicked)
      chosen = itemText(h, 401);
    return 0;  // the default ends the dialog with IdOk
  });
  EXPECT_EQ(code, IdOk);
  EXPECT_EQ(chosen, "CLE");
  EXPECT_EQ(desk.transcript().back().kind, EntryKind::Dialog);
  EXPECT_EQ(desk.transcript().back().result, IdOk);

  // With no script the dialog fails and ends with IdCancel. A script that leaves the dialog open
  // also fails and is ended with IdCancel. Either way no window with that caption remains.
  EXPECT_NONFATAL_FAILURE(code = runDialog(t, 0), "unscripted dialog: \"Terminal File\"");
  EXPECT_EQ(code, IdCancel);
  desk.expectDialog("Terminal File", [](Driver& d) { d.type(401, "CLE"); });
  EXPECT_NONFATAL_FAILURE(code = runDialog(t, 0), "dialog \"Terminal File\" was left open by its script");
  EXPECT_EQ(code, IdCancel);
  EXPECT_TRUE(findWindows({}, "Terminal File").empty());
}

// The inner dialog's owner is a control of the outer one. While the inner dialog runs, the outer's
// field 401 is disabled, and it is enabled again once the inner dialog ends. The two presses of
// 364 use up the two "Matching Zipcodes" scripts in order, and endDialog then closes the outer
// dialog with IdOk.
TEST_F(Headless, ADialogOpenedFromADialogDisablesThatDialogUntilItEnds) {
  DialogTemplate outer = DialogTemplate("Customer/Stop Search").edit(401, "Ref", 8).button(364, "&Display");
  DialogTemplate inner = DialogTemplate("Matching Zipcodes").button(IdOk, "&OK");
  Hwnd outerDlg = 0;
  bool outerEnabledMeanwhile = true;
  desk.expectDialog("Customer/Stop Search", [&](Driver& d) {
    outerDlg = d.hwnd();
    d.press(364);
    EXPECT_TRUE(isWindowEnabled(dlgItem(outerDlg, 401)));  // enabled again afterwards
    d.press(364);
    endDialog(outerDlg, IdOk);
  });
  desk.expectDialog("Matching Zipcodes", [&](Driver& d) {
    outerEnabledMeanwhile = isWindowEnabled(dlgItem(outerDlg, 401));
    d.press(IdOk);
  });
  desk.expectDialog("Matching Zipcodes", [&](Driver& d) { d.press(IdOk); });
  int code = runDialog(outer, 0, [&](Hwnd h, unsigned m, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
    if (m == msg::Command && commandId(wp) == 364 && commandCode(wp) == notify::Clicked) {
      runDialog(inner, dlgItem(h, 364));
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(code, IdOk);
  EXPECT_FALSE(outerEnabledMeanwhile);
}

// The hook swallows each failure, and an unscripted Yes/No box answers No, which never equals Yes.
// So the loop ends only when the desktop aborts after 1000 unscripted boxes in a row, with that
// count in its message.
TEST(HeadlessDesktopDeathTest, CodeThatAsksForeverIsStoppedWithTheReason) {
  EXPECT_DEATH(
      {
        HeadlessDesktop desk;
        desk.setFailureHook([](const std::string&) {});
        setDesktop(&desk);
        while (messageBox(0, "Information has changed, Save Changes? ", "Changes", Buttons::YesNo) !=
               Answer::Yes) {
        }
      },
      "1000 unscripted boxes in a row");
}

// The script asks for one cancel. The confirming box is answered No, and clearCancel lets the loop
// go on, so all five steps finish and cancelsRequested is 1.
TEST_F(Headless, AProgressWindowIsCancelledWhenTheScriptSays) {
  desk.cancelProgressAt(3);
  desk.expectBox("Cancel Operation?", "", Answer::No);
  std::vector<long> done;
  {
    auto p = desktop().openProgress("Transfer Pickups To History", 0);
    p->setRange(0, 5);
    for (long i = 1; i <= 5; ++i) {
      p->setText("Pickup " + std::to_string(i));
      p->setPosition(i);
      if (p->cancelRequested()) {
        if (messageBox(0, "Cancel Operation?", "Transfer Pickups To History", Buttons::YesNo) == Answer::Yes)
          break;
        p->clearCancel();
      }
      done.push_back(i);
    }
    ASSERT_NE(desk.lastProgress(), nullptr);
    EXPECT_TRUE(desk.lastProgress()->open);
  }
  EXPECT_EQ(done, (std::vector<long>{1, 2, 3, 4, 5}));
  const ProgressState& s = *desk.lastProgress();
  EXPECT_EQ(s.title, "Transfer Pickups To History");
  EXPECT_EQ(s.text, "Pickup 5");
  EXPECT_EQ(s.high, 5);
  EXPECT_EQ(s.position, 5);
  EXPECT_EQ(s.cancelsRequested, 1);
  EXPECT_FALSE(s.open);
}

// Nested WaitCursors count as a single use. The cursor is shown while either lives and hidden once
// both are gone. The printer list is empty until setPrinters fills it.
TEST_F(Headless, BeepsWaitCursorScreenAndPrinters) {
  beep();
  beep();
  EXPECT_EQ(desk.beepCount(), 2);
  {
    WaitCursor outer;
    WaitCursor inner;
    EXPECT_TRUE(desk.waitCursorShown());
  }
  EXPECT_FALSE(desk.waitCursorShown());
  EXPECT_EQ(desk.waitCursorUses(), 1);
  desk.setScreenSize({800, 600});
  EXPECT_EQ(desktop().screenSize(), (Size{800, 600}));
  EXPECT_TRUE(desktop().printers().empty());
  desk.setPrinters({"Dock Zebra", "Office Laser"}, "Office Laser");
  EXPECT_EQ(desktop().printers().size(), 2u);
  EXPECT_EQ(desktop().defaultPrinter(), "Office Laser");
}

// With a failure hook set, code keeps running: the unscripted box returns Ok, and Driver::find's
// miss becomes a message. failures() holds the same messages the hook received. setDesktop returns
// the previous desktop, which is put back before the checks.
TEST(HeadlessDesktop, WithoutAHookFailuresAreKeptAndCodeGoesOn) {
  HeadlessDesktop desk;
  std::vector<std::string> seen;
  desk.setFailureHook([&](const std::string& m) { seen.push_back(m); });
  Desktop* previous = setDesktop(&desk);
  EXPECT_EQ(messageBox(0, "Unable To Open", "Error"), Answer::Ok);
  Driver::find("NoSuchScreen");
  setDesktop(previous);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "unscripted message box: \"Unable To Open\" [Error]");
  EXPECT_EQ(seen[1], "no window with class name \"NoSuchScreen\"");
  EXPECT_EQ(desk.failures(), seen);
}

}  // namespace
}  // namespace os
