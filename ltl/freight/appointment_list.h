// Bills whose consignee needs a delivery appointment ("App Needed"), and the setting of an
// appointment by the dispatcher: the estimated delivery date and time with the appointment 214
// status made "Ready", so that the EDI component sends the appointment message.
//
// A service: the database and plain values in, rows and failures out; never a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::freight {

// The appointment 214 status list as the entry screen shows it: 0 "Not Ready", 1 "Ready",
// 2 "Transfered".
const std::vector<std::string>& appointmentStatuses();

struct AppointmentFilter {
  std::string dateFrom, dateTo;  // pickup dates as MakeDate reads them; empty: no bound
  std::string terminal;          // delivering (destination) terminal; empty: every terminal
};

struct AppointmentRow {
  long long RECNO = 0;
  std::string BILLNUMBER, PICKUPDATE, CONNAME, CONCITY, DESTTERM, ESTDELDATE, ESTDELTIME;
  int ESTDELSTAT = 0;
  std::string statusText() const;
};

// Bills with "App Needed" checked, oldest pickup first, then by pro number. An unreadable date in
// the filter fails with the message "Invalid Date".
bool loadAppointments(q32::Database& db, const AppointmentFilter& filter, std::vector<AppointmentRow>& rows,
                      q32::Failure& failure);

// The entry screen's rules for an appointment: a time of four digits not above 2400 with a date
// given; then both present; then a time of 0000..2359. Empty when the appointment is good, else the
// message and its caption, and which field is at fault.
struct AppointmentCheck {
  bool ok = true;
  std::string text, caption;
  bool dateAtFault = false;
};
AppointmentCheck checkAppointment(std::string_view date, std::string_view time);

// Stores the appointment (date "MM/DD/YYYY", time HHMM) of the bill with this record number, makes
// its appointment status "Ready" and records the change in the bill's edit log under `user`, in one
// transaction. An appointment checkAppointment refuses fails with its text; a bill that is gone
// fails with "Freight Bill Not Found".
bool setAppointment(q32::Database& db, long long recno, std::string_view date, std::string_view time,
                    std::string_view user, q32::Failure& failure);

}  // namespace ltl::freight
