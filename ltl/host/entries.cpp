// Entry points that set module-wide state before opening a screen, the positioned entry points and
// the hand-over exports between modules.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "ltl/host/config.h"
#include "ltl/host/exports.h"
#include "ltl/host/guard.h"
#include "ltl/host/launchers.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "q32015/connection.h"
#include "q32015/screen.h"

namespace ltl {
namespace {

// Opens a screen by its launcher name.
int openScreen(const char* launcher, os::Hwnd parent) {
  return launch(launcher, parent);
}

// The view entry points hand the record number over in two presets; both are emptied afterwards
// so that no later screen starts on a stale record.
int viewBill(os::Hwnd parent, const char* recno, const char* launcher) {
  // A null record number counts as empty text.
  std::string_view text = recno ? recno : "";
  ModuleState& s = state();
  // A text of kSize characters or more is refused before either preset is touched. If keyPreset
  // refuses after viewBillPreset has taken the text, viewBillPreset is cleared so no half-set
  // hand-over remains.
  if (text.size() >= decltype(s.keyPreset)::kSize || !s.viewBillPreset.set(text) || !s.keyPreset.set(text)) {
    s.viewBillPreset.clear();
    return 0;
  }
  // Set before opening, as every non-interline bill entry in this file does.
  s.billKind = 1;
  int r = openScreen(launcher, parent);
  s.viewBillPreset.clear();
  s.keyPreset.clear();
  return r;
}

int makeBill(os::Hwnd parent, const char* proNumber, const char* launcher, bool ordinary) {
  // withPreset places the pro number in newBillPreset around the call. Every caller here passes
  // ordinary as true.
  return withPreset(state().newBillPreset, proNumber, [&] {
    if (ordinary) state().billKind = 1;
    return openScreen(launcher, parent);
  });
}

int interline(os::Hwnd parent, const char* launcher) {
  // A nonzero resource check returns 1 without touching billKind or opening anything.
  if (q32::VXRCheckResources()) return 1;
  // billKind 2 is used only by the interline entries here; the other bill entries use 1.
  state().billKind = 2;
  return openScreen(launcher, parent);
}

int fromRecord(os::Hwnd parent, const char* launcher) {
  state().billKind = 1;
  // Sets billFromRecord as well as billKind. CreateFreightBiiFromQuote combines this with the
  // quote record number in quotePreset.
  state().billFromRecord = 1;
  return openScreen(launcher, parent);
}

// A record number typed as text: the whole text must be a number.
bool parseRecno(const char* text, double& recno) {
  // Null and empty texts are refused.
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  recno = std::strtod(text, &end);
  while (end && (*end == ' ')) ++end;
  // strtod skips leading blanks and the loop above skips trailing ones, so "123 " is accepted.
  // Anything else after the number, as in "12x", or a range error in errno is refused.
  return errno == 0 && end && *end == '\0';
}

}  // namespace
}  // namespace ltl

using ltl::guarded;
using ltl::state;
using ltl::withPreset;

// ---- preset and mode entry points ---------------------------------------------------------------

LTL_EXPORT int _CreateNewFreightBills(os::Hwnd parent) {
  // guarded runs the body and answers its failure value, 0 here, if anything unexpected is thrown.
  return guarded("_CreateNewFreightBills", 0, [&] {
    state().billKind = 1;
    return ltl::openScreen("CreateNewFreightBills", parent);
  });
}

LTL_EXPORT int _CreateNewerFreightBills(os::Hwnd parent) {
  // The Newer exports open the launchers with two leading underscores; the plain exports open the
  // launchers without them.
  return guarded("_CreateNewerFreightBills", 0, [&] {
    state().billKind = 1;
    return ltl::openScreen("__CreateNewFreightBills", parent);
  });
}

LTL_EXPORT int ViewNewFreightBill(os::Hwnd parent, const char* billRecno) {
  return guarded("ViewNewFreightBill", 0,
                 [&] { return ltl::viewBill(parent, billRecno, "CreateNewFreightBills2"); });
}

LTL_EXPORT int ViewNewerFreightBill(os::Hwnd parent, const char* billRecno) {
  return guarded("ViewNewerFreightBill", 0,
                 [&] { return ltl::viewBill(parent, billRecno, "__CreateNewFreightBills2"); });
}

LTL_EXPORT int ViewFreightBill(os::Hwnd parent, const char* billRecno) {
  // Unlike ViewNewFreightBill, this drops the screen's result and always answers 0.
  return guarded("ViewFreightBill", 0, [&] {
    ltl::viewBill(parent, billRecno, "CreateNewFreightBills2");
    return 0;
  });
}

LTL_EXPORT int _ViewFreightBill(os::Hwnd parent, const char* billRecno) {
  return guarded("_ViewFreightBill", 0, [&] {
    ltl::viewBill(parent, billRecno, "__CreateNewFreightBills2");
    return 0;
  });
}

LTL_EXPORT int MakeFreightBill(os::Hwnd parent, const char* proNumber) {
  // MakeFreightBill, MakeNewFreightBill and MakeNewerFreightBill differ only in the launcher they
  // open.
  return guarded("MakeFreightBill", 0,
                 [&] { return ltl::makeBill(parent, proNumber, "CreateFreight", true); });
}

