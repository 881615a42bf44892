// The manifest screen driven as a dispatcher drives it, on both engines: numbering, the pro entry
// row and totals, the checks before a save, the delivery update, the trip sheet, printing, the
// read-only states of a transferred manifest and of history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/host/launchers.h"
#include "ltl/manifests/manifest_screen.h"
#include "os/modules.h"
#include "q32015/comment.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
using os::Box;
namespace btn = os::btn;
namespace id = ltl::manifest_ids;

// Holds one string per call to the exported functions below, in call order. SetUp clears it, so
// each test sees only its own calls.
std::vector<std::string> g_reportCalls;
// Registered as GetWebTransferSetting in the web test. Returning 1 reports the web transfer as on.
extern "C" int webTransferOn(os::Hwnd) {
  return 1;
}
// Records "Transfer:kind:number:sub:recno" with recno cut to an integer. For example, kind F,
// number 1001, an empty sub and recno 1 give "Transfer:F:1001::1".
extern "C" int recordTransferStatus(os::Hwnd, const char* kind, const char* number, const char* sub,
                                    double recno, int, int) {
  g_reportCalls.push_back(std::string("Transfer:") + kind + ":" + number + ":" + sub + ":" +
                          std::to_string(static_cast<long long>(recno)));
  return 1;
}
// Records the manifest number handed to the print report, prefixed with the export's name.
extern "C" int recordManifestReport(os::Hwnd, const char* text) {
  g_reportCalls.push_back(std::string("DoManifestReport:") + text);
  return 1;
}
// Records the manifest number handed to the freight-bill print, prefixed with the export's name.
extern "C" int recordBatchBills(os::Hwnd, const char* text) {
  g_reportCalls.push_back(std::string("CreateBatchBillsFromManifest:") + text);
  return 1;
}

