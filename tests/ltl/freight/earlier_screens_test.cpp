// The earlier freight bill screens: each launcher's window, the second generation's lines without
// unit types, the first generation's checks and questions, bills made from a pickup line (one bill
// per line, even with two screens open on it) and from a recurring template.
#include <gtest/gtest.h>

#include "ltl/freight/earlier_screens.h"
#include "ltl/host/state.h"
#include "os/modules.h"
#include "os/user.h"
#include "q32015/searchwin.h"
#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
using namespace ltltest;

std::vector<std::string>& logisticsTold() {
  static std::vector<std::string> told;
  return told;
}

int updatePUScreenInvoice(const char* pro) {
  logisticsTold().push_back(pro ? pro : "");
  return 1;
}

class EarlierScreens : public BillScreenTest {
 protected:
  void SetUp() override {
    BillScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    logisticsTold().clear();
    os::unregisterModule("Q32LOG.DLL");
    ASSERT_NE(os::registerModule("Q32LOG.DLL", {{"UpdatePUScreenInvoice",
                                                 reinterpret_cast<os::ProcAddress>(&updatePUScreenInvoice)}}),
              0);
  }
  void TearDown() override {
    os::unregisterModule("Q32LOG.DLL");
    ltl::state().recurringPreset.clear();
    BillScreenTest::TearDown();
  }

  // Pickup 50 of shipper ACME01, carried by CARR1, with line 60 to consignee 17270 (pickup number
  // P100, PO numbers PO-1 and PO-2) and line 61 that has its bill already.
  void storePickup() {
    exec(
        {"INSERT INTO VXRLTL1 (RECNO,SHIPREF,NAME,ADDRESS,CITY,STATE,ZIP,PHONE,TERMS,CUSTSRCH,PUDATE,CARRIER,"
         "TAKENBY) VALUES (50,'ACME01','Acme Tool & Die','1 Main St','Cleveland','OH','44101','216-555-0100',"
         "'CLE','C',{03/08/2024},'CARR1','XX')",
         "INSERT INTO VXRLTL2 "
         "(RECNO,LINK,REFERENCE,NAME,CITY,STATE,ZIP,PHONE,TERMINAL,CUSTSRCH,WEIGHT,PALLETS,"
         "PICKUPNUM,BOLNUM,INVOICE) VALUES (60,'50','17270','Road & Line Freight','Dayton','OH','45402',"
         "'937-555-0101','DAY','C','800','2','P100','BOL-9','')",
         "INSERT INTO VXRLTL2 (RECNO,LINK,REFERENCE,NAME,PICKUPNUM,INVOICE) VALUES "
         "(61,'50','17270','Road & Line Freight','P101','4711')",
         "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
         "('P100','ACME01','P','50','PO-1',1)",
         "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
         "('P100','ACME01','P','50','PO-2',2)",
         "INSERT INTO VXRTR65 (REFERENCE,NAME,SCACCODE,RECNO) VALUES ('CARR1','Carrier One','CARX',1)",
         "INSERT INTO VXREDI13 (REFERENCE,CODE,BILLREP,RECNO) VALUES ('CARR1','C1','JS',1)"});
  }

  // "Freight Bill From Pickup" on a pickup line, as the pickup screen opens it.
  os::Driver billFromPickupLine(const char* line) {
    SetBillToTransferNumber(line);
    EXPECT_EQ(CreateFreight3(host), 0);
    return os::Driver::active();
  }

  static os::Hwnd tabWindow(const os::Driver& w) { return os::frameClient(w.hwnd()); }
  // The clerk brings the second page ("&2  Misc") of a tabbed screen forward.
  static void showMisc(const os::Driver& w) { os::user::selectTab(tabWindow(w), 1); }
};

// ---- the launchers ------------------------------------------------------------------------------

