// Rules on a bill's delivery date and times, shared by every screen that records a delivery (the
// freight bill entry screen, the manifests screen): the delivery date against the pickup date the
// bill has stored, and the four-digit times of the 214 messages.
//
// A service: the database and plain values in, a verdict and the text to show out; never a window.
#pragma once

#include <string>
#include <string_view>

#include "q32015/db.h"

namespace ltl::freight {

// A time as the 214 messages carry it: exactly four digits, hours 00..23 and minutes 00..59
// ("0930" and "2359" pass; "930", "2400", "12:30" and "1260" do not).
bool isValidDeliveryTime(std::string_view time);
// "Invalid Time. A Four Digit VALID numeric value is Needed", caption "Tallowmere".
inline constexpr const char* kInvalidTimeText = "Invalid Time. A Four Digit VALID numeric value is Needed";
inline constexpr const char* kInvalidTimeCaption = "Tallowmere";

// An appointment time typed on the entry screen: four digits, not above 2400.
bool isAppointmentTime(std::string_view time);

struct DeliveryDateCheck {
  enum class Verdict {
    Ok,         // nothing to say (no delivery date, nothing stored, or within the rules)
    AskToGoOn,  // more than 182 days after the pickup date: ask `text` (Yes/No, "Warning")
    Refused,    // before the pickup date: show `text` ("Warning") and do not save
    NotADate,   // the delivery date given is not a date
    Failed,     // the pickup date could not be read: `failure`
  };
  Verdict verdict = Verdict::Ok;
  std::string text;  // the message, for AskToGoOn and Refused
  q32::Failure failure;
};
inline constexpr const char* kDeliveryDateCaption = "Warning";

// The delivery date (as typed: anything MakeDate reads) of bill `pro` against the pickup date
// stored for that pro number. A bill not stored yet, or stored without a pickup date, is not
// checked.
DeliveryDateCheck checkDeliveryDate(q32::Database& db, std::string_view pro, std::string_view deliveryDate);

}  // namespace ltl::freight
