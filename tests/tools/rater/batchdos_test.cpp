// Runs the real batchdos program on real files, as the rating engine drives it: request file
// and busy log written, program started, answer and log read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "fixture.h"
#include "tools/rater/batch.h"
#include "tools/rater/record.h"

namespace rater {
namespace {

using namespace ratertest;

Result runBatchdos(const std::string& arg, const fs::path& cwd, const fs::path& errFile) {
  // The program runs with cwd as its working directory and its standard error sent to errFile.
  return runProgram({BATCHDOS_PATH, arg}, cwd, errFile);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Columns are 1-based and inclusive, as the record layout numbers them: cols(line, 306, 312) is
// substr(305, 7).
std::string cols(const std::string& line, int first, int last) {
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

class Batchdos : public ::testing::Test {
 protected:
  // Every test starts with an edition written into its own fresh rate directory.
  void SetUp() override { writeEdition(rates()); }
  const fs::path& rates() { return dir_.path(); }
  fs::path request() { return rates() / "SMITH.TXT"; }
  fs::path log() { return rates() / "batchrun.log"; }

  // What the engine does before starting the rater: the request record and the busy mark.
  void writeRequest(const char* dest, const char* origin, const char* cls, const char* weight,
                    const char* year = "2006", const char* month = "04") {
    RequestFields f;
    f.destZip = dest;
    f.originZip = origin;
    f.freightClass = cls;
    f.weight = weight;
    f.year = year;
    f.month = month;
    // The release is derived from year and month, so a request for another period asks for that
    // period's edition.
    f.release = releaseFor(year, month);
    writeText(request(), buildRequestRecord(f) + "\n");
    // The "b" line is the busy mark; the tests expect the program to replace it with its own log.
    writeText(log(), "b\n");
  }

  Result run(const std::string& arg = "") {
    // Standard error goes to a separate directory, so snapshot() of the rate directory never sees
    // it.
    return runBatchdos(arg.empty() ? request().string() : arg, rates(), errDir_.path() / "stderr");
  }
  std::string answerLine() { return lines(readText(request())).at(0); }
  std::vector<std::string> logLines() { return lines(readText(log())); }

  // Every file of the rate directory but the log, with its content.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(rates()))
      if (e.is_regular_file() && e.path() != log()) files[e.path().string()] = readText(e.path());
    return files;
  }

  TempDir dir_;
  TempDir errDir_;
};

TEST_F(Batchdos, AnswersADeficitInTheAnswerColumns) {
  writeRequest("45000", "44102", "100", "450.00");
  std::string sent = readText(request());
  Result r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::string text = readText(this->request());
  // Exactly 501 bytes means the answer was written over the request, not appended after it.
  ASSERT_EQ(text.size(), 501u) << "one 500-column line and its newline";
  std::string line = answerLine();
  // Money columns hold cents, left-aligned and space-padded: "4000  " is read back as 40.00.
  EXPECT_EQ(cols(line, 86, 91), "4000  ");
  EXPECT_EQ(cols(line, 306, 312), "DEFICIT");
  EXPECT_EQ(cols(line, 319, 326), "20000   ");
  EXPECT_EQ(cols(line, 331, 336), "50    ");
  EXPECT_EQ(cols(line, 337, 342), "4000  ");
  EXPECT_EQ(cols(line, 343, 349), "2000   ");
  // Columns 1 to 85 and 400 to 500 must come back exactly as sent; the answer is written only in
  // between.
  EXPECT_EQ(cols(line, 1, 85), cols(sent, 1, 85));
  EXPECT_EQ(cols(line, 400, 500), cols(sent, 400, 500));

  auto log = logLines();
  ASSERT_GE(log.size(), 2u);
  // A first line no longer starting with "b" shows the busy mark was replaced, and a second line
  // not starting with "Errors" shows no error was logged.
  EXPECT_NE(log[0].substr(0, 1), "b");
  EXPECT_NE(log[1].substr(0, 6), "Errors");

  auto answer = readAnswer(line);
  ASSERT_TRUE(answer);
  // The numbers agree: 450 lb plus the deficit of 50 is 500 at 40.00 per 100, giving 200.00, and
  // 50 at 40.00 per 100 gives 20.00.
  EXPECT_EQ(answer->rate, "40.00");
  EXPECT_EQ(answer->charge, "200.00");
  EXPECT_EQ(answer->deficitWeight, "50");
  EXPECT_EQ(answer->deficitRate, "40.00");
  EXPECT_EQ(answer->deficitCharge, "20.00");
}

// The answer goes into the request file itself: its inode, links and mode stay, and no
// temporary file is left in the rate directory.
TEST_F(Batchdos, AnswersIntoTheSameFile) {
  writeRequest("45000", "44102", "100", "450.00");
  // The mode is set to 0600 first, so that the check below can tell whether the answer kept it.
  fs::permissions(request(), fs::perms::owner_read | fs::perms::owner_write);
  fs::path link = rates() / "link.txt";
  fs::create_hard_link(request(), link);
  struct stat before {};
  ASSERT_EQ(::stat(request().c_str(), &before), 0);

  Result r = run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  struct stat after {};
  ASSERT_EQ(::stat(request().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // The mask 07777 keeps only the permission bits, dropping the file type.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(readText(link), readText(request()));
  EXPECT_EQ(cols(answerLine(), 306, 312), "DEFICIT");
  // Any name starting with '.' in the rate directory counts as a temporary file left behind.
  for (const auto& [path, text] : snapshot())
    EXPECT_NE(fs::path(path).filename().string().front(), '.') << "temporary file left behind: " << path;
}

TEST_F(Batchdos, DeficitAtABreakBeyondTheNext) {
  writeRequest("60601", "44101", "100", "900.00");
  ASSERT_EQ(run().exitCode, 0);
  auto a = readAnswer(answerLine());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, "DEFICIT");
  // 900 lb plus the 1100 deficit is 2000 at 17.00 per 100, giving 340.00; 1100 at 17.00 per 100
  // gives 187.00.
  EXPECT_EQ(a->rate, "17.00");
  EXPECT_EQ(a->charge, "340.00");
  EXPECT_EQ(a->deficitWeight, "1100");
  EXPECT_EQ(a->deficitCharge, "187.00");
}

TEST_F(Batchdos, TinyShipmentGetsTheMinimumCharge) {
  writeRequest("45000", "44102", "100", "20.00");
  ASSERT_EQ(run().exitCode, 0);
  std::string line = answerLine();
  EXPECT_EQ(cols(line, 306, 312), "MINIMUM");
  EXPECT_EQ(cols(line, 376, 383), "9500    ");
  // With a minimum charge the 31 columns of charge and deficit stay blank, and the charge is in
  // columns 376 to 383 instead.
  EXPECT_EQ(cols(line, 319, 349), std::string(31, ' '));
  auto a = readAnswer(line);
  EXPECT_EQ(a->rate, "MC");
  EXPECT_EQ(a->charge, "95.00");
}

TEST_F(Batchdos, PlainRatingAndTheIndexItLeaves) {
  writeRequest("45000", "44102", "100", "1500.00");
  ASSERT_EQ(run().exitCode, 0);
  auto a = readAnswer(answerLine());
  // 1500 at 30.00 per 100 gives 450.00.
  EXPECT_EQ(a->rate, "30.00");
  EXPECT_EQ(a->charge, "450.00");
  EXPECT_TRUE(fs::exists(rates() / "MARS500-200604-R03" / "index.bin"));
  // The next request is answered from that index.
  writeRequest("45000", "44102", "77.5", "1500.00");
  ASSERT_EQ(run().exitCode, 0);
  auto b = readAnswer(answerLine());
  EXPECT_EQ(b->rate, "20.00");  // class 77.5 is 6/9 of class 100 here
  // 1500 at 20.00 per 100 gives 300.00.
  EXPECT_EQ(b->charge, "300.00");
}

TEST_F(Batchdos, ALongerOldLogLeavesNoLinesBehind) {
  writeRequest("45000", "44102", "100", "1500.00");
  // The old log has more lines than the new one, so only a truncated rewrite ends with exactly two
  // lines.
  writeText(log(), "b\nErrors 0: invalid zip code from an earlier run, with a long detail line after it\n" +
                       std::string(300, 'x') + "\n");
  ASSERT_EQ(run().exitCode, 0);
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u) << readText(log());
  EXPECT_EQ(lines[0], "Rated");
  // As the BatchLog cases show, a "Rated" log reads as "Operation Timed Out" and an old Errors
  // line would read as a zip error.
  EXPECT_EQ(readLog(readText(log()), "2006").message, "Operation Timed Out") << "no stale Errors line";
}

TEST_F(Batchdos, UnknownZipIsReportedAsInvalidZipCodes) {
  // 60601 fails here from origin 44102 even though it rates from origin 44101 in
  // DeficitAtABreakBeyondTheNext; the empty zip is tried too.
  for (const char* dest : {"60601", "ABCDE", ""}) {
    writeRequest(dest, "44102", "100", "500.00");
    std::string before = readText(request());
    Result r = run();
    EXPECT_EQ(r.exitCode, 1) << dest;
    EXPECT_EQ(readText(request()), before) << dest << ": the request was changed";
    auto log = logLines();
    ASSERT_GE(log.size(), 2u) << dest;
    EXPECT_NE(log[0].substr(0, 1), "b") << dest;
    EXPECT_EQ(log[1].substr(0, 6), "Errors") << dest;
    // A '0' on the Errors line is what the engine reads as an invalid zip code; without one it
    // reads a missing tariff (see the BatchLog cases).
    EXPECT_NE(log[1].find('0'), std::string::npos) << dest << ": " << log[1];
    EXPECT_EQ(readLog(readText(this->log()), "2006").message,
              "Error in Calculation\nNormally Caused By Invalid Zip Codes");
  }
}

TEST_F(Batchdos, MissingOrBrokenEditionIsReportedAsTariffNotFound) {
  // With year 2007 and month 04, releaseFor gives release 02, and the log's third line must name
  // the edition MARS500-200704-R02 that is absent.
  writeRequest("45000", "44102", "100", "500.00", "2007", "04");  // no 2007/04 release 02 here
  EXPECT_EQ(run().exitCode, 1);
  auto log = logLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[0].substr(0, 1), "b");
  EXPECT_EQ(log[1].substr(0, 6), "Errors");
  EXPECT_EQ(log[1].find('0'), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("MARS500-200704-R02"), std::string::npos) << log[2];
  EXPECT_EQ(readLog(readText(this->log()), "2007").message,
            "Error in Calculation\nTarrif file for 2007 Not Found");
  EXPECT_FALSE(answerPresent(answerLine()));

  // The second half appends a lane to the existing edition that uses an unknown scale; the log
  // must name the file, line and scale.
  fs::path lanes = rates() / "MARS500-200604-R03" / "lanes.txt";
  writeText(lanes, readText(lanes) + "460 470 NOSUCH 1.00\n");
  writeRequest("45000", "44102", "100", "500.00");
  EXPECT_EQ(run().exitCode, 1);
  log = logLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1].substr(0, 6), "Errors");
  EXPECT_EQ(log[1].find('0'), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("lanes.txt:9: scale \"NOSUCH\""), std::string::npos) << log[2];
}