TEST_P(EarlierScreens, EachLauncherOpensItsScreenWithItsTitle) {
  struct Case {
    const char* name;
    int (*launcher)(os::Hwnd);
    const char* caption;
    bool tabbed;
    const char* billNumber;  // a new bill's number: "AUTO", or empty in interline mode
  };
  const Case cases[] = {
      {"CreateNewFreightBills", CreateNewFreightBills, "Freight Bills", false, "AUTO"},
      {"CreateNewFreightBillsInterLine", CreateNewFreightBillsInterLine, "New Interline Freight Bills", false,
       ""},
      {"CreateFreight", CreateFreight, "Freight Bills", true, "AUTO"},
      {"CreateInterline", CreateInterline, "Interline Bills", true, ""},
      {"CreateFreight2", CreateFreight2, "Transfer Recurring Bills", true, "AUTO"},
      {"CreateFreight3", CreateFreight3, "Freight Bill From Pickup", true, "AUTO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.launcher(host);
    os::Driver w = os::Driver::active();
    EXPECT_EQ(w.caption(), c.caption);
    EXPECT_EQ(w.text(bs::BillNumber), c.billNumber);
    if (c.tabbed) {
      os::Hwnd tab = tabWindow(w);
      ASSERT_EQ(os::kind(tab), os::Kind::Tab);
      ASSERT_EQ(os::tabPageCount(tab), 2);
      EXPECT_EQ(os::tabPageLabel(tab, 0), "&1  Main");
      EXPECT_EQ(os::tabPageLabel(tab, 1), "&2  Misc");
      EXPECT_EQ(w.grid(bs::LinesGrid).cell(0, 0), "<NEW>");
      EXPECT_EQ(w.grid(bs::PoGrid).cell(0, 0), "<NEW>");
    } else {
      EXPECT_EQ(os::className(w.hwnd()), c.billNumber[0] ? "PVvxrltl83Dlg" : "PVvxrltl83Dlga");
      EXPECT_EQ(w.grid(bs::LinesGrid).cell(0, 0), "NEW");
    }
    EXPECT_TRUE(desk.failures().empty());
    w.close();
  }
}

// ---- second generation --------------------------------------------------------------------------

// Lines are kept without a unit type: a line that had one (stored by the current screen) loads and
// is stored again without it, the rest of the line as it was.
TEST_P(EarlierScreens, SecondGenerationStoresAndLoadsLinesWithoutUnitType) {
  storeBill("5000", 900);
  exec(
      {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,WEIGHT,TOTAL,UNITTYPE,RECNO) VALUES "
       "('5000','4','Drums','400','100.00','PLT',7)"});
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);
  EXPECT_EQ(w.grid(bs::LinesGrid).row(0).at(bs::line::Descript), "Drums");
  EXPECT_EQ(w.grid(bs::LinesGrid).cell(0, bs::line::UnitType), "");
  w.type(bs::Driver, "D7");
  w.press(bs::Accept);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(rows("SELECT PIECES,DESCRIPT,WEIGHT,TOTAL,UNITTYPE FROM VXRLTL82 WHERE BILLNUMBER = '5000'"),
            "4|Drums|400|100.00|");
  EXPECT_EQ(scalar("SELECT DRIVER FROM VXRLTL81 WHERE BILLNUMBER = '5000'"), "D7");

  // A new bill's lines as well.
  w.press(bs::New);
  fillRequired(w);
  addLine(w, "2", "Crates", "80");
  saveNew(w);
  const std::string pro = w.text(bs::BillNumber);
  EXPECT_EQ(rows("SELECT PIECES,DESCRIPT,TOTAL,UNITTYPE FROM VXRLTL82 WHERE BILLNUMBER = '" + pro + "'"),
            "2|Crates|80.00|");
}

// The vendor leg's "View" looks for the invoice in A/P first.
TEST_P(EarlierScreens, SecondGenerationViewNeedsTheInvoiceInPayables) {
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  w.selectTab(bs::Pages, bs::VendorPage);
  w.type(bs::legControl(1, bs::LegVendor), "HOOSXP");
  w.type(bs::legControl(1, bs::LegInvoice), "INV-1");
  desk.expectBox("No Invoice in AP", "Tallowmere");
  w.press(bs::legControl(1, bs::LegView));
  EXPECT_TRUE(desk.failures().empty());
  // With the invoice in A/P the module is asked to show it.
  exec({"INSERT INTO VXRAP1 (REFERENCE,INVREF,RECNO) VALUES ('HOOSXP','INV-1',1)"});
  registerCountingSibling("Q32AP.DLL", {"ViewAPInvoiceReadOnly"});
  w.press(bs::legControl(1, bs::LegView));
  EXPECT_EQ(calls("ViewAPInvoiceReadOnly"), 1);
  EXPECT_TRUE(desk.failures().empty());
}

