// Vendor defaults, non-service days, yard checks and the invoice list: what each adds to the
// pattern.
#include <gtest/gtest.h>

#include "ltl/framework/nonsrvdays.h"
#include "ltl/framework/vendors.h"
#include "ltl/framework/viewinvoices.h"
#include "ltl/framework/yardcheck.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
namespace btn = os::btn;

class MoreFiles : public ltltest::ScreenTest {};

// An empty key and an unknown key give different texts. Account 5100 has LEVEL 'H', so it is
// refused and left out of the lookup, which offers 5000 alone. Picking 5000 fills its DEPT 10 and
// LOCATION 01. The value typed in 101 is stored as REVENUE.
TEST_P(MoreFiles, VendorMustBeInPayablesWithAPostingAccount) {
  exec({"INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('BEYOND','Beyond Lines',1)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,RECNO) VALUES ('5000','10','01','1',1)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,RECNO) VALUES ('5100','','','H',2)"});
  os::Driver w = open("CreateVendorSetUp");
  namespace vd = ltl::vendor;
  desk.expectBox("Vendor Reference is Required", "Missing Data");
  w.press(btn::Accept);
  w.type(401, "NOBODY");
  desk.expectBox("Vendor Ref is Required", "Missing Data");
  w.press(btn::Accept);
  w.type(401, "BEYOND");
  w.leave(401);
  EXPECT_EQ(w.text(vd::Name), "Beyond Lines");
  desk.expectBox("Posting Account is Required", "Missing Data");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), vd::Account);
  w.type(vd::Account, "5100");
  desk.expectBox("Invalid Account", "Invalid Data");
  w.press(btn::Accept);
  desk.expectDialog("Account Search", [](os::Driver& d) {
    EXPECT_EQ(d.grid(q32::lookup::Rows).rows(), 1) << "heading accounts are not offered";
    d.press(os::IdOk);
  });
  w.key(vd::Account, os::Key::F2);
  EXPECT_EQ(w.text(vd::Dept), "10");
  EXPECT_EQ(w.text(vd::Loc), "01");
  w.type(101, "80");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE,NAME,REVENUE,ACCOUNT,DEPT,LOC FROM VXRLTL29"),
            "BEYOND|Beyond Lines|80|5000|10|01");
}

TEST_P(MoreFiles, NonServiceDaysByDateListedNewestFirst) {
  os::Driver w = open("CreateNonSrvDays");
  namespace ns = ltl::nonsrv;
  desk.expectBox("Date is Required", "Missing Data");
  w.press(btn::Accept);
  // "1/1/27" is stored as "01/01/2027", so dates are kept with two-digit month and day and a
  // four-digit year. The list shows the newest date in row 0.
  for (auto [day, why] : {std::pair{"12/25/2026", "Christmas"}, {"1/1/27", "New Year"}}) {
    w.type(ns::Day, day);
    w.type(ns::Comments, why);
    w.press(btn::Accept);
  }
  EXPECT_EQ(rows("SELECT NONSERVDAY,COMMENTS FROM VXRLTL97 ORDER BY RECNO"),
            "12/25/2026|Christmas;01/01/2027|New Year");
  auto list = w.grid(ns::List);
  ASSERT_EQ(list.rows(), 2);
  EXPECT_EQ(list.cell(0, 0), "01/01/2027");

  // A typed date that is stored shows that day; another entry of it is refused.
  w.type(ns::Day, "12/25/26");
  w.leave(ns::Day);
  EXPECT_EQ(w.text(ns::Comments), "Christmas");
  w.press(btn::New);
  list.doubleClick(0, 0);
  EXPECT_EQ(w.text(ns::Comments), "New Year");
  // The date is typed over the shown New Year record. It is refused because it matches another
  // stored day.
  w.type(ns::Day, "12/25/2026");
  desk.expectBox("Date Must Be Unique", "Duplication");
  w.press(btn::Accept);
}

