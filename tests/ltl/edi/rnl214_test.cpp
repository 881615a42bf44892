// "214 Messages Received" on both engines, driven as a clerk drives it: the list and its reload,
// the bill-to and trailer settings, deliveries, new bills built from messages by the partner rules,
// and deleting a message.
#include <gtest/gtest.h>

#include <string>

#include "ltl/edi/rnl214.h"
#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/exports.h"
#include "os/profile.h"
#include "q32015/dates.h"
#include "tests/ltl/edi/edi_fixture.h"
#include "tests/support/fault_check.h"

namespace {

namespace r = ltl::rnl214;
namespace bs = ltl::billscreen;

// Each test starts from the rows inserted here and adds 214 messages with message(); LTL_ENGINES
// at the end of the file runs every test on each engine.
class Rnl214 : public ltltest::EdiModuleTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, and when it skipped the test or failed fatally no rows are
    // inserted.
    EdiModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Today is pinned to 03/10/2024, so anything that depends on the current date comes out the
    // same on any day; TearDown unpins it.
    q32::Date::setToday(q32::Date::make(2024, 3, 10));
    // Zip 60601 maps to vendor NOSUCH, which has no VXRLTL29 row, for the invalid-vendor case.
    // Terminal DAY carries AR account FRTDAY, which the built bills are expected to take.
    exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM,ARCATAGORY) VALUES (1,'5000','FRT')",
          "INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('JS','Jane Smith',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRTDAY','Freight Dayton',2)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('19243','Old Dominion Billing',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ODCUST','Dominion Freight Customer',2)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('HOMECUST','Home Express Customer',3)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('XPOCUST','Express Point Customer',4)",
          "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('XPOCUST','10000',1)",
          "INSERT INTO VXRAR54 (REFERENCE,CURRENT,RECNO) VALUES ('XPOCUST','',1)",
          "INSERT INTO VXREDI03 (REFERENCE,CODE,RECNO) VALUES ('ODCUST','ODFL',1)",
          "INSERT INTO VXREDI03 (REFERENCE,CODE,RECNO) VALUES ('HOMECUST','12380',2)",
          "INSERT INTO VXREDI03 (REFERENCE,CODE,RECNO) VALUES ('XPOCUST','XPO',3)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,ARACCOUNT,RECNO) VALUES ('STP','St Paul','FRT',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,ARACCOUNT,RECNO) VALUES ('DAY','Dayton','FRTDAY',2)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,RECNO) VALUES "
          "('45402','Dayton','OH','DAY','MIDWST',1)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,RECNO) VALUES ('55101','St "
          "Paul','MN','STP','KWRL',2)",
          "INSERT INTO VXRLTL98 (ZIPCODE,CITY,STATE,INTCODE,VENDOR,RECNO) VALUES "
          "('60601','Chicago','IL','STP','NOSUCH',3)",
          "INSERT INTO VXRLTL29 (REFERENCE,NAME,REVENUE,RECNO) VALUES ('MIDWST','Midwest Lines','',1)"});
  }
  void TearDown() override {
    // The date is unpinned before the base tear-down, so the tests after this one see the real
    // date again.
    q32::Date::setToday(std::nullopt);
    EdiModuleTest::TearDown();
  }
  // Inserts one message whose fields are numbered by recno, e.g. recno 2 gives BOL2, "Shipper 2"
  // and "Consignee 2". The pickup date is 03/02/2024, and the manifest text is 'M1, M2', which a
  // built bill splits into two manifests. The partner goes into the CUSTOMER column; by default
  // the trailer is empty, the consignee zip is the Dayton one and the estimated delivery is
  // 03/08/2024.
  void message(long recno, const std::string& partner, const std::string& number, const std::string& status,
               const std::string& trailer = "", const std::string& conZip = "45402",
               const std::string& estDel = "03/08/2024") {
    const std::string rn = std::to_string(recno);
    exec(
        {"INSERT INTO VXRLTL80 "
         "(BILLNUMBER,BOL,SCAC,SHIPNAME,SHIPCITY,SHIPZIP,CONNAME,CONCITY,CONZIP,MANIFEST,"
         "BILLNAME,TRAILER,CLDATE,PUDATE,ESTDELDATE,STATUS,HM,PIECES,WEIGHT,DESCRIPT,RECNO,CUSTOMER) VALUES "
         "('" +
         number + "','BOL" + rn + "','ODFL','Shipper " + rn + "','St Paul','55101','Consignee " + rn +
         "','Dayton','" + conZip + "','M1, M2','Their Bill To','" + trailer +
         "',{03/01/2024},{03/02/2024},{" + estDel + "},'" + status + "','','3','900','Machine parts'," + rn +
         ",'" + partner + "')"});
  }
  // Opens the list screen through the same export name the menu uses.
  os::Driver openList() { return open("CreateRNL214"); }
  // The recno is handed to BuildBillFromMessage as a double. A failure reported through f fails
  // the test, and the messages the build told are copied into told.
  ltl::rnl214::BillFromMessage build(long recno, const std::string& billTo = r::kDefaultBillTo,
                                     const std::string& trailer = r::kDefaultTrailer) {
    q32::Failure f;
    ltl::freight::KeptMessages kept;
    auto b = r::BuildBillFromMessage(db(), static_cast<double>(recno), billTo, trailer, kept, f);
    EXPECT_FALSE(f.failed()) << f.text();
    // told is overwritten on every build, so it only ever holds what the latest build said.
    told = kept.said;
    return b;
  }
  std::vector<ltl::freight::KeptMessages::Message> told;
};

