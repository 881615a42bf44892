// The demo data set on both engines.
#include <gtest/gtest.h>

#include <set>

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
  EXPECT_EQ(flat(query("SELECT RECNO,CUSTCODE,NEXTNUM FROM VXRLTL20")), "1|DEMO|100007");
  for (const char* table : {"VXRLTL24", "VXRLTL28", "VXRAR50", "VXRAR58", "VXRAR59", "VXRTR59", "VXRAP50",
                            "VXRTR65", "VXRLTL29", "VXRGEN1"})
    EXPECT_GT(std::stoi(scalar(std::string("SELECT COUNT(*) FROM ") + table)), 0) << table;
  // Recurring templates: two on a route of the route file, each with its lines.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL91 WHERE ROUTE IN (SELECT REFERENCE FROM VXRLTL24)"), "2");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT BILLNUMBER) FROM VXRLTL92 WHERE BILLNUMBER IN (SELECT BILLNUMBER "
                   "FROM VXRLTL91)"),
            "2");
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

  // Rate tables: ACME01 is rated by class (a header, lanes and fuel steps), MOTR04 by units of the
  // units file, each ladder row on a lane of its own customer.
  EXPECT_EQ(flat(query("SELECT FBILLRATE,FBRATETYPE FROM VXRAR50 WHERE REFERENCE = 'ACME01'")), "1|T");
  EXPECT_EQ(flat(query("SELECT CLASS50,CLASS77,CLASS500,TARIFF FROM VXRLTL70 WHERE REFERENCE = 'ACME01'")),
            "65|77.5|300|MARS CURRENT");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL71 WHERE REFERENCE = 'ACME01'"), "4");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL72 WHERE REFERENCE = 'ACME01'"), "3");
  EXPECT_EQ(flat(query("SELECT FBILLRATE,FBRATETYPE FROM VXRAR50 WHERE REFERENCE = 'MOTR04'")), "1|1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL75 WHERE DEFUNIT NOT IN (SELECT REFERENCE FROM VXRLTL79)"),
            "0");
  std::set<std::string> lanes;
  for (auto& r : query("SELECT REFERENCE,RECNO FROM VXRLTL76")) lanes.insert(r[0] + "|" + r[1]);
  auto steps = query("SELECT REFERENCE,RATEUNIT,ITEMRECNO FROM VXRUNIT");
  EXPECT_GT(steps.size(), 3u);
  for (auto& r : steps) EXPECT_TRUE(lanes.count(r[0] + "*" + r[1] + "|" + r[2])) << flat({r});

  // Record numbers handed out later never repeat a demo row's.
  q32::Failure f;
  long long next = q32::nextNumber(db(), "VXRLTL87", 1, 100, f);
  EXPECT_GT(next, std::stoll(scalar("SELECT MAX(RECNO) FROM VXRLTL87")));
  next = q32::nextNumber(db(), "VXRLTL98", 1, 100, f);
  EXPECT_GT(next, std::stoll(scalar("SELECT MAX(RECNO) FROM VXRLTL98")));
}

