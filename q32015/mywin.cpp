/*
 * A record-entry dialog that binds one table row to form controls, tracks edits, and offers to
 * save before moving, closing or starting a new record. Messages enter through dialogFunction,
 * which sends button clicks to onCommand, field exits to onFieldExit, F2 to lookups and grid
 * Delete keys to row removal. Save and Delete run inside a Transaction: they write the parent row
 * through records_, then move or remove rows in keyed child tables and call hooks for other
 * children. browse_ holds the Next/Previous position by RECNO, while changed_ and lastField_ are
 * shared state read by the save offers. ChildRows loads, removes and stores grid lines linked to a
 * parent key, and checks every table and column name before it is spliced into SQL.
 */
#include "q32015/mywin.h"

#include <cctype>

#include "os/controls.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace q32 {
namespace {

// Rounds half away from zero to a whole number, so a RECNO held as a double binds as an integer:
// 2.5 gives 3, -2.5 gives -3 and 2.4 gives 2.
long long whole(double v) {
  return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
}

// The table is the view's mapped table, or the view name itself when there is no mapping or it is
// empty. The database is the module instance's, or else the default one. Both outputs are written
// even when the result is false, which means no database was found.
bool connect(const std::string& module, const std::string& view, std::shared_ptr<Database>& db,
             std::string& table) {
  std::optional<std::string> t = viewTable(module, view);
  table = t && !t->empty() ? *t : view;
  InstanceHandle instance = viewInstance(module);
  db = instance ? databaseFor(instance) : nullptr;
  if (!db) db = defaultDatabase();
  return db != nullptr;
}

// Only these kinds of control count as data fields, so focusing or clicking a button never moves
// lastField_ or sets changed_.
bool isField(os::Hwnd control) {
  switch (os::kind(control)) {
    case os::Kind::Edit:
    case os::Kind::Check:
    case os::Kind::Radio:
    case os::Kind::Combo:
    case os::Kind::List:
    case os::Kind::Grid:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- SQLViewDlg ----------------------------------------------------------------------------------

SQLViewDlg::SQLViewDlg(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className)
    : PVDialog(parent, dialogTemplate, std::move(className)) {}

bool SQLViewDlg::connectView(const std::string& module, const std::string& view) {
  return connect(module, view, db_, table_);
}

// Both dialog kinds share connect, so they resolve the table and database the same way.
bool SQLViewMDIDlg::connectView(const std::string& module, const std::string& view) {
  return connect(module, view, db_, table_);
}

// ---- MyWin: start-up -------------------------------------------------------------------------------

MyWin::MyWin(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, RecordScreenDef def,
             std::unique_ptr<PVData> data)
    : SQLViewDlg(parent, dialogTemplate), def_(std::move(def)), data_(std::move(data)) {
  // With no data object supplied, one is built from the screen's field list.
  if (!data_) data_ = std::make_unique<PVData>(def_.fields);
}

MyWin::~MyWin() = default;

// connectView must run first, because records_ and browse_ capture db_ and table_ when they are
// built. Its result is not checked here; Save reports a missing database later.
void MyWin::setupWindow() {
  connectView(def_.module, def_.view);
  records_ = std::make_unique<RecordSet>(db_, table_, def_.fields, def_.numChange);
  browse_ = std::make_unique<VXRBase>(db_, table_, def_.keyColumn, def_.orderColumn, 50);
  CenterDialog(HWindow());
  clearToNew();
  setupScreen();
  afterShow();
  os::setFocus(item(def_.keyId));
}

// ---- messages ------------------------------------------------------------------------------------

std::intptr_t MyWin::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // When a person declines a confirmed row delete, the message stops here, before the screen hook
  // or the default handling can remove the row.
  if (msg == os::msg::GridKey && rowDeleteRefused(*reinterpret_cast<const os::GridEvent*>(lParam))) return 1;
  // The screen hook sees every message except InitDialog first, and any nonzero result ends the
  // handling.
  if (msg != os::msg::InitDialog)
    if (std::intptr_t r = screenMessage(msg, wParam, lParam)) return r;
  switch (msg) {
    case os::msg::Command: {
      int id = os::commandId(wParam);
      unsigned code = os::commandCode(wParam);
      os::Hwnd control = static_cast<os::Hwnd>(lParam);
      // The RECNO control is excluded so that Save and ShowRecord writing into it neither mark the
      // record changed nor become the field that Find searches from.
      if (code == os::notify::Focus && isField(control) && id != kRecnoId) lastField_ = id;
      if ((code == os::notify::Changed || code == os::notify::SelChange) && id != kRecnoId &&
          isField(control))
        changed_ = true;
      // Only clicks reach onCommand; when it returns 0, the message goes on to the base dialog.
      if (code == os::notify::Clicked)
        if (std::intptr_t r = onCommand(id, code)) return r;
      break;
    }
    case os::msg::FieldExit:
      // A nonzero result from onFieldExit means the field was refused, and it is returned without
      // passing to the base dialog.
      if (std::intptr_t r = onFieldExit(*reinterpret_cast<const os::FieldExit*>(lParam))) return r;
      return 0;
    case os::msg::Key: {
      auto key = static_cast<os::Key>(wParam);
      int id = os::controlId(static_cast<os::Hwnd>(lParam));
      // F2 runs the field's lookup only when one is defined; any other key returns 0 here.
      if (key == os::Key::F2 && lookupFor(id)) {
        runLookup(id);
        return 1;
      }
      return 0;
    }
    case os::msg::GridCellEdited:
      changed_ = true;
      return 0;
    case os::msg::GridKey: {
      // A line the person agreed to delete goes, where the screen did not take it off itself.
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      // deletableRow is checked again, because a screen hook that already took the row off leaves
      // a different row under e.row.
      if (e.key == os::Key::Delete && deletableRow(e)) {
        os::gridDeleteRow(e.grid, e.row);
        changed_ = true;
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return SQLViewDlg::dialogFunction(msg, wParam, lParam);
}

bool MyWin::deletableRow(const os::GridEvent& e) const {
  // A row must lie inside the grid, the grid must be editable, and the trailing entry row is never
  // deletable.
  return e.row >= 0 && e.row < os::gridRowCount(e.grid) && !os::isReadOnly(e.grid) &&
         !os::gridIsEntryRow(e.grid, e.row);
}

bool MyWin::rowDeleteRefused(const os::GridEvent& e) {
  // This is true only when the grid asks for confirmation and the answer is not Yes. In every
  // other case, including grids that do not confirm, it is false, so the delete goes ahead.
  if (e.key != os::Key::Delete || !deletableRow(e) || !confirmsRowDelete(e.id)) return false;
  return os::messageBox(HWindow(), "Delete This Row", "Confirm", os::Buttons::YesNo) != os::Answer::Yes;
}

std::intptr_t MyWin::onCommand(int id, unsigned code) {
  // The screen hook gets standard buttons first, so it can replace Save, Find and the other
  // defaults.
  if (std::intptr_t r = screenCommand(id, code)) return r;
  switch (id) {
    case os::btn::Accept:
      Save();
      return 1;
    case os::btn::New:
      NewRecord();
      return 1;
    case os::btn::Find:
      Find();
      return 1;
    case os::btn::Next:
      Next();
      return 1;
    case os::btn::Previous:
      Previous();
      return 1;
    case os::btn::Delete:
      Delete();
      return 1;
    default:
      break;
  }
  // A lookup button's id is its field's id plus 2000, so button 2015 runs the lookup for field 15.
  if (id > 2000 && lookupFor(id - 2000)) {
    runLookup(id - 2000);
    return 1;
  }
  return 0;
}

std::intptr_t MyWin::onFieldExit(const os::FieldExit& e) {
  // A date is completed first, so that a date key is looked up as a date.
  if (const Field* f = data_->fieldById(e.id); f && f->kind == FieldKind::Date) {
    std::string text(trim(itemText(e.id)));
    if (!text.empty()) {
      auto d = makeDate(text);
      if (!d) {
        refuse(e.id, "Invalid Date", "Invalid Data", os::Icon::Exclamation);
        return 1;
      }
      setItemText(e.id, d->mdy());
    }
  }
  // The record is looked up from its key only while the form holds an unsaved record; a stored
  // record keeps its own data when its key is edited.
  if (e.id == def_.keyId && def_.keyShowsRecord && !data_->stored() && !keyFieldLeft()) return 1;
  if (!fieldLeft(e.id)) return 1;
  return 0;
}

bool MyWin::keyFieldLeft() {
  // The trimmed key is written back so the field shows exactly what is searched. An empty key and
  // an SQL failure both still let focus leave.
  std::string key(trim(itemText(def_.keyId)));
  setItemText(def_.keyId, key);
  if (key.empty()) return true;
  Failure f;
  auto found = records_->find(keyCondition(), f);
  if (f.failed()) {
    showSqlFailure(f);
    return true;
  }
  // A match replaces the form through ShowRecord, which also clears changed_, so typed values on
  // the new form are discarded without an offer to save.
  if (found) ShowRecord(*found);
  return true;
}

std::optional<FieldLookup> MyWin::lookupFor(int id) const {
  // The first lookup with a matching id is returned as a copy.
  for (const auto& l : def_.lookups)
    if (l.id == id) return l;
  return std::nullopt;
}

double MyWin::runLookup(int id) {
  std::optional<FieldLookup> l = lookupFor(id);
  os::Hwnd control = item(id);
  if (!l || !control) return 0;
  // The search starts from at most 50 characters of the field. A positive result means a row was
  // chosen, and value is then written into the field.
  std::string value = itemText(id).substr(0, 50);
  double r = SearchWin(HWindow(), l->byName, value, l->spec, l->statement, "", "", l->title);
  if (r > 0) {
    setItemText(id, value);
    changed_ = true;
    os::setFocus(control);
    // fieldLeft validates the looked-up value before lookedUp sees the chosen row, and focus moves
    // on only when that validation passes.
    bool moveOn = fieldLeft(id);
    lookedUp(id, r);
    if (moveOn) {
      // On to the next field, past lookup buttons.
      os::Hwnd next = os::nextTabStop(HWindow(), control);
      // Up to 8 following lookup buttons (ids above 2000) are skipped; focus stays on the field
      // when no other stop follows.
      for (int i = 0; i < 8 && next && os::kind(next) == os::Kind::Button && os::controlId(next) > 2000; ++i)
        next = os::nextTabStop(HWindow(), next);
      os::setFocus(next ? next : control);
    }
  } else {
    os::setFocus(control);
  }
  return r;
}

// ---- showing records -----------------------------------------------------------------------------

void MyWin::updateButtons() {
  // The record buttons are enabled according to whether the form holds a stored record.
  OFetchDoToggleButtons(HWindow(), data_->stored());
}

void MyWin::clearToNew() {
  data_->clear();
  data_->toScreen(HWindow());
  // The browse position is dropped, so Next and Previous have nowhere to continue from on a new
  // record.
  if (browse_) browse_->ClearPosition();
  afterShow();
  changed_ = false;
  updateButtons();
}

bool MyWin::ShowRecord(double recno) {
  Failure f;
  // A load that fails without an SQL failure, such as a missing row, returns false silently.
  if (!records_ || !records_->load(recno, *data_, f)) {
    if (f.failed()) showSqlFailure(f);
    return false;
  }
  data_->toScreen(HWindow());
  // browse_ is positioned on the shown row so that Next and Previous continue from it.
  browse_->PositionOn(Sql("RECNO = ?").bind(whole(recno)));
  afterShow();
  changed_ = false;
  updateButtons();
  return true;
}

// ---- the offers to save --------------------------------------------------------------------------

bool MyWin::offerSaveBeforeNewOrClose() {
  // The question repeats while changed_ stays set. Yes saves through saveChanges and asks again if
  // that left changed_ set, No discards the edits, and Cancel or a failed save returns false so
  // the caller stops.
  while (changed_) {
    os::Answer a = os::messageBox(HWindow(), "Information has changed, Save Changes? ", "Changes",
                                  os::Buttons::YesNoCancel);
    if (a == os::Answer::Cancel) return false;
    if (a == os::Answer::No) {
      changed_ = false;
      break;
    }
    if (!saveChanges()) return false;
  }
  return true;
}

bool MyWin::offerSaveBeforeMove() {
  if (!changed_) return true;
  // The field is captured before the message box, whose focus changes could move lastField_.
  int field = lastField_;
  os::Answer a = os::messageBox(HWindow(), "Changes have been made! Save changes?", "Changed",
                                os::Buttons::YesNoCancel, os::Icon::Question);
  if (a == os::Answer::Cancel) {
    // Cancel puts focus back in the last edited field, or in the key field when none was recorded.
    if (os::Hwnd c = item(field ? field : def_.keyId)) os::setFocus(c);
    return false;
  }
  // Only Yes saves, and a failed save keeps changed_ so the edits are not lost.
  if (a == os::Answer::Yes && !Save()) return false;
  changed_ = false;
  return true;
}

bool MyWin::canClose() {
  return offerSaveBeforeNewOrClose();
}

// ---- commands ------------------------------------------------------------------------------------

bool MyWin::NewRecord() {
  if (!offerSaveBeforeNewOrClose()) return false;
  clearToNew();
  os::setFocus(item(def_.keyId));
  return true;
}

bool MyWin::checkDates() {
  for (const auto& f : def_.fields) {
    // Date fields that are not on this form are skipped, and empty dates are allowed.
    if (f.kind != FieldKind::Date || !item(f.id)) continue;
    std::string text(trim(itemText(f.id)));
    if (text.empty()) continue;
    auto d = makeDate(text);
    // Date fields are checked in def_.fields order, and the first invalid one is refused with
    // focus. Valid dates before it have already been rewritten as mdy.
    if (!d) return refuse(f.id, "Invalid Date", "Invalid Data", os::Icon::Exclamation);
    setItemText(f.id, d->mdy());
  }
  return true;
}

bool MyWin::Save() {
  if (!db_) {
    Failure f;
    f.statement = table_;
    f.message = "no database";
    showSqlFailure(f);
    return false;
  }
  // Validation runs on the controls before fromScreen copies them into data_, and beforeStore may
  // adjust the data afterwards.
  if (!validateKey() || !checkDates() || !validateFields()) return false;
  data_->fromScreen(HWindow());
  beforeStore(*data_);
  os::WaitCursor wait;
  // A RECNO below 1 marks a record that has never been stored.
  const bool isNew = data_->RECNO < 1;
  Failure f;
  PVData stored(def_.fields);  // the row as it was before this save
  {
    Transaction tx(*db_);
    if (!tx.ok()) {
      showSqlFailure(tx.failure());
      return false;
    }
    if (!beforeWrite(*db_, *data_, f)) {
      showSqlFailure(f);
      return false;
    }
    if (isNew) {
      long long n = nextNumber(*db_, table_, 1, 100, f);
      // A number below 1 from nextNumber means it failed, and f holds the reason.
      if (n < 1) {
        showSqlFailure(f);
        return false;
      }
      data_->RECNO = static_cast<double>(n);
      setItemText(kRecnoId, recnoText(data_->RECNO));
      if (!records_->insert(*data_, f)) {
        // When the insert fails, RECNO and its control are cleared so the record stays new and a
        // retry asks for a fresh number.
        data_->RECNO = 0;
        setItemText(kRecnoId, "");
        showSqlFailure(f);
        return false;
      }
    } else if (!records_->load(data_->RECNO, stored, f) || !records_->update(*data_, f)) {
      if (!f.failed()) {
        f.statement = table_;
        f.message = "the record is no longer there: another user deleted it";
      }
      showSqlFailure(f);
      return false;
    }
    // When an existing record's key has changed, its keyed children are relinked before
    // storeChildren runs. Any failure, including the commit, is reported, and a new record loses
    // the RECNO it was given.
    if ((!isNew && !moveKeyedChildren(stored, *data_, f)) || !storeChildren(*db_, *data_, f) ||
        !tx.commit()) {
      if (!f.failed()) f = tx.failure();
      if (isNew) {
        data_->RECNO = 0;
        setItemText(kRecnoId, "");
      }
      showSqlFailure(f);
      return false;
    }
  }
  afterSaved(*data_);
  changed_ = false;
  os::hostStatusText(HWindow(), "Record stored");
  // A new record clears the form for the next entry, while an existing record stays shown with the
  // browse position on it.
  if (isNew) {
    clearToNew();
    os::setFocus(item(def_.keyId));
  } else {
    browse_->PositionOn(Sql("RECNO = ?").bind(whole(data_->RECNO)));
    updateButtons();
  }
  return true;
}

bool MyWin::Find() {
  if (!offerSaveBeforeMove()) return false;
  // The form is copied into data_ before the search, and the search starts from at most 50
  // characters of the last field, or of the key field.
  data_->fromScreen(HWindow());
  int field = lastField_ && item(lastField_) ? lastField_ : def_.keyId;
  std::string start = itemText(field).substr(0, 50);
  double r =
      SearchWin(HWindow(), def_.findByName, start, def_.findSpec, def_.findStatement, "", "", def_.findTitle);
  if (r > 0 && ShowRecord(r)) return true;
  os::setFocus(item(field));
  return false;
}

bool MyWin::moveTo(std::optional<double> recno) {
  // No RECNO means there is no neighbour or the browse query failed. Only a recorded browse
  // failure is shown; otherwise the window just beeps.
  if (!recno || !ShowRecord(*recno)) {
    if (browse_->LastFailure().failed()) showSqlFailure(browse_->LastFailure());
    os::beep();
    return false;
  }
  return true;
}

bool MyWin::Next() {
  if (!offerSaveBeforeMove()) return false;
  // An unstored record has no browse position, so there is nothing to step from.
  if (!data_->stored()) {
    os::beep();
    return false;
  }
  return moveTo(browse_->InternalGetNext());
}

bool MyWin::Previous() {
  if (!offerSaveBeforeMove()) return false;
  if (!data_->stored()) {
    os::beep();
    return false;
  }
  return moveTo(browse_->InternalGetPrev());
}

bool MyWin::Delete() {
  if (!data_->stored()) return false;
  if (os::messageBox(HWindow(), "Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  const double gone = data_->RECNO;
  // The neighbour is found before the delete, trying the next row and then the previous one, while
  // the row still exists to position on.
  browse_->PositionOn(Sql("RECNO = ?").bind(whole(gone)));
  std::optional<double> neighbour = browse_->InternalGetNext();
  if (!neighbour) neighbour = browse_->InternalGetPrev();
  Failure f;
  {
    Transaction tx(*db_);
    // Children are found from the row as stored: the form may show a key typed over it.
    PVData stored(def_.fields);
    // A row that is already gone, with no SQL failure, is not an error. Its children are skipped
    // because stored stays unstored, and only the remove runs.
    bool ok = tx.ok() && (records_->load(gone, stored, f) || !f.failed());
    if (ok && stored.stored()) ok = deleteKeyedChildren(stored, f) && deleteChildren(*db_, stored, f);
    if (!ok || !records_->remove(gone, f) || !tx.commit()) {
      if (!f.failed()) f = tx.failure();
      showSqlFailure(f);
      // After a failure the browse position is put back on the row that was not deleted.
      browse_->PositionOn(Sql("RECNO = ?").bind(whole(gone)));
      return false;
    }
  }
  os::hostStatusText(HWindow(), "Record deleted");
  // The neighbour is shown when it loads; otherwise the form clears to a new record and beeps.
  if (neighbour && ShowRecord(*neighbour)) return true;
  clearToNew();
  os::setFocus(item(def_.keyId));
  os::beep();
  return true;
}

bool MyWin::moveKeyedChildren(const PVData& stored, const PVData& saved, Failure& f) {
  const std::string& from = stored.get(def_.keyColumn);
  const std::string& to = saved.get(def_.keyColumn);
  // An unchanged key leaves child rows alone. Otherwise each child table's link column is moved
  // from the old key to the new one, and the first failure stops the loop, leaving the transaction
  // to the caller.
  if (from == to) return true;
  for (const auto& c : def_.keyedChildren) {
    // Table and column names cannot be bound as parameters, so each must pass Ident::valid before
    // it is spliced into the statement.
    if (!Ident::valid(c.table) || !Ident::valid(c.linkColumn)) {
      f.statement = c.table;
      f.message = "not a plain table or column name";
      return false;
    }
    if (!db_->run(Sql("UPDATE " + c.table + " SET " + c.linkColumn + " = ? WHERE " + c.linkColumn + " = ?")
                      .bind(to)
                      .bind(from),
                  f))
      return false;
  }
  return true;
}

bool MyWin::deleteKeyedChildren(const PVData& stored, Failure& f) {
  // Children are matched on the key of the row as it was stored, so a key typed over on the form
  // does not change which children are deleted.
  for (const auto& c : def_.keyedChildren) {
    if (!Ident::valid(c.table) || !Ident::valid(c.linkColumn)) {
      f.statement = c.table;
      f.message = "not a plain table or column name";
      return false;
    }
    if (!db_->run(Sql("DELETE FROM " + c.table + " WHERE " + c.linkColumn + " = ?")
                      .bind(stored.get(def_.keyColumn)),
                  f))
      return false;
  }
  return true;
}

// ---- validation ----------------------------------------------------------------------------------

bool MyWin::refuse(int id, const std::string& text, const std::string& caption, os::Icon icon) {
  // This always returns false, so callers can write return refuse(...) to stop validation with
  // focus on the field.
  os::messageBox(HWindow(), text, caption, os::Buttons::Ok, icon);
  if (os::Hwnd c = item(id)) os::setFocus(c);
  return false;
}

bool MyWin::required(int id, const std::string& label) {
  // The trimmed value is written back even when it is not empty.
  std::string v(trim(itemText(id)));
  setItemText(id, v);
  if (!v.empty()) return true;
  return refuse(id, label + " is Required", "Missing Data", os::Icon::Exclamation);
}

Sql MyWin::keyCondition() const {
  // The key is bound as trimmed text, matching what keyFieldLeft and keyRequired write back into
  // the field.
  return Sql(def_.keyColumn + " = ?").bind(std::string(trim(itemText(def_.keyId))));
}

std::optional<bool> MyWin::exists(const std::string& table, const std::string& column,
                                  const std::string& value) {
  // nullopt means there is no database, a name failed Ident::valid, or the query failed, and only
  // a query failure is shown. Otherwise the result is whether any row matched.
  if (!db_ || !Ident::valid(table) || !Ident::valid(column)) return std::nullopt;
  Failure f;
  std::unique_ptr<Statement> st = db_->prepare("SELECT RECNO FROM " + table + " WHERE " + column + " = ?", f);
  Value v(value);
  if (!st || !st->execute(std::span<const Value>(&v, 1), f)) {
    showSqlFailure(f);
    return std::nullopt;
  }
  return st->next();
}

std::optional<bool> MyWin::otherRowExists(const Sql& condition, bool excludeSelf) {
  Failure f;
  // The condition's text is spliced in and its parameters are copied. excludeSelf adds RECNO !=
  // current, so the record does not count as its own duplicate.
  std::string text = "SELECT * FROM " + table_ + " WHERE " + condition.text();
  std::vector<Value> params = condition.params();
  if (excludeSelf) {
    text += " AND RECNO != ?";
    params.emplace_back(whole(data_->RECNO));
  }
  std::unique_ptr<Statement> st;
  if (db_) st = db_->prepare(text, f);
  if (!st || !st->execute(params, f)) {
    // On failure the statement text itself is shown as the message.
    os::messageBox(HWindow(), text, "SQL Error");
    return std::nullopt;
  }
  return st->next();
}

bool MyWin::keyRequired() {
  std::string key(trim(itemText(def_.keyId)));
  setItemText(def_.keyId, key);
  if (!key.empty()) return true;
  if (def_.form == ValidationForm::Plain) return refuse(def_.keyId, "Reference Number is required.", "Note");
  return refuse(def_.keyId, def_.keyLabel + " is Required", "Missing Data", os::Icon::Exclamation);
}

bool MyWin::keyUnique() {
  // The plain form excludes the record itself only once it is stored; the labelled form always
  // compares RECNO (0 for a new record).
  const bool plain = def_.form == ValidationForm::Plain;
  auto dup = otherRowExists(keyCondition(), plain ? data_->stored() : true);
  // A failed query blocks the save just like a duplicate.
  if (!dup) return false;
  if (!*dup) return true;
  if (plain) return refuse(def_.keyId, "Duplicate Reference Number", "Duplication");
  return refuse(def_.keyId, def_.keyLabel + " Must Be Unique", "Duplication", os::Icon::Exclamation);
}

bool MyWin::validateKey() {
  return keyRequired() && keyUnique();
}

bool MyWin::numberField(int id, const std::string& label, int places) {
  std::string text(trim(itemText(id)));
  // An empty field is allowed and cleared.
  if (text.empty()) {
    setItemText(id, "");
    return true;
  }
  // A leading $ is accepted. With places 0 or more the value is rewritten rounded, so " $2.675 "
  // with places 2 becomes "2.68"; negative places keep the text as typed.
  auto d = Decimal::parse(text, true);
  if (!d) return refuse(id, label + " Must Be a Number", "Invalid Data", os::Icon::Exclamation);
  setItemText(id, places >= 0 ? d->format(places) : text);
  return true;
}

bool MyWin::numberColumn(int gridId, int column, const std::string& label, int places) {
  os::Hwnd grid = item(gridId);
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    std::string first(trim(os::gridCell(grid, r, 0)));
    // The entry row and lines marked d or D in their first cell are skipped, because store never
    // writes them.
    if (os::gridIsEntryRow(grid, r) || first == "d" || first == "D") continue;  // never stored
    std::string text(trim(os::gridCell(grid, r, column)));
    if (text.empty()) continue;
    auto d = Decimal::parse(text, true);
    // The first bad cell gets focus and becomes the current cell.
    if (!d) {
      os::messageBox(HWindow(), label + " Must Be a Number", "Invalid Data", os::Buttons::Ok,
                     os::Icon::Exclamation);
      os::setFocus(grid);
      os::gridSetCurrent(grid, r, column);
      return false;
    }
    if (places >= 0) os::gridSetCell(grid, r, column, d->format(places));
  }
  return true;
}

void MyWin::showSqlFailure(const Failure& f, const std::string& caption) {
  os::messageBox(HWindow(), f.text(), caption, os::Buttons::Ok, os::Icon::Exclamation);
}

// ---- child rows ----------------------------------------------------------------------------------

namespace {
bool plainNames(const ChildRows& c, Failure& failure) {
  std::string order = c.orderBy;
  // orderBy may end in " DESC", which is removed before the check, so it must be a name that
  // passes Ident::valid with at most that suffix.
  if (order.size() > 5 && order.compare(order.size() - 5, 5, " DESC") == 0) order.resize(order.size() - 5);
  bool ok = Ident::valid(c.table) && Ident::valid(c.linkColumn) && Ident::valid(order);
  for (const auto& col : c.columns) ok = ok && Ident::valid(col);
  if (!ok) {
    failure.statement = c.table;
    failure.message = "not a plain table or column name";
  }
  return ok;
}
}  // namespace

bool ChildRows::load(Database& db, os::Hwnd grid, const std::string& link, Failure& failure) const {
  failure.clear();
  // The grid is emptied first and always ends with an entry row, even when the names or the query
  // fail.
  os::gridClearRows(grid);
  bool ok = plainNames(*this, failure);
  if (ok) {
    std::string cols;
    for (const auto& c : columns) cols += (cols.empty() ? "" : ",") + c;
    std::unique_ptr<Statement> st = db.prepare(
        "SELECT " + cols + " FROM " + table + " WHERE " + linkColumn + " = ? ORDER BY " + orderBy, failure);
    Value v(link);
    ok = st && st->execute(std::span<const Value>(&v, 1), failure);
    while (ok && st->next()) {
      std::vector<std::string> cells;
      // Cells are right-trimmed, so padded text columns show without trailing blanks.
      for (int i = 0; i < st->columnCount(); ++i) cells.emplace_back(trimRight(st->text(i)));
      os::gridAppendRow(grid, std::move(cells));
    }
  }
  os::gridEnsureEntryRow(grid);
  return ok;
}

bool ChildRows::remove(Database& db, const std::string& link, Failure& failure) const {
  if (!plainNames(*this, failure)) return false;
  return db.run(Sql("DELETE FROM " + table + " WHERE " + linkColumn + " = ?").bind(link), failure);
}

bool ChildRows::store(Database& db, os::Hwnd grid, const std::string& link, Failure& failure) const {
  // Every stored line for this link is deleted and the grid is inserted again, so each save gives
  // every line a new RECNO.
  if (!remove(db, link, failure)) return false;
  std::string cols, marks;
  for (const auto& c : columns) {
    cols += c + ",";
    marks += "?,";
  }
  const std::string insert =
      "INSERT INTO " + table + " (" + linkColumn + "," + cols + "RECNO) VALUES (?," + marks + "?)";
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    if (os::gridIsEntryRow(grid, r)) continue;
    std::vector<std::string> cells = os::gridRow(grid, r);
    std::string first = cells.empty() ? std::string() : std::string(trim(cells[0]));
    // The entry row, lines marked d, D or NEW in their first cell, and lines whose cells are all
    // blank are not stored.
    if (first == "d" || first == "D" || first == "NEW") continue;
    bool blank = true;
    for (const auto& c : cells) blank = blank && trim(c).empty();
    if (blank) continue;
    long long recno = nextNumber(db, table, 1, 100, failure);
    if (recno < 1) return false;
    Sql sql(insert);
    sql.bind(link);
    for (size_t i = 0; i < columns.size(); ++i)
      sql.bind(i < cells.size() ? std::string(trim(cells[i])) : std::string());
    sql.bind(recno);
    if (!db.run(sql, failure)) return false;
  }
  return true;
}

}  // namespace q32
