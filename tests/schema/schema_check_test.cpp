// The table definitions in schema/ are checked here for everything that would
// make loading fail or quietly break the code that relies on them; the checker
// itself is shown to catch each such fault on small examples.
#include "tests/schema/schema_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using schemacheck::checkFiles;
using schemacheck::checkFolder;
using schemacheck::Schema;
using schemacheck::SourceFile;

namespace {

// Joins the text of every problem, one per line, for the failure messages below.
std::string allProblems(const Schema& s) {
  std::string out;
  for (const auto& p : s.problems) out += p.text() + "\n";
  return out;
}

}  // namespace

// A one-line table that passes every check; most cases below build on it.
const char* const kT1 = "CREATE TABLE T1 (A CHAR(10), RECNO NUMERIC(10));\n";

// Checks the real schema folder with the same rules that the small cases below exercise.
TEST(SchemaFolder, PassesEveryCheck) {
  const Schema s = checkFolder(LTL_SCHEMA_DIR);
  // A wrong path finds no tables and so no problems; this assert keeps such a run from passing.
  ASSERT_FALSE(s.tables.empty()) << "no table definitions found in " << LTL_SCHEMA_DIR;
  // Any problem fails the test, and all of them are listed.
  EXPECT_TRUE(s.problems.empty()) << allProblems(s);
}

// Shows the accepted forms together: a comment inside a statement, spaces before '(' and after
// ',', an annotation followed by another comment, and both kinds of index.
TEST(SchemaChecker, ReadsWellFormedFilesInNameOrder) {
  // Given out of order: the index in 002 relies on 001 being read first.
  const Schema s = checkFiles({
      {"002-more.sql",
       "-- @same-columns-as A1\n"
       "-- copy of A1\n"
       "CREATE TABLE A1H (\n"
       "  REF CHAR(10),\n"
       "  AMOUNT NUMERIC(15,4),\n"
       "  WHEN_DONE DATE,\n"
       "  RECNO NUMERIC(10)\n"
       ");\n"
       "CREATE INDEX A1_REF_AMOUNT ON A1 (REF, AMOUNT);\n"},
      {"001-base.sql",
       "-- base table\n"
       "\n"
       "CREATE TABLE A1 (\n"
       "-- a comment line inside the statement\n"
       "  REF CHAR (10),\n"
       "  AMOUNT NUMERIC(15, 4),\n"
       "  WHEN_DONE DATE,\n"
       "  RECNO NUMERIC(10)\n"
       ");\n"
       "CREATE UNIQUE INDEX A1_RECNO ON A1 (RECNO);\n"},
  });
  // A1H has the same columns in the same order as A1, so its @same-columns-as check raises
  // nothing.
  EXPECT_TRUE(s.problems.empty()) << allProblems(s);
  ASSERT_EQ(s.tables.size(), 2u);
  // Lookup by name ignores case.
  const auto* a1 = s.table("a1");
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a1->file, "001-base.sql");
  EXPECT_EQ(a1->line, 3);
  ASSERT_EQ(a1->columns.size(), 4u);
  // "CHAR (10)" and "NUMERIC(15, 4)" as written in the file come back normalised.
  EXPECT_EQ(a1->columns[0].type, "CHAR(10)");
  EXPECT_EQ(a1->columns[1].type, "NUMERIC(15,4)");
  EXPECT_EQ(a1->columns[2].type, "DATE");
  EXPECT_EQ(s.table("A1H")->sameColumnsAs, "A1");
  ASSERT_EQ(s.indexes.size(), 2u);
  // File 001 is read first, so its unique index comes before the index from 002.
  EXPECT_TRUE(s.indexes[0].unique);
  EXPECT_FALSE(s.indexes[1].unique);
  EXPECT_EQ(s.indexes[1].columns, (std::vector<std::string>{"REF", "AMOUNT"}));
}