// Each test starts on a new CreateManifest screen over seeded rows. The manifest counter is at 100
// and the next pro at 700. There is rep JS, tractor T1, trailer TR1, driver D1 paying 20.00,
// terminal CLE and route R9. Bill 1001 has an Invoice Total line, 1002 has a line marked X, 1003
// was picked up 03/09/2026, and customer C1 has EDI214 set.
class ManifestScreen : public ltltest::ScreenTest {
 protected:
  os::Driver w;
  void SetUp() override {
    ScreenTest::SetUp();
    // When the base SetUp has skipped the test, nothing is seeded and no screen is opened.
    if (IsSkipped()) return;
    g_reportCalls.clear();
    exec({
        "INSERT INTO VXRLTL20 (RECNO,MANIFEST) VALUES (1,'100')",
        "INSERT INTO VXRTR39 (RECNO,NEXTPRONUM) VALUES (1,'700')",
        "INSERT INTO VXRAR58 (RECNO,REFERENCE,NAME) VALUES (1,'JS','JOE SMITH')",
        "INSERT INTO VXRTR30 (RECNO,REFERENCE,DESCRIPT) VALUES (1,'T1','KENWORTH')",
        "INSERT INTO VXRTR31 (RECNO,REFERENCE,DESCRIPT) VALUES (1,'TR1','53 DRY VAN')",
        "INSERT INTO VXRTR32 (RECNO,REFERENCE,NAME,PAYRATE1) VALUES (1,'D1','DAN DRIVER','20.00')",
        "INSERT INTO VXRLTL87 (RECNO,REFERENCE,NAME) VALUES (1,'CLE','CLEVELAND')",
        "INSERT INTO VXRLTL24 (RECNO,REFERENCE) VALUES (1,'R9')",
        "INSERT INTO VXRLTL81 (RECNO,BILLNUMBER,CONNAME,CONCITY,BILLTYPE,BTYPE,BILLTO,INVAMT,PICKUPDATE) "
        "VALUES "
        "(1,'1001','ACME TOOLS','AKRON','7','1','C1','100.00',{03/01/2026})",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(1,'1001','','PALLETS','3','1200')",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(2,'1001','','Invoice Total','3','1200')",
        "INSERT INTO VXRLTL81 (RECNO,BILLNUMBER,CONNAME,CONCITY,BILLTYPE,BTYPE,BILLTO,INVAMT,PICKUPDATE) "
        "VALUES "
        "(2,'1002','BOLT CO','CANTON','0','0','C2','50.00',{03/01/2026})",
        "INSERT INTO VXRLTL82 (RECNO,BILLNUMBER,HM,DESCRIPT,PIECES,WEIGHT) VALUES "
        "(3,'1002','X','ACID','2','800')",
        "INSERT INTO VXRLTL81 (RECNO,BILLNUMBER,CONNAME,CONCITY,BILLTYPE,BTYPE,PICKUPDATE) VALUES "
        "(3,'1003','LATE LLC','KENT','0','0',{03/09/2026})",
        "INSERT INTO VXREDI03 (RECNO,REFERENCE,EDI214) VALUES (1,'C1','1')",
    });
    w = open("CreateManifest");
  }
  // Types a number into the entry row; leaving it with Enter adds the line to the grid.
  void pro(const std::string& number) {
    w.type(id::Pro, number);
    w.leave(id::Pro, os::Key::Enter);
  }
  // A new delivery manifest with the header a save needs.
  void header(const std::string& date = "03/05/2026") {
    w.type(id::EntDate, date);
    w.type(id::BillRep, "JS");
  }
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  // Replaces any Q32LTLR.DLL registration. It registers either both report exports or only an
  // unrelated name, so Print can reach its missing-function path.
  void registerReports(bool withFunctions) {
    os::unregisterModule("Q32LTLR.DLL");
    std::vector<os::ModuleExport> exports;
    if (withFunctions)
      exports = {{"DoManifestReport", reinterpret_cast<os::ProcAddress>(&recordManifestReport)},
                 {"CreateBatchBillsFromManifest", reinterpret_cast<os::ProcAddress>(&recordBatchBills)}};
    else
      exports = {{"SomethingElse", reinterpret_cast<os::ProcAddress>(&recordManifestReport)}};
    os::registerModule("Q32LTLR.DLL", exports);
  }
  // Unregisters the report module so a registration made here does not carry into the next test.
  void TearDown() override {
    os::unregisterModule("Q32LTLR.DLL");
    ScreenTest::TearDown();
  }
};

// LineHaul turns off the freight-bill update that a delivery manifest allows.
TEST_P(ManifestScreen, NewManifestOpensAsAutoDeliveryWithEmptyRates) {
  EXPECT_EQ(w.text(id::Reference), "AUTO");
  EXPECT_TRUE(w.checked(id::Delivery));
  EXPECT_TRUE(w.enabled(id::FreightBills));
  EXPECT_EQ(w.text(id::Stops), "0");
  EXPECT_EQ(w.text(id::PerStop), "");
  EXPECT_EQ(w.text(id::PerCwt), "");
  w.click(id::LineHaul);
  EXPECT_FALSE(w.enabled(id::FreightBills));
}

// The counter says 100 but a row already holds 100, so AUTO takes 101 and the counter moves to
// 102. After the save the screen stays on 101 with Delete enabled.
TEST_P(ManifestScreen, AutoTakesNextFreeNumberAndStaysOnTheSavedManifest) {
  exec({"INSERT INTO VXRLTL50 (RECNO,REFERENCE) VALUES (90,'100')"});
  header();
  pro("1001");
  w.press(btn::Accept);
  EXPECT_EQ(desk.boxes(), std::vector<Box>{});
  EXPECT_EQ(rows("SELECT REFERENCE,BILLREP,MNFSTTYPE,PICKUPS,TRANSFERED FROM VXRLTL50 WHERE RECNO <> 90"),
            "101|JS|D|1|0");
  EXPECT_EQ(scalar("SELECT MANIFEST FROM VXRLTL20"), "102");
  EXPECT_EQ(scalar("SELECT LENGTH(TRIM(ENTRYTIME)) FROM VXRLTL50 WHERE REFERENCE = '101'"), "4");
  EXPECT_EQ(w.text(id::Reference), "101");
  EXPECT_EQ(w.grid(id::Lines).rows(), 1);
  EXPECT_TRUE(w.enabled(btn::Delete));
}

