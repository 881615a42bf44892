/*
 * Drives the module's exported entry points and checks what the screens they open find in the
 * shared module state. The fixture registers a spy for each screen class name, and each spy
 * records one Seen entry into screens.log when it opens; the tests compare those entries with the
 * call made. Preset entries put their text into a preset in ltl::state(), and the presets must be
 * empty again once the call returns. Further tests cover the one-shot bill transfer slot,
 * Initialize and its view registrations, the module object and report font, the truck stop
 * call-back, and batch exports that run whatever operation is registered under their name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "os/driver.h"
#include "q32015/views.h"
#include "tests/ltl/fixture.h"

namespace {

class Entries : public ltltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Screens named here are opened as spies, so the tests see the state a screen found instead of
    // a real window.
    for (const char* screen : {"PVvxrltl83Dlg", "PVvxrltl85Dlg", "PVvxrltl81Dlg", "PVvxrltl82Dlg",
                               "PVvxrltl70Dlg", "PVvxrltl75Dlg", "PVltl30Dlg", "PVvxrltl23Dlg", "PVltl22Dlg",
                               "PVvxrltl1Dlg", "PVsrchbillDlg", "PVvxrltl5Dlg"})
      screens.add(screen);
  }
  // Checks all five presets, which every entry call must leave empty however it ends.
  static bool allPresetsEmpty() {
    const ltl::ModuleState& s = ltl::state();
    return s.keyPreset.empty() && s.viewBillPreset.empty() && s.newBillPreset.empty() &&
           s.quotePreset.empty() && s.referencePreset.empty();
  }
};

// Entry points that hand a text to the screen they open, which preset the screen finds it in, and
// the bill kind and bill-from-record flag they set.
struct PresetEntry {
  const char* name;
  std::function<int(os::Hwnd, const char*)> call;
  const char* screen;
  // Member pointer selecting which field of Seen must carry the text, e.g. &Seen::quotePreset for
  // CreateFreightBiiFromQuote.
  std::string ltltest::Seen::*preset;
  int billKind;        // -1: left alone
  int billFromRecord;  // -1: left alone
};

// One row per entry. For example, MakeFreightBill must open PVvxrltl81Dlg with the text in
// newBillPreset, bill kind 1 and bill-from-record 0.
const std::vector<PresetEntry> kPresetEntries = {
    {"ViewNewFreightBill", ViewNewFreightBill, "PVvxrltl83Dlg", &ltltest::Seen::viewBillPreset, 1, -1},
    {"ViewNewerFreightBill", ViewNewerFreightBill, "PVvxrltl85Dlg", &ltltest::Seen::viewBillPreset, 1, -1},
    {"MakeFreightBill", MakeFreightBill, "PVvxrltl81Dlg", &ltltest::Seen::newBillPreset, 1, 0},
    {"MakeNewFreightBill", MakeNewFreightBill, "PVvxrltl83Dlg", &ltltest::Seen::newBillPreset, 1, -1},
    {"MakeNewerFreightBill", MakeNewerFreightBill, "PVvxrltl85Dlg", &ltltest::Seen::newBillPreset, 1, -1},
    {"MakeNewInterlineBill", MakeNewInterlineBill, "PVvxrltl83Dlg", &ltltest::Seen::newBillPreset, 2, -1},
    {"MakeNewerInterlineBill", MakeNewerInterlineBill, "PVvxrltl85Dlg", &ltltest::Seen::newBillPreset, 2, -1},
    {"CreateFreightBiiFromQuote", CreateFreightBiiFromQuote, "PVvxrltl85Dlg", &ltltest::Seen::quotePreset, 1,
     1},
    {"CreateCustRatingWithCust", CreateCustRatingWithCust, "PVvxrltl70Dlg", &ltltest::Seen::keyPreset, -1,
     -1},
    {"CreateUnitCustRatingWithCust", CreateUnitCustRatingWithCust, "PVvxrltl75Dlg", &ltltest::Seen::keyPreset,
     -1, -1},
    {"CreateStatCategoriesWithRef", CreateStatCategoriesWithRef, "PVltl30Dlg",
     &ltltest::Seen::referencePreset, -1, -1},
    {"CreateCustSetUpWithRef", CreateCustSetUpWithRef, "PVvxrltl23Dlg", &ltltest::Seen::referencePreset, -1,
     -1},
    {"Display210", Display210, "PVltl22Dlg", &ltltest::Seen::keyPreset, -1, -1},
    {"DisplayPickUp", DisplayPickUp, "PVvxrltl1Dlg", &ltltest::Seen::keyPreset, -1, -1},
};

TEST_F(Entries, APresetIsSeenByTheScreenItOpensAndEmptyAfterTheCall) {
  for (const PresetEntry& e : kPresetEntries) {
    SCOPED_TRACE(e.name);
    screens.log.seen.clear();
    // 9 is not a value that any row sets, so a row with -1 can check that the call left the field
    // at 9.
    ltl::state().billKind = 9;
    ltl::state().billFromRecord = 9;
    e.call(host, "4711");
    // PVvxrltl81Dlg produces two Seen entries; ForwardingEntriesReturnZeroWhateverTheyOpened shows
    // it followed by PVvxrltl82Dlg.
    ASSERT_EQ(screens.log.seen.size(), e.screen == std::string("PVvxrltl81Dlg") ? 2u : 1u);
    const ltltest::Seen& seen = screens.log.seen[0];
    EXPECT_EQ(seen.className, e.screen);
    EXPECT_EQ(seen.*e.preset, "4711");
    EXPECT_EQ(seen.billKind, e.billKind < 0 ? 9 : e.billKind);
    EXPECT_EQ(seen.billFromRecord, e.billFromRecord < 0 ? 9 : e.billFromRecord);
    EXPECT_TRUE(allPresetsEmpty());
    // Frames are destroyed so that the next row starts with none open.
    for (os::Hwnd f : frames()) os::destroyWindow(f);
  }
}

TEST_F(Entries, ATextLongerThanItsPresetOpensNothing) {
  // 49 characters are accepted and 50 are not, for every preset entry in the table.
  const std::string fits(49, '7'), tooLong(50, '7');
  for (const PresetEntry& e : kPresetEntries) {
    SCOPED_TRACE(e.name);
    screens.log.seen.clear();
    // The over-long text returns 0 before any screen opens, and no preset keeps any part of it.
    EXPECT_EQ(e.call(host, tooLong.c_str()), 0);
    EXPECT_TRUE(frames().empty());
    EXPECT_TRUE(screens.log.seen.empty());
    EXPECT_TRUE(allPresetsEmpty());
    e.call(host, fits.c_str());
    ASSERT_FALSE(screens.log.seen.empty());
    EXPECT_EQ(screens.log.seen[0].*e.preset, fits);
    for (os::Hwnd f : frames()) os::destroyWindow(f);
  }
}

TEST_F(Entries, ModeEntriesSetTheirModeForTheScreen) {
  ltl::state().billSearchMode = 1;
  // UD opens its screen with search mode 2, while the module state is back at 1 after the call.
  EXPECT_EQ(UD(host), 1);
  EXPECT_EQ(screens.log.seen.at(0).billSearchMode, 2);
  EXPECT_EQ(ltl::state().billSearchMode, 1);

  // End-of-day mode 1 opens a PVvxrltl5Dlgx frame; CreateEndOfDay2 opens mode 0 with the caption
  // "End Of Day".
  EXPECT_EQ(CreateTransferManifest(host), 1);
  EXPECT_EQ(screens.log.seen.at(1).endOfDayMode, 1);
  EXPECT_EQ(os::className(frames().back()), "PVvxrltl5Dlgx");
  EXPECT_EQ(CreateEndOfDay2(host), 1);
  EXPECT_EQ(screens.log.seen.at(2).endOfDayMode, 0);
  EXPECT_EQ(os::windowText(frames().back()), "End Of Day");
}

TEST_F(Entries, ForwardingEntriesReturnZeroWhateverTheyOpened) {
  ltl::state().billFromRecord = 0;
  EXPECT_EQ(ViewFreightBill(host, "12"), 0);
  EXPECT_EQ(_ViewFreightBill(host, "13"), 0);
  EXPECT_EQ(CreateFreight3(host), 0);
  // Three calls give four Seen entries, because CreateFreight3 opens PVvxrltl81Dlg and then
  // PVvxrltl82Dlg; the two logs from that call share one frame, so there are three frames.
  ASSERT_EQ(screens.log.seen.size(), 4u);
  EXPECT_EQ(screens.log.seen[0].className, "PVvxrltl83Dlg");
  EXPECT_EQ(screens.log.seen[1].className, "PVvxrltl85Dlg");
  // A bill from a pickup line: the tabbed screen in its own form.
  EXPECT_EQ(screens.log.seen[2].className, "PVvxrltl81Dlg");
  EXPECT_EQ(screens.log.seen[3].className, "PVvxrltl82Dlg");
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(os::windowText(frames()[2]), "Freight Bill From Pickup");
}

TEST_F(Entries, FreightBillMenuEntriesSetOrdinaryBills) {
  // billKind is first set to 2 so the test shows that each menu entry sets it back to 1.
  ltl::state().billKind = 2;
  EXPECT_EQ(_CreateNewerFreightBills(host), 1);
  EXPECT_EQ(screens.log.seen.at(0).className, "PVvxrltl85Dlg");
  EXPECT_EQ(screens.log.seen.at(0).billKind, 1);
  ltl::state().billKind = 2;
  EXPECT_EQ(_CreateNewFreightBills(host), 1);
  EXPECT_EQ(screens.log.seen.at(1).className, "PVvxrltl83Dlg");
  EXPECT_EQ(screens.log.seen.at(1).billKind, 1);
}

// ---- the bill transfer slot ---------------------------------------------------------------------

TEST_F(Entries, TheTransferNumberIsHandedOverOnce) {
  // out is filled with junk first, so an empty result can only come from the call itself.
  char out[ltl::kBillTransferSize] = "junk";
  EXPECT_STREQ(SetBillToTransferNumber("PRO123"), "PRO123");
  // Get returns its destination, and the second Get finds the slot empty: each number is handed
  // over once.
  EXPECT_EQ(GetBillToTransferNumber(out), out);
  EXPECT_STREQ(out, "PRO123");
  EXPECT_STREQ(GetBillToTransferNumber(out), "");
  // The text after the leading number lands in the slot just as with SetBillToTransferNumber.
  EXPECT_STREQ(SetBillToTransferNumber2(99, "PRO9"), "PRO9");
  EXPECT_STREQ(GetBillToTransferNumber(out), "PRO9");
}

TEST_F(Entries, ATransferNumberTooLongForTheSlotIsRefusedAndLeavesNoStaleNumber) {
  char out[ltl::kBillTransferSize];
  // 25 characters fit; 26 are refused with an empty result and also clear the earlier number.
  const std::string fits(25, '1'), tooLong(26, '2');
  SetBillToTransferNumber(fits.c_str());
  EXPECT_STREQ(SetBillToTransferNumber(tooLong.c_str()), "");
  EXPECT_STREQ(GetBillToTransferNumber(out), "");
  SetBillToTransferNumber(fits.c_str());
  EXPECT_EQ(std::string(GetBillToTransferNumber(out)), fits);
  // No destination: nothing is handed over, so the number stays for the next asker.
  SetBillToTransferNumber("KEEP");
  // A null destination returns null and leaves the number in the slot.
  EXPECT_EQ(GetBillToTransferNumber(nullptr), nullptr);
  EXPECT_STREQ(GetBillToTransferNumber(out), "KEEP");
}

TEST_F(Entries, InitializeResetsHandOverStateButKeepsBillKindAndModes) {
  ltl::ModuleState& s = ltl::state();
  SetBillToTransferNumber("PRO1");
  s.keyPreset.set("K");
  s.referencePreset.set("R");
  s.billKind = 2;
  s.billFromRecord = 1;
  s.endOfDayMode = 1;
  s.billSearchMode = 2;
  ltltest::SpyLog log;
  auto screen = std::make_unique<ltltest::SpyScreen>(host, "PVvxrltl1Dlg", log);
  ltl::registerScreen(ltl::ScreenKind::Quotes, screen.get());
  int marker = 0;
  // Initialize empties the slot and the presets, drops the registered Quotes screen and sets
  // search mode back to 1. It keeps billKind, billFromRecord and endOfDayMode, and stores the
  // pointer passed in as connectionInstance.
  EXPECT_EQ(Initialize(&marker), 1);
  char out[ltl::kBillTransferSize];
  EXPECT_STREQ(GetBillToTransferNumber(out), "");
  EXPECT_TRUE(allPresetsEmpty());
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::Quotes), nullptr);
  EXPECT_EQ(s.billSearchMode, 1);
  EXPECT_EQ(s.billKind, 2);
  EXPECT_EQ(s.billFromRecord, 1);
  EXPECT_EQ(s.endOfDayMode, 1);
  EXPECT_EQ(s.connectionInstance, reinterpret_cast<std::uintptr_t>(&marker));
}

TEST_F(Entries, InitializeRegistersTheModulesViews) {
  int marker = 0;
  EXPECT_EQ(Initialize(&marker), 1);
  // VXRLTL85 resolves to VXRLTL81; SRCHBILL is registered with an empty table, while VXRLTL86 is
  // not registered at all and gives nullopt.
  EXPECT_EQ(q32::viewTable("ltl", "VXRLTL87"), "VXRLTL87");
  EXPECT_EQ(q32::viewTable("ltl", "VXRLTL85"), "VXRLTL81");
  EXPECT_EQ(q32::viewTable("ltl", "SRCHBILL"), "");
  EXPECT_EQ(q32::viewTable("ltl", "VXRLTL86"), std::nullopt);
  EXPECT_EQ(q32::viewInstance("ltl"), &marker);
}

TEST(ViewDefinitions, ARegistrationWithABadOrRepeatedNameRegistersNothing) {
  int marker = 0;
  ASSERT_EQ(q32::attachViewDefinitions(&marker, "test", {{"V1", "T1"}}), 1);
  // A name repeated within one call, table text with a ";", or an empty module name each make the
  // whole call return 0 and register nothing.
  EXPECT_EQ(q32::attachViewDefinitions(&marker, "test", {{"V2", "T2"}, {"V2", "T3"}}), 0);
  EXPECT_EQ(q32::attachViewDefinitions(&marker, "test", {{"V2", "T2; DROP TABLE T1"}}), 0);
  EXPECT_EQ(q32::attachViewDefinitions(&marker, "", {{"V2", "T2"}}), 0);
  EXPECT_EQ(q32::viewTable("test", "V1"), "T1");  // the earlier registration stands
  EXPECT_EQ(q32::viewTable("test", "V2"), std::nullopt);
  // Detaching removes the module's earlier registrations as well.
  EXPECT_TRUE(q32::detachViewDefinitions("test"));
  EXPECT_EQ(q32::viewTable("test", "V1"), std::nullopt);
}

// Checks what the library load left: a module object for libVXRLTL.so with an instance, and a
// 10-point Courier report font; Terminate then returns 1.
TEST_F(Entries, TheLoadRoutineMadeTheModuleObjectAndTheReportFont) {
  const ltl::ModuleObject* m = ltl::moduleObject();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->instance, 0u);
  EXPECT_EQ(m->file.filename(), "libVXRLTL.so");
  ASSERT_NE(ltl::reportFont(), nullptr);
  EXPECT_EQ(ltl::reportFont()->face, "Courier");
  EXPECT_EQ(ltl::reportFont()->pointSize, 10);
  EXPECT_EQ(Terminate(0), 1);
}

// ---- the stop file call-back --------------------------------------------------------------------

TEST_F(Entries, ANewStopGoesToTheFreightBillScreenThatAskedForIt) {
  FinishCreateTruckStopFileWithData(host, "S100");  // no freight bill screen: nothing happens
  ltltest::SpyLog log;
  // Allocated with new because ownership passes to WindowObject::create through the unique_ptr.
  auto* screen = new ltltest::SpyScreen(host, "PVvxrltl85Dlg", log);
  os::Hwnd w = q32::WindowObject::create(std::unique_ptr<q32::WindowObject>(screen), host);
  ASSERT_NE(w, 0u);
  ltl::registerScreen(ltl::ScreenKind::FreightBill, screen);
  FinishCreateTruckStopFileWithData(host, "S200");
  EXPECT_EQ(log.stops, std::vector<std::string>{"S200"});
  // Destroying the window unregisters the screen, so S300 reaches no one and only S200 is logged.
  os::destroyWindow(w);
  EXPECT_EQ(ltl::currentScreen(ltl::ScreenKind::FreightBill), nullptr);
  FinishCreateTruckStopFileWithData(host, "S300");
  EXPECT_EQ(log.stops.size(), 1u);
}

// ---- batch operations ---------------------------------------------------------------------------

TEST_F(Entries, BatchExportsRunTheOperationTheirSubsystemRegistered) {
  {
    // An operation registered with an empty callable counts as nothing registered, and the export
    // returns 0.
    ltl::ScopedOperation hidden("CreditLimits", {});
    EXPECT_EQ(CreditLimits(host), 0);  // nothing registered: nothing runs
  }
  std::vector<std::pair<os::Hwnd, int>> calls;
  // Each ScopedOperation holds its registration until the end of the test. The callables record
  // the parent and flag they were given and return distinct values, so each call can be traced.
  ltl::ScopedOperation generate("CreateGenerat210s", [&](os::Hwnd parent, int flag) {
    calls.push_back({parent, flag});
    return 5;
  });
  ltl::ScopedOperation dates("SetEDate", [&](os::Hwnd parent, int flag) {
    calls.push_back({parent, 100 + flag});
    return 1;
  });
  // Create_Generat210s passes flag 1, CreateGenerat210s passes on its own 0, and
  // CreateSetEntryDate reaches "SetEDate" with 0, which is recorded as 100.
  EXPECT_EQ(Create_Generat210s(host), 5);
  EXPECT_EQ(CreateGenerat210s(client, 0), 5);
  EXPECT_EQ(CreateSetEntryDate(host), 1);
  std::vector<std::pair<os::Hwnd, int>> expected = {{host, 1}, {client, 0}, {host, 100}};
  EXPECT_EQ(calls, expected);
}

}  // namespace
