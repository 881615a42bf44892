/*
 * Tests the exported launcher functions that open the module's screens in host frames, looked up
 * by name through dlsym or called directly. For each one it checks the frame it builds: the window
 * class key, caption, style, focus and position. A registered screen factory and its log record
 * every screen constructed, with its class, parent and presets; that is how a frame is tied to the
 * screen it holds. The return value is pinned down case by case: usually 1 for a new frame and 0
 * when an open one is brought forward or nothing opens, with the tabbed and low-resource launchers
 * as exceptions. Other tests cover keyed launchers, registration of the current screen, and
 * factories or start-ups that throw.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/host/guard.h"
#include "ltl/host/launchers.h"
#include "os/controls.h"
#include "os/driver.h"
#include "tests/ltl/fixture.h"

namespace {

using Launcher = int (*)(os::Hwnd);

// Looks the export up by name in the running process (RTLD_DEFAULT), so the table tests the
// exported names themselves. A missing name is a non-fatal failure that returns null, and callers
// ASSERT on it.
Launcher launcher(const char* name) {
  auto fn = reinterpret_cast<Launcher>(dlsym(RTLD_DEFAULT, name));
  EXPECT_NE(fn, nullptr) << name;
  return fn;
}

class Launchers : public ltltest::HostTest {
 protected:
  void closeAll() {
    // Destroys every frame so the next case starts with none open.
    for (os::Hwnd f : frames()) os::destroyWindow(f);
  }
  os::Rect rectOf(os::Hwnd frame) { return os::windowRect(frame); }
};

// Launchers with a fixed window key: the key, the screen built and the caption.
struct Fixed {
  const char* exportName;
  // The frame's window class, used to find an open frame. It can differ from screen:
  // CreateManifestTransfer uses its own key for the PVvxrltl5Dlg screen, so it gets a separate
  // frame from CreateEndOfDay's.
  const char* key;
  const char* screen;
  const char* title;
  // True when a second call opens another frame instead of bringing the first forward.
  bool multiWindow;
};

// Several export names share one screen; FBPMenu and CreateFreightBillPaymentMenu share both key
// and screen.
const std::vector<Fixed> kFixed = {
    {"CreateAssCharge", "PVvxrltl84Dlg", "PVvxrltl84Dlg", "Assessorial Charges", false},
    {"CreateTerminals", "PVvxrltl87Dlg", "PVvxrltl87Dlg", "Terminals", false},
    {"CreateConfigure", "PVltl20Dlg", "PVvxrltl20Dlg", "LTL Configure", false},
    {"CreatePalletCharges", "PVvxrltl21Dlg", "PVvxrltl21Dlg", "Rates", false},
    {"CreateRouteFile", "PVvxrltl24Dlg", "PVvxrltl24Dlg", "Route File", false},
    {"CreateRecurringMenu", "PVvxrltl90Dlg", "PVvxrltl90Dlg", "Recurring Menu", false},
    {"CreateRecurringBills", "PVvxrltl91Dlg", "PVvxrltl91Dlg", "Recurring Freight Bills", false},
    {"CreateTransferRecurring", "PVvxrltl92Dlg", "PVvxrltl92Dlg", "Transfer Recurring Freight Bills", false},
    {"CreatePost", "PVvxrlt22Dlg", "PVvxrlt22Dlg", "Post Freight Bills", false},
    {"CreatePostAr", "PVvxrlt23Dlg", "PVvxrlt23Dlg", "Post To A/R", false},
    {"CreatePostAp", "PVvxrlt24Dlg", "PVvxrlt24Dlg", "Post To A/P", false},
    {"CreateCustSetUp", "PVvxrltl23Dlg", "PVvxrltl23Dlg", "Customer Defaults", false},
    {"CreateViewPickUps", "PVvxrltl25Dlg", "PVvxrltl25Dlg", "View Pick Ups", false},
    {"CreateListHistory", "PVvxrltl35Dlg", "PVvxrltl35Dlg", "View Pick Up History", false},
    {"CreateUserTerminals", "PVvxrltl26Dlg", "PVvxrltl26Dlg", "User / Terminal Restrictions", false},
    {"CreateVendorSetUp", "PVvxrltl29Dlg", "PVvxrltl29Dlg", "Vendor Defaults", false},
    {"CreateEndOfDay", "PVvxrltl5Dlg", "PVvxrltl5Dlg", "End Of Day", false},
    {"CreateManifestTransfer", "PVvxrltl5Dlgx", "PVvxrltl5Dlg", "Transfer Manifests to History", false},
    {"CreateStatCategories", "PVltl30Dlg", "PVltl30Dlg", "Customer A/R Statemnt Options", false},
    {"CreateViewInvoices", "PVltl22Dlg", "PVltl22Dlg", "View Invoices", false},
    {"CreateManifest", "PVvxrltl50Dlg", "PVvxrltl50Dlg", "Manifest", false},
    {"CreateManifestHistory", "PVvxrltl52Dlg", "PVvxrltl52Dlg", "Manifest History", false},
    {"CreateCarrierDiscounts", "PVvxrltl32Dlg", "PVvxrltl32Dlg", "Carrier A/P Discount Rating", false},
    {"CreateViewBills", "PVviewbillDlg", "PVviewbillDlg", "Freight Bills", false},
    {"CreateFreightBillPaymentMenu", "PVvxrltl95Dlg", "PVvxrltl95Dlg", "Freight Bill Payments", false},
    {"FBPMenu", "PVvxrltl95Dlg", "PVvxrltl95Dlg", "Freight Bill Payments", false},
    {"CreateFreightBillPayments", "PVvxrltl94Dlg", "PVvxrltl94Dlg", "Freight Bill Payment Authorization",
     false},
    {"CreateYardCheck", "PVyardchkDlg", "PVyardchkDlg", "Tractor/Trailer Yard Check", false},
    {"CreateManifestSearch", "PVvxrltl97Dlg", "PVvxrltl97Dlg", "Manifest Search", false},
    {"CreateZipcodeService", "PVvxrltl98Dlg", "PVvxrltl98Dlg", "Zipcode Service File", false},
    {"CreateNonSrvDays", "PVnonsrvdayDlg", "PVnonsrvdayDlg", "Non Service Days", false},
    {"CreateRNL214", "PVvxrltl80Dlg", "PVvxrltl80Dlg", "214 Messages Received", false},
    {"CreateArchive", "PVvxrtr94ltlDlg", "PVvxrtr94Dlg", "Archive Freight Bills", false},
    {"CreateFBSrch", "SRCHBILL", "PVsrchbillDlg", "Freight Bill Search", false},
    {"x1a", "termserv", "PVtermservDlg", "Terminal to Terminal Service Days", false},
    {"CreateServTypeFile", "PVtermservDlg", "PVvxrltl28Dlg", "Service Types", false},
    {"RPU", "PVrpickupDlg", "PVrpickupDlg", "Repetitive Pickups", false},
    {"CreateUnitFile", "PVvxrltl79Dlg", "PVvxrltl79Dlg", "Units Setup File", false},
    {"CreateAppointments", "PVappmntsDlg", "PVappmntsDlg", "Appointments", false},
    {"CreatePickUps", "PVvxrltl1Dlg", "PVvxrltl1Dlg", "Pick Ups", false},
    {"CreateHistory", "PVvxrltl3Dlg", "PVvxrltl3Dlg", "Pick Up History", false},
    {"CreateNewFreightBills", "PVvxrltl83Dlg", "PVvxrltl83Dlg", "Freight Bills", true},
    {"CreateNewFreightBillsInterLine", "PVvxrltl83Dlga", "PVvxrltl83Dlg", "New Interline Freight Bills",
     true},
    {"__CreateNewFreightBills", "PVvxrltl85Dlg", "PVvxrltl85Dlg", "New Freight Bills", true},
    {"__CreateNewFreightBillsInterLine", "PVvxrltl85Dlga", "PVvxrltl85Dlg", "New Interline Freight Bills",
     true},
    {"CreateArchivedFreightBills", "PVvxrltlh1Dlg", "PVvxrltlh1Dlg", "Archived Freight Bills", true},
    {"CreateQuotes", "VXRLTLQ1", "PVvxrltlq1Dlg", "Quotes", true},
};

TEST_F(Launchers, EachFixedKeyLauncherOpensItsScreenUnderItsKeyAndCaption) {
  for (const Fixed& row : kFixed) {
    SCOPED_TRACE(row.exportName);
    // A new spy for each row means its log holds only this row's screen.
    ltltest::ScreenSpy spy;
    spy.add(row.screen);
    Launcher fn = launcher(row.exportName);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(host), 1);
    ASSERT_EQ(frames().size(), 1u);
    os::Hwnd frame = frames()[0];
    EXPECT_EQ(os::className(frame), row.key);
    EXPECT_EQ(os::windowText(frame), row.title);
    ASSERT_EQ(spy.log.seen.size(), 1u);
    EXPECT_EQ(spy.log.seen[0].className, row.screen);
    // The screen the spy saw is the window that sits in the frame's client area.
    EXPECT_EQ(os::frameClient(frame), spy.log.seen[0].window);
    // Asked again: a screen open once is brought forward; a multi-window screen opens another.
    EXPECT_EQ(fn(host), row.multiWindow ? 1 : 0);
    EXPECT_EQ(frames().size(), row.multiWindow ? 2u : 1u);
    closeAll();
  }
}

TEST_F(Launchers, ANewScreenIsShownFocusedInAFixedFrame) {
  screens.add("PVvxrltl87Dlg");
  ASSERT_EQ(CreateTerminals(host), 1);
  os::Hwnd frame = frames().at(0);
  EXPECT_TRUE(os::isWindowVisible(frame));
  EXPECT_TRUE(os::isDescendant(frame, os::focus()));
  std::uint32_t style = os::windowStyle(frame);
  // The frame can neither be resized nor maximized, but it has a caption.
  EXPECT_EQ(style & (os::style::SizingBorder | os::style::MaximizeBox), 0u);
  EXPECT_NE(style & os::style::Caption, 0u);
  // The screen sits in the frame as a plain child, without a caption of its own.
  os::Hwnd screen = os::frameClient(frame);
  EXPECT_EQ(os::windowStyle(screen) & os::style::Caption, 0u);
  // The factory receives the host as parent, even though the screen ends up inside the frame.
  EXPECT_EQ(screens.log.seen.at(0).parent, host);
  os::Driver w(frame);
  // Typing into control 401 succeeds, so the new screen takes input.
  EXPECT_EQ(w.type(401, "CLE"), os::Status::Ok);
}

TEST_F(Launchers, ASecondCallRestoresTheMinimisedWindowAndBringsItToTheTop) {
  screens.add("PVvxrltl87Dlg").add("PVvxrltl24Dlg");
  ASSERT_EQ(CreateTerminals(host), 1);
  ASSERT_EQ(CreateRouteFile(host), 1);
  os::Hwnd terminals = os::findWindows("PVvxrltl87Dlg").at(0);
  os::minimize(terminals);
  // Route File was opened last, so Terminals is neither on top nor restored before the second
  // call.
  ASSERT_NE(os::topChild(client), terminals);
  EXPECT_EQ(CreateTerminals(host), 0);
  EXPECT_FALSE(os::isMinimized(terminals));
  EXPECT_EQ(os::topChild(client), terminals);
  EXPECT_TRUE(os::isDescendant(terminals, os::focus()));
  EXPECT_EQ(frames().size(), 2u);
}

TEST_F(Launchers, EveryOpenWindowWithTheKeyIsBroughtForward) {
  // Two frames named alike: the walk restores both and does not stop at the first.
  screens.add("PVvxrltl83Dlg");
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  for (os::Hwnd f : frames()) os::minimize(f);
  // A hand-built Plain entry with the key of the two multi-window frames. launch() looks for open
  // frames with that key instead of opening one more.
  ltl::LauncherEntry plain{"CreateNewFreightBills", ltl::LaunchForm::Plain, "PVvxrltl83Dlg", "PVvxrltl83Dlg",
                           "Freight Bills"};
  // Both minimized frames come back, so the walk does not stop at the first match.
  EXPECT_EQ(ltl::launch(plain, host), 0);
  for (os::Hwnd f : frames()) EXPECT_FALSE(os::isMinimized(f));
  EXPECT_EQ(frames().size(), 2u);
}

TEST_F(Launchers, ALauncherCalledFromAnotherScreensFieldFindsTheHost) {
  screens.add("PVvxrltl87Dlg").add("PVvxrltl24Dlg");
  ASSERT_EQ(CreateTerminals(host), 1);
  os::Hwnd field = os::findControl(frames().at(0), 401);
  // A control on another screen works as the host argument; the new screen gets that control as
  // its parent.
  EXPECT_EQ(CreateRouteFile(field), 1);
  EXPECT_EQ(frames().size(), 2u);
  EXPECT_EQ(screens.log.seen.at(1).parent, field);
}

TEST_F(Launchers, AScreenWithoutAFactoryOpensNothingAndSaysNothing) {
  // Each screen is registered with an empty factory.
  for (const char* name : {"PVvxrltl87Dlg", "PVvxrltl70Dlg", "PVvxrltl81Dlg"}) screens.add(name, {});
  EXPECT_EQ(CreateTerminals(host), 0);
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 0);
  EXPECT_EQ(CreateFreight(host), 0);
  EXPECT_TRUE(frames().empty());
  // Nothing opens and no message box is shown.
  EXPECT_TRUE(desk.transcript().empty());
}

TEST_F(Launchers, WithoutAHostFrameNothingOpens) {
  screens.add("PVvxrltl87Dlg");
  os::destroyWindow(host);
  // With the host destroyed and a null handle, the launcher returns 0 and builds no window.
  EXPECT_EQ(CreateTerminals(0), 0);
  EXPECT_TRUE(os::findWindows("PVvxrltl87Dlg").empty());
}

// Cascaded frames sit on multiples of 24. 100 % 24 is 4, so a frame at x 100 can only come from
// the saved position.
TEST_F(Launchers, SavedPositionIsUsedOnlyWhenBothValuesAreAboveZero) {
  screens.add("PVvxrltl87Dlg").add("PVvxrltl83Dlg").add("PVvxrltl50Dlg").add("PVvxrltl1Dlg");
  struct Case {
    std::string ini;
    bool used;
  };
  // 100,50 is off the cascade grid (multiples of 24) that frames without a position take.
  const std::vector<Case> cases = {
      {"[MENUSYSTEM]\nDialogXPos=100\nDialogYPos=50\n", true},
      {"[menusystem]\ndialogxpos=100\ndialogypos=50\n", true},
      {"[MENUSYSTEM]\nDialogXPos=0\nDialogYPos=50\n", false},
      {"[MENUSYSTEM]\nDialogXPos=100\nDialogYPos=0\n", false},
      {"[MENUSYSTEM]\nDialogXPos=-1\nDialogYPos=-1\n", false},
      {"[MENUSYSTEM]\nDialogXPos=100\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    folders.writeLocalIni(c.ini);
    ASSERT_EQ(CreateTerminals(host), 1);
    os::Rect r = rectOf(os::findWindows("PVvxrltl87Dlg").at(0));
    if (c.used) {
      EXPECT_EQ(r.x, 100);
      EXPECT_EQ(r.y, 50);
    } else {
      EXPECT_EQ(r.x % 24, 0);
      EXPECT_EQ(r.y % 24, 0);
    }
    closeAll();
  }
  // Multi-window, argument-keyed and registered screens never take it.
  folders.writeLocalIni("[MENUSYSTEM]\nDialogXPos=100\nDialogYPos=50\n");
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  ASSERT_EQ(CreateViewManifest(host, "M100"), 1);
  ASSERT_EQ(CreatePickUps(host), 1);
  for (os::Hwnd f : frames()) {
    SCOPED_TRACE(os::className(f));
    EXPECT_EQ(rectOf(f).x % 24, 0);
  }
}

TEST_F(Launchers, SmallScreensPlaceNewFramesAtTheTopLeft) {
  screens.add("PVvxrltl87Dlg").add("PVvxrltl24Dlg");
  struct Case {
    os::Size screen;
    bool small;
  };
  // 800x600 counts as small; one more pixel in either dimension does not.
  for (const Case& c : {Case{{800, 600}, true}, Case{{801, 600}, false}, Case{{800, 601}, false},
                        Case{{1280, 1024}, false}}) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    desk.setScreenSize(c.screen);
    // Route File takes the first cascade step, so Terminals could only land at 0,0 through the
    // small-screen rule.
    ASSERT_EQ(CreateRouteFile(host), 1);  // takes a cascade step, so the next frame would not be at 0,0
    ASSERT_EQ(CreateTerminals(host), 1);
    os::Rect r = rectOf(os::findWindows("PVvxrltl87Dlg").at(0));
    EXPECT_EQ(r.x == 0 && r.y == 0, c.small);
    closeAll();
  }
  // A saved position still wins on a small screen: it is applied after.
  desk.setScreenSize({640, 480});
  folders.writeLocalIni("[MENUSYSTEM]\nDialogXPos=100\nDialogYPos=50\n");
  // The saved position is applied after the small-screen placement, so it wins.
  ASSERT_EQ(CreateTerminals(host), 1);
  EXPECT_EQ(rectOf(frames().at(0)).x, 100);
}

TEST_F(Launchers, KeyedLaunchersOpenOneWindowPerKey) {
  screens.add("PVvxrltl70Dlg");
  // The argument becomes the frame key and the screen's keyPreset. A second call with an open key
  // returns 0; a new key opens another frame.
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 1);
  EXPECT_EQ(CreateCustRatingWithCust(host, "BETA"), 1);
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 0);
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(os::className(frames()[0]), "ACME");
  EXPECT_EQ(os::className(frames()[1]), "BETA");
  EXPECT_EQ(screens.log.seen.at(0).keyPreset, "ACME");
  EXPECT_EQ(os::windowText(frames()[0]), "Customer Rating");
}

TEST_F(Launchers, ClassRatingAndUnitRatingOfOneCustomerAreTwoWindows) {
  screens.add("PVvxrltl70Dlg").add("PVvxrltl75Dlg");
  EXPECT_EQ(CreateCustRatingWithCust(host, "ACME"), 1);
  EXPECT_EQ(CreateUnitCustRatingWithCust(host, "ACME"), 1);
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(os::className(frames()[0]), "ACME");
  // "ACME" becomes "CME" for unit rating, so the class and unit rating windows of one customer get
  // different keys.
  EXPECT_EQ(os::className(frames()[1]), "CME");  // the key without its first letter
  EXPECT_EQ(screens.log.seen.at(1).className, "PVvxrltl75Dlg");
  EXPECT_EQ(CreateUnitCustRatingWithCust(host, "ACME"), 0);
}

TEST_F(Launchers, KeyedRatingScreensOpenedFromAMenuAreTwoWindows) {
  screens.add("PVvxrltl70Dlg").add("PVvxrltl75Dlg");
  // Opened from the menu without a customer, each screen is keyed by its own class.
  EXPECT_EQ(CreateCustRating2(host), 1);
  EXPECT_EQ(CreateCustRating3(host), 1);
  EXPECT_EQ(CreateCustRating3(host), 0);
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(os::className(frames()[0]), "PVvxrltl70Dlg");
  EXPECT_EQ(os::className(frames()[1]), "PVvxrltl75Dlg");
  EXPECT_EQ(screens.log.seen.at(1).className, "PVvxrltl75Dlg");
}

TEST_F(Launchers, ReferenceKeyedScreensOpenOncePerCustomer) {
  screens.add("PVvxrltl23Dlg").add("PVltl30Dlg");
  // The reference argument keys the frame and reaches the screen as referencePreset; a second call
  // with it returns 0.
  EXPECT_EQ(CreateCustSetUpWithRef(host, "C100"), 1);
  EXPECT_EQ(CreateCustSetUpWithRef(host, "C100"), 0);
  EXPECT_EQ(CreateStatCategoriesWithRef(host, "C200"), 1);
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(os::className(frames()[0]), "C100");
  EXPECT_EQ(screens.log.seen.at(0).referencePreset, "C100");
  EXPECT_EQ(os::windowText(frames()[1]), "Customer A/R Statemnt Options");
}

TEST_F(Launchers, ManifestViewsAreKeyedByTheirArgumentAndHangOnTheMdiClient) {
  screens.add("PVvxrltl50Dlg").add("PVvxrltl52Dlg");
  EXPECT_EQ(CreateViewManifest(host, "M1"), 1);
  EXPECT_EQ(CreateViewManifest(host, "M2"), 1);
  EXPECT_EQ(CreateViewManifest(host, "M1"), 0);
  EXPECT_EQ(CreateViewManifestHistory(host, "M1H"), 1);
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(os::className(frames()[1]), "M2");
  EXPECT_EQ(os::windowText(frames()[2]), "Manifest History");
  // Manifest views get the MDI client as parent, not the host.
  EXPECT_EQ(screens.log.seen.at(0).parent, client);
}

TEST_F(Launchers, RegisteredScreensAreTheCurrentOfTheirKindUntilTheyClose) {
  screens.add("PVvxrltl1Dlg").add("PVvxrltl3Dlg");
  ASSERT_EQ(CreatePickUps(host), 1);
  ASSERT_EQ(CreateHistory(host), 1);
  // Each registered screen becomes the current one of its kind.
  auto* pickup = ltl::currentScreen(ltl::ScreenKind::Pickup);
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->HWindow(), screens.log.seen.at(0).window);
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::PickupHistory)->HWindow(), screens.log.seen.at(1).window);
  // Closing the pick-up frame clears only the Pickup registration.
  os::Driver(frames().at(0)).close();
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::Pickup), nullptr);
  EXPECT_NE(ltl::currentScreen(ltl::ScreenKind::PickupHistory), nullptr);
}

TEST_F(Launchers, DisplayPickUpKeysThePickupScreenAndAnOlderOneClosingLeavesTheNewerCurrent) {
  screens.add("PVvxrltl1Dlg");
  ASSERT_EQ(DisplayPickUp(host, "P1"), 1);
  ASSERT_EQ(DisplayPickUp(host, "P2"), 1);
  EXPECT_EQ(DisplayPickUp(host, "P1"), 0);
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(os::className(frames()[0]), "P1");
  EXPECT_EQ(os::windowText(frames()[0]), "Pick Ups");
  EXPECT_EQ(screens.log.seen.at(0).keyPreset, "P1");
  // The shared keyPreset is empty again after the calls.
  EXPECT_TRUE(ltl::state().keyPreset.empty());
  os::Hwnd second = screens.log.seen.at(1).window;
  os::Driver(frames()[0]).close();
  ASSERT_NE(ltl::currentScreen(ltl::ScreenKind::Pickup), nullptr);
  // Closing the older P1 frame leaves the newer P2 screen current.
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::Pickup)->HWindow(), second);
}

TEST_F(Launchers, ViewEntriesOpenANewBillWindowNamedByTheRecordNumber) {
  screens.add("PVvxrltl83Dlg").add("PVvxrltl85Dlg");
  EXPECT_EQ(ViewNewFreightBill(host, "1234"), 1);
  // These screens are multi-window, so the same key opens another frame; the key only names it.
  EXPECT_EQ(ViewNewFreightBill(host, "1234"), 1);  // multi-window: the key only names the frame
  EXPECT_EQ(ViewNewerFreightBill(host, "77"), 1);
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(os::className(frames()[0]), "1234");
  EXPECT_EQ(os::windowText(frames()[0]), "Freight Bills");
  EXPECT_EQ(os::windowText(frames()[2]), "New Freight Bills");
  const ltltest::Seen& seen = screens.log.seen.at(2);
  EXPECT_EQ(seen.className, "PVvxrltl85Dlg");
  // The record argument reaches the screen both as viewBillPreset and as keyPreset, with billKind
  // 1.
  EXPECT_EQ(seen.viewBillPreset, "77");
  EXPECT_EQ(seen.keyPreset, "77");
  EXPECT_EQ(seen.billKind, 1);
}

// ---- tabbed screens -----------------------------------------------------------------------------

TEST_F(Launchers, TabbedScreensOpenTwoPagesAndReturnZero) {
  screens.add("PVvxrltl81Dlg").add("PVvxrltl82Dlg");
  // The screen sees billFromRecord as 0, although it was 1 before the call.
  ltl::state().billFromRecord = 1;
  EXPECT_EQ(CreateFreight(host), 0);
  EXPECT_EQ(CreateInterline(host), 0);  // no search: every call opens one more
  ASSERT_EQ(frames().size(), 2u);
  os::Hwnd frame = frames()[0];
  EXPECT_EQ(os::windowText(frame), "Freight Bills");
  EXPECT_EQ(os::windowText(frames()[1]), "Interline Bills");
  EXPECT_TRUE(os::isWindowVisible(frame));
  os::Hwnd tab = os::frameClient(frame);
  ASSERT_EQ(os::kind(tab), os::Kind::Tab);
  ASSERT_EQ(os::tabPageCount(tab), 2);
  EXPECT_EQ(os::tabPageLabel(tab, 0), "&1  Main");
  EXPECT_EQ(os::tabPageLabel(tab, 1), "&2  Misc");
  // Each call builds two pages, so two calls log four screens.
  ASSERT_EQ(screens.log.seen.size(), 4u);
  EXPECT_EQ(screens.log.seen[0].className, "PVvxrltl81Dlg");
  EXPECT_EQ(screens.log.seen[1].className, "PVvxrltl82Dlg");
  EXPECT_EQ(os::tabPageWindow(tab, 1), screens.log.seen[1].window);
  EXPECT_EQ(screens.log.seen[0].billKind, 1);
  EXPECT_EQ(screens.log.seen[0].billFromRecord, 0);
  // A page closing closes the tabbed screen.
  os::destroyScreen(screens.log.seen[1].window);
  EXPECT_FALSE(os::isWindow(frame));
}

TEST_F(Launchers, LowResourcesOpenNoTabbedOrInterlineScreen) {
  screens.add("PVvxrltl81Dlg").add("PVvxrltl82Dlg").add("PVvxrltl85Dlg");
  // The probe returning true means low resources. These launchers then return 1 yet open nothing,
  // and billKind keeps its old value of 7.
  q32::setResourceProbe([] { return true; });
  ltl::state().billKind = 7;
  EXPECT_EQ(CreateFreight2(host), 1);
  EXPECT_EQ(CreateNewerInterline(host), 1);
  EXPECT_EQ(MakeNewerInterlineBill(host, "P1"), 1);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(ltl::state().billKind, 7);
  q32::setResourceProbe([] { return false; });
  // With resources available, the interline screen opens under the key PVvxrltl85Dlga with
  // billKind 2.
  EXPECT_EQ(CreateNewerInterline(host), 1);
  EXPECT_EQ(screens.log.seen.at(0).billKind, 2);
  EXPECT_EQ(os::className(frames().at(0)), "PVvxrltl85Dlga");
}

TEST_F(Launchers, ATabbedScreenThatFailsToBuildSaysUnableToOpen) {
  // The second page's factory throws while the tabbed screen is being built.
  screens.add("PVvxrltl81Dlg").add("PVvxrltl82Dlg", [](os::Hwnd) -> std::unique_ptr<q32::PVDialog> {
    throw std::runtime_error("page broken");
  });
  desk.expectBox("Unable To Open", "Error");
  EXPECT_EQ(CreateFreight(host), 0);
  EXPECT_TRUE(frames().empty());
  // After the "Unable To Open" message, no frame and no tab window are left.
  EXPECT_TRUE(os::findWindows("TabWindow").empty());
}

// ---- failures inside the module -----------------------------------------------------------------

TEST_F(Launchers, AScreenThatThrowsLeavesNoWindowAndNoRegistration) {
  // A factory that throws leaves no frame and no current-screen registration, and its message is
  // kept in lastExportFailure.
  screens.add("PVvxrltl1Dlg", [](os::Hwnd) -> std::unique_ptr<q32::PVDialog> {
    throw std::runtime_error("pickup screen broken");
  });
  EXPECT_EQ(CreatePickUps(host), 0);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::Pickup), nullptr);
  EXPECT_NE(ltl::lastExportFailure().find("pickup screen broken"), std::string::npos);
}

// Builds without error, then throws from setupWindow, so the failure happens during start-up
// rather than in the factory.
class ThrowingSetup : public q32::PVDialog {
 public:
  explicit ThrowingSetup(os::Hwnd parent) : PVDialog(parent, ltltest::spyTemplate()) {}

 protected:
  void setupWindow() override { throw std::runtime_error("start-up failed"); }
};

// A screen whose start-up throws must leave neither a frame nor a registration.
TEST_F(Launchers, AStartUpThatThrowsLeavesNoFrameBehind) {
  screens.add("PVvxrltl1Dlg", [](os::Hwnd parent) -> std::unique_ptr<q32::PVDialog> {
    return std::make_unique<ThrowingSetup>(parent);
  });
  EXPECT_EQ(CreatePickUps(host), 0);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::Pickup), nullptr);
}

}  // namespace
