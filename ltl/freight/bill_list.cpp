/*
 * Builds the pickup-date part of a bill-list filter, and applies one change to a listed bill
 * together with its edit-log entry. addPickupRange checks each typed bound through typedDate
 * before it appends a placeholder clause and its value, so the text and the values stay paired.
 * changeListedBill turns the record number into the bill's pro number, passes it to the caller's
 * change, logs the edit, and commits only after both have succeeded.
 */
#include "ltl/freight/bill_list.h"

#include <optional>

#include "ltl/freight/bill_record.h"
#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

// A typed date as "MM/DD/YYYY"; "" when blank; nullopt when it is no date.
std::optional<std::string> typedDate(const std::string& typed) {
  // Trimming first makes an all-blank field count as no bound rather than as a bad date.
  const std::string t(q32::trim(typed));
  if (t.empty()) return std::string();
  auto d = q32::makeDate(t);
  if (!d) return std::nullopt;
  return d->mdy();
}

}  // namespace

bool addPickupRange(std::string& text, std::vector<q32::Value>& values, const std::string& from,
                    const std::string& to, q32::Failure& failure) {
  // Both bounds are checked before anything is appended, so a bad "to" leaves text and values
  // untouched even when "from" is a good date.
  auto f = typedDate(from), t = typedDate(to);
  if (!f || !t) {
    failure.message = "Invalid Date";
    return false;
  }
  // Each clause adds exactly one '?' and one value, in the same order, so the placeholders and the
  // values stay paired.
  if (!f->empty()) {
    text += " AND PICKUPDATE >= ?";
    values.push_back(q32::Value::date(*f));
  }
  if (!t->empty()) {
    text += " AND PICKUPDATE <= ?";
    values.push_back(q32::Value::date(*t));
  }
  return true;
}

bool changeListedBill(q32::Database& db, long long recno, std::string_view user,
                      const std::function<bool(const std::string& pro, q32::Failure&)>& change,
                      q32::Failure& failure) {
  q32::Transaction t(db);
  if (!t.ok()) {
    failure = t.failure();
    return false;
  }
  std::string pro;
  {
    auto st = db.prepare("SELECT BILLNUMBER FROM VXRLTL81 WHERE RECNO = ?", failure);
    if (!st || !st->execute(std::vector<q32::Value>{q32::Value(recno)}, failure)) return false;
    if (!st->next()) {
      failure.message = "Freight Bill Not Found";
      return false;
    }
    // The pro number is trimmed, so change and LogEdit get it without the column's padding.
    pro = std::string(q32::trim(st->text(0)));
  }
  if (!change(pro, failure)) return false;
  if (!LogEdit(db, pro, false, user, failure)) return false;
  // The commit comes only after the change and its log entry have both succeeded, so they are
  // stored together.
  if (!t.commit()) {
    failure = t.failure();
    return false;
  }
  return true;
}

}  // namespace ltl::freight
