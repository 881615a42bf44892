// The record-maintenance screen: one record of one table in a form, kept with the standard
// buttons Accept, New, Find, Next, Previous, Delete and Close. Every master-file screen is a MyWin
// that declares its table, fields and lookups once (RecordScreenDef) and adds only what sets it
// apart through the hooks below; the pattern itself lives here.
//
//   class PVvxrltl24Dlg : public q32::MyWin {
//    public:
//     explicit PVvxrltl24Dlg(os::Hwnd parent) : MyWin(parent, routeTemplate(), routeDef()) {}
//   };
//
// What the base does:
//   start-up   binds the fields, connects to the view's table, makes the browse object (key order,
//              50 rows at a time), centres the window, shows an empty record, focus on the key field;
//   changes    anything the user types, ticks, chooses or edits in a grid marks the record changed;
//              what the program sets does not;
//   Accept     validates, then inserts (a new RECNO from NextNum; the form is cleared for the next
//              record) or updates (the browse position moves to the record), then forgets changes;
//   New/Close  "Information has changed, Save Changes? " (caption "Changes"), Yes/No/Cancel, asked
//              while the record is changed;
//   Find, Next, Previous
//              "Changes have been made! Save changes?" (caption "Changed", question icon), once;
//              Find opens the lookup window from the text of the field that had the focus; Next and
//              Previous beep at the ends;
//   Delete     "Item Will Be Deleted! Do You Wish To Continue? " (caption "Delete Item?"), then shows
//              the next record, else the previous one, else an empty record with a beep;
//   children   rows of other tables that name the record by its key (keyedChildren) move to a new
//              key when it is saved and go when it is deleted, in the same transaction; Delete and
//              that move work on the record as stored (re-read by RECNO), never on the key as typed;
//   key field  leaving it on a new record with a reference that is stored shows that record;
//   lookups    F2 in a field that has one, or its lookup button, opens the lookup window; a choice
//              fills the field, marks the record changed and moves to the next field.
// Delete, Next and Previous are enabled only while a stored record is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/browse.h"
#include "q32015/record.h"
#include "q32015/screen.h"

namespace q32 {

enum class ValidationForm {
  Plain,     // "Reference Number is required." / "Duplicate Reference Number"
  Labelled,  // "%s is Required" / "%s Must Be Unique" with the key's label
};

// A lookup attached to a field.
struct FieldLookup {
  int id = 0;  // the field it fills
  std::string title;
  std::string spec;
  std::string statement;
  int byName = 0;
};

// The button beside a field that opens its lookup.
constexpr int lookupButtonId(int fieldId) {
  return 2000 + fieldId;
}

// Rows of another table that belong to a record by its key (comments, lines): they follow the
// record when its key changes and go with it when it is deleted.
struct KeyedChildren {
  std::string table;
  std::string linkColumn;  // holds the owner's key
};

struct RecordScreenDef {
  std::string view;            // the view (its table by the module's view definitions, else the same name)
  std::string module = "ltl";  // whose view definitions
  std::vector<Field> fields;
  bool numChange = false;  // the table keeps NUMCHANGE

  std::string keyColumn = "REFERENCE";
  int keyId = 401;
  std::string keyLabel = "Reference";
  std::string orderColumn = "REFERENCE";
  ValidationForm form = ValidationForm::Plain;
  // Leaving the key field on a new record shows the stored record with that key. Off for files
  // whose key is not unique (the zip code service file): there the typed value starts a new row.
  bool keyShowsRecord = true;

  // Find.
  std::string findTitle;
  std::string findSpec;
  std::string findStatement;
  int findByName = 0;

  std::vector<FieldLookup> lookups;
  std::vector<KeyedChildren> keyedChildren;
};

// A view bound to an SQL result set: the screen's table, its database and its record buffer.
class SQLViewDlg : public PVDialog {
 public:
  SQLViewDlg(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className = {});

  std::shared_ptr<Database> database() const { return db_; }
  const std::string& table() const { return table_; }

 protected:
  // Connects to the view's table (view definitions of `module`; the view's own name when the module
  // names none) on the module's database, else the host's. False without a database.
  bool connectView(const std::string& module, const std::string& view);

  std::shared_ptr<Database> db_;
  std::string table_;
};

// MDI-child form of SQLViewDlg.
class SQLViewMDIDlg : public PVMDIDialog {
 public:
  using PVMDIDialog::PVMDIDialog;
  std::shared_ptr<Database> database() const { return db_; }

 protected:
  bool connectView(const std::string& module, const std::string& view);
  std::shared_ptr<Database> db_;
  std::string table_;
};

class MyWin : public SQLViewDlg {
 public:
  MyWin(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, RecordScreenDef def,
        std::unique_ptr<PVData> data = nullptr);
  ~MyWin() override;

  const RecordScreenDef& definition() const { return def_; }
  PVData& data() { return *data_; }
  const PVData& data() const { return *data_; }
  bool changed() const { return changed_; }
  double recno() const { return data_->RECNO; }

  // The commands, as the buttons run them. Each returns whether it went through.
  bool Save();
  bool NewRecord();  // with the offer to save
  bool Find();
  bool Next();
  bool Previous();
  bool Delete();
  // Shows a stored record and moves the browse position to it; false when it is not there.
  bool ShowRecord(double recno);