// "&Search" opens the "Search Freight Bills" window over the bills; a chosen row is loaded.
TEST_P(EarlierScreens, SecondGenerationSearchWindowLoadsTheChosenBill) {
  storeBill("5000", 900);
  storeBill("5100", 901);
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  std::vector<std::string> listed;
  desk.expectDialog("Search Freight Bills", [&](os::Driver& d) {
    auto g = d.grid(q32::lookup::Rows);
    for (int r = 0; r < g.rows(); ++r) listed.push_back(g.cell(r, 0));
    g.doubleClick(1, 0);
  });
  w.press(bs::Search);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(listed, (std::vector<std::string>{"5000", "5100"}));
  EXPECT_EQ(w.text(bs::BillNumber), "5100");
  EXPECT_TRUE(w.readOnly(bs::BillNumber));
}

std::string g_oneInvoice;
extern "C" int fakeSetPrintOneInvoiceBuffer(const char* recno) {
  g_oneInvoice = std::string("buffer ") + recno;
  return 1;
}
extern "C" int fakeDoTRFreightBill1Report(os::Hwnd) {
  g_oneInvoice += " printed";
  return 1;
}

// Printing hands the report module the bill's record number, then runs the one-invoice report.
TEST_P(EarlierScreens, SecondGenerationPrintsTheOneInvoiceReport) {
  storeBill("5000", 900);
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);
  g_oneInvoice.clear();
  os::registerModule(
      "Q32LTLR.DLL",
      {{"SetPrintOneInvoiceBuffer", reinterpret_cast<os::ProcAddress>(&fakeSetPrintOneInvoiceBuffer)},
       {"DoTRFreightBill1Report", reinterpret_cast<os::ProcAddress>(&fakeDoTRFreightBill1Report)}});
  w.press(bs::Print);
  os::unregisterModule("Q32LTLR.DLL");
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(g_oneInvoice, "buffer 900 printed");
}

// The vendor lookup offers the interline carriers serving the consignee's zip.
TEST_P(EarlierScreens, SecondGenerationPicksTheInterlineVendorOfTheZip) {
  exec(
      {"INSERT INTO VXRLTL98 (VENDOR,VENDNAME,CARRIER,CITY,STATE,ZIPCODE,INTCODE,RECNO) VALUES "
       "('MIDWST','Midwest Lines','MWL','Dayton','OH','45402','DAY',1)",
       "INSERT INTO VXRLTL98 (VENDOR,VENDNAME,CARRIER,CITY,STATE,ZIPCODE,INTCODE,RECNO) VALUES "
       "('HOOSXP','Hoosier Express','HXP','Muncie','IN','47302','MUN',2)"});
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  w.untick(bs::UseZipcode);  // the zip alone, without the service lookup on leaving it
  w.type(bs::ConZip, "45402");
  w.leave(bs::ConZip, os::Key::Tab);
  w.selectTab(bs::Pages, bs::VendorPage);
  std::vector<std::string> offered;
  desk.expectDialog("Vendors", [&](os::Driver& d) {
    auto g = d.grid(q32::lookup::Rows);
    for (int r = 0; r < g.rows(); ++r) offered.push_back(g.cell(r, 0));
    g.doubleClick(0, 0);
  });
  w.press(bs::lookupButtonId(bs::legControl(1, bs::LegVendor)));
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(offered, std::vector<std::string>{"MIDWST"});
  EXPECT_EQ(w.text(bs::legControl(1, bs::LegVendor)), "MIDWST");
  EXPECT_EQ(w.text(bs::legControl(1, bs::LegName)), "Midwest Lines");
}