// ALTER TABLE ... ADD, with or without COLUMN, is the only change allowed to an existing table.
TEST(SchemaChecker, ALaterFileAddsAColumnThatLaterIndexesMayUse) {
  // A later file alters a table from an earlier file; the index in that same file sees B because
  // the ALTER comes before it.
  const Schema s = checkFiles({{"001-a.sql", "CREATE TABLE T1 (A CHAR(10), RECNO NUMERIC(10));\n"},
                               {"002-b.sql",
                                "ALTER TABLE T1 ADD B NUMERIC(10);\n"
                                "ALTER TABLE T1 ADD COLUMN C CHAR(4);\n"
                                "CREATE INDEX T1_B ON T1 (B);\n"}});
  EXPECT_TRUE(s.problems.empty()) << allProblems(s);
  ASSERT_NE(s.table("T1"), nullptr);
  ASSERT_EQ(s.table("T1")->columns.size(), 4u);
  // Added columns go after A and RECNO, in the order of the ALTERs.
  EXPECT_EQ(s.table("T1")->columns[2].name, "B");
  EXPECT_EQ(s.table("T1")->columns[3].type, "CHAR(4)");
}

// With "-- @engine postgresql" first, a file may hold statements the dialect rejects; a case below
// shows the same kind of index failing without the mark.
TEST(SchemaChecker, AnEngineFileIsThatEnginesOwnSql) {
  // @optional is just a comment here; CREATE EXTENSION and USING gin would fail the dialect.
  const Schema s = checkFiles({{"001-a.sql", kT1},
                               {"002-pg.sql",
                                "-- @engine postgresql\n"
                                "-- @optional\n"
                                "CREATE EXTENSION IF NOT EXISTS pg_trgm;\n"
                                "CREATE INDEX T1_A_TRGM ON T1 USING gin (A gin_trgm_ops);\n"}});
  // There are no form errors because, with the mark, statements are skipped before they are
  // tokenized.
  EXPECT_TRUE(s.problems.empty()) << allProblems(s);
  // The index is never recorded, so later files cannot rely on it.
  EXPECT_EQ(s.indexes.size(), 0u) << "its statements are not read as the dialect";
}