 protected:
  // ---- hooks ----
  // Screen start-up after the base's (hide fields, fill lists).
  virtual void setupScreen() {}
  // Checks beyond the key's; show the message and focus the field, return false to refuse.
  virtual bool validateFields() { return true; }
  // The key checks of the form (required, unique). Screens with their own key texts override.
  virtual bool validateKey();
  // The condition that finds rows with the shown key (uniqueness, leaving the key field).
  virtual Sql keyCondition() const;
  // Before storing: set derived columns from the controls.
  virtual void beforeStore(PVData&) {}
  // Inside the save's transaction, before the row is written: values claimed with the row (a number
  // from a counter), so that a save undone gives them back. False (failure filled) undoes it all.
  virtual bool beforeWrite(Database&, PVData&, Failure&) { return true; }
  // Inside the save's transaction, after the row: child rows. False (failure filled) undoes it all.
  virtual bool storeChildren(Database&, const PVData&, Failure&) { return true; }
  // What "Information has changed, Save Changes? " answered Yes runs before New or Close: the
  // record's save; screens that keep their record another way (one settings row) store it their way.
  virtual bool saveChanges() { return Save(); }
  // After a successful save, outside the transaction (sibling calls).
  virtual void afterSaved(const PVData&) {}
  // After a record (or an empty one) is shown: derived controls, grids.
  virtual void afterShow() {}
  // Inside the delete's transaction, after the keyed children: the record's other child rows. The
  // record is given as stored, whatever the form shows.
  virtual bool deleteChildren(Database&, const PVData&, Failure&) { return true; }
  // A field the user left (or filled by its lookup): fill what depends on it. Return false to keep
  // the focus in the field (the screen has shown why).
  virtual bool fieldLeft(int id) { return true; }
  // A lookup filled the field with the row of this RECNO (after fieldLeft): fill what else the row
  // gives.
  virtual void lookedUp(int id, double recno) {}
  // The lookup of a field (default: the definition's); nullopt when it has none.
  virtual std::optional<FieldLookup> lookupFor(int id) const;
  // The Delete key on a line of an editable grid asks "Delete This Row" (caption "Confirm") before
  // the screen or the base takes the line off; a screen whose grid asks its own question says no.
  virtual bool confirmsRowDelete(int gridId) const { return true; }
  // Screen-specific messages; nonzero when handled.
  virtual std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) { return 0; }
  // The screen's own buttons.
  virtual std::intptr_t screenCommand(int id, unsigned code) { return 0; }

  // ---- helpers for screens ----
  // A box that names the field and puts the focus on it; always false, to return from checks.
  bool refuse(int id, const std::string& text, const std::string& caption, os::Icon icon = os::Icon::None);
  // "%s is Required" (caption "Missing Data", exclamation) when the field is blank (trimmed in place).
  bool required(int id, const std::string& label);
  // The two halves of validateKey: the key filled in (trimmed in place), then no other row with it.
  bool keyRequired();
  bool keyUnique();
  // A number (a leading "$" allowed) or blank; rewritten with `places` decimals (-1: as typed).
  // Otherwise "%s Must Be a Number" (caption "Invalid Data") with the label.
  bool numberField(int id, const std::string& label, int places = 2);
  // The same for one column of a grid's lines (the entry row and lines marked "d" aside); the
  // focus goes to the offending cell.
  bool numberColumn(int gridId, int column, const std::string& label, int places = -1);
  // Whether a row of `table` has `column` = value (bound); nullopt when the statement failed (shown).
  std::optional<bool> exists(const std::string& table, const std::string& column, const std::string& value);
  // Whether another row of this screen's table meets the condition (this record excluded by RECNO
  // when `excludeSelf`); nullopt when the statement failed (shown with caption "SQL Error").
  std::optional<bool> otherRowExists(const Sql& condition, bool excludeSelf);
  void markChanged() { changed_ = true; }
  void forgetChanges() { changed_ = false; }
  void updateButtons();
  // Runs a field's lookup as if asked for; returns the RECNO chosen (0 when cancelled).
  double runLookup(int id);
  // The control that last had the focus among the fields.
  int lastField() const { return lastField_; }
  OrderedFetch& browse() { return *browse_; }
  void showSqlFailure(const Failure& f, const std::string& caption = "Sql Failure");

  void setupWindow() override;
  bool canClose() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  bool offerSaveBeforeNewOrClose();
  bool offerSaveBeforeMove();
  void clearToNew();
  bool moveTo(std::optional<double> recno);
  std::intptr_t onCommand(int id, unsigned code);
  std::intptr_t onFieldExit(const os::FieldExit& e);
  bool keyFieldLeft();
  bool deletableRow(const os::GridEvent& e) const;
  bool rowDeleteRefused(const os::GridEvent& e);
  bool checkDates();
  bool moveKeyedChildren(const PVData& stored, const PVData& saved, Failure& f);
  bool deleteKeyedChildren(const PVData& stored, Failure& f);

  RecordScreenDef def_;
  std::unique_ptr<PVData> data_;
  std::unique_ptr<RecordSet> records_;
  std::unique_ptr<OrderedFetch> browse_;
  bool changed_ = false;
  int lastField_ = 0;
};

// Child rows of a record kept in a grid and saved replace-all: the owner's rows are deleted one
// record at a time and every grid row is inserted with a fresh RECNO. The entry row ("NEW") and
// rows whose first cell is "d" or "D" are not stored; rows whose cells are all blank are skipped.
struct ChildRows {
  std::string table;
  std::string linkColumn;            // the owner's key column in the child table
  std::vector<std::string> columns;  // grid column i holds columns[i]
  std::string orderBy = "RECNO";     // a column, "DESC" may follow

  // Fills the grid with the owner's rows and the entry row.
  bool load(Database& db, os::Hwnd grid, const std::string& link, Failure& failure) const;
  bool store(Database& db, os::Hwnd grid, const std::string& link, Failure& failure) const;
  bool remove(Database& db, const std::string& link, Failure& failure) const;
};

}  // namespace q32
