/*
 * Lays out and reads the fixed-column rate request record in both directions. buildRequestRecord
 * fills a blank 500-column line with the request fields, and parseRequestRecord checks such a line
 * column by column and turns it into a RateRequest. writeAnswer puts a Rating into the answer
 * columns of that same line, and readAnswer turns those columns back into the text the rating
 * engine takes. All of them address fields through the 1-based Columns constants, via put to write
 * and fieldText to read.
 */
#include "tools/rater/record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/rater/freight.h"
#include "tools/rater/tariff.h"

namespace rater {
namespace {

// Cuts the text to the field's width and writes it from the field's first column over as many
// characters as it has, so a line that already spans the field keeps its length. Columns of the
// field past the text keep whatever they held, which is why request lines start out all blank.
void put(std::string& line, Columns c, std::string_view text) {
  text = text.substr(0, std::min(text.size(), c.width()));
  line.replace(static_cast<size_t>(c.first - 1), text.size(), text);
}

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Names a field for messages: "column 307" for a single column, "columns 86-91" for a wider one.
std::string columnsText(Columns c) {
  return c.first == c.last ? "column " + std::to_string(c.first)
                           : "columns " + std::to_string(c.first) + "-" + std::to_string(c.last);
}

// An amount as whole hundredths, left-justified; refused when it does not fit.
void putHundredths(std::string& line, Columns c, const Decimal& value, const char* what) {
  // Example: 123.45 gives "12345", five characters, which fits the six rate columns. Both the sign
  // test and the width test run before anything is written.
  std::string text = std::to_string(value.unitsAt(2));
  if (value.isNegative() || text.size() > c.width())
    throw AnswerError(std::string(what) + " " + value.format(2) + " does not fit " + columnsText(c));
  put(line, c, text);
}

// Hundredths in an answer field as the engine divides them: blank reads 0.
std::string hundredthsAsAmount(std::string_view line, Columns c, const char* what) {
  // Example: a field holding "12345" reads as 123.45 and comes back as "123.45"; a blank field
  // gives "0.00" without parsing.
  std::string_view text = fieldText(line, c);
  if (text.empty()) return "0.00";
  auto d = Decimal::parse(text);
  if (!d)
    throw AnswerError(std::string(what) + " \"" + std::string(text) + "\" in " + columnsText(c) +
                      " is not a number");
  return d->shiftedRight(2).format(2);
}

}  // namespace

std::string_view fieldText(std::string_view line, Columns c) {
  // A field that starts past the end of the line reads empty, and one the line ends inside is cut
  // at that end, so requests missing their trailing blanks still read. Only spaces are trimmed,
  // not tabs.
  size_t first = static_cast<size_t>(c.first - 1);
  if (first >= line.size()) return {};
  std::string_view s = line.substr(first, std::min(c.width(), line.size() - first));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string releaseFor(std::string_view year, std::string_view month) {
  if (year == "2004" && month == "06") return "07";
  if (year == "2006" && month == "04") return "03";
  if (year == "2007" && month == "04") return "02";
  return "01";
}

std::string buildRequestRecord(const RequestFields& f) {
  // Starts from 500 blanks so every put lands inside the line and every column not written stays
  // blank, as parseRequestRecord demands.
  std::string line(kRecordWidth, ' ');
  put(line, col::kDestZip, f.destZip);
  put(line, col::kOriginZip, f.originZip);
  // The zero flags and the "10000" field carry nothing from the request, but parseRequestRecord
  // refuses a line without them.
  for (int c : col::kZeroFlags) line[static_cast<size_t>(c - 1)] = '0';
  put(line, col::kTenThousand, "10000");
  put(line, col::kClass, f.freightClass);
  put(line, col::kWeight, f.weight);
  line[col::kZeroFlag405 - 1] = '0';
  put(line, col::kTariffName, f.tariffName);
  put(line, col::kYear, f.year);
  put(line, col::kMonth, f.month);
  put(line, col::kRelease, f.release);
  return line;
}

bool answerPresent(std::string_view line) {
  // Column 307 lies inside the status field (306-312), so any status word of two or more letters,
  // as each of DEFICIT, MINIMUM and RATED is, marks the line answered. A line shorter than 307
  // columns holds no answer.
  return line.size() >= static_cast<size_t>(col::kAnswerMark) && line[col::kAnswerMark - 1] != ' ';
}

RateRequest parseRequestRecord(std::string_view line) {
  // The carriage return goes before the width test, so a full 500-column line ending in CR still
  // passes.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kRecordWidth)
    throw RequestError("the request line is " + std::to_string(line.size()) + " columns long, more than " +
                       std::to_string(kRecordWidth));
  // Trailing blanks may be missing, but the line must reach the release field, the rightmost
  // request field.
  if (line.size() < static_cast<size_t>(col::kRelease.last))
    throw RequestError("the request line ends at column " + std::to_string(line.size()) +
                       ", before the tariff release (" + columnsText(col::kRelease) + ")");
  if (answerPresent(line))
    throw RequestError("the request already holds an answer (column 307 is not blank)");

  // Every column outside the request fields must be blank: a field written one column off shows
  // up here instead of being rated as something else.
  std::string used(kRecordWidth, '.');
  // used holds 'u' under every request column and '.' elsewhere; c.last, 1-based and inclusive, is
  // exactly the exclusive end of the 0-based range.
  auto mark = [&](Columns c) { std::fill(used.begin() + c.first - 1, used.begin() + c.last, 'u'); };
  for (Columns c : {col::kDestZip, col::kOriginZip, col::kTenThousand, col::kClass, col::kWeight,
                    col::kTariffName, col::kYear, col::kMonth, col::kRelease})
    mark(c);
  for (int c : col::kZeroFlags) mark({c, c});
  mark({col::kZeroFlag405, col::kZeroFlag405});
  // The printable test covers every column, inside fields too, and runs before the blank test on
  // the same column.
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(line[i]);
    if (ch < 0x20 || ch > 0x7e)
      throw RequestError("column " + std::to_string(i + 1) + " holds a character that is not printable text");
    if (used[i] == '.' && ch != ' ')
      throw RequestError("column " + std::to_string(i + 1) + " should be blank but holds \"" +
                         std::string(1, line[i]) + "\"");
  }
  // The blank scan only tells that these fixed columns may be written; these tests check that they
  // hold the required values.
  for (int c : col::kZeroFlags)
    if (line[static_cast<size_t>(c - 1)] != '0')
      throw RequestError("column " + std::to_string(c) + " should hold \"0\"");
  if (line[col::kZeroFlag405 - 1] != '0') throw RequestError("column 405 should hold \"0\"");
  if (line.substr(col::kTenThousand.first - 1, col::kTenThousand.width()) != "10000")
    throw RequestError(columnsText(col::kTenThousand) + " should hold \"10000\"");

  RateRequest r;
  r.destZip = std::string(fieldText(line, col::kDestZip));
  r.originZip = std::string(fieldText(line, col::kOriginZip));
  std::string_view cls = fieldText(line, col::kClass);
  auto index = classIndex(cls);
  if (!index) throw RequestError("class \"" + std::string(cls) + "\" is not one of the 18 freight classes");
  r.freightClass = *index;
  std::string_view weight = fieldText(line, col::kWeight);
  // Parsed to at most 2 decimals, the precision the rater rates at; zero and negative weights are
  // refused here, not at rating.
  auto w = Decimal::parse(weight, 2);
  if (!w || w->isNegative() || w->isZero())
    throw RequestError("weight \"" + std::string(weight) + "\" in " + columnsText(col::kWeight) +
                       " is not a weight above 0");
  r.weight = *w;
  r.tariffName = std::string(fieldText(line, col::kTariffName));
  if (!validTariffName(r.tariffName))
    throw RequestError("tariff name \"" + r.tariffName + "\" in " + columnsText(col::kTariffName) +
                       " is not letters, digits, blanks, \"-\" or \"_\"");
  std::string_view year = fieldText(line, col::kYear), month = fieldText(line, col::kMonth),
                   release = fieldText(line, col::kRelease);
  if (year.size() != 4 || !isDigits(year))
    throw RequestError("tariff year \"" + std::string(year) + "\" is not 4 digits");
  // Comparing text works because the month is exactly two digits, so "01" to "12" is also the
  // numeric range.
  if (month.size() != 2 || !isDigits(month) || month < "01" || month > "12")
    throw RequestError("tariff month \"" + std::string(month) + "\" is not 01 to 12");
  if (release.size() != 2 || !isDigits(release) || release == "00")
    throw RequestError("tariff release \"" + std::string(release) + "\" is not 01 to 99");
  // atoi cannot misread here, as each text was checked to be digits only.
  r.year = std::atoi(std::string(year).c_str());
  r.month = std::atoi(std::string(month).c_str());
  r.release = std::atoi(std::string(release).c_str());
  return r;
}

void writeAnswer(std::string& line, const Rating& rating) {
  // The padding is applied to line itself, so after a thrown AnswerError the line is padded to 500
  // columns but otherwise unchanged.
  if (line.size() < kRecordWidth) line.resize(kRecordWidth, ' ');
  std::string answer = line;  // nothing is written unless every field fits
  // The rate is written for every status, a minimum charge included.
  putHundredths(answer, col::kRate, rating.rate, "rate");
  switch (rating.status) {
    case Rating::Status::Deficit: {
      put(answer, col::kStatus, kStatusDeficit);
      // A deficit charge goes to 319-326 while the other statuses use 376-383; readAnswer picks
      // the columns by the same status.
      putHundredths(answer, col::kDeficitTotal, rating.charge, "charge");
      // The deficit weight is written as its Decimal text, not as hundredths, and refused rather
      // than cut when longer than its six columns.
      std::string weight = rating.deficitWeight.str();
      if (weight.size() > col::kDeficitWeight.width())
        throw AnswerError("deficit weight " + weight + " does not fit " + columnsText(col::kDeficitWeight));
      put(answer, col::kDeficitWeight, weight);
      putHundredths(answer, col::kDeficitRate, rating.deficitRate, "deficit rate");
      putHundredths(answer, col::kDeficitCharge, rating.deficitCharge, "deficit charge");
      break;
    }
    case Rating::Status::Minimum:
      put(answer, col::kStatus, kStatusMinimum);
      putHundredths(answer, col::kCharge, rating.charge, "charge");
      break;
    case Rating::Status::Rated:
      put(answer, col::kStatus, kStatusRated);
      putHundredths(answer, col::kCharge, rating.charge, "charge");
      break;
  }
  // Reached only when every field fitted.
  line = std::move(answer);
}

std::optional<ModuleAnswer> readAnswer(std::string_view line) {
  if (!answerPresent(line)) return std::nullopt;
  ModuleAnswer a;
  a.status = std::string(fieldText(line, col::kStatus));
  // Any status other than DEFICIT, an unknown word included, is read from the charge columns
  // 376-383; MINIMUM reports its rate as "MC" instead of reading it.
  if (a.status == kStatusDeficit) {
    a.rate = hundredthsAsAmount(line, col::kRate, "rate");
    a.charge = hundredthsAsAmount(line, col::kDeficitTotal, "charge");
    a.deficitRate = hundredthsAsAmount(line, col::kDeficitRate, "deficit rate");
    a.deficitCharge = hundredthsAsAmount(line, col::kDeficitCharge, "deficit charge");
    std::string weight(fieldText(line, col::kDeficitWeight));
    char* end = nullptr;
    // strtod must consume the whole text, and a blank field reads 0. Example: "1234.6" is written
    // back as "1235".
    double pounds = weight.empty() ? 0.0 : std::strtod(weight.c_str(), &end);
    if (!weight.empty() && (end == weight.c_str() || *end != '\0'))
      throw AnswerError("deficit weight \"" + weight + "\" is not a number");
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", pounds);  // the engine writes it so
    a.deficitWeight = text;
  } else {
    a.rate = a.status == kStatusMinimum ? "MC" : hundredthsAsAmount(line, col::kRate, "rate");
    a.charge = hundredthsAsAmount(line, col::kCharge, "charge");
  }
  return a;
}

}  // namespace rater
