// Connections, prepared statements, failures, rows changed and transactions on both
// engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "q32015/connection.h"
#include "q32015/durability.h"
#include "q32015/schema.h"
#include "tests/support/db_fixture.h"

namespace {

// Creates CNCUST with ACME, which has NEXTNUM '5' and a date, and BOLT, whose NEXTNUM and SINCE
// are left unset.
class Connection : public ltltest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec(
        {"CREATE TABLE CNCUST (REFERENCE CHAR(10), NAME CHAR(30), NEXTNUM CHAR(10), SINCE DATE, RECNO "
         "NUMERIC(10))",
         "INSERT INTO CNCUST (REFERENCE,NAME,NEXTNUM,SINCE,RECNO) VALUES ('ACME','Acme "
         "Freight','5',{03/15/2021},1)",
         "INSERT INTO CNCUST (REFERENCE,NAME,RECNO) VALUES ('BOLT','Bolt Supply',2)"});
  }
  // Counts rows as text, with an optional clause appended, such as count("WHERE RECNO = 1").
  std::string count(std::string_view where = "") {
    return scalar("SELECT COUNT(*) FROM CNCUST " + std::string(where));
  }
};

TEST_P(Connection, ReadsRowsByColumnNumberAsText) {
  VXRSConnection c(instance(), 1, 0);
  ASSERT_TRUE(c.IsConnected());
  // Columns are numbered from 1 in SELECT order.
  ASSERT_TRUE(c.ExecSQL("SELECT REFERENCE,NAME,SINCE,RECNO,NEXTNUM FROM CNCUST ORDER BY RECNO"))
      << c.FailureText();
  EXPECT_EQ(c.ColumnCount(), 5);
  EXPECT_EQ(c.ColumnName(2), "NAME");
  EXPECT_EQ(c.GetColumn(1), "") << "nothing before the first FetchNext";
  ASSERT_TRUE(c.FetchNext());
  EXPECT_EQ(c.GetColumn(1), "ACME");
  // A DATE reads as MM/DD/YYYY text.
  EXPECT_EQ(c.GetColumn(3), "03/15/2021");
  EXPECT_EQ(c.GetColumn(4), "1");
  EXPECT_FALSE(c.IsNull(3));
  // A 5-byte buffer takes 4 characters and the terminator, so "Acme Freight" reads as "Acme" and
  // the call still returns true.
  char small[5];
  EXPECT_TRUE(c.GetColumn(2, small, sizeof small));
  EXPECT_STREQ(small, "Acme");
  ASSERT_TRUE(c.FetchNext());
  EXPECT_EQ(c.GetColumn(1), "BOLT");
  // Empty text does not tell NULL from empty; IsNull does. SINCE (column 3) is NULL, while NEXTNUM
  // (column 5) is reported not NULL.
  EXPECT_EQ(c.GetColumn(3), "");
  EXPECT_TRUE(c.IsNull(3));
  EXPECT_EQ(c.GetColumn(5), "") << "a CHAR never set reads empty";
  EXPECT_FALSE(c.IsNull(5));
  // Columns 0 and 6 lie outside 1..5 and read empty. The buffer form returns false and leaves an
  // empty string.
  EXPECT_EQ(c.GetColumn(0), "");
  EXPECT_EQ(c.GetColumn(6), "");
  EXPECT_FALSE(c.GetColumn(6, small, sizeof small));
  EXPECT_STREQ(small, "");
  // Once the rows run out, FetchNext keeps returning false and the columns read empty.
  EXPECT_FALSE(c.FetchNext());
  EXPECT_FALSE(c.FetchNext());
  EXPECT_EQ(c.GetColumn(1), "");
}

