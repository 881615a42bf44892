// The estimated delivery date of a freight bill: from the pickup date, the origin zip's service
// time, the terminal-to-terminal transit time and the destination zip's service time, each counted
// in working days (Monday to Friday, not a non-service day of VXRLTL97), with the date moved on to a
// weekday the zip rows and terminals serve.
//
// A service: a database and the bill's values in, the date out; no window, nothing written.
//
//   duedate::DeliveryRequest r{.pickupDate = "03/07/2025", .orgTerm = "CLE", .destTerm = "DAY",
//                              .shipZip = "44101", .shipCity = "CLEVELAND", .shipState = "OH", ...};
//   duedate::DeliveryEstimate e = duedate::estimateDelivery(db, r);
//   if (e.date) bill.set("ESTDELDATE", e.text());   // "03122025"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "q32015/dates.h"
#include "q32015/db.h"

namespace ltl::duedate {

// The bill's values the estimate reads.
struct DeliveryRequest {
  std::string pickupDate;  // "MM/DD/YYYY" as the bill holds it; blank: no estimate
  std::string orgTerm, destTerm;
  std::string shipZip, shipCity, shipState;
  std::string conZip, conCity, conState;
};

struct DeliveryEstimate {
  std::optional<q32::Date> date;  // none without a pickup date, or when a statement failed
  q32::Failure failure;           // filled when a statement failed
  // "%02i%02i%i" (month, day, year), what the bill's ESTDELDATE field takes; "" without a date.
  std::string text() const;
};

DeliveryEstimate estimateDelivery(q32::Database& db, const DeliveryRequest& request);

// ---- the steps -------------------------------------------------------------------------------------

// The zip service row of a terminal that serves a zip: tried with the zip at its full length, then
// one character shorter each time down to 3 characters; at each length first with city and state,
// then with city, then with neither. The first row found (lowest RECNO) gives its service time.
struct ZipServiceRow {
  double recno = 0;
  std::string servTime;
};
std::optional<ZipServiceRow> findZipServiceRow(q32::Database& db, std::string_view terminal,
                                               std::string_view zip, std::string_view city,
                                               std::string_view state, q32::Failure& failure);

// A service time as stored: a whole number of working days; anything else (blank, letters, a
// negative number) counts as none. Values are capped at kMaxServiceDays.
inline constexpr int kMaxServiceDays = 999;
int serviceDays(std::string_view text);

// `from` plus `days` working days: one day at a time, each Monday to Friday day that is not a
// non-service day counts one. nullopt on failure.
std::optional<q32::Date> addWorkingDays(q32::Database& db, const q32::Date& from, int days,
                                        q32::Failure& failure);

// Weekday flags MONDAY ... FRIDAY ("1" served); all clear means no alignment.
struct ServedWeekdays {
  bool day[5] = {};  // Monday first
  bool any() const;
  bool serves(const q32::Date& date) const;
};
// The date moved on, a calendar day at a time, to the first day the flags serve (the date itself
// when it is one); unchanged when no flag is set.
q32::Date alignToWeekdays(const q32::Date& date, const ServedWeekdays& weekdays);

}  // namespace ltl::duedate
