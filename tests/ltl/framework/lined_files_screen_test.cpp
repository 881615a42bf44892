// Statement categories and carrier discounts: the key must name a customer or carrier, is unique,
// and the grid lines are stored replace-all with the record and removed with it.
#include <gtest/gtest.h>

#include <optional>

#include "ltl/host/launchers.h"
#include "ltl/host/state.h"
#include "os/controls.h"
#include "tests/ltl/framework/screen_test_support.h"
#include "tests/support/fault_check.h"

namespace {

using os::Answer;
namespace btn = os::btn;

using ltltest::addLine;

struct LinedCase {
  const char* launcher;
  const char* label;  // of the key
  const char* ownerInsert;
  const char* owner;  // a valid key
  const char* ownerName;
  const char* invalid;
  const char* linesQuery;  // the stored lines of the owner, in order
};

const LinedCase kCases[] = {
    {"CreateStatCategories", "Customer",
     "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Freight',1)", "ACME", "Acme Freight",
     "Invalid Customer", "SELECT POREF,STATREF,DESCRIPT FROM VXRLTL31 WHERE CUSTREF = 'ACME' ORDER BY RECNO"},
    {"CreateCarrierDiscounts", "Carrier",
     "INSERT INTO VXRTR65 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Lines',1)", "ACME", "Acme Lines",
     "Invalid Carrier",
     "SELECT PICKUPZIP,DESTZIP,DISCOUNT FROM VXRLTL33 WHERE REFERENCE = 'ACME' ORDER BY RECNO"},
};

class LinedFiles : public ltltest::ScreenTest {};

TEST_P(LinedFiles, KeyChecksLinesReplacedAndRemoved) {
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustAR"});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.launcher);
    exec({c.ownerInsert});
    os::Driver w = open(c.launcher);
    const std::string label = c.label;

    desk.expectBox(label + " is Required", "Missing Data");
    w.press(btn::Accept);
    w.type(401, "NOBODY");
    desk.expectBox(c.invalid, "Invalid Data");
    w.press(btn::Accept);

    w.type(401, c.owner);
    w.leave(401);
    EXPECT_EQ(w.text(315), c.ownerName);
    EXPECT_TRUE(w.readOnly(315));
    auto g = w.grid(105);
    addLine(g, {"A1", "B1", "1.5"});
    addLine(g, {"d", "B2", "2"});
    addLine(g, {"A3", "B3", "3"});
    w.press(btn::Accept);
    EXPECT_EQ(rows(c.linesQuery), "A1|B1|1.5;A3|B3|3");
    EXPECT_EQ(w.grid(105).rows(), 1) << "a new record: the entry row only";

    // The stored record shows its lines; editing them replaces the stored ones.
    w.type(401, c.owner);
    w.leave(401);
    ASSERT_EQ(w.grid(105).rows(), 3);
    EXPECT_EQ(w.grid(105).cell(1, 2), "3");
    w.grid(105).click(0, 0);
    desk.expectBox("Delete This Row", "Confirm", Answer::Yes);
    w.grid(105).key(os::Key::Delete);
    w.grid(105).edit(0, 2, "3.25");
    w.press(btn::Accept);
    EXPECT_EQ(rows(c.linesQuery), "A3|B3|3.25");

    w.type(401, c.owner);
    w.leave(401);
    desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
    w.press(btn::Delete);
    EXPECT_EQ(rows(c.linesQuery), "") << "the lines go with the record";
    w.close();
  }
  EXPECT_EQ(calls("UpdateCustAR"), 2) << "after each save of statement options only";
}

TEST_P(LinedFiles, DuplicateKeyRefusedWithItsLabel) {
  exec({"INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Freight',1)",
        "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('BETA','Beta',2)",
        "INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,RECNO) VALUES ('ACME','I',5)",
        "INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,RECNO) VALUES ('BETA','',6)"});
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustAR"});
  os::Driver w = open("CreateStatCategories");
  w.type(401, "BETA");
  w.leave(401);
  EXPECT_FALSE(w.checked(140));
  w.type(401, "ACME");
  desk.expectBox("Customer Must Be Unique", "Duplication");
  w.press(btn::Accept);
  w.type(401, "BETA");
  w.tick(140);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE,TRANTYPE,LTLFIELD FROM VXRLTL30 ORDER BY RECNO"), "ACME|I|;BETA|I|");
}

TEST_P(LinedFiles, MissingSiblingIsReportedAfterTheSave) {
  exec({"INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Freight',1)"});
  os::Driver w = open("CreateStatCategories");
  w.type(401, "ACME");
  desk.expectBox("Unknown function call.", "Abort");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTL30"), "ACME");
}

TEST_P(LinedFiles, OpenedForOneCustomerShowsItsOptions) {
  exec({"INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Freight',1)",
        "INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,LTLFIELD,RECNO) VALUES ('ACME','','C',5)",
        "INSERT INTO VXRLTL31 (CUSTREF,POREF,STATREF,DESCRIPT,RECNO) VALUES ('ACME','PO','ST','line',1)"});
  ASSERT_TRUE(ltl::state().referencePreset.set("ACME"));
  EXPECT_EQ(ltl::launch("CreateStatCategories2", host), 1);
  ltl::state().referencePreset.clear();
  os::Driver w = os::Driver::find("ACME");
  EXPECT_EQ(w.caption(), "Customer A/R Statemnt Options");
  EXPECT_EQ(w.text(315), "Acme Freight");
  EXPECT_TRUE(w.checked(141));
  EXPECT_EQ(w.grid(105).cell(0, 2), "line");
}

