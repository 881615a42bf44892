// Failure injection: a chosen statement fails (or the connection drops) so that tests can prove
// operations of several statements all-or-nothing; and the checker built on it, which must catch
// an operation that is not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "q32015/connection.h"
#include "q32015/nextnum.h"
#include "tests/support/db_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using Effect = q32::FaultPlan::Effect;
using ltltest::flat;

// SetUp leaves one FTHEAD row, KEEP, and an empty FTLINE, so an undone operation always returns to
// one header count and zero lines.
class Fault : public ltltest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // An engine the base fixture skipped or failed to reach gets no tables.
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"CREATE TABLE FTHEAD (REFERENCE CHAR(10), RECNO NUMERIC(10))",
          "CREATE TABLE FTLINE (REFERENCE CHAR(10), AMOUNT CHAR(12), RECNO NUMERIC(10))",
          "INSERT INTO FTHEAD (REFERENCE,RECNO) VALUES ('KEEP',1)"});
  }

  // A header and two lines, in one transaction when `atomic`.
  bool addOrder(bool atomic) {
    q32::Failure f;
    std::optional<q32::Transaction> tx;
    if (atomic) {
      // If the transaction cannot begin, no statement runs.
      tx.emplace(db());
      if (!tx->ok()) return false;
    }
    // The && chain stops at the first failed statement, leaving the transaction uncommitted; RECNO
    // comes from the FTHEAD counter in blocks of 100.
    bool ok = db().run(q32::Sql("INSERT INTO FTHEAD (REFERENCE,RECNO) VALUES ('NEW',?)")
                           .bind(static_cast<long long>(NextNum(instance(), 1, "FTHEAD", 100))),
                       f) &&
              db().run("INSERT INTO FTLINE (REFERENCE,AMOUNT,RECNO) VALUES ('NEW','10.00',1)", f) &&
              db().run("UPDATE FTLINE SET AMOUNT = '12.50' WHERE REFERENCE = 'NEW'", f);
    if (!ok) return false;
    // Without a transaction the earlier statements stay applied even though a later one may have
    // failed.
    return !tx || tx->commit();
  }
};

TEST_P(Fault, NthStatementOrPatternFailsOnceAndStatementsAreCounted) {
  q32::FaultPlan plan;
  // Counting starts at the injection: the second statement fails once with code "Injected", and
  // the third runs.
  plan.nth = 2;
  db().injectFault(plan);
  q32::Failure f;
  EXPECT_TRUE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('A',1)", f));
  EXPECT_FALSE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('B',2)", f));
  EXPECT_EQ(f.code, "Injected");
  EXPECT_NE(f.statement.find("'B'"), std::string::npos) << "the failure names the statement that failed";
  EXPECT_TRUE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('C',3)", f)) << "one failure only";
  EXPECT_TRUE(db().faultFired());
  EXPECT_EQ(db().statementsSeen(), 3);

  plan = {};
  // The pattern matches regardless of case, so the plain SELECT passes and the UPDATE fails.
  plan.pattern = "update ftline";
  db().injectFault(plan);
  VXRSConnection c(instance());
  EXPECT_TRUE(c.ExecSQL("SELECT COUNT(*) FROM FTLINE"));
  EXPECT_FALSE(c.ExecSQL("UPDATE FTLINE SET AMOUNT = '1' WHERE RECNO = 1"));
  EXPECT_EQ(c.ErrorText1(), "Injected");
  db().clearFault();
  EXPECT_TRUE(c.ExecSQL("UPDATE FTLINE SET AMOUNT = '1' WHERE RECNO = 1"));
  // Row B never went in, leaving A and C.
  EXPECT_EQ(flat(query("SELECT REFERENCE FROM FTLINE ORDER BY RECNO")), "A;C");
}

TEST_P(Fault, FailedCommitUndoesTheWork) {
  q32::FaultPlan plan;
  // All three statements succeed and the COMMIT alone fails, yet the KEEP row stays the only
  // header.
  plan.pattern = "COMMIT";
  db().injectFault(plan);
  EXPECT_FALSE(addOrder(true));
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FTHEAD"), "1");
}