TEST_P(Connection, FailureKeepsStatementAndBothErrorTexts) {
  VXRSConnection c(instance());
  const std::string bad = "INSERT INTO NOSUCHTABLE (A) VALUES ('x')";
  ASSERT_FALSE(c.ExecSQLChange(bad));
  // A failed change keeps its statement and two error texts. FailureText joins them as statement,
  // text 1, a blank line, then text 2.
  EXPECT_EQ(c.LastStatement(), bad);
  EXPECT_FALSE(c.ErrorText1().empty());
  std::string message = c.ErrorText2();
  // Lowercased so the check holds whatever case the engine's message uses.
  std::transform(message.begin(), message.end(), message.begin(), ::tolower);
  EXPECT_NE(message.find("nosuchtable"), std::string::npos) << message;
  EXPECT_EQ(c.FailureText(), bad + "\n" + c.ErrorText1() + "\n\n" + c.ErrorText2());
  EXPECT_FALSE(c.FetchNext());
  // The next statement starts clean.
  ASSERT_TRUE(c.ExecSQL("SELECT NAME FROM CNCUST WHERE REFERENCE = 'BOLT'"));
  // A successful statement clears the second error text left by the failure.
  EXPECT_TRUE(c.ErrorText2().empty());
  ASSERT_TRUE(c.FetchNext());
  EXPECT_EQ(c.GetColumn(1), "Bolt Supply");
}

// The pro-number claim: the update that still sees the old value wins, the other
// changes nothing and must read again.
TEST_P(Connection, RowsChangedDecidesCompareAndSet) {
  VXRSConnection first(instance()), second(instance());
  // The update matches only while NEXTNUM is still '5', so only one of two claimants can change
  // the row.
  const char* claim = "UPDATE CNCUST SET NEXTNUM = '6' WHERE NEXTNUM = '5'";
  ASSERT_TRUE(first.ExecSQLChange(claim));
  EXPECT_EQ(first.RowsChanged(), 1);
  ASSERT_TRUE(second.ExecSQLChange(claim));
  // The losing claim succeeds as a statement but changes 0 rows, which is how a caller learns it
  // must read again.
  EXPECT_EQ(second.RowsChanged(), 0);
  ASSERT_TRUE(second.ExecSQLChange("UPDATE CNCUST SET NAME = 'x'"));
  // The unconditional update changes both rows. A SELECT afterwards resets RowsChanged to 0.
  EXPECT_EQ(second.RowsChanged(), 2);
  ASSERT_TRUE(second.ExecSQL("SELECT * FROM CNCUST"));
  EXPECT_EQ(second.RowsChanged(), 0);
  ASSERT_TRUE(second.ExecSQLChange("DELETE FROM CNCUST WHERE RECNO = 2"));
  EXPECT_EQ(second.RowsChanged(), 1);
}

TEST_P(Connection, PreparedStatementRunsManyTimesWithNewValues) {
  VXRConnection ins(instance());
  ASSERT_TRUE(ins.PrepareSQL("INSERT INTO CNCUST (REFERENCE,NAME,SINCE,RECNO) VALUES (?,?,?,?)"))
      << ins.FailureText();
  EXPECT_EQ(ins.ParamCount(), 4);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(ins.BindParam(1, "P" + std::to_string(i)));
    // Odd i binds a NULL name and even i binds "name", for records 10 to 14.
    ASSERT_TRUE(ins.BindParam(2, i % 2 ? q32::Value::null() : q32::Value("name")));
    // The date is bound as M/D/YYYY and read back later as 01/02/2024.
    ASSERT_TRUE(ins.BindDate(3, "1/2/2024"));
    ASSERT_TRUE(ins.BindParam(4, 10.0 + i));
    ASSERT_TRUE(ins.ExecuteSQL()) << ins.FailureText();
    EXPECT_EQ(ins.RowsChanged(), 1);
  }
  // Parameter numbers outside 1..4 are refused.
  EXPECT_FALSE(ins.BindParam(0, "x"));
  EXPECT_FALSE(ins.BindParam(5, "x"));

  VXRConnection sel(instance());
  ASSERT_TRUE(
      sel.PrepareSQL("SELECT REFERENCE,NAME,SINCE,RECNO FROM CNCUST WHERE RECNO >= ? ORDER BY RECNO"));
  // Each start value returns 15 - from rows (2, 4, then 1) from the same prepared statement,
  // whether the start moves down or up.
  for (int from : {13, 11, 14}) {
    ASSERT_TRUE(sel.BindParam(1, from));
    ASSERT_TRUE(sel.ExecuteSQL()) << sel.FailureText();
    int rows = 0;
    while (sel.FetchNext()) {
      // Rows come in RECNO order from the start value, so row k is record from + k with reference
      // "P" followed by recno - 10.
      int recno = from + rows++;
      EXPECT_EQ(sel.ColumnVar(1), "P" + std::to_string(recno - 10));
      // Odd record numbers got NULL names, which read as empty and are reported by IsNull.
      EXPECT_EQ(sel.ColumnVar(2), recno % 2 ? "" : "name");
      EXPECT_EQ(sel.IsNull(2), recno % 2 == 1);
      EXPECT_EQ(sel.ColumnVar(3), "01/02/2024");
      EXPECT_EQ(sel.ColumnVar(4), std::to_string(recno));
    }
    EXPECT_EQ(rows, 15 - from);
  }
  // A whole number bound into a text column reads as written, without ".0".
  ASSERT_TRUE(ins.BindParam(2, 1234.0));
  ASSERT_TRUE(ins.BindParam(4, 99));
  ASSERT_TRUE(ins.ExecuteSQL());
  EXPECT_EQ(scalar("SELECT NAME FROM CNCUST WHERE RECNO = 99"), "1234");
}

