/*
 * Finds the bills in VXRLTL81 that carry review marks and clears marks on them. auditMarks() is
 * the single ordered list of mark columns and labels. The same index selects the filter's column,
 * positions the mark flags in each AuditRow, and picks the column that clearAuditMark resets. The
 * SQL is assembled only from that fixed list, while the dates go in as bound values.
 */
#include "ltl/freight/audit_list.h"

#include <string>

#include "ltl/freight/bill_list.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// With every mark in the list: "(FBAUDIT = '1' OR FBRATE = '1' OR ... OR FBHOLD = '1')".
std::string anyMarkClause() {
  std::string s;
  for (const auto& m : auditMarks()) s += std::string(s.empty() ? "" : " OR ") + m.column + " = '1'";
  return "(" + s + ")";
}

}  // namespace

const std::vector<AuditMark>& auditMarks() {
  static const std::vector<AuditMark> marks = {{"FBAUDIT", "Audit Requested"},
                                               {"FBRATE", "Rate Audit"},
                                               {"FBQUOTE", "Quote Rated"},
                                               {"FBREQ", "Credit Check Requested"},
                                               {"FBOVER", "Customer Over Credit Limit"},
                                               {"FBHOLD", "Print Hold Freight"}};
  return marks;
}

std::string AuditRow::marksText() const {
  std::string s;
  // Both sizes bound the loop, so a shorter flag vector gives fewer labels. For example, flags
  // 1,0,0,0,1,0 give "Audit Requested, Customer Over Credit Limit".
  for (std::size_t i = 0; i < marks.size() && i < auditMarks().size(); ++i)
    if (marks[i]) s += std::string(s.empty() ? "" : ", ") + auditMarks()[i].label;
  return s;
}

bool loadAuditList(q32::Database& db, const AuditFilter& filter, std::vector<AuditRow>& rows,
                   q32::Failure& failure) {
  rows.clear();
  const auto& marks = auditMarks();
  std::string text = "SELECT RECNO,BILLNUMBER,PICKUPDATE,BILLTO,BILLNAME,ORGTERM,DESTTERM,INVAMT";
  for (const auto& m : marks) text += std::string(",") + m.column;
  text += " FROM VXRLTL81 WHERE ";
  // The mark's column comes from the fixed list, never from the caller's text.
  if (filter.mark >= 0 && filter.mark < static_cast<int>(marks.size()))
    text += std::string(marks[filter.mark].column) + " = '1'";
  else
    text += anyMarkClause();
  std::vector<q32::Value> values;
  // Appends the pickup bounds with their values; a refused date ends the load with the failure
  // already filled.
  if (!addPickupRange(text, values, filter.pickupFrom, filter.pickupTo, failure)) return false;
  text += " ORDER BY PICKUPDATE,BILLNUMBER";
  auto st = db.prepare(text, failure);
  if (!st || !st->execute(values, failure)) return false;
  while (st->next()) {
    AuditRow r;
    // Read through a double so that a RECNO returned as "12.0" still gives 12.
    r.RECNO = static_cast<long long>(std::atof(std::string(st->text(0)).c_str()));
    r.BILLNUMBER = trimmed(st->text(1));
    r.PICKUPDATE = trimmed(st->text(2));
    r.BILLTO = trimmed(st->text(3));
    r.BILLNAME = trimmed(st->text(4));
    r.ORGTERM = trimmed(st->text(5));
    r.DESTTERM = trimmed(st->text(6));
    r.INVAMT = trimmed(st->text(7));
    // Mark flags start at column 8, right after the eight fixed columns, in auditMarks() order.
    for (std::size_t i = 0; i < marks.size(); ++i) r.marks.push_back(trimmed(st->text(8 + int(i))) == "1");
    rows.push_back(std::move(r));
  }
  return true;
}

bool clearAuditMark(q32::Database& db, long long recno, int mark, std::string_view user,
                    q32::Failure& failure, bool mayClearCreditLimit) {
  const auto& marks = auditMarks();
  // An index past the list is treated as -1, which clears every mark.
  if (mark >= static_cast<int>(marks.size())) mark = -1;
  std::string set;
  for (int i = 0; i < static_cast<int>(marks.size()); ++i)
    if ((mark < 0 && (mayClearCreditLimit || i != kOverCreditLimitMark)) || i == mark)
      set += std::string(set.empty() ? "" : ",") + marks[i].column + " = '0'";
  // changeListedBill runs the update together with the edit-log entry; the lambda ignores the text
  // argument it is given.
  return changeListedBill(
      db, recno, user,
      [&](const std::string&, q32::Failure& f) {
        return db.run(q32::Sql("UPDATE VXRLTL81 SET " + set + " WHERE RECNO = ?").bind(recno), f);
      },
      failure);
}

}  // namespace ltl::freight
