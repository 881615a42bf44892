// The freight bill entry screen opened from the host's menu on a database with the master files a
// clerk needs: bill rep JS (and the signed-in user "clerk" when a test adds it), customers ACME01
// and 17270, terminals CLE and DAY, A/R category FRT, route R1, vendors HOOSXP and MIDWST.
#pragma once

#include <string>

#include "ltl/freight/billscreen.h"
#include "ltl/host/exports.h"
#include "os/controls.h"
#include "os/driver.h"
#include "q32015/dates.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace ltl {
// What no control shows: the stored record, and the save alone for the all-or-nothing proof.
class BillScreenAccess {
 public:
  explicit BillScreenAccess(PVvxrltl85Dlg* s) : s_(s) {}
  freight::FreightBill screenBill() const {
    freight::FreightBill b = s_->data_.bill;
    s_->billFromScreen(b);
    return b;
  }
  bool storeInTransaction(freight::FreightBill b) { return s_->storeInTransaction(b, b.RECNO < 1); }

 private:
  PVvxrltl85Dlg* s_;
};
}  // namespace ltl

namespace ltltest {

namespace bs = ltl::billscreen;

class BillScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    q32::Date::setToday(q32::Date::make(2024, 3, 10));
    exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM,ARCATAGORY,DEFSRVTYPE) VALUES (1,'1000','FRT','STD')",
          "INSERT INTO VXRLTL28 (REFERENCE,DESCRIPT,RECNO) VALUES ('STD','Standard',1)",
          "INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('JS','Jane Smith',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
          "VALUES ('ACME01','Acme Tool & Die','1 Main St','Cleveland','OH','44101',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('17270','Road & Line Freight',2)",
          // Both customers in good standing: well within their credit limits.
          "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('ACME01','10000',1)",
          "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('17270','10000',2)",
          "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,RECNO) VALUES ('ACME01','100','',1)",
          "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,RECNO) VALUES ('17270','','',2)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('DAY','Dayton',2)",
          "INSERT INTO VXRLTL24 (REFERENCE,DESCRIPT,RECNO) VALUES ('R1','Route one',1)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,REVENUE,MINAMOUNT,MAXAMOUNT,RECNO) "
          "VALUES ('HOOSXP','Hoosier Express','10','','',1)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,REVENUE,RECNO) VALUES ('MIDWST','Midwest Lines','',2)"});
  }
  void TearDown() override {
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }

  // "Freight Bills" from the host's menu.
  os::Driver openBills() {
    EXPECT_EQ(_CreateNewerFreightBills(host), 1);
    return os::Driver::active();
  }
  ltl::PVvxrltl85Dlg* screenOf(const os::Driver& w) {
    return dynamic_cast<ltl::PVvxrltl85Dlg*>(
        q32::WindowObject::fromWindow(os::ownerDialog(w.control(bs::BillNumber))));
  }

  // What every bill needs, typed as a clerk types it.
  void fillRequired(os::Driver& w) {
    w.type(bs::BillTo, "ACME01");
    w.type(bs::BillRep, "JS");
    w.type(bs::OrgTerm, "CLE");
    w.type(bs::DestTerm, "DAY");
    w.leave(bs::DestTerm, os::Key::Tab);
  }
  void addLine(os::Driver& w, const std::string& pieces, const std::string& descript,
               const std::string& amount) {
    auto g = w.grid(bs::LinesGrid);
    int row = g.rows() - 1;
    g.edit(row, bs::line::Pieces, pieces);
    g.click(row, bs::line::Pieces);
    g.key(os::Key::Tab);
    g.edit(row, bs::line::Descript, descript);
    g.edit(row, bs::line::Total, amount);
    g.key(os::Key::Tab);  // leaving the amount prices the bill
  }
  // A stored bill, as another screen or an earlier day left it.
  void storeBill(const std::string& pro, long long recno, const std::string& pickupDate = "01/01/2024") {
    exec(
        {"INSERT INTO VXRLTL81 "
         "(BILLNUMBER,RECNO,BILLTO,BILLNAME,BILLREP,ORGTERM,DESTTERM,ARACCOUNT,PICKUPDATE,"
         "BILLAMT,INVAMT,BILLTYPE,BTYPE,PUSTATUS,DELSTATUS,ESTDELSTAT,CONSRCH,SHIPSRCH) VALUES ('" +
         pro + "'," + std::to_string(recno) + ",'ACME01','Acme Tool & Die','JS','CLE','DAY','FRT'," +
         (pickupDate.empty() ? std::string("NULL") : "{" + pickupDate + "}") +
         ",'100.00','100.00','0','0','0','0','0','C','C')"});
  }
  void saveNew(os::Driver& w) {
    desk.expectBox("Print Freight Bill?", "Print", os::Answer::No);
    w.press(bs::Accept);
  }
};

}  // namespace ltltest
