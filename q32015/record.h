// Record buffers bound to a screen's controls, and the result set that stores them.
//
// A screen declares its fields once: the column, the control that shows it, the input limit and
// the label its messages use. The buffer (PVData) holds one text per field and RECNO as a double;
// it is copied from and to the controls by identifier, and stored, read and found through a
// RecordSet on the screen's table. Values reach SQL only as bound parameters; table and column
// names are checked identifiers.
//
//   static const std::vector<q32::Field> fields = {
//       {"REFERENCE", 401, 5, "Reference"},
//       {"DESCRIPT", 332, 40, "Description"},
//   };
//   PVvxrltl24Data data(fields);            // class PVvxrltl24Data : public q32::PVData
//   data.fromScreen(dlg);
//   q32::RecordSet rs(db, "VXRLTL24", fields);
//   rs.insert(data, failure);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"
#include "q32015/db.h"
#include "q32015/quote.h"

namespace q32 {

enum class FieldKind {
  Text,       // an edit; stored as its text
  Date,       // an edit holding "MM/DD/YYYY"; a DATE column
  Check,      // a check box; "1" or "0"
  ListIndex,  // a drop-down list; the chosen entry's position "%i" ("" when none is chosen)
  ListText,   // a drop-down list; the chosen entry's text
  Derived,    // no control of its own: the screen sets it before storing and shows it after loading
};

struct Field {
  std::string column;
  int id = 0;  // control identifier; 0 for derived fields
  int limit = 0;
  std::string label;
  FieldKind kind = FieldKind::Text;
};

// The record number control of every screen.
inline constexpr int kRecnoId = 171;

class PVData {
 public:
  explicit PVData(const std::vector<Field>& fields);
  virtual ~PVData() = default;

  const std::vector<Field>& fields() const { return *fields_; }
  const Field* field(std::string_view column) const;
  const Field* fieldById(int id) const;

  // The value of a column ("" when the column is not a field).
  const std::string& get(std::string_view column) const;
  // Sets a column's value, cut to its limit; false when the column is not a field.
  bool set(std::string_view column, std::string_view value);

  double RECNO = 0;
  bool stored() const { return RECNO > 0; }

  // Empties every field and RECNO.
  void clear();
  // From the controls of the dialog into the buffer, and back. Derived fields are left alone.
  // toScreen is a program setting: it does not mark the screen changed.
  void fromScreen(os::Hwnd dlg);
  void toScreen(os::Hwnd dlg) const;

 private:
  const std::vector<Field>* fields_;
  std::vector<std::string> values_;
};

// "%.0f" of a record number, as screens show it in control 171 and position on it.
std::string recnoText(double recno);

// Rows of one table, read and written by record number.
class RecordSet {
 public:
  // Null-safe: a set without a database fails every call with "no database".
  RecordSet(std::shared_ptr<Database> db, std::string_view table, const std::vector<Field>& fields,
            bool numChange = false);

  Database* database() const { return db_.get(); }
  const std::string& table() const { return table_; }

  // Reads the row with this RECNO into data; false (failure empty) when there is none.
  bool load(double recno, PVData& data, Failure& failure) const;
  // Inserts data as a new row with data.RECNO (taken by the caller).
  bool insert(const PVData& data, Failure& failure) const;
  // Updates the row data.RECNO; NUMCHANGE goes up by one where the table keeps it. False (failure
  // empty) when the row is gone.
  bool update(const PVData& data, Failure& failure) const;
  bool remove(double recno, Failure& failure) const;
  // The RECNO of the first row (lowest RECNO) that meets the condition, a statement fragment
  // with '?' for its bound values, e.g. Sql("REFERENCE = ?").bind(ref). nullopt when none.
  std::optional<double> find(const Sql& condition, Failure& failure) const;

 private:
  std::vector<Value> values(const PVData& data) const;
  std::shared_ptr<Database> db_;
  std::string table_;
  const std::vector<Field>* fields_;
  bool numChange_;
  bool valid_ = true;
};

}  // namespace q32
