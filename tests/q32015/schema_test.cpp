// The schema loader: file order, each file once and whole, the statement format, and
// the real schema/ folder on both engines.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "q32015/connection.h"
#include "q32015/nextnum.h"
#include "q32015/schema.h"
#include "tests/support/db_fixture.h"
#include "tests/support/helper_procs.h"

namespace {

namespace fs = std::filesystem;
using ltltest::flat;

TEST(SchemaFormat, SplitsStatementsAtLineEndSemicolons) {
  auto st = q32::splitSchema(
      "-- Terminals.\n"
      "CREATE TABLE A (X CHAR(5), -- the key\n"
      "  RECNO NUMERIC(10));\n"
      "\n"
      "CREATE INDEX A1 ON A (X);   -- trailing comment\n"
      "INSERT INTO A (X) VALUES ('a;\n"
      "b -- not a comment;');\n"
      "SELECT 1; SELECT 2;\n"
      "CREATE INDEX A2 ON A (RECNO)");
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[0].text, "CREATE TABLE A (X CHAR(5), \n  RECNO NUMERIC(10))");
  EXPECT_EQ(st[0].line, 2);
  EXPECT_EQ(st[1].text, "CREATE INDEX A1 ON A (X)");
  EXPECT_EQ(st[1].line, 5);
  EXPECT_EQ(st[2].text, "INSERT INTO A (X) VALUES ('a;\nb -- not a comment;')");
  EXPECT_EQ(st[2].line, 6);
  EXPECT_EQ(st[3].text, "SELECT 1; SELECT 2") << "a ';' inside a line does not end a statement";
  EXPECT_EQ(st[4].text, "CREATE INDEX A2 ON A (RECNO)") << "the last one needs no ';'";
  EXPECT_EQ(st[4].line, 9);
  // Input made only of comments and blank lines gives an empty list.
  EXPECT_TRUE(q32::splitSchema("-- only a comment\n\n").empty());
}

// Inside a trigger, line-end semicolons do not end the statement. It ends at the word END, in any
// case, followed by ';' ("end;" closes T1). T2 fits on one line. In T3, 'SEND' and WEEKEND merely
// end in END, so the body continues until the real END.
TEST(SchemaFormat, ATriggerEndsAfterTheEndOfItsBody) {
  auto st = q32::splitSchema(
      "CREATE TRIGGER T1 AFTER DELETE ON A BEGIN\n"
      "  DELETE FROM B WHERE X = old.X;\n"
      "  INSERT INTO C (X) VALUES (old.X);\n"
      "end;\n"
      "create trigger T2 AFTER INSERT ON A BEGIN INSERT INTO B (X) VALUES (new.X); END;\n"
      "CREATE TRIGGER T3 AFTER INSERT ON A BEGIN\n"
      "  INSERT INTO B (X) VALUES ('SEND');\n"
      "  SELECT new.WEEKEND;\n"
      "END;\n"
      "CREATE INDEX A1 ON A (X);\n");
  ASSERT_EQ(st.size(), 4u);
  EXPECT_EQ(st[0].text,
            "CREATE TRIGGER T1 AFTER DELETE ON A BEGIN\n  DELETE FROM B WHERE X = old.X;\n"
            "  INSERT INTO C (X) VALUES (old.X);\nend");
  EXPECT_EQ(st[1].line, 5);
  EXPECT_EQ(st[2].line, 6) << "a word ending in END does not end the body";
  EXPECT_EQ(st[3].text, "CREATE INDEX A1 ON A (X)");
}

