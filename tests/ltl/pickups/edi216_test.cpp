// The EDI 216 pickup file written byte for byte on both engines: the flat layout, the layout of
// carrier KWRL, country codes, appended blocks and the refusals that write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ltl/pickups/edi216.h"
#include "tests/support/db_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace ltl::pickups;

// Each test gets its own output directory, named from the process id and this fixture's address,
// so tests running at the same time never share a file. Carriers ODFL and KWRL are marked to
// receive 216 pickups and NOPE is not. Pickup 10 has one consignee line whose LINK is '10'.
class Edi216 : public ltltest::DbTest {
 protected:
  Edi216() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    // Stop here if the base fixture skipped this engine or already failed, so no directory or rows
    // are made for a test that will not run.
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = fs::temp_directory_path() /
           ("edi216-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
    out_ = (dir_ / "pickups.216").string();
    // The configuration row points FILENAME2 at the per-test file with format CORVID; the refusal
    // cases overwrite these two columns.
    const std::string config =
        "INSERT INTO VXREDI40 (FILENAME2,EDIFORMAT,RECNO) VALUES ('" + out_ + "','CORVID',1)";
    // The state rows map ON to Canada and OH to US. VXRAR50 holds the consignee's street lines ('9
    // Bay St', 'Unit 4') that the expected output uses; the shipper's street lines come from the
    // pickup row itself.
    exec({config, "INSERT INTO VXRLTL20 (RECNO,CUSTCODE) VALUES (1,'')",
          "INSERT INTO VXREDI13 (REFERENCE,CODE,EDI216,REF216,SUBJECT216,MESSAGE,RECNO) "
          "VALUES ('ODFL','OD','1','REF9','Pickup request','TO:OD',1)",
          "INSERT INTO VXREDI13 (REFERENCE,CODE,EDI216,REF216,SUBJECT216,MESSAGE,RECNO) "
          "VALUES ('KWRL','KW','1','R2','Pickups','TO:KW',2)",
          "INSERT INTO VXREDI13 (REFERENCE,CODE,EDI216,RECNO) VALUES ('NOPE','NO','0',3)",
          "INSERT INTO VXRTR34 (REFERENCE,COUNTRY,RECNO) VALUES ('ON','Canada',1)",
          "INSERT INTO VXRTR34 (REFERENCE,COUNTRY,RECNO) VALUES ('OH','US',2)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,ADDRESS2,RECNO) VALUES ('NORTH','North Co','9 Bay "
          "St','Unit 4',1)",
          "INSERT INTO VXRLTL1 "
          "(SHIPREF,NAME,CONTACT,ADDRESS,ADDRESS2,PALLETS,WEIGHT,CARRIER,PHONE,LOOSEPCS,UNITWGHT,"
          "CITY,STATE,ZIP,DATE2,TIME2,RECNO) VALUES ('ACME01','Acme Tool','Pat Doe','1 Main St','Dock "
          "2','4','1800',"
          "'ODFL','216-555-0100','3','P','Cleveland','OH','44101',{03/05/2024},'9:30',10)",
          "INSERT INTO VXRLTL2 (REFERENCE,NAME,CITY,STATE,ZIP,PICKUPNUM,CUSTSRCH,LINK,RECNO) "
          "VALUES ('NORTH','North Co','Toronto','ON','M5V','777','C','10',1)"});
  }
  void TearDown() override {
    std::error_code ec;
    // Uses the error_code overload, so a directory that is already gone or cannot be removed does
    // not throw during teardown.
    fs::remove_all(dir_, ec);
    DbTest::TearDown();
  }
  std::string written() const {
    // Opened in binary so the "\n" bytes are compared exactly. A file that does not exist yields
    // an empty string.
    std::ifstream in(out_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string out_;
};

TEST_P(Edi216, FlatLayoutByteForByte) {
  Edi216Result r = WriteEdi216(db(), 10);
  ASSERT_TRUE(r.written) << r.error;
  // The preamble comes from carrier ODFL's row: MESSAGE goes in angle brackets, then REF216 and
  // SUBJECT216. After it come the shipper's 01, 02, 03, 04, 06 and 07 records, then 04, 06 and 07
  // for the consignee.
  const std::string expected =
      "<TO:OD>\n"
      "\\P:216REF9 Pickup request\n"
      "01OD  030520240930    777\n"
      "02SHPat Doe" +
      std::string(53, ' ') +
      "TE216-555-0100\n"
      "033" +
      std::string(14, ' ') + "4" + std::string(14, ' ') +
      "P1800\n"
      "04SH Acme Tool\n"
      "061 Main St" +
      std::string(46, ' ') +
      "Dock 2\n"
      "07Cleveland" +
      std::string(21, ' ') + "OH44101" + std::string(10, ' ') +
      "USA\n"
      "04CN North Co\n"
      "069 Bay St" +
      std::string(47, ' ') +
      "Unit 4\n"
      "07Toronto" +
      std::string(23, ' ') + "ONM5V" + std::string(12, ' ') + "CAN\n";
  // The padding counts are the layout. "02SH" plus "Pat Doe" plus 53 spaces is 64 characters, so
  // TE starts at the 65th. "06" plus the street plus its padding is 57 characters for both
  // addresses, so the second street line sits at the same column. In each 07 record, city plus
  // padding fills 32 characters, then 2 for the state and 15 for the zip, so the country starts at
  // 49 in both.
  EXPECT_EQ(written(), expected);
}

TEST_P(Edi216, HeaderPadsFromAPartnerCodeOfTwoCharacters) {
  std::string block, file, error;
  ASSERT_TRUE(BuildEdi216(db(), 10, block, file, error)) << error;
  // Finding "\n01" skips the two preamble lines, and the +1 drops the newline itself.
  std::string header = block.substr(block.find("\n01") + 1);
  header = header.substr(0, header.find('\n'));
  // "01" plus "OD" padded to four characters is 6, so the date starts at index 6 and the 8-wide
  // time field at 14.
  EXPECT_EQ(header.substr(6, 8), "03052024") << "the date at the 7th character, without slashes";
  EXPECT_EQ(header.substr(14, 8), "0930    ") << "9:30 as 0930";
  EXPECT_EQ(header.substr(22), "777");
}

// ZZ has no state row and still gives USA. JA gives MEX only once a row for it says Mexico.
TEST_P(Edi216, CountryCodesFromTheStateFile) {
  struct Case {
    std::string state, country;
  } cases[] = {{"ON", "CAN"}, {"OH", "USA"}, {"ZZ", "USA"}};
  for (const auto& c : cases) {
    // Only the consignee line changes. The shipper stays in OH, and the consignee's 07 record is
    // the block's last line.
    const std::string set = "UPDATE VXRLTL2 SET STATE = '" + c.state + "' WHERE RECNO = 1";
    exec({set});
    std::string block, file, error;
    ASSERT_TRUE(BuildEdi216(db(), 10, block, file, error)) << error;
    EXPECT_TRUE(block.ends_with(c.country + "\n")) << c.state;
  }
  exec({"INSERT INTO VXRTR34 (REFERENCE,COUNTRY,RECNO) VALUES ('JA','Mexico',3)",
        "UPDATE VXRLTL2 SET STATE = 'JA' WHERE RECNO = 1"});
  std::string block, file, error;
  ASSERT_TRUE(BuildEdi216(db(), 10, block, file, error));
  EXPECT_TRUE(block.ends_with("MEX\n"));
}

TEST_P(Edi216, ConsecutivePickupsAppendTheirBlocks) {
  ASSERT_TRUE(WriteEdi216(db(), 10).written);
  const std::string once = written();
  ASSERT_TRUE(WriteEdi216(db(), 10).written);
  // The second block lands after the first, so a write never truncates the file.
  EXPECT_EQ(written(), once + once);
}

TEST_P(Edi216, CarrierKwrlGetsItsOwnLayout) {
  exec({"UPDATE VXRLTL1 SET CARRIER = 'KWRL' WHERE RECNO = 10"});
  std::string block, file, error;
  ASSERT_TRUE(BuildEdi216(db(), 10, block, file, error)) << error;
  std::vector<std::string> r;
  std::stringstream s(block);
  // Expected 11 lines: 2 preamble lines, 6 shipper records and 3 consignee records. r[8] is
  // therefore the consignee's 04 record.
  for (std::string l; std::getline(s, l);) r.push_back(l);
  ASSERT_EQ(r.size(), 11u);
  // For KWRL the header carries the full carrier reference instead of the code KW. The 02 and 04
  // records gain a space after the record number.
  EXPECT_EQ(r[2], "01KWRL  030520240930    777");
  EXPECT_EQ(r[3], "02 SHPat Doe" + std::string(53, ' ') + "TE216-555-0100");
  EXPECT_EQ(r[4], "03KWRL  3" + std::string(14, ' ') + "4" + std::string(14, ' ') + "P1800");
  EXPECT_EQ(r[5], "04 SH Acme Tool");
  EXPECT_EQ(r[8], "04 CN North Co");
}

TEST_P(Edi216, RefusalsWriteNothing) {
  // The parent directory "missing" is never created, so opening this path cannot succeed.
  const std::string missing = (dir_ / "missing" / "x.216").string();
  struct Case {
    std::string setup, undo, error;
  } cases[] = {
      {"UPDATE VXREDI40 SET EDIFORMAT = 'SLCASE X12'", "UPDATE VXREDI40 SET EDIFORMAT = 'CORVID'",
       "SLCase X12 EDI Format not supported yet"},
      {"UPDATE VXREDI40 SET EDIFORMAT = 'CASS LOGISTICS'", "UPDATE VXREDI40 SET EDIFORMAT = ''",
       "Cass Logistics EDI Format not supported yet"},
      {"UPDATE VXRLTL1 SET CARRIER = 'NOPE'", "UPDATE VXRLTL1 SET CARRIER = 'NONE'",
       "Carrier NOPE is not set up to receive 216 pickups"},
      {"UPDATE VXRLTL1 SET CARRIER = 'NONE'", "UPDATE VXRLTL1 SET CARRIER = 'ODFL'",
       "Carrier NONE is not set up to receive 216 pickups"},
      {"UPDATE VXREDI40 SET FILENAME2 = '" + missing + "'", "DELETE FROM VXREDI40",
       "Unable To Open File : " + missing},
      {"SELECT RECNO FROM VXREDI40", "SELECT RECNO FROM VXREDI40", "Cannot Find Configuration File"},
  };
  // The cases run in order and each undo sets up what follows. The carrier cases run with
  // EDIFORMAT blank. The file-path case's undo deletes the configuration row, and the last case,
  // whose setup and undo are plain SELECTs, relies on that for its message.
  for (const auto& c : cases) {
    exec({c.setup});
    Edi216Result r = WriteEdi216(db(), 10);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.error, c.error);
    // Neither the configured file nor the missing directory may appear, whatever the refusal.
    EXPECT_FALSE(fs::exists(out_)) << c.error;
    EXPECT_FALSE(fs::exists(missing)) << c.error;
    exec({c.undo});
  }
}

LTL_ENGINES(Edi216);

}  // namespace
