/*
 * Reads and writes freight bill headers through one column table built from
 * LTL_FREIGHT_BILL_COLUMNS. That table supplies the SELECT and INSERT column list, the UPDATE SET
 * clause, the bound values and the name-based get and set, so all of them follow the same order.
 * Each column's kind picks its handling: RECNO is parsed as a number and bound as one, date
 * columns are bound as dates, and text is kept as read, without trailing blanks. Loads and updates
 * take a BillTables, so the same code serves the live and history header tables; InsertBill always
 * writes VXRLTL81.
 */
#include "ltl/freight/bill.h"

#include <cmath>
#include <cstdlib>

#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

std::string recnoText(long long recno) {
  return std::to_string(recno);
}

// Reads the header columns of the current row, in billColumns() order.
void readBill(const q32::Statement& st, FreightBill& bill) {
  const auto& cols = billColumns();
  for (size_t i = 0; i < cols.size(); ++i) {
    std::string_view v = q32::trimRight(st.text(static_cast<int>(i)));
    if (cols[i].kind == ColumnKind::Recno)
      bill.RECNO = recnoOf(v);
    else
      bill.*cols[i].text = std::string(v);
  }
}

bool loadWhere(q32::Database& db, const q32::Sql& sql, std::string_view what, FreightBill& bill,
               q32::Failure& failure) {
  failure.clear();
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  // No row is a failure, not an empty bill: "Freight Bill 1234 Not Found" by pro number, or
  // "Freight Bill record 5 Not Found" by record.
  if (!st->next()) {
    failure.statement = sql.text();
    failure.message = "Freight Bill " + std::string(what) + " Not Found";
    return false;
  }
  readBill(*st, bill);
  return true;
}

q32::Value valueOf(const FreightBill& bill, const BillColumn& c) {
  switch (c.kind) {
    case ColumnKind::Recno:
      return q32::Value(bill.RECNO);
    case ColumnKind::Date:
      return q32::Value::date(bill.*c.text);
    case ColumnKind::Text:
      break;
  }
  return q32::Value(bill.*c.text);
}

}  // namespace

const std::vector<BillColumn>& billColumns() {
  // The RECNO entry has a null member pointer, so every user of this table checks the kind before
  // dereferencing text.
  static const std::vector<BillColumn> cols = [] {
    std::vector<BillColumn> v;
#define LTL_FB_COLUMN_Text(name) v.push_back({#name, ColumnKind::Text, &FreightBill::name});
#define LTL_FB_COLUMN_Date(name) v.push_back({#name, ColumnKind::Date, &FreightBill::name});
#define LTL_FB_COLUMN_Recno(name) v.push_back({#name, ColumnKind::Recno, nullptr});
#define LTL_FB_COLUMN(name, kind) LTL_FB_COLUMN_##kind(name)
    LTL_FREIGHT_BILL_COLUMNS(LTL_FB_COLUMN)
#undef LTL_FB_COLUMN
#undef LTL_FB_COLUMN_Recno
#undef LTL_FB_COLUMN_Date
#undef LTL_FB_COLUMN_Text
    return v;
  }();
  return cols;
}

const std::string& billColumnList() {
  static const std::string list = [] {
    std::string s;
    for (const auto& c : billColumns()) {
      if (!s.empty()) s += ',';
      s += c.name;
    }
    return s;
  }();
  return list;
}

std::optional<std::string> FreightBill::get(std::string_view column) const {
  for (const auto& c : billColumns()) {
    if (!q32::equalsNoCase(c.name, column)) continue;
    // RECNO is given as plain digits, e.g. "12", and 0 when unset.
    if (c.kind == ColumnKind::Recno) return recnoText(RECNO);
    return this->*c.text;
  }
  return std::nullopt;
}

bool FreightBill::set(std::string_view column, std::string_view value) {
  for (const auto& c : billColumns()) {
    if (!q32::equalsNoCase(c.name, column)) continue;
    if (c.kind != ColumnKind::Recno) {
      this->*c.text = std::string(value);
      return true;
    }
    std::string_view v = q32::trim(value);
    // A blank RECNO resets it to 0 ("not stored"). Text that is not a positive whole number is
    // refused and RECNO stays as it was.
    if (v.empty()) {
      RECNO = 0;
      return true;
    }
    long long n = recnoOf(v);
    if (n <= 0) return false;
    RECNO = n;
    return true;
  }
  return false;
}