TEST_P(Connection, RefusesMisuseWithAReason) {
  VXRConnection c(instance());
  // ExecuteSQL before any PrepareSQL fails.
  EXPECT_FALSE(c.ExecuteSQL()) << "nothing prepared";
  ASSERT_TRUE(c.PrepareSQL("SELECT NAME FROM CNCUST WHERE REFERENCE = ? AND RECNO = ?"));
  ASSERT_TRUE(c.BindParam(1, "ACME"));
  // 31 is not a month in M/D/YYYY. The bind is accepted, but ExecuteSQL fails with "not a date" in
  // ErrorText2.
  ASSERT_TRUE(c.BindDate(2, "31/12/2024"));
  EXPECT_FALSE(c.ExecuteSQL());
  EXPECT_NE(c.ErrorText2().find("not a date"), std::string::npos) << c.ErrorText2();
  // An invalid date literal in braces is refused at PrepareSQL, with ErrorText1 "Dialect".
  EXPECT_FALSE(c.PrepareSQL("SELECT NAME FROM CNCUST WHERE SINCE = {99/99/2024}"));
  EXPECT_EQ(c.ErrorText1(), "Dialect");

  VXRSConnection s(instance());
  // A Sql with an unbound placeholder is refused, and so is a text holding two statements. The
  // count stays 2.
  EXPECT_FALSE(s.ExecSQL(q32::Sql("SELECT NAME FROM CNCUST WHERE REFERENCE = ?")));  // value missing
  EXPECT_FALSE(s.ExecSQL("SELECT NAME FROM CNCUST; DELETE FROM CNCUST"));
  EXPECT_EQ(count(), "2");

  // A static char's address serves as an instance handle with no database registered for it. Its
  // connection is not connected, and statements fail with a reason.
  static const char otherInstance = 0;
  VXRSConnection nowhere(&otherInstance);
  EXPECT_FALSE(nowhere.IsConnected());
  EXPECT_FALSE(nowhere.ExecSQL("SELECT 1"));
  EXPECT_FALSE(nowhere.ErrorText2().empty());
  // The view calls return false for a null connection.
  EXPECT_FALSE(VXRvwExecSQL(nullptr, "SELECT 1"));
  EXPECT_FALSE(VXRvwFetchNext(nullptr));
}

TEST_P(Connection, TranslatesForTheInstancesEngine) {
  // On SQLite ORDER BY passes through unchanged; on the other engine NULLS FIRST is appended.
  EXPECT_EQ(VXRParseSQL(instance(), "SELECT NAME FROM CNCUST ORDER BY NAME"),
            engine() == q32::Engine::SQLite ? "SELECT NAME FROM CNCUST ORDER BY NAME"
                                            : "SELECT NAME FROM CNCUST ORDER BY NAME NULLS FIRST");
  // The native parse turns {} into NULL.
  EXPECT_EQ(VXRParseNativeSQL(instance(), "SELECT 1 WHERE {} IS NULL"), "SELECT 1 WHERE NULL IS NULL");
  static const char elsewhere = 0;
  // An instance without a database translates to empty text.
  EXPECT_EQ(VXRParseSQL(&elsewhere, "SELECT 1"), "");
}

