// Hostile text through every public entry point of the data side: values must arrive
// as data, names made from data must be refused, nothing may run that was not meant.
#include <gtest/gtest.h>

#include "q32015/connection.h"
#include "q32015/lookup.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "tests/support/db_fixture.h"

namespace {

// Texts a user may type, a file may hold or another table may carry.
std::vector<std::string> hostileTexts() {
  return {
      "O'Brien",
      "x'; DROP TABLE SFCUST; --",
      "x' OR '1'='1",
      "a\\'b\\",
      "-- not a comment",
      "/* nor this */",
      "; DELETE FROM SFCUST;",
      "{01/05/2024}",
      "TODAY()",
      "? $1 :name @p",
      "%s %% _",
      "\"USER\"",
      "''''",
      std::string(200000, 'W') + "'",
      "Zo\xc3\xab \xe2\x9c\x93",
  };
}

class Safety : public ltltest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"CREATE TABLE SFCUST (REFERENCE CHAR(10), NAME CHAR(30), RECNO NUMERIC(10))",
          "INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('KEEP','kept',1)"});
  }
  // The table is there with its one row and whatever the test added.
  void expectIntact(int rows) {
    EXPECT_EQ(scalar("SELECT NAME FROM SFCUST WHERE REFERENCE = 'KEEP'"), "kept");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SFCUST"), std::to_string(rows));
  }
};

