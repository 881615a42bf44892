// Record numbering: never the same number twice for a counter, across connections,
// transactions and processes, on both engines.
#include <gtest/gtest.h>

#include <set>

#include "q32015/connection.h"
#include "q32015/nextnum.h"
#include "tests/support/helper_procs.h"
#include "tests/support/db_fixture.h"

namespace {

class NextNumber : public ltltest::DbTest {
 protected:
  long long take(q32::Database& d, std::string_view counter, long long block = 100, long long count = 1) {
    q32::Failure f;
    long long n = q32::nextNumber(d, counter, count, block, f);
    EXPECT_GT(n, 0) << f.text();
    return n;
  }
};

TEST_P(NextNumber, RisesWithinAProcessAndNeverRepeats) {
  std::set<long long> seen;
  long long last = 0;
  for (int i = 0; i < 300; ++i) {
    long long n = take(db(), "VXRLTL82", 7);
    EXPECT_GT(n, last);
    EXPECT_TRUE(seen.insert(n).second) << n;
    last = n;
  }
  EXPECT_EQ(NextNum(instance(), 1, "VXRLTL82", 7, 0, 1), static_cast<double>(last + 1));
}

TEST_P(NextNumber, NewCounterStartsAboveTheTablesRecords) {
  exec({"CREATE TABLE NNBILL (BILLNUMBER CHAR(10), RECNO NUMERIC(10))",
        "INSERT INTO NNBILL (BILLNUMBER,RECNO) VALUES ('a',41)", "INSERT INTO NNBILL (BILLNUMBER,RECNO) VALUES ('b',7)"});
  EXPECT_EQ(NextNum(instance(), 1, "NNBILL", 100, 0, 1), 42);
  EXPECT_EQ(NextNum(instance(), 1, "nnbill", 100, 0, 1), 43) << "counter names are not case-sensitive";
  // No table of that name: from 1; a name that is no table name at all: from 1 too.
  EXPECT_EQ(NextNum(instance(), 1, "VXRTR11C", 10, 0, 1), 1);
  EXPECT_EQ(NextNum(instance(), 1, "TMP 'x'", 10, 0, 1), 1);
  // An empty table starts at 1.
  exec({"CREATE TABLE NNEMPTY (RECNO NUMERIC(10))"});
  EXPECT_EQ(NextNum(instance(), 1, "NNEMPTY", 10, 0, 1), 1);
}

TEST_P(NextNumber, CountTakesConsecutiveNumbers) {
  long long first = take(db(), "NNRUN", 10, 4);
  EXPECT_EQ(take(db(), "NNRUN", 10), first + 4);
  long long big = take(db(), "NNRUN", 10, 25);  // more than a block
  EXPECT_GT(big, first + 4);
  EXPECT_EQ(take(db(), "NNRUN", 10), big + 25);
}

TEST_P(NextNumber, ConnectionsTakeFromOneCounter) {
  std::vector<std::shared_ptr<q32::Database>> conns{dbPtr()};
  for (int i = 0; i < 2; ++i) {
    q32::Failure f;
    conns.push_back(q32::Database::open(url(), &f));
    ASSERT_TRUE(conns.back()) << f.text();
  }
  std::set<long long> seen;
  for (int i = 0; i < 120; ++i) {
    long long n = take(*conns[static_cast<size_t>(i) % conns.size()], "VXRTRPO", 1 + i % 5);
    EXPECT_TRUE(seen.insert(n).second) << n;
  }
}

// A bill save that fails is rolled back; its numbers must not come round again.
TEST_P(NextNumber, RollbackDoesNotGiveNumbersBack) {
  exec({"CREATE TABLE NNLINE (RECNO NUMERIC(10))"});
  std::set<long long> taken;
  {
    q32::Transaction tx(db());
    for (int i = 0; i < 5; ++i) {
      long long n = take(db(), "NNLINE", 1);
      taken.insert(n);
      exec({"INSERT INTO NNLINE (RECNO) VALUES (" + std::to_string(n) + ")"});
    }
    ASSERT_TRUE(tx.rollback()) << tx.failure().text();
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM NNLINE"), "0");
  // A fresh connection holds no block in memory: it asks the database.
  q32::Failure f;
  auto fresh = q32::Database::open(url(), &f);
  ASSERT_TRUE(fresh) << f.text();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(taken.count(take(*fresh, "NNLINE", 1)));
  // Nested in an inner transaction that rolls back, likewise.
  {
    q32::Transaction outer(db());
    {
      q32::Transaction inner(db());
      taken.insert(take(db(), "NNLINE", 1));
    }
    ASSERT_TRUE(outer.commit());
  }
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(taken.count(take(*fresh, "NNLINE", 1)));
}

TEST_P(NextNumber, NoDatabaseNoNumber) {
  static const char elsewhere = 0;
  EXPECT_EQ(NextNum(&elsewhere, 1, "VXRLTL81", 100, 0, 1), 0);
  EXPECT_EQ(NextNum(instance(), 1, "", 100, 0, 1), 0);
}

// Several workstations saving at once: each process takes numbers one at a time or
// in small blocks, all racing to create the counter too.
TEST_P(NextNumber, ProcessesAtOnceNeverShareANumber) {
  exec({"CREATE TABLE NNPROC (RECNO NUMERIC(10))", "INSERT INTO NNPROC (RECNO) VALUES (1000)"});
  const int processes = 4, each = 150;
  std::vector<std::vector<std::string>> args;
  for (int p = 0; p < processes; ++p) args.push_back({"NNPROC", std::to_string(each), p % 2 ? "1" : "10"});
  auto runs = q32test::runHelpers(Q32015_DB_HELPER, "nextnum", url(), args);
  std::set<long long> seen;
  for (auto& r : runs) {
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), static_cast<size_t>(each));
    for (auto& line : r.lines) {
      long long n = std::atoll(line.c_str());
      EXPECT_GT(n, 1000);
      EXPECT_TRUE(seen.insert(n).second) << "handed out twice: " << n;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(processes * each));
  EXPECT_FALSE(seen.count(take(db(), "NNPROC")));
}

LTL_ENGINES(NextNumber);

}  // namespace