// Each instance makes its own temporary folder, named from the process id and a counter. Several
// folders in one test, or parallel test processes, therefore never share files. The destructor
// removes the folder and ignores errors.
class SchemaFolder {
 public:
  SchemaFolder() {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("q32schema_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(dir_);
  }
  ~SchemaFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Opening the stream replaces any earlier text, so the tests rewrite a file by writing it again.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string path() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// Only names of digits, '-', and ".sql" count. "02x-e.sql" has a letter before the dash,
// "notes.sql" has no number, and ".bak" and ".md" have the wrong ending. Files are ordered by
// number, not text: 2 falls between 001 and 010, where text order would put "2-b.sql" last.
TEST(SchemaFormat, FilesApplyInNumberOrder) {
  SchemaFolder f;
  for (auto name :
       {"010-c.sql", "2-b.sql", "001-a.sql", "README.md", "notes.sql", "003-d.sql.bak", "02x-e.sql"})
    f.write(name, "");
  std::vector<std::string> names;
  for (auto& p : q32::schemaFiles(f.path())) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"001-a.sql", "2-b.sql", "010-c.sql"}));
}

class Schema : public ltltest::DbTest {
 protected:
  // Expects the install to succeed and returns only the files applied by this call, so a repeat
  // call gives an empty list.
  std::vector<std::string> applied(const std::string& dir) {
    auto r = q32::installSchema(db(), dir);
    EXPECT_TRUE(r.ok) << r.message();
    return r.applied;
  }
};

// Each applied file is recorded in SCHEMAVERSION and skipped on later runs. A file added later is
// applied alone.
TEST_P(Schema, EachFileOnceInOrder) {
  SchemaFolder f;
  f.write("001-base.sql",
          "-- Base tables.\n"
          "CREATE TABLE SCA (REFERENCE CHAR(10), RECNO NUMERIC(10));\n"
          "CREATE UNIQUE INDEX SCA1 ON SCA (RECNO);\n");
  f.write("002-more.sql", "ALTER TABLE SCA ADD NAME CHAR(30);\nCREATE INDEX SCA2 ON SCA (NAME);\n");
  EXPECT_EQ(applied(f.path()), (std::vector<std::string>{"001-base.sql", "002-more.sql"}));
  EXPECT_TRUE(applied(f.path()).empty()) << "a second open applies nothing";
  exec({"INSERT INTO SCA (REFERENCE,RECNO) VALUES ('x',1)"});
  // The row inserted without NAME matches NAME = '', so the column added by ALTER TABLE must give
  // rows a blank value, not NULL.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCA WHERE NAME = ''"), "1");

  f.write("003-later.sql", "CREATE TABLE SCB (D DATE, RECNO NUMERIC(10));\n");
  EXPECT_EQ(applied(f.path()), (std::vector<std::string>{"003-later.sql"}));
  EXPECT_EQ(flat(query("SELECT FILENAME FROM SCHEMAVERSION ORDER BY FILENAME")),
            "001-base.sql;002-more.sql;003-later.sql");
  // APPLIED holds the date of the run, so all three rows match TODAY().
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCHEMAVERSION WHERE APPLIED = TODAY()"), "3");
}

TEST_P(Schema, AFailingFileLeavesNothingBehind) {
  SchemaFolder f;
  f.write("001-good.sql", "CREATE TABLE SCGOOD (A CHAR(5), RECNO NUMERIC(10));\n");
  f.write("002-bad.sql",
          "CREATE TABLE SCHALF (A CHAR(5), RECNO NUMERIC(10));\n"
          "-- the next one names a column that is not there\n"
          "CREATE INDEX SCHALF1 ON SCHALF (NOSUCH);\n");
  f.write("003-after.sql", "CREATE TABLE SCAFTER (A CHAR(5), RECNO NUMERIC(10));\n");
  auto r = q32::installSchema(db(), f.path());
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.file, "002-bad.sql");
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(r.applied, (std::vector<std::string>{"001-good.sql"}));
  EXPECT_NE(r.message().find("002-bad.sql:3"), std::string::npos) << r.message();
  VXRSConnection c(instance());
  EXPECT_TRUE(c.ExecSQL("SELECT A FROM SCGOOD"));
  EXPECT_FALSE(c.ExecSQL("SELECT A FROM SCHALF")) << "the file's first statement was rolled back";
  EXPECT_FALSE(c.ExecSQL("SELECT A FROM SCAFTER")) << "later files wait for the broken one";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCHEMAVERSION"), "1");

  f.write("002-bad.sql", "CREATE TABLE SCHALF (A CHAR(5), RECNO NUMERIC(10));\n");
  EXPECT_EQ(applied(f.path()), (std::vector<std::string>{"002-bad.sql", "003-after.sql"}));

  // A folder that does not exist is a failure whose message names the path.
  auto missing = q32::installSchema(db(), f.path() + "/nowhere");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message().find("nowhere"), std::string::npos);
}

