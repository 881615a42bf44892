/*
 * Provides a test fixture that opens screens through their launchers, with a fake user module and
 * sibling modules that count their calls. SetUp registers fake VXRCMP32.DLL exports that report
 * the level held in g_level and the name "clerk". registerCountingSibling maps each requested
 * function name to the next free counted<N> slot, and calls reads the per-name tally. Every module
 * registered is recorded in registered() so TearDown can unregister it before the base fixture
 * tears down.
 */
#include "tests/ltl/framework/screen_test_support.h"

#include <cstdio>
#include <map>

#include "ltl/host/launchers.h"
#include "os/window.h"

namespace ltltest {
namespace {

// Level reported by the fake module; SetUp puts it back to 9, so a setUserLevel call lasts only
// for the test that makes it.
int g_level = 9;
std::map<std::string, int>& counts() {
  static std::map<std::string, int> c;
  return c;
}
// Names already given a counted<N> slot, in slot order; cleared only in TearDown, so all
// registerCountingSibling calls in one test share its four slots.
std::vector<std::string> g_countedNames;
std::vector<std::string>& registered() {
  static std::vector<std::string> r;
  return r;
}

extern "C" int fakeReturnCurrentUserLevel() {
  return g_level;
}
// Always reports the user "clerk" and success; the caller's buffer is taken to hold at least 256
// bytes.
extern "C" int fakeReturnCurrentUserName(char* name) {
  std::snprintf(name, 256, "clerk");
  return 1;
}

// One counting function per name, picked by index (sibling calls take the caller's window).
template <int N>
int counted(os::Hwnd) {
  ++counts()[g_countedNames[N]];
  return 1;
}

}  // namespace

void addLine(os::GridDriver g, const std::vector<std::string>& cells) {
  // The last grid row is the entry row; the later cells are typed into that same row index, which
  // the Tab has just made a line.
  int r = g.rows() - 1;
  g.click(r, 0);
  g.edit(r, 0, cells[0]);
  g.key(os::Key::Tab);
  for (size_t c = 1; c < cells.size(); ++c) g.edit(r, static_cast<int>(c), cells[c]);
}

void ScreenTest::SetUp() {
  ModuleDbTest::SetUp();
  g_level = 9;
  counts().clear();
  // Removed first so the fake exports replace any earlier registration under that name.
  os::unregisterModule("VXRCMP32.DLL");
  os::registerModule(
      "VXRCMP32.DLL",
      {{"ReturnCurrentUserLevel", reinterpret_cast<os::ProcAddress>(&fakeReturnCurrentUserLevel)},
       {"ReturnCurrentUserName", reinterpret_cast<os::ProcAddress>(&fakeReturnCurrentUserName)}});
  registered().push_back("VXRCMP32.DLL");
}

void ScreenTest::TearDown() {
  for (const auto& m : registered()) os::unregisterModule(m);
  registered().clear();
  g_countedNames.clear();
  ModuleDbTest::TearDown();
}

os::Driver ScreenTest::open(const std::string& exportName) {
  const ltl::LauncherEntry* e = ltl::findLauncher(exportName);
  EXPECT_TRUE(e) << exportName;
  // With no launcher, an empty Driver is returned after the failed expectation rather than
  // aborting the test.
  if (!e) return os::Driver();
  EXPECT_EQ(ltl::launch(*e, host), 1) << exportName << " did not open a window";
  auto found = os::findWindows(e->key ? e->key : e->screen);
  EXPECT_FALSE(found.empty()) << exportName;
  // If several windows match, the last one found is used; if none match, a Driver on handle 0.
  return os::Driver(found.empty() ? 0 : found.back());
}

void ScreenTest::setUserLevel(int level) {
  g_level = level;
}

void ScreenTest::registerCountingSibling(const std::string& module,
                                         const std::vector<std::string>& functions) {
  static os::ProcAddress table[] = {
      reinterpret_cast<os::ProcAddress>(&counted<0>), reinterpret_cast<os::ProcAddress>(&counted<1>),
      reinterpret_cast<os::ProcAddress>(&counted<2>), reinterpret_cast<os::ProcAddress>(&counted<3>)};
  std::vector<os::ModuleExport> exports;
  for (const auto& f : functions) {
    // Example: registering {"A","B"} and then {"C"} in one test gives C slot 2, so counted<2>
    // bumps the count for "C"; a fifth name fails here.
    ASSERT_LT(g_countedNames.size(), 4u);
    exports.push_back({f, table[g_countedNames.size()]});
    g_countedNames.push_back(f);
  }
  os::unregisterModule(module);
  ASSERT_NE(os::registerModule(module, exports), 0) << module;
  registered().push_back(module);
}

int ScreenTest::calls(const std::string& function) {
  auto it = counts().find(function);
  // Uses find rather than operator[], so asking about a function that was never called returns 0
  // without adding an entry.
  return it == counts().end() ? 0 : it->second;
}

}  // namespace ltltest
