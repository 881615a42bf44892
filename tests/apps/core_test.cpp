// What both hosts share: the catalogue, the database choice and opening, the host messages.
#include <gtest/gtest.h>

#include "apps/common/csv.h"
#include "apps/common/database.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "os/modules.h"
#include "os/window.h"
#include "tests/apps/env_guard.h"
#include "tests/apps/temp_dir.h"

namespace {

using apptest::EnvGuard;
using apptest::TempDir;
using host::MenuEntry;

TEST(Catalogue, ReadInPairs) {
  struct Case {
    const char* text;
    std::vector<MenuEntry> entries;
  } const cases[] = {
      {"", {}},
      {"Freight Bills,_CreateNewerFreightBills", {{"Freight Bills", "_CreateNewerFreightBills"}}},
      {"PO # Search,POSearch,Generate 210's,Create_Generat210s,Tractor/Trailer Yard Check,CreateYardCheck",
       {{"PO # Search", "POSearch"},
        {"Generate 210's", "Create_Generat210s"},
        {"Tractor/Trailer Yard Check", "CreateYardCheck"}}},
      {"Configure,CreateConfigure,Dangling", {{"Configure", "CreateConfigure"}}},  // label without export
  };
  for (auto& c : cases) EXPECT_EQ(host::parseCatalogue(c.text), c.entries) << c.text;
}

TEST(Catalogue, ExportNamesArePlainIdentifiers) {
  for (const char* good : {"CreateTerminals", "_CreateNewerFreightBills", "__CreateNewFreightBills", "x1a"})
    EXPECT_TRUE(host::isExportName(good)) << good;
  for (const char* bad : {"", "1abc", "Create Terminals", "../lib", "Create;rm", "a-b"})
    EXPECT_FALSE(host::isExportName(bad)) << bad;
}

TEST(Csv, QuotedFieldsHoldCommasAndQuotes) {
  EXPECT_EQ(host::parseCsvLine("a,\"b, c\",\"say \"\"hi\"\"\",,d\r"),
            (std::vector<std::string>{"a", "b, c", "say \"hi\"", "", "d"}));
  EXPECT_FALSE(host::parseCsvLine("a,\"open"));
  TempDir dir;
  std::string error;
  EXPECT_FALSE(host::readCsv(dir.write("x.csv", "A,B\n1,2\n3\n"), error));
  EXPECT_NE(error.find("x.csv:3"), std::string::npos) << error;
}

TEST(DatabaseChoice, StrongestSourceWins) {
  TempDir dir;
  EnvGuard env;
  env.set("LTL_SETTINGS_DIR", dir.path().string());
  env.set("XDG_DATA_HOME", (dir / "data").string());
  env.unset("LTL_DATABASE");

  auto fallback = host::configuredDatabase();
  EXPECT_EQ(fallback.url, "sqlite:" + (dir / "data/ltl/ltl.sqlite").string());
  EXPECT_TRUE(fallback.isDefaultFile);

  dir.write("ltl.ini", "[Host]\nDatabase=postgresql://db.example/ltl\n");
  EXPECT_EQ(host::configuredDatabase().url, "postgresql://db.example/ltl");
  EXPECT_FALSE(host::configuredDatabase().isDefaultFile);

  env.set("LTL_DATABASE", "sqlite:/srv/ltl.sqlite");
  EXPECT_EQ(host::configuredDatabase().url, "sqlite:/srv/ltl.sqlite");

  env.unset("XDG_DATA_HOME");
  env.set("HOME", (dir / "home").string());
  EXPECT_EQ(host::defaultDatabaseFile(), dir / "home/.local/share/ltl/ltl.sqlite");
}

TEST(OpenHostDatabase, NewFileGetsSchemaAndIsRegistered) {
  TempDir dir;
  char instance = 0;
  std::string url = "sqlite:" + (dir / "deep/folder/ltl.sqlite").string();
  auto first = host::openHostDatabase(url, &instance);
  ASSERT_TRUE(first) << first.error;
  EXPECT_TRUE(first.created);
  EXPECT_EQ(q32::databaseFor(&instance), first.db);
  q32::Failure f;
  EXPECT_TRUE(first.db->run("SELECT COUNT(*) FROM VXRLTL87", f)) << f.message;
  q32::unregisterDatabase(&instance);
  first.db.reset();

  auto again = host::openHostDatabase(url, &instance);
  ASSERT_TRUE(again) << again.error;
  EXPECT_FALSE(again.created);
  q32::unregisterDatabase(&instance);
}

TEST(OpenHostDatabase, FailuresSayWhichDatabase) {
  TempDir dir;
  dir.write("file", "not a folder");
  char instance = 0;
  for (std::string url : {"sqlite:" + (dir / "file/ltl.sqlite").string(),
                          std::string("postgresql://127.0.0.1:1/none"), std::string("mysql://x")}) {
    auto opened = host::openHostDatabase(url, &instance);
    EXPECT_FALSE(opened) << url;
    EXPECT_FALSE(opened.error.empty()) << url;
    EXPECT_EQ(q32::databaseFor(&instance), nullptr);
  }
  // The reason never shows the password.
  auto opened = host::openHostDatabase("postgresql://clerk:s3cret@127.0.0.1:1/none", &instance);
  EXPECT_EQ(opened.error.find("s3cret"), std::string::npos) << opened.error;
  EXPECT_NE(opened.error.find("clerk:***@127.0.0.1"), std::string::npos) << opened.error;
}

class HostMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("LTL_SETTINGS_DIR", dir.path().string());
    env.set("LTL_MODULE_DIR", (dir / "modules").string());
    os::resetWindowSystem();
  }
  void TearDown() override { os::resetWindowSystem(); }
  TempDir dir;
  EnvGuard env;
};

