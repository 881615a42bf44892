/*
 * Moves one record between a dialog's controls, a PVData buffer and a database table. PVData keeps
 * a pointer to the caller's field list, which must outlive it, and holds one string per field in
 * the same order. fromScreen and toScreen translate each control kind to and from that text, and
 * set and load cut text to each field's limit. RecordSet builds its SQL from the table and column
 * names it validated at construction, binds every value, and keys each row by RECNO rounded to a
 * whole number.
 */
#include "q32015/record.h"

#include <cmath>
#include <cstdio>

#include "os/controls.h"
#include "os/dialog.h"

namespace q32 {
namespace {

// Returned by reference from get for unknown columns, so the reference stays valid after the call.
const std::string kEmpty;

// Cuts text to `limit` characters (UTF-8 sequences count as one); 0 is no limit.
std::string cutToLimit(std::string_view text, int limit) {
  if (limit <= 0) return std::string(text);
  size_t i = 0;
  int chars = 0;
  while (i < text.size() && chars < limit) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Counts lead bytes only, and a byte that is not a recognised lead counts as one character.
    // With limit 2, "aé..." keeps 'a' and the two bytes of é, three bytes in all.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i += len;
    ++chars;
  }
  // A lead byte near the end can claim more bytes than remain, which leaves i past the end; the
  // min keeps substr within the text.
  return std::string(text.substr(0, std::min(i, text.size())));
}

long long recnoValue(double recno) {
  // Rounds half away from zero, so a RECNO of 12.5 binds as 13 and 12.4 binds as 12.
  return std::llround(recno);
}

}  // namespace

std::string recnoText(double recno) {
  char buf[64];
  // Prints with no decimal point, rounding any fraction, so 42.0 shows as "42".
  std::snprintf(buf, sizeof buf, "%.0f", recno);
  return buf;
}

// ---- PVData ------------------------------------------------------------------------------------

PVData::PVData(const std::vector<Field>& fields) : fields_(&fields), values_(fields.size()) {}

const Field* PVData::field(std::string_view column) const {
  for (const auto& f : *fields_)
    if (f.column == column) return &f;
  return nullptr;
}

const Field* PVData::fieldById(int id) const {
  // Derived fields carry id 0, so a lookup by 0 returns nullptr rather than whichever derived
  // field comes first.
  if (id == 0) return nullptr;
  for (const auto& f : *fields_)
    if (f.id == id) return &f;
  return nullptr;
}

const std::string& PVData::get(std::string_view column) const {
  // values_ is indexed in step with the field list. If a column name repeats, the first field
  // wins, here and in set.
  for (size_t i = 0; i < fields_->size(); ++i)
    if ((*fields_)[i].column == column) return values_[i];
  return kEmpty;
}

bool PVData::set(std::string_view column, std::string_view value) {
  for (size_t i = 0; i < fields_->size(); ++i)
    if ((*fields_)[i].column == column) {
      values_[i] = cutToLimit(value, (*fields_)[i].limit);
      return true;
    }
  return false;
}

void PVData::clear() {
  for (auto& v : values_) v.clear();
  // RECNO 0 makes stored() false, which marks the buffer as a record not yet in the table.
  RECNO = 0;
}

void PVData::fromScreen(os::Hwnd dlg) {
  for (size_t i = 0; i < fields_->size(); ++i) {
    const Field& f = (*fields_)[i];
    // Derived fields, and fields whose control the dialog lacks, keep their previous values.
    if (f.kind == FieldKind::Derived || f.id == 0) continue;
    os::Hwnd c = os::findControl(dlg, f.id);
    if (!c) continue;
    switch (f.kind) {
      case FieldKind::Check:
        values_[i] = os::isChecked(c) ? "1" : "0";
        break;
      case FieldKind::ListIndex: {
        int sel = os::listSelection(c);
        // No selection is stored as "" rather than "-1".
        values_[i] = sel < 0 ? "" : std::to_string(sel);
        break;
      }
      case FieldKind::ListText: {
        int sel = os::listSelection(c);
        values_[i] = sel < 0 ? "" : os::listItem(c, sel);
        break;
      }
      default:
        values_[i] = cutToLimit(os::controlText(c), f.limit);
        break;
    }
  }
  std::string rec = os::controlText(os::findControl(dlg, kRecnoId));
  // A blank record number control means a new record, RECNO 0.
  RECNO = rec.empty() ? 0 : std::atof(rec.c_str());
}

void PVData::toScreen(os::Hwnd dlg) const {
  for (size_t i = 0; i < fields_->size(); ++i) {
    const Field& f = (*fields_)[i];
    if (f.kind == FieldKind::Derived || f.id == 0) continue;
    os::Hwnd c = os::findControl(dlg, f.id);
    if (!c) continue;
    switch (f.kind) {
      case FieldKind::Check:
        os::setChecked(c, values_[i] == "1");
        break;
      case FieldKind::ListIndex: {
        int sel = -1;
        if (!values_[i].empty()) sel = std::atoi(values_[i].c_str());
        // An empty value or a position outside the list clears the selection rather than choosing
        // an entry.
        if (sel < 0 || sel >= os::listCount(c)) sel = -1;
        os::listSelect(c, sel);
        break;
      }
      case FieldKind::ListText:
        os::listSelect(c, os::listFind(c, values_[i]));
        break;
      default:
        os::setControlText(c, values_[i]);
        break;
    }
  }
  // RECNO 0 or below is shown as a blank control, which fromScreen reads back as 0.
  os::setControlText(os::findControl(dlg, kRecnoId), RECNO > 0 ? recnoText(RECNO) : "");
}