// "Re-Calc" on a stored bill: the customer's minimum charge is offered when the rated amount is
// below it, and the amounts are written back only when the clerk says so.
TEST_P(EarlierScreens, SecondGenerationOffersMinimumChargeAndWritesAmountsBack) {
  struct Case {
    Answer minimum, writeBack;
    const char* stored;
  };
  for (const Case& c :
       {Case{Answer::Yes, Answer::Yes, "150.00|150.00"}, Case{Answer::No, Answer::No, "100.00|100.00"}}) {
    SCOPED_TRACE(c.stored);
    exec({"DELETE FROM VXRLTL81", "DELETE FROM VXRLTL82", "DELETE FROM VXRLTL23"});
    storeBill("5000", 900);  // BILLAMT and INVAMT 100.00
    exec(
        {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
         "('5000','3','Boxes','120.00',7)",
         "UPDATE VXRLTL81 SET CONZIP = '45402', SHIPZIP = '44101' WHERE RECNO = 900",
         "INSERT INTO VXRLTL23 (REFERENCE,MINCHARGE,RECNO) VALUES ('ACME01','150.00',1)"});
    ASSERT_EQ(CreateNewFreightBills(host), 1);
    os::Driver w = os::Driver::active();
    w.type(bs::BillNumber, "5000");
    w.leave(bs::BillNumber, os::Key::Tab);
    desk.expectBox("Use Minimum Charge of $150.00", "Tallowmere", c.minimum);
    desk.expectBox("Update Invoice Amount, Billing Amount and Discount ?", "Tallowmere", c.writeBack);
    w.press(bs::ReCalc);
    EXPECT_TRUE(desk.failures().empty());
    EXPECT_EQ(rows("SELECT BILLAMT,INVAMT FROM VXRLTL81 WHERE RECNO = 900"), c.stored);
    // The minimum charge taken is a change of the bill on the screen.
    if (c.minimum == Answer::Yes)
      desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
    w.close();
  }
}

// ---- first generation ---------------------------------------------------------------------------

TEST_P(EarlierScreens, FirstGenerationRefusesANumberAnotherBillHas) {
  ASSERT_EQ(CreateFreight(host), 0);
  os::Driver w = os::Driver::active();
  w.type(bs::BillNumber, "7000");
  w.leave(bs::BillNumber, os::Key::Tab);
  fillRequired(w);
  storeBill("7000", 900);  // another workstation, meanwhile
  desk.expectBox("Bill Number Must Be Unique", "Duplicate Bill Number");
  w.press(bs::Accept);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER = '7000'"), "1");
}

// A stored bill whose amounts disagree with its total line: Yes writes the line's amount into
// both, No leaves them.
TEST_P(EarlierScreens, FirstGenerationOffersTheTotalLineAmountOnLoad) {
  const char* question =
      "TOTAL line, Bill Amount and Inv Amount Disagree\nDo you want to update Bill & Inv Amounts on Tab Two?";
  for (Answer a : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(a == Answer::Yes ? "Yes" : "No");
    exec({"DELETE FROM VXRLTL81", "DELETE FROM VXRLTL82"});
    storeBill("5000", 900);  // BILLAMT and INVAMT 100.00
    exec(
        {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
         "('5000','3','Boxes','120.00',7)",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
         "('5000','3','TOTAL','120.00',8)"});
    ASSERT_EQ(CreateFreight(host), 0);
    os::Driver w = os::Driver::active();
    desk.expectBox(question, "Tallowmere", a);
    w.type(bs::BillNumber, "5000");
    w.leave(bs::BillNumber, os::Key::Tab);
    EXPECT_TRUE(desk.failures().empty());
    EXPECT_EQ(rows("SELECT BILLAMT,INVAMT FROM VXRLTL81 WHERE BILLNUMBER = '5000'"),
              a == Answer::Yes ? "120.00|120.00" : "100.00|100.00");
    // The older words stay on the screen.
    showMisc(w);
    EXPECT_EQ(w.grid(bs::LinesGrid).cell(1, bs::line::Descript), "TOTAL");
    w.close();
  }
}

// The first generation deletes without asking the user's level, and knows only the failure file's
// codes (a partner's own codes are not offered).
TEST_P(EarlierScreens, FirstGenerationDeleteAndFailureCodes) {
  storeBill("5000", 50);
  exec({"UPDATE VXRLTL20 SET PASSLEV1 = '7'",
        "INSERT INTO VXRTR37 (REFERENCE,DESCRIPT,RECNO) VALUES ('F1','Refused',1)",
        "INSERT INTO VXREDI04 (PARTNER,REFERENCE,DESCRIPT,RECNO) VALUES ('ACME01','PX','Partner code',1)"});
  setUserLevel(6);
  ASSERT_EQ(CreateFreight(host), 0);
  os::Driver w = os::Driver::active();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);
  // A failure-file code passes although the bill-to has partner codes.
  w.type(bs::FailCode, "F1");
  w.leave(bs::FailCode, os::Key::Tab);
  w.press(bs::Accept);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(scalar("SELECT DELEXCCODE FROM VXRLTL81 WHERE RECNO = 50"), "F1");

  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(bs::Delete);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
}