// Delete and a change of key work on the record as stored, whatever the key field shows: the lines
// of another record are never touched, and a record's lines follow it to a new key.
struct StoredCase {
  const char* launcher;
  const char* ownerTable;
  const char* headerTable;
  const char* linesTable;
  const char* link;  // the lines' column naming their record
  const char* cell;  // a column the grid shows
};

const StoredCase kStoredCases[] = {
    {"CreateStatCategories", "VXRAR50", "VXRLTL30", "VXRLTL31", "CUSTREF", "POREF"},
    {"CreateCarrierDiscounts", "VXRTR65", "VXRLTL32", "VXRLTL33", "REFERENCE", "PICKUPZIP"},
};

TEST_P(LinedFiles, DeleteAndRenameWorkOnTheRecordAsStored) {
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustAR"});
  for (const auto& c : kStoredCases) {
    SCOPED_TRACE(c.launcher);
    const std::string owners = c.ownerTable, header = c.headerTable, lines = c.linesTable, link = c.link;
    exec({"INSERT INTO " + owners + " (REFERENCE,NAME,RECNO) VALUES ('CUSTA','A',1)",
          "INSERT INTO " + owners + " (REFERENCE,NAME,RECNO) VALUES ('CUSTB','B',2)",
          "INSERT INTO " + owners + " (REFERENCE,NAME,RECNO) VALUES ('CUSTC','C',3)",
          "INSERT INTO " + header + " (REFERENCE,RECNO) VALUES ('CUSTA',11)",
          "INSERT INTO " + header + " (REFERENCE,RECNO) VALUES ('CUSTB',12)",
          "INSERT INTO " + lines + " (" + link + "," + c.cell + ",RECNO) VALUES ('CUSTA','1',21)",
          "INSERT INTO " + lines + " (" + link + "," + c.cell + ",RECNO) VALUES ('CUSTB','2',22)"});
    const std::string stored = "SELECT REFERENCE FROM " + header + " ORDER BY REFERENCE";
    const std::string storedLines = "SELECT " + link + "," + c.cell + " FROM " + lines + " ORDER BY " + link;
    os::Driver w = open(c.launcher);

    // A stored record renamed: its lines go with it.
    w.type(401, "CUSTA");
    w.leave(401);
    ASSERT_EQ(w.grid(105).rows(), 2);
    w.type(401, "CUSTC");
    w.press(btn::Accept);
    EXPECT_EQ(rows(stored), "CUSTB;CUSTC");
    EXPECT_EQ(rows(storedLines), "CUSTB|2;CUSTC|1");

    // The key overtyped with another record's, then Delete: the shown record goes with its own lines.
    w.type(401, "CUSTB");
    desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
    w.press(btn::Delete);
    EXPECT_EQ(rows(stored), "CUSTB");
    EXPECT_EQ(rows(storedLines), "CUSTB|2");
    w.close();
    exec({"DELETE FROM " + owners, "DELETE FROM " + header, "DELETE FROM " + lines});
  }
}

// Renaming a record and deleting one move or remove its lines with it: a failed statement or a
// lost connection anywhere leaves header and lines together, as they were or as they were meant to be.
TEST_P(LinedFiles, RenameAndDeleteWithLinesAreAllOrNothing) {
  registerCountingSibling("Q32TR2.DLL", {"UpdateCustAR"});
  const std::vector<std::string> tables = {"VXRLTL30", "VXRLTL31"};
  // Whatever a failure makes the screen say is answered; the press succeeded when nothing failed aloud.
  desk.alwaysAnswer("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  desk.alwaysAnswer("Information has changed, Save Changes? ", "Changes", Answer::No);
  desk.alwaysAnswer("", "", Answer::None);
  std::optional<os::Driver> w;
  // The screen showing CUSTA with its two lines, the key typed over with `newKey` when given.
  auto showing = [&](const std::string& newKey) {
    return [&, newKey] {
      if (w) w->close();
      exec({"DELETE FROM VXRAR50", "DELETE FROM VXRLTL30", "DELETE FROM VXRLTL31",
            "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('CUSTA','A',1)",
            "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('CUSTC','C',3)",
            "INSERT INTO VXRLTL30 (REFERENCE,RECNO) VALUES ('CUSTA',11)",
            "INSERT INTO VXRLTL31 (CUSTREF,POREF,RECNO) VALUES ('CUSTA','1',21)",
            "INSERT INTO VXRLTL31 (CUSTREF,POREF,RECNO) VALUES ('CUSTA','2',22)"});
      w = open("CreateStatCategories");
      w->type(401, "CUSTA");
      w->leave(401);
      ASSERT_EQ(w->grid(105).rows(), 3);
      if (!newKey.empty()) w->type(401, newKey);
      desk.clearTranscript();
    };
  };
  auto press = [&](int button) {
    return [&, button] {
      w->press(button);
      for (const auto& b : desk.boxes())
        if (b.caption != "Delete Item?") return false;
      return true;
    };
  };
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    EXPECT_GT(ltltest::expectAllOrNothing(db(), tables, press(btn::Accept), showing("CUSTC"), effect), 0);
    EXPECT_EQ(rows("SELECT CUSTREF,POREF FROM VXRLTL31 ORDER BY RECNO"), "CUSTC|1;CUSTC|2");
    EXPECT_GT(ltltest::expectAllOrNothing(db(), tables, press(btn::Delete), showing(""), effect), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL31"), "0");
  }
  w->close();
}

LTL_ENGINES(LinedFiles);

}  // namespace