TEST_P(Rnl214, TheListShowsTheMessagesWithTheProNumbersTheirBillsWillGet) {
  // All three messages share the number X12345 and differ in partner and trailer. The list shows
  // I12345 for the XPO one, keeps X12345 for HMES, and shows no bill number for ODFL with trailer
  // 77777.
  message(1, "XPO", "X12345", "PU");
  message(2, "HMES", "X12345", "PU");
  message(3, "ODFL", "X12345", "PU", "77777");
  os::Driver w = openList();
  EXPECT_EQ(w.caption(), "214 Messages Received");
  auto g = w.grid(r::List);
  ASSERT_EQ(g.rows(), 3);
  // The eleventh cell, 1, is the message's RECNO; no heading is checked for it.
  EXPECT_EQ(g.row(0),
            (std::vector<std::string>{"XPO", "I12345", "BOL1", "Shipper 1", "St Paul", "Consignee 1",
                                      "Dayton", "03/02/2024", "03/08/2024", "PU", "1"}));
  EXPECT_EQ(g.cell(1, r::col::BillNumber), "X12345");
  EXPECT_EQ(g.cell(2, r::col::BillNumber), "");
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(g.heading(c),
              (std::vector<std::string>{"Customer", "Bill Number", "BOL", "Shipper", "City", "Consignee",
                                        "City", "PU Date", "Est Del", "Status"}[c]));
  // Nothing stored: the defaults, written back after the list was read.
  EXPECT_EQ(w.text(r::BillTo), "19243");
  EXPECT_EQ(w.text(r::Trailer), "90555");
  // The defaults also end up in vxrlocal.ini, under section LTL_EDI_FBill.
  EXPECT_EQ(os::getProfileString("LTL_EDI_FBill", "Bill To", "", "vxrlocal.ini"), "19243");
  EXPECT_EQ(os::getProfileString("LTL_EDI_FBill", "Trailer", "", "vxrlocal.ini"), "90555");

  // The list follows the table every 60 seconds.
  message(4, "XPO", "X999", "PU");
  // After 59000 ms the new message is not shown yet; the extra 1000 ms reaches 60000 ms, and the
  // reload then picks up the fourth row.
  desk.advanceTime(59000);
  EXPECT_EQ(w.grid(r::List).rows(), 3);
  desk.advanceTime(1000);
  EXPECT_EQ(w.grid(r::List).rows(), 4);
}

TEST_P(Rnl214, WithoutATimerTheListSaysSo) {
  // With a timer capacity of 0, opening the list cannot get its reload timer and shows the box
  // expected below.
  os::setTimerCapacity(0);
  desk.expectBox("Out Of Timers \nPlease Close Some Windows And Try Again", "Tallowmere");
  openList();
  // The capacity is set back to -1 so the limit of zero does not stay for the tests that follow.
  os::setTimerCapacity(-1);
}