// "Re-Calc" on the second generation names what rating needs before it starts.
TEST_P(EarlierScreens, SecondGenerationTellsWhatRatingNeeds) {
  ASSERT_EQ(CreateNewFreightBills(host), 1);
  os::Driver w = os::Driver::active();
  desk.expectBox("Billrep is Needed", "Tallowmere");
  w.press(bs::ReCalc);
  w.type(bs::BillRep, "JS");
  desk.expectBox("Consignee Zip Code Needed", "Tallowmere");
  w.press(bs::ReCalc);
  w.type(bs::ConZip, "45402");
  desk.expectBox("Shipper Zip Code Needed", "Tallowmere");
  w.press(bs::ReCalc);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(w.focusId(), bs::ShipZip);
}

// The consignee and shipper lookups are the file the toggle names, searched by name.
TEST_P(EarlierScreens, FirstGenerationPartyLookupsSearchTheToggledFileByName) {
  exec(
      {"INSERT INTO VXRTR59 (REFERENCE,NAME,CITY,STATE,RECNO) VALUES ('DOCK9','Harbor Dock "
       "9','Toledo','OH',9)"});
  ASSERT_EQ(CreateFreight(host), 0);
  os::Driver w = os::Driver::active();
  std::vector<std::string> headings;
  auto pick = [&](const std::string& name) {
    return [&, name](os::Driver& d) {
      auto g = d.grid(q32::lookup::Rows);
      headings = {g.heading(0), g.heading(1), g.heading(2)};
      for (int r = 0; r < g.rows(); ++r)
        if (g.cell(r, 0) == name) g.doubleClick(r, 0);
    };
  };
  desk.expectDialog("Customer File", pick("Road & Line Freight"));
  w.press(bs::lookupButtonId(bs::Consignee));
  EXPECT_EQ(headings, (std::vector<std::string>{"Name", "Reference", "City"}));
  EXPECT_EQ(w.text(bs::Consignee), "17270");
  EXPECT_EQ(w.text(bs::ConName), "Road & Line Freight");

  w.press(bs::ShipFile);  // the shipper from the stop file
  desk.expectDialog("Stop File", pick("Harbor Dock 9"));
  w.press(bs::lookupButtonId(bs::Shipper));
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(w.text(bs::Shipper), "DOCK9");
  EXPECT_EQ(w.text(bs::ShipCity), "Toledo");
}

// ---- bills from a pickup line -------------------------------------------------------------------

TEST_P(EarlierScreens, BillFromPickupLineFillsMarksTheLineAndTellsLogistics) {
  storePickup();
  os::Driver w = billFromPickupLine("60");
  EXPECT_EQ(w.caption(), "Freight Bill From Pickup");
  EXPECT_EQ(w.text(bs::Consignee), "17270");
  EXPECT_EQ(w.text(bs::ConName), "Road & Line Freight");
  EXPECT_EQ(w.text(bs::DestTerm), "DAY");
  EXPECT_EQ(w.text(bs::Shipper), "ACME01");
  EXPECT_EQ(w.text(bs::ShipCity), "Cleveland");
  EXPECT_EQ(w.text(bs::OrgTerm), "CLE");
  EXPECT_EQ(w.text(bs::PickupDate), "03/08/2024");
  EXPECT_EQ(w.text(bs::PickupNum), "P100");
  EXPECT_EQ(w.text(bs::ShipNum), "BOL-9");
  EXPECT_EQ(w.text(bs::ScaCode), "CARX");
  EXPECT_EQ(w.text(bs::BillRep), "JS");  // the carrier's partner bill rep, not the taker
  EXPECT_EQ(w.grid(bs::PoGrid).row(0).at(0), "PO-1");
  EXPECT_EQ(w.grid(bs::PoGrid).row(1).at(0), "PO-2");
  EXPECT_EQ(w.grid(bs::LinesGrid).row(0).at(bs::line::Weight), "800");

  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  saveNew(w);
  EXPECT_TRUE(desk.failures().empty());
  const std::string pro = w.text(bs::BillNumber);
  ASSERT_EQ(pro, "1000");
  EXPECT_EQ(scalar("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = 60"), pro);
  EXPECT_EQ(
      rows("SELECT PONUMBER,CUSTREF FROM VXRTRPO WHERE SOURCEREF = '1000' AND SOURCE = 'F' ORDER BY RECNO"),
      "PO-1|ACME01;PO-2|ACME01");
  EXPECT_EQ(rows("SELECT CONSIGNEE,SHIPPER,PICKUPNUM,SCACODE1 FROM VXRLTL81 WHERE BILLNUMBER = '1000'"),
            "17270|ACME01|P100|CARX");
  EXPECT_EQ(logisticsTold(), std::vector<std::string>{"1000"});
  w.close();

  // The line has its bill: the next screen on it says so and makes none.
  desk.expectBox("Freight Bill Already Made\nFor This Entry", "Freight Bill");
  os::Driver again = billFromPickupLine("60");
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(again.text(bs::Consignee), "");
}