// Freight bills with their lines, PO numbers and edit log, tied to the rest of the demo set.
TEST_P(Demo, FreightBillsAreConsistentWithTheRestOfTheSet) {
  auto result = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.rowsOf("VXRLTL81"), 9);
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT BILLNUMBER) FROM VXRLTL81"), "9");
  // Every reference points at a real customer, rep, terminal; parties at the file their flag names.
  for (const char* orphan :
       {"SELECT COUNT(*) FROM VXRLTL81 WHERE BILLTO NOT IN (SELECT REFERENCE FROM VXRAR50)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE BILLREP NOT IN (SELECT REFERENCE FROM VXRAR58)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE ORGTERM NOT IN (SELECT REFERENCE FROM VXRLTL87)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE DESTTERM NOT IN (SELECT REFERENCE FROM VXRLTL87)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE ROUTE <> '' AND ROUTE NOT IN (SELECT REFERENCE FROM VXRLTL24)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE SHIPSRCH = 'C' AND SHIPPER NOT IN (SELECT REFERENCE FROM "
        "VXRAR50)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE SHIPSRCH = 'S' AND SHIPPER NOT IN (SELECT REFERENCE FROM "
        "VXRTR59)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE CONSRCH = 'C' AND CONSIGNEE NOT IN (SELECT REFERENCE FROM "
        "VXRAR50)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE CONSRCH = 'S' AND CONSIGNEE NOT IN (SELECT REFERENCE FROM "
        "VXRTR59)",
        "SELECT COUNT(*) FROM VXRLTL81 WHERE VENDREF1 <> '' AND VENDREF1 NOT IN (SELECT REFERENCE FROM "
        "VXRLTL29)",
        // The zip service file serves each end from the bill's terminal.
        "SELECT COUNT(*) FROM VXRLTL81 B WHERE NOT EXISTS (SELECT * FROM VXRLTL98 Z WHERE Z.ZIPCODE = "
        "B.SHIPZIP "
        "AND Z.INTCODE = B.ORGTERM)",
        "SELECT COUNT(*) FROM VXRLTL81 B WHERE NOT EXISTS (SELECT * FROM VXRLTL98 Z WHERE Z.ZIPCODE = "
        "B.CONZIP "
        "AND Z.INTCODE = B.DESTTERM)",
        "SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER NOT IN (SELECT BILLNUMBER FROM VXRLTL81)",
        "SELECT COUNT(*) FROM VXRTRPO WHERE SOURCE = 'F' AND SOURCEREF NOT IN (SELECT BILLNUMBER FROM "
        "VXRLTL81)",
        "SELECT COUNT(*) FROM VXRTRPO P WHERE SOURCE = 'F' AND NOT EXISTS (SELECT * FROM VXRLTL81 B WHERE "
        "B.BILLNUMBER = P.SOURCEREF AND STR(B.RECNO) = STR(NUMVAL(P.SOURCERCNO)) AND B.BILLTO = P.CUSTREF)",
        "SELECT COUNT(*) FROM VXRLT81a WHERE BILLNUMBER NOT IN (SELECT BILLNUMBER FROM VXRLTL81)"})
    EXPECT_EQ(scalar(orphan), "0") << orphan;

  // Each bill's summary lines agree with its freight lines and its header amounts.
  for (auto& bill : query("SELECT BILLNUMBER,INVAMT,BILLAMT FROM VXRLTL81 ORDER BY RECNO")) {
    SCOPED_TRACE(bill[0]);
    double freight = 0, sub = 0, fuel = 0, invoice = 0;
    for (auto& line :
         query(q32::Sql("SELECT DESCRIPT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = ? ORDER BY RECNO")
                   .bind(bill[0]))) {
      double amount = std::stod(line[1]);
      if (line[0] == "Sub Total")
        sub = amount;
      else if (line[0] == "Fuel Surcharge")
        fuel = amount;
      else if (line[0] == "Invoice Total")
        invoice = amount;
      else
        freight += amount;
    }
    EXPECT_NE(freight, 0);
    EXPECT_NEAR(sub, freight, 0.005);
    EXPECT_NEAR(fuel, sub * 0.185, 0.0051) << "the configured fuel surcharge of 18.50%";
    EXPECT_NEAR(invoice, sub + fuel, 0.005);
    EXPECT_NEAR(std::stod(bill[1]), invoice, 0.005);
    EXPECT_EQ(bill[1], bill[2]);
  }
  // A negative bill mirrors its bill; each bill has an entry in the edit log.
  EXPECT_EQ(scalar("SELECT INVAMT FROM VXRLTL81 WHERE BILLNUMBER = '100004Z1'"), "-298.62");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT BILLNUMBER) FROM VXRLT81a WHERE EDITTYPE = 'N'"), "9");
  EXPECT_EQ(scalar("SELECT EDITDATE FROM VXRLT81a WHERE BILLNUMBER = '100001' AND EDITTYPE = 'N'"),
            "02/05/2024");

  // The next pro number handed out is above every demo bill.
  long long largest = 0;
  for (auto& row : query("SELECT BILLNUMBER FROM VXRLTL81"))
    if (row[0].find_first_not_of("0123456789") == std::string::npos)
      largest = std::max(largest, std::stoll(row[0]));
  EXPECT_EQ(scalar("SELECT NEXTNUM FROM VXRLTL20"), std::to_string(largest + 1));
  q32::Failure f;
  EXPECT_GT(q32::nextNumber(db(), "VXRLTL82", 1, 100, f),
            std::stoll(scalar("SELECT MAX(RECNO) FROM VXRLTL82")));
}