// ---- RecordSet ---------------------------------------------------------------------------------

RecordSet::RecordSet(std::shared_ptr<Database> db, std::string_view table, const std::vector<Field>& fields,
                     bool numChange)
    : db_(std::move(db)), table_(table), fields_(&fields), numChange_(numChange) {
  // Table and column names go into SQL text unbound, so one bad name makes the whole set unusable
  // and every call then fails in usable.
  valid_ = Ident::valid(table_);
  for (const auto& f : fields)
    if (!Ident::valid(f.column)) valid_ = false;
}

// Values come out in field order, matching the column and '?' order that insert and update build.
// Date fields go through Value::date, so blank becomes NULL and unreadable text becomes an Invalid
// value.
std::vector<Value> RecordSet::values(const PVData& data) const {
  std::vector<Value> v;
  for (const auto& f : *fields_) {
    const std::string& text = data.get(f.column);
    if (f.kind == FieldKind::Date)
      v.push_back(Value::date(text));
    else
      v.push_back(Value(text));
  }
  return v;
}

namespace {
bool usable(const std::shared_ptr<Database>& db, bool valid, const std::string& table, Failure& failure) {
  // Clearing first lets callers tell "no row" (false with failure empty) apart from an error.
  failure.clear();
  if (!valid) {
    failure.statement = table;
    failure.message = "not a plain table or column name";
    return false;
  }
  if (!db) {
    failure.statement = table;
    failure.message = "no database";
    return false;
  }
  return true;
}
}  // namespace

bool RecordSet::load(double recno, PVData& data, Failure& failure) const {
  if (!usable(db_, valid_, table_, failure)) return false;
  std::string cols;
  for (const auto& f : *fields_) cols += f.column + ",";
  cols += "RECNO";
  std::unique_ptr<Statement> st =
      db_->prepare("SELECT " + cols + " FROM " + table_ + " WHERE RECNO = ?", failure);
  if (!st) return false;
  Value key(recnoValue(recno));
  if (!st->execute(std::span<const Value>(&key, 1), failure)) return false;
  if (!st->next()) return false;
  // Clearing before the copy resets RECNO and drops every value the previous record left.
  data.clear();
  for (size_t i = 0; i < fields_->size(); ++i) data.set((*fields_)[i].column, st->text(static_cast<int>(i)));
  data.RECNO = std::atof(std::string(st->text(static_cast<int>(fields_->size()))).c_str());
  return true;
}

bool RecordSet::insert(const PVData& data, Failure& failure) const {
  if (!usable(db_, valid_, table_, failure)) return false;
  std::string cols, marks;
  for (const auto& f : *fields_) {
    cols += f.column + ",";
    marks += "?,";
  }
  Sql sql;
  if (numChange_) {
    // The trailing commas of cols and marks lead into the fixed columns: fields REFERENCE and
    // DESCRIPT give "(REFERENCE,DESCRIPT,NUMCHANGE,RECNO) VALUES (?,?,0,?)".
    sql = Sql("INSERT INTO " + table_ + " (" + cols + "NUMCHANGE,RECNO) VALUES (" + marks + "0,?)");
  } else {
    sql = Sql("INSERT INTO " + table_ + " (" + cols + "RECNO) VALUES (" + marks + "?)");
  }
  for (auto& v : values(data)) sql.bind(std::move(v));
  // Bound last, to match the final '?' in both statement forms.
  sql.bind(recnoValue(data.RECNO));
  return db_->run(sql, failure);
}

bool RecordSet::update(const PVData& data, Failure& failure) const {
  if (!usable(db_, valid_, table_, failure)) return false;
  std::string sets;
  for (const auto& f : *fields_) sets += (sets.empty() ? "" : ",") + f.column + " = ?";
  // COALESCE lets a row whose NUMCHANGE is NULL count from 0, so it ends at 1.
  if (numChange_) sets += (sets.empty() ? "" : ",") + std::string("NUMCHANGE = COALESCE(NUMCHANGE,0) + 1");
  Sql sql("UPDATE " + table_ + " SET " + sets + " WHERE RECNO = ?");
  for (auto& v : values(data)) sql.bind(std::move(v));
  sql.bind(recnoValue(data.RECNO));
  long long changed = 0;
  if (!db_->run(sql, failure, &changed)) return false;
  // If zero rows changed, the result is false even though run succeeded.
  return changed > 0;
}

bool RecordSet::remove(double recno, Failure& failure) const {
  if (!usable(db_, valid_, table_, failure)) return false;
  // Unlike update, the row count is not requested, so the result is the outcome of run alone.
  return db_->run(Sql("DELETE FROM " + table_ + " WHERE RECNO = ?").bind(recnoValue(recno)), failure);
}

std::optional<double> RecordSet::find(const Sql& condition, Failure& failure) const {
  if (!usable(db_, valid_, table_, failure)) return std::nullopt;
  std::unique_ptr<Statement> st =
      db_->prepare("SELECT RECNO FROM " + table_ + " WHERE " + condition.text() + " ORDER BY RECNO", failure);
  if (!st) return std::nullopt;
  if (!st->execute(condition.params(), failure)) return std::nullopt;
  if (!st->next()) return std::nullopt;
  return std::atof(std::string(st->text(0)).c_str());
}

}  // namespace q32
