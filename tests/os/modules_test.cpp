/*
 * Tests a module registry. It covers modules registered in-process with named function pointers,
 * shared libraries loaded from the module folder, and C entry points that take the same handles.
 * Module names match whatever their case and with or without ".DLL", while function names must
 * match exactly. Failures return 0 or null and leave the reason in moduleError(). Loads and frees
 * are counted, and once a module is gone its handle finds nothing.
 */
#include "os/modules.h"

#include <gtest/gtest.h>

#include "tests/os/fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;

// Registered as the module's functions. Their results, 41 → 42 and 6 × 7 = 42, show that a call
// through the handle reached them.
int createStopFile(int window) {
  return window + 1;
}
int viewFreightBill(int a, int b) {
  return a * b;
}

// Error texts are checked by substring, so only the key phrase has to match.
bool mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Modules, InProcessModulesAreFoundByFileNameAndFunctionsByName) {
  os::ModuleHandle h = os::registerModule(
      "Q32TR.DLL", {{"CreateStopFile", reinterpret_cast<os::ProcAddress>(&createStopFile)},
                    {"ViewFreightBill", reinterpret_cast<os::ProcAddress>(&viewFreightBill)}});
  ASSERT_NE(h, 0) << os::moduleError();
  // Upper case, lower case and no extension all give the same handle through both lookup and load.
  for (const char* name : {"Q32TR.DLL", "q32tr.dll", "Q32tr"}) {
    EXPECT_EQ(os::getModuleHandle(name), h) << name;
    EXPECT_EQ(os::loadModule(name), h) << name;
  }
  auto create = os::getProc<int (*)(int)>(h, "CreateStopFile");
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create(41), 42);
  EXPECT_EQ(os::getProc<int (*)(int, int)>(h, "ViewFreightBill")(6, 7), 42);

  EXPECT_EQ(os::getProcAddress(h, "CreateStopFileWithData"), nullptr);
  EXPECT_TRUE(mentions(os::moduleError(), "\"CreateStopFileWithData\" not found in Q32TR.DLL"))
      << os::moduleError();
  EXPECT_EQ(os::getProcAddress(h, "createstopfile"), nullptr);  // function names are exact
  // A second registration that differs only in case fails as already present.
  EXPECT_EQ(os::registerModule("q32tr.dll", {}), 0);
  EXPECT_TRUE(mentions(os::moduleError(), "already")) << os::moduleError();

  // Through the C forms, as a handle passed around in a window message would be used.
  intptr_t ch = os_GetModuleHandle("Q32TR.DLL");
  EXPECT_EQ(ch, h);
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(os_GetProcAddress(ch, "CreateStopFile"))(1), 2);
  EXPECT_EQ(os_GetProcAddress(ch, nullptr), nullptr);

  ASSERT_TRUE(os::unregisterModule("Q32TR.DLL"));
  EXPECT_EQ(os::getModuleHandle("Q32TR.DLL"), 0);
  EXPECT_EQ(os::getProcAddress(h, "CreateStopFile"), nullptr);  // a stale handle is not followed
  EXPECT_TRUE(mentions(os::moduleError(), "Invalid module handle")) << os::moduleError();
}

// Names carrying a folder, a space, a leading dot, a newline, or no name at all are refused as
// "Invalid module name". A missing library's error names the file tried: Q32NOSUCH.DLL becomes
// libQ32NOSUCH.so.
TEST(Modules, MissingModulesAndBadNamesAreReportedNotFollowed) {
  EXPECT_EQ(os::getModuleHandle("Q32AR.DLL"), 0);
  EXPECT_TRUE(mentions(os::moduleError(), "not loaded")) << os::moduleError();
  EXPECT_EQ(os::loadModule("Q32NOSUCH.DLL"), 0);
  EXPECT_TRUE(mentions(os::moduleError(), "libQ32NOSUCH.so")) << os::moduleError();
  for (const char* name :
       {"../Q32TR.DLL", "/tmp/Q32TR.DLL", "sub/Q32TR.DLL", "Q32 TR.DLL", "", ".Q32TR.DLL", "Q32TR.DLL\n"}) {
    EXPECT_EQ(os::loadModule(name), 0) << name;
    EXPECT_TRUE(mentions(os::moduleError(), "Invalid module name")) << name << ": " << os::moduleError();
  }
  // 0, -1 and a number never handed out all count as invalid: no function, no free, and an empty
  // file name.
  for (os::ModuleHandle bad : {os::ModuleHandle(0), os::ModuleHandle(-1), os::ModuleHandle(123456789)}) {
    EXPECT_EQ(os::getProcAddress(bad, "Anything"), nullptr);
    EXPECT_FALSE(os::freeModule(bad));
    EXPECT_TRUE(os::moduleFileName(bad).empty());
  }
  EXPECT_EQ(os_LoadLibrary(nullptr), 0);
  EXPECT_EQ(os_GetModuleHandle(nullptr), 0);
  EXPECT_EQ(os_FreeLibrary(77), 0);
  EXPECT_TRUE(mentions(os_ModuleError(), "Invalid module handle"));
}

