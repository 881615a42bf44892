// Every sibling library loads by its suite file name and answers to every function the LTL module
// calls in it; what each is asked lands in the call log and the log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "ltl/platform/siblings.h"
#include "siblings/common/support.h"
#include "tests/siblings/fixture.h"

namespace {

namespace fs = std::filesystem;
using sibtest::fn;

// One sibling library: the suite file name it is loaded by, the file actually loaded, and the
// functions the LTL module calls in it.
struct ModuleExports {
  const char* module;
  const char* library;
  std::vector<const char*> functions;
};

// The second column is checked against the loaded file's name, so a suite name mapping to the
// wrong library fails.
const std::vector<ModuleExports> kExports = {
    {ltl::sib::kTrucking,
     "libQ32TR.so",
     {"CreateStopFile", "CreateStopFileWithData", "CreatePoNumSrch", "CreateFailure", "ShowCreditScreen",
      "UpdateTripSheetTransferStatus", "GetWebTransferSetting", "GenerateLTL210SetWriteHeader",
      "GenerateLTL210", "SetWebTransferSetting"}},
    {ltl::sib::kTrucking2,
     "libQ32TR2.so",
     {"UpdateCustRate", "UpdateCustLTL", "UpdateCustAR", "VXRCreateFile"}},
    {ltl::sib::kReceivables,
     "libQ32AR.so",
     {"CreateCustomersDisplayLevel", "VXRARTransferInvoiceHeader", "VXRARTransferInvoiceDetail",
      "VXRARTransferInvoiceFinish"}},
    {ltl::sib::kPayables, "libQ32AP.so", {"ViewAPInvoiceReadOnly", "SendDLLMessage"}},
    {ltl::sib::kReports,
     "libQ32LTLR.so",
     {"SetBillNumber", "DoInvoice", "SetPrintOneInvoiceBuffer", "DoTRFreightBill1Report", "RunQuoteReport",
      "RepPickupsReport", "DoManifestSearch", "DoManifestReport", "DoMultiFBReport",
      "CreateBatchBillsFromManifest", "DoPayAuthRep", "SetReportStart", "PostARConsolidated",
      "DoARTransferReport", "DoApTransferReport", "PrintPickup", "SetLTLData2"}},
    {ltl::sib::kLogistics, "libQ32LOG.so", {"UpdatePUScreenInvoice", "ViewFreightBill"}},
    {ltl::sib::kScan, "libQ32SCAN.so", {"CreateScanImageProc"}},
    {ltl::sib::kEdi, "libQ32EDI.so", {"CreatePayments"}},
    {ltl::sib::kUsers,
     "libVXRCMP32.so",
     {"ReturnCurrentUserLevel", "ReturnCurrentUserName", "VXRListUsers", "VXRSetUserLevel",
      "VXRGetDefaultUserLevel", "VXRSetDefaultUserLevel", "VXRUserError"}},
};

TEST(SiblingModules, EachLoadsFromTheModuleFolderWithEveryFunction) {
  for (const auto& m : kExports) {
    SCOPED_TRACE(m.module);
    // Loaded by its suite file name, not by the library file name.
    os::ModuleHandle h = sibtest::load(m.module);
    ASSERT_NE(h, 0);
    EXPECT_EQ(os::moduleFileName(h).filename(), m.library);
    // The library must come from the module folder itself, compared after resolving links.
    EXPECT_EQ(os::moduleFileName(h).parent_path(), fs::canonical(os::moduleDirectory()));
    for (const char* f : m.functions) EXPECT_NE(os::getProcAddress(h, f), nullptr) << f;
    // The call log is reachable through any of them, for hosts that link none of this.
    EXPECT_NE(os::getProcAddress(h, "sib_CallCount"), nullptr);
    // A name not exported must give null, so the lookups above cannot pass for any name.
    EXPECT_EQ(os::getProcAddress(h, "NoSuchFunction"), nullptr);
  }
}

// Each test gets its own settings folder, no log file from the environment, none named by the host
// and an empty call log; all are reset again afterwards.
class CallLog : public ::testing::Test {
 protected:
  // A settings folder of the test's own, so that no ltl.ini of the machine names a log.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("siblog-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("LTL_SETTINGS_DIR", dir_.c_str(), 1);
    // A log named in the environment of the test run would otherwise be written to by every call
    // here.
    unsetenv("LTL_SIBLING_LOG");
    sib_SetLogFile(nullptr);
    sib::clearCalls();
  }
  void TearDown() override {
    sib_SetLogFile(nullptr);
    unsetenv("LTL_SIBLING_LOG");
    unsetenv("LTL_SETTINGS_DIR");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// SetBillNumber's value is held and appears in the later DoInvoice note, so the set calls keep
// state between calls.
TEST_F(CallLog, RecordsArgumentsResultsAndWhatTheSetCallsLeft) {
  fn<ltl::sib::SetBillNumberFn>("Q32LTLR.DLL", "SetBillNumber")("B-1\"7");
  fn<ltl::sib::DoInvoiceFn>("Q32LTLR.DLL", "DoInvoice")(42);
  fn<ltl::sib::PrintPickupFn>("Q32LTLR.DLL", "PrintPickup")(42, 1234567.0);
  fn<ltl::sib::SetLTLData2Fn>("Q32LTLR.DLL", "SetLTLData2")(5, "01/02/2024", "01/31/2024", "", "CLE", nullptr,
                                                            "Assigned ");

  auto calls = sib::calls();
  ASSERT_EQ(calls.size(), 4u);
  // The embedded quote is written as \" inside the quoted argument.
  EXPECT_EQ(calls[0].line(), "Q32LTLR.DLL SetBillNumber(\"B-1\\\"7\") -> 1");
  // No database is open here: each report says so and prints nothing.
  EXPECT_EQ(calls[1].line(),
            "Q32LTLR.DLL DoInvoice(window 42) -> 0, not printed [bill \"B-1\\\"7\"; no database is open]");
  // The double 1234567.0 is written without a fraction.
  EXPECT_EQ(calls[2].line(),
            "Q32LTLR.DLL PrintPickup(window 42, 1234567) -> 0, not printed [no database is open]");
  // A null pointer is written as null and the trailing space of "Assigned " is kept inside the
  // quotes.
  EXPECT_EQ(
      calls[3].line(),
      "Q32LTLR.DLL SetLTLData2(window 5, \"01/02/2024\", \"01/31/2024\", \"\", \"CLE\", null, \"Assigned \") "
      "-> 0, not printed [no database is open]");
}

// The bill set before freeModule appears in a call made after reloading, so the log and held state
// outlive the library's unloading.
TEST_F(CallLog, WhatAModuleHoldsOutlivesFreeingIt) {
  os::ModuleHandle h = sibtest::load("Q32LTLR.DLL");
  os::getProc<ltl::sib::SetBillNumberFn*>(h, "SetBillNumber")("B-9");
  ASSERT_TRUE(os::freeModule(h));
  os::ModuleHandle again = sibtest::load("Q32LTLR.DLL");
  os::getProc<ltl::sib::DoInvoiceFn*>(again, "DoInvoice")(1);
  os::freeModule(again);
  auto calls = sib::calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].note, "bill \"B-9\"; no database is open");
}

