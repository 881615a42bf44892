// The freight bill entry screen's field rules: parties from the customer or stop file, zips, the
// bill-to's defaults, appointments, and the checks that depend on the customer's EDI settings.
#include <gtest/gtest.h>

#include <string>

#include "ltl/freight/delivery_rules.h"
#include "os/modules.h"
#include "tests/ltl/freight/billscreen_fixture.h"

namespace {

using os::Answer;
using namespace ltltest;

// The fake module entry points record their calls in these globals so that tests can check what
// they were given; SetUp clears the two strings before each test.
std::string g_stopData;
std::string g_transferred;
// Stands in for the trucking module's stop-file creation: it keeps the tab-separated party data
// the screen sends and reports success.
extern "C" int fakeCreateStopFileWithData(os::Hwnd, const char* data) {
  g_stopData = data;
  return 1;
}
int g_creditScreens = 0;
// Counts how often the screen asks for the credit screen, so that a test can check it is shown
// exactly once.
extern "C" int fakeShowCreditScreen(os::Hwnd, const char*, const char*, char* answer) {
  ++g_creditScreens;
  answer[0] = '1';  // the credit screen keeps the customer on hold
  answer[1] = '\0';
  return 1;
}
// Always reports web transfer as turned on, so that only the customer's own setting decides
// whether a bill is sent.
extern "C" int fakeGetWebTransferSetting(os::Hwnd) {
  return 1;
}
// Appends "kind:number;" for each transfer, so that one string shows every transfer and the order
// they came in.
extern "C" int fakeUpdateTripSheetTransferStatus(os::Hwnd, const char* kind, const char* number, const char*,
                                                 double, int, int) {
  g_transferred += std::string(kind) + ":" + number + ";";
  return 1;
}

class BillScreenFields : public BillScreenTest {
 protected:
  void SetUp() override {
    BillScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_stopData.clear();
    g_transferred.clear();
    // The links feed the expected phone numbers: CUSTLINK '1' ties the phones to customer RECNO 1
    // (ACME01), and LINK '9' ties the stop phone to stop RECNO 9 (DOCK9). Zip 45402 exists only in
    // the zip file, for the zip test.
    exec({"INSERT INTO VXRAR57 (CUSTLINK,TELEPHONE,FAX,RECNO) VALUES ('1','216-555-0100','216-555-0101',1)",
          "INSERT INTO VXRTR59 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
          "VALUES ('DOCK9','Dock Nine','9 Pier Rd','Toledo','OH','43604',9)",
          "INSERT INTO VXRTR59A (LINK,PHONE,FAX,RECNO) VALUES ('9','419-555-0199','',1)",
          "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('45402','Dayton','OH',1)"});
  }
  void TearDown() override {
    // Tests register fake Q32TR.DLL entry points, and unregistering them here keeps those fakes
    // out of the next test.
    os::unregisterModule("Q32TR.DLL");
    BillScreenTest::TearDown();
  }
};

// The customer's APPNEEDED flag ticks the appointment box, and the ShipFile button switches the
// shipper lookup from the customer file to the stop file. The saved row keeps each side's source,
// so CONSRCH is 'C' and SHIPSRCH is 'S'.
TEST_P(BillScreenFields, PartiesFromTheCustomerOrStopFile) {
  exec({"UPDATE VXRAR50 SET APPNEEDED = '1' WHERE REFERENCE = 'ACME01'"});
  os::Driver w = openBills();
  w.type(bs::Consignee, "ACME01");
  w.leave(bs::Consignee, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ConName), "Acme Tool & Die");
  EXPECT_EQ(w.text(bs::ConAdd1), "1 Main St");
  EXPECT_EQ(w.text(bs::ConZip), "44101");
  EXPECT_EQ(w.text(bs::ConPhone), "216-555-0100");
  EXPECT_TRUE(w.checked(bs::AppNeeded));

  EXPECT_EQ(w.text(bs::ShipFile), "Cust File");
  w.press(bs::ShipFile);
  EXPECT_EQ(w.text(bs::ShipFile), "Stop File");
  w.type(bs::Shipper, "DOCK9");
  w.leave(bs::Shipper, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ShipCity), "Toledo");
  EXPECT_EQ(w.text(bs::ShipPhone), "419-555-0199");

  fillRequired(w);
  saveNew(w);
  // rows joins a row's columns with "|", giving consignee source, shipper source, shipper name and
  // the appointment flag.
  EXPECT_EQ(rows("SELECT CONSRCH,SHIPSRCH,SHIPNAME,REQAPP FROM VXRLTL81"), "C|S|Dock Nine|1");
}

