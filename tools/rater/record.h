// The rate request record: one 500-column text line that the caller writes and the rater
// answers in place. Columns are counted from 1; fields are left-justified and cut at their
// last column; every column not named here is blank.
//
// Both sides live here: buildRequestRecord writes a request exactly as the rating engine does,
// readAnswer reads an answer exactly as the rating engine takes it, and parseRequestRecord /
// writeAnswer are the rater's side. Keeping them together keeps the two sides in step.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/rater/decimal.h"
#include "tools/rater/rating.h"

namespace rater {

constexpr size_t kRecordWidth = 500;

struct Columns {
  int first;  // 1-based, inclusive
  int last;
  constexpr size_t width() const { return static_cast<size_t>(last - first + 1); }
};

namespace col {
constexpr Columns kDestZip{1, 6};
constexpr Columns kOriginZip{7, 12};
constexpr int kZeroFlags[] = {13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53};  // "0" in each
constexpr Columns kTenThousand{70, 74};                                     // "10000"
constexpr Columns kClass{76, 79};
constexpr Columns kWeight{80, 86};  // "%.2f"; column 86 is taken over by the rate in the answer
constexpr int kZeroFlag405 = 405;
constexpr Columns kTariffName{406, 413};
constexpr Columns kYear{421, 424};
constexpr Columns kMonth{425, 426};
constexpr Columns kRelease{427, 428};
// Answer columns.
constexpr Columns kRate{86, 91};            // hundredths
constexpr Columns kStatus{306, 312};        // "DEFICIT", "MINIMUM" or another word
constexpr int kAnswerMark = 307;            // not blank once an answer is there
constexpr Columns kDeficitTotal{319, 326};  // charge in hundredths, status DEFICIT
constexpr Columns kDeficitWeight{331, 336};
constexpr Columns kDeficitRate{337, 342};    // hundredths
constexpr Columns kDeficitCharge{343, 349};  // hundredths
constexpr Columns kCharge{376, 383};         // charge in hundredths, any other status
}  // namespace col

// The status words of an answer.
inline constexpr std::string_view kStatusDeficit = "DEFICIT";
inline constexpr std::string_view kStatusMinimum = "MINIMUM";
inline constexpr std::string_view kStatusRated = "RATED";

// The values the rating engine puts into a request, as the text it holds them in.
struct RequestFields {
  std::string destZip;       // consignee zip
  std::string originZip;     // shipper zip
  std::string freightClass;  // the (rate-as) class as it stands, "77.5"
  std::string weight;        // total shipment weight, "%.2f"
  std::string year;          // tariff edition: four-digit year
  std::string month;         // two-digit month
  std::string release;       // two-digit release, see releaseFor
  std::string tariffName = "MARS 500";
};

// The release of a tariff edition chosen by year and month: "01", except three editions that
// were published again ("07" for 2004/06, "03" for 2006/04, "02" for 2007/04).
std::string releaseFor(std::string_view year, std::string_view month);

// The request line, 500 columns, without its newline.
std::string buildRequestRecord(const RequestFields& fields);

// A request as the rater reads it.
struct RateRequest {
  std::string destZip;  // trimmed field text; checked against the tariff when rating
  std::string originZip;
  int freightClass = 0;  // index into kClassNames
  Decimal weight;        // pounds, above 0
  std::string tariffName;
  int year = 0, month = 0, release = 0;
};

// A record that is not a rate request as the protocol lays it out.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks a request line (a trailing carriage return is allowed, trailing blanks may
// be missing). Throws RequestError naming the first fault: a misplaced or shifted field, a
// class that is not one of the 18, a weight that is not a positive amount, a bad edition, an
// answer already present.
RateRequest parseRequestRecord(std::string_view line);

// A value that does not fit its answer columns; writing it cut would be a wrong answer.
class AnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the answer columns of a rating into a request line (padded to 500 columns first).
void writeAnswer(std::string& line, const Rating& rating);

bool answerPresent(std::string_view line);

// An answer as the rating engine takes it: rate "%.2f" or "MC" for a minimum charge; charge
// "%.2f" (from 319-326 for DEFICIT, 376-383 otherwise); for DEFICIT also deficit rate and charge
// "%.2f" and deficit weight "%.0f", empty otherwise.
struct ModuleAnswer {
  std::string status;
  std::string rate;
  std::string charge;
  std::string deficitRate;
  std::string deficitWeight;
  std::string deficitCharge;
};

// Nothing while column 307 is blank. Throws AnswerError when a numeric answer field holds text
// that is not a number.
std::optional<ModuleAnswer> readAnswer(std::string_view line);

// The trimmed text of a field.
std::string_view fieldText(std::string_view line, Columns c);

}  // namespace rater
