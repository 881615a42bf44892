// The zip imports as a user runs them from the menu: ZipImport (the general zip table VXRZIP, from a
// file the user names) and CreateZipImport (zip service rows of VXRLTL98 from c:\corvid.csv), with
// their questions, progress window, status line and failure boxes, on both engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ltl/host/exports.h"
#include "ltl/rating/zipimport.h"
#include "os/paths.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace fs = std::filesystem;
using os::Answer;

// expectBox matches these texts exactly, so they must equal what the imports show.
constexpr const char* kQuestion = "This will import zipcode data\nContinue?";
constexpr const char* kServiceQuestion = "This will import zipcode data from C:\\CORVID.CSV\nContinue?";
// The first line of each file is a header and is not imported. ZipImport takes lines with five
// fields and CreateZipImport lines with seven.
constexpr const char* kHeader = "zip,state,city,longitude,latitude\n";
constexpr const char* kServiceHeader = "carrier,city,state,zip,delterm,servtime,intcode\n";

// Each test gets its own temporary folder, with subfolder c mapped as drive C. The service
// import's fixed file path then resolves to a file the test wrote.
class ZipImports : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // One folder per test ("Name/Engine" made a file name).
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterized test names contain '/', which would nest folders. Replacing it keeps one
    // folder per test, and the pid keeps concurrent runs apart.
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("zipimport-" + std::to_string(getpid()) + "-" + name);
    // Leftovers from an earlier run with the same name are removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "c");
    os::mapDrive('C', dir_ / "c");
  }
  void TearDown() override {
    // Restores the drive map, which also undoes unmapDrive in ServiceFileProblemsAreReported,
    // before the folder is removed.
    os::reloadDriveMap();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in TearDown.
    fs::remove_all(dir_, ec);
    ScreenTest::TearDown();
  }

  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    // Binary mode writes \r\n, NUL bytes and other raw bytes unchanged.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  void writeCorvid(const std::string& text) { write("c/CORVID.CSV", text); }

  // ZipImport of a file as the user answers: OK, the file name, the answer to "Cancel Operation?"
  // when the test presses Cancel, and the closing box.
  int importZips(const std::string& path, std::optional<Answer> cancel = std::nullopt) {
    // Answers are queued in the order the import asks: the confirm, the file name, the optional
    // Cancel Operation? question, then the Finished box.
    desk.expectBox(kQuestion, "Confirm", Answer::Ok);
    desk.expectInput(path, "File Name");
    if (cancel) desk.expectBox("Cancel Operation?", "Confirm", *cancel);
    desk.expectBox("Finished");
    // Returns what ZipImport returns. The tests expect 1 when it finishes and 0 when it ends
    // early.
    return ZipImport(host);
  }
  int importService() {
    desk.expectBox(kServiceQuestion, "Confirm", Answer::Ok);
    desk.expectBox("Finished");
    return CreateZipImport(host);
  }
  std::string zips() {
    return rows("SELECT ZIPCODE,STATE,CITY,LONGITUDE,LATITUDE FROM VXRZIP ORDER BY ZIPCODE");
  }
  std::string progressTitles() {
    std::string out;
    for (const auto& p : desk.progressWindows()) out += (out.empty() ? "" : ";") + p.title;
    return out;
  }

  fs::path dir_;
};

// ---- ZipImport ----------------------------------------------------------------------------------

