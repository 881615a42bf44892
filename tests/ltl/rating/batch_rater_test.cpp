// The batch rater's module side: edition choice, the request record, the files and batch lines,
// the answer and every failure message; against the real batchdos and the scripted rater.
#include <fcntl.h>
#include <sys/file.h>

#include <chrono>

#include "rating_support.h"

namespace {

using namespace ratingtest;
using ltl::rating::BatchRater;
using ltl::rating::FileRaterChannel;
using ltl::rating::RaterAnswer;
using ltl::rating::RaterCall;

// ---- record, answer and log, checked against the rater's own library ----------------------------

TEST(RequestRecord, WrittenAsTheRaterReadsIt) {
  // Both builders must agree on every field, including the second case's values that are longer or
  // shorter than their columns; the record is always 500 characters either way.
  struct Case {
    std::string dest, origin, cls, weight, year, month, release;
  } cases[] = {{"43215", "44103", "92.5", "600.00", "2006", "04", "03"},
               {"1234567", "441", "500", "1234567.89", "1999", "01", "01"}};  // fields cut at their columns
  for (auto& c : cases) {
    ltl::rating::RateRequestFields mine{c.dest, c.origin, c.cls, c.weight, {c.year, c.month, c.release}};
    rater::RequestFields theirs;
    theirs.destZip = c.dest, theirs.originZip = c.origin, theirs.freightClass = c.cls,
    theirs.weight = c.weight;
    theirs.year = c.year, theirs.month = c.month, theirs.release = c.release;
    std::string record = ltl::rating::BuildRequestRecord(mine);
    EXPECT_EQ(record.size(), 500u);
    EXPECT_EQ(record, rater::buildRequestRecord(theirs)) << c.cls;
  }
  // The fixed columns, counted from 1.
  std::string r = ltl::rating::BuildRequestRecord({"43215", "44103", "85", "600.00", {"2006", "04", "03"}});
  // The destination zip is in columns 1-5 and the origin zip in columns 7-11, each followed by a
  // blank.
  EXPECT_EQ(r.substr(0, 12), "43215 44103 ");
  // The index is c - 1 because the listed positions are counted from 1.
  for (int c : {13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 405}) EXPECT_EQ(r[c - 1], '0') << c;
  EXPECT_EQ(r.substr(69, 5), "10000");
  // Offset 75 is column 76: the class is padded to four characters, then the weight and a blank.
  EXPECT_EQ(r.substr(75, 11), "85  600.00 ");
  EXPECT_EQ(r.substr(405, 8), "MARS 500");
  // Columns 421-428 hold the edition as year, month and release, with no separators.
  EXPECT_EQ(r.substr(420, 8), "20060403");
}

// The answer is written by the rater's own library into a copy of the request, so the module's
// reader is checked against the exact bytes the rater produces.
TEST(RequestRecord, AnswersReadAsTheEngineTakesThem) {
  ratertest::TempDir dir;
  ratertest::writeEdition(dir.path());
  auto tariff = rater::Tariff::open(dir.path() / "MARS500-200604-R03", rater::Tariff::IndexUse::None);
  struct Case {
    const char *origin, *dest, *cls, *weight, *status;
  } cases[] = {{"44103", "43215", "85", "600.00", "RATED"},
               {"44101", "43215", "100", "900.00", "DEFICIT"},
               {"44101", "43215", "50", "100.00", "MINIMUM"}};
  for (auto& c : cases) {
    rater::RequestFields f;
    f.destZip = c.dest, f.originZip = c.origin, f.freightClass = c.cls, f.weight = c.weight;
    f.year = "2006", f.month = "04", f.release = "03";
    // The line starts as the request, and writeAnswer fills in the answer columns, as the rater
    // does in the request file.
    std::string request = rater::buildRequestRecord(f), line = request;
    rater::writeAnswer(line, rater::rateShipment(tariff, c.origin, c.dest, *rater::classIndex(c.cls),
                                                 *rater::Decimal::parse(c.weight)));
    auto want = *rater::readAnswer(line);
    ASSERT_EQ(want.status, c.status);
    std::string error;
    bool answered = false;
    // The trailing CRLF is appended as it would appear when the line is read back from the file,
    // so the reader must accept it.
    auto got = ltl::rating::ReadAnswerRecord(line + "\r\n", request, error, answered);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(*got,
              (RaterAnswer{want.rate, want.charge, want.deficitRate, want.deficitWeight, want.deficitCharge}))
        << c.status;
    // Not answered yet: nothing, and no error.
    EXPECT_FALSE(ltl::rating::ReadAnswerRecord(request, request, error, answered));
    EXPECT_FALSE(answered);
    EXPECT_EQ(error, "");
  }
}

// "Errors 0" means a bad zip, and a bare "Errors" means a missing tariff, with the year taken from
// the second argument. A "Refused" log and a "Rated" log both become the timeout message.
TEST(RequestRecord, LogMessages) {
  struct Case {
    const char *log, *message;
  } cases[] = {
      {"Failed\r\nErrors 0: invalid zip code\r\n",
       "Error in Calculation\nNormally Caused By Invalid Zip Codes"},
      {"Failed\nErrors: tariff edition not found\nMARS500-200604-R03\n",
       "Error in Calculation\nTarrif file for 2006 Not Found"},
      {"Refused\nnot a rate request\n", "Operation Timed Out"},
      {"Rated\n", "Operation Timed Out"},
  };
  for (auto& c : cases) EXPECT_EQ(ltl::rating::LogMessage(c.log, "2006"), c.message) << c.log;
}

TEST(RequestRecord, ReleasesAndBillReps) {
  EXPECT_EQ(ltl::rating::ReleaseFor("2004", "06"), "07");
  EXPECT_EQ(ltl::rating::ReleaseFor("2006", "04"), "03");
  EXPECT_EQ(ltl::rating::ReleaseFor("2007", "04"), "02");
  EXPECT_EQ(ltl::rating::ReleaseFor("2006", "05"), "01");
  // The bill rep names the request file (JS.TXT for "JS"), so blanks, quotes, path parts,
  // semicolons and a 16-character name are all refused.
  for (const char* ok : {"JS", "rep_1", "123"}) EXPECT_TRUE(ltl::rating::ValidBillRep(ok)) << ok;
  for (const char* bad : {"", "J S", "J'S", "../x", "A;DROP", "ABCDEFGHIJKLMNOP"})
    EXPECT_FALSE(ltl::rating::ValidBillRep(bad)) << bad;
}

// ---- calls over the file protocol -------------------------------------------------------------

class BatchRaterCall : public RatingTest {
 protected:
  // A fresh channel and rater are built for each call, so only the files, the database and the
  // collected prompts carry over from one call to the next.
  std::optional<RaterAnswer> call(RaterCall c, FileRaterChannel::Options options) {
    FileRaterChannel channel(std::move(options));
    BatchRater rater(db(), channel);
    return rater.rate(c, prompts);
  }
  std::optional<RaterAnswer> call(RaterCall c) { return call(std::move(c), channelOptions()); }
  // The order of the RaterCall fields is class, weight, destination zip, origin zip, tariff and
  // bill rep.
  static RaterCall lane(std::string origin = "44103", std::string cls = "85", std::string weight = "600.00",
                        std::string tariff = "200605") {
    return {std::move(cls), std::move(weight), "43215", std::move(origin), std::move(tariff), "JS"};
  }
  // The messages of a failed call: its own, then "Could Not Calculate".
  void expectFailure(const std::optional<RaterAnswer>& answer, const std::string& message,
                     const std::string& caption = "Error") {
    EXPECT_FALSE(answer);
    ASSERT_EQ(prompts.said.size(), 2u) << (prompts.said.empty() ? "" : prompts.said[0].text);
    // Only the start of the first message is compared, so messages that go on with further detail
    // still match.
    EXPECT_EQ(prompts.said[0].text.substr(0, message.size()), message);
    EXPECT_EQ(prompts.said[0].caption, caption);
    EXPECT_EQ(prompts.said[1], (Said{"Could Not Calculate", "Error", false}));
    // Clearing the prompts lets the next call in the same test start from none.
    prompts.said.clear();
  }
};

// The latest listed edition at or before the tariff's year and month is chosen. A tariff older
// than every listed edition falls back to 1999/01 release 01.
TEST_P(BatchRaterCall, EditionChosenByYearAndMonth) {
  struct Case {
    const char *tariff, *year, *month, *release;
  } cases[] = {{"200605", "2006", "04", "03"},  // between 2006/04 and 2006/06
               {"200606", "2006", "06", "01"},
               {"201001", "2006", "06", "01"},
               {"200603", "1999", "01", "01"}};  // none earlier
  q32::Failure f;
  for (auto& c : cases) {
    auto e = ltl::rating::ChooseEdition(db(), c.tariff, f);
    ASSERT_TRUE(e) << f.text();
    EXPECT_EQ(*e, (ltl::rating::TariffEdition{c.year, c.month, c.release})) << c.tariff;
  }
  // With the edition table empty, the same 1999 fallback is still returned rather than a failure.
  exec({"DELETE FROM VXRLTL25"});
  EXPECT_EQ(*ltl::rating::ChooseEdition(db(), "200605", f), (ltl::rating::TariffEdition{"1999", "01", "01"}));
}

TEST_P(BatchRaterCall, RealRaterAnswersThroughTheFiles) {
  // The timing checks that the channel polls for the answer file more often than once a second.
  auto started = std::chrono::steady_clock::now();
  auto a = call(lane());
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(a) << (prompts.said.empty() ? "" : prompts.said[0].text);
  auto want = expected("44103", "43215", "85", "600.00");
  EXPECT_EQ(*a, (RaterAnswer{want.rate, want.charge, "", "", ""}));
  EXPECT_EQ(want.status, "RATED");
  EXPECT_TRUE(prompts.said.empty());
  // An answer is read as soon as it is there, not at the next whole second.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);

  // The generated batch file switches to the rate drive, changes into the directory and runs
  // batchdos on the bill rep's request file.
  EXPECT_EQ(readText(rates / "vxrltl.bat"), "R:\r\nCD \\RATES\r\nbatchdos R:\\RATES\\JS.TXT\r\n");
  EXPECT_EQ(readText(moduleFolder / "DOVXRLTL.BAT"), "R:\r\nCD R:\\RATES\r\n@CALL R:\\RATES\\vxrltl.bat\r\n");
  std::string answered = readText(rates / "JS.TXT");
  // Only the first 85 columns are compared, because the rater writes its answer from column 86
  // onward.
  EXPECT_EQ(answered.substr(0, 85),
            ltl::rating::BuildRequestRecord({"43215", "44103", "85", "600.00", {"2006", "04", "03"}})
                .substr(0, 85));
  // The rater's log begins with "Rated" after a successful call.
  EXPECT_EQ(readText(rates / "batchrun.log").substr(0, 5), "Rated");
}

// When the rate path is a drive root, the batch file must use "CD \" and must not double the
// backslash in the request file's path.
TEST_P(BatchRaterCall, RateDirectoryAtTheRootOfItsDrive) {
  ASSERT_TRUE(os::mapDrive('S', rates));
  exec({"UPDATE VXRLTL20 SET RATEPATH = 'S:\\'"});
  auto a = call(lane());
  // The drive is unmapped before the asserts, so a failing assert does not leave S: mapped.
  os::unmapDrive('S');
  ASSERT_TRUE(a) << (prompts.said.empty() ? "" : prompts.said[0].text);
  EXPECT_EQ(a->rate, expected("44103", "43215", "85", "600.00").rate);
  EXPECT_EQ(readText(rates / "vxrltl.bat"), "S:\r\nCD \\\r\nbatchdos S:\\JS.TXT\r\n");
}

TEST_P(BatchRaterCall, RealRaterDeficitAndMinimum) {
  auto deficit = call(lane("44101", "100", "900.00"));
  ASSERT_TRUE(deficit);
  auto want = expected("44101", "43215", "100", "900.00");
  ASSERT_EQ(want.status, "DEFICIT");
  EXPECT_EQ(*deficit,
            (RaterAnswer{want.rate, want.charge, want.deficitRate, want.deficitWeight, want.deficitCharge}));
  EXPECT_FALSE(deficit->deficitWeight.empty());

  auto minimum = call(lane("44101", "50", "100.00"));
  ASSERT_TRUE(minimum);
  // A minimum charge comes back as rate "MC" with empty deficit fields.
  EXPECT_EQ(*minimum, (RaterAnswer{"MC", "80.00", "", "", ""}));
}

TEST_P(BatchRaterCall, RealRaterFailures) {
  // No lane for the origin zip.
  expectFailure(call(lane("10001")), "Error in Calculation\nNormally Caused By Invalid Zip Codes");
  // An edition listed in the database that the rate directory does not hold.
  exec({"INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2007','01',3)"});
  expectFailure(call(lane("44103", "85", "600.00", "200702")),
                "Error in Calculation\nTarrif file for 2007 Not Found");
}

TEST_P(BatchRaterCall, ScriptedAnswersAndFailures) {
  // The scripted rater answers according to the script string; amounts are given in hundredths, so
  // 9500 becomes 95.00.
  script("MINIMUM 9500");
  auto a = call(lane());
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (RaterAnswer{"MC", "95.00", "", "", ""}));
  // The 2006/05 tariff went out as edition 2006/04 release 03.
  EXPECT_EQ(readText(rates / "seen.txt"),
            ltl::rating::BuildRequestRecord({"43215", "44103", "85", "600.00", {"2006", "04", "03"}}) + "\n");

