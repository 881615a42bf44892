// Record buffers and the result set: controls to buffer and back, and rows stored, read, found
// and removed with every value bound.
#include <gtest/gtest.h>

#include "os/controls.h"
#include "os/dialog.h"
#include "q32015/record.h"
#include "tests/q32015/screen_fixture.h"

namespace {

// Fields shared by the tests: column name, dialog control id, length limit and caption. The
// control id is where `toScreen` writes the value, so REFERENCE shows in control 401. The limit
// cuts values on `set`: REFERENCE's 3 turns "CLEVELAND" into "CLE". The vector is a function-local
// static because `PVData` and `RecordSet` are given it by reference.
const std::vector<q32::Field>& terminalFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 3, "Reference"},
      {"NAME", 315, 80, "Name"},
      {"TRANSFER", 159, 0, "Transfer", q32::FieldKind::Check},
      {"OPENDATE", 115, 10, "Date Terminal Opened", q32::FieldKind::Date},
      {"TERMTYPE", 0, 80, "", q32::FieldKind::Derived},
  };
  return f;
}

// Control ids match the field list. Hidden field 171 carries RECNO: `toScreen` writes 42 there as
// "42", and `fromScreen` reads it back. No field names combo 600.
const os::DialogTemplate& terminalForm() {
  static const os::DialogTemplate t = os::DialogTemplate("Terminals")
                                          .edit(401, "Reference", 3)
                                          .edit(315, "Name", 80)
                                          .check(159, "&Transfer Uncomleted Pickups")
                                          .date(115, "Date Terminal Opened")
                                          .combo(600, "Kind", {"Leased", "Owned"})
                                          .hiddenField(171);
  return t;
}

class RecordBuffer : public os::HeadlessTest {};

TEST_F(RecordBuffer, ControlsToBufferAndBack) {
  os::Hwnd dlg = os::createDialog(terminalForm(), 0);
  q32::PVData d(terminalFields());
  EXPECT_TRUE(d.set("REFERENCE", "CLEVELAND"));
  EXPECT_EQ(d.get("REFERENCE"), "CLE") << "cut to the limit";
  // `set` reports false for a name that is not in the field list.
  EXPECT_FALSE(d.set("NOSUCH", "x"));
  d.set("NAME", "Cleveland \"Main\" Dock");
  d.set("TRANSFER", "1");
  d.set("OPENDATE", "03/07/2024");
  d.set("TERMTYPE", "L");
  d.RECNO = 42;
  d.toScreen(dlg);
  EXPECT_EQ(os::itemText(dlg, 401), "CLE");
  EXPECT_TRUE(os::isItemChecked(dlg, 159));
  EXPECT_EQ(os::itemText(dlg, 171), "42");

  os::setItemText(dlg, 315, "Toledo");
  os::checkItem(dlg, 159, false);
  // TERMTYPE is set before `fromScreen`. The check on it afterwards then shows that reading the
  // screen leaves a Derived field alone.
  q32::PVData back(terminalFields());
  back.set("TERMTYPE", "O");
  // Reads every bound control back into the buffer. Unchecking 159 gives "0", and RECNO comes from
  // hidden field 171.
  back.fromScreen(dlg);
  EXPECT_EQ(back.get("NAME"), "Toledo");
  EXPECT_EQ(back.get("TRANSFER"), "0");
  EXPECT_EQ(back.get("OPENDATE"), "03/07/2024");
  EXPECT_EQ(back.get("TERMTYPE"), "O") << "derived fields are the screen's to set";
  EXPECT_EQ(back.RECNO, 42);

  // After `clear`, `toScreen` leaves control 171 empty instead of writing any number.
  back.clear();
  back.toScreen(dlg);
  EXPECT_EQ(os::itemText(dlg, 171), "") << "a new record shows no number";
}

class RecordRows : public ltltest::ScreenDbTest {};