// Weight is 1200 + 800 = 2000 and Cwt 20.00; pieces are 3 + 2 = 5. Bill 1001 counts once at 1200
// although it has two 1200 lines. Stops count all three pros, including 9999.
TEST_P(ManifestScreen, ProsListedWithBillDataAndTotals) {
  w.tick(id::Exceptions);
  pro("1001");
  pro("1002");
  pro("9999");  // no bill anywhere: listed, FB empty
  auto g = w.grid(id::Lines);
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.row(0), (std::vector<std::string>{"1001", "", "3", "1200", "ACME TOOLS", "AKRON", "1", "1", "",
                                                "1", "0", "0"}));
  // The X on bill 1002's line shows in the second column.
  EXPECT_EQ(g.row(1)[1], "X");
  EXPECT_EQ(g.row(2)[0], "9999");
  // Column 7 is empty for a pro with no bill and "1" for one with a bill.
  EXPECT_EQ(g.row(2)[7], "");
  EXPECT_FALSE(w.checked(id::Exceptions));  // the entry row is cleared for the next pro
  EXPECT_EQ(w.text(id::Stops), "3");
  EXPECT_EQ(w.text(id::Cwt), "20.00");
  EXPECT_EQ(w.text(id::PerCwt), "6.67");
  EXPECT_EQ(w.text(id::PerStop), "50.00");
  EXPECT_EQ(w.text(id::TotalWeight), "2000");
  EXPECT_EQ(w.text(id::TotalPieces), "5");

  // A line chosen for editing takes the flags typed over it.
  g.doubleClick(1, 0);
  EXPECT_EQ(w.text(id::Pro), "1002");
  w.tick(id::PrintBill);
  w.type(id::Failure, "DMG");
  header();
  w.press(btn::Accept);
  // Only 1002 took the Print flag and the DMG failure. 9999 has no bill, so its FB stays empty.
  // AUTO gave 100, since no manifest held it, and every line got a VXRLTLMN row under 100.
  EXPECT_EQ(rows("SELECT PRONUM,FB,PRINT,FAILURE FROM VXRLTL51 ORDER BY RECNO"),
            "1001|1|0|;1002|1|1|DMG;9999||0|");
  EXPECT_EQ(rows("SELECT BILLNUMBER,MANIFEST FROM VXRLTLMN ORDER BY BILLNUMBER"),
            "1001|100;1002|100;9999|100");

  // The Delete key takes a line off after asking.
  desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
  w.grid(id::Lines).click(0, 0);
  w.grid(id::Lines).key(os::Key::Delete);
  EXPECT_EQ(w.grid(id::Lines).rows(), 2);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT PRONUM FROM VXRLTL51 ORDER BY RECNO"), "1002;9999");
}

// Typing "/" opens the bill lookup. OK adds the chosen bill with its consignee; Cancel adds
// nothing and clears the Pro box.
TEST_P(ManifestScreen, SlashOpensTheBillLookupAndCommentsKeyOnTheManifest) {
  desk.expectDialog("Freight Bills", [](os::Driver& d) {
    d.type(q32::lookup::Search, "1002");
    d.press(os::IdOk);
  });
  pro("/");
  EXPECT_EQ(w.grid(id::Lines).row(0)[0], "1002");
  EXPECT_EQ(w.grid(id::Lines).row(0)[4], "BOLT CO");
  desk.expectDialog("Freight Bills", [](os::Driver& d) { d.press(os::IdCancel); });
  pro("/");
  EXPECT_EQ(w.grid(id::Lines).rows(), 1);
  EXPECT_EQ(w.text(id::Pro), "");

  // Comments are stored with LINK set to the manifest number, here C1.
  w.type(id::Reference, "C1");
  header();
  w.press(btn::Accept);
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "dock 4 only");
    d.press(os::IdOk);
  });
  w.press(id::Comments);
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL54"), "C1|dock 4 only");
}

