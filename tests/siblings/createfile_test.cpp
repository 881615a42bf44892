// VXRCreateFile makes a table with another table's columns and types, on both engines.
#include <gtest/gtest.h>

#include "ltl/platform/siblings.h"
#include "siblings/common/support.h"
#include "tests/siblings/fixture.h"

namespace {

using ltltest::flat;
using sibtest::fn;

// This reads a table's columns in order. A failed lookup is recorded with its message and gives an
// empty list.
class CreateFile : public sibtest::SiblingDbTest {
 protected:
  std::vector<sib::ColumnDef> columns(const char* table) {
    q32::Failure f;
    auto c = sib::tableColumns(db(), table, f);
    EXPECT_TRUE(c) << f.message;
    return c.value_or(std::vector<sib::ColumnDef>{});
  }
  // The arguments are a window handle, the target table, the source table and one more string, as
  // the logged call line shows.
  ltl::sib::VXRCreateFileFn* create = fn<ltl::sib::VXRCreateFileFn>("Q32TR2.DLL", "VXRCreateFile");
};

TEST_P(CreateFile, TheNewTableHasTheSourcesColumnsInOrder) {
  exec({"CREATE TABLE SRC1 (NAME CHAR(8), AMOUNT NUMERIC(12,2), DUE DATE, RECNO NUMERIC(10))"});
  ASSERT_EQ(create(7, "COPY1", "SRC1", ""), 1);
  auto made = columns("COPY1");
  // The whole column list must match the source's, in order.
  EXPECT_EQ(made, columns("SRC1"));
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[1], (sib::ColumnDef{"AMOUNT", "NUMERIC(12,2)"}));
  EXPECT_EQ(made[2], (sib::ColumnDef{"DUE", "DATE"}));
  EXPECT_EQ(made[3], (sib::ColumnDef{"RECNO", "NUMERIC(10)"}));
  // Widths of text survive where the engine keeps them.
  EXPECT_EQ(made[0].type, engine() == q32::Engine::SQLite ? "CHAR(8)" : "CHAR");

  // A table of the suite like any other: text defaults to '', dates and numbers read back.
  exec({"INSERT INTO COPY1 (DUE,AMOUNT,RECNO) VALUES ({03/04/2024},12.5,1)"});
  // NAME was not inserted and reads back as ''. Since '' <> '1' keeps the row, the line starts
  // with an empty field. AMOUNT 12.5 shows as 12.50 under NUMERIC(12,2).
  EXPECT_EQ(flat(query("SELECT NAME,DUE,AMOUNT FROM COPY1 WHERE NAME <> '1'")), "|03/04/2024|12.50");
  // Exactly one call is logged. Its line gives the result, 1, and the four columns copied.
  EXPECT_EQ(sibtest::onlyCall("VXRCreateFile").line(),
            "Q32TR2.DLL VXRCreateFile(window 7, \"COPY1\", \"SRC1\", \"\") -> 1 [4 columns]");
}

TEST_P(CreateFile, ColumnsNamedLikeKeywordsAreCopied) {
  // The aging table has CURRENT among its columns.
  ASSERT_EQ(create(0, "AGINGCOPY", "vxrar54", "x"), 1);
  auto made = columns("AGINGCOPY");
  EXPECT_EQ(made, columns("VXRAR54"));
  ASSERT_GE(made.size(), 2u);
  EXPECT_EQ(made[1].name, "CURRENT");
  // CURRENT works as a column name in both the insert and the select on the copy.
  exec({"INSERT INTO AGINGCOPY (REFERENCE,CURRENT,RECNO) VALUES ('C1','5.00',1)"});
  EXPECT_EQ(scalar("SELECT CURRENT FROM AGINGCOPY"), "5.00");
}

TEST_P(CreateFile, RefusesWhatWouldLoseDataOrReachOtherSql) {
  exec({"CREATE TABLE SRC2 (A CHAR(5), RECNO NUMERIC(10))",
        "CREATE TABLE KEEP (B CHAR(5), RECNO NUMERIC(10))", "INSERT INTO KEEP (B,RECNO) VALUES ('mine',1)"});
  struct Case {
    const char* target;
    const char* source;
  };
  // These are refused: an existing target, a missing source, SQL text in either name, empty or
  // null names, and a keyword as the target. Each returns 0.
  for (Case c : {Case{"KEEP", "SRC2"}, Case{"NEW1", "NOSUCH"}, Case{"NEW2; DROP TABLE KEEP", "SRC2"},
                 Case{"NEW3", "SRC2 WHERE 1=1"}, Case{"", "SRC2"}, Case{nullptr, "SRC2"},
                 Case{"NEW4", nullptr}, Case{"SELECT", "SRC2"}})
    EXPECT_EQ(create(0, c.target, c.source, ""), 0)
        << (c.target ? c.target : "null") << " <- " << (c.source ? c.source : "null");
  // The refusals left KEEP's row and its two columns as they were, and created no NEW1.
  EXPECT_EQ(flat(query("SELECT B FROM KEEP")), "mine");
  EXPECT_EQ(columns("KEEP").size(), 2u);
  EXPECT_TRUE(columns("NEW1").empty());
}

LTL_ENGINES(CreateFile);

}  // namespace
