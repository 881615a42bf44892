// ltl-cli as a user runs it: a separate process on its own settings and data folders.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/apps/run_program.h"
#include "tests/apps/temp_dir.h"

namespace {

using apptest::RunResult;
using apptest::TempDir;

class Cli : public ::testing::Test {
 protected:
  RunResult cli(std::vector<std::string> args, std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> env = {{"LTL_SETTINGS_DIR", (home / "config").string()},
                                              {"XDG_DATA_HOME", (home / "data").string()},
                                              {"HOME", home.path().string()},
                                              {"LTL_MODULE_DIR", LTL_TEST_MODULE_DIR},
                                              {"LTL_DATABASE", ""}};
    for (auto& [k, v] : extra) env[k] = v;
    return apptest::runProgram(LTL_CLI, args, env);
  }
  TempDir home;
};

TEST_F(Cli, MenuPrintsTheCatalogue) {
  auto r = cli({"menu"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "[MAINTAINANCE]\nTest Screen\tCreateTestScreen\nAsk\tAskQuestion\nCount\tCountTerminals\nNot "
            "Here\tCreateNotHere\n"
            "[SETUP]\nSetup Screen\tCreateSetupScreen\n");
  r = cli({"menu", "SETUP"});
  EXPECT_EQ(r.out, "[SETUP]\nSetup Screen\tCreateSetupScreen\n");
}

TEST_F(Cli, FirstRunMakesTheDemoDatabaseTheModuleReads) {
  auto r = cli({"run", "CountTerminals"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CountTerminals returned 4\n");
  EXPECT_TRUE(std::filesystem::exists(home / "data/ltl/ltl.sqlite"));
  // Not again: the second run finds the rows it left.
  r = cli({"run", "CountTerminals"});
  EXPECT_EQ(r.out, "CountTerminals returned 4\n");
  EXPECT_EQ(r.err.find("demo"), std::string::npos) << r.err;
}

TEST_F(Cli, BatchExportGetsNonInteractiveFlagAndHostSetting) {
  auto r = cli({"run", "CreateGenerat210s"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CreateGenerat210s returned 1\n");  // flag 0, "RetrieveTranConnOne" 1
  home.write("config/ltl.ini", "[Host]\nRetrieveTranConnOne=5\n");
  EXPECT_EQ(cli({"run", "CreateGenerat210s"}).out, "CreateGenerat210s returned 5\n");
}

TEST_F(Cli, MessageBoxesGoToStandardErrorWithTheDefaultAnswer) {
  auto r = cli({"run", "AskQuestion"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "AskQuestion returned 7\n");  // No, the box's default button
  EXPECT_NE(r.err.find("message box [Question] Continue? -> No"), std::string::npos) << r.err;
  EXPECT_EQ(cli({"--answer", "yes", "run", "AskQuestion"}).out, "AskQuestion returned 6\n");
  // An answer the box does not offer leaves the default.
  EXPECT_EQ(cli({"--answer", "retry", "run", "AskQuestion"}).out, "AskQuestion returned 7\n");
}

TEST_F(Cli, FailuresExitNonZeroWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string message;
  } const cases[] = {
      {{"run", "NoSuchExport"}, {}, 1, "has no export NoSuchExport"},
      {{"menu"},
       {{"LTL_MODULE_DIR", (home / "empty").string()}},
       1,
       "cannot load the LTL module libVXRLTL.so"},
      {{"--database", "postgresql://127.0.0.1:1/nothing", "menu"}, {}, 1, "cannot open the database"},
      {{"--database", "sqlite:/proc/ltl/x.sqlite", "init"}, {}, 1, "cannot create the folder"},
      {{}, {}, 2, "no command given"},
      {{"launch"}, {}, 2, "unknown command launch"},
      {{"run", "../../bin/sh"}, {}, 2, "is not an export name"},
      {{"--answer", "maybe", "menu"}, {}, 2, "--answer takes"},
  };
  for (auto& c : cases) {
    auto r = cli(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST_F(Cli, InitMakesTablesAndLoadsTheDemoOnce) {
  std::string url = "sqlite:" + (home / "other.sqlite").string();
  auto r = cli({"--database", url, "init"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("demo"), std::string::npos) << "only the default database starts with the demo";
  EXPECT_EQ(cli({"--database", url, "run", "CountTerminals"}).out, "CountTerminals returned 0\n");

  r = cli({"--database", url, "init", "--demo"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(cli({"--database", url, "run", "CountTerminals"}).out, "CountTerminals returned 4\n");
  r = cli({"--database", url, "init", "--demo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already has a configuration row"), std::string::npos) << r.err;
}

#ifdef LTL_SIBLING_DIR
TEST_F(Cli, AdministratorSetsUserLevels) {
  std::map<std::string, std::string> env = {{"LTL_MODULE_DIR", LTL_SIBLING_DIR}};
  std::string me = getpwuid(geteuid())->pw_name;
  // The first account on a database is its administrator, and may set levels at once.
  auto r = cli({"user-level", "clerk", "5"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "clerk has level 5.\n");
  r = cli({"users"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("clerk\t5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(me + "\t9\n"), std::string::npos) << r.out;

  r = cli({"user-level", me, "3"}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("level not changed: "), std::string::npos) << r.err;
  EXPECT_NE(cli({"users"}, env).out.find(me + "\t9\n"), std::string::npos) << "the last administrator stays";
  EXPECT_EQ(cli({"user-level", "clerk", "12"}, env).status, 2);
}
#endif

TEST_F(Cli, HelpNamesTheNonInteractiveDesktop) {
  auto r = cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("answered with its\ndefault button"), std::string::npos) << r.out;
}

// A flag left by a run that died: shown with its age and owner, cleared on request.
TEST_F(Cli, EdiFlagIsShownAndCleared) {
  home.write("config/ltl.ini", "[EDI]\nSettingsFile=" + (home / "vxredi.ini").string() + "\n");
  EXPECT_EQ(cli({"edi-flag"}).out, "214InProgress in " + (home / "vxredi.ini").string() + ": not set\n");
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  home.write("vxredi.ini", "[EDI]\n214InProgress=1\n214Started=2020-01-01 08:00:00\n214Owner=" +
                               std::string(host) + " pid 2147483646 210 generation\n");
  auto r = cli({"edi-flag"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("(2020-01-01 08:00:00) by "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a process that is no longer running"), std::string::npos) << r.out;
  r = cli({"edi-flag", "--clear"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("214InProgress cleared.\n"), std::string::npos) << r.out;
  std::ifstream ini(home / "vxredi.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ini), {}), "[EDI]\n214InProgress=0\n");
  EXPECT_EQ(cli({"edi-flag", "extra"}).status, 2);
}

}  // namespace
