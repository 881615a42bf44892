// The payables module's read-only A/P invoice view, as a bill's vendor leg opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/driver.h"
#include "siblings/q32ap/apinvoice.h"
#include "tests/siblings/fixture.h"

namespace {

namespace ai = sib::payables::apinvoice;

// The fixture opens the read-only A/P invoice view inside a host frame made after the database
// setup.
class ApInvoiceView : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    // A skipped or failed base setup leaves no database, so no frame is made.
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = os::createHostFrame("Host", {});
  }
  // The entry point is looked up on each call. The frame is the parent, and 1 means a new window
  // was opened.
  int view(const char* invoice) {
    return sibtest::fn<ltl::sib::ViewAPInvoiceReadOnlyFn>("Q32AP.DLL", "ViewAPInvoiceReadOnly")(frame_,
                                                                                                invoice);
  }
  os::Hwnd frame_ = 0;
};

TEST_P(ApInvoiceView, ShowsTheInvoiceAndEveryBillLegCarryingIt) {
  // Bill 1001 carries H-900 in vendor slot 1 and bill 1002 in slot 3. Bill 1003 holds another
  // invoice, so only two legs are expected.
  exec({"INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('HOOSXP','Hoosier Express',1)",
        "INSERT INTO VXRAP1 (REFERENCE,INVREF,TYPE,RECNO) VALUES ('HOOSXP','H-900','1',1)",
        "INSERT INTO VXRLTL81 (BILLNUMBER,VENDREF1,VENDNAME1,AMOUNT1,VENDINV1,INVDATE1,TRANSAP1,RECNO) "
        "VALUES ('1001','HOOSXP','Hoosier Express','40.00','H-900',{03/04/2024},'1',1)",
        "INSERT INTO VXRLTL81 (BILLNUMBER,VENDREF3,VENDNAME3,AMOUNT3,VENDINV3,RECNO) "
        "VALUES ('1002','HOOSXP','Hoosier Express','12.50','H-900',2)",
        "INSERT INTO VXRLTL81 (BILLNUMBER,VENDREF1,AMOUNT1,VENDINV1,RECNO) VALUES "
        "('1003','X','9.00','OTHER',3)"});
  ASSERT_EQ(view("H-900"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "A/P Invoice");
  EXPECT_EQ(w.text(ai::Invoice), "H-900");
  EXPECT_TRUE(w.readOnly(ai::Invoice));
  EXPECT_EQ(w.grid(ai::Entries).row(0), (std::vector<std::string>{"HOOSXP", "Hoosier Express", "1"}));
  auto legs = w.grid(ai::Legs);
  ASSERT_EQ(legs.rows(), 2);
  // A leg row holds the bill, the slot, the vendor, the name, the amount, the invoice date and
  // TRANSAP. A TRANSAP of '1' shows as "Yes".
  EXPECT_EQ(legs.row(0), (std::vector<std::string>{"1001", "1", "HOOSXP", "Hoosier Express", "40.00",
                                                   "03/04/2024", "Yes"}));
  // Bill 1002 has no date or TRANSAP in slot 3, so it shows an empty date and "No".
  EXPECT_EQ(legs.row(1),
            (std::vector<std::string>{"1002", "3", "HOOSXP", "Hoosier Express", "12.50", "", "No"}));
  EXPECT_EQ(view("H-900"), 0);  // the open window comes forward
}

TEST_P(ApInvoiceView, UnknownInvoiceShowsAnEmptyViewAndNoNumberIsRefused) {
  desk.expectBox("No A/P Invoice NONE Found", "A/P Invoice");
  // An unknown invoice still opens the view, after the box. A number of only spaces is refused
  // with 0.
  EXPECT_EQ(view("NONE"), 1);
  desk.expectBox("Vendor Invoice # is Required", "A/P Invoice");
  EXPECT_EQ(view("  "), 0);
}

LTL_ENGINES(ApInvoiceView);

}  // namespace