TEST_P(BillScreenFields, ZipFillsCityAndStateFromTheZipFile) {
  os::Driver w = openBills();
  w.type(bs::ConZip, "45402");
  w.leave(bs::ConZip, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ConCity), "Dayton");
  EXPECT_EQ(w.text(bs::ConState), "OH");

  // With UseZipcode unticked the zip lookup is skipped, so the city stays empty and the focus
  // moves to it for a typed entry.
  w.untick(bs::UseZipcode);
  w.type(bs::ShipZip, "45402");
  w.leave(bs::ShipZip, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ShipCity), "");
  EXPECT_EQ(w.focusId(), bs::ShipCity);
}

TEST_P(BillScreenFields, BillToDefaultsAndDestinationAccount) {
  exec({"INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('COD','COD sales',2)",
        "INSERT INTO VXRLTL23 (REFERENCE,TYPE,BILLTYPE,CODAMOUNT,DISCOUNT,MESSAGE,ARACCOUNT,RECNO) "
        "VALUES ('ACME01','C','4','75.00','12','1','COD',1)",
        "UPDATE VXRAR50 SET RATEAUDIT = '1', REQAUDIT = '0' WHERE REFERENCE = 'ACME01'",
        "UPDATE VXRLTL87 SET ARACCOUNT = 'FRT' WHERE REFERENCE = 'DAY'"});
  os::Driver w = openBills();
  // The destination terminal sets the A/R account first (DAY gives FRT). The bill-to's VXRLTL23
  // row then overrides it with COD.
  w.type(bs::DestTerm, "DAY");
  w.leave(bs::DestTerm, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ArAccount), "FRT");
  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  // The bill-to row's BILLTYPE '4' shows as "COD Cert. Check", and MESSAGE '1' ticks the pallet
  // message.
  EXPECT_EQ(w.text(bs::BillingType), "COD Cert. Check");
  EXPECT_EQ(w.text(bs::CodAmt), "75.00");
  EXPECT_EQ(w.text(bs::Discount), "12");
  EXPECT_TRUE(w.checked(bs::PalletMessage));
  EXPECT_EQ(w.text(bs::ArAccount), "COD");
  EXPECT_TRUE(w.checked(bs::RateAudit));
  EXPECT_FALSE(w.checked(bs::AuditRequested));

  // A discount typed by hand stays.
  w.type(bs::Discount, "5");
  // Entering the same bill-to again reapplies its defaults, but it leaves alone a discount typed
  // by hand.
  w.type(bs::BillTo, "ACME01");
  w.leave(bs::BillTo, os::Key::Tab);
  EXPECT_EQ(w.text(bs::Discount), "5");

  // Any billing type but "Collect" is prepaid freight.
  w.choose(bs::BillingType, "Collect");
  EXPECT_FALSE(w.checked(bs::Ppf));
  // Choosing Collect clears prepaid and sends the focus back to the bill-to.
  EXPECT_EQ(w.focusId(), bs::BillTo);
  w.choose(bs::BillingType, "PrePaid");
  EXPECT_TRUE(w.checked(bs::Ppf));
}

// An unknown rep is told, cleared and kept in focus. Leaving the now empty field then gives the
// required message.
TEST_P(BillScreenFields, BillRepMustExist) {
  os::Driver w = openBills();
  w.type(bs::BillRep, "ZZ");
  desk.expectBox("Invalid Bill Rep", "Tallowmere");
  w.leave(bs::BillRep, os::Key::Tab);
  EXPECT_EQ(w.text(bs::BillRep), "");
  EXPECT_EQ(w.focusId(), bs::BillRep);
  desk.expectBox("Bill Rep is Required", "Tallowmere");
  w.leave(bs::BillRep, os::Key::Tab);
}

