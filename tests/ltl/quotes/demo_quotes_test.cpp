// The demo's quotes on both engines: listed with their texts, the first one made into a freight bill
// with the same freight line, and new quotes numbered and stored after them.
#ifdef LTL_QUOTE_DEMO
#include <gtest/gtest.h>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "ltl/quotes/quote_record.h"
#include "tests/support/db_fixture.h"

namespace {

using namespace ltl::quotes;

class DemoQuotes : public ltltest::DbTest {
 protected:
  DemoQuotes() { useFullSchema(); }
};

TEST_P(DemoQuotes, ListedMadeIntoABillAndNumberedAfter) {
  auto demo = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(demo.ok) << demo.error;
  std::vector<ListRow> rows;
  q32::Failure f;
  ASSERT_TRUE(ListQuotes(db(), {}, rows, f)) << f.text();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (ListRow{"10000", "01/13/2025", "ACME01", "Acme Tool & Die", "44103", "43222", "1200",
                              "4", "103.26", "One Time", "Closed", "X", "Passed", 1}));
  EXPECT_EQ(rows[0].credit, "Needed");
  EXPECT_EQ(rows[1].invAmt, "");  // preliminary: not rated yet

  // Quote 10000 became bill 100000: its freight line, bill-to and parties.
  EXPECT_EQ(scalar("SELECT PRONUMS FROM VXRLTLQ1 WHERE REFERENCE = '10000'"), "100000");
  EXPECT_EQ(
      ltltest::flat(query("SELECT BILLTO,SHIPZIP,CONZIP,ORGTERM,DESTTERM FROM VXRLTL81 WHERE BILLNUMBER = "
                          "'100000'")),
      ltltest::flat(query("SELECT BILLTO,SHIPZIP,CONZIP,ORIGTEM,DESTTERM FROM VXRLTLQ1 WHERE REFERENCE = "
                          "'10000'")));
  EXPECT_EQ(
      ltltest::flat(query("SELECT PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = "
                          "'100000' AND CLASS <> '' ORDER BY RECNO")),
      ltltest::flat(query("SELECT PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTLQ2 WHERE REFERENCE = "
                          "'10000' AND CLASS <> '' ORDER BY RECNO")));
  // Every line and log row belongs to a quote.
  for (const char* orphan :
       {"SELECT COUNT(*) FROM VXRLTLQ2 WHERE REFERENCE NOT IN (SELECT REFERENCE FROM VXRLTLQ1)",
        "SELECT COUNT(*) FROM VXRLTLQ3 WHERE REFERENCE NOT IN (SELECT REFERENCE FROM VXRLTLQ1)",
        "SELECT COUNT(*) FROM VXRLTLQ4 WHERE REFERENCE NOT IN (SELECT REFERENCE FROM VXRLTLQ1)",
        "SELECT COUNT(*) FROM VXRLTLQ1 WHERE BILLTO NOT IN (SELECT REFERENCE FROM VXRAR50)",
        "SELECT COUNT(*) FROM VXRLTLQ1 WHERE SALESREP NOT IN (SELECT REFERENCE FROM VXRAR58)"})
    EXPECT_EQ(scalar(orphan), "0") << orphan;

  // A new quote after the demo's: the next free number, record numbers above the demo rows.
  ltl::freight::KeptMessages messages;
  SaveInput in;
  in.quote.set("REFERENCE", "AUTO");
  in.quote.set("BILLTO", "ACME01");
  in.quote.set("CRSTATUS", "2");
  in.user = "clerk";
  SaveOutcome out;
  ASSERT_TRUE(SaveQuote(db(), in, out, messages, f)) << f.text();
  EXPECT_EQ(in.quote.get("REFERENCE"), "10003");
  EXPECT_GT(in.quote.RECNO, 3);
  in.quote.set("CRSTATUS", "1");
  in.creditTextAtLoad = "Check Needed";
  ASSERT_TRUE(SaveQuote(db(), in, out, messages, f)) << f.text();  // edit and change logs after the demo's
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ4"), "5");
}

LTL_ENGINES(DemoQuotes);

}  // namespace
#endif