TEST_P(ZipImports, ZipImportReplacesTheTableWithTheFileAsRead) {
  // An old row that must be gone afterwards, because ZipImport replaces the whole table.
  exec({"INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('99999','Old Town','ZZ',1)"});
  // The file shows each parsing rule. Quotes around fields are dropped, and a comma inside quotes
  // stays. The two-field line is skipped, and extra fields after five are ignored. The long line
  // is cut, the blank line skipped, spaces around fields trimmed, and the last line has no line
  // feed.
  const std::string file =
      write("zips.csv",
            std::string(kHeader) +
                "44101,OH,Cleveland,-81.5996,41.5234\r\n"
                "\"44102\",\"OH\",\"O'Fallon\",\"-81.7\",\"41.4\"\n"  // quotes everywhere
                "44103,OH,\"Cleveland, East\",-81.6,41.5\n"           // comma inside quotes
                "44104,OH\n"                                          // short: skipped
                "44105,OH,Cleveland,-81.6,41.5,extra,fields\n"
                "441060123456,OHIO-STATE," +
                std::string(45, 'x') +
                ",-81.1234567890123456,41.1\n"  // cut to the columns
                "\n"
                "44107 , OH , Lakewood , -81.8 , 41.48");  // no line feed at the end
  EXPECT_EQ(importZips(file), 1);

  // O'Fallon is stored with a backquote for the apostrophe. The long line is cut to 10 characters
  // of zip, 5 of state (OHIO-), 40 x's and a 15-character longitude.
  EXPECT_EQ(
      zips(),
      "44101|OH|Cleveland|-81.5996|41.5234;44102|OH|O`Fallon|-81.7|41.4;44103|OH|Cleveland, East|-81.6|41.5;"
      "44105|OH|Cleveland|-81.6|41.5;4410601234|OHIO-|" +
          std::string(40, 'x') + "|-81.12345678901|41.1;44107|OH|Lakewood|-81.8|41.48");
  // Six rows are stored, each with its own positive record number.
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT RECNO) FROM VXRZIP WHERE RECNO > 0"), "6");

  // What the user saw: the question, the file name box, two progress windows, the last line read.
  const auto& t = desk.transcript();
  // The transcript holds every box and input in order. The first input box is the file name
  // prompt.
  auto input = std::find_if(t.begin(), t.end(), [](auto& e) { return e.kind == os::EntryKind::InputBox; });
  ASSERT_NE(input, t.end());
  EXPECT_EQ(input->caption, "File Name");
  EXPECT_EQ(input->text, "Enter Import File Location/Name:");
  EXPECT_EQ(progressTitles(), "...initializing;Importing Zipcode Service File");
  const os::ProgressState& p = *desk.lastProgress();
  // High and position count every line of the file: the header, seven data lines including the
  // short and blank ones, and the unterminated last line, 9 in all.
  EXPECT_EQ(p.high, 9);
  EXPECT_EQ(p.position, 9);
  EXPECT_EQ(p.text, "Adding Zipcode 44107 : City Lakewood : State OH");
  EXPECT_FALSE(p.open);
  EXPECT_EQ(os::hostStatus(host), "Reading Line : 9");
  EXPECT_EQ(desk.boxes().back(), os::Box("Finished", "Tallowmere"));
}

TEST_P(ZipImports, ZipImportMakesTheTableWhenThereIsNone) {
  exec({"DROP TABLE VXRZIP"});
  EXPECT_EQ(importZips(write("z.csv", std::string(kHeader) + "44101,OH,Cleveland,-81.5,41.5\n")), 1);
  EXPECT_EQ(zips(), "44101|OH|Cleveland|-81.5|41.5");
  // Its index came with it.
  EXPECT_EQ(importZips(write("z2.csv", std::string(kHeader) + "44102,OH,Cleveland,-81.5,41.5\n")), 1);
  // Only the second file's row remains, so the second run replaced the table the first run made.
  EXPECT_EQ(zips(), "44102|OH|Cleveland|-81.5|41.5");
}

TEST_P(ZipImports, QuestionsCanEndTheImportBeforeAnythingHappens) {
  exec({"INSERT INTO VXRZIP (ZIPCODE,RECNO) VALUES ('99999',1)"});
  const std::string file = write("z.csv", std::string(kHeader) + "44101,OH,Cleveland,-81.5,41.5\n");

  // Cancel on the first question returns 0. The transcript then holds only that box.
  desk.expectBox(kQuestion, "Confirm", Answer::Cancel);
  EXPECT_EQ(ZipImport(host), 0);
  EXPECT_EQ(desk.transcript().size(), 1u) << "no file name asked";

  // An empty name is asked again; Cancel ends.
  desk.expectBox(kQuestion, "Confirm", Answer::Ok);
  // Empty and blank names are asked again. nullopt answers the input box without a name, which
  // ends the import.
  desk.expectInput("", "File Name").expectInput("   ", "File Name").expectInput(std::nullopt, "File Name");
  EXPECT_EQ(ZipImport(host), 0);
  EXPECT_TRUE(desk.progressWindows().empty());
  // The old 99999 row, with its other columns empty, is still there.
  EXPECT_EQ(zips(), "99999||||") << "the table is kept";

  desk.expectBox(kServiceQuestion, "Confirm", Answer::Cancel);
  EXPECT_EQ(CreateZipImport(host), 0);
  EXPECT_TRUE(desk.progressWindows().empty());
}

