/*
 * Provides the shared fixtures for the module-frame tests. SpyScreen copies the module state it
 * finds at setupWindow, and each later record, reload or stop-file call, into a SpyLog owned by a
 * ScreenSpy. ScreenSpy keeps one ScopedScreenFactory per class name it registers. TestFolders
 * gives each test a temporary root with settings and modules folders, points the environment and
 * the module directory there, and undoes both when destroyed. ModuleDbTest installs the headless
 * desktop before Initialize and the host frame are created. Its TearDown turns any scripted but
 * unused desktop entry into a failure before resetting.
 */
#include "tests/ltl/fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "ltl/host/exports.h"
#include "os/modules.h"

namespace fs = std::filesystem;

namespace ltltest {

// Built once on first call and shared by every spy: one Reference edit (id 401, width 10) and a
// Close button that answers IdCancel.
const os::DialogTemplate& spyTemplate() {
  static const os::DialogTemplate t =
      os::DialogTemplate("Spy").row().edit(401, "Reference", 10).row().button(os::IdCancel, "&Close");
  return t;
}

// builtWith_ keeps the parent handed to the constructor, so the log can report what the launcher
// passed in alongside the window's own handle.
SpyScreen::SpyScreen(os::Hwnd parent, std::string className, SpyLog& log)
    : PVDialog(parent, spyTemplate()), className_(std::move(className)), builtWith_(parent), log_(log) {}

// Runs inside the launcher call, so the presets and modes recorded are the ones the module state
// held at start-up. Each preset is copied into a std::string of Seen, so later changes to the
// state do not alter what was logged.
void SpyScreen::setupWindow() {
  const ltl::ModuleState& s = ltl::state();
  Seen seen;
  seen.className = className_;
  seen.parent = builtWith_;
  seen.window = HWindow();
  seen.keyPreset = s.keyPreset.c_str();
  seen.viewBillPreset = s.viewBillPreset.c_str();
  seen.newBillPreset = s.newBillPreset.c_str();
  seen.quotePreset = s.quotePreset.c_str();
  seen.referencePreset = s.referencePreset.c_str();
  seen.billKind = s.billKind;
  seen.billFromRecord = s.billFromRecord;
  seen.billSearchMode = s.billSearchMode;
  seen.endOfDayMode = s.endOfDayMode;
  log_.seen.push_back(seen);
}

// Logs the record number and accepts every one.
bool SpyScreen::showRecord(double recno) {
  log_.shownRecords.push_back(recno);
  return true;
}

void SpyScreen::reloadRecord() {
  ++log_.reloads;
}

void SpyScreen::stopFileCreated(std::string_view reference) {
  log_.stops.emplace_back(reference);
}

ScreenSpy& ScreenSpy::add(const std::string& className) {
  // The lambda captures this to reach log, so every spy built from this registration writes to
  // this ScreenSpy's log; className is captured by value.
  return add(className, [this, className](os::Hwnd parent) -> std::unique_ptr<q32::PVDialog> {
    return std::make_unique<SpyScreen>(parent, className, log);
  });
}

ScreenSpy& ScreenSpy::add(const std::string& className, ltl::ScreenFactory factory) {
  // Each registration lives in registrations_ and so lasts exactly as long as this ScreenSpy.
  registrations_.push_back(std::make_unique<ltl::ScopedScreenFactory>(className, std::move(factory)));
  return *this;
}

TestFolders::TestFolders() {
  std::random_device rd;
  // Two random_device draws go into the folder name, so tests running side by side get separate
  // roots.
  root_ = fs::temp_directory_path() / ("ltl-host-test-" + std::to_string(rd()) + std::to_string(rd()));
  settings_ = root_ / "settings";
  fs::create_directories(settings_);
  fs::create_directories(root_ / "modules");
  // Overwrites any LTL_SETTINGS_DIR already set, so settings are read from this test's folder.
  setenv("LTL_SETTINGS_DIR", settings_.c_str(), 1);
  os::setModuleDirectory(root_ / "modules");
}

// Undoes the constructor in reverse. remove_all takes an error_code so a failed delete cannot
// throw from the destructor.
TestFolders::~TestFolders() {
  os::setModuleDirectory({});
  unsetenv("LTL_SETTINGS_DIR");
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void TestFolders::writeLocalIni(const std::string& text) const {
  // The temporary stream replaces any existing file and is flushed and closed at the end of the
  // statement.
  std::ofstream(settings_ / "vxrlocal.ini") << text;
}

os::Hwnd createTestHost() {
  os::HostCallbacks callbacks;
  // Module handle queries from the frame are answered through os::getModuleHandle.
  callbacks.moduleHandle = [](std::string_view module) -> std::intptr_t {
    return os::getModuleHandle(module);
  };
  return os::createHostFrame("LTL", callbacks);
}

void HostTest::SetUp() {
  HeadlessTest::SetUp();
  // The module is initialised before the host frame exists; the MDI client is then taken from that
  // frame.
  Initialize(nullptr);
  host = createTestHost();
  client = os::mdiClient(host);
}

void HostTest::TearDown() {
  HeadlessTest::TearDown();
  // Clears the resource probe after the base teardown.
  q32::setResourceProbe({});
}

void ModuleDbTest::SetUp() {
  DbTest::SetUp();
  // On a skipped or fatally failed base setup nothing is installed, so previous_ stays null and
  // TearDown restores no desktop.
  if (IsSkipped() || HasFatalFailure()) return;
  os::resetWindowSystem();
  // The desktop that was active is kept so TearDown can put it back.
  previous_ = os::setDesktop(&desk);
  os::reportFailuresToGTest(desk);
  // ASSERT_EQ ends SetUp here unless Initialize returns 1, so no host frame is made after a failed
  // initialisation.
  ASSERT_EQ(Initialize(instance()), 1);
  host = createTestHost();
  client = os::mdiClient(host);
}

void ModuleDbTest::TearDown() {
  // Each box or dialog a test scripted but the code never showed becomes a separate failure.
  for (const auto& e : desk.pendingScript()) ADD_FAILURE() << "scripted but never shown: " << e;
  os::resetWindowSystem();
  // Restores only when SetUp got far enough to replace the desktop.
  if (previous_) os::setDesktop(previous_);
  DbTest::TearDown();
}

}  // namespace ltltest
