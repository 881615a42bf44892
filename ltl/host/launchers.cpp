/*
 * Opens the module's screens as MDI children of the host from one X-macro table, which expands
 * both into the LauncherEntry rows and into one export per window launcher. An export goes through
 * guarded() to launch() by name, which finds the row and runs it. The FormTraits of the row's form
 * decide three things: whether to look for an open window first, which window is the screen's
 * parent, and whether a saved position applies. windowKey reads the shared key and reference
 * presets in state(), so DisplayPickUp sets the key preset before it launches. Tabbed rows go to
 * launchTabbed instead, which builds a two-page tab window.
 */
#include "ltl/host/launchers.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "ltl/host/exports.h"
#include "ltl/host/guard.h"
#include "ltl/host/screens.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/screen.h"
#include "q32015/settings.h"

namespace ltl {

// The launcher table: export, form, window key, screen class, title, current-screen kind.
// Launchers called with a window only:
#define LTL_WINDOW_LAUNCHERS(X)                                                                              \
  X(CreateAssCharge, Plain, "PVvxrltl84Dlg", "PVvxrltl84Dlg", "Assessorial Charges", Count)                  \
  X(CreateTerminals, Plain, "PVvxrltl87Dlg", "PVvxrltl87Dlg", "Terminals", Count)                            \
  X(CreateConfigure, Plain, "PVltl20Dlg", "PVvxrltl20Dlg", "LTL Configure", Count)                           \
  X(CreatePalletCharges, Plain, "PVvxrltl21Dlg", "PVvxrltl21Dlg", "Rates", Count)                            \
  X(CreateRouteFile, Plain, "PVvxrltl24Dlg", "PVvxrltl24Dlg", "Route File", Count)                           \
  X(CreateRecurringMenu, Plain, "PVvxrltl90Dlg", "PVvxrltl90Dlg", "Recurring Menu", Count)                   \
  X(CreateRecurringBills, Plain, "PVvxrltl91Dlg", "PVvxrltl91Dlg", "Recurring Freight Bills", Count)         \
  X(CreateTransferRecurring, Plain, "PVvxrltl92Dlg", "PVvxrltl92Dlg", "Transfer Recurring Freight Bills",    \
    Count)                                                                                                   \
  X(CreatePost, Plain, "PVvxrlt22Dlg", "PVvxrlt22Dlg", "Post Freight Bills", Count)                          \
  X(CreatePostAr, Plain, "PVvxrlt23Dlg", "PVvxrlt23Dlg", "Post To A/R", Count)                               \
  X(CreatePostAp, Plain, "PVvxrlt24Dlg", "PVvxrlt24Dlg", "Post To A/P", Count)                               \
  X(CreateCustSetUp, Plain, "PVvxrltl23Dlg", "PVvxrltl23Dlg", "Customer Defaults", Count)                    \
  X(CreateCustSetUp2, ReferenceKey, nullptr, "PVvxrltl23Dlg", "Customer Defaults", Count)                    \
  X(CreateViewPickUps, Plain, "PVvxrltl25Dlg", "PVvxrltl25Dlg", "View Pick Ups", Count)                      \
  X(CreateListHistory, Plain, "PVvxrltl35Dlg", "PVvxrltl35Dlg", "View Pick Up History", Count)               \
  X(CreateUserTerminals, Plain, "PVvxrltl26Dlg", "PVvxrltl26Dlg", "User / Terminal Restrictions", Count)     \
  X(CreateVendorSetUp, Plain, "PVvxrltl29Dlg", "PVvxrltl29Dlg", "Vendor Defaults", Count)                    \
  X(CreateEndOfDay, Plain, "PVvxrltl5Dlg", "PVvxrltl5Dlg", "End Of Day", Count)                              \
  X(CreateManifestTransfer, Plain, "PVvxrltl5Dlgx", "PVvxrltl5Dlg", "Transfer Manifests to History", Count)  \
  X(CreateStatCategories, Plain, "PVltl30Dlg", "PVltl30Dlg", "Customer A/R Statemnt Options", Count)         \
  X(CreateStatCategories2, ReferenceKey, nullptr, "PVltl30Dlg", "Customer A/R Statemnt Options", Count)      \
  X(CreateViewInvoices, Plain, "PVltl22Dlg", "PVltl22Dlg", "View Invoices", Count)                           \
  X(CreateManifest, Plain, "PVvxrltl50Dlg", "PVvxrltl50Dlg", "Manifest", Count)                              \
  X(CreateManifestHistory, Plain, "PVvxrltl52Dlg", "PVvxrltl52Dlg", "Manifest History", Count)               \
  X(CreateCarrierDiscounts, Plain, "PVvxrltl32Dlg", "PVvxrltl32Dlg", "Carrier A/P Discount Rating", Count)   \
  X(CreateViewBills, Plain, "PVviewbillDlg", "PVviewbillDlg", "Freight Bills", Count)                        \
  X(CreateFreightBillPaymentMenu, Plain, "PVvxrltl95Dlg", "PVvxrltl95Dlg", "Freight Bill Payments", Count)   \
  X(FBPMenu, Plain, "PVvxrltl95Dlg", "PVvxrltl95Dlg", "Freight Bill Payments", Count)                        \
  X(CreateFreightBillPayments, Plain, "PVvxrltl94Dlg", "PVvxrltl94Dlg",                                      \
    "Freight Bill Payment Authorization", Count)                                                             \
  X(CreateYardCheck, Plain, "PVyardchkDlg", "PVyardchkDlg", "Tractor/Trailer Yard Check", Count)             \
  X(CreateManifestSearch, Plain, "PVvxrltl97Dlg", "PVvxrltl97Dlg", "Manifest Search", Count)                 \
  X(CreateZipcodeService, Plain, "PVvxrltl98Dlg", "PVvxrltl98Dlg", "Zipcode Service File", Count)            \
  X(CreateZipcodeService2, KeyPreset, nullptr, "PVvxrltl98Dlg", "Zipcode Service File", Count)               \
  X(CreateNonSrvDays, Plain, "PVnonsrvdayDlg", "PVnonsrvdayDlg", "Non Service Days", Count)                  \
  X(CreateRNL214, Plain, "PVvxrltl80Dlg", "PVvxrltl80Dlg", "214 Messages Received", Count)                   \
  X(CreateArchive, Plain, "PVvxrtr94ltlDlg", "PVvxrtr94Dlg", "Archive Freight Bills", Count)                 \
  X(CreateFBSrch, Plain, "SRCHBILL", "PVsrchbillDlg", "Freight Bill Search", Count)                          \
  X(x1a, Plain, "termserv", "PVtermservDlg", "Terminal to Terminal Service Days", Count)                     \
  X(CreateServTypeFile, Plain, "PVtermservDlg", "PVvxrltl28Dlg", "Service Types", Count)                     \
  X(CreateCustRating2, KeyPreset, nullptr, "PVvxrltl70Dlg", "Customer Rating", Count)                        \
  X(CreateCustRating3, KeyPresetTail, nullptr, "PVvxrltl75Dlg", "Customer Rating", Count)                    \
  X(RPU, Plain, "PVrpickupDlg", "PVrpickupDlg", "Repetitive Pickups", Count)                                 \
  X(CreateUnitFile, Plain, "PVvxrltl79Dlg", "PVvxrltl79Dlg", "Units Setup File", Count)                      \
  X(CreateAppointments, Plain, "PVappmntsDlg", "PVappmntsDlg", "Appointments", Count)                        \
  X(CreatePickUps, Registered, "PVvxrltl1Dlg", "PVvxrltl1Dlg", "Pick Ups", Pickup)                           \
  X(CreateHistory, Registered, "PVvxrltl3Dlg", "PVvxrltl3Dlg", "Pick Up History", PickupHistory)             \
  X(CreateNewFreightBills, Multi, "PVvxrltl83Dlg", "PVvxrltl83Dlg", "Freight Bills", Count)                  \
  X(CreateNewFreightBills2, MultiKeyPreset, nullptr, "PVvxrltl83Dlg", "Freight Bills", Count)                \
  X(CreateNewFreightBillsInterLine, Multi, "PVvxrltl83Dlga", "PVvxrltl83Dlg", "New Interline Freight Bills", \
    Count)                                                                                                   \
  X(__CreateNewFreightBills, Multi, "PVvxrltl85Dlg", "PVvxrltl85Dlg", "New Freight Bills", Count)            \
  X(__CreateNewFreightBills2, MultiKeyPreset, nullptr, "PVvxrltl85Dlg", "New Freight Bills", Count)          \
  X(CreateNewerFreightBills2, MultiKeyPreset, nullptr, "PVvxrltl85Dlg", "Freight Bills", Count)              \
  X(__CreateNewFreightBillsInterLine, Multi, "PVvxrltl85Dlga", "PVvxrltl85Dlg",                              \
    "New Interline Freight Bills", Count)                                                                    \
  X(CreateArchivedFreightBills, Multi, "PVvxrltlh1Dlg", "PVvxrltlh1Dlg", "Archived Freight Bills", Count)    \
  X(CreateQuotes, Multi, "VXRLTLQ1", "PVvxrltlq1Dlg", "Quotes", Count)                                       \
  X(CreateFreight, Tabbed, nullptr, "PVvxrltl81Dlg", "Freight Bills", Count)                                 \
  X(CreateInterline, Tabbed, nullptr, "PVvxrltl81Dlg", "Interline Bills", Count)                             \
  X(CreateFreight2, Tabbed, nullptr, "PVvxrltl81Dlg", "Transfer Recurring Bills", Count)

// Launchers called with a window and the window key.
#define LTL_KEY_LAUNCHERS(X)                                                                     \
  X(CreateViewManifest, ArgumentKey, nullptr, "PVvxrltl50Dlg", "Manifest", Count)                \
  X(CreateViewManifestHistory, ArgumentKey, nullptr, "PVvxrltl52Dlg", "Manifest History", Count) \
  X(DisplayPickUp, RegisteredArgumentKey, nullptr, "PVvxrltl1Dlg", "Pick Ups", Pickup)

// Turns one table row into a LauncherEntry, stringifying the export name so that the row and the
// generated export share it. The trailing comma lets the rows of both lists follow one another in
// a single braced list. The kind column fills registerAs, where Count means the screen becomes no
// current screen.
#define LTL_LAUNCHER_ROW(name, form, key, screen, title, kind) \
  LauncherEntry{#name, LaunchForm::form, key, screen, title, ScreenKind::kind},

// Built once, on the first call, with the window launchers first and then the key launchers;
// entries point at string literals, so the pointers stay valid for the life of the program.
const std::vector<LauncherEntry>& launcherTable() {
  static const std::vector<LauncherEntry> table = {LTL_WINDOW_LAUNCHERS(LTL_LAUNCHER_ROW)
                                                       LTL_KEY_LAUNCHERS(LTL_LAUNCHER_ROW)};
  return table;
}

// Linear search comparing the name with each row's exportName; the first matching row wins, and an
// unknown name gives null, which launch(name, ...) turns into 0.
const LauncherEntry* findLauncher(std::string_view exportName) {
  for (const auto& e : launcherTable())
    if (exportName == e.exportName) return &e;
  return nullptr;
}

namespace {

// Three flags that depend only on a row's form; launch() reads them to choose its steps.
struct FormTraits {
  bool search;         // look for an open window with the key first
  bool savedPosition;  // "DialogXPos"/"DialogYPos" of vxrlocal.ini
  bool parentClient;   // the screen's parent is the MDI client rather than the caller's window
};

// For example, Multi gives no search, so every call makes a new frame, while ArgumentKey searches
// and parents the screen to the MDI client.
FormTraits traits(LaunchForm form) {
  switch (form) {
    case LaunchForm::Plain:
    case LaunchForm::KeyPreset:
    case LaunchForm::KeyPresetTail:
    case LaunchForm::ReferenceKey:
      return {true, true, false};
    case LaunchForm::Multi:
    case LaunchForm::MultiKeyPreset:
      return {false, false, false};
    case LaunchForm::ArgumentKey:
      return {true, false, true};
    case LaunchForm::Registered:
    case LaunchForm::RegisteredArgumentKey:
      return {true, false, false};
    case LaunchForm::Tabbed:
      return {false, true, false};
  }
  return {};
}

// The key serves twice: launch() searches open MDI children with it and then gives it to the new
// frame as its window class name. Example for KeyPresetTail: a preset of "A123" gives "123", and
// an empty preset gives the class name "PVvxrltl75Dlg".
std::string windowKey(const LauncherEntry& e, std::string_view keyArgument) {
  switch (e.form) {
    case LaunchForm::MultiKeyPreset:
      // Taken as it stands, even when empty; these forms never search, so the key only names the
      // frame.
      return std::string(state().keyPreset.view());
    // Opened from a menu, with no key: the screen's class name, so that the class-rate and the
    // unit-rate screens (both keyed) do not take each other for the same window.
    case LaunchForm::KeyPreset:
      return state().keyPreset.empty() ? e.screen : std::string(state().keyPreset.view());
    case LaunchForm::KeyPresetTail: {
      std::string_view k = state().keyPreset.view();
      return k.empty() ? e.screen : std::string(k.substr(1));
    }
    // There is no fallback here: an empty reference preset gives an empty key.
    case LaunchForm::ReferenceKey:
      return std::string(state().referencePreset.view());
    case LaunchForm::ArgumentKey:
    case LaunchForm::RegisteredArgumentKey:
      return std::string(keyArgument);
    // Plain, Multi, Registered and Tabbed rows use the fixed key, or an empty one when the row has
    // none.
    default:
      return e.key ? e.key : "";
  }
}

// Where a new frame goes: at 0,0 on a small screen; at the saved position when there is one.
void place(os::Hwnd frame, bool savedPosition) {
  // Both dimensions must be under 801 by 601, so an 800x600 screen moves the frame to 0,0. A saved
  // position read next still overrides that: a stored 100,50 wins on the same screen.
  os::Size screen = os::desktop().screenSize();
  if (screen.width < 801 && screen.height < 601) os::moveTo(frame, 0, 0);
  if (!savedPosition) return;
  if (auto at = q32::settings::dialogPosition()) os::moveTo(frame, at->x, at->y);
}

// Sets the caption, then shows the frame, which launch() created without the visible style, and
// only then gives it focus.
void showAndFocus(os::Hwnd frame, const char* title) {
  os::setWindowText(frame, title);
  os::showWindow(frame, true);
  os::setFocus(frame);
}

// Null when no factory is registered for the class name. A factory may itself return null, so
// callers test the result rather than the lookup.
std::unique_ptr<q32::PVDialog> build(const char* screen, os::Hwnd parent) {
  const ScreenFactory* factory = findScreenFactory(screen);
  return factory ? (*factory)(parent) : nullptr;
}

int launchTabbed(const LauncherEntry& e, os::Hwnd parent) {
  // Low resources end the call with 1 and no window, both before and after the host frame is
  // looked up.
  if (q32::VXRCheckResources()) return 1;
  os::Hwnd client = os::mdiClient(hostFrameFor(parent));
  if (q32::VXRCheckResources()) return 1;
  // These bill settings in the shared state change before the checks below, so they stay changed
  // even when the call returns 0.
  state().billKind = 1;
  state().billFromRecord = 0;
  // Both page factories are checked first, so no tab window is started for a screen that cannot be
  // completed.
  if (!client || !findScreenFactory(e.screen) || !findScreenFactory(kTabbedSecondPage)) return 0;
  try {
    auto tab = std::make_unique<q32::Tbacktab>(parent);
    // Kept because ownership of the tab moves into the frame below; the pointer is used to show
    // the tab's window once the frame exists.
    auto* tabObject = tab.get();
    // Both pages take the caller's window as their parent, unlike the frame, which goes on the MDI
    // client.
    auto main = build(e.screen, parent);
    auto misc = build(kTabbedSecondPage, parent);
    if (!main || !misc) throw std::runtime_error("a page could not be built");
    tab->addPage(std::move(main), "&1  Main");
    tab->addPage(std::move(misc), "&2  Misc");
    auto frame = std::make_unique<q32::PVmdiwinDlg>(client, e.title, std::move(tab));
    os::Hwnd f = q32::WindowObject::create(std::move(frame));
    if (!f) throw std::runtime_error("the window could not be made");
    os::showWindow(tabObject->HWindow(), true);
    os::setWindowText(f, e.title);
    place(f, true);
    showAndFocus(f, e.title);
    // On success this returns 0, not 1, as the header states for tabbed screens.
    return 0;
  } catch (...) {
    os::messageBox(parent, "Unable To Open", "Error");
    return 0;
  }
}

}  // namespace

os::Hwnd hostFrameFor(os::Hwnd window) {
  // A window that is not valid, including 0, goes straight to the main frame.
  if (os::isWindow(window)) {
    os::Hwnd top = os::topLevel(window);
    if (os::mdiClient(top)) return top;
  }
  return os::mainFrame();
}

int launch(const LauncherEntry& e, os::Hwnd parent, std::string_view keyArgument) {
  // Tabbed rows leave here, before the traits and the key are worked out.
  if (e.form == LaunchForm::Tabbed) return launchTabbed(e, parent);
  FormTraits t = traits(e.form);
  os::Hwnd client = os::mdiClient(hostFrameFor(parent));
  // Without an MDI client there is nowhere to put the frame, so the call returns 0 and shows
  // nothing.
  if (!client) return 0;
  std::string key = windowKey(e, keyArgument);
  // A positive count means a window with this key was found and brought forward, and the call
  // returns 0. Multi forms skip the search, so each call opens another frame.
  if (t.search && os::mdiBringForward(client, key) > 0) return 0;

  // Only the ArgumentKey form builds the screen on the MDI client; the others use the caller's
  // window.
  auto screen = build(e.screen, t.parentClient ? client : parent);
  if (!screen) return 0;
  screen->Attr.Style = 0;
  // The screen is registered before the frame is made, through a pointer to the object the frame
  // will own. Only the pickup and pickup history rows carry a kind other than Count.
  if (e.registerAs != ScreenKind::Count) registerScreen(e.registerAs, screen.get());
  auto frame = std::make_unique<q32::PVmdiwinDlg>(client, e.title, std::move(screen));
  // The frame starts hidden, with no sizing border and no maximize box, so place() moves it before
  // showAndFocus makes it visible.
  frame->clearStyle(os::style::Visible | os::style::SizingBorder | os::style::MaximizeBox);
  // The frame gets the same key string the search above is given.
  frame->setWindowClassName(key);
  os::Hwnd f = q32::WindowObject::create(std::move(frame));
  if (!f) return 0;
  place(f, t.savedPosition);
  showAndFocus(f, e.title);
  return 1;
}

// Exports launch by their own name; a name with no table row returns 0.
int launch(std::string_view exportName, os::Hwnd parent, std::string_view keyArgument) {
  const LauncherEntry* e = findLauncher(exportName);
  return e ? launch(*e, parent, keyArgument) : 0;
}

}  // namespace ltl

// ---- the exports ----------------------------------------------------------------------------------

#define LTL_DEFINE_WINDOW_LAUNCHER(name, form, key, screen, title, kind)       \
  LTL_EXPORT int name(os::Hwnd parent) {                                       \
    return ltl::guarded(#name, 0, [&] { return ltl::launch(#name, parent); }); \
  }
// Defines one export per window-launcher row, taking only the parent. The row's other columns are
// unused here because launch() finds the row again by name. The key launchers take a second
// argument and are written out below.
LTL_WINDOW_LAUNCHERS(LTL_DEFINE_WINDOW_LAUNCHER)

LTL_EXPORT int CreateViewManifest(os::Hwnd parent, const char* manifestKey) {
  // A null manifest key is passed as an empty key, which becomes the window key of the ArgumentKey
  // form.
  return ltl::guarded("CreateViewManifest", 0, [&] {
    return ltl::launch("CreateViewManifest", parent, manifestKey ? manifestKey : "");
  });
}

LTL_EXPORT int CreateViewManifestHistory(os::Hwnd parent, const char* manifestKey) {
  return ltl::guarded("CreateViewManifestHistory", 0, [&] {
    return ltl::launch("CreateViewManifestHistory", parent, manifestKey ? manifestKey : "");
  });
}

LTL_EXPORT int DisplayPickUp(os::Hwnd parent, const char* pickupKey) {
  return ltl::guarded("DisplayPickUp", 0, [&] {
    // The pickup screen reads its key from the key preset during its start-up.
    return ltl::withPreset(ltl::state().keyPreset, pickupKey, [&] {
      // The key is read back from the preset rather than from pickupKey, so the window searched
      // for and named carries exactly the key the screen will read.
      return ltl::launch("DisplayPickUp", parent, ltl::state().keyPreset.view());
    });
  });
}
