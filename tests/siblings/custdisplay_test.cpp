// The receivables module's customer display, as the bill screen's "&View Cust" opens it.
#include <gtest/gtest.h>

#include <string>

#include "ltl/platform/siblings.h"
#include "os/driver.h"
#include "siblings/q32ar/custdisplay.h"
#include "tests/siblings/fixture.h"

namespace {

namespace cd = sib::receivables::custdisplay;

// The fixture opens the customer display inside a host frame made after the database setup.
class CustomerDisplay : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    // A skipped or failed base setup leaves no database, so no frame is made.
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = os::createHostFrame("Host", {});
  }
  // The entry point is looked up on each call, with the frame as parent. A result of 1 means a new
  // window was opened.
  int show(const char* customer) {
    return sibtest::fn<ltl::sib::CreateCustomersDisplayLevelFn>("Q32AR.DLL", "CreateCustomersDisplayLevel")(
        frame_, customer, 1);
  }
  os::Hwnd frame_ = 0;
};

TEST_P(CustomerDisplay, ShowsAddressContactsCreditAgingAndOpenInvoicesReadOnly) {
  // The customer's RECNO is 7. Contacts join on CUSTLINK '7', so the '8' contact is left out.
  // Invoice I-1 is closed ('C'), while I-3 has an empty OPENCLOSED.
  exec(
      {"INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
       "VALUES ('ACME01','Acme Tool & Die','1 Main St','Cleveland','OH','44101',7)",
       "INSERT INTO VXRAR57 (CUSTLINK,CNTCTNAME,TELEPHONE,FAX,RECNO) VALUES ('7','Pat "
       "Doe','216-555-0100','',1)",
       "INSERT INTO VXRAR57 (CUSTLINK,CNTCTNAME,TELEPHONE,FAX,RECNO) VALUES ('8','Someone Else','1','',2)",
       "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('ACME01','5000',1)",
       "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,MONTH2,MONTH3,MONTH4,MONTH12,OVERYEAR,RECNO) "
       "VALUES ('ACME01','100.10','50','','25.5','10','5','1.25',1)",
       "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,INVDATE,OPENCLOSED,ISTRANS,RECNO) "
       "VALUES ('I-2','ACME01',{03/02/2024},'O','1',2)",
       "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,INVDATE,OPENCLOSED,ISTRANS,RECNO) "
       "VALUES ('I-1','ACME01',{03/01/2024},'C','1',1)",
       "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,INVDATE,OPENCLOSED,ISTRANS,RECNO) "
       "VALUES ('I-3','ACME01',{03/03/2024},'','',3)"});
  ASSERT_EQ(show("ACME01"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "Customer Display");
  EXPECT_EQ(w.text(cd::Name), "Acme Tool & Die");
  EXPECT_EQ(w.text(cd::City), "Cleveland");
  EXPECT_TRUE(w.readOnly(cd::Name));
  // A limit stored as '5000' is shown with two decimals.
  EXPECT_EQ(w.text(cd::CreditLimit), "5000.00");
  EXPECT_EQ(w.text(cd::Current), "100.10");
  // MONTH2 is '', which shows as 0.00.
  EXPECT_EQ(w.text(cd::Days60), "0.00");
  // Over90 is MONTH4 + MONTH12 + OVERYEAR: 10 + 5 + 1.25 = 16.25.
  EXPECT_EQ(w.text(cd::Over90), "16.25");
  // The balance is every bucket added up: 100.10 + 50 + 0 + 25.5 + 16.25 = 191.85.
  EXPECT_EQ(w.text(cd::Balance), "191.85");
  auto contacts = w.grid(cd::Contacts);
  ASSERT_EQ(contacts.rows(), 1);
  EXPECT_EQ(contacts.row(0), (std::vector<std::string>{"Pat Doe", "216-555-0100", ""}));
  auto invoices = w.grid(cd::Invoices);
  // Closed I-1 is left out, while I-3 with an empty OPENCLOSED is kept. I-2 has ISTRANS '1', which
  // shows as "Yes".
  ASSERT_EQ(invoices.rows(), 2);
  EXPECT_EQ(invoices.row(0), (std::vector<std::string>{"I-2", "03/02/2024", "Yes"}));
  EXPECT_EQ(invoices.cell(1, 0), "I-3");

  // The same customer again: the open window comes forward.
  EXPECT_EQ(show("ACME01"), 0);
}

// The reference is put into the message as given, so an empty one leaves two spaces. Neither call
// leaves a child window in the frame.
TEST_P(CustomerDisplay, UnknownOrEmptyCustomerIsTold) {
  desk.expectBox("Customer NOPE Not Found", "Customer Display");
  EXPECT_EQ(show("NOPE"), 0);
  desk.expectBox("Customer  Not Found", "Customer Display");
  EXPECT_EQ(show(""), 0);
  EXPECT_TRUE(os::mdiChildren(os::mdiClient(frame_)).empty());
}

LTL_ENGINES(CustomerDisplay);

}  // namespace