// One fault example: the files to check and a piece of the problem text they must produce.
struct FaultCase {
  // Also used as the test's name, so it must be a valid and unique gtest name.
  const char* name;
  std::vector<SourceFile> files;
  const char* expected;  // part of "file:line: message" of a reported problem
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

// Parameterised over FaultCase so that each fault runs as its own test.
class SchemaFault : public testing::TestWithParam<FaultCase> {};

// A case passes if any problem contains the expected text; other problems may appear alongside it.
TEST_P(SchemaFault, IsReported) {
  const FaultCase& c = GetParam();
  const Schema s = checkFiles(c.files);
  bool found = false;
  // This is a substring match, so the expected text may leave off the file and line or the end of
  // the message.
  for (const auto& p : s.problems) found = found || p.text().find(c.expected) != std::string::npos;
  EXPECT_TRUE(found) << "expected a problem containing \"" << c.expected << "\", got:\n" << allProblems(s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaFault,
    testing::Values(
        FaultCase{"DuplicateTableAcrossFilesAnyCase",
                  {{"001-a.sql", kT1},
                   {"002-b.sql", "-- again\n\nCREATE TABLE t1 (B CHAR(1), RECNO NUMERIC(10));\n"}},
                  "002-b.sql:3: duplicate table t1 (first at 001-a.sql:1)"},
        FaultCase{"UnknownEngine",
                  {{"001-a.sql", "-- @engine oracle\nCREATE TABLE T1 (A CHAR(10), RECNO NUMERIC(10));\n"}},
                  "001-a.sql:1: malformed annotation: write -- @engine postgresql"},
        FaultCase{
            "DialectFormsStillRequiredWithoutEngineMark",
            {{"001-a.sql", std::string(kT1) + "-- @optional\nCREATE INDEX T1_G ON T1 USING gin (A);\n"}},
            "001-a.sql:3: statement outside the allowed forms"},
        FaultCase{"DuplicateColumn",
                  {{"001-a.sql", "CREATE TABLE T1 (\n A CHAR(10),\n a CHAR(5),\n RECNO NUMERIC(10)\n);\n"}},
                  "001-a.sql:1: duplicate column a in T1"},
        FaultCase{"DuplicateIndexName",
                  {{"001-a.sql", std::string(kT1) + "CREATE INDEX IX ON T1 (A);\n"},
                   {"002-b.sql", "CREATE UNIQUE INDEX ix ON T1 (RECNO);\n"}},
                  "002-b.sql:1: duplicate index name ix (first at 001-a.sql:2)"},
        FaultCase{"IndexNamedLikeATable",
                  {{"001-a.sql", std::string(kT1) + "CREATE INDEX T1 ON T1 (A);\n"}},
                  "001-a.sql:2: index T1 has the name of a table"},
        FaultCase{"IndexOnUnknownColumn",
                  {{"001-a.sql", std::string(kT1) + "CREATE INDEX T1_B ON T1 (A, B);\n"}},
                  "001-a.sql:2: index T1_B on unknown column B of T1"},
        FaultCase{"IndexOnUnknownTable",
                  {{"001-a.sql", "CREATE INDEX T9_A ON T9 (A);\n"}},
                  "001-a.sql:1: index T9_A on unknown table T9"},
        FaultCase{"IndexBeforeItsTableInLoadOrder",
                  {{"002-b.sql", kT1}, {"001-a.sql", "CREATE INDEX T1_A ON T1 (A);\n"}},
                  "001-a.sql:1: index T1_A on unknown table T1"},
        FaultCase{"IndexNamesAColumnTwice",
                  {{"001-a.sql", std::string(kT1) + "CREATE INDEX T1_AA ON T1 (A, a);\n"}},
                  "index T1_AA names column a twice"},
        FaultCase{"TableWithoutRecno",
                  {{"001-a.sql", "CREATE TABLE T2 (A CHAR(10), RECNUM NUMERIC(10));\n"}},
                  "001-a.sql:1: table T2 has no RECNO column"},
        FaultCase{"RecnoNotNumeric",
                  {{"001-a.sql", "CREATE TABLE T2 (A CHAR(10), RECNO CHAR(10));\n"}},
                  "RECNO of T2 must be NUMERIC, not CHAR(10)"},
        FaultCase{"DropStatement",
                  {{"001-a.sql", "DROP TABLE T1;\n"}},
                  "001-a.sql:1: statement outside the allowed forms"},
        FaultCase{"AlterOtherThanAddingAColumn",
                  {{"001-a.sql", std::string(kT1) + "ALTER TABLE T1 DROP A;\n"}},
                  "001-a.sql:2: statement outside the allowed forms"},
        FaultCase{"ColumnAddedToUnknownTable",
                  {{"001-a.sql", "ALTER TABLE T1 ADD B CHAR(1);\n"}, {"002-b.sql", kT1}},
                  "001-a.sql:1: column added to unknown table T1"},
        FaultCase{"ColumnAddedTwice",
                  {{"001-a.sql", kT1}, {"002-b.sql", "ALTER TABLE T1 ADD a CHAR(1);\n"}},
                  "002-b.sql:1: duplicate column a in T1"},
        FaultCase{"ColumnAddedToOneOfTwoCopies",
                  {{"001-a.sql", std::string(kT1) + "-- @same-columns-as T1\n" +
                                     "CREATE TABLE T1H (A CHAR(10), RECNO NUMERIC(10));\n"},
                   {"002-b.sql", "ALTER TABLE T1 ADD B CHAR(1);\n"}},
                  "T1H differs from T1 at column 3"},
        FaultCase{"InsertStatement",
                  {{"001-a.sql", std::string(kT1) + "INSERT INTO T1 (A, RECNO) VALUES ('x', 1);\n"}},
                  "001-a.sql:2: statement outside the allowed forms"},
        FaultCase{"UnknownColumnType",
                  {{"001-a.sql", "CREATE TABLE T2 (A VARCHAR(10), RECNO NUMERIC(10));\n"}},
                  "statement outside the allowed forms"},
        FaultCase{"LowerCaseKeywords",
                  {{"001-a.sql", "create table T2 (A CHAR(10), RECNO NUMERIC(10));\n"}},
                  "statement outside the allowed forms"},
        FaultCase{"ColumnConstraint",
                  {{"001-a.sql", "CREATE TABLE T2 (A CHAR(10) NOT NULL, RECNO NUMERIC(10));\n"}},
                  "statement outside the allowed forms"},
        FaultCase{"DescendingIndex",
                  {{"001-a.sql", std::string(kT1) + "CREATE INDEX T1_A ON T1 (A DESC);\n"}},
                  "001-a.sql:2: statement outside the allowed forms"},
        FaultCase{"EmptyCharWidth",
                  {{"001-a.sql", "CREATE TABLE T2 (A CHAR(0), RECNO NUMERIC(10));\n"}},
                  "CHAR width of A must be at least 1"},
        FaultCase{"MoreDecimalsThanDigits",
                  {{"001-a.sql", "CREATE TABLE T2 (A NUMERIC(5,6), RECNO NUMERIC(10));\n"}},
                  "NUMERIC of A needs 1 to 38 digits"},
        FaultCase{"MissingFinalSemicolon",
                  {{"001-a.sql", "CREATE TABLE T2 (\n A CHAR(10),\n RECNO NUMERIC(10)\n)\n"}},
                  "001-a.sql:1: statement not ended with ';'"},
        FaultCase{
            "TwoStatementsOnOneLine",
            {{"001-a.sql", "CREATE TABLE T2 (RECNO NUMERIC(10)); CREATE TABLE T3 (RECNO NUMERIC(10));\n"}},
            "001-a.sql:1: ';' inside a line"},
        FaultCase{"CommentAfterCode",
                  {{"001-a.sql", "CREATE TABLE T2 (\n A CHAR(10), -- note\n RECNO NUMERIC(10)\n);\n"}},
                  "001-a.sql:2: comment after code on the same line"},
        FaultCase{"QuoteInComment",
                  {{"001-a.sql", std::string("-- the customer's file\n") + kT1}},
                  "001-a.sql:1: comment holds a quote"},
        FaultCase{
            "SemicolonEndingAComment",
            {{"001-a.sql", std::string("CREATE TABLE T2 (\n-- columns follow;\n RECNO NUMERIC(10)\n);\n")}},
            "001-a.sql:2: comment holds a quote or ends with ';'"},
        FaultCase{"CopyWithColumnsInOtherOrder",
                  {{"001-a.sql",
                    "CREATE TABLE L1 (A CHAR(10), B CHAR(5), RECNO NUMERIC(10));\n"
                    "-- @same-columns-as L1\n"
                    "CREATE TABLE H1 (B CHAR(5), A CHAR(10), RECNO NUMERIC(10));\n"}},
                  "001-a.sql:3: H1 differs from L1 at column 1: B CHAR(5) against A CHAR(10)"},
        FaultCase{"CopyWithNarrowerColumn",
                  {{"001-a.sql",
                    "CREATE TABLE L1 (A CHAR(10), RECNO NUMERIC(10));\n"
                    "-- @same-columns-as L1\n"
                    "CREATE TABLE H1 (A CHAR(8), RECNO NUMERIC(10));\n"}},
                  "H1 differs from L1 at column 1: A CHAR(8) against A CHAR(10)"},
        FaultCase{"CopyMissingAColumn",
                  {{"001-a.sql",
                    "CREATE TABLE L1 (A CHAR(10), RECNO NUMERIC(10), Z DATE);\n"
                    "-- @same-columns-as L1\n"
                    "CREATE TABLE H1 (A CHAR(10), RECNO NUMERIC(10));\n"}},
                  "H1 differs from L1 at column 3: (nothing) against Z DATE"},
        FaultCase{"CopyOfUnknownTable",
                  {{"001-a.sql", "-- @same-columns-as NOPE\n" + std::string(kT1)}},
                  "001-a.sql:2: T1 is to have the columns of unknown table NOPE"},
        FaultCase{
            "AnnotationBeforeAnIndex",
            {{"001-a.sql", std::string(kT1) + "-- @same-columns-as T1\nCREATE INDEX T1_A ON T1 (A);\n"}},
            "001-a.sql:2: @same-columns-as is not followed by a CREATE TABLE"},
        FaultCase{"AnnotationAtEndOfFile",
                  {{"001-a.sql", std::string(kT1) + "-- @same-columns-as T1\n"}},
                  "001-a.sql:2: @same-columns-as is not followed by a CREATE TABLE"},
        FaultCase{"MalformedAnnotation",
                  {{"001-a.sql", "-- @same-columns-as T1 and T2\n" + std::string(kT1)}},
                  "001-a.sql:1: malformed annotation"},
        FaultCase{"BadFileName", {{"1-configuration.sql", kT1}}, "1-configuration.sql:0: file name must be"},
        FaultCase{"UpperCaseFileName", {{"001-Config.sql", kT1}}, "001-Config.sql:0: file name must be"},
        FaultCase{"FileNumberUsedTwice",
                  {{"001-a.sql", kT1}, {"001-b.sql", "CREATE TABLE T2 (RECNO NUMERIC(10));\n"}},
                  "001-b.sql:0: file number 001 is also used by 001-a.sql"},
        FaultCase{
            "NameTooLongForPostgres",
            {{"001-a.sql", std::string(kT1) + "CREATE INDEX " + std::string(64, 'X') + " ON T1 (A);\n"}},
            "001-a.sql:2: name longer than 63 characters"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