TEST_P(Connection, ViewCallsWorkOnTheScreensConnection) {
  VXRSConnection view(instance());
  // The view calls run on the given connection, so RowsChanged and the columns are read from it.
  ASSERT_TRUE(VXRvwExecSQLChange(&view, "UPDATE CNCUST SET NAME = 'Bolt Inc' WHERE REFERENCE = 'BOLT'"));
  EXPECT_EQ(view.RowsChanged(), 1);
  ASSERT_TRUE(VXRvwExecSQL(&view, "SELECT NAME FROM CNCUST WHERE RECNO = 2"));
  ASSERT_TRUE(VXRvwFetchNext(&view));
  EXPECT_EQ(view.GetColumn(1), "Bolt Inc");
  EXPECT_FALSE(VXRvwFetchNext(&view));
}

// Deleting row by row while walking a result is how the module clears child rows.
TEST_P(Connection, ChangingTheTableWhileWalkingItsRows) {
  // Adds records 3 to 40, for 40 rows with ACME and BOLT.
  for (int i = 3; i <= 40; ++i)
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('R" + std::to_string(i) + "'," + std::to_string(i) +
          ")"});
  VXRSConnection walk(instance()), del(instance());
  ASSERT_TRUE(walk.ExecSQL("SELECT RECNO FROM CNCUST ORDER BY RECNO"));
  int seen = 0;
  while (walk.FetchNext()) {
    ++seen;
    // A second connection deletes each row as it is read and inserts a replacement numbered 1000 +
    // recno. seen ends at 40, so the walk never reaches the new rows.
    ASSERT_TRUE(del.ExecSQLChange("DELETE FROM CNCUST WHERE RECNO = " + walk.GetColumn(1)));
    ASSERT_TRUE(del.ExecSQLChange("INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('new',1000 + " +
                                  walk.GetColumn(1) + ")"));
  }
  EXPECT_EQ(seen, 40);
  // All originals are gone and replaced by 40 new rows.
  EXPECT_EQ(count("WHERE RECNO < 1000"), "0");
  EXPECT_EQ(count(), "40");
}

TEST_P(Connection, TransactionCommitsOrRollsBackAsAWhole) {
  {
    // The exec calls below run inside this transaction, as the counts after commit and after
    // rollback show.
    q32::Transaction tx(db());
    ASSERT_TRUE(tx.ok()) << tx.failure().text();
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('T1',3)", "DELETE FROM CNCUST WHERE RECNO = 1"});
    ASSERT_TRUE(tx.commit()) << tx.failure().text();
  }
  // T1 went in and ACME went out, so the count is still 2.
  EXPECT_EQ(count(), "2");
  EXPECT_EQ(count("WHERE RECNO = 1"), "0");
  {
    q32::Transaction tx(db());
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('T2',4)", "DELETE FROM CNCUST"});
    EXPECT_EQ(count(), "0") << "the transaction sees its own changes";
  }  // no commit: rolled back
  // Leaving the scope without commit restores both rows and drops T2.
  EXPECT_EQ(count(), "2");
  {
    q32::Transaction tx(db());
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('T3',5)"});
    ASSERT_TRUE(tx.rollback());
    // After rollback, commit returns false.
    EXPECT_FALSE(tx.commit()) << "nothing left to commit";
  }
  EXPECT_EQ(count("WHERE RECNO = 5"), "0");
  // Every transaction has ended, so the depth is back to 0.
  EXPECT_EQ(db().transactionDepth(), 0);
}

