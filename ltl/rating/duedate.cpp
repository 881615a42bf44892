#include "ltl/rating/duedate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "q32015/text.h"

namespace ltl::duedate {
namespace {

using Row = std::vector<std::string>;

// The first row of a statement; nullopt when there is none (failure empty) or on failure.
std::optional<Row> firstRow(q32::Database& db, const q32::Sql& sql, q32::Failure& failure) {
  std::unique_ptr<q32::Statement> st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure) || !st->next()) return std::nullopt;
  Row row;
  for (int c = 0; c < st->columnCount(); ++c) row.emplace_back(q32::trim(st->text(c)));
  return row;
}

ServedWeekdays weekdaysOf(const Row& flags) {
  ServedWeekdays w;
  for (size_t i = 0; i < 5 && i < flags.size(); ++i) w.day[i] = flags[i] == "1";
  return w;
}

// The flags of a zip service row or of a terminal; no flags when there is no such row.
std::optional<ServedWeekdays> rowWeekdays(q32::Database& db, double recno, q32::Failure& failure) {
  auto r = firstRow(db,
                    q32::Sql("SELECT MONDAY,TUESDAY,WEDNESDAY,THURSDAY,FRIDAY FROM VXRLTL98 WHERE RECNO = ?")
                        .bind(std::llround(recno)),
                    failure);
  if (failure.failed()) return std::nullopt;
  return r ? weekdaysOf(*r) : ServedWeekdays{};
}

std::optional<ServedWeekdays> terminalWeekdays(q32::Database& db, std::string_view terminal,
                                               q32::Failure& failure) {
  std::string t(q32::trim(terminal));
  if (t.empty()) return ServedWeekdays{};
  auto r = firstRow(
      db,
      q32::Sql("SELECT MONDAY,TUESDAY,WEDNESDAY,THURSDAY,FRIDAY FROM VXRLTL87 WHERE REFERENCE = ?").bind(t),
      failure);
  if (failure.failed()) return std::nullopt;
  return r ? weekdaysOf(*r) : ServedWeekdays{};
}

// A zip fit for the prefix search: plain characters only, so that cutting it by bytes cuts it by
// characters as LEFT does.
bool plainZip(std::string_view zip) {
  return std::all_of(zip.begin(), zip.end(), [](char c) { return c > ' ' && c < 127; });
}

// One leg of the estimate at a zip: its service time in working days, then its weekdays.
bool zipLeg(q32::Database& db, std::string_view terminal, std::string_view zip, std::string_view city,
            std::string_view state, q32::Date& date, q32::Failure& failure) {
  auto row = findZipServiceRow(db, terminal, zip, city, state, failure);
  if (failure.failed()) return false;
  // No row: nothing is added and nothing aligned (a row of the other end says nothing of this one).
  if (!row) return true;
  auto moved = addWorkingDays(db, date, serviceDays(row->servTime), failure);
  if (!moved) return false;
  auto weekdays = rowWeekdays(db, row->recno, failure);
  if (!weekdays) return false;
  date = alignToWeekdays(*moved, *weekdays);
  return true;
}

}  // namespace

std::string DeliveryEstimate::text() const {
  if (!date) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02i%02i%i", date->month(), date->day(), date->year());
  return buf;
}

