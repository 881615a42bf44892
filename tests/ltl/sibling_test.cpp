/*
 * Tests the forwarding functions that look up an export of a sibling module by name and call it
 * with the caller's window. Fake exports are registered in-process through FakeModule for as long
 * as it lives. Each fake records its call in g_calls and returns its own number from 11 to 17, so
 * a result can be traced back to its fake. A table of Forwarder rows drives the success and
 * missing-export tests. Further tests cover the library answering for its own names, the silent
 * query form against the screen form, and the user level and name from the user module.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "os/modules.h"
#include "tests/ltl/fixture.h"

namespace {

// What the fake sibling functions were asked.
std::vector<std::string> g_calls;

std::string hex(os::Hwnd h) {
  // Writes the handle as its decimal number. The expected strings are built with the same
  // function, so only the match matters.
  return std::to_string(h);
}

extern "C" int fakeCreateStopFile(os::Hwnd w) {
  g_calls.push_back("CreateStopFile " + hex(w));
  return 11;
}
extern "C" int fakeCreateStopFileWithData(os::Hwnd w, const char* data) {
  g_calls.push_back("CreateStopFileWithData " + hex(w) + " " + data);
  return 12;
}
extern "C" int fakeCreatePoNumSrch(os::Hwnd w) {
  g_calls.push_back("CreatePoNumSrch " + hex(w));
  return 13;
}
extern "C" int fakeCreateFailure(os::Hwnd w) {
  g_calls.push_back("CreateFailure " + hex(w));
  return 14;
}
// An empty last argument leaves a trailing space in the recorded call.
extern "C" int fakeVXRCreateFile(os::Hwnd w, const char* a, const char* b, const char* c) {
  g_calls.push_back("VXRCreateFile " + hex(w) + " " + a + " " + b + " " + c);
  return 15;
}
extern "C" int fakeCreatePayments(os::Hwnd w) {
  g_calls.push_back("CreatePayments " + hex(w));
  return 16;
}
// CreateCustomersInfo passes level 1, as its row in the table expects.
extern "C" int fakeCreateCustomersDisplayLevel(os::Hwnd w, const char* customer, int level) {
  g_calls.push_back("CreateCustomersDisplayLevel " + hex(w) + " " + customer + " " + std::to_string(level));
  return 17;
}
extern "C" int fakeUserLevel() {
  return 7;
}
extern "C" int fakeUserName(char* name) {
  // The copy is bounded by kUserNameSize, so the caller's buffer must be at least that size.
  std::snprintf(name, ltl::sib::kUserNameSize, "%s", "dispatcher");
  return 1;
}

static_assert(std::is_same_v<decltype(fakeCreateStopFile), ltl::sib::CreateStopFileFn>);
static_assert(std::is_same_v<decltype(fakeVXRCreateFile), ltl::sib::VXRCreateFileFn>);
static_assert(
    std::is_same_v<decltype(fakeCreateCustomersDisplayLevel), ltl::sib::CreateCustomersDisplayLevelFn>);

// Pairs an export name with the function's address cast to the generic ProcAddress. The typed
// lookup casts it back.
template <class Fn>
os::ModuleExport fn(const char* name, Fn* f) {
  return {name, reinterpret_cast<os::ProcAddress>(f)};
}

// A sibling module registered in-process for as long as it lives.
class FakeModule {
 public:
  FakeModule(const char* name, std::vector<os::ModuleExport> exports) : name_(name) {
    // EXPECT rather than ASSERT, because a constructor cannot return early. The module error is
    // streamed into the message.
    EXPECT_NE(os::registerModule(name, std::move(exports)), 0) << os::moduleError();
  }
  // Unregistering in the destructor ends the registration with the scope, even after a failed
  // expectation.
  ~FakeModule() { os::unregisterModule(name_); }

 private:
  std::string name_;
};

class Siblings : public ltltest::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    g_calls.clear();
  }
};

struct Forwarder {
  const char* name;
  std::function<int(os::Hwnd)> call;
  const char* module;
  os::ModuleExport fake;
  std::string expectedCall;  // with the window written as "W"
  int expectedResult;
  // Whether a missing export is reported with the "Unknown function call." box or returned
  // silently as 0.
  bool reportsMissing;
};

std::vector<Forwarder> forwarders() {
  // Lambdas fix the extra arguments, so every row is called with the window alone. Some forwarders
  // share one export; for example, CreateTruckStopFile and CreateStopFile both reach
  // CreateStopFile.
  return {
      {"CreateTruckStopFile", CreateTruckStopFile, "Q32TR.DLL", fn("CreateStopFile", fakeCreateStopFile),
       "CreateStopFile W", 11, true},
      {"CreateStopFile", CreateStopFile, "Q32TR.DLL", fn("CreateStopFile", fakeCreateStopFile),
       "CreateStopFile W", 11, true},
      {"CreateTruckStopFileWithData",
       [](os::Hwnd w) { return CreateTruckStopFileWithData(w, "ACME|Main St"); }, "Q32TR.DLL",
       fn("CreateStopFileWithData", fakeCreateStopFileWithData), "CreateStopFileWithData W ACME|Main St", 12,
       true},
      {"CreatePONumberSearch", CreatePONumberSearch, "Q32TR.DLL", fn("CreatePoNumSrch", fakeCreatePoNumSrch),
       "CreatePoNumSrch W", 13, false},
      {"POSearch", POSearch, "Q32TR.DLL", fn("CreatePoNumSrch", fakeCreatePoNumSrch), "CreatePoNumSrch W", 13,
       false},
      {"CreateFailureScreen", CreateFailureScreen, "Q32TR.DLL", fn("CreateFailure", fakeCreateFailure),
       "CreateFailure W", 14, true},
      {"VXRCreateFileLTL", [](os::Hwnd w) { return VXRCreateFileLTL(w, "VXRLTLH9", "VXRLTL81", ""); },
       "Q32TR2.DLL", fn("VXRCreateFile", fakeVXRCreateFile), "VXRCreateFile W VXRLTLH9 VXRLTL81 ", 15, true},
      {"CreateFBPayments", CreateFBPayments, "Q32EDI.DLL", fn("CreatePayments", fakeCreatePayments),
       "CreatePayments W", 16, true},
      {"CreateCustomersInfo", [](os::Hwnd w) { return CreateCustomersInfo(w, "C100"); }, "Q32AR.DLL",
       fn("CreateCustomersDisplayLevel", fakeCreateCustomersDisplayLevel),
       "CreateCustomersDisplayLevel W C100 1", 17, false},
  };
}

TEST_F(Siblings, ForwardersCallTheSiblingFunctionWithTheCallersWindow) {
  for (const Forwarder& f : forwarders()) {
    SCOPED_TRACE(f.name);
    g_calls.clear();
    // Each row's module exists only for its own iteration, so no export leaks into the next row.
    FakeModule module(f.module, {f.fake});
    EXPECT_EQ(f.call(host), f.expectedResult);
    std::string expected = f.expectedCall;
    // Puts the host's handle in place of the "W" placeholder.
    expected.replace(expected.find(" W"), 2, " " + hex(host));
    EXPECT_EQ(g_calls, std::vector<std::string>{expected});
  }
}

TEST_F(Siblings, AMissingFunctionSaysUnknownFunctionCallWhereTheForwarderReportsIt) {
  for (const Forwarder& f : forwarders()) {
    SCOPED_TRACE(f.name);
    desk.clearTranscript();
    // Two passes for each forwarder: no module, then the module without the export. Both must
    // return 0.
    for (bool moduleThere : {false, true}) {
      // Registered without the function, or not registered at all.
      std::unique_ptr<FakeModule> module;
      if (moduleThere) module = std::make_unique<FakeModule>(f.module, std::vector<os::ModuleExport>{});
      if (f.reportsMissing) desk.expectBox("Unknown function call.", "Abort", os::Answer::Ok);
      EXPECT_EQ(f.call(host), 0);
    }
    if (f.reportsMissing) {
      // One box for each pass, the first with the exclamation icon.
      ASSERT_EQ(desk.transcript().size(), 2u);
      EXPECT_EQ(desk.transcript()[0].icon, os::Icon::Exclamation);
    } else {
      EXPECT_TRUE(desk.transcript().empty());
    }
  }
  // No fake was reached in either pass.
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Siblings, TheModuleAnswersForItselfUnderItsSuiteNames) {
  // The library resolves its own exports under each of these names, including the lower-case form,
  // with both lookup forms.
  for (const char* self : {"Q32LTL.DLL", "VXRLTL32.DLL", "vxrltl32.dll", "VXRLTL"}) {
    SCOPED_TRACE(self);
    auto* own = ltl::siblingFunction<ltl::sib::LauncherFn>(host, self, "CreateTransferRecurring");
    EXPECT_EQ(own, &CreateTransferRecurring);
    EXPECT_EQ(ltl::loadedSiblingFunction<ltl::sib::LauncherFn>(host, self, "CreateFreight3"),
              &CreateFreight3);
  }
  // The screen form reports a missing export with a box and returns nullptr.
  desk.expectBox("Unknown function call.", "Abort");
  EXPECT_EQ(ltl::siblingFunction<ltl::sib::LauncherFn>(host, "Q32LTL.DLL", "NoSuchExport"), nullptr);
}

TEST_F(Siblings, TheQueryFormFindsOnlyWhatTheProcessHasAndSaysNothing) {
  // The query form shows no box and returns nullptr until the module is registered.
  EXPECT_EQ(ltl::loadedSiblingFunction<ltl::sib::CreateFailureFn>(host, "Q32TR.DLL", "CreateFailure"),
            nullptr);
  FakeModule module("Q32TR.DLL", {fn("CreateFailure", fakeCreateFailure)});
  EXPECT_EQ(ltl::loadedSiblingFunction<ltl::sib::CreateFailureFn>(host, "Q32TR.DLL", "CreateFailure"),
            &fakeCreateFailure);
  EXPECT_EQ(ltl::loadedSiblingFunction<ltl::sib::CreateFailureFn>(host, "Q32TR.DLL", "Missing"), nullptr);
}

TEST_F(Siblings, TheScreenFormGoesThroughTheHost) {
  // A host that knows no modules: the function is not found even though the process has it.
  os::destroyWindow(host);
  host = os::createHostFrame("Bare host");
  FakeModule module("Q32TR.DLL", {fn("CreateFailure", fakeCreateFailure)});
  desk.expectBox("Unknown function call.", "Abort");
  EXPECT_EQ(CreateFailureScreen(host), 0);
  EXPECT_TRUE(g_calls.empty());
}

// ---- user level and name ------------------------------------------------------------------------

TEST_F(Siblings, UserLevelAndNameComeFromTheUserModule) {
  FakeModule users("VXRCMP32.DLL",
                   {fn("ReturnCurrentUserLevel", fakeUserLevel), fn("ReturnCurrentUserName", fakeUserName)});
  EXPECT_EQ(ltl::VXRGetCurrentUserLevel(host), 7);
  EXPECT_EQ(ltl::VXRGetCurrentUserName(host), "dispatcher");
  char shortBuffer[5];
  // The name is cut to the buffer: five bytes hold "disp" and its terminator.
  ltl::VXRGetCurrentUserName(host, shortBuffer, sizeof shortBuffer);
  EXPECT_STREQ(shortBuffer, "disp");
}

TEST_F(Siblings, UserQuestionsWithoutTheUserModuleOrItsFunctions) {
  // Without the user module, each question shows a box and answers -1 or an empty name.
  desk.expectBox("Cannot Load VXRCMP(32) :: VXRGetCurrentUserLevel", "Tallowmere");
  EXPECT_EQ(ltl::VXRGetCurrentUserLevel(host), -1);
  desk.expectBox("Cannot Load VXRCMP(32) :: VXRGetCurrentUserName", "Tallowmere");
  EXPECT_EQ(ltl::VXRGetCurrentUserName(host), "");

  FakeModule users("VXRCMP32.DLL", {});
  desk.expectBox("Cannot Find ReturnCurrentUserLevel :: VXRGetCurrentUserLevel", "Tallowmere");
  EXPECT_EQ(ltl::VXRGetCurrentUserLevel(host), -1);
  desk.expectBox("Cannot Find ReturnCurrentUserName :: VXRGetCurrentUserName", "Tallowmere");
  // A failed name lookup clears the stale buffer to an empty string.
  char buffer[20] = "stale";
  ltl::VXRGetCurrentUserName(host, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
