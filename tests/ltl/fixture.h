// Test support for the module frame: a host frame on the headless desktop, a small screen that the
// tests register under a launcher's class name and that records what it saw at start-up, and an
// engine fixture with the module initialised on the test database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "os/headless.h"
#include "os/headless_gtest.h"
#include "os/window.h"
#include "q32015/screen.h"
#include "tests/support/db_fixture.h"

namespace ltltest {

// What a spy screen saw during its start-up (inside the launcher call).
struct Seen {
  std::string className;
  os::Hwnd parent = 0;  // the parent the screen was built with
  os::Hwnd window = 0;
  std::string keyPreset, viewBillPreset, newBillPreset, quotePreset, referencePreset;
  int billKind = 0, billFromRecord = 0, billSearchMode = 0, endOfDayMode = 0;
};

struct SpyLog {
  std::vector<Seen> seen;
  std::vector<double> shownRecords;
  int reloads = 0;
  std::vector<std::string> stops;
};

const os::DialogTemplate& spyTemplate();

// A screen that records its start-up and the calls entry points make on open screens.
class SpyScreen : public q32::PVDialog, public ltl::RecordScreen, public ltl::StopFileClient {
 public:
  SpyScreen(os::Hwnd parent, std::string className, SpyLog& log);
  bool showRecord(double recno) override;
  void reloadRecord() override;
  void stopFileCreated(std::string_view reference) override;

 protected:
  void setupWindow() override;

 private:
  std::string className_;
  os::Hwnd builtWith_;
  SpyLog& log_;
};

// Registers the spy under screen class names for as long as it lives.
class ScreenSpy {
 public:
  ScreenSpy& add(const std::string& className);
  // A factory of one's own under a name.
  ScreenSpy& add(const std::string& className, ltl::ScreenFactory factory);
  SpyLog log;

 private:
  std::vector<std::unique_ptr<ltl::ScopedScreenFactory>> registrations_;
};

// Settings and library folders of the test's own: no vxrlocal.ini unless a test writes one, and
// no sibling library found on disk unless a test registers one in-process.
class TestFolders {
 public:
  TestFolders();
  ~TestFolders();
  const std::filesystem::path& settings() const { return settings_; }
  void writeLocalIni(const std::string& text) const;

 private:
  std::filesystem::path root_, settings_;
};

// The host as the module sees it: a frame with an MDI client that answers message 7000 with the
// modules registered in-process.
os::Hwnd createTestHost();

class HostTest : public os::HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<os::Hwnd> frames() const { return os::mdiChildren(client); }

  TestFolders folders;
  ScreenSpy screens;
  os::Hwnd host = 0, client = 0;
};

// An engine test with the headless desktop, a host frame and the module initialised on the test
// database.
class ModuleDbTest : public DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  os::HeadlessDesktop desk;
  TestFolders folders;
  ScreenSpy screens;
  os::Hwnd host = 0, client = 0;

 private:
  os::Desktop* previous_ = nullptr;
};

}  // namespace ltltest