int serviceDays(std::string_view text) {
  std::string t(q32::trim(text));
  if (t.empty() || t.size() > 9 ||
      !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::min(std::atoi(t.c_str()), kMaxServiceDays);
}

bool ServedWeekdays::any() const {
  return std::any_of(std::begin(day), std::end(day), [](bool d) { return d; });
}

bool ServedWeekdays::serves(const q32::Date& date) const {
  int w = date.weekday();  // 0 Sunday
  return w >= 1 && w <= 5 && day[w - 1];
}

q32::Date alignToWeekdays(const q32::Date& date, const ServedWeekdays& weekdays) {
  if (!weekdays.any()) return date;
  q32::Date d = date;
  while (!weekdays.serves(d)) d = d.addDays(1);
  return d;
}

std::optional<q32::Date> addWorkingDays(q32::Database& db, const q32::Date& from, int days,
                                        q32::Failure& failure) {
  q32::Date d = from;
  std::unique_ptr<q32::Statement> st;
  for (int counted = 0; counted < days;) {
    d = d.addDays(1);
    int w = d.weekday();
    if (w == 0 || w == 6) continue;
    if (!st) st = db.prepare("SELECT DISTINCT NONSERVDAY FROM VXRLTL97 WHERE NONSERVDAY = ?", failure);
    q32::Value day = q32::Value::date(d.mdy());
    if (!st || !st->execute(std::span<const q32::Value>(&day, 1), failure)) return std::nullopt;
    if (!st->next()) ++counted;
  }
  return d;
}

std::optional<ZipServiceRow> findZipServiceRow(q32::Database& db, std::string_view terminal,
                                               std::string_view zip, std::string_view city,
                                               std::string_view state, q32::Failure& failure) {
  failure.clear();
  std::string term(q32::trim(terminal)), z(q32::trim(zip)), c(q32::trim(city)), s(q32::trim(state));
  if (!plainZip(z)) return std::nullopt;
  for (size_t n = z.size(); n >= 3; --n) {
    std::string prefix = z.substr(0, n);
    // The length is the program's own number; the values are bound.
    std::string base = "SELECT SERVTIME,RECNO FROM VXRLTL98 WHERE INTCODE = ? AND trim(left(ZIPCODE," +
                       std::to_string(n) + ")) = ?";
    q32::Sql forms[3] = {q32::Sql(base + " AND CITY = ? AND STATE = ? ORDER BY RECNO"),
                         q32::Sql(base + " AND CITY = ? ORDER BY RECNO"), q32::Sql(base + " ORDER BY RECNO")};
    forms[0].bind(term).bind(prefix).bind(c).bind(s);
    forms[1].bind(term).bind(prefix).bind(c);
    forms[2].bind(term).bind(prefix);
    for (const auto& sql : forms) {
      auto r = firstRow(db, sql, failure);
      if (failure.failed()) return std::nullopt;
      if (r) return ZipServiceRow{std::strtod((*r)[1].c_str(), nullptr), (*r)[0]};
    }
  }
  return std::nullopt;
}

DeliveryEstimate estimateDelivery(q32::Database& db, const DeliveryRequest& r) {
  DeliveryEstimate e;
  auto pickup = q32::Date::fromMdy(q32::trim(r.pickupDate));
  if (!pickup) return e;
  q32::Date d = *pickup;
  q32::Failure& f = e.failure;
  auto failed = [&e] {
    e.date.reset();
    return e;
  };

  // The origin zip: its service time, then its weekdays.
  if (!zipLeg(db, r.orgTerm, r.shipZip, r.shipCity, r.shipState, d, f)) return failed();
  // The origin terminal's weekdays.
  auto origin = terminalWeekdays(db, r.orgTerm, f);
  if (!origin) return failed();
  d = alignToWeekdays(d, *origin);
  // Transit between the terminals, then the destination terminal's weekdays.
  auto transit = firstRow(db,
                          q32::Sql("SELECT SERVTIME FROM VXRLTL95 WHERE XTERM = ? AND YTERM = ?")
                              .bind(std::string(q32::trim(r.orgTerm)))
                              .bind(std::string(q32::trim(r.destTerm))),
                          f);
  if (f.failed()) return failed();
  auto moved = addWorkingDays(db, d, transit ? serviceDays((*transit)[0]) : 0, f);
  if (!moved) return failed();
  auto destination = terminalWeekdays(db, r.destTerm, f);
  if (!destination) return failed();
  d = alignToWeekdays(*moved, *destination);
  // The destination zip.
  if (!zipLeg(db, r.destTerm, r.conZip, r.conCity, r.conState, d, f)) return failed();
  e.date = d;
  return e;
}

}  // namespace ltl::duedate