// Of the two manifests with tractor T1, record 6 supplies the crew, not record 5. Leaving Driver
// proposes route R9 from that same row, and TotHub is 1250 − 1000 = 250.
TEST_P(ManifestScreen, TractorAndDriverProposeFromTheirLatestManifests) {
  exec(
      {"INSERT INTO VXRLTL50 (RECNO,REFERENCE,TRACTOR,DRIVER,TRAILER1,TRAILER2,CONVERTER,DRVROUTE) VALUES "
       "(5,'50','T1','OLD','X1','','','R1')",
       "INSERT INTO VXRLTL50 (RECNO,REFERENCE,TRACTOR,DRIVER,TRAILER1,TRAILER2,CONVERTER,DRVROUTE) VALUES "
       "(6,'51','T1','D1','TR1','TR2','CV','R9')"});
  w.type(id::Tractor, "T1");
  w.leave(id::Tractor, os::Key::Enter);
  EXPECT_EQ(w.text(id::Driver), "D1");
  EXPECT_EQ(w.text(id::Trailer1), "TR1");
  EXPECT_EQ(w.text(id::Trailer2), "TR2");
  EXPECT_EQ(w.text(id::Converter), "CV");
  w.leave(id::Driver, os::Key::Enter);
  EXPECT_EQ(w.text(id::DrvRoute), "R9");
  w.type(id::BegHub, "1000");
  w.type(id::EndHub, "1250");
  w.leave(id::EndHub, os::Key::Enter);
  EXPECT_EQ(w.text(id::TotHub), "250");
}

// Each case restores a valid manifest M1, then breaks one field. The press must raise exactly that
// case's box, put focus on the field, and leave only the TAKEN row in VXRLTL50. The cases run in
// the order the save checks them.
TEST_P(ManifestScreen, SaveChecksInOrderAndWritesNothingOnRefusal) {
  exec({"INSERT INTO VXRLTL50 (RECNO,REFERENCE) VALUES (90,'TAKEN')"});
  struct Case {
    int field;
    std::string value;
    Box box;
  } cases[] = {
      {id::Reference, "", Box("Manifest is Required", "Missing Data")},
      {id::BillRep, "", Box("Bill Rep is Required", "Missing Data")},
      {id::BillRep, "ZZ", Box("Invalid Bill Rep", "Invalid Data")},
      {id::Tractor, "NOPE", Box("Invalid Tractor", "Invalid Data")},
      {id::Driver, "NOPE", Box("Invalid Driver", "Invalid Data")},
      {id::Trailer2, "NOPE", Box("Invalid Trailer", "Invalid Data")},
      {id::OrigTerm, "XYZ", Box("Invalid Terminal", "Invalid Data")},
      {id::DestTerm, "XYZ", Box("Invalid Terminal", "Invalid Data")},
      {id::DrvRoute, "NOPE", Box("Invalid Driver Route", "Invalid Data")},
      {id::EntDate, "", Box("Entry Date is Required", "Missing Data")},
      {id::BegHub, "ABC", Box("Begining Hub Must Be a Number", "Invalid Data")},
      {id::EndHub, "900", Box("Ending Hub is less than Begining Hub", "Invalid Data")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box.text);
    w.type(id::Reference, "M1");
    header();
    // Optional fields are blanked so that only the case's field can fail. BegHub 1000 makes the
    // EndHub 900 case fail its comparison.
    for (int f :
         {id::Tractor, id::Driver, id::Trailer2, id::OrigTerm, id::DestTerm, id::DrvRoute, id::EndHub})
      w.type(f, "");
    w.type(id::BegHub, "1000");
    w.type(c.field, c.value);
    // Clears the transcript so boxes() holds only what this press shows.
    desk.clearTranscript();
    desk.expectBox(c.box.text, c.box.caption, Answer::Ok);
    w.press(btn::Accept);
    EXPECT_EQ(desk.boxes(), std::vector<Box>{c.box});
    EXPECT_EQ(w.focusId(), c.field);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50"), "1");
  }
  // A number with a quote is kept as typed, never spliced into a statement.
  w.type(id::Reference, "O'B");
  header();
  w.type(id::EndHub, "");
  w.press(btn::Accept);
  // The doubled quote in the SQL literal matches the stored O'B.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50 WHERE REFERENCE = 'O''B'"), "1");
  // A number longer than the field takes is cut to its six characters.
  w.press(btn::New);
  w.type(id::Reference, "ABCDEFGHIJ");
  header();
  w.press(btn::Accept);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50 WHERE REFERENCE = 'ABCDEF'"), "1");
  // A stored manifest renumbered to one in use.
  w.type(id::Reference, "TAKEN");
  desk.expectBox("Manifest Must Be Unique", "Duplication", Answer::Ok);
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), id::Reference);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50 WHERE REFERENCE = 'TAKEN'"), "1");
}

