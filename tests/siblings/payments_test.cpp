// The EDI module's FB Payments: received carrier payments beside the bills they name, matched by
// the EDI clerk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/driver.h"
#include "siblings/q32edi/payments.h"
#include "tests/siblings/fixture.h"

namespace {

using os::Answer;
namespace pm = sib::edi::payments;

class FbPayments : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The host window that CreatePayments is given to open its window in.
    frame_ = os::createHostFrame("Host", {});
    exec({"INSERT INTO VXRLTL81 (BILLNUMBER,INVAMT,RECNO) VALUES ('1001','100.00',1)",
          "INSERT INTO VXRLTL81 (BILLNUMBER,INVAMT,RECNO) VALUES ('1002','250.00',2)",
          "INSERT INTO VXREDI20 (PARTNER,PAYREF,PAYDATE,PRONUM,AMOUNT,RECNO) "
          "VALUES ('RNL','CK-1',{03/01/2024},'1001','100',1)",
          "INSERT INTO VXREDI20 (PARTNER,PAYREF,PAYDATE,PRONUM,AMOUNT,RECNO) "
          "VALUES ('RNL','CK-1',{03/01/2024},'1002','240.50',2)",
          "INSERT INTO VXREDI20 (PARTNER,PAYREF,PAYDATE,PRONUM,AMOUNT,RECNO) "
          "VALUES ('ABF','T-9',{03/05/2024},'9999','10.00',3)"});
  }
  os::Driver open() {
    // CreatePayments returns 1 once its window is up; that window is then the active one the
    // driver takes.
    EXPECT_EQ(sibtest::fn<ltl::sib::CreatePaymentsFn>("Q32EDI.DLL", "CreatePayments")(frame_), 1);
    return os::Driver::active();
  }
  // Column 3 holds the pro, so each row reads "pro status", and the rows are joined by ';'.
  static std::string statuses(os::Driver& w) {
    auto g = w.grid(pm::List);
    std::string s;
    for (int r = 0; r < g.rows(); ++r)
      s += (s.empty() ? "" : ";") + g.cell(r, 3) + " " + g.cell(r, pm::kStatusColumn);
    return s;
  }
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  os::Hwnd frame_ = 0;
};

TEST_P(FbPayments, PaymentsBesideTheirBillsFilteredByPartnerAndDate) {
  os::Driver w = open();
  EXPECT_EQ(w.caption(), "FB Payments");
  EXPECT_EQ(statuses(w), "1001 Paid;1002 Short Paid;9999 Bill Not Found");
  // 240.50 paid against 250.00 billed gives -9.50.
  EXPECT_EQ(w.grid(pm::List).row(1).at(6), "-9.50");
  w.type(pm::Partner, "RNL");
  w.press(pm::Display);
  EXPECT_EQ(statuses(w), "1001 Paid;1002 Short Paid");
  w.type(pm::Partner, "");
  // Clearing the partner and starting from 3/2/24 leaves only the 03/05 payment.
  w.type(pm::DateFrom, "3/2/24");
  w.press(pm::Display);
  EXPECT_EQ(statuses(w), "9999 Bill Not Found");
  w.type(pm::DateTo, "99/99/99");
  // The box is registered before the press that shows it, since the check happens while the press
  // runs.
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(pm::Display);
}

TEST_P(FbPayments, MatchingAsksWhenAmountsDifferAndRefusesAnUnknownBill) {
  os::Driver w = open();
  auto g = w.grid(pm::List);
  g.click(0, 0);
  w.press(pm::Match);  // paid as billed: no question
  EXPECT_EQ(rows("SELECT MATCHED FROM VXREDI20 WHERE RECNO = 1"), "1");
  // Matching also stamps who matched the payment.
  EXPECT_NE(rows("SELECT MATCHUSER FROM VXREDI20 WHERE RECNO = 1"), "");
  EXPECT_EQ(statuses(w), "1002 Short Paid;9999 Bill Not Found");  // matched ones leave the list

  // Row 0 is now bill 1002.
  w.grid(pm::List).click(0, 0);
  desk.expectBox("Freight Bill 1002 was Short Paid by -9.50\nMatch the payment anyway?", "FB Payments",
                 Answer::No);
  w.press(pm::Match);
  // Answering No leaves the payment unmatched, and the same press can be tried again.
  EXPECT_EQ(rows("SELECT MATCHED FROM VXREDI20 WHERE RECNO = 2"), "");
  desk.expectBox("Freight Bill 1002 was Short Paid by -9.50\nMatch the payment anyway?", "FB Payments",
                 Answer::Yes);
  w.press(pm::Match);
  EXPECT_EQ(rows("SELECT MATCHED FROM VXREDI20 WHERE RECNO = 2"), "1");

  w.grid(pm::List).click(0, 0);
  // An unknown bill only gets a notice; there is no question to answer.
  desk.expectBox("Freight Bill 9999 Not Found\nThe payment cannot be matched", "FB Payments");
  w.press(pm::Match);
  EXPECT_EQ(rows("SELECT MATCHED FROM VXREDI20 WHERE RECNO = 3"), "");

  w.tick(pm::ShowMatched);
  // With matched rows shown, all three payments are listed again.
  EXPECT_EQ(w.grid(pm::List).rows(), 3);
}

LTL_ENGINES(FbPayments);

}  // namespace