TEST_P(Demo, AFreightBillHasAScannedDeliveryReceipt) {
  auto result = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(flat(query("SELECT PACKAGE,TYPE,LINK,IMAGEFILE,IMGFORMAT FROM VXRSCAN")),
            "LTL|FB|100001|100001-delivery-receipt.png|PNG");
  // Its bytes are there, Base64 of a PNG file, and it belongs to a demo bill.
  EXPECT_EQ(scalar("SELECT LEFT(IMGDATA,11) FROM VXRSCAND WHERE SCANRECNO = 1 AND PARTNO = 1"),
            "iVBORw0KGgo");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRSCAN S WHERE NOT EXISTS (SELECT * FROM VXRLTL81 B WHERE "
                   "B.BILLNUMBER = S.LINK)"),
            "0");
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

// Marks kept in an update file land on the bills loaded before them, whatever the file order; a
// key that names no row stops the load and leaves nothing behind.
TEST_P(Demo, UpdateFilesSetColumnsOnLoadedRows) {
  apptest::TempDir data;
  data.write("demo/VXRLTL24.update.csv", "REFERENCE,DESCRIPT\nR2,Second road\n");
  data.write("demo/VXRLTL24.csv", "REFERENCE,DESCRIPT\nR1,First\nR2,Second\n");
  data.write("demo/zip-service.csv",
             "STATE,PREFIXES,CARRIER,DELTERM,INTCODE,SERVTIME,VENDOR,ROUTE,SERVDAYS,WEEKDAYS,DIRECT\n");
  data.write("zipcodes/zipcodes.csv", "zip,state,city,longitude,latitude\n");
  auto result = host::loadDemoData(db(), data.path());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(flat(query("SELECT REFERENCE,DESCRIPT FROM VXRLTL24 ORDER BY REFERENCE")),
            "R1|First;R2|Second road");
  EXPECT_EQ(result.rowsOf("VXRLTL24"), 2);

  apptest::TempDir bad;
  bad.write("demo/VXRLTL24.csv", "REFERENCE,DESCRIPT\nR1,First\n");
  bad.write("demo/VXRLTL24.update.csv", "REFERENCE,DESCRIPT\nR9,Nowhere\n");
  bad.write("demo/zip-service.csv", "STATE,PREFIXES\n");
  exec({"DELETE FROM VXRLTL24", "DELETE FROM VXRLTL20"});
  result = host::loadDemoData(db(), bad.path());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("VXRLTL24.update.csv: line 2: no row with REFERENCE R9"), std::string::npos)
      << result.error;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL24"), "0");
}

// What the review, appointment and customer windows show on the demo.
TEST_P(Demo, BillsCarryReviewMarksAndCustomersTheirContactsAndInvoices) {
  ASSERT_TRUE(host::loadDemoData(db(), host::dataDirectory()).ok);
  EXPECT_EQ(flat(query("SELECT BILLNUMBER FROM VXRLTL81 WHERE FBAUDIT = '1' OR FBRATE = '1' OR FBQUOTE = '1' "
                       "OR FBREQ = '1' OR FBOVER = '1' OR FBHOLD = '1' ORDER BY BILLNUMBER")),
            "100002;100003;100005;100006");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE REQAPP = '1'"), "2");
  for (const char* orphan :
       {"SELECT COUNT(*) FROM VXRAR57 WHERE NOT EXISTS (SELECT * FROM VXRAR50 C WHERE STR(C.RECNO) = "
        "STR(NUMVAL(CUSTLINK)))",
        "SELECT COUNT(*) FROM VXRAR1 WHERE CUSTREF NOT IN (SELECT REFERENCE FROM VXRAR50)"})
    EXPECT_EQ(scalar(orphan), "0") << orphan;
  // The posted bills have their A/R invoices.
  EXPECT_EQ(flat(query("SELECT INVOICENUM FROM VXRAR1 WHERE INVOICENUM IN (SELECT BILLNUMBER FROM VXRLTL81 "
                       "WHERE ARPOSTED = '1') ORDER BY INVOICENUM")),
            "100001;100004");
}

LTL_ENGINES(Demo);

}  // namespace
