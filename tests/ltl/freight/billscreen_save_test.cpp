// The freight bill entry screen saving bills: pro numbers handed out or refused, a bill loaded by
// its number, children and edit log stored with the header, all or nothing.
#include <gtest/gtest.h>

#include "tests/ltl/freight/billscreen_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
using namespace ltltest;

class BillScreenSave : public BillScreenTest {};

TEST_P(BillScreenSave, OpensFromTheMenuWithAnAutoNumberedNewBill) {
  os::Driver w = openBills();
  EXPECT_EQ(w.caption(), "New Freight Bills");
  EXPECT_EQ(w.text(bs::BillNumber), "AUTO");
  EXPECT_FALSE(w.readOnly(bs::BillNumber));
  EXPECT_EQ(w.text(bs::EntryDate), "03/10/2024");
  EXPECT_EQ(w.text(bs::ArAccount), "FRT");
  EXPECT_TRUE(w.checked(bs::UseZipcode));
  EXPECT_FALSE(w.enabled(bs::Rebill));
  EXPECT_EQ(w.text(bs::ServType), "STD");
  EXPECT_EQ(w.items(bs::BillingType).at(8), "PrePaid Interline");
  EXPECT_EQ(w.items(bs::InterlineRole),
            (std::vector<std::string>{"", "Advance", "Beyond", "Bridge", "Within Region"}));
  EXPECT_EQ(w.grid(bs::LinesGrid).cell(0, 0), "NEW");
  EXPECT_EQ(w.text(bs::CodCaption), bs::kCodCaption);
}

// "AUTO" and an empty number both take the next pro number; the header, its lines, PO numbers and
// manifests, the edit log and the entry time are stored together.
TEST_P(BillScreenSave, AutoOrEmptyNumberIsAllocatedAndEverythingIsStored) {
  for (const char* typed : {"AUTO", ""}) {
    SCOPED_TRACE(typed);
    os::Driver w = openBills();
    w.type(bs::BillNumber, typed);
    fillRequired(w);
    EXPECT_EQ(w.text(bs::BillName), "Acme Tool & Die");
    w.type(bs::PickupDate, "3/7/24");
    addLine(w, "3", "Machine parts", "150");
    w.selectTab(bs::Pages, bs::StatusPage);
    w.grid(bs::PoGrid).edit(0, 0, "PO-77");
    w.grid(bs::ManifestGrid).edit(0, 0, "M100");
    saveNew(w);
    EXPECT_EQ(desk.failures().size(), 0u);
    EXPECT_FALSE(screenOf(w)->changed());
    const std::string pro = w.text(bs::BillNumber);
    EXPECT_TRUE(pro == "1000" || pro == "1001") << pro;
    EXPECT_TRUE(w.readOnly(bs::BillNumber));
    EXPECT_EQ(
        rows("SELECT BILLTO,BILLREP,ORGTERM,DESTTERM,ARACCOUNT,PICKUPDATE,ENTRYDATE,CONSRCH,BILLTYPE FROM "
             "VXRLTL81 WHERE BILLNUMBER = '" +
             pro + "'"),
        "ACME01|JS|CLE|DAY|FRT|03/07/2024|03/10/2024|C|0");
    EXPECT_EQ(rows("SELECT PIECES,DESCRIPT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = '" + pro + "'"),
              "3|Machine parts|150.00");
    EXPECT_EQ(rows("SELECT PONUMBER,CUSTREF FROM VXRTRPO WHERE SOURCEREF = '" + pro + "' AND SOURCE = 'F'"),
              "PO-77|ACME01");
    EXPECT_EQ(rows("SELECT MANIFEST FROM VXRLTLMN WHERE BILLNUMBER = '" + pro + "'"), "M100");
    EXPECT_EQ(rows("SELECT BILLAMT,INVAMT FROM VXRLTL81 WHERE BILLNUMBER = '" + pro + "'"), "150.00|150.00");
    EXPECT_EQ(scalar("SELECT LENGTH(ENTRYTIME) FROM VXRLTL81 WHERE BILLNUMBER = '" + pro + "'"), "4");
    EXPECT_EQ(w.grid(bs::EditLogGrid).cell(0, 3), "Entered");
    EXPECT_EQ(w.grid(bs::EditLogGrid).cell(0, 0), "clerk");
    EXPECT_EQ(w.focusId(), bs::New);
    w.close();
  }
  EXPECT_EQ(scalar("SELECT NEXTNUM FROM VXRLTL20"), "1002");
}