// Tractors must exist in VXRTR30 and trailers in VXRTR31. An empty trailer is accepted. T9 and
// NOPE are each refused with their own text, and nothing is saved until both are set right.
TEST_P(MoreFiles, YardCheckLinesStayWithTheirCheck) {
  exec({"INSERT INTO VXRTR30 (REFERENCE,RECNO) VALUES ('T1',1)",
        "INSERT INTO VXRTR30 (REFERENCE,RECNO) VALUES ('T2',2)",
        "INSERT INTO VXRTR31 (REFERENCE,RECNO) VALUES ('V1',1)"});
  os::Driver w = open("CreateYardCheck");
  namespace yc = ltl::yard;
  w.type(yc::Terminal, "CLE");
  desk.expectBox("Date is Required", "Missing Data");
  w.press(btn::Accept);
  w.type(yc::Date, "03/02/2026");
  w.type(yc::Time, "0800");
  auto g = w.grid(yc::Lines);
  // The grid's last row is the entry row. Tab moves from the tractor column to the trailer column.
  auto addLine = [&](const char* tractor, const char* trailer) {
    int r = g.rows() - 1;
    g.click(r, 0);
    g.edit(r, 0, tractor);
    g.key(os::Key::Tab);
    g.edit(r, 1, trailer);
  };
  addLine("T1", "V1");
  addLine("T9", "");
  desk.expectBox("Invalid Tractor", "Invalid Data");
  w.press(btn::Accept);
  g.edit(1, 0, "T2");
  g.edit(1, 1, "NOPE");
  desk.expectBox("Invalid Trailer", "Invalid Data");
  w.press(btn::Accept);
  g.edit(1, 1, "");
  w.press(btn::Accept);
  // Check and lines share VXRLTL90: the check has an empty LINK, and each line's LINK holds the
  // check's RECNO. The query assumes exactly one check row.
  std::string check = rows("SELECT RECNO FROM VXRLTL90 WHERE LINK = ''");
  EXPECT_EQ(rows("SELECT TRACTOR,TRAILER FROM VXRLTL90 WHERE LINK = '" + check + "' ORDER BY RECNO DESC"),
            "T1|V1;T2|");

  // Browsing visits checks only; a second check at the same terminal and time is refused.
  w.type(yc::Terminal, "CLE");
  // "3/2/26" matches the stored 03/02/2026, and at the same 0800 at CLE it is a duplicate.
  w.type(yc::Date, "3/2/26");
  w.type(yc::Time, "0800");
  w.leave(yc::Time);
  desk.expectBox("Yard Check Must Be Unique", "Duplication");
  w.press(btn::Accept);
  // Leaving the key for New finds the stored check, so nothing is left to offer.
  w.press(btn::New);
  EXPECT_EQ(w.text(yc::Terminal), "");
  desk.expectDialog("Tractor/Trailer Yard Check", [](os::Driver& d) {
    // The lookup lists one row, the check, and none of its two lines.
    EXPECT_EQ(d.grid(q32::lookup::Rows).rows(), 1);
    d.press(os::IdOk);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.grid(yc::Lines).cell(0, 0), "T1");
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  // A count of 0 shows the check and both of its lines were removed together.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL90"), "0");
}

// In the 60 invoices, i % 3 is non-zero for 40 of them (ISTRANS '0') and zero for 20 (ISTRANS
// '1'). INV99 has no ISTRANS. Default view: 40 + 1 = 41. Transferred: 20. All: 61 rows, but the
// first window shows only 50 until More loads the remaining 11.
TEST_P(MoreFiles, InvoiceListFiltersByTransfer) {
  std::vector<std::string> inserts;
  for (int i = 1; i <= 60; ++i)
    inserts.push_back("INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,CUSTNAME,ISTRANS,RECNO) VALUES ('INV" +
                      std::string(i < 10 ? "0" : "") + std::to_string(i) + "','ACME','Acme','" +
                      (i % 3 ? "0" : "1") + "'," + std::to_string(i) + ")");
  inserts.push_back(
      "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,CUSTNAME,RECNO) VALUES ('INV99','BETA','Beta',99)");
  for (const auto& s : inserts) exec({s});
  os::Driver w = open("CreateViewInvoices");
  namespace iv = ltl::invoices;
  EXPECT_EQ(w.caption(), "View Invoices");
  auto g = w.grid(iv::List);
  EXPECT_EQ(g.rows(), 41) << "not transferred, never-set included";
  EXPECT_EQ(g.cell(0, 0), "INV01");
  w.click(iv::Transferred);
  EXPECT_EQ(g.rows(), 20);
  EXPECT_FALSE(w.enabled(iv::More));
  w.click(iv::All);
  EXPECT_EQ(g.rows(), 50) << "a window of rows";
  EXPECT_TRUE(w.enabled(iv::More));
  w.press(iv::More);
  EXPECT_EQ(g.rows(), 61);
  // "BE" matches only customer BETA, whose one invoice is INV99.
  w.type(iv::Customer, "BE");
  w.press(iv::Display);
  EXPECT_EQ(g.rows(), 1);
  w.close();
  EXPECT_FALSE(w);
}

LTL_ENGINES(MoreFiles);

}  // namespace
