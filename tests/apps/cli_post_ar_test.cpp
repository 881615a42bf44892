// ltl-cli post-ar on the real module and the receivables stand-in, on both engines: the demo
// database's ready bills become invoices, and a run with nothing to post says so and fails.
#include <gtest/gtest.h>

#include "tests/apps/run_program.h"
#include "tests/apps/temp_dir.h"
#include "tests/support/db_fixture.h"

namespace {

using apptest::RunResult;

class CliPostAr : public ltltest::DbTest {
 protected:
  RunResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--database", url()});
    return apptest::runProgram(LTL_CLI, args,
                               {{"LTL_SETTINGS_DIR", (home / "config").string()},
                                {"XDG_DATA_HOME", (home / "data").string()},
                                {"HOME", home.path().string()},
                                {"LTL_MODULE_DIR", LTL_REAL_MODULE_DIR},
                                {"LTL_DATABASE", ""}});
  }
  apptest::TempDir home;
};

TEST_P(CliPostAr, PostsTheReadyDemoBillsThroughADateAndFailsWhenNothingIsLeft) {
  RunResult r = cli({"init", "--demo"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The demo's own A/R invoices come before any the posting makes.
  const std::string posted = " WHERE RECNO > " + ltltest::flat(query("SELECT MAX(RECNO) FROM VXRAR1"));

  r = cli({"post-ar", "02/12/2024"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "A/R posting through 02/12/2024\nBills ready to post: 3\nPosted to A/R: 3\nNot posted: 0\n");
  EXPECT_NE(r.err.find("message box [Tallowmere] Posting Finished"), std::string::npos) << r.err;
  EXPECT_EQ(
      ltltest::flat(query("SELECT INVOICENUM,CUSTREF,INVAMT FROM VXRAR1" + posted + " ORDER BY INVOICENUM")),
      "100002|MOTR04|694.77;100003|BUCK02|588.71;100004Z1|LAKE05|-298.62");

  r = cli({"--answer", "cancel", "post-ar", "02/29/2024"});  // the report not printed
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Posted to A/R: 1\n"), std::string::npos) << r.out;

  r = cli({"post-ar", "02/29/2024"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Posted to A/R: 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("No Records Match"), std::string::npos) << r.err;
  EXPECT_EQ(query("SELECT * FROM VXRAR1" + posted).size(), 4u) << "no invoice made twice";

  EXPECT_EQ(cli({"post-ar"}).status, 2);
}

LTL_ENGINES(CliPostAr);

}  // namespace