LTL_EXPORT int MakeNewFreightBill(os::Hwnd parent, const char* proNumber) {
  return guarded("MakeNewFreightBill", 0,
                 [&] { return ltl::makeBill(parent, proNumber, "CreateNewFreightBills", true); });
}

LTL_EXPORT int MakeNewerFreightBill(os::Hwnd parent, const char* proNumber) {
  return guarded("MakeNewerFreightBill", 0,
                 [&] { return ltl::makeBill(parent, proNumber, "__CreateNewFreightBills", true); });
}

LTL_EXPORT int MakeNewInterlineBill(os::Hwnd parent, const char* proNumber) {
  return guarded("MakeNewInterlineBill", 0, [&] {
    // The pro number is placed in newBillPreset before interline runs its resource check.
    return withPreset(state().newBillPreset, proNumber,
                      [&] { return ltl::interline(parent, "CreateNewFreightBillsInterLine"); });
  });
}

LTL_EXPORT int MakeNewerInterlineBill(os::Hwnd parent, const char* proNumber) {
  return guarded("MakeNewerInterlineBill", 0, [&] {
    return withPreset(state().newBillPreset, proNumber,
                      [&] { return ltl::interline(parent, "__CreateNewFreightBillsInterLine"); });
  });
}

LTL_EXPORT int CreateNewInterline(os::Hwnd parent) {
  // Same as MakeNewInterlineBill, but without setting newBillPreset.
  return guarded("CreateNewInterline", 0,
                 [&] { return ltl::interline(parent, "CreateNewFreightBillsInterLine"); });
}

LTL_EXPORT int CreateNewerInterline(os::Hwnd parent) {
  return guarded("CreateNewerInterline", 0,
                 [&] { return ltl::interline(parent, "__CreateNewFreightBillsInterLine"); });
}

LTL_EXPORT int CreateNewFreight3(os::Hwnd parent) {
  return guarded("CreateNewFreight3", 0, [&] { return ltl::fromRecord(parent, "CreateNewFreightBills"); });
}

LTL_EXPORT int CreateNewerFreight3(os::Hwnd parent) {
  return guarded("CreateNewerFreight3", 0,
                 [&] { return ltl::fromRecord(parent, "__CreateNewFreightBills"); });
}

// The tabbed first-generation screen in its "Freight Bill From Pickup" form: it takes the pickup
// line from the bill transfer slot.
LTL_EXPORT int CreateFreight3(os::Hwnd parent) {
  return guarded("CreateFreight3", 0, [&] {
    // Built once on the first call. It launches the tabbed form under the title given here,
    // ignores the launch result and answers 0.
    static const ltl::LauncherEntry fromPickup{"CreateFreight3", ltl::LaunchForm::Tabbed, nullptr,
                                               "PVvxrltl81Dlg", "Freight Bill From Pickup"};
    ltl::launch(fromPickup, parent);
    return 0;
  });
}

LTL_EXPORT int CreateFreightBiiFromQuote(os::Hwnd parent, const char* quoteRecno) {
  return guarded("CreateFreightBiiFromQuote", 0, [&] {
    // The quote's record number goes to quotePreset, then the newer bill screen opens through
    // fromRecord.
    return withPreset(state().quotePreset, quoteRecno,
                      [&] { return ltl::fromRecord(parent, "__CreateNewFreightBills"); });
  });
}

LTL_EXPORT int CreateCustRatingWithCust(os::Hwnd parent, const char* customer) {
  return guarded("CreateCustRatingWithCust", 0, [&] {
    // Customer ratings take the customer through keyPreset, and the two rating exports differ only
    // in launcher. The statistics-category and customer-setup exports below do the same with
    // referencePreset.
    return withPreset(state().keyPreset, customer,
                      [&] { return ltl::openScreen("CreateCustRating2", parent); });
  });
}

LTL_EXPORT int CreateUnitCustRatingWithCust(os::Hwnd parent, const char* customer) {
  return guarded("CreateUnitCustRatingWithCust", 0, [&] {
    return withPreset(state().keyPreset, customer,
                      [&] { return ltl::openScreen("CreateCustRating3", parent); });
  });
}

LTL_EXPORT int CreateStatCategoriesWithRef(os::Hwnd parent, const char* customer) {
  return guarded("CreateStatCategoriesWithRef", 0, [&] {
    return withPreset(state().referencePreset, customer,
                      [&] { return ltl::openScreen("CreateStatCategories2", parent); });
  });
}

LTL_EXPORT int CreateCustSetUpWithRef(os::Hwnd parent, const char* customer) {
  return guarded("CreateCustSetUpWithRef", 0, [&] {
    return withPreset(state().referencePreset, customer,
                      [&] { return ltl::openScreen("CreateCustSetUp2", parent); });
  });
}

LTL_EXPORT int Display210(os::Hwnd parent, const char* key) {
  return guarded("Display210", 0, [&] {
    return withPreset(state().keyPreset, key, [&] { return ltl::openScreen("CreateViewInvoices", parent); });
  });
}