// Two screens opened on one line before either saved: the first makes the bill, the second is
// refused and stores nothing.
TEST_P(EarlierScreens, TwoScreensOnOneLineMakeOneBill) {
  storePickup();
  os::Driver first = billFromPickupLine("60");
  first.type(bs::BillTo, "ACME01");
  first.leave(bs::BillTo, os::Key::Tab);
  os::Driver second = billFromPickupLine("60");
  second.type(bs::BillTo, "ACME01");
  second.leave(bs::BillTo, os::Key::Tab);
  saveNew(first);
  const std::string before = rows("SELECT BILLNUMBER FROM VXRLTL81") + "/" +
                             rows("SELECT COUNT(*) FROM VXRTRPO") + "/" +
                             rows("SELECT NEXTNUM FROM VXRLTL20");
  desk.expectBox("Freight Bill Already Made\nFor This Entry", "Freight Bill");
  second.press(bs::Accept);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(rows("SELECT BILLNUMBER FROM VXRLTL81") + "/" + rows("SELECT COUNT(*) FROM VXRTRPO") + "/" +
                rows("SELECT NEXTNUM FROM VXRLTL20"),
            before);
  EXPECT_EQ(scalar("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = 60"), "1000");
  EXPECT_EQ(logisticsTold().size(), 1u);
}

// "&New" cancelled at its save question leaves the bill made from the line as it was.
TEST_P(EarlierScreens, NewCancelledKeepsTheBillFromThePickupLine) {
  storePickup();
  os::Driver w = billFromPickupLine("60");
  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Cancel);
  w.press(bs::New);
  saveNew(w);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(scalar("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = 60"), w.text(bs::BillNumber));
}

// The second generation makes bills from a pickup line too, through its from-pickup entry.
TEST_P(EarlierScreens, SecondGenerationBillFromPickupLine) {
  storePickup();
  SetBillToTransferNumber("60");
  ASSERT_EQ(CreateNewFreight3(host), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "Freight Bills");
  EXPECT_EQ(w.text(bs::Consignee), "17270");
  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  saveNew(w);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(scalar("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = 60"), w.text(bs::BillNumber));
  EXPECT_EQ(logisticsTold().size(), 1u);
}

// A failure at any statement of the save leaves the bill, its PO numbers and the line's mark all
// there or none of them.
TEST_P(EarlierScreens, BillFromPickupSaveIsAllOrNothing) {
  storePickup();
  desk.alwaysAnswer("", "", Answer::Ok);  // each failure is told once
  const std::vector<std::string> tables = {"VXRLTL81", "VXRLTL82",  "VXRTRPO",  "VXRLTL2",
                                           "VXRLTLMN", "VXRLTL81a", "VXRLT81a", "VXRLTL20"};
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(static_cast<int>(effect));
    exec({"UPDATE VXRLTL2 SET INVOICE = '' WHERE RECNO = 60"});
    os::Driver w = billFromPickupLine("60");
    // A typed number: a pro number allocation tries a failed read again, and rightly goes on.
    w.type(bs::BillNumber, effect == q32::FaultPlan::Effect::FailStatement ? "7001" : "7002");
    w.leave(bs::BillNumber, os::Key::Tab);
    w.type(bs::BillTo, "ACME01");
    w.leave(bs::BillTo, os::Key::Tab);
    ltl::BillScreenAccess access(screenOf(w));
    EXPECT_GT(expectAllOrNothing(
                  db(), tables, [&] { return access.storeInTransaction(access.screenBill()); }, effect),
              0);
    EXPECT_NE(scalar("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = 60"), "");
    w.close();
    exec({"DELETE FROM VXRLTL81", "DELETE FROM VXRLTL82", "DELETE FROM VXRTRPO WHERE SOURCE = 'F'"});
  }
}