TEST_F(Batchdos, MalformedRequestIsRefusedWithoutTouchingOtherFiles) {
  writeRequest("45000", "44102", "100", "500.00");
  // After the warm run the index exists, so a refused request finds nothing left that it could
  // legitimately write.
  Result warm = run();  // leaves the index, so that nothing is left to write
  ASSERT_EQ(warm.exitCode, 0) << warm.err;

  for (const char* bad : {"class Y", "shifted", "answered", "short"}) {
    writeRequest("45000", "44102", std::string(bad) == "class Y" ? "Y" : "100", "500.00");
    std::string line = readText(request());
    // The space shifts every field one column to the right; erasing index 500 drops the old last
    // column, so the length stays 501 and the newline stays last.
    if (std::string(bad) == "shifted") line.insert(0, " ").erase(500, 1);
    // Index 305 is column 306, so the status columns already read RATED, as in a request that was
    // answered before.
    if (std::string(bad) == "answered") line.replace(305, 7, "RATED  ");
    if (std::string(bad) == "short") line = "44101 43215 0\n";
    writeText(request(), line);
    auto before = snapshot();
    Result r = run();
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_EQ(snapshot(), before) << bad << ": a file other than the log changed";
    auto log = logLines();
    ASSERT_GE(log.size(), 2u) << bad;
    EXPECT_EQ(log[0], "Refused") << bad;
    // Exit code 2 and a "Refused" log; the engine still reads the log as "Operation Timed Out".
    EXPECT_EQ(readLog(readText(this->log()), "2006").message, "Operation Timed Out") << bad;
    EXPECT_NE(r.err.find("batchdos"), std::string::npos) << bad;
  }
}

