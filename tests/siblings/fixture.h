// Loading sibling libraries by suite file name, and a database test with a headless desktop for
// the sibling screens.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "os/desktop.h"
#include "os/headless.h"
#include "os/headless_gtest.h"
#include "os/modules.h"
#include "os/window.h"
#include "siblings/common/calllog.h"
#include "tests/support/db_fixture.h"

namespace sibtest {

// The module loaded from the module folder (failing the test when it cannot be).
inline os::ModuleHandle load(const char* fileName) {
  os::ModuleHandle h = os::loadModule(fileName);
  EXPECT_NE(h, 0) << fileName << ": " << os::moduleError();
  return h;
}

// A function of a sibling library through its signature type, e.g.
//   auto f = sibtest::fn<ltl::sib::ShowCreditScreenFn>("Q32TR.DLL", "ShowCreditScreen");
template <class Fn>
Fn* fn(const char* module, const char* function) {
  Fn* p = os::getProc<Fn*>(load(module), function);
  EXPECT_NE(p, nullptr) << module << " " << function << ": " << os::moduleError();
  return p;
}

// The only call of a function in the log (failing when there is not exactly one).
inline sib::Call onlyCall(std::string_view function) {
  auto calls = sib::callsOf(function);
  EXPECT_EQ(calls.size(), 1u) << function;
  return calls.empty() ? sib::Call{} : calls.back();
}

// Every schema table, the database registered as the host's, a headless desktop and a host frame.
class SiblingDbTest : public ltltest::DbTest {
 protected:
  SiblingDbTest() { useFullSchema(); }
  void SetUp() override {
    ltltest::DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    os::resetWindowSystem();
    previous_ = os::setDesktop(&desk);
    os::reportFailuresToGTest(desk);
    sib::clearCalls();
  }
  void TearDown() override {
    for (const auto& e : desk.pendingScript()) ADD_FAILURE() << "scripted but never shown: " << e;
    os::resetWindowSystem();
    os::setDesktop(previous_);
    ltltest::DbTest::TearDown();
  }

  os::HeadlessDesktop desk;

 private:
  os::Desktop* previous_ = nullptr;
};

}  // namespace sibtest