// A relaxed commit still commits; on PostgreSQL it stops waiting for the disk for that outermost
// transaction alone, never for an enclosing one or for the statements after it.
TEST_P(Connection, RelaxedCommitOnlyForItsOwnOutermostTransaction) {
  const bool pg = engine() == q32::Engine::PostgreSQL;
  // On other engines both readings are "n/a", so the setting checks compare equal there.
  auto setting = [&] { return pg ? scalar("SELECT current_setting('synchronous_commit')") : "n/a"; };
  const std::string usual = setting();
  q32::Failure f;
  {
    q32::Transaction tx(db());
    // Inside an outermost transaction this turns synchronous_commit off on PostgreSQL until that
    // transaction ends.
    ASSERT_TRUE(q32::relaxCommit(db(), f)) << f.text();
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('R1',20)"});
    EXPECT_EQ(setting(), pg ? "off" : usual);
    ASSERT_TRUE(tx.commit()) << tx.failure().text();
  }
  EXPECT_EQ(count("WHERE RECNO = 20"), "1");
  // After commit the setting is back to its usual value.
  EXPECT_EQ(setting(), usual);
  {
    q32::Transaction outer(db());
    {
      q32::Transaction inner(db());
      // At depth 2 it leaves the setting unchanged.
      ASSERT_TRUE(q32::relaxCommit(db(), f)) << f.text();
      EXPECT_EQ(setting(), usual) << "the enclosing transaction may hold lasting work";
      ASSERT_TRUE(inner.commit());
    }
    ASSERT_TRUE(outer.commit());
  }
  ASSERT_TRUE(q32::relaxCommit(db(), f)) << "outside a transaction it does nothing";
  EXPECT_EQ(setting(), usual);
}