// \x01 is written as \x01 and tab and newline as \t and \n, so a call's line never holds a line
// break.
TEST_F(CallLog, ControlBytesOfRecordsAreWrittenAsEscapes) {
  fn<ltl::sib::VXRARTransferInvoiceDetailFn>("Q32AR.DLL", "VXRARTransferInvoiceDetail")(1, "A\x01\tB\x01\n");
  auto c = sibtest::onlyCall("VXRARTransferInvoiceDetail");
  EXPECT_EQ(c.args.at(1), "\"A\\x01\\tB\\x01\\n\"");
  EXPECT_EQ(c.line().find('\n'), std::string::npos);
}

// The C functions give the count, the line of a call by index, and a clear, for hosts without C++
// access to the log.
TEST_F(CallLog, CFormsCountAndCutLinesToTheBuffer) {
  os::ModuleHandle h = sibtest::load("Q32LOG.DLL");
  auto count = os::getProc<int (*)()>(h, "sib_CallCount");
  auto text = os::getProc<int (*)(int, char*, int)>(h, "sib_CallText");
  auto clear = os::getProc<void (*)()>(h, "sib_ClearCalls");
  ASSERT_TRUE(count && text && clear);

  fn<ltl::sib::UpdatePUScreenInvoiceFn>("Q32LOG.DLL", "UpdatePUScreenInvoice")("PRO77");
  ASSERT_EQ(count(), 1);
  const std::string line = "Q32LOG.DLL UpdatePUScreenInvoice(\"PRO77\") -> 1";
  char full[128];
  // The return is the line's full length whatever the buffer size.
  EXPECT_EQ(text(0, full, sizeof full), static_cast<int>(line.size()));
  EXPECT_EQ(std::string(full), line);

  // Exactly ten bytes on the heap: the sanitizer catches a write past them.
  std::unique_ptr<char[]> small(new char[10]);
  EXPECT_EQ(text(0, small.get(), 10), static_cast<int>(line.size()));
  // A 10-byte buffer receives 9 characters and the terminating null.
  EXPECT_EQ(std::string(small.get()), line.substr(0, 9));
  // With one call logged, index 1 and a negative index are both out of range and give -1.
  EXPECT_EQ(text(1, full, sizeof full), -1);
  EXPECT_EQ(text(-1, full, sizeof full), -1);
  clear();
  EXPECT_EQ(count(), 0);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The log file is taken from sib_SetLogFile first, then from LTL_SIBLING_LOG, then from the [Host]
// SiblingLog entry of ltl.ini in the settings folder.
TEST_F(CallLog, AppendsOneLineACallToTheNamedLogFile) {
  const fs::path& dir = dir_;
  fs::path envFile = dir / "env.log", setFile = dir / "set.log";
  setenv("LTL_SIBLING_LOG", envFile.c_str(), 1);
  auto notify = fn<ltl::sib::UpdateCustRateFn>("Q32TR2.DLL", "UpdateCustRate");
  notify(3);
  notify(4);
  std::string text = readFile(envFile);
  // Each line holds the process id, the module, the call and its result, and ends with a newline.
  EXPECT_NE(text.find(" pid " + std::to_string(getpid()) + " Q32TR2.DLL UpdateCustRate(window 3) -> 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("UpdateCustRate(window 4) -> 1\n"), std::string::npos) << text;
  // Two calls give exactly two lines, so nothing else is written.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

  // A file named by the host wins over the environment.
  sib_SetLogFile(setFile.c_str());
  notify(5);
  EXPECT_NE(readFile(setFile).find("UpdateCustRate(window 5)"), std::string::npos);
  // The environment's file no longer receives calls once the host names a file.
  EXPECT_EQ(readFile(envFile).find("window 5"), std::string::npos);

  // Without either, the hosts' settings file may name one.
  sib_SetLogFile(nullptr);
  unsetenv("LTL_SIBLING_LOG");
  fs::path hostFile = dir / "host.log";
  // This ltl.ini goes in dir_, the settings folder the fixture points LTL_SETTINGS_DIR at.
  std::ofstream(dir / "ltl.ini") << "[Host]\nSiblingLog=" << hostFile.string() << "\n";
  notify(6);
  EXPECT_NE(readFile(hostFile).find("UpdateCustRate(window 6)"), std::string::npos);

  // A log that cannot be written costs the call nothing.
  sib_SetLogFile((dir / "no-such-folder" / "x.log").c_str());
  // The unwritable path changes neither the result nor the in-memory record: calls 3 to 7 make
  // five entries.
  EXPECT_EQ(notify(7), 1);
  EXPECT_EQ(sib::calls().size(), 5u);
}

// Screens of modules this installation does not include: a recorded call and a note.
class NotIncluded : public os::HeadlessTest {};

// For each screen, the call must show the module's not-included message titled with the module
// name, return 0, and be logged once.
TEST_F(NotIncluded, EachScreenSaysWhoseItIsAndIsRecorded) {
  struct Case {
    const char* module;
    const char* function;
    const char* screen;
    const char* area;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"Q32LOG.DLL", "ViewFreightBill", "Logistics Freight Bill", "the logistics module",
       [] { return fn<ltl::sib::ViewFreightBillFn>("Q32LOG.DLL", "ViewFreightBill")(9, "17"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    sib::clearCalls();
    desk.expectBox(sib::notIncludedText(c.screen, c.area, c.module), c.module);
    EXPECT_EQ(c.call(), 0);
    // The box must carry the information icon.
    EXPECT_EQ(desk.transcript().back().icon, os::Icon::Information);
    auto call = sibtest::onlyCall(c.function);
    EXPECT_EQ(call.module, c.module);
    EXPECT_EQ(call.args.at(0), "window 9");
    // The recorded result marks the call as not included, beside its result 0.
    EXPECT_EQ(call.result, "0, not included");
  }
}

}  // namespace