TEST_P(BillScreenFields, AppointmentTimeAndItsMessage) {
  os::Driver w = openBills();
  w.tick(bs::AppNeeded);
  w.type(bs::EstDelTime, "0900");
  // A time with no date is rejected with the EDI caption, and the focus goes to the date.
  desk.expectBox("Invalid Appointment Date or Time\r\nFormat needs to be MM/DD/YYYY : HHMM",
                 "Invalid EDI Data");
  w.leave(bs::EstDelTime, os::Key::Tab);
  EXPECT_EQ(w.focusId(), bs::EstDelDate);
  w.type(bs::EstDelDate, "3/12/24");
  w.type(bs::EstDelTime, "0900");
  w.leave(bs::EstDelTime, os::Key::Tab);
  EXPECT_EQ(w.text(bs::EstDelStatus), "Ready");

  // Ready to send: the time must be one.
  fillRequired(w);
  // Once the bill is ready, 2400 fails the delivery-time check at Accept, even though
  // isAppointmentTime accepts it.
  w.type(bs::EstDelTime, "2400");
  w.leave(bs::EstDelTime, os::Key::Tab);
  desk.expectBox(ltl::freight::kInvalidTimeText, "Tallowmere");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::EstDelTime);
  // An empty time is refused too, and neither refusal stores a row.
  w.type(bs::EstDelTime, "");
  desk.expectBox("Ready to Transfer 214 Appointment\nA Valid Time is Required", "Missing Data");
  w.press(bs::Accept);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
}

TEST_P(BillScreenFields, CustomerNeedingDeliveryTimeAndEdi210Loads) {
  // With REQDELTIME set, a date alone blocks the save and the focus goes to the missing time.
  exec({"UPDATE VXRAR50 SET REQDELTIME = '1' WHERE REFERENCE = 'ACME01'"});
  os::Driver w = openBills();
  fillRequired(w);
  w.type(bs::DelDate, "3/9/24");
  desk.expectBox("Both Del Date and Time are Required\rFor this Customer", "Error");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::DelTime);
  w.type(bs::DelTime, "1015");

  // The EDI 210 row is added after the screen opens. Its checks still apply when ArReady is
  // ticked, asking first for the BOL and then for the pickup date.
  exec({"INSERT INTO VXREDI03 (REFERENCE,EDI210,FORM210,RECNO) VALUES ('ACME01','1','',1)"});
  w.selectTab(bs::Pages, bs::VendorPage);
  w.tick(bs::ArReady);
  desk.expectBox("This is a 210 load..\r\nBOL #  is Required", "Missing Data");
  w.press(bs::Accept);
  w.type(bs::ShipNum, "BOL1");
  desk.expectBox("This is a 210 load..\r\nPickup Date is Required", "Missing Data");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::PickupDate);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
}

// A bill posted to A/R keeps its amount.
TEST_P(BillScreenFields, PostedBillKeepsItsAmount) {
  storeBill("5000", 50);
  // ARPOSTED '1' locks the amounts. The typed 120 is refused and turned back to the stored 100.00,
  // and the second Accept saves without changing BILLAMT.
  exec({"UPDATE VXRLTL81 SET ARPOSTED = '1' WHERE RECNO = 50"});
  os::Driver w = openBills();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Tab);
  w.type(bs::BillAmt, "120");
  desk.expectBox("AR Posted\nFreight Bill has been posted to AR,\nCan Not Change Billing Amounts", "Denied");
  w.press(bs::Accept);
  EXPECT_EQ(w.text(bs::BillAmt), "100.00");
  w.press(bs::Accept);
  EXPECT_EQ(scalar("SELECT BILLAMT FROM VXRLTL81"), "100.00");
}

// A party copied to the stop file comes back as the stop the trucking module stored.
TEST_P(BillScreenFields, PartyCopiedToTheStopFile) {
  os::registerModule("Q32TR.DLL", {{"CreateStopFileWithData",
                                    reinterpret_cast<os::ProcAddress>(&fakeCreateStopFileWithData)}});
  os::Driver w = openBills();
  w.type(bs::ConName, "New Dock");
  w.type(bs::ConCity, "Toledo");
  desk.expectBox("Copy Consignee Data to Stop File?\r\nA New Stop will be Created", "Confirm", Answer::Yes);
  w.press(bs::ConToStopFile);
  // Eight tab-separated fields reach the module, with the name first and the city fourth; the
  // fields that were not typed are empty.
  EXPECT_EQ(g_stopData, "New Dock\t\t\tToledo\t\t\t\t");
  // This simulates the module reporting back the new stop DOCK9. The screen then switches the
  // consignee to the stop file and loads stop 9's name.
  FinishCreateTruckStopFileWithData(host, "DOCK9");
  EXPECT_EQ(w.text(bs::Consignee), "DOCK9");
  EXPECT_EQ(w.text(bs::ConFile), "Stop File");
  EXPECT_EQ(w.text(bs::ConName), "Dock Nine");
  EXPECT_EQ(w.focusId(), bs::Consignee);
}