TEST_P(Fault, DroppedConnectionLosesTheTransactionAndTheDatabaseWorksAfterwards) {
  q32::Transaction tx(db());
  ASSERT_TRUE(tx.ok());
  q32::Failure f;
  ASSERT_TRUE(db().run("INSERT INTO FTHEAD (REFERENCE,RECNO) VALUES ('LOST',2)", f));
  q32::FaultPlan plan;
  plan.nth = 1;
  // Dropping the connection ends the open transaction; every statement in it fails until it is
  // finished, and a new statement after clearFault runs normally.
  plan.effect = Effect::DropConnection;
  db().injectFault(plan);
  EXPECT_FALSE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('LOST',1)", f));
  EXPECT_FALSE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('LATER',2)", f))
      << "nothing more runs on a lost connection inside its transaction";
  db().clearFault();
  EXPECT_FALSE(tx.commit());
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(flat(query("SELECT REFERENCE FROM FTHEAD")), "KEEP") << "the transaction's work is gone";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FTLINE"), "0");
  EXPECT_TRUE(db().run("INSERT INTO FTLINE (REFERENCE,RECNO) VALUES ('AGAIN',3)", f)) << f.text();
  EXPECT_EQ(scalar("SELECT REFERENCE FROM FTLINE"), "AGAIN");
}

TEST_P(Fault, CheckerPassesAnAtomicOperationWithBothEffects) {
  for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
    // Reset before each effect so both passes start from the same rows.
    exec({"DELETE FROM FTLINE", "DELETE FROM FTHEAD WHERE REFERENCE = 'NEW'"});
    long long statements = ltltest::expectAllOrNothing(
        db(), {"FTHEAD", "FTLINE"}, [&] { return addOrder(true); }, effect);
    EXPECT_EQ(statements, 4) << "three statements and the COMMIT";
  }
  // The last pass completed, so its update is what remains.
  EXPECT_EQ(scalar("SELECT AMOUNT FROM FTLINE"), "12.50");
}

TEST_P(Fault, CheckerCatchesAnOperationThatIsNotAtomic) {
  // EXPECT_NONFATAL_FAILURE requires the checker to report exactly one non-fatal failure
  // containing the given text.
  EXPECT_NONFATAL_FAILURE(
      ltltest::expectAllOrNothing(db(), {"FTHEAD", "FTLINE"}, [&] { return addOrder(false); }),
      "left the data changed");
}

TEST_P(Fault, CheckerCatchesAFailureReportedAsSuccess) {
  EXPECT_NONFATAL_FAILURE(ltltest::expectAllOrNothing(db(), {"FTHEAD", "FTLINE"},
                                                      [&] {
                                                        // The result is discarded, so an injected failure is
                                                        // reported as success.
                                                        addOrder(true);
                                                        return true;
                                                      }),
                          "reported as success");
}

TEST_P(Fault, CheckerWithResetAcceptsEitherWholeStateAndCatchesHalfOfOne) {
  auto reset = [&] { exec({"DELETE FROM FTLINE", "DELETE FROM FTHEAD WHERE REFERENCE = 'NEW'"}); };
  // A read after the commit may fail without undoing the work.
  auto thenRead = [&] {
    if (!addOrder(true)) return false;
    q32::Failure f;
    // The read's result is ignored: after the commit its failure cannot undo the order.
    db().run("SELECT COUNT(*) FROM FTLINE", f);
    return true;
  };
  // Five statements: three inserts and updates, the COMMIT and the trailing SELECT.
  EXPECT_EQ(ltltest::expectAllOrNothing(db(), {"FTHEAD", "FTLINE"}, thenRead, reset), 5);
  EXPECT_NONFATAL_FAILURE(
      ltltest::expectAllOrNothing(db(), {"FTHEAD", "FTLINE"}, [&] { return addOrder(false); }, reset),
      "half changed");
}

LTL_ENGINES(Fault);

}  // namespace