// A file of one engine's own SQL runs as written there and is passed over elsewhere; an optional
// file that fails is rolled back and left for the next open without stopping the files after it.
TEST_P(Schema, EngineFilesAndOptionalFiles) {
  // The two engines tested here: an "@engine" file runs only on its own engine but is recorded as
  // applied on both. An "@optional" file that fails goes into `skipped` as "file:line: reason". It
  // is rolled back and not recorded, while files after it still run. Once corrected, it is applied
  // alone on the next run.
  const bool pg = engine() == q32::Engine::PostgreSQL;
  SchemaFolder f;
  f.write("001-base.sql", "CREATE TABLE SCE (A CHAR(5), RECNO NUMERIC(10));\n");
  f.write("002-pg.sql",
          "-- @engine postgresql\nCREATE INDEX SCE_PG ON SCE USING btree (A text_pattern_ops);\n");
  f.write("003-lite.sql", "-- @engine sqlite\nCREATE INDEX SCE_LITE ON SCE (A COLLATE NOCASE);\n");
  f.write("004-extra.sql",
          "-- @optional\n"
          "CREATE TABLE SCOPT (A CHAR(5), RECNO NUMERIC(10));\n"
          "CREATE INDEX SCOPT1 ON SCOPT (NOSUCH);\n");
  f.write("005-after.sql", "CREATE TABLE SCAFTER (A CHAR(5), RECNO NUMERIC(10));\n");
  auto r = q32::installSchema(db(), f.path());
  ASSERT_TRUE(r.ok) << r.message();
  // Each engine's file would fail on the other: passed over there, recorded all the same.
  EXPECT_EQ(r.applied,
            (std::vector<std::string>{"001-base.sql", "002-pg.sql", "003-lite.sql", "005-after.sql"}));
  // PostgreSQL folds unquoted names to lower case, so its index is looked up as 'sce_pg'.
  EXPECT_EQ(
      scalar(
          pg ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'sce_pg' AND schemaname = current_schema()"
             : "SELECT COUNT(*) FROM sqlite_master WHERE name = 'SCE_LITE'"),
      "1");
  ASSERT_EQ(r.skipped.size(), 1u);
  // `rfind` with position 0 can only match at the start, so this checks that the text begins with
  // the file and line.
  EXPECT_EQ(r.skipped[0].rfind("004-extra.sql:3: ", 0), 0u) << r.skipped[0];
  VXRSConnection c(instance());
  EXPECT_FALSE(c.ExecSQL("SELECT A FROM SCOPT")) << "the optional file was rolled back whole";
  EXPECT_TRUE(c.ExecSQL("SELECT A FROM SCAFTER"));

  f.write("004-extra.sql", "-- @optional\nCREATE TABLE SCOPT (A CHAR(5), RECNO NUMERIC(10));\n");
  r = q32::installSchema(db(), f.path());
  EXPECT_EQ(r.applied, (std::vector<std::string>{"004-extra.sql"}));
  EXPECT_TRUE(r.skipped.empty());
}