// ---- recurring bills ----------------------------------------------------------------------------

TEST_P(EarlierScreens, TransferRecurringCopiesTheTemplateAndItsBilling) {
  exec(
      {"INSERT INTO VXRLTL91 "
       "(BILLNUMBER,TYPE,CONSIGNEE,CONNAME,CONCITY,CONSTATE,CONZIP,CONSRCH,SHIPPER,SHIPNAME,"
       "SHIPCITY,SHIPSRCH,ORGTERM,DESTTERM,MILES,BILLTYPE,BILLTO,BILLNAME,ROUTE,RECNO) VALUES "
       "('T1','W','17270','Road & Line Freight','Dayton','OH','45402','C','ACME01','Acme Tool & Die',"
       "'Cleveland','C','CLE','DAY','210','2','ACME01','Acme Tool & Die','R1',1)",
       "INSERT INTO VXRLTL92 (BILLNUMBER,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES "
       "('T1','5','','Bread racks','','250','','60.00',1)",
       "INSERT INTO VXRLTL92 (BILLNUMBER,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES "
       "('T1','1','X','Dough','','40','','15.00',2)"});
  ASSERT_TRUE(ltl::state().recurringPreset.set("T1"));
  ASSERT_EQ(CreateFreight2(host), 0);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "Transfer Recurring Bills");
  EXPECT_EQ(w.text(bs::ConName), "Road & Line Freight");
  EXPECT_EQ(w.text(bs::Miles), "210");
  EXPECT_EQ(w.text(bs::BillTo), "ACME01");
  EXPECT_EQ(w.grid(bs::LinesGrid).row(1).at(bs::line::Descript), "Dough");

  // The clerk changes the bill-to on the screen; the template's billing is what the bill gets.
  w.type(bs::BillRep, "JS");
  w.type(bs::BillTo, "17270");
  w.leave(bs::BillTo, os::Key::Tab);
  saveNew(w);
  EXPECT_TRUE(desk.failures().empty());
  const std::string pro = w.text(bs::BillNumber);
  EXPECT_EQ(
      rows("SELECT CONSIGNEE,SHIPPER,MILES,BILLTYPE,BILLTO,BILLNAME FROM VXRLTL81 WHERE BILLNUMBER = '" +
           pro + "'"),
      "17270|ACME01|210|2|ACME01|Acme Tool & Die");
  EXPECT_EQ(rows("SELECT PIECES,HM,DESCRIPT,WEIGHT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '" + pro +
                 "' ORDER BY RECNO"),
            "5||Bread racks|250|60.00;1|X|Dough|40|15.00");

  // "&New": Yes starts the next bill from the same template.
  desk.expectBox("More Bills For This Recurring Entry", "Recurring Bills", Answer::Yes);
  w.press(bs::New);
  EXPECT_EQ(w.text(bs::BillNumber), "AUTO");
  EXPECT_EQ(w.text(bs::ConName), "Road & Line Freight");
  EXPECT_EQ(w.grid(bs::LinesGrid).row(0).at(bs::line::Descript), "Bread racks");
  // No leaves the template for the transfer screen; the bill on the screen is an ordinary new one.
  ltl::ScopedScreenFactory transfer("PVvxrltl92Dlg", [](os::Hwnd parent) {
    static const os::DialogTemplate t("Transfer Recurring Freight Bills");
    return std::make_unique<q32::PVDialog>(parent, t, "PVvxrltl92Dlg");
  });
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  desk.expectBox("More Bills For This Recurring Entry", "Recurring Bills", Answer::No);
  w.press(bs::New);
  EXPECT_TRUE(desk.failures().empty());
  EXPECT_EQ(w.text(bs::ConName), "");
  EXPECT_EQ(w.grid(bs::LinesGrid).cell(0, 0), "<NEW>");
  EXPECT_EQ(os::Driver::active().caption(), "Transfer Recurring Freight Bills");
}

LTL_ENGINES(EarlierScreens);

}  // namespace