// A delivery for a bill on file sets its delivery date and status "Received" and leaves the list;
// one for a bill not on file stays with its message.
TEST_P(Rnl214, ADeliveryUpdatesTheBillOrIsRefused) {
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,DELSTATUS) VALUES ('I12345',10,'1')"});
  // For XPO, X12345 stands for bill I12345, which is on file, while X99999 stands for I99999,
  // which is not.
  message(1, "XPO", "X12345", "DLVR");
  message(2, "XPO", "X99999", "DLVR");
  os::Driver w = openList();
  w.grid(r::List).click(1, 0);
  desk.expectBox("Billnumber I99999 not found\nCannot accept this 214 DLVR Status", "Not Found");
  w.press(r::Accept);
  // The refused message stays, so both rows remain.
  EXPECT_EQ(w.grid(r::List).rows(), 2);

  w.grid(r::List).click(0, 0);
  desk.expectBox("Update Bill Number I12345 with Delivery Date of 03/08/2024 ?", "Confirm", os::Answer::No);
  w.press(r::Accept);
  // Answering No leaves the bill untouched: DELDATE empty and DELSTATUS still 1, which reads as
  // "|1".
  EXPECT_EQ(rows("SELECT DELDATE,DELSTATUS FROM VXRLTL81"), "|1");
  desk.expectBox("Update Bill Number I12345 with Delivery Date of 03/08/2024 ?", "Confirm", os::Answer::Yes);
  w.press(r::Accept);
  // Yes takes the message's estimated delivery date and status 2, then deletes message 1, so only
  // RECNO 2 is left.
  EXPECT_EQ(rows("SELECT DELDATE,DELSTATUS FROM VXRLTL81"), "03/08/2024|2");
  EXPECT_EQ(rows("SELECT RECNO FROM VXRLTL80"), "2");
  EXPECT_EQ(w.grid(r::List).rows(), 1);
}

TEST_P(Rnl214, ADeliveryIsAllOrNothing) {
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,DELSTATUS) VALUES ('I12345',10,'1')"});
  message(1, "XPO", "X12345", "DLVR");
  os::Driver w = openList();
  // Gets the dialog object behind the list so the action can call acceptSelected and reload
  // directly.
  auto* screen =
      dynamic_cast<ltl::PVvxrltl80Dlg*>(q32::WindowObject::fromWindow(os::ownerDialog(w.control(r::List))));
  ASSERT_NE(screen, nullptr);
  // alwaysAnswer rather than expectBox, because the action runs more than once and every run meets
  // these boxes.
  desk.alwaysAnswer("Update Bill Number I12345 with Delivery Date of 03/08/2024 ?", "Confirm",
                    os::Answer::Yes);
  desk.alwaysAnswer("", "Sql Failure", os::Answer::Ok);
  // The first lambda is the action checked against VXRLTL81 and VXRLTL80; the second puts the
  // message and the bill back to their starting rows and reloads the screen.
  ltltest::expectAllOrNothing(
      db(), {"VXRLTL81", "VXRLTL80"},
      [&] {
        w.grid(r::List).click(0, 0);
        return screen->acceptSelected();
      },
      [&] {
        exec({"DELETE FROM VXRLTL80", "UPDATE VXRLTL81 SET DELDATE = NULL, DELSTATUS = '1'"});
        message(1, "XPO", "X12345", "DLVR");
        screen->reload();
      });
}

// The partner rules of a new bill: the pro numbers, the bill-to, the terminals and the vendors.
TEST_P(Rnl214, BillsAreBuiltByThePartnerRules) {
  message(1, "XPO", "X12345", "PU");
  message(2, "HMES", "X12345", "PU");
  message(3, "ODFL", "X12345", "PU", "90555");
  message(4, "ODFL", "X12345", "PU", "11111");
  struct Case {
    long recno;
    const char* pro;
    const char* billTo;
    const char* billName;
  };
  // Same pro, different partners. The two ODFL messages differ only in trailer: 90555, the trailer
  // passed in, gets the bill-to setting 19243 and no bill number, while 11111 gets the partner
  // customer ODCUST.
  for (Case c :
       {Case{1, "I12345", "XPOCUST", "Express Point Customer"},
        Case{2, "X12345", "HOMECUST", "Home Express Customer"}, Case{3, "", "19243", "Old Dominion Billing"},
        Case{4, "", "ODCUST", "Dominion Freight Customer"}}) {
    SCOPED_TRACE(c.recno);
    auto b = build(c.recno);
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.bill.CLPRONUM, "X12345");
    EXPECT_EQ(b.bill.BILLNUMBER, c.pro);
    EXPECT_EQ(b.bill.BILLTO, c.billTo);
    EXPECT_EQ(b.bill.BILLNAME, c.billName);
    EXPECT_EQ(b.bill.ORGTERM, "STP");  // a pickup date (and HMES) make it STP
    EXPECT_EQ(b.bill.DESTTERM, "DAY");
    EXPECT_EQ(b.bill.ARACCOUNT, "FRTDAY");
    EXPECT_EQ(b.bill.VENDREF1, "MIDWST");  // the shipper's KWRL is never a leg
    EXPECT_EQ(b.bill.VENDREF2, "");
    // TRAILER1 copies the message's trailer, which is empty for the XPO and HMES messages.
    EXPECT_EQ(b.bill.TRAILER1, std::string(c.recno == 3 ? "90555" : c.recno == 4 ? "11111" : ""));
    EXPECT_EQ(b.manifests, (std::vector<std::string>{"M1", "M2"}));
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.lines[0].DESCRIPT, "Machine parts");
    EXPECT_EQ(b.lines[0].WEIGHT, "900");
  }
  // Settings of the screen: another trailer and bill-to.
  EXPECT_EQ(build(4, "XPOCUST", "11111").bill.BILLTO, "XPOCUST");
  // A vendor not on file is told and not added.
  message(5, "XPO", "X5", "PU", "", "60601");
  // Zip 60601 leads to vendor NOSUCH. The build reports it once through the kept messages and
  // leaves VENDREF1 empty.
  auto b = build(5);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "Invalid Vendor : NOSUCH\nCannot add vendor");
  EXPECT_EQ(told[0].caption, "Tallowmere");
  EXPECT_EQ(b.bill.VENDREF1, "");
  // A recno with no message yields found false instead of a failure.
  EXPECT_FALSE(build(99).found);
}

