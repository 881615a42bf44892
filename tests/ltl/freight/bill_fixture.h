// A database with the full schema and a configuration row (NEXTNUM 1000), on both engines, with a
// stored bill of 100.00 at hand.
#pragma once

#include <string>
#include <vector>

#include "ltl/freight/bill_record.h"
#include "tests/support/db_fixture.h"

namespace ltltest {

class FreightBillTest : public DbTest {
 public:
  FreightBillTest() { useFullSchema(); }

 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM) VALUES (1,'1000')"});
  }

  // A stored bill of 100.00 with a vendor leg and the given number.
  ltl::freight::FreightBill storeBill(const std::string& number) {
    ltl::freight::FreightBill b;
    b.BILLNUMBER = number;
    b.BILLTO = "ACME01";
    b.BILLNAME = "Acme Tool & Die";
    b.DISCOUNT = "10";
    b.BILLREP = "JS";
    b.PICKUPDATE = "03/04/2024";
    b.ENTRYDATE = "03/04/2024";
    b.SHIPCITY = "Cleveland";
    b.CONCITY = "Columbus";
    b.INVAMT = "100.00";
    b.BILLAMT = "100.00";
    b.VENDREF1 = "HOOSXP";
    b.VENDNAME1 = "Hoosier Express";
    b.ODTE1 = "D";
    b.RATE1 = "35";
    b.AMOUNT1 = "35.00";
    b.VENDINV1 = "HX-77";
    b.INVDATE1 = "03/09/2024";
    b.TRANSAP1 = "1";
    b.APREADY = "1";
    b.APPOSTED = "1";
    b.ARREADY = "1";
    b.ARPOSTED = "1";
    b.EDI210SENT = "1";
    b.DELEXCCODE = "OSD";
    q32::Failure f;
    EXPECT_TRUE(ltl::freight::InsertBill(db(), b, f)) << f.text();
    return b;
  }

  void saveLines(const ltl::freight::FreightBill& b, const std::vector<ltl::freight::BillLine>& lines) {
    q32::Failure f;
    EXPECT_TRUE(ltl::freight::SaveLines(db(), b, lines, messages, f)) << f.text();
  }

  std::string nextnum() { return scalar("SELECT NEXTNUM FROM VXRLTL20 WHERE RECNO = 1"); }

  ltl::freight::KeptMessages messages;
};

}  // namespace ltltest
