// A fixture for tests that drive screens on a database: a fresh database of each engine with
// the schema, the headless desktop with its script checked, no windows, and a settings folder of
// the test's own (so vxrlocal.ini starts missing).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "os/headless_gtest.h"
#include "os/window.h"
#include "tests/support/db_fixture.h"

namespace ltltest {

// Points LTL_SETTINGS_DIR at an empty folder of its own while it lives.
class ScratchSettings {
 public:
  ScratchSettings() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("ltl-settings-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    if (const char* old = std::getenv("LTL_SETTINGS_DIR")) old_ = old;
    ::setenv("LTL_SETTINGS_DIR", dir_.c_str(), 1);
  }
  ~ScratchSettings() {
    if (old_)
      ::setenv("LTL_SETTINGS_DIR", old_->c_str(), 1);
    else
      ::unsetenv("LTL_SETTINGS_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> old_;
};

class ScreenDbTest : public DbTest {
 protected:
  ScreenDbTest() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    os::resetWindowSystem();
    previous_ = os::setDesktop(&desk);
    os::reportFailuresToGTest(desk);
  }
  void TearDown() override {
    for (const auto& e : desk.pendingScript()) ADD_FAILURE() << "scripted but never shown: " << e;
    os::resetWindowSystem();
    os::setDesktop(previous_);
    DbTest::TearDown();
  }

  os::HeadlessDesktop desk;
  ScratchSettings settings;

 private:
  os::Desktop* previous_ = nullptr;
};

}  // namespace ltltest
