// GoogleTest support for tests that drive screens on the headless desktop. Header only: the os
// library itself does not depend on GoogleTest.
//
//   class Terminals : public os::HeadlessTest {};
//   TEST_F(Terminals, DuplicateReferenceRefused) {
//     desk.expectBox("Duplicate Reference Number", "Duplication");
//     ...
//   }
//
// Any box, input box, menu or dialog nobody scripted fails the running test with its text and
// caption (and gets the safe answer, so the code under test goes on); so does a scripted
// expectation still unused when the test ends. Each test starts with no windows and the clock at 0.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "os/desktop.h"
#include "os/headless.h"
#include "os/user.h"
#include "os/window.h"

namespace os {

// Routes the desktop's failures to the running test.
inline void reportFailuresToGTest(HeadlessDesktop& desk) {
  desk.setFailureHook([](const std::string& message) { ADD_FAILURE() << message; });
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWindowSystem();
    previous_ = setDesktop(&desk);
    reportFailuresToGTest(desk);
  }
  void TearDown() override {
    for (const auto& e : desk.pendingScript()) ADD_FAILURE() << "scripted but never shown: " << e;
    resetWindowSystem();
    setDesktop(previous_);
  }

  HeadlessDesktop desk;

 private:
  Desktop* previous_ = nullptr;
};

// So that gtest prints statuses and transcript entries by name.
inline void PrintTo(const TranscriptEntry& e, std::ostream* out) {
  *out << e;
}
inline void PrintTo(Status s, std::ostream* out) {
  *out << statusName(s);
}

}  // namespace os