TEST(BatchLog, TheEngineReadsTheLogSo) {
  struct Case {
    const char* log;
    bool busy;
    const char* message;
  } cases[] = {
      {"b\n", true, ""},
      {"Rated\nSMITH.TXT: RATED\n", false, "Operation Timed Out"},
      {"Refused\ncolumn 75 should be blank\n", false, "Operation Timed Out"},
      {"Failed\nErrors 0: invalid zip code\nno lane\n", false,
       "Error in Calculation\nNormally Caused By Invalid Zip Codes"},
      {"Failed\nErrors: tariff edition not found\nMARS 500 2006/04\n", false,
       "Error in Calculation\nTarrif file for 2006 Not Found"},
      {"Failed\nErrors\n", false, "Error in Calculation\nTarrif file for 2006 Not Found"},
      {"Failed\nerrors 0\n", false, "Operation Timed Out"},
      {"", false, "Operation Timed Out"},
  };
  for (const auto& c : cases) {
    // The year given to readLog is the one that appears in the tariff message; an empty log is not
    // busy, and a lower-case "errors" is not taken as an error.
    LogReading r = readLog(c.log, "2006");
    EXPECT_EQ(r.busy, c.busy) << c.log;
    EXPECT_EQ(r.message, c.message) << c.log;
  }
}

TEST_F(Batchdos, FindsTheRequestNamedAsTheBatchFileNamesIt) {
  writeRequest("45000", "44102", "100", "1500.00");
  // "CD \RATES" then "batchdos X:\RATES\smith.TXT": a drive path, and a name in another case.
  Result r = run("X:\\RATES\\smith.TXT");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readAnswer(answerLine())->charge, "450.00");
  // No new file may be created under the case the argument used.
  EXPECT_FALSE(fs::exists(rates() / "smith.TXT"));
}

TEST_F(Batchdos, AMissingRequestFileEndsTheBusyMark) {
  writeText(log(), "b\n");
  Result r = run((rates() / "NOBODY.TXT").string());
  // Exit code 3 for a request that is not there, and the busy mark must still be replaced.
  EXPECT_EQ(r.exitCode, 3);
  auto log = logLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log[0], "b");
}

}  // namespace
}  // namespace rater