TEST_P(BillScreenSave, TypedNumberTakenMeanwhileIsRefusedAndNothingIsSaved) {
  os::Driver w = openBills();
  w.type(bs::BillNumber, "7000");
  w.leave(bs::BillNumber, os::Key::Tab);
  fillRequired(w);
  addLine(w, "1", "Crate", "80");
  storeBill("7000", 900);  // another workstation, while this clerk typed
  const std::string before = rows("SELECT COUNT(*) FROM VXRLTL82") + rows("SELECT NEXTNUM FROM VXRLTL20");
  desk.expectBox("Bill Number Must Be Unique", "Duplicate Bill Number");
  w.press(bs::Accept);
  EXPECT_EQ(w.focusId(), bs::BillNumber);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81"), "1");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL82") + rows("SELECT NEXTNUM FROM VXRLTL20"), before);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL81a") + rows("SELECT COUNT(*) FROM VXRLT81a"), "00");
  EXPECT_TRUE(screenOf(w)->changed());
}

TEST_P(BillScreenSave, TypingAStoredNumberLoadsThatBill) {
  storeBill("5000", 50);
  exec(
      {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
       "('5000','2','Boxes','100.00',7)"});
  os::Driver w = openBills();
  w.type(bs::BillNumber, "5000");
  w.leave(bs::BillNumber, os::Key::Enter);
  EXPECT_EQ(w.text(bs::BillTo), "ACME01");
  EXPECT_EQ(w.text(bs::PickupDate), "01/01/2024");
  EXPECT_TRUE(w.readOnly(bs::BillNumber));
  EXPECT_TRUE(w.enabled(bs::Rebill));
  EXPECT_EQ(w.focusId(), bs::Accept);
  EXPECT_EQ(w.grid(bs::LinesGrid).row(0).at(2), "Boxes");
  EXPECT_EQ(w.grid(bs::LinesGrid).cell(1, 0), "NEW");

  // A change saved to the stored bill: one header, an "Edited" entry.
  w.type(bs::Driver, "D7");
  w.press(bs::Accept);
  EXPECT_EQ(rows("SELECT COUNT(*),MAX(DRIVER) FROM VXRLTL81"), "1|D7");
  EXPECT_EQ(w.grid(bs::EditLogGrid).cell(0, 3), "Edited");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTL82 WHERE BILLNUMBER = '5000'"), "Boxes");
}

