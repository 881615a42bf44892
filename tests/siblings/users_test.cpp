// The users table: who gets which level, and who may change it. Both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "ltl/platform/siblings.h"
#include "siblings/common/users.h"
#include "siblings/vxrcmp32/users_api.h"
#include "tests/siblings/fixture.h"
#include "tests/support/helper_procs.h"

namespace {

namespace users = sib::users;
using sibtest::fn;

// Wraps the sib::users calls on the fixture's database and turns failures into test failures.
// signIn gives -1 on failure, setLevel returns "ok" or the refusal text, and all returns an empty
// list on failure.
class Users : public sibtest::SiblingDbTest {
 protected:
  int signIn(const char* account) {
    std::string error;
    auto level = users::signIn(db(), account, error);
    EXPECT_TRUE(level.has_value()) << account << ": " << error;
    return level.value_or(-1);
  }
  std::string setLevel(const char* acting, const char* account, int level) {
    std::string error;
    bool ok = users::setLevel(db(), acting, account, level, error);
    // setLevel must leave the error empty exactly when it succeeds.
    EXPECT_EQ(ok, error.empty());
    return ok ? "ok" : error;
  }
  std::vector<users::User> all() {
    std::string error;
    auto list = users::list(db(), error);
    EXPECT_TRUE(list) << error;
    return list.value_or(std::vector<users::User>{});
  }
};

TEST_P(Users, FirstAccountGetsNineLaterOnesTheDefaultLevel) {
  // The first account ever signed in gets level 9 and is recorded as FIRSTUSER in VXRCMP02. Later
  // new accounts get kStartingDefaultLevel, which the list shows as 1.
  EXPECT_EQ(signIn("alice"), 9);
  EXPECT_EQ(signIn("bob"), users::kStartingDefaultLevel);
  // Signing in again finds the existing row, so the level is not reassigned.
  EXPECT_EQ(signIn("alice"), 9);  // the same account again: its row, not a new one
  EXPECT_EQ(all(), (std::vector<users::User>{{"alice", 9}, {"bob", 1}}));
  EXPECT_EQ(scalar("SELECT FIRSTUSER FROM VXRCMP02 WHERE RECNO = 1"), "alice");
}

TEST_P(Users, AnAdministratorChangesLevelsAndTheDefault) {
  signIn("alice");
  signIn("bob");
  EXPECT_EQ(setLevel("alice", "bob", 5), "ok");
  EXPECT_EQ(signIn("bob"), 5);
  // An account can be given its level before it first starts.
  EXPECT_EQ(setLevel("alice", "carol", 7), "ok");
  EXPECT_EQ(signIn("carol"), 7);

  std::string error;
  // A changed default applies to accounts first seen after the change.
  ASSERT_TRUE(users::setDefaultLevel(db(), "alice", 3, error)) << error;
  EXPECT_EQ(users::defaultLevel(db(), error), 3);
  EXPECT_EQ(signIn("dave"), 3);
}

TEST_P(Users, LevelChangesAreRefusedUnlessSound) {
  signIn("alice");
  signIn("bob");
  // The refusals shown: the acting account must be level 9, the level must be 0 to 9, the account
  // name must not be empty, and the last level 9 account cannot be lowered.
  EXPECT_EQ(setLevel("bob", "bob", 9), "Only a level 9 user can change user levels");
  EXPECT_EQ(setLevel("alice", "bob", 10), "A user level is a number from 0 to 9");
  EXPECT_EQ(setLevel("alice", "bob", -1), "A user level is a number from 0 to 9");
  EXPECT_EQ(setLevel("alice", "", 4), "Not an account name: \"\"");
  EXPECT_EQ(setLevel("alice", "alice", 8), "At least one user must keep level 9");
  EXPECT_EQ(setLevel("alice", "bob", 9), "ok");
  // Lowering oneself succeeds once another level 9 account exists. Afterwards the lowered account
  // can no longer change levels.
  EXPECT_EQ(setLevel("alice", "alice", 8), "ok");  // bob keeps level 9
  EXPECT_EQ(setLevel("alice", "bob", 1), "Only a level 9 user can change user levels");
  std::string error;
  // The default level may not be 9.
  EXPECT_FALSE(users::setDefaultLevel(db(), "alice", 9, error));
  EXPECT_EQ(all(), (std::vector<users::User>{{"alice", 8}, {"bob", 9}}));
}

// Each thread opens its own connection, so the first-account rule has to hold in the database
// rather than in this process. Of six sign-ins, exactly one may get 9.
TEST_P(Users, OfAccountsStartingTogetherExactlyOneGetsNine) {
  // Separate connections, as separate workstations would have.
  constexpr int kAccounts = 6;
  std::atomic<int> nines{0}, failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kAccounts; ++i)
    threads.emplace_back([&, i] {
      q32::Failure f;
      auto own = q32::Database::open(url(), &f);
      std::string error;
      // A failed open counts as a failure, just like a refused sign-in.
      auto level = own ? users::signIn(*own, "clerk" + std::to_string(i), error) : std::nullopt;
      if (!level)
        ++failures;
      else if (*level == 9)
        ++nines;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(nines.load(), 1);
  // Every one of the six accounts must end up with a row.
  EXPECT_EQ(all().size(), static_cast<size_t>(kAccounts));
}

// Two administrators on separate workstations, each lowering the other or each lowering
// themselves, at the same moment: exactly one change goes through and one of them keeps level 9.
TEST_P(Users, AdministratorsLoweredAtOnceLeaveOneAtNine) {
  signIn("alice");
  ASSERT_EQ(setLevel("alice", "bob", 9), "ok");
  // The twelve rounds alternate two cases. In even rounds each account lowers itself; in odd
  // rounds each lowers the other.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both accounts are put back to 9 before every round.
    exec({"UPDATE VXRCMP01 SET USERLEVEL = '9'"});
    const bool crosswise = round % 2;
    // One users_helper process per argument list. Each waits for the common start file and prints
    // a single line, "ok" or the refusal, so the two changes race on separate connections.
    auto runs = q32test::runHelpers(
        SIBLINGS_USERS_HELPER, "setlevel", url(),
        {{"alice", crosswise ? "bob" : "alice", "5"}, {"bob", crosswise ? "alice" : "bob", "5"}});
    std::vector<std::string> answers;
    for (const auto& r : runs) {
      ASSERT_EQ(r.exitCode, 0);
      ASSERT_EQ(r.lines.size(), 1u);
      answers.push_back(r.lines[0]);
    }
    std::sort(answers.begin(), answers.end());
    // Sorted, the refusal comes before "ok". Crosswise, the loser was already lowered to 5 and is
    // no longer an administrator. Otherwise, lowering itself would leave no level 9.
    EXPECT_EQ(answers, (std::vector<std::string>{crosswise ? "Only a level 9 user can change user levels"
                                                           : "At least one user must keep level 9",
                                                 "ok"}));
    // Exactly one level 9 account remains after every round.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM VXRCMP01 WHERE USERLEVEL = '9'"), "1");
  }
}

// Exercises VXRCMP32.DLL's C exports for the account running the test process, the only account on
// file, which therefore gets 9.
TEST_P(Users, TheUserModuleAnswersForTheAccountRunningTheHost) {
  auto level = fn<ltl::sib::ReturnCurrentUserLevelFn>("VXRCMP32.DLL", "ReturnCurrentUserLevel");
  auto name = fn<ltl::sib::ReturnCurrentUserNameFn>("VXRCMP32.DLL", "ReturnCurrentUserName");
  auto setLevelFn = fn<VXRSetUserLevelFn>("VXRCMP32.DLL", "VXRSetUserLevel");
  auto list = fn<VXRListUsersFn>("VXRCMP32.DLL", "VXRListUsers");
  auto lastError = fn<VXRUserErrorFn>("VXRCMP32.DLL", "VXRUserError");

  const std::string me = users::currentAccount();
  ASSERT_FALSE(me.empty());
  EXPECT_EQ(level(), 9);
  // A second call must give the same level.
  EXPECT_EQ(level(), 9);
  char buffer[ltl::sib::kUserNameSize];
  EXPECT_EQ(name(buffer), 1);
  EXPECT_EQ(std::string(buffer), me);
  // A null buffer returns 0.
  EXPECT_EQ(name(nullptr), 0);

  EXPECT_EQ(setLevelFn("clerk", 4), 1);
  // Lowering the only level 9 account returns 0, and VXRUserError then holds the refusal text.
  EXPECT_EQ(setLevelFn(me.c_str(), 2), 0);
  EXPECT_STREQ(lastError(), "At least one user must keep level 9");
  std::vector<std::string> seen;
  // A captureless lambda converts to the plain function pointer the export takes, and ctx carries
  // the vector being filled.
  auto collect = [](const char* n, int l, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(n) + "=" + std::to_string(l));
  };
  // The return value is the number of users reported to the callback.
  EXPECT_EQ(list(collect, &seen), 2);
  std::vector<std::string> expected{"clerk=4", me + "=9"};
  std::sort(expected.begin(), expected.end());  // the list is in name order
  EXPECT_EQ(seen, expected);
  // The call log records the level returned and the quoted account name.
  EXPECT_EQ(sib::callsOf("ReturnCurrentUserLevel").back().line(),
            "VXRCMP32.DLL ReturnCurrentUserLevel() -> 9 [account " + sib::quoted(me) + "]");
}

LTL_ENGINES(Users);

TEST(UsersWithoutDatabase, TheLowestLevelAndStillTheName) {
  ASSERT_EQ(q32::defaultDatabase(), nullptr);
  // Without a registered database the level falls back to 0, but the name still comes from the
  // system account.
  EXPECT_EQ(fn<ltl::sib::ReturnCurrentUserLevelFn>("VXRCMP32.DLL", "ReturnCurrentUserLevel")(), 0);
  char buffer[ltl::sib::kUserNameSize];
  EXPECT_EQ(fn<ltl::sib::ReturnCurrentUserNameFn>("VXRCMP32.DLL", "ReturnCurrentUserName")(buffer), 1);
  EXPECT_EQ(std::string(buffer), users::currentAccount());
}

}  // namespace
