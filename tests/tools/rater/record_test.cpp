/*
 * Exercises the 500-column fixed-width request record passed between the engine and the rater.
 * buildRequestRecord places each field at fixed 1-based columns and cuts values too long for them,
 * and releaseFor gives the release for a year and month. parseRequestRecord reads the record back
 * into a RateRequest, throwing RequestError with the reason. writeAnswer fills the answer columns
 * from a Rating, refusing with AnswerError any value too wide for its columns, and readAnswer
 * returns the answer as text. Column numbers in these tests are 1-based and inclusive, matching
 * cols.
 */
#include "tools/rater/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tools/rater/freight.h"

namespace rater {
namespace {

// The release comes from releaseFor, which gives "03" for 2006/04 per the release table below.
RequestFields sampleFields() {
  RequestFields f;
  f.destZip = "44101";
  f.originZip = "43215";
  f.freightClass = "77.5";
  f.weight = "1234.50";
  f.year = "2006";
  f.month = "04";
  f.release = releaseFor("2006", "04");
  return f;
}

// Takes 1-based inclusive columns: cols(line, 80, 86) is substr(79, 7).
std::string cols(const std::string& line, int first, int last) {
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

TEST(RequestRecord, FieldsLandInTheirColumnsAndEverythingElseIsBlank) {
  std::string line = buildRequestRecord(sampleFields());
  ASSERT_EQ(line.size(), 500u);
  struct Expect {
    int first, last;
    const char* text;
  } expected[] = {
      {1, 6, "44101 "}, {7, 12, "43215 "},      {70, 74, "10000"},  {76, 79, "77.5"}, {80, 86, "1234.50"},
      {405, 405, "0"},  {406, 413, "MARS 500"}, {421, 424, "2006"}, {425, 426, "04"}, {427, 428, "03"},
  };
  // The expected line starts all blank and gets every field and every zero flag laid over it, so
  // any stray character elsewhere fails the final comparison.
  std::string blanks(500, ' ');
  for (const auto& e : expected) {
    EXPECT_EQ(cols(line, e.first, e.last), e.text) << "columns " << e.first << "-" << e.last;
    blanks.replace(static_cast<size_t>(e.first - 1), static_cast<size_t>(e.last - e.first + 1), e.text);
  }
  // Columns 13, 17, ..., 53, eleven in all, each hold '0' in a fresh record.
  for (int c = 13; c <= 53; c += 4) {
    EXPECT_EQ(line[static_cast<size_t>(c - 1)], '0') << "column " << c;
    blanks[static_cast<size_t>(c - 1)] = '0';
  }
  EXPECT_EQ(line, blanks) << "a column outside the fields is not blank";
}

// A value longer than its field is cut, not spilled: the seven-column weight keeps "12345.6" and
// column 87 stays blank, while the next field's first character still occupies the column after
// each cut field.
TEST(RequestRecord, FieldsAreCutAtTheirLastColumn) {
  RequestFields f = sampleFields();
  f.weight = "12345.67";
  f.destZip = "44101-1234";
  f.freightClass = "77.55";
  std::string line = buildRequestRecord(f);
  EXPECT_EQ(cols(line, 80, 87), "12345.6 ");
  EXPECT_EQ(cols(line, 1, 7), "44101-4");  // column 7 starts the origin zip
  EXPECT_EQ(cols(line, 76, 80), "77.51");  // column 80 starts the weight
  EXPECT_EQ(line.size(), 500u);
}

TEST(RequestRecord, ReleaseOfAnEdition) {
  struct Case {
    const char *year, *month, *release;
  } cases[] = {{"2004", "06", "07"}, {"2006", "04", "03"}, {"2007", "04", "02"}, {"2006", "05", "01"},
               {"2004", "04", "01"}, {"2007", "06", "01"}, {"1999", "01", "01"}};
  // For example 2006/04 gives 03 while 2006/05 gives 01.
  for (const auto& c : cases) EXPECT_EQ(releaseFor(c.year, c.month), c.release) << c.year << "/" << c.month;
}

TEST(RequestRecord, TheRaterReadsWhatTheEngineWrites) {
  // A trailing carriage return, as from a CRLF line, is accepted.
  RateRequest r = parseRequestRecord(buildRequestRecord(sampleFields()) + "\r");
  EXPECT_EQ(r.destZip, "44101");
  EXPECT_EQ(r.originZip, "43215");
  // freightClass is an index into kClassNames, not the class text.
  EXPECT_EQ(kClassNames[r.freightClass], "77.5");
  EXPECT_EQ(r.weight.format(2), "1234.50");
  EXPECT_EQ(r.tariffName, "MARS 500");
  EXPECT_EQ(r.year, 2006);
  EXPECT_EQ(r.month, 4);
  EXPECT_EQ(r.release, 3);
  // An editor may have dropped the trailing blanks; the record is still whole.
  std::string trimmed = buildRequestRecord(sampleFields());
  // Cuts the line just after its last non-blank column, the release field, which must still parse;
  // a line cut at column 420, inside the tariff fields, is refused below.
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  EXPECT_EQ(parseRequestRecord(trimmed).weight.format(2), "1234.50");
}

TEST(RequestRecord, MalformedRequestsAreRefusedWithTheReason) {
  using Edit = std::function<void(std::string&)>;
  // Returns an edit that overwrites strlen(text) columns from 1-based column first, e.g. set(75,
  // "77.5 ") shifts the class one column left so column 75 is no longer blank.
  auto set = [](int first, const char* text) {
    return [=](std::string& l) { l.replace(static_cast<size_t>(first - 1), std::strlen(text), text); };
  };
  struct Case {
    const char* what;
    Edit edit;
    const char* reason;
  } cases[] = {
      {"class one column left", set(75, "77.5 "), "column 75 should be blank"},
      {"weight one column right", set(80, " 1234.50"), "column 87 should be blank"},
      {"class not one of the 18", set(76, "92  "), "class \"92\""},
      {"yard class", set(76, "Y   "), "class \"Y\""},
      {"zero weight", set(80, "0.00   "), "not a weight above 0"},
      {"weight with three places", set(80, "123.456"), "not a weight above 0"},
      {"weight not a number", set(80, "12a4.50"), "not a weight above 0"},
      {"no 10000", set(70, "1000 "), "columns 70-74"},
      {"flag column not 0", set(29, " "), "column 29"},
      {"column 405 not 0", set(405, "1"), "column 405"},
      {"tariff name with a slash", set(406, "MARS/500"), "tariff name"},
      {"two-digit year", set(421, "06  "), "tariff year"},
      {"month 13", set(425, "13"), "tariff month"},
      {"release 00", set(427, "00"), "tariff release"},
      {"answer already there", set(306, "RATED  "), "already holds an answer"},
      {"tab in a blank column", set(200, "\t"), "column 200"},
      {"line too long", [](std::string& l) { l += "X"; }, "501 columns"},
      {"line cut short", [](std::string& l) { l.resize(420); }, "ends at column 420"},
  };
  // Each case edits a fresh valid record in one way and expects a RequestError whose message
  // contains the reason text.
  for (const auto& c : cases) {
    std::string line = buildRequestRecord(sampleFields());
    c.edit(line);
    try {
      parseRequestRecord(line);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const RequestError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Consistent numbers: 50 lb of deficit weight at 40.00 per hundredweight is 20.00.
Rating deficitRating() {
  Rating r;
  r.status = Rating::Status::Deficit;
  r.rate = *Decimal::parse("40.00");
  r.charge = *Decimal::parse("200.00");
  r.deficitWeight = *Decimal::parse("50");
  r.deficitRate = r.rate;
  r.deficitCharge = *Decimal::parse("20.00");
  return r;
}

TEST(Answer, ColumnsOfEachStatus) {
  std::string request = buildRequestRecord(sampleFields());

  std::string deficit = request;
  writeAnswer(deficit, deficitRating());
  EXPECT_EQ(cols(deficit, 86, 91), "4000  ");
  EXPECT_EQ(cols(deficit, 306, 312), "DEFICIT");
  EXPECT_EQ(cols(deficit, 319, 326), "20000   ");
  EXPECT_EQ(cols(deficit, 331, 336), "50    ");
  EXPECT_EQ(cols(deficit, 337, 342), "4000  ");
  EXPECT_EQ(cols(deficit, 343, 349), "2000   ");
  EXPECT_EQ(cols(deficit, 376, 383), "        ");
  EXPECT_EQ(cols(deficit, 1, 85), cols(request, 1, 85)) << "the request part before the rate changed";
  EXPECT_EQ(cols(deficit, 400, 500), cols(request, 400, 500));

  // A minimum answer leaves every deficit column, 319-349, blank.
  Rating minimum;
  minimum.status = Rating::Status::Minimum;
  minimum.rate = *Decimal::parse("50");
  minimum.charge = *Decimal::parse("95");
  std::string min = request;
  writeAnswer(min, minimum);
  EXPECT_EQ(cols(min, 306, 312), "MINIMUM");
  EXPECT_EQ(cols(min, 376, 383), "9500    ");
  EXPECT_EQ(cols(min, 319, 349), std::string(31, ' '));

  Rating rated;
  rated.rate = *Decimal::parse("45.67");
  rated.charge = *Decimal::parse("123456.78");
  std::string plain = request;
  writeAnswer(plain, rated);
  EXPECT_EQ(cols(plain, 86, 91), "4567  ");
  // Index 306 is 0-based, i.e. column 307, which must be non-blank; the rated status text is
  // pinned only as neither DEFICIT nor MINIMUM.
  EXPECT_NE(plain[306], ' ');  // column 307 marks the answer
  EXPECT_NE(cols(plain, 306, 312), "DEFICIT");
  EXPECT_NE(cols(plain, 306, 312), "MINIMUM");
  // 123456.78 is 12345678 hundredths, filling all eight columns.
  EXPECT_EQ(cols(plain, 376, 383), "12345678");
}

TEST(Answer, TheEngineReadsWhatTheRaterWrites) {
  std::string request = buildRequestRecord(sampleFields());
  // Before any answer, column 307 is blank and readAnswer returns nothing.
  EXPECT_FALSE(readAnswer(request)) << "no answer before column 307 is written";

  std::string deficit = request;
  writeAnswer(deficit, deficitRating());
  auto a = readAnswer(deficit);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, "DEFICIT");
  EXPECT_EQ(a->rate, "40.00");
  EXPECT_EQ(a->charge, "200.00");
  EXPECT_EQ(a->deficitRate, "40.00");
  EXPECT_EQ(a->deficitWeight, "50");
  EXPECT_EQ(a->deficitCharge, "20.00");

  Rating minimum;
  minimum.status = Rating::Status::Minimum;
  minimum.rate = *Decimal::parse("50");
  minimum.charge = *Decimal::parse("95.5");
  std::string min = request;
  writeAnswer(min, minimum);
  a = readAnswer(min);
  ASSERT_TRUE(a);
  // A minimum answer reads back "MC" as its rate, and the charge comes back with two places: 95.5
  // as "95.50".
  EXPECT_EQ(a->rate, "MC");
  EXPECT_EQ(a->charge, "95.50");
  EXPECT_EQ(a->deficitWeight, "");
  EXPECT_EQ(a->deficitRate, "");

  std::string garbled = deficit;
  // The 0-based offset 318 covers columns 319-321, inside the deficit charge, so the non-digit
  // makes readAnswer throw.
  garbled.replace(318, 3, "1x2");
  EXPECT_THROW(readAnswer(garbled), AnswerError);
}

TEST(Answer, AValueTooWideForItsColumnsIsRefusedAndNothingIsWritten) {
  std::string request = buildRequestRecord(sampleFields());
  Rating tooDear;
  tooDear.rate = *Decimal::parse("10000.00");  // 1000000 hundredths: 7 digits in 6 columns
  tooDear.charge = *Decimal::parse("5");
  std::string line = request;
  // Every width is checked before anything is written, so after the throw the line still equals
  // the request.
  EXPECT_THROW(writeAnswer(line, tooDear), AnswerError);
  EXPECT_EQ(line, request);

  Rating deficit = deficitRating();
  deficit.deficitCharge = *Decimal::parse("100000.00");  // 8 digits in 7 columns
  // The too-wide deficit charge is caught the same way, leaving line, still the unchanged request,
  // as it was.
  EXPECT_THROW(writeAnswer(line, deficit), AnswerError);
  EXPECT_EQ(line, request);
}

}  // namespace
}  // namespace rater