// Four helper processes each install the same folder into one database at once. Each file adds one
// output line for the process that applied it. A total of six lines and six distinct SCHEMAVERSION
// rows mean no file ran twice or was lost.
TEST_P(Schema, ProcessesOpeningANewDatabaseAtOnceApplyEachFileOnce) {
  SchemaFolder f;
  for (int i = 1; i <= 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d-t%d.sql", i, i);
    f.write(name, "CREATE TABLE SCP" + std::to_string(i) + " (A CHAR(5), RECNO NUMERIC(10));\n");
  }
  auto runs = q32test::runHelpers(Q32015_DB_HELPER, "schema", url(),
                                  {{f.path()}, {f.path()}, {f.path()}, {f.path()}});
  size_t total = 0;
  for (auto& r : runs) {
    EXPECT_EQ(r.exitCode, 0);
    total += r.lines.size();
  }
  EXPECT_EQ(total, 6u) << "every file applied by exactly one process";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCHEMAVERSION"), "6");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT FILENAME) FROM SCHEMAVERSION"), "6");
}

// The definitions in schema/ load on both engines, and the suite's statements find
// the columns they name.
TEST_P(Schema, TheProductSchemaLoads) {
  // The load time is recorded and printed for reference only; no limit is asserted.
  auto start = std::chrono::steady_clock::now();
  loadSchema();
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("full_schema_ms", static_cast<int>(ms));
  std::printf("full schema loaded in %lld ms on %s\n", static_cast<long long>(ms), q32::engineName(engine()));
  // With no folder given, `installSchema` uses the default one. `loadSchema` has already applied
  // all of it, so nothing is left.
  EXPECT_TRUE(q32::installSchema(db()).applied.empty());
  // The {mm/dd/yyyy} literal must be accepted on both engines. INSERT ... SELECT * works only if
  // VXRLTLH1 has VXRLTL81's columns in the same order.
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,PICKUPDATE) VALUES ('1001',1,{06/03/2024})",
        "INSERT INTO VXRLTL26 (USER,TERMINAL,RECNO) VALUES ('ann','CLE',1)",
        "INSERT INTO VXRLTLH1 SELECT * FROM VXRLTL81 WHERE BILLNUMBER = '1001'"});
  EXPECT_EQ(scalar("SELECT PICKUPDATE FROM VXRLTLH1 WHERE BILLNUMBER = '1001'"), "06/03/2024");
  // A count of 1 means the copied ARPOSTED holds a value other than '1'. A NULL would fail the
  // `<>` comparison and give 0.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLH1 WHERE ARPOSTED <> '1'"), "1");
  EXPECT_EQ(scalar("SELECT TERMINAL FROM VXRLTL26 WHERE USER = 'ann'"), "CLE");
  // Checks that a statement naming the column CURRENT runs on both engines.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAR54 WHERE CURRENT <> ''"), "0");
}

LTL_ENGINES(Schema);

// The fixture's template copy: the whole schema, already recorded as applied.
class FullSchema : public ltltest::DbTest {
 protected:
  // Asks for the schema-loaded template in the constructor, as `ScreenDbTest` does, so it applies
  // before the fixture's `SetUp`.
  FullSchema() { useFullSchema(); }
};

TEST_P(FullSchema, StartsWithEveryTable) {
  auto files = q32::schemaFiles(q32::defaultSchemaDir());
  ASSERT_FALSE(files.empty());
  // The template copy has one SCHEMAVERSION row per schema file, so installing again applies
  // nothing.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCHEMAVERSION"), std::to_string(files.size()));
  EXPECT_TRUE(q32::installSchema(db()).applied.empty());
  exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM) VALUES (1,'1000')"});
  // The table was made as VXRLTL20 but is read as vxrltl20, so table names must work in either
  // case.
  EXPECT_EQ(scalar("SELECT NEXTNUM FROM vxrltl20 WHERE RECNO = 1"), "1000");
  EXPECT_EQ(NextNum(instance(), 1, "VXRLTL81", 100, 0, 1), 1);
}

LTL_ENGINES(FullSchema);

}  // namespace