TEST_P(RecordRows, StoreLoadUpdateFindRemove) {
  // Table VXRLTL87 exists because the fixture loads the full schema.
  q32::RecordSet rs(dbPtr(), "VXRLTL87", terminalFields());
  q32::Failure f;
  q32::PVData d(terminalFields());
  // A quote in REFERENCE and SQL text in NAME are read back unchanged at load. The delete in NAME
  // never runs, so `insert` binds values and does not splice them into the statement.
  d.set("REFERENCE", "O'H");
  d.set("NAME", "x'); DELETE FROM VXRLTL87; --");
  d.set("TRANSFER", "1");
  // A leap-day date must survive the store and load round trip in the same text form.
  d.set("OPENDATE", "02/29/2024");
  d.set("TERMTYPE", "L");
  d.RECNO = 7;
  ASSERT_TRUE(rs.insert(d, f)) << f.text();

  q32::PVData r(terminalFields());
  ASSERT_TRUE(rs.load(7, r, f)) << f.text();
  EXPECT_EQ(r.get("REFERENCE"), "O'H");
  EXPECT_EQ(r.get("NAME"), "x'); DELETE FROM VXRLTL87; --");
  EXPECT_EQ(r.get("OPENDATE"), "02/29/2024");
  EXPECT_EQ(r.RECNO, 7);

  r.set("NAME", "Hare");
  // The empty OPENDATE is stored so that the flattened row reads "Hare||L". TERMTYPE keeps "L"
  // from the insert.
  r.set("OPENDATE", "");
  ASSERT_TRUE(rs.update(r, f)) << f.text();
  EXPECT_EQ(ltltest::flat(query("SELECT NAME,OPENDATE,TERMTYPE FROM VXRLTL87 WHERE RECNO = 7")), "Hare||L");

  // `find` takes a statement with bound values and returns the RECNO of the match, or nothing. The
  // lowercase lookup below finding nothing shows the comparison is case-sensitive.
  auto found = rs.find(q32::Sql("REFERENCE = ?").bind("O'H"), f);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, 7);
  EXPECT_FALSE(rs.find(q32::Sql("REFERENCE = ?").bind("o'h"), f));

  ASSERT_TRUE(rs.remove(7, f));
  // A load of a removed row returns false but leaves `f` unset. Callers tell "not there" from
  // "failed" by `f.failed()`.
  EXPECT_FALSE(rs.load(7, r, f));
  EXPECT_FALSE(f.failed()) << "a missing row is not a failure";
  q32::PVData gone(terminalFields());
  gone.RECNO = 7;
  EXPECT_FALSE(rs.update(gone, f)) << "updating a row someone deleted must not pass as stored";
}

// The fourth constructor argument turns on NUMCHANGE. One insert followed by two updates of the
// same row leaves it at 2.
TEST_P(RecordRows, NumChangeCountsUpdates) {
  static const std::vector<q32::Field> fields = {{"REFERENCE", 401, 10, "Reference"},
                                                 {"DESCRIPT", 332, 40, "Description"}};
  q32::RecordSet rs(dbPtr(), "VXRLTL84", fields, true);
  q32::Failure f;
  q32::PVData d(fields);
  d.set("REFERENCE", "LIFT");
  d.RECNO = 3;
  ASSERT_TRUE(rs.insert(d, f)) << f.text();
  ASSERT_TRUE(rs.update(d, f)) << f.text();
  ASSERT_TRUE(rs.update(d, f)) << f.text();
  EXPECT_EQ(scalar("SELECT NUMCHANGE FROM VXRLTL84 WHERE RECNO = 3"), "2");
}

// A column name carrying SQL is refused before anything runs. `insert` fails with `f` set, and the
// table stays empty.
TEST_P(RecordRows, RefusesNamesThatAreNotPlain) {
  static const std::vector<q32::Field> fields = {{"REFERENCE; DROP TABLE VXRLTL24", 401, 10, "Reference"}};
  q32::RecordSet rs(dbPtr(), "VXRLTL24", fields);
  q32::Failure f;
  q32::PVData d(fields);
  d.RECNO = 1;
  EXPECT_FALSE(rs.insert(d, f));
  EXPECT_TRUE(f.failed());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL24"), "0");
}

LTL_ENGINES(RecordRows);

}  // namespace