TEST_P(BillScreenSave, ViewEntryPointShowsTheBill) {
  storeBill("5000", 50);
  ASSERT_EQ(ViewNewerFreightBill(host, "50"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.text(bs::BillNumber), "5000");
  EXPECT_TRUE(ltl::state().viewBillPreset.empty());
}

TEST_P(BillScreenSave, MakeEntryPointContinuesANewBillWithTheNumber) {
  ASSERT_EQ(MakeNewerFreightBill(host, "8100"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.text(bs::BillNumber), "8100");
  EXPECT_FALSE(w.readOnly(bs::BillNumber));
}

// A failure at any statement of the save leaves every table as it was; the clerk can save again.
TEST_P(BillScreenSave, SaveIsAllOrNothing) {
  storeBill("5000", 50);
  exec(
      {"INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
       "('5000','2','Boxes','100.00',7)"});
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", Answer::No);
  desk.alwaysAnswer("", "Confirm Bill Amt Change", Answer::Yes);
  desk.alwaysAnswer("", "", Answer::Ok);  // each failure is told once
  const std::vector<std::string> tables = {"VXRLTL81",  "VXRLTL82", "VXRTRPO", "VXRLTLMN",
                                           "VXRLTL81a", "VXRLT81a", "VXRLTL20"};
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(static_cast<int>(effect));
    // A new bill under a typed number.
    os::Driver w = openBills();
    const std::string pro = effect == q32::FaultPlan::Effect::FailStatement ? "7001" : "7002";
    w.type(bs::BillNumber, pro);
    fillRequired(w);
    addLine(w, "1", "Crate", "80");
    w.selectTab(bs::Pages, bs::StatusPage);
    w.grid(bs::PoGrid).edit(0, 0, "PO-1");
    ltl::BillScreenAccess access(screenOf(w));
    EXPECT_GT(expectAllOrNothing(
                  db(), tables, [&] { return access.storeInTransaction(access.screenBill()); }, effect),
              0);
    w.close();

    // A stored bill changed.
    os::Driver v = openBills();
    v.type(bs::BillNumber, "5000");
    v.leave(bs::BillNumber, os::Key::Tab);
    v.type(bs::Driver, effect == q32::FaultPlan::Effect::FailStatement ? "D1" : "D2");
    addLine(v, "4", "Drums", "60");
    ltl::BillScreenAccess stored(screenOf(v));
    EXPECT_GT(expectAllOrNothing(
                  db(), tables, [&] { return stored.storeInTransaction(stored.screenBill()); }, effect),
              0);
    v.close();
  }
}

// The whole of Accept as the clerk presses it, reads before and after the save included: a failure
// anywhere is shown, and the bill is either saved whole or not at all.
TEST_P(BillScreenSave, AcceptIsAllOrNothing) {
  // Every run stamps the same entry and edit-log time, so that runs compare.
  const auto fixed = std::chrono::system_clock::now();
  ltl::setBillScreenClock([fixed] { return fixed; });
  struct Restore {
    ~Restore() { ltl::setBillScreenClock({}); }
  } restore;
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", Answer::No);
  desk.alwaysAnswer("Print Freight Bill?", "Print", Answer::No);
  desk.alwaysAnswer("", "", Answer::Ok);
  // VXRTRPO names the bill by its record number, which every run draws afresh: SaveIsAllOrNothing
  // covers it.
  const std::vector<std::string> tables = {"VXRLTL81", "VXRLTL82", "VXRLTLMN", "VXRLTL81a", "VXRLT81a"};
  auto failuresShown = [&] {
    size_t n = 0;
    for (const os::Box& b : desk.boxes()) n += b.caption != "Print";  // the print question is no failure
    return n;
  };
  os::Driver w;
  auto start = [&] {
    if (w) w.close();
    w = openBills();
    w.type(bs::BillNumber, "7100");
    fillRequired(w);
    addLine(w, "1", "Crate", "80");
    w.selectTab(bs::Pages, bs::StatusPage);
    w.grid(bs::PoGrid).edit(0, 0, "PO-1");
    w.grid(bs::ManifestGrid).edit(0, 0, "M1");
  };
  auto reset = [&] {
    for (const char* t : {"VXRLTL81", "VXRLTL82", "VXRLTLMN", "VXRLTL81a", "VXRLT81a"})
      exec({std::string("DELETE FROM ") + t + " WHERE BILLNUMBER = '7100'"});
    exec({"DELETE FROM VXRTRPO WHERE SOURCEREF = '7100'"});
    start();
  };
  start();
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(static_cast<int>(effect));
    EXPECT_GT(expectAllOrNothing(
                  db(), tables,
                  [&] {
                    size_t shown = failuresShown();
                    w.press(bs::Accept);
                    return failuresShown() == shown && !screenOf(w)->changed();
                  },
                  reset, effect),
              10);
    reset();
  }
}

LTL_ENGINES(BillScreenSave);

}  // namespace