TEST_F(HostMessages, FrameAnswersTheModuleMessages) {
  static int called = 0;
  auto fn = +[]() { ++called; };
  ASSERT_NE(os::registerModule("Q32XX.DLL", {{"Ping", fn}}), 0);
  std::vector<std::string> status;
  {
    host::Host h;
    os::Hwnd frame = h.createFrame("LTL", false, [&](std::string_view t) { status.emplace_back(t); });
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(os::mainFrame(), frame);
    EXPECT_FALSE(os::isVisibleFlag(frame));
    os::Hwnd client = os::mdiClient(frame);

    // 7000: a known module by any spelling, the same handle each time; a missing one is 0.
    std::intptr_t handle = os::hostModuleHandle(client, "q32xx");
    EXPECT_EQ(handle, os::getModuleHandle("Q32XX.DLL"));
    EXPECT_EQ(os::hostModuleHandle(client, "Q32XX.DLL"), handle);
    os::getProc<void (*)()>(handle, "Ping")();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(os::hostModuleHandle(client, "Q32NONE.DLL"), 0);
    ASSERT_EQ(h.moduleProblems().size(), 1u);
    EXPECT_NE(h.moduleProblems()[0].find("Q32NONE.DLL"), std::string::npos);

    // 7001 reaches the host's status line.
    os::hostStatusText(client, "Geting Table Info For : VXRLTL87");
    EXPECT_EQ(status, std::vector<std::string>{"Geting Table Info For : VXRLTL87"});

    // 7002 from the [Host] section, "RetrieveTranConnOne" 1 unless set.
    EXPECT_EQ(os::hostSetting(client, "RetrieveTranConnOne"), 1);
    EXPECT_EQ(os::hostSetting(client, "SomethingElse"), 0);
    dir.write("ltl.ini", "[Host]\nretrievetranconnone = 4\nSomethingElse=7\n");
    EXPECT_EQ(os::hostSetting(client, "RetrieveTranConnOne"), 4);
    EXPECT_EQ(os::hostSetting(client, "SomethingElse"), 7);
  }
  EXPECT_EQ(os::mainFrame(), 0u);  // the host's windows go with it
  os::unregisterModule("Q32XX.DLL");
}

TEST_F(HostMessages, ModuleAnswersUnderItsOtherSuiteNames) {
  env.set("LTL_MODULE_DIR", LTL_TEST_MODULE_DIR);
  host::LtlModule module;
  std::string error;
  ASSERT_TRUE(module.load(error)) << error;
  {
    host::Host h;
    os::Hwnd frame = h.createFrame("LTL", false);
    h.adoptModule(module);
    for (const char* name : {"Q32LTL.DLL", "VXRLTL32.DLL"}) {
      std::intptr_t handle = os::hostModuleHandle(frame, name);
      ASSERT_NE(handle, 0) << name;
      auto fn = os::getProc<int (*)(os::Hwnd)>(handle, "CreateFreight3");
      ASSERT_NE(fn, nullptr) << name;
      EXPECT_EQ(fn(frame), 33);
      EXPECT_EQ(os::getProcAddress(handle, "CreateTerminals"), nullptr) << "only what the suite calls there";
    }
  }
  EXPECT_EQ(os::getModuleHandle("Q32LTL.DLL"), 0) << "the names go with the host";
}

TEST_F(HostMessages, MissingModuleIsReportedWithItsFolder) {
  host::LtlModule module;
  std::string error;
  EXPECT_FALSE(module.load(error));
  EXPECT_NE(error.find("libVXRLTL.so"), std::string::npos) << error;
  EXPECT_NE(error.find((dir / "modules").string()), std::string::npos) << error;
  EXPECT_FALSE(module.callWithWindow("CreateTerminals", 0));
}

}  // namespace