// On a transferred manifest, an edited Bill Rep, Accept and Delete change nothing and raise no
// box.
TEST_P(ManifestScreen, TransferredManifestIsReadOnlyAndIgnoresAcceptAndDelete) {
  exec(
      {"INSERT INTO VXRLTL50 (RECNO,REFERENCE,ENTDATE,BILLREP,MNFSTTYPE,TRANSFERED,PRONUM) VALUES "
       "(77,'M77',{03/05/2026},'JS','D','1','700')",
       "INSERT INTO VXRLTL51 (RECNO,LINK,PRONUM,FB) VALUES (1,'M77','1001','1')"});
  ASSERT_EQ(CreateViewManifest(host, "77"), 1);
  os::Driver v = os::Driver::find("77");
  EXPECT_EQ(v.text(id::Reference), "M77");
  EXPECT_TRUE(v.checked(id::Transferred));
  EXPECT_TRUE(v.readOnly(id::Reference));
  EXPECT_TRUE(v.readOnly(id::Pro));
  EXPECT_FALSE(v.enabled(id::FreightBills));
  v.type(id::BillRep, "XX");
  v.press(btn::Accept);
  v.press(btn::Delete);
  EXPECT_EQ(desk.boxes(), std::vector<Box>{});
  EXPECT_EQ(rows("SELECT REFERENCE,BILLREP FROM VXRLTL50"), "M77|JS");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51"), "1");
}

TEST_P(ManifestScreen, DeleteTakesHeaderAndLines) {
  w.type(id::Reference, "M5");
  header();
  pro("1001");
  w.press(btn::Accept);
  // The expected text ends with a trailing space.
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51"), "0");
}

// Only 1001 is written: delivery date 03/05/2026, driver D1, exceptions 1, status 1. 1003 is
// refused because 03/05 is before its pickup of 03/09, and 1002 is a pickup stop. All three lines
// still keep FB 1, in entry order.
TEST_P(ManifestScreen, DeliveryUpdateWritesBillsAndSkipsRefusedDates) {
  w.type(id::Reference, "D1");
  header("03/05/2026");
  w.type(id::Driver, "D1");
  w.tick(id::Exceptions);
  pro("1001");
  pro("1003");  // picked up after the manifest date: refused
  w.tick(id::Pickup);
  pro("1002");  // a pickup stop: not delivered
  w.press(btn::Accept);
  desk.expectBox("This Routine will Update the Freight Bills\nWith the Del Date and Driver\nContinue?",
                 "Tallowmere", Answer::Yes);
  desk.expectBox(
      "Freight Bill 1003 - Del Date 03/05/2026 is before PU Date 03/09/2026\r\nCannot Save Freight Bill",
      "Warning", Answer::Ok);
  w.press(id::FreightBills);
  // An empty pending script shows that both queued boxes were shown, in order.
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT BILLNUMBER,DELDATE,DRIVER,EXEPTIONS,DELSTATUS FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "1001|03/05/2026|D1|1|1;1002||||;1003||||");
  EXPECT_EQ(rows("SELECT PRONUM,FB FROM VXRLTL51 ORDER BY RECNO"), "1001|1;1003|1;1002|1");
  EXPECT_FALSE(w.text(id::Reference).empty());
}