TEST_P(Connection, InnerTransactionRollsBackAlone) {
  // The outer transaction holds O 10. The first inner one rolls back I 11 without undoing O, and
  // the second commits J 12, so 2 rows from 10 up remain.
  q32::Transaction outer(db());
  exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('O',10)"});
  {
    q32::Transaction inner(db());
    // The depth counts the nested Transaction objects that are open.
    EXPECT_EQ(db().transactionDepth(), 2);
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('I',11)"});
    ASSERT_TRUE(inner.rollback());
  }
  {
    q32::Transaction inner(db());
    exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('J',12)"});
    ASSERT_TRUE(inner.commit());
  }
  ASSERT_TRUE(outer.commit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CNCUST WHERE RECNO >= 10"), "2");
  EXPECT_EQ(count("WHERE RECNO = 11"), "0");
}

// A failing insert in the middle of a run is reported and the run goes on.
TEST_P(Connection, FailedStatementLeavesTheTransactionUsable) {
  // The unique index on RECNO makes inserting RECNO 1 again fail.
  exec({"CREATE UNIQUE INDEX CNCUST1 ON CNCUST (RECNO)"});
  q32::Transaction tx(db());
  VXRSConnection c(instance());
  EXPECT_TRUE(c.ExecSQLChange("INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('A',20)"));
  // The duplicate insert and the bad column both fail, yet the next insert and the commit work.
  // Only the failed statements leave no trace.
  EXPECT_FALSE(c.ExecSQLChange("INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('dup',1)"));
  EXPECT_FALSE(c.ExecSQL("SELECT NOSUCHCOLUMN FROM CNCUST"));
  EXPECT_TRUE(c.ExecSQLChange("INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('B',21)")) << c.FailureText();
  ASSERT_TRUE(tx.commit()) << tx.failure().text();
  EXPECT_EQ(count("WHERE RECNO IN (20,21)"), "2");
  EXPECT_EQ(count("WHERE REFERENCE = 'dup'"), "0");
}

TEST_P(Connection, TransactionWordsAsStatementText) {
  VXRSConnection c(instance());
  // Transaction words sent as statement text open and end a transaction: ROLLBACK undoes the
  // delete.
  ASSERT_TRUE(c.ExecSQL("BEGIN TRANSACTION"));
  ASSERT_TRUE(c.ExecSQLChange("DELETE FROM CNCUST"));
  ASSERT_TRUE(c.ExecSQL("ROLLBACK"));
  EXPECT_EQ(count(), "2");
  // COMMIT with no transaction open fails with a reason.
  EXPECT_FALSE(c.ExecSQL("COMMIT")) << "no transaction is open";
  EXPECT_FALSE(c.ErrorText2().empty());
}

TEST_P(Connection, OtherConnectionsSeeOnlyCommittedRows) {
  q32::Failure f;
  // A second Database on the same URL stands for another workstation.
  auto other = q32::Database::open(url(), &f);
  ASSERT_TRUE(other) << f.text();
  VXRSConnection reader(other);
  q32::Transaction tx(db());
  exec({"INSERT INTO CNCUST (REFERENCE,RECNO) VALUES ('NEW',7)"});
  ASSERT_TRUE(reader.ExecSQL("SELECT COUNT(*) FROM CNCUST"));
  ASSERT_TRUE(reader.FetchNext());
  // The uncommitted NEW row is not visible there (2); after commit it is (3).
  EXPECT_EQ(reader.GetColumn(1), "2");
  ASSERT_TRUE(tx.commit());
  ASSERT_TRUE(reader.ExecSQL("SELECT COUNT(*) FROM CNCUST"));
  ASSERT_TRUE(reader.FetchNext());
  EXPECT_EQ(reader.GetColumn(1), "3");
}

TEST_P(Connection, TextIsStoredAsUtf8) {
  VXRSConnection c(instance());
  // Windows-1252 from an import file, a NUL from a broken one, and proper UTF-8.
  ASSERT_TRUE(c.ExecSQL(
      q32::Sql("UPDATE CNCUST SET NAME = ? WHERE RECNO = 1").bind(std::string("Caf\xe9 \x93x\x94"))));
  ASSERT_TRUE(c.ExecSQL(
      q32::Sql("UPDATE CNCUST SET NAME = ? WHERE RECNO = 2").bind(std::string("a\0b Zo\xc3\xab", 8))));
  // The non-UTF-8 input is converted when stored, and the expected value is checked byte for byte.
  EXPECT_EQ(scalar("SELECT NAME FROM CNCUST WHERE RECNO = 1"), "Caf\xc3\xa9 \xe2\x80\x9cx\xe2\x80\x9d");
  EXPECT_EQ(scalar("SELECT NAME FROM CNCUST WHERE RECNO = 2"), "ab Zo\xc3\xab");
  // A literal made by q32::quote from the same bytes matches the converted value, so literals are
  // converted as bound values are.
  EXPECT_EQ(scalar("SELECT NAME FROM CNCUST WHERE NAME = " + q32::quote("Caf\xe9 \x93x\x94")),
            "Caf\xc3\xa9 \xe2\x80\x9cx\xe2\x80\x9d");
}

TEST_P(Connection, OpenRegistersAndInstallsTheSchema) {
  namespace fs = std::filesystem;
  // A folder per process under the test temp directory holds one schema file.
  fs::path dir = fs::path(testing::TempDir()) / ("cnschema_" + std::to_string(getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "001-one.sql") << "CREATE TABLE CNONE (A CHAR(5), RECNO NUMERIC(10));\n"; }
  static const char host = 0;
  q32::Failure f;
  // Registers the database under &host and installs the .sql files from dir, which makes CNONE
  // usable through a connection on &host.
  ASSERT_TRUE(q32::openDatabase(&host, url(), f, dir.string())) << f.text();
  VXRSConnection c(&host);
  EXPECT_TRUE(c.ExecSQL("SELECT A FROM CNONE")) << c.FailureText();
  EXPECT_EQ(q32::databaseFor(&host)->engine(), engine());
  // After unregistering, the lookup gives nullptr.
  q32::unregisterDatabase(&host);
  EXPECT_EQ(q32::databaseFor(&host), nullptr);
  fs::remove_all(dir);

  // An unknown URL scheme fails with "unknown database URL", and the message never contains the
  // password.
  EXPECT_FALSE(q32::openDatabase(&host, "mysql://clerk:s3cret@db/ltl", f));
  EXPECT_NE(f.message.find("unknown database URL"), std::string::npos);
  EXPECT_EQ(f.message.find("s3cret"), std::string::npos) << "a password is never shown";
  // Masks the password both in the user part and in a password query parameter, leaving the other
  // parts as written.
  EXPECT_EQ(q32::redactedUrl("postgresql://clerk:s3cret@db:5432/ltl?password=again&x=1"),
            "postgresql://clerk:***@db:5432/ltl?password=***&x=1");
  // A path that cannot be created and a closed port both fail with a message; connect_timeout=2
  // bounds the wait.
  EXPECT_FALSE(q32::Database::open("sqlite:/nonexistent-folder/x/y.db", &f));
  EXPECT_FALSE(f.message.empty());
  EXPECT_FALSE(q32::Database::open("postgresql://127.0.0.1:1/none?connect_timeout=2", &f));
  EXPECT_FALSE(f.message.empty());
}

LTL_ENGINES(Connection);

// The server drops a workstation's connection (restart, network): the next query
// runs on a new one; a change is not sent twice, it fails once and the next works.
// Statements prepared on the server survive that and a table changing under them.
TEST(ServerConnection, ALostConnectionIsMadeAgain) {
  std::string why;
  // Needs a PostgreSQL server. The test is skipped when none is configured and not required, and
  // fails otherwise.
  auto t = ltltest::TestDatabase::create(q32::Engine::PostgreSQL, why);
  if (!t) {
    if (!ltltest::pgConfigured() && !ltltest::pgRequired()) GTEST_SKIP() << why;
    FAIL() << why;
  }
  q32::Failure f;
  ASSERT_TRUE(t->db()->run("CREATE TABLE LOSTC (NAME CHAR(10), RECNO NUMERIC(10))", f)) << f.text();
  ASSERT_TRUE(t->db()->run("INSERT INTO LOSTC (NAME,RECNO) VALUES ('one',1)", f)) << f.text();
  VXRSConnection c(t->db());
  VXRConnection prepared(t->db());
  ASSERT_TRUE(prepared.PrepareSQL("SELECT NAME FROM LOSTC WHERE RECNO = ?"));
  ASSERT_TRUE(prepared.BindParam(1, 1));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(prepared.ExecuteSQL()) << prepared.FailureText();  // prepared on the server

  auto other = q32::Database::open(t->url(), &f);
  ASSERT_TRUE(other) << f.text();
  // Reads c's server process id and ends that process from the other connection, cutting c off.
  auto cut = [&] {
    ASSERT_TRUE(c.ExecSQL("SELECT pg_backend_pid()") && c.FetchNext());
    VXRSConnection killer(other);
    ASSERT_TRUE(killer.ExecSQL("SELECT pg_terminate_backend(" + c.GetColumn(1) + ")"))
        << killer.FailureText();
  };
  cut();
  // After the cut, a query runs on a new connection and succeeds.
  ASSERT_TRUE(c.ExecSQL("SELECT NAME FROM LOSTC WHERE RECNO = 1")) << c.FailureText();
  ASSERT_TRUE(c.FetchNext());
  EXPECT_EQ(c.GetColumn(1), "one");
  // The prepared statement runs again after the cut.
  ASSERT_TRUE(prepared.ExecuteSQL()) << prepared.FailureText();
  ASSERT_TRUE(prepared.FetchNext());
  EXPECT_EQ(prepared.ColumnVar(1), "one");

  // The table changes under the statement prepared on the server.
  ASSERT_TRUE(prepared.PrepareSQL("SELECT * FROM LOSTC WHERE RECNO = ?"));
  ASSERT_TRUE(prepared.BindParam(1, 1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(prepared.ExecuteSQL()) << prepared.FailureText();
  // Another connection adds a column. The prepared SELECT * still runs and now sees 3 columns.
  ASSERT_TRUE(other->run("ALTER TABLE LOSTC ADD CITY CHAR(20)", f)) << f.text();
  ASSERT_TRUE(prepared.ExecuteSQL()) << prepared.FailureText();
  ASSERT_TRUE(prepared.FetchNext());
  EXPECT_EQ(prepared.ColumnCount(), 3);

  cut();
  // After the second cut, the update fails once rather than being sent again. The same update then
  // succeeds and changes 1 row.
  EXPECT_FALSE(c.ExecSQLChange("UPDATE LOSTC SET NAME = 'two' WHERE RECNO = 1"));
  EXPECT_FALSE(c.ErrorText2().empty());
  ASSERT_TRUE(c.ExecSQLChange("UPDATE LOSTC SET NAME = 'two' WHERE RECNO = 1")) << c.FailureText();
  EXPECT_EQ(c.RowsChanged(), 1);
}

}  // namespace
