/*
 * Builds a record screen whose key must be a reference in another table and whose lines live in a
 * grid. The constructor registers the lines table as a keyed child of the screen definition.
 * setupScreen can open the screen on one owner's record, and validateKey checks the key against
 * the owner table before the base uniqueness check. storeChildren and afterShow save and load the
 * grid through spec_.lines, keyed by the record's key column. showOwnerName refreshes the
 * read-only name field when the key is set or left, and a Delete key in the grid removes a line
 * and marks the screen changed.
 */
#include "ltl/framework/lined_file.h"

#include "ltl/host/state.h"
#include "os/controls.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {

namespace {
// The lines name their record by its key: they move and go with it.
q32::RecordScreenDef withLines(q32::RecordScreenDef def, const LinedFileSpec& spec) {
  def.keyedChildren.push_back({spec.lines.table, spec.lines.linkColumn});
  return def;
}
}  // namespace

// The base class is built before spec_, so withLines still reads the intact spec before it is
// moved into spec_.
LinedFileDlg::LinedFileDlg(os::Hwnd parent, const os::DialogTemplate& t, q32::RecordScreenDef def,
                           LinedFileSpec spec, std::unique_ptr<q32::PVData> data)
    : MyWin(parent, t, withLines(std::move(def), spec), std::move(data)), spec_(std::move(spec)) {}

void LinedFileDlg::setupScreen() {
  // The name field only ever shows the owner's NAME that showOwnerName fills in, so the user
  // cannot type into it.
  if (spec_.nameId) os::setReadOnly(item(spec_.nameId), true);
  // Opened for one owner (the keyed launchers): show its record, or start one for it.
  std::string preset(q32::trim(state().referencePreset.view()));
  // With no preset or no database, the screen opens empty as usual.
  if (preset.empty() || !database()) return;
  setItemText(definition().keyId, preset);
  q32::RecordSet rs(database(), table(), definition().fields);
  q32::Failure f;
  // When no row matches, the key field still holds the preset, so a new record starts for that
  // owner.
  if (auto r = rs.find(q32::Sql(definition().keyColumn + " = ?").bind(preset), f)) ShowRecord(*r);
  showOwnerName();
}

bool LinedFileDlg::validateKey() {
  // Any false here stops the save: a required key that is missing, a failed lookup, or an owner
  // that does not exist.
  if (!keyRequired()) return false;
  auto found = exists(spec_.ownerTable, "REFERENCE", itemText(definition().keyId));
  // An empty result fails without a message; false shows spec_.invalidText on the key field.
  if (!found) return false;
  if (!*found) return refuse(definition().keyId, spec_.invalidText, "Invalid Data", os::Icon::Exclamation);
  return keyUnique();
}

bool LinedFileDlg::storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) {
  // The lines are stored under the key value held in the record data, not under the text currently
  // in the key field.
  return spec_.lines.store(db, item(spec_.gridId), data.get(definition().keyColumn), failure);
}

void LinedFileDlg::afterShow() {
  os::Hwnd grid = item(spec_.gridId);
  if (!grid) return;
  showOwnerName();
  // An unstored record gets an empty grid with only its entry row, so lines of the record shown
  // before do not stay on screen.
  if (!data().stored() || !database()) {
    os::gridClearRows(grid);
    os::gridEnsureEntryRow(grid);
    return;
  }
  q32::Failure f;
  if (!spec_.lines.load(*database(), grid, data().get(definition().keyColumn), f)) showSqlFailure(f);
}

void LinedFileDlg::showOwnerName() {
  if (!spec_.nameId) return;
  std::string key(q32::trim(itemText(definition().keyId)));
  std::string name;
  if (!key.empty() && database())
    name = q32::getField(*database(), spec_.ownerTable, "REFERENCE", key, "NAME").value_or("");
  setItemText(spec_.nameId, q32::trim(name));
}

bool LinedFileDlg::fieldLeft(int id) {
  // Leaving a field is never refused; only leaving the key refreshes the owner's name.
  if (id == definition().keyId) showOwnerName();
  return true;
}

std::intptr_t LinedFileDlg::screenMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) {
  if (msg != os::msg::GridKey) return 0;
  // For GridKey messages, lParam carries the grid event; other messages return 0 untouched.
  auto* e = reinterpret_cast<os::GridEvent*>(lParam);
  // Delete takes a line off the grid; nothing is stored until Accept.
  if (e->id == spec_.gridId && e->key == os::Key::Delete && e->row >= 0 &&
      !os::gridIsEntryRow(e->grid, e->row)) {
    // The entry row and negative rows are never deleted; the deletion reaches the database only
    // through storeChildren's replace-all at save.
    os::gridDeleteRow(e->grid, e->row);
    markChanged();
    return 1;
  }
  return 0;
}

}  // namespace ltl
