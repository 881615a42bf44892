// The demo data set on both engines.
#include <gtest/gtest.h>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "q32015/nextnum.h"
#include "tests/apps/temp_dir.h"
#include "tests/support/db_fixture.h"

namespace {

using ltltest::flat;

class Demo : public ltltest::DbTest {
 public:
  Demo() { useFullSchema(); }
};

TEST_P(Demo, LoadsAConsistentSet) {
  auto result = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(result.ok) << result.error;

  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL87"), "4");
  EXPECT_EQ(result.rowsOf("VXRLTL87"), 4);
  EXPECT_EQ(flat(query("SELECT RECNO,CUSTCODE,NEXTNUM FROM VXRLTL20")), "1|DEMO|100001");
  for (const char* table : {"VXRLTL24", "VXRLTL28", "VXRAR50", "VXRAR58", "VXRAR59", "VXRTR59", "VXRAP50",
                            "VXRTR65", "VXRLTL29", "VXRGEN1"})
    EXPECT_GT(std::stoi(scalar(std::string("SELECT COUNT(*) FROM ") + table)), 0) << table;
  // Dates go in as dates and read back as screens show them.
  EXPECT_EQ(scalar("SELECT OPENDATE FROM VXRLTL87 WHERE REFERENCE = 'CLE'"), "03/01/2004");
  EXPECT_EQ(scalar("SELECT NAME FROM VXRAR50 WHERE REFERENCE = 'ACME01'"), "Acme Tool & Die");

  // Zip service rows: every zip of the served states that a rule covers, each pointing at a real
  // terminal, vendor and (when given) route; vendor names copied from the vendor file.
  long long zips = std::stoll(scalar("SELECT COUNT(*) FROM VXRLTL98"));
  EXPECT_GT(zips, 4000);
  EXPECT_EQ(result.rowsOf("VXRLTL98"), zips);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98 WHERE INTCODE NOT IN (SELECT REFERENCE FROM VXRLTL87)"),
            "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98 WHERE VENDOR NOT IN (SELECT REFERENCE FROM VXRAP50)"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98 WHERE ROUTE <> '' AND ROUTE NOT IN (SELECT REFERENCE FROM "
                   "VXRLTL24)"),
            "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98 WHERE ZIPCODE = '44135'"), "1");
  EXPECT_EQ(
      flat(query(
          "SELECT CITY,STATE,INTCODE,SERVTIME,VENDOR,VENDNAME,DIRECT FROM VXRLTL98 WHERE ZIPCODE = '44135'")),
      "Cleveland|OH|CLE|1|LTLX|Our Own Linehaul|1");
  EXPECT_EQ(flat(query("SELECT INTCODE,VENDOR,MONDAY,TUESDAY,WEDNESDAY,FRIDAY,DIRECT FROM VXRLTL98 WHERE "
                       "ZIPCODE = '49855'")),
            "DET|BLUEWT|0|1|1|0|0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98 WHERE STATE = 'TX'"), "0");
  EXPECT_EQ(scalar("SELECT CITY FROM VXRZIP WHERE ZIPCODE = '15222'"), "Pittsburgh");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT RECNO) FROM VXRLTL98"), std::to_string(zips));

  // Record numbers handed out later never repeat a demo row's.
  q32::Failure f;
  long long next = q32::nextNumber(db(), "VXRLTL87", 1, 100, f);
  EXPECT_GT(next, std::stoll(scalar("SELECT MAX(RECNO) FROM VXRLTL87")));
  next = q32::nextNumber(db(), "VXRLTL98", 1, 100, f);
  EXPECT_GT(next, std::stoll(scalar("SELECT MAX(RECNO) FROM VXRLTL98")));
}

TEST_P(Demo, GoesOnlyIntoAnEmptyDatabase) {
  ASSERT_TRUE(host::loadDemoData(db(), host::dataDirectory()).ok);
  auto again = host::loadDemoData(db(), host::dataDirectory());
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.error.find("configuration row"), std::string::npos) << again.error;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL87"), "4");
}

TEST_P(Demo, ABadFileLeavesNothingBehind) {
  // A seed whose second table fails: the first table's rows must not stay.
  apptest::TempDir data;
  data.write("demo/VXRLTL24.csv", "REFERENCE,DESCRIPT\nR1,First\n");
  data.write("demo/VXRLTL87.csv", "REFERENCE,NOSUCHCOLUMN\nCLE,x\n");
  data.write("demo/zip-service.csv", "STATE,PREFIXES\n");
  auto result = host::loadDemoData(db(), data.path());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("VXRLTL87"), std::string::npos) << result.error;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL24"), "0");

  // Names from the files are checked before they reach SQL.
  apptest::TempDir evil;
  evil.write("demo/VXRLTL24.csv", "REFERENCE,DESCRIPT) VALUES ('x','y');DROP TABLE VXRLTL87;--\nR1,x,y\n");
  result = host::loadDemoData(db(), evil.path());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("not a table or column name"), std::string::npos) << result.error;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL87"), "0");
}

LTL_ENGINES(Demo);

}  // namespace