// The update asks first, then the save refuses the missing Bill Rep. No bill gets a delivery date,
// and no manifest row is written.
TEST_P(ManifestScreen, DeliveryUpdateWritesNoBillFromAManifestThatCannotBeSaved) {
  w.type(id::Reference, "X1");
  w.type(id::EntDate, "03/05/2026");
  pro("1001");
  desk.expectBox("This Routine will Update the Freight Bills\nWith the Del Date and Driver\nContinue?",
                 "Tallowmere", Answer::Yes);
  desk.expectBox("Bill Rep is Required", "Missing Data", Answer::Ok);
  w.press(id::FreightBills);
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT DELDATE FROM VXRLTL81 WHERE BILLNUMBER = '1001'"), "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL50"), "0");
}

// C1 sends LTL and C2 does not, so only bill 1001 is reported for the web transfer.
TEST_P(ManifestScreen, DeliveryUpdateMarksBillsForTheWebWhenTheCustomerSendsThem) {
  exec({"INSERT INTO VXRTR76 (RECNO,REFERENCE,SNDLTL) VALUES (1,'C1','1')",
        "INSERT INTO VXRTR76 (RECNO,REFERENCE,SNDLTL) VALUES (2,'C2','0')"});
  os::registerModule(
      "Q32TR.DLL",
      {{"GetWebTransferSetting", reinterpret_cast<os::ProcAddress>(&webTransferOn)},
       {"UpdateTripSheetTransferStatus", reinterpret_cast<os::ProcAddress>(&recordTransferStatus)}});
  w.type(id::Reference, "W1");
  header("03/05/2026");
  pro("1001");
  pro("1002");
  desk.expectBox("This Routine will Update the Freight Bills\nWith the Del Date and Driver\nContinue?",
                 "Tallowmere", Answer::Yes);
  w.press(id::FreightBills);
  // Unregistered right after the press so the module does not outlive this test.
  os::unregisterModule("Q32TR.DLL");
  EXPECT_EQ(g_reportCalls, std::vector<std::string>{"Transfer:F:1001::1"});
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL50"), "W1");  // saved on the way
}

// Without a tractor, driver and trailer, the first press only shows kTripSheetRequired. With the
// crew set, trip 700 takes the next pro number and pays 8 hours × 20.00 = 160.00. The manifest
// then holds 700 and locks.
TEST_P(ManifestScreen, TripSheetNeedsCrewThenMakesTripAndLocks) {
  w.type(id::Reference, "T9");
  header();
  desk.expectBox(ltl::manifests::kTripSheetRequired, "Tallowmere", Answer::Ok);
  w.press(id::TripSheet);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR01"), "0");

  w.type(id::Tractor, "T1");
  w.type(id::Driver, "D1");
  w.type(id::Trailer1, "TR1");
  w.type(id::OrigTime, "0600");
  w.type(id::Hours, "8");
  pro("1001");
  desk.expectBox("Transfer this manifest to Trip Sheets?", "Tallowmere", Answer::Ok);
  desk.expectBox("Trip Sheet : 700 was Created", "Tallowmere", Answer::Ok);
  w.press(id::TripSheet);
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT PRONUMBER,PAYTYPE1,RATE1,AMOUNT1,TOTAL1 FROM VXRTR01"), "700|3|20.00|8|160.00");
  EXPECT_EQ(rows("SELECT REFERENCE,TRANSFERED,PRONUM FROM VXRLTL50"), "T9|1|700");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR11"), "1");
  EXPECT_TRUE(w.checked(id::Transferred));
  EXPECT_TRUE(w.readOnly(id::Tractor));
  EXPECT_FALSE(w.enabled(id::TripSheet));
}