LTL_EXPORT int UD(os::Hwnd parent) {
  return guarded("UD", 0, [&] {
    // billSearchMode is 2 only while this search screen is open and returns to 1 on a normal
    // return or an exception. The rethrow lets guarded answer 0.
    state().billSearchMode = 2;
    int r = 0;
    try {
      r = ltl::openScreen("CreateFBSrch", parent);
    } catch (...) {
      state().billSearchMode = 1;
      throw;
    }
    state().billSearchMode = 1;
    return r;
  });
}

LTL_EXPORT int CreateEndOfDay2(os::Hwnd parent) {
  return guarded("CreateEndOfDay2", 0, [&] {
    // End of day opens with endOfDayMode 0; the manifest transfer below opens with 1.
    state().endOfDayMode = 0;
    return ltl::openScreen("CreateEndOfDay", parent);
  });
}

LTL_EXPORT int CreateTransferManifest(os::Hwnd parent) {
  return guarded("CreateTransferManifest", 0, [&] {
    state().endOfDayMode = 1;
    return ltl::openScreen("CreateManifestTransfer", parent);
  });
}

// This and the following exports forward to other exports under different names.
// Create_Generat210s passes 1 as the interactive argument.
LTL_EXPORT int CreateSetEntryDate(os::Hwnd parent) {
  return SetEDate(parent);
}

LTL_EXPORT int Create_Generat210s(os::Hwnd parent) {
  return CreateGenerat210s(parent, 1);
}

LTL_EXPORT int POSearch(os::Hwnd parent) {
  return CreatePONumberSearch(parent);
}

LTL_EXPORT int CreateStopFile(os::Hwnd parent) {
  return CreateTruckStopFile(parent);
}

// ---- positioned entry points --------------------------------------------------------------------

LTL_EXPORT void ViewPickUps(os::Hwnd parent, const char* pickupRecno) {
  ltl::guardedVoid("ViewPickUps", [&] {
    double recno = 0;
    // An unreadable record number opens nothing.
    if (!ltl::parseRecno(pickupRecno, recno)) return;
    VXRSConnection c(ltl::connectionInstance());
    // The record number is bound as a double and looked up in the open pickup file VXRLTL1.
    bool open = c.ExecSQL(q32::Sql("SELECT * FROM VXRLTL1 WHERE RECNO = ?").bind(recno)) && c.FetchNext();
    // A pickup no longer in the open file has moved to history.
    ltl::ScreenKind kind = open ? ltl::ScreenKind::Pickup : ltl::ScreenKind::PickupHistory;
    ltl::openScreen(open ? "CreatePickUps" : "CreateHistory", parent);
    // After the screen opens, it is positioned on the record only if the current screen is of the
    // expected kind; otherwise it stays as it opened.
    if (auto* screen = ltl::currentScreenAs<ltl::RecordScreen>(kind)) screen->showRecord(recno);
  });
}

// ---- hand-over between modules ------------------------------------------------------------------

namespace {
const char* setTransfer(const char* number) {
  // A number that does not fit is refused; the slot is emptied rather than left holding an older
  // number that the next freight bill screen would take for this one.
  if (!state().billTransferSlot.set(number ? number : "")) state().billTransferSlot.clear();
  // Answers the slot's text: the new number, or empty text when it was refused.
  return state().billTransferSlot.c_str();
}
}  // namespace

LTL_EXPORT const char* SetBillToTransferNumber(const char* number) {
  // If something unexpected is thrown, the caller still gets the slot's current text.
  return guarded("SetBillToTransferNumber", state().billTransferSlot.c_str(),
                 [&] { return setTransfer(number); });
}

// The int argument is ignored; otherwise this is the same as SetBillToTransferNumber.
LTL_EXPORT const char* SetBillToTransferNumber2(int, const char* number) {
  return guarded("SetBillToTransferNumber2", state().billTransferSlot.c_str(),
                 [&] { return setTransfer(number); });
}

LTL_EXPORT char* GetBillToTransferNumber(char* destination) {
  // Not guarded. A null destination returns null and leaves the slot alone.
  if (!destination) return nullptr;
  auto& slot = state().billTransferSlot;
  std::string_view v = slot.view();  // always shorter than the destination's 26 bytes
  v.copy(destination, v.size());
  destination[v.size()] = '\0';
  // Reading empties the slot, so the number is handed over once and a second call copies empty
  // text.
  slot.clear();
  return destination;
}

LTL_EXPORT void FinishCreateTruckStopFileWithData(os::Hwnd, const char* stopReference) {
  ltl::guardedVoid("FinishCreateTruckStopFileWithData", [&] {
    // A FreightBill screen is tried first, then a FreightBillEarlier one. With neither current
    // nothing happens, and a null reference is passed on as empty text.
    auto* screen = ltl::currentScreenAs<ltl::StopFileClient>(ltl::ScreenKind::FreightBill);
    if (!screen) screen = ltl::currentScreenAs<ltl::StopFileClient>(ltl::ScreenKind::FreightBillEarlier);
    if (screen) screen->stopFileCreated(stopReference ? stopReference : "");
  });
}