long long recnoOf(std::string_view text) {
  std::string s(q32::trim(text));
  if (s.empty()) return 0;
  char* end = nullptr;
  // "12" and "12.0" give 12. "12.5", "-3", "12x", "" and values over 9e15 give 0, which callers
  // treat as no record. The cap keeps every accepted value a whole number that a double holds
  // exactly.
  double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || !std::isfinite(d) || d != std::floor(d) || d < 0 || d > 9e15)
    return 0;
  return static_cast<long long>(d);
}

bool isStoredGridRow(std::string_view firstCell) {
  std::string_view c = q32::trim(firstCell);
  // Trimmed first, so " NEW " is not stored either.
  return c != "NEW" && c != "d" && c != "D";
}

bool isSummaryLine(std::string_view descript) {
  std::string_view d = q32::trim(descript);
  // Only a whole, trimmed description that is exactly one of these matches; "Sub Total 2" is an
  // ordinary line.
  for (std::string_view s : {kSubTotal, kDiscount, kFuelSurcharge, kMinimumAdjustment, kMaximumAdjustment,
                             kDeficitWeight, kInvoiceTotal})
    if (d == s) return true;
  return false;
}

bool LoadBill(q32::Database& db, std::string_view pro, FreightBill& bill, q32::Failure& failure,
              const BillTables& tables) {
  // ORDER BY RECNO makes the earliest stored header the one returned when a pro number occurs more
  // than once.
  q32::Sql sql("SELECT " + billColumnList() + " FROM " + q32::Ident(tables.header).str() +
               " WHERE BILLNUMBER = ? ORDER BY RECNO");
  sql.bind(std::string(q32::trim(pro)));
  return loadWhere(db, sql, q32::trim(pro), bill, failure);
}

bool LoadBillByRecno(q32::Database& db, long long recno, FreightBill& bill, q32::Failure& failure,
                     const BillTables& tables) {
  q32::Sql sql("SELECT " + billColumnList() + " FROM " + q32::Ident(tables.header).str() +
               " WHERE RECNO = ?");
  sql.bind(recno);
  return loadWhere(db, sql, "record " + recnoText(recno), bill, failure);
}

bool InsertBill(q32::Database& db, FreightBill& bill, q32::Failure& failure) {
  failure.clear();
  long long recno = bill.RECNO;
  if (recno <= 0) {
    // A result below 1 is taken as the numbering service's failure, and nothing is inserted.
    recno = q32::nextNumber(db, "VXRLTL81", 1, 100, failure);
    if (recno < 1) return false;
  }
  std::string marks;
  // One placeholder per column, e.g. "?,?,?" for three columns, in billColumnList() order.
  for (size_t i = 0; i < billColumns().size(); ++i) marks += i ? ",?" : "?";
  q32::Sql sql("INSERT INTO VXRLTL81 (" + billColumnList() + ") VALUES (" + marks + ")");
  // The copy carries the new RECNO into the insert, so the caller's bill gets it only after the
  // row is stored.
  FreightBill stored = bill;
  stored.RECNO = recno;
  for (const auto& c : billColumns()) sql.bind(valueOf(stored, c));
  if (!db.run(sql, failure)) return false;
  bill.RECNO = recno;
  return true;
}

bool UpdateBill(q32::Database& db, const FreightBill& bill, q32::Failure& failure, const BillTables& tables) {
  failure.clear();
  std::string set;
  q32::Sql sql;
  std::vector<q32::Value> values;
  for (const auto& c : billColumns()) {
    // RECNO stays out of SET and is bound last, for the WHERE clause.
    if (c.kind == ColumnKind::Recno) continue;
    if (!set.empty()) set += ',';
    set.append(c.name).append(" = ?");
    values.push_back(valueOf(bill, c));
  }
  sql = q32::Sql("UPDATE " + q32::Ident(tables.header).str() + " SET " + set + " WHERE RECNO = ?");
  for (auto& v : values) sql.bind(std::move(v));
  sql.bind(bill.RECNO);
  long long changed = 0;
  if (!db.run(sql, failure, &changed)) return false;
  // An update that matched no row is reported as not found, even though the statement itself
  // succeeded.
  if (changed == 0) {
    failure.statement = sql.text();
    failure.message = "Freight Bill record " + recnoText(bill.RECNO) + " Not Found";
    return false;
  }
  return true;
}

}  // namespace ltl::freight