TEST(Modules, LibrariesAreLoadedFromTheModuleFolderByTheirSuiteName) {
  // The lower-case "q32osfixture.dll" is found as libQ32OSFIXTURE.so in the module folder.
  os::ModuleHandle h = os::loadModule("q32osfixture.dll");
  ASSERT_NE(h, 0) << os::moduleError();
  EXPECT_EQ(os::moduleFileName(h).filename(), "libQ32OSFIXTURE.so");
  EXPECT_EQ(os::getModuleHandle("Q32OSFIXTURE.DLL"), h);
  EXPECT_EQ(os::getProc<int (*)()>(h, "FixtureAnswer")(), 42);
  auto add = reinterpret_cast<int (*)(int, int)>(os_GetProcAddress(h, "FixtureAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(os::getProcAddress(h, "FixtureMissing"), nullptr);
  EXPECT_TRUE(mentions(os::moduleError(), "\"FixtureMissing\" not found")) << os::moduleError();

  // The library sits in the module folder, which a module finds from one of its own functions.
  auto answer = os::getProcAddress(h, "FixtureAnswer");
  EXPECT_EQ(os::directoryOfAddress(reinterpret_cast<const void*>(answer)), os::moduleDirectory());

  // Each load is matched by a free; the last free unloads, and a fresh load starts over.
  auto calls = os::getProc<int (*)()>(h, "FixtureCalls");
  // FixtureCalls counts its calls inside the library. Its restart at 1 after the final free shows
  // that the library really was unloaded and loaded anew.
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(calls(), 2);
  // The second load returns the same handle and needs a second free. After the first free the
  // module is still there, and after the second it is gone and its handle finds nothing.
  EXPECT_EQ(os::loadModule("Q32OSFIXTURE"), h);
  EXPECT_TRUE(os::freeModule(h));
  EXPECT_EQ(os::getModuleHandle("Q32OSFIXTURE.DLL"), h);
  EXPECT_TRUE(os::freeModule(h));
  EXPECT_EQ(os::getModuleHandle("Q32OSFIXTURE.DLL"), 0);
  EXPECT_EQ(os::getProcAddress(h, "FixtureAnswer"), nullptr);
  os::ModuleHandle again = os::loadModule("Q32OSFIXTURE.DLL");
  ASSERT_NE(again, 0) << os::moduleError();
  EXPECT_NE(again, h);
  EXPECT_EQ(os::getProc<int (*)()>(again, "FixtureCalls")(), 1);
  EXPECT_TRUE(os::freeModule(again));
}

// A file with the expected name that isn't a shared library gives handle 0 and a "could not be
// loaded" reason. The error is read and the module folder reset right after the load, before any
// assertion can stop the test.
TEST(Modules, AFileThatIsNoLibraryIsReported) {
  scratch::Folder dir;
  scratch::write(dir / "libQ32JUNK.so", "this is not a shared library");
  os::setModuleDirectory(dir.path());
  os::ModuleHandle h = os::loadModule("Q32JUNK.DLL");
  std::string why = os::moduleError();
  os::setModuleDirectory({});
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(mentions(why, "could not be loaded")) << why;
  EXPECT_EQ(os::getModuleHandle("Q32JUNK.DLL"), 0);
}

}  // namespace