TEST_P(Safety, ValuesArriveAsDataThroughEveryWayIn) {
  auto texts = hostileTexts();
  VXRSConnection c(instance());
  VXRConnection prepared(instance());
  ASSERT_TRUE(prepared.PrepareSQL("INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES (?,?,?)"));
  int recno = 1;
  for (const auto& t : texts) {
    SCOPED_TRACE(t.substr(0, 40));
    // Spliced through the quoting helper.
    ++recno;
    ASSERT_TRUE(c.ExecSQLChange("INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('q'," + q32::quote(t) + "," +
                                std::to_string(recno) + ")"))
        << c.FailureText().substr(0, 300);
    // Bound in a statement object.
    ++recno;
    ASSERT_TRUE(
        c.ExecSQLChange(q32::Sql("INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('s',?,?)").bind(t).bind(recno)));
    // Bound to a prepared statement.
    ++recno;
    ASSERT_TRUE(prepared.BindParam(1, "p"));
    ASSERT_TRUE(prepared.BindParam(2, t));
    ASSERT_TRUE(prepared.BindParam(3, recno));
    ASSERT_TRUE(prepared.ExecuteSQL()) << prepared.FailureText().substr(0, 300);

    // Each way stored the text exactly, and it is found again by value.
    auto rows = query(q32::Sql("SELECT REFERENCE, NAME FROM SFCUST WHERE NAME = ? ORDER BY RECNO").bind(t));
    ASSERT_EQ(rows.size(), 3u);
    for (auto& r : rows) EXPECT_EQ(r[1], t);
    EXPECT_EQ(rows[0][0] + rows[1][0] + rows[2][0], "qsp");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SFCUST WHERE NAME = " + q32::quote(t)), "3");

    // The lookups take the key as a value too.
    char buf[64];
    EXPECT_EQ(GetField1(1, "SFCUST", "NAME", t.c_str(), "REFERENCE", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "q");
    EXPECT_EQ(LookupRecno1(1, "SFCUST", "NAME", t.c_str(), "REFERENCE", buf, sizeof buf), recno - 2);
    EXPECT_EQ(q32::getField(db(), "SFCUST", "NAME", t, "REFERENCE").value_or("?"), "q");
    EXPECT_EQ(GetField1(1, "SFCUST", "REFERENCE", t.c_str(), "NAME", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    // A counter named by data is only ever a value.
    EXPECT_GT(NextNum(instance(), 1, t, 10, 0, 1), 0);

    // Text that is no date is refused as one, with a short reason.
    q32::Value date = q32::Value::date(t);
    EXPECT_EQ(date.kind(), q32::Value::Kind::Invalid);
    EXPECT_FALSE(c.ExecSQL(q32::Sql("SELECT NAME FROM SFCUST WHERE RECNO = ?").bind(date)));
    EXPECT_EQ(c.ErrorText1(), "Bind");
    EXPECT_LT(c.ErrorText2().size(), 100u);
  }
  expectIntact(1 + 3 * static_cast<int>(texts.size()));
}

TEST_P(Safety, NamesMadeFromDataAreRefused) {
  const char* refused[] = {
      "SFCUST; DROP TABLE SFCUST",
      "SFCUST--",
      "SFCUST WHERE 1=1",
      "SF CUST",
      "TMP-1",
      "1TMP",
      "",
      "\"SFCUST\"",
      "SELECT",
      "Zo\xc3\xab",
  };
  char buf[32] = "junk";
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(q32::Ident::valid(name));
    EXPECT_THROW(q32::Ident{name}, std::invalid_argument);
    EXPECT_EQ(GetField1(1, name, "REFERENCE", "KEEP", "NAME", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetField1(1, "SFCUST", name, "KEEP", "NAME", buf, sizeof buf), 0);
    EXPECT_EQ(LookupRecno1(1, "SFCUST", "REFERENCE", "KEEP", name, buf, sizeof buf), 0);
    q32::Failure f;
    EXPECT_FALSE(q32::getField(db(), "SFCUST", "REFERENCE", "KEEP", name, &f));
    EXPECT_EQ(f.code, "Name");
  }
  EXPECT_FALSE(q32::Ident::valid(std::string(64, 'A')));
  EXPECT_TRUE(q32::Ident::valid(std::string(63, 'A')));
  for (const char* ok : {"TMPann", "VXRLTL81a", "USER", "TMPQ_12"}) EXPECT_TRUE(q32::Ident::valid(ok)) << ok;

  // The work table of a bill rep: made only through a checked name.
  auto table = q32::Ident::check(std::string("TMP") + "ann");
  ASSERT_TRUE(table);
  exec({q32::Sql::format("CREATE TABLE %s (CLASS CHAR(10),POSITION CHAR(3))", *table).text()});
  EXPECT_FALSE(q32::Ident::check(std::string("TMP") + "a'nn"));
  EXPECT_THROW(q32::Sql::format("SELECT %s FROM %s", *table), std::invalid_argument);

  expectIntact(1);
  // The lookups still work with proper names.
  EXPECT_EQ(GetField1(1, "SFCUST", "REFERENCE", "KEEP", "NAME", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "kept");
  EXPECT_EQ(LookupRecno1(1, "sfcust", "reference", "KEEP", "NAME", buf, sizeof buf), 1);
}

TEST_P(Safety, LikePatternsFromDataMatchLiterally) {
  exec({"INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('P1','10% off',2)",
        "INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('P2','10 x off',3)",
        "INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('P3','a_b\\c',4)",
        "INSERT INTO SFCUST (REFERENCE,NAME,RECNO) VALUES ('P4','axb\\c',5)"});
  auto like = [&](std::string_view prefix) {
    return query(q32::Sql("SELECT REFERENCE FROM SFCUST WHERE NAME LIKE ? ESCAPE '\\' ORDER BY RECNO")
                     .bind(q32::likeEscape(prefix) + "%"));
  };
  EXPECT_EQ(like("10%"), (std::vector<std::vector<std::string>>{{"P1"}}));
  EXPECT_EQ(like("a_b\\"), (std::vector<std::vector<std::string>>{{"P3"}}));
  EXPECT_EQ(like("").size(), 5u);
}

TEST(Safety, QuoteDoublesQuotesAndCleansText) {
  EXPECT_EQ(q32::quote("O'Brien"), "'O''Brien'");
  EXPECT_EQ(q32::quote(""), "''");
  EXPECT_EQ(q32::quote(std::string("a\0'b", 4)), "'a''b'");
  EXPECT_EQ(q32::quote("caf\xe9"), "'caf\xc3\xa9'");
  // What quote() makes is one literal to the translator, whatever it holds.
  for (const auto& t : hostileTexts()) {
    auto tr = q32::translate("SELECT A FROM T WHERE B = " + q32::quote(t), q32::Engine::PostgreSQL);
    ASSERT_TRUE(tr.ok()) << tr.error;
    EXPECT_EQ(tr.params, 0);
    EXPECT_EQ(tr.sql, "SELECT A FROM T WHERE B = " + q32::quote(t));
  }
}

TEST(Safety, CommaListsKeepQuotedCommas) {
  struct Case {
    const char* list;
    std::vector<std::string> items;
  } cases[] = {
      {"REFERENCE,Reference,30,0,NAME,Name,100,0", {"REFERENCE", "Reference", "30", "0", "NAME", "Name", "100", "0"}},
      {" a , b ,", {"a", "b", ""}},
      {"\"Smith, J\",\"say \"\"hi\"\"\",x", {"Smith, J", "say \"hi\"", "x"}},
      {"", {}},
      {",", {"", ""}},
      {"'; DROP TABLE x; --", {"'; DROP TABLE x; --"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(VXRParseComma(c.list), c.items);
  }
  char buf[6];
  EXPECT_TRUE(VXRParseComma("REFERENCE,Reference,30", 1, buf, sizeof buf));
  EXPECT_STREQ(buf, "Refer");
  EXPECT_FALSE(VXRParseComma("a,b", 2, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(VXRParseComma("a,b", -1, buf, sizeof buf));
}

LTL_ENGINES(Safety);

}  // namespace
