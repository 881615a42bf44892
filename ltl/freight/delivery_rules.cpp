/*
 * Checks the values a delivery is recorded with. Times are four digits, read either as a strict
 * hours-and-minutes clock or as an appointment time capped at 2400. A typed delivery date is
 * checked against the pickup date stored for the bill's pro number, and the result is a verdict
 * with the message to show.
 */
#include "ltl/freight/delivery_rules.h"

#include <cctype>

#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

// True only for exactly four characters that are all decimal digits; the cast keeps std::isdigit
// defined for chars above 127.
bool fourDigits(std::string_view t) {
  if (t.size() != 4) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool isValidDeliveryTime(std::string_view time) {
  std::string_view t = q32::trim(time);
  if (!fourDigits(t)) return false;
  int hours = (t[0] - '0') * 10 + (t[1] - '0');
  int minutes = (t[2] - '0') * 10 + (t[3] - '0');
  return hours <= 23 && minutes <= 59;
}

bool isAppointmentTime(std::string_view time) {
  std::string_view t = q32::trim(time);
  if (!fourDigits(t)) return false;
  // Compared as one number, so "2400" passes and "2401" does not; the check above means stoi only
  // ever sees a value from 0 to 9999.
  return std::stoi(std::string(t)) <= 2400;
}

DeliveryDateCheck checkDeliveryDate(q32::Database& db, std::string_view pro, std::string_view deliveryDate) {
  DeliveryDateCheck r;
  std::string_view typed = q32::trim(deliveryDate);
  if (typed.empty()) return r;
  auto del = q32::makeDate(typed);
  if (!del) {
    r.verdict = DeliveryDateCheck::Verdict::NotADate;
    return r;
  }
  auto st = db.prepare("SELECT PICKUPDATE FROM VXRLTL81 WHERE BILLNUMBER = ?", r.failure);
  q32::Value key{std::string(q32::trim(pro))};
  if (!st || !st->execute(std::span<const q32::Value>(&key, 1), r.failure)) {
    r.verdict = DeliveryDateCheck::Verdict::Failed;
    return r;
  }
  if (!st->next()) return r;
  std::string stored(q32::trim(st->text(0)));
  auto pickup = q32::Date::fromMdy(stored);
  if (!pickup) return r;
  const std::string number(q32::trim(pro));
  // A gap of exactly 182 days stays Ok and 183 asks the clerk; an early delivery is caught only in
  // the else branch below.
  if (pickup->daysUntil(*del) > 182) {
    r.verdict = DeliveryDateCheck::Verdict::AskToGoOn;
    r.text = "Freight Bill " + number + " - Del Date " + del->mdy() +
             " is more than six months after PU Date " + pickup->mdy() + "\r\nContinue";
  } else if (*del < *pickup) {
    r.verdict = DeliveryDateCheck::Verdict::Refused;
    r.text = "Freight Bill " + number + " - Del Date " + del->mdy() + " is before PU Date " + pickup->mdy() +
             "\r\nCannot Save Freight Bill";
  }
  return r;
}

}  // namespace ltl::freight