TEST_P(BillScreenFields, WebTransferAfterASave) {
  os::registerModule(
      "Q32TR.DLL", {{"GetWebTransferSetting", reinterpret_cast<os::ProcAddress>(&fakeGetWebTransferSetting)},
                    {"UpdateTripSheetTransferStatus",
                     reinterpret_cast<os::ProcAddress>(&fakeUpdateTripSheetTransferStatus)}});
  os::Driver w = openBills();
  fillRequired(w);
  saveNew(w);
  // The first save sends nothing because ACME01 has no VXRTR76 row.
  EXPECT_EQ(g_transferred, "") << "the customer does not send LTL bills";
  exec({"INSERT INTO VXRTR76 (REFERENCE,SNDLTL,RECNO) VALUES ('ACME01','1',1)"});
  w.type(bs::Driver, "D1");
  w.press(bs::Accept);
  // After SNDLTL is set, the next save sends kind F with bill number 1000, the next number from
  // the fixture's VXRLTL20.
  EXPECT_EQ(g_transferred, "F:1000;");
}

// A zip of the service file gives the side its city, state and terminal, the row's interline
// vendor on the first free leg, and the consignee its route.
TEST_P(BillScreenFields, ZipFromTheServiceFile) {
  exec(
      {"INSERT INTO VXRLTL98 (CARRIER,CITY,STATE,ZIPCODE,INTCODE,VENDOR,VENDNAME,ROUTE,RECNO) "
       "VALUES ('','Kettering','OH','45429','DAY','MIDWST','Midwest Lines','R1',1)"});
  os::Driver w = openBills();
  w.type(bs::ConZip, "45429");
  w.leave(bs::ConZip, os::Key::Tab);
  EXPECT_EQ(w.text(bs::ConCity), "Kettering");
  EXPECT_EQ(w.text(bs::ConState), "OH");
  EXPECT_EQ(w.text(bs::DestTerm), "DAY");
  EXPECT_EQ(w.text(bs::Route), "R1");
  // No leg had a vendor yet, so the service row's interline vendor and its name go to leg 1.
  EXPECT_EQ(w.text(bs::legControl(1, bs::LegVendor)), "MIDWST");
  EXPECT_EQ(w.text(bs::legControl(1, bs::LegName)), "Midwest Lines");
}

// A bill saved without an estimated delivery date gets one: two transit days from Thursday.
TEST_P(BillScreenFields, EstimatedDeliveryDateAtSave) {
  // The transit time from CLE to DAY is 2 days.
  exec({"INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('CLE','DAY','2',1)"});
  os::Driver w = openBills();
  fillRequired(w);
  w.type(bs::PickupDate, "03/07/2024");
  saveNew(w);
  // Pickup is Thursday 03/07/2024, and the estimated date lands on Monday 03/11, not the calendar
  // Saturday 03/09.
  EXPECT_EQ(scalar("SELECT ESTDELDATE FROM VXRLTL81"), "03/11/2024");
  EXPECT_EQ(w.text(bs::EstDelDate), "03/11/2024");
}

// A customer over its credit limit gets new bills only as collect or COD.
TEST_P(BillScreenFields, CreditIssueAllowsOnlyCollectOrCod) {
  g_creditScreens = 0;
  os::registerModule("Q32TR.DLL",
                     {{"ShowCreditScreen", reinterpret_cast<os::ProcAddress>(&fakeShowCreditScreen)}});
  // A CURRENT balance of 12000 is over the fixture's 10000 limit for ACME01.
  exec({"UPDATE VXRAR54 SET CURRENT = '12000' WHERE REFERENCE = 'ACME01'"});
  os::Driver w = openBills();
  fillRequired(w);
  // The credit screen comes up once, while fillRequired enters the bill-to.
  EXPECT_EQ(g_creditScreens, 1);
  desk.expectBox("Customer Credit Issue\nBill type must be collect or COD", "Tallowmere");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::BillingType);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81"), "0");
  w.choose(bs::BillingType, "COD Cash");
  saveNew(w);
  // A new bill for this customer saves only as COD or collect; "COD Cash" is stored as BILLTYPE 6.
  EXPECT_EQ(rows("SELECT BILLTYPE FROM VXRLTL81"), "6");

  // The stored bill keeps its bill-to: no second check of its billing type.
  w.choose(bs::BillingType, "PrePaid");
  w.press(bs::Accept);
  // Updating the stored bill to PrePaid saves BILLTYPE 0 with no credit message.
  EXPECT_EQ(rows("SELECT BILLTYPE FROM VXRLTL81"), "0");
}

LTL_ENGINES(BillScreenFields);

}  // namespace
