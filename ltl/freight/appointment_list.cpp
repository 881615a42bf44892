/*
 * Reads the bills flagged as needing a delivery appointment and writes an appointment onto one of
 * them. loadAppointments builds a parameterised query from the filter and turns each result row
 * into an AppointmentRow of trimmed text. checkAppointment applies the field rules in a fixed
 * order and names the field at fault. setAppointment runs that same check before handing the
 * update to changeListedBill, so a refused appointment never reaches the database.
 */
#include "ltl/freight/appointment_list.h"

#include <cstdlib>

#include "ltl/freight/bill_list.h"
#include "ltl/freight/delivery_rules.h"
#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

}  // namespace

// statusText indexes this list by the stored ESTDELSTAT code, so the order of these strings must
// match the codes kept in the table.
const std::vector<std::string>& appointmentStatuses() {
  static const std::vector<std::string> s = {"Not Ready", "Ready", "Transfered"};
  return s;
}

std::string AppointmentRow::statusText() const {
  const auto& s = appointmentStatuses();
  // A code outside the list, such as -1 or 3, shows as empty text instead of reading past the
  // vector.
  return ESTDELSTAT >= 0 && ESTDELSTAT < static_cast<int>(s.size()) ? s[ESTDELSTAT] : "";
}

bool loadAppointments(q32::Database& db, const AppointmentFilter& filter, std::vector<AppointmentRow>& rows,
                      q32::Failure& failure) {
  rows.clear();
  std::string text =
      "SELECT RECNO,BILLNUMBER,PICKUPDATE,CONNAME,CONCITY,DESTTERM,ESTDELDATE,ESTDELTIME,ESTDELSTAT "
      "FROM VXRLTL81 WHERE REQAPP = '1'";
  std::vector<q32::Value> values;
  // When addPickupRange refuses, the function returns before any statement is prepared, leaving
  // rows empty.
  if (!addPickupRange(text, values, filter.dateFrom, filter.dateTo, failure)) return false;
  // A blank or all-space terminal adds no condition, so every destination terminal is listed; a
  // given terminal is bound as a value, not spliced into the text.
  if (const std::string term = trimmed(filter.terminal); !term.empty()) {
    text += " AND DESTTERM = ?";
    values.push_back(q32::Value(term));
  }
  text += " ORDER BY PICKUPDATE,BILLNUMBER";
  auto st = db.prepare(text, failure);
  if (!st || !st->execute(values, failure)) return false;
  while (st->next()) {
    AppointmentRow r;
    // RECNO arrives as text, goes through a floating-point parse and is truncated to the integer
    // record number.
    r.RECNO = static_cast<long long>(std::atof(std::string(st->text(0)).c_str()));
    r.BILLNUMBER = trimmed(st->text(1));
    r.PICKUPDATE = trimmed(st->text(2));
    r.CONNAME = trimmed(st->text(3));
    r.CONCITY = trimmed(st->text(4));
    r.DESTTERM = trimmed(st->text(5));
    r.ESTDELDATE = trimmed(st->text(6));
    r.ESTDELTIME = trimmed(st->text(7));
    // A status that does not parse becomes 0, which statusText shows as "Not Ready".
    r.ESTDELSTAT = std::atoi(std::string(st->text(8)).c_str());
    rows.push_back(std::move(r));
  }
  return true;
}

AppointmentCheck checkAppointment(std::string_view date, std::string_view time) {
  const std::string d = trimmed(date), t = trimmed(time);
  const bool dateGiven = !d.empty() && q32::makeDate(d).has_value();
  // A given time is checked first, and the date is blamed only when it is the bad part: an empty
  // date with time "0930" fails here with dateAtFault true.
  if (!t.empty() && (!isAppointmentTime(t) || !dateGiven))
    return {false, "Invalid Appointment Date or Time\r\nFormat needs to be MM/DD/YYYY : HHMM",
            "Invalid EDI Data", !dateGiven};
  // With no time given, an empty date is reported as missing first, and only then an empty time.
  if (d.empty()) return {false, "Ready to Transfer 214 Appointment\nA Valid Date", "Missing Data", true};
  if (!dateGiven)
    return {false, "Invalid Appointment Date or Time\r\nFormat needs to be MM/DD/YYYY : HHMM",
            "Invalid EDI Data", true};
  if (t.empty()) return {false, "Ready to Transfer 214 Appointment\nA Valid Time", "Missing Data", false};
  // "2400" passes the field's own test but not the one the status "Ready" needs at save.
  if (!isValidDeliveryTime(t)) return {false, kInvalidTimeText, kInvalidTimeCaption, false};
  // The default AppointmentCheck: ok true, with empty text and caption.
  return {};
}

bool setAppointment(q32::Database& db, long long recno, std::string_view date, std::string_view time,
                    std::string_view user, q32::Failure& failure) {
  // The check is repeated here, so an appointment is refused with the same message whether or not
  // the caller checked first.
  const AppointmentCheck check = checkAppointment(date, time);
  if (!check.ok) {
    failure.message = check.text;
    return false;
  }
  // The check passed, so the date parsed; it is bound in month/day/year form.
  const std::string mdy = q32::makeDate(trimmed(date))->mdy();
  // The lambda ignores its string argument and reports its error through the Failure it is handed.
  return changeListedBill(
      db, recno, user,
      [&](const std::string&, q32::Failure& f) {
        // ESTDELSTAT '1' is the index of "Ready" in appointmentStatuses.
        return db.run(
            q32::Sql("UPDATE VXRLTL81 SET ESTDELDATE = ?, ESTDELTIME = ?, ESTDELSTAT = '1' WHERE RECNO = ?")
                .bindDate(mdy)
                .bind(trimmed(time))
                .bind(recno),
            f);
      },
      failure);
}

}  // namespace ltl::freight