TEST_P(ManifestScreen, FailedTripSheetSaysSoAndLeavesTheManifestOpen) {
  w.type(id::Reference, "T8");
  header();
  w.type(id::Tractor, "T1");
  w.type(id::Driver, "D1");
  w.type(id::Trailer1, "TR1");
  w.type(id::OrigTime, "0600");
  pro("1001");
  w.press(btn::Accept);
  // Makes the INSERT INTO VXRTR11 statement fail during the transfer.
  db().injectFault(q32::FaultPlan{0, "INSERT INTO VXRTR11", q32::FaultPlan::Effect::FailStatement});
  desk.expectBox("Transfer this manifest to Trip Sheets?", "Tallowmere", Answer::Ok);
  desk.expectBox("Transfer Failed", "Tallowmere", Answer::Ok);
  w.press(id::TripSheet);
  db().clearFault();
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
  // No VXRTR01 row remains, and the manifest keeps TRANSFERED 0 with an empty PRONUM, so the trip
  // sheet can be tried again.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR01"), "0");
  EXPECT_EQ(rows("SELECT TRANSFERED,PRONUM FROM VXRLTL50"), "0|");
  EXPECT_TRUE(w.enabled(id::TripSheet));
  // The next trip sheet takes the next number: the failed one's is not used again.
  desk.expectBox("Transfer this manifest to Trip Sheets?", "Tallowmere", Answer::Ok);
  desk.expectBox("Trip Sheet : 701 was Created", "Tallowmere", Answer::Ok);
  w.press(id::TripSheet);
  EXPECT_EQ(rows("SELECT PRONUMBER FROM VXRTR01"), "701");
}

// A missing module and a module lacking the function each raise their own box. With both exports
// registered, each print passes the manifest number P1.
TEST_P(ManifestScreen, PrintCallsTheReportModuleOrSaysWhatIsMissing) {
  w.type(id::Reference, "P1");
  header();
  pro("1001");
  w.press(btn::Accept);
  desk.expectBox("Unable to load DLL Q32LTLR.DLL", "Report Error", Answer::Ok);
  w.press(id::Print);
  registerReports(false);
  desk.expectBox("Unable to find Function in Q32LTLR.DLL", "Report Error", Answer::Ok);
  w.press(id::Print);
  registerReports(true);
  w.press(id::Print);
  w.press(id::PrintFreightBills);
  EXPECT_EQ(g_reportCalls,
            (std::vector<std::string>{"DoManifestReport:P1", "CreateBatchBillsFromManifest:P1"}));
  EXPECT_EQ(desk.pendingScript(), std::vector<std::string>{});
}

// The history screen loads record 88 from VXRLTL52 and its lines from VXRLTL53. Accept and Delete
// are disabled, and New leaves H1 on screen.
TEST_P(ManifestScreen, HistoryScreenShowsAManifestReadOnly) {
  exec(
      {"INSERT INTO VXRLTL52 (RECNO,REFERENCE,ENTDATE,BILLREP,MNFSTTYPE) VALUES "
       "(88,'H1',{02/01/2026},'JS','L')",
       "INSERT INTO VXRLTL53 (RECNO,LINK,PRONUM,CONSIGNEE,FB) VALUES (1,'H1','1001','ACME TOOLS','1')"});
  ASSERT_EQ(CreateViewManifestHistory(host, "88"), 1);
  os::Driver h = os::Driver::find("88");
  EXPECT_EQ(h.caption(), "Manifest History");
  EXPECT_EQ(h.text(id::Reference), "H1");
  EXPECT_TRUE(h.checked(id::LineHaul));
  EXPECT_EQ(h.grid(id::Lines).row(0)[4], "ACME TOOLS");
  EXPECT_TRUE(h.readOnly(id::BillRep));
  EXPECT_FALSE(h.enabled(btn::Accept));
  EXPECT_FALSE(h.enabled(btn::Delete));
  h.press(btn::New);
  EXPECT_EQ(h.text(id::Reference), "H1");
}

LTL_ENGINES(ManifestScreen);

}  // namespace