// Accept opens the entry screen on the new bill; saving it removes the message, and the next bill
// from a message starts with the same bill rep.
TEST_P(Rnl214, AcceptOpensTheNewBillAndItsSaveRemovesTheMessage) {
  message(1, "XPO", "X12345", "PU");
  message(2, "ODFL", "X777", "PU", "90555");
  os::Driver list = openList();
  list.grid(r::List).click(0, 0);
  list.press(r::Accept);
  os::Driver bill = os::Driver::active();
  EXPECT_EQ(bill.text(bs::BillNumber), "I12345");
  EXPECT_EQ(bill.text(bs::BillTo), "XPOCUST");
  EXPECT_EQ(bill.text(bs::OrgTerm), "STP");
  EXPECT_EQ(bill.grid(bs::ManifestGrid).cell(1, 0), "M2");
  bill.type(bs::BillRep, "JS");
  // Answered No on every save so that printing is not started.
  desk.alwaysAnswer("Print Freight Bill?", "Print", os::Answer::No);
  bill.press(bs::Accept);
  // The saved bill keeps the message number as CLPRONUM and the message's BOL as SHIPNUM.
  EXPECT_EQ(rows("SELECT BILLNUMBER,CLPRONUM,BILLTO,BILLREP,SHIPNUM FROM VXRLTL81"),
            "I12345|X12345|XPOCUST|JS|BOL1");
  EXPECT_EQ(rows("SELECT RECNO FROM VXRLTL80"), "2");
  // Saving deletes message 1 from the table, and the list drops it.
  EXPECT_EQ(list.grid(r::List).rows(), 1);

  list.grid(r::List).click(0, 0);
  list.press(r::Accept);
  os::Driver next = os::Driver::active();
  // The bill rep typed on the last bill carries over; the ODFL message with trailer 90555 gives no
  // bill number and the bill-to setting 19243.
  EXPECT_EQ(next.text(bs::BillRep), "JS");
  EXPECT_EQ(next.text(bs::BillNumber), "");
  EXPECT_EQ(next.text(bs::BillTo), "19243");
}

TEST_P(Rnl214, AUsedProNumberIsQuestionedAndAMessageCanBeDeleted) {
  exec({"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO) VALUES ('I12345',10)"});
  message(1, "XPO", "X12345", "PU");
  os::Driver list = openList();
  list.grid(r::List).click(0, 0);
  desk.expectBox("Billnumber I12345 has already been used\nContinue?", "Duplicate", os::Answer::Cancel);
  list.press(r::Accept);
  // Cancel on the duplicate question opens no entry screen, so the list stays the only MDI child.
  EXPECT_EQ(os::mdiChildren(client).size(), 1u);

  desk.expectBox("Delete This Record", "Confirm", os::Answer::No);
  list.press(r::Delete);
  // Answering No keeps the row; Yes then removes it from both the grid and VXRLTL80.
  EXPECT_EQ(list.grid(r::List).rows(), 1);
  desk.expectBox("Delete This Record", "Confirm", os::Answer::Yes);
  list.press(r::Delete);
  EXPECT_EQ(list.grid(r::List).rows(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL80"), "0");
}

LTL_ENGINES(Rnl214);

}  // namespace
