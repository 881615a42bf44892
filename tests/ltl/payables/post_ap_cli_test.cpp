// ltl-cli post-ap: posting to A/P unattended in processes of its own, also two at once on one
// database, on both engines.
#include <gtest/gtest.h>

#include <thread>

#include "tests/apps/run_program.h"
#include "tests/apps/temp_dir.h"
#include "tests/ltl/payables/payables_fixture.h"

#ifdef LTL_CLI

namespace {

using aptest::Slot;

// Runs ltl-cli in a process of its own against the fixture's database. Its settings, data and home
// directories all sit under a temporary directory owned by the fixture.
class PostApCli : public aptest::PayablesTest {
 protected:
  apptest::RunResult cli(std::vector<std::string> args) {
    // LTL_TODAY gives the program the fixture's today, so invoice ages made with daysAgo match in
    // both processes. LTL_DATABASE is emptied so that only the --database argument names the
    // database.
    std::map<std::string, std::string> env = {{"LTL_SETTINGS_DIR", (home / "config").string()},
                                              {"XDG_DATA_HOME", (home / "data").string()},
                                              {"HOME", home.path().string()},
                                              {"LTL_MODULE_DIR", LTL_SIBLING_DIR},
                                              {"LTL_TODAY", kToday},
                                              {"LTL_DATABASE", ""}};
    // The database and --quiet are put in front of the caller's arguments, so a test passes only
    // the command and its due date.
    args.insert(args.begin(), {"--database", url(), "--quiet"});
    return apptest::runProgram(LTL_CLI, args, env);
  }
  apptest::TempDir home;
};

// V999 is not a valid vendor, so B2's row has errors. The program answers the error question as a
// box would, goes on without it and exits 0. A second run has nothing to post and exits 1. An
// empty due date exits 1 with the due-date message, and a missing due-date argument exits 2.
TEST_P(PostApCli, PostsWithADueDateAndSaysWhatItDid) {
  bill("B1", {{"V100", "125.00", "INV-1", daysAgo(45)}});
  bill("B2", {{"V999", "5.00", "INV-2", daysAgo(45)}});
  auto r = cli({"post-ap", "04/30/2026"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 invoices made, 0 refused, 0 posted by another run, 1 rows with errors"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("F B1 slot 1 V100 INV-1 125.00"), std::string::npos) << r.out;
  // The question about the rows with errors was answered as boxes are: go on without them.
  EXPECT_NE(r.err.find("There were errors"), std::string::npos) << r.err;
  EXPECT_EQ(rows("SELECT BILLNUMBER,DUEDATE,INVAMT FROM VXRAP1"), "B1|04/30/2026|125.00");

  // Nothing more can be posted: a non-zero status.
  r = cli({"post-ap", "04/30/2026"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("0 invoices made"), std::string::npos) << r.out;
  r = cli({"post-ap", ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Please Enter a Due Date"), std::string::npos) << r.err;
  EXPECT_EQ(cli({"post-ap"}).status, 2);
}

TEST_P(PostApCli, TwoProcessesPostingAtOnceMakeEachInvoiceOnce) {
  constexpr int kBills = 25;
  for (int i = 0; i < kBills; ++i) {
    std::string n = std::to_string(1000 + i);
    // The empty middle entry leaves slot 2 blank, so each bill has open slots 1 and 3, giving two
    // invoices per bill.
    bill(n, {{"V100", "10.00", "A" + n, daysAgo(45)}, {}, {"V200", "20.00", "B" + n, daysAgo(45)}});
  }
  apptest::RunResult a, b;
  std::thread first([&] { a = cli({"post-ap", "04/30/2026"}); });
  std::thread second([&] { b = cli({"post-ap", "04/30/2026"}); });
  first.join();
  second.join();
  // At least one run must succeed. The other may find every slot taken and exit 1.
  EXPECT_TRUE(a.status == 0 || b.status == 0) << a.out << a.err << b.out << b.err;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP1"), std::to_string(2 * kBills));
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT INVREF) FROM VXRAP1"), std::to_string(2 * kBills));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAP2"), std::to_string(2 * kBills));
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE TRANSAP1 = '1' AND TRANSAP3 = '1' AND APPOSTED = '1'"),
      std::to_string(kBills));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLT2"), "0");
  // Between them the two runs made every invoice, each once.
  auto made = [](const std::string& out) {
    auto at = out.find(" invoices made");
    auto from = out.rfind(' ', at - 1);
    return at == std::string::npos ? -1 : std::stoi(out.substr(from + 1, at - from - 1));
  };
  EXPECT_EQ(made(a.out) + made(b.out), 2 * kBills) << a.out << "\n" << b.out;
}

LTL_ENGINES(PostApCli);

}  // namespace

#endif