TEST_P(ZipImports, FilesThatCannotBeImportedChangeNothing) {
  struct Case {
    const char* what;
    std::string content;  // empty with `missing`
    bool missing;
    const char* text;
    const char* caption;
  };
  // NUL bytes ahead of CSV-looking lines. The file must be refused as not text before any line is
  // used.
  const std::string binary =
      std::string("PK\x03\x04", 4) + std::string("\0\0\x14\0zip,state\n44101,OH,A,1,2\n", 27);
  // Three cases share the caption Empty File: an empty file, a header only, and only short or
  // blank lines. Their text names the path and says no line after the first has 5 fields.
  const Case cases[] = {
      {"missing", "", true, "Unable To Open File", "Error"},
      {"binary", binary, false, "Unable To Open File", "Not A Text File"},
      {"empty", "", false, nullptr, "Empty File"},
      {"header only", kHeader, false, nullptr, "Empty File"},
      {"only short lines", std::string(kHeader) + "44101,OH,Cleveland\n\n44102\n", false, nullptr,
       "Empty File"},
  };
  exec({"INSERT INTO VXRZIP (ZIPCODE,RECNO) VALUES ('99999',1)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desk.clearTranscript();
    std::string path = (dir_ / "file.csv").string();
    // Removing the file first means the missing case finds nothing left by the case before it.
    fs::remove(path);
    if (!c.missing) write("file.csv", c.content);
    desk.expectBox(kQuestion, "Confirm", Answer::Ok);
    desk.expectInput(path, "File Name");
    const std::string text =
        c.text ? c.text : "No Zip Codes To Import\n" + path + " has no line after the first with 5 fields.";
    desk.expectBox(text, c.caption);
    EXPECT_EQ(ZipImport(host), 0);
    EXPECT_EQ(zips(), "99999||||");
    // Only the initializing window appeared, so the check happened before any import began and the
    // old row stays.
    EXPECT_EQ(desk.lastProgress()->title, "...initializing") << "no import started";
  }
}

TEST_P(ZipImports, CancelKeepsTheRowsReadSoFar) {
  std::string text = kHeader;
  // Nine data lines, 44101 to 44109, after the header.
  for (int i = 1; i <= 9; ++i) text += "4410" + std::to_string(i) + ",OH,Cleveland,-81.5,41.5\n";
  const std::string file = write("z.csv", text);

  // Going on after all: every row.
  desk.cancelProgressAt(5);
  EXPECT_EQ(importZips(file, Answer::No), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRZIP"), "9");

  // Stopping at line 5: lines 2 to 4 are kept, the old table is gone.
  desk.cancelProgressAt(5);
  EXPECT_EQ(importZips(file, Answer::Yes), 0);
  EXPECT_EQ(rows("SELECT ZIPCODE FROM VXRZIP ORDER BY ZIPCODE"), "44101;44102;44103");
  // The status line shows 4, the last line read before the stop.
  EXPECT_EQ(os::hostStatus(host), "Reading Line : 4");
}

TEST_P(ZipImports, ADatabaseFailureKeepsTheOldTable) {
  const std::string file = write("z.csv", std::string(kHeader) +
                                              "44101,OH,Cleveland,-81.5,41.5\n"
                                              "44102,OH,Cleveland,-81.5,41.5\n"
                                              "44103,OH,Cleveland,-81.5,41.5\n");
  // pattern picks the statement text that fails, and closing is the caption of the last box. table
  // is the zips stored afterwards.
  struct Case {
    const char* pattern;
    q32::FaultPlan::Effect effect;
    const char* closing;  // the last box
    const char* table;
  };
  using E = q32::FaultPlan::Effect;
  // A failed COMMIT, a failed CREATE TABLE or a dropped connection keeps 99999, so the replacement
  // is all or nothing. One failed INSERT only loses its line, here 44101: 44102 and 44103 are
  // stored and the run still ends with Finished.
  const Case cases[] = {
      {"COMMIT", E::FailStatement, "SQL Failure", "99999"},
      {"CREATE TABLE VXRZIP", E::FailStatement, "SQL Failure", "99999"},
      {"INSERT INTO VXRZIP", E::DropConnection, "SQL Failure", "99999"},
      // One line fails: it is shown, the others are stored.
      {"INSERT INTO VXRZIP", E::FailStatement, "Tallowmere", "44102;44103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Each case starts from the single old row.
    exec({"DELETE FROM VXRZIP", "INSERT INTO VXRZIP (ZIPCODE,RECNO) VALUES ('99999',1)"});
    desk.clearTranscript();
    desk.expectBox(kQuestion, "Confirm", Answer::Ok);
    desk.expectInput(file, "File Name");
    // A one-line failure shows SQL Failure and then Finished. The other cases end at SQL Failure.
    if (std::string(c.closing) == "Tallowmere")
      desk.expectBox("", "SQL Failure").expectBox("Finished");
    else
      desk.expectBox("", "SQL Failure");
    q32::FaultPlan plan;
    plan.pattern = c.pattern;
    plan.effect = c.effect;
    db().injectFault(plan);
    ZipImport(host);
    // The fault must have fired, or the case exercised nothing.
    EXPECT_TRUE(db().faultFired());
    db().clearFault();
    EXPECT_EQ(desk.lastBox().caption, c.closing);
    // No transaction is left open after any failure.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(rows("SELECT ZIPCODE FROM VXRZIP ORDER BY ZIPCODE"), c.table);
  }
}

// ---- CreateZipImport ----------------------------------------------------------------------------

TEST_P(ZipImports, CreateZipImportAppendsServiceRowsWithTheCarriersVendor) {
  // Vendor 4076, which TTFG maps to, and ACME have VXRAP50 names. The existing VXRLTL98 row shows
  // that the import appends rather than replaces.
  exec({"INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('4076','Tri-State Freight',1)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Cartage',2)",
        "INSERT INTO VXRLTL98 (ZIPCODE,CITY,RECNO) VALUES ('00001','Kept',1)"});
  // TTFG maps to 4076 and gets its name, and ACME has no mapping so it is its own vendor. An empty
  // carrier gives no vendor, and the six-field line is skipped. BDTX maps to 4869, which has no
  // VXRAP50 row, so its name stays empty. Quoted "NVST" keeps its quotes, so it matches no
  // mapping.
  writeCorvid(std::string(kServiceHeader) +
              "TTFG,O'Fallon,MO,63366,STL,2,STL\r\n"
              "ACME,Akron,OH,44301,AKR,1,CLE\n"       // not in the table: its own vendor
              ",Kent,OH,44240,AKR,1,CLE\n"            // no carrier: no vendor
              "RDWY,Toledo,OH,43601,TOL,1\n"          // six fields: skipped
              "BDTX,Dallas,TX,75201,DAL,3,DAL,x\n"    // vendor 4869 is not in VXRAP50
              "\"NVST\",Reno,NV,89501,RNO,4,RNO\n");  // quotes are kept here
  EXPECT_EQ(importService(), 1);
  // Sorted by zip: the kept row, then the five imported rows, with the apostrophe again stored as
  // a backquote.
  EXPECT_EQ(rows("SELECT CARRIER,CITY,STATE,ZIPCODE,DELTERM,SERVTIME,INTCODE,VENDOR,VENDNAME FROM VXRLTL98 "
                 "ORDER BY ZIPCODE"),
            "|Kept||00001|||||;|Kent|OH|44240|AKR|1|CLE||;ACME|Akron|OH|44301|AKR|1|CLE|ACME|Acme Cartage;"
            "TTFG|O`Fallon|MO|63366|STL|2|STL|4076|Tri-State Freight;BDTX|Dallas|TX|75201|DAL|3|DAL|4869|;"
            "\"NVST\"|Reno|NV|89501|RNO|4|RNO|\"NVST\"|");
  // The progress text is the last data line. The status line counts 7 lines, header included.
  EXPECT_EQ(desk.lastProgress()->text, "Adding Carrier \"NVST\" : City Reno : Zip 89501");
  EXPECT_EQ(os::hostStatus(host), "Reading Line : 7");

  // A second run appends the same rows again, with new record numbers.
  EXPECT_EQ(importService(), 1);
  // The second run adds the same five rows again: 1 + 5 + 5 = 11, each with its own record number.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98"), "11");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT RECNO) FROM VXRLTL98"), "11");
}

TEST(ZipImportCarriers, CodesGiveTheirVendors) {
  const std::pair<const char*, const char*> table[] = {
      {"", ""},         {"TTFG", "4076"}, {"RDWY", "4072"}, {"SPAI", "4805"}, {"GNZK", "439"},
      {"DSFL", "1533"}, {"RTLA", "2087"}, {"BRLR", "487"},  {"JAHN", "4833"}, {"RSMX", "1667"},
      {"BDTX", "4869"}, {"AFTL", "488"},  {"MRGQ", "487"},  {"VNST", "478"},  {"NVST", "478"},
      {"XYZ", "XYZ"},   {"ttfg", "ttfg"}};
  // Known codes map to vendor references, and two codes may share one. An unknown code, including
  // a lower-case known one, maps to itself, and empty stays empty.
  for (auto [code, vendor] : table) EXPECT_EQ(ltl::zipimport::vendorForCarrier(code), vendor) << code;
}

TEST_P(ZipImports, ServiceFileProblemsAreReported) {
  // No file at c:\corvid.csv.
  desk.expectBox(kServiceQuestion, "Confirm", Answer::Ok);
  desk.expectBox("Unable To Open File", "Error");
  EXPECT_EQ(CreateZipImport(host), 0);

  // A drive nobody mapped: the same box, and the reason on the status line.
  os::unmapDrive('C');
  // LTL_DRIVE_C is cleared as well before the map is reloaded, so drive C resolves nowhere.
  unsetenv("LTL_DRIVE_C");
  os::reloadDriveMap();
  desk.expectBox(kServiceQuestion, "Confirm", Answer::Ok);
  desk.expectBox("Unable To Open File", "Error");
  EXPECT_EQ(CreateZipImport(host), 0);
  // The box is the same as for a missing file, but the status line names the path that was tried.
  EXPECT_NE(os::hostStatus(host).find("c:\\corvid.csv"), std::string::npos) << os::hostStatus(host);
  // Neither case writes a row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL98"), "0");
}

TEST_P(ZipImports, AFailedInsertIsShownAndTheImportGoesOn) {
  // A unique index on ZIPCODE makes the second 44301 line fail on insert.
  exec({"CREATE UNIQUE INDEX VXRLTL98_TESTZIP ON VXRLTL98 (ZIPCODE)"});
  writeCorvid(std::string(kServiceHeader) +
              "TTFG,Akron,OH,44301,AKR,1,CLE\n"
              "TTFG,Akron Twice,OH,44301,AKR,1,CLE\n"
              "TTFG,Kent,OH,44240,AKR,1,CLE\n");
  desk.expectBox(kServiceQuestion, "Confirm", Answer::Ok);
  desk.expectBox("", "SQL Failure");
  desk.expectBox("Finished");
  // The import still returns 1 and stores Kent (44240) and Akron (44301), in zip order. Akron
  // Twice is lost.
  EXPECT_EQ(CreateZipImport(host), 1);
  EXPECT_EQ(rows("SELECT CITY FROM VXRLTL98 ORDER BY ZIPCODE"), "Kent;Akron");
  // boxes()[1] is the box after the confirm. Its text must begin with the failing INSERT, up to
  // just before RECNO's value.
  const os::Box failure = desk.boxes()[1];
  EXPECT_EQ(
      failure.text.rfind("INSERT INTO VXRLTL98 (CARRIER,CITY,STATE,ZIPCODE,DELTERM,SERVTIME,INTCODE,RECNO,"
                         "VENDOR,VENDNAME) VALUES ('TTFG','Akron Twice','OH','44301','AKR','1','CLE',",
                         0),
      0u)
      << failure.text;
}

// ---- the shipped zip codes ----------------------------------------------------------------------

TEST_P(ZipImports, TheShippedZipCodesImportWhole) {
  // The full file is loaded on SQLite only, so the PostgreSQL run is skipped.
  if (engine() == q32::Engine::PostgreSQL) GTEST_SKIP() << "the whole file is loaded on SQLite";
  // The checkout this test was built from (a relative source name is taken from the build folder,
  // the one above bin/).
  fs::path source(__FILE__);
  // A relative __FILE__ is resolved from the running executable's folder, two levels up, which is
  // the folder above bin/.
  if (source.is_relative()) source = fs::canonical("/proc/self/exe").parent_path().parent_path() / source;
  const std::string file =
      (source.parent_path() / "../../../data/zipcodes/zipcodes.csv").lexically_normal().string();
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(importZips(file), 1);
  // 42556 lines, header included, give 42555 rows, each with a distinct record number.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRZIP"), "42555");
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT RECNO) FROM VXRZIP"), "42555");
  EXPECT_EQ(rows("SELECT ZIPCODE,STATE,CITY,LONGITUDE,LATITUDE FROM VXRZIP WHERE ZIPCODE = '44101'"),
            "44101|OH|Cleveland|-81.5996|41.5234");
  EXPECT_EQ(os::hostStatus(host), "Reading Line : 42556");
  EXPECT_EQ(desk.lastProgress()->position, 42556);

  // Cancelled after several batches: every line read is kept, and nothing after it.
  desk.cancelProgressAt(30000);
  EXPECT_EQ(importZips(file, Answer::Yes), 0);
  const std::string status = os::hostStatus(host);
  ASSERT_EQ(status.rfind("Reading Line : ", 0), 0u) << status;
  // 15 is the length of "Reading Line : ".
  const long read = std::stol(status.substr(15));
  EXPECT_GE(read, 30000);
  EXPECT_LT(read, 30100);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRZIP"), std::to_string(read - 1));
}

// Instantiates the fixture's parameterized tests for the engines.
LTL_ENGINES(ZipImports);

}  // namespace