  script("RATED 2345 14070");
  EXPECT_EQ(*call(lane()), (RaterAnswer{"23.45", "140.70", "", "", ""}));

  struct Case {
    const char *script, *message;
  } cases[] = {
      {"ERRORS0", "Error in Calculation\nNormally Caused By Invalid Zip Codes"},
      {"ERRORS", "Error in Calculation\nTarrif file for 2006 Not Found"},
      {"REFUSED", "Operation Timed Out"},
      {"GARBLED 2345 14070", "Error in Calculation\nThe Batch Rater's Answer Cannot Be Read\nColumns 86-91"},
      {"TRUNCATED", "Error in Calculation\nThe Batch Rater's Answer Cannot Be Read\nThe answer is cut short"},
      {"OTHER 2345 14070",
       "Error in Calculation\nThe Batch Rater's Answer Cannot Be Read\nThe answer does not carry"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    script(c.script);
    expectFailure(call(lane()), c.message);
  }
}

// LATELOG makes the rater write its log 300 ms after answering, so the call must wait for the log,
// not only for the answer.
TEST_P(BatchRaterCall, CallEndsWhenTheRaterHasWrittenItsLog) {
  // A rater still writing its log when the call returned would overwrite the next call's busy
  // mark, and the next call would take the log for its own failure.
  script("LATELOG 300 2345 14070");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(*call(lane()), (RaterAnswer{"23.45", "140.70", "", "", ""}));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  script("RATED 1000 6000");
  EXPECT_EQ(*call(lane()), (RaterAnswer{"10.00", "60.00", "", "", ""}));
  EXPECT_TRUE(prompts.said.empty());
}

TEST_P(BatchRaterCall, RaterThatNeverAnswersTimesOut) {
  script("SILENT");
  auto options = channelOptions();
  // A short timeout keeps the test fast. The call must still wait the whole time before it gives
  // up.
  options.timeout = std::chrono::milliseconds(1500);
  auto started = std::chrono::steady_clock::now();
  expectFailure(call(lane(), options), "Operation Timed Out");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
}

// Each case changes the rate path or the input, and all of them must fail before any request file
// is written.
TEST_P(BatchRaterCall, BadSettingsAndInput) {
  struct Case {
    std::string ratePath;
    RaterCall call;
    std::string message, caption;
  } cases[] = {
      {"", lane(), "No Rate Directory Set Up", "Error"},
      {"/srv/rates", lane(), "Rate Directory /srv/rates\\ Is Not A Drive Path", "Error"},
      {"Q:\\RATES", lane(), "Rate Directory Q:\\RATES\\ Not Found\nDrive Q:", "Error"},
      {"R:\\NOPE", lane(), "Rate Directory R:\\NOPE\\ Not Found", "Error"},
      {"R:\\RATES", {"85", "600.00", "43215", "44103", "200605", "J'S"}, "Invalid Bill Rep", "Invalid Data"},
      {"R:\\RATES", lane("44103", "Y"), std::string(ltl::rating::kValidClassesText), "Invalid Class"},
      {"R:\\RATES", lane("44103", "92"), std::string(ltl::rating::kValidClassesText), "Invalid Class"},
      {"R:\\RATES", lane("44103", "85", "0.00"), "Need Weight To Calculate", "Error"},
      {"R:\\RATES", lane("44103", "85", "abc"), "Need Weight To Calculate", "Error"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ratePath + " " + c.call.freightClass + " " + c.call.weight);
    q32::Failure f;
    ASSERT_TRUE(db().run(q32::Sql("UPDATE VXRLTL20 SET RATEPATH = ?").bind(c.ratePath), f)) << f.text();
    expectFailure(call(c.call), c.message, c.caption);
  }
  EXPECT_FALSE(fs::exists(rates / "JS.TXT"));  // nothing was written for refused input

  // A request file that cannot be written.
  exec({"UPDATE VXRLTL20 SET RATEPATH = 'R:\\RATES\\'"});
  // A directory in place of JS.TXT makes the request file impossible to open for writing.
  fs::create_directory(rates / "JS.TXT");
  expectFailure(call(lane()), "Unable To Open File : R:\\RATES\\JS.TXT");
}

TEST_P(BatchRaterCall, CallsOnOneRateDirectoryTakeTurns) {
  // Another workstation is in the middle of a call: this one waits for it, writing nothing.
  int fd = ::open((rates / "vxrltl.lck").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  auto options = channelOptions();
  options.lockTimeout = std::chrono::milliseconds(300);
  expectFailure(call(lane(), options), "Rate Directory R:\\RATES\\ Is Busy");
  // No log means the rater was never started while the directory was locked.
  EXPECT_FALSE(fs::exists(rates / "batchrun.log"));
  ::close(fd);
  // Once the lock is released, the same options succeed.
  EXPECT_TRUE(call(lane(), options));
}

// This instantiates the parameterized BatchRaterCall tests.
LTL_ENGINES(BatchRaterCall);

}  // namespace
