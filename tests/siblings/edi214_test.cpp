// The EDI stand-in's 214 work on both engines: incoming X12 214 files into VXRLTL80 rows (and the
// files it refuses, whole), and outgoing 214 statuses for bills marked "Ready", checked by node-x12.
#include <gtest/gtest.h>

#include <string>

#include "ltl/platform/siblings.h"
#include "q32015/ediflag.h"
#include "siblings/common/x12.h"
#include "tests/siblings/edi_fixture.h"
#include "tests/support/fault_check.h"
#include "tests/support/x12check.h"

namespace {

using sibtest::fn;

// Two statuses from a carrier: a pickup with the parties, manifests and freight, and a delivery.
const std::string kIncoming =
    "ISA*00*          *00*          *02*XPOL           *ZZ*OURCARRIER     "
    "*240308*1015*U*00401*000000451*0*P*>~\n"
    "GS*QM*XPO*OURCARRIER*20240308*1015*451*X*004010~\n"
    "ST*214*0001~\n"
    "B10*X12345*BOL77*XPOL~\n"
    "L11*M1*MA~\n"
    "L11*M2*MA~\n"
    "L11*Y*HM~\n"
    "MS2*XPOL*TR5501~\n"
    "G62*86*20240301~\n"
    "N1*SH*Acme Tool and Die~\n"
    "N3*1 Main St*Dock 4~\n"
    "N4*Akron*OH*44301~\n"
    "N1*CN*Dayton Supply~\n"
    "N4*Dayton*OH*45402~\n"
    "N1*BT*Their Bill To~\n"
    "LX*1~\n"
    "AT7*AF*NS***20240302*0930*LT~\n"
    "AT8*G*L*900*3~\n"
    "K1*Machine parts~\n"
    "SE*18*0001~\n"
    "ST*214*0002~\n"
    "B10*X12399*BOL78*XPOL~\n"
    "LX*1~\n"
    "AT7*D1*NS***20240308*1400*LT~\n"
    "SE*5*0002~\n"
    "GE*2*451~\n"
    "IEA*1*000000451~\n";

// Both wrappers return the report text and keep the entry point's return value in result: a count
// of messages or statuses, 0, or -1 when refused.
class Edi214 : public sibtest::EdiTest {
 protected:
  // Every call here passes an empty folder, and the files are still read from in.
  std::string import(const std::string& folder = "") {
    // The zeroed buffer gives an empty report when nothing is written to it.
    char report[ltl::sib::kEdiReportSize] = {};
    result = importFn(0, folder.c_str(), report, sizeof report);
    return report;
  }
  std::string send() {
    char report[ltl::sib::kEdiReportSize] = {};
    result = sendFn(0, report, sizeof report);
    return report;
  }
  int result = 0;
  ltl::sib::ImportEDI214FilesFn* importFn =
      fn<ltl::sib::ImportEDI214FilesFn>("Q32EDI.DLL", "ImportEDI214Files");
  ltl::sib::SendEDI214StatusesFn* sendFn =
      fn<ltl::sib::SendEDI214StatusesFn>("Q32EDI.DLL", "SendEDI214Statuses");
};

TEST_P(Edi214, IncomingStatusesBecomeMessageRows) {
  std::filesystem::create_directories(in);
  write(in / "xpo.edi", kIncoming);
  EXPECT_EQ(import(), "xpo.edi: 2 message(s) imported\n");
  EXPECT_EQ(result, 2);
  // The two L11*MA become "M1,M2" and L11*Y*HM gives HM "Y". G62*86 fills CLDATE. AF maps to PU
  // with its date in PUDATE, and D1 maps to DLVR with its date in ESTDELDATE. CUSTOMER is the GS
  // sender, XPO.
  EXPECT_EQ(
      rows("SELECT BILLNUMBER,BOL,SCAC,SHIPNAME,SHIPADD1,SHIPADD2,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,CONCITY,"
           "CONZIP,MANIFEST,BILLNAME,TRAILER,CLDATE,PUDATE,ESTDELDATE,STATUS,HM,PIECES,WEIGHT,DESCRIPT,"
           "CUSTOMER FROM VXRLTL80 ORDER BY BILLNUMBER"),
      "X12345|BOL77|XPOL|Acme Tool and Die|1 Main St|Dock 4|Akron|OH|44301|Dayton Supply|Dayton|45402|M1,M2|"
      "Their Bill To|TR5501|03/01/2024|03/02/2024||PU|Y|3|900|Machine parts|XPO;"
      "X12399|BOL78|XPOL|||||||||||||||03/08/2024|DLVR|||||XPO");
  // Moved aside: a second run imports nothing again.
  EXPECT_TRUE(files(in).empty());
  // The imported file is moved to in/done, so the next import finds nothing and reports nothing.
  EXPECT_EQ(files(in / "done").size(), 1u);
  EXPECT_EQ(import(), "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL80"), "2");
}

// A file that is not whole, correct X12 214 is refused with the reason: nothing of it is
// imported, and it stays where it was.
TEST_P(Edi214, BrokenFilesAreRefusedWhole) {
  auto replaced = [](std::string text, const std::string& what, const std::string& with) {
    // Only the first match is replaced.
    text.replace(text.find(what), what.size(), with);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // The report lists the files in name order, a to h, which is why the cases run in that order.
  // Each case breaks the file in one place.
  const Case cases[] = {
      {"a.csv", "BILLNUMBER,STATUS\nX1,DLVR\n", "not X12: the file does not begin with an ISA segment"},
      {"b.edi", kIncoming.substr(0, kIncoming.find("GE*2")), "truncated: group 451 has no GE"},
      {"c.edi", kIncoming.substr(0, kIncoming.find("AT8") + 5),
       "truncated: the last segment has no terminator"},
      {"d.edi", replaced(kIncoming, "SE*18*0001", "SE*17*0001"),
       "count mismatch: SE01 is \"17\" but transaction set 0001 has 18 segments"},
      {"e.edi", replaced(kIncoming, "GE*2*451", "GE*3*451"),
       "count mismatch: GE01 is \"3\" but group 451 has 2 transaction sets"},
      {"f.edi", replaced(kIncoming, "IEA*1*000000451", "IEA*1*000000452"),
       "control number mismatch: IEA02 \"000000452\" closes ISA13 \"000000451\""},
      {"g.edi", replaced(kIncoming, "ST*214*0002", "ST*210*0002"),
       "transaction set 0002 is a 210, not a 214"},
      {"h.edi", replaced(kIncoming, "B10*X12399", "B10*"), "transaction set 0002 has no pro number (B10-01)"},
  };
  std::filesystem::create_directories(in);
  std::string expected;
  for (const Case& c : cases) {
    write(in / c.name, c.text);
    expected += std::string(c.name) + ": refused, " + c.reason + "; nothing imported, the file is kept\n";
  }
  EXPECT_EQ(import(), expected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL80"), "0");
  EXPECT_EQ(files(in).size(), std::size(cases));
  // The checker agrees that each of the X12 ones is broken.
  std::vector<std::filesystem::path> x12;
  for (const Case& c : cases)
    if (std::string(c.name) != "a.csv" && std::string(c.name) < "g") x12.push_back(in / c.name);
  for (const auto& checked : ltltest::x12Check(x12)) EXPECT_FALSE(checked.ok) << checked.file;
}

// "Ready" statuses go out as one interchange per partner and turn "Transfered" once it is on disk;
// what goes out reads back in as the same statuses.
TEST_P(Edi214, ReadyStatusesAreSentOnceAndReadBack) {
  // A status column of '1' is ready to send. Bill 1001 has three ready statuses and 1002 has one,
  // giving 4. Bill 1003 has none.
  exec(
      {"INSERT INTO VXRLTL81 "
       "(BILLNUMBER,RECNO,BILLTO,SHIPNUM,SHIPNAME,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,CONCITY,"
       "PICKUPDATE,DELDATE,DELTIME,ESTDELDATE,ESTDELTIME,PUSTATUS,DELSTATUS,ESTDELSTAT) VALUES "
       "('1001',1,'ACME01',"
       "'BOL1','Smith * Sons','Akron','OH','44301','Dayton Supply','Dayton',{03/01/2024},{03/04/2024},'1430',"
       "{03/04/2024},'0900','1','1','1')",
       "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,BILLTO,PICKUPDATE,PUSTATUS,DELSTATUS,ESTDELSTAT) VALUES "
       "('1002',2,'BETA02',{03/02/2024},'1','0','0')",
       "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,BILLTO,PUSTATUS,DELSTATUS,ESTDELSTAT) VALUES "
       "('1003',3,'ACME01','2','3','0')"});
  std::string report = send();
  EXPECT_EQ(result, 4) << report;
  auto made = files(out);
  ASSERT_EQ(made.size(), 2u);
  auto checked = ltltest::x12Check(made);
  ltltest::expectValidX12(checked);
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(checked[0].interchanges.at(0).receiver, "ACME01");
  // ACME01's file carries the three statuses of bill 1001, and BETA02's carries the one of bill
  // 1002.
  EXPECT_EQ(checked[0].interchanges.at(0).groups.at(0).sets.size(), 3u);
  EXPECT_EQ(checked[1].interchanges.at(0).groups.at(0).sets.size(), 1u);
  const std::string text = read(made[0]);
  EXPECT_EQ(segments(text, "AT7"),
            (std::vector<std::string>{"AT7*AF*NS***20240301", "AT7*D1*NS***20240304*1430*LT",
                                      "AT7***AB*NS*20240304*0900*LT"}));
  EXPECT_EQ(segments(text, "N1*SH").at(0), "N1*SH*Smith Sons");
  // Sent statuses change: PUSTATUS and DELSTATUS go from 1 to 3, and ESTDELSTAT goes from 1 to 2.
  // Other values are left as they were.
  EXPECT_EQ(rows("SELECT BILLNUMBER,PUSTATUS,DELSTATUS,ESTDELSTAT FROM VXRLTL81 ORDER BY RECNO"),
            "1001|3|3|2;1002|3|0|0;1003|2|3|0");
  // The in-progress flag is cleared to "0" after the run.
  EXPECT_EQ(os::getProfileString("EDI", "214InProgress", "", ediIni.string()), "0");

  send();
  // Nothing is ready any more, so nothing is sent and no file is added.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(files(out).size(), 2u);

  // Round trip through the reader.
  std::filesystem::create_directories(in);
  // Importing ACME01's own file gives three rows for 1001: PU, DLVR and AB. The ship name comes
  // back cleaned.
  std::filesystem::copy_file(made[0], in / "back.edi");
  import();
  EXPECT_EQ(rows("SELECT BILLNUMBER,STATUS,PUDATE,ESTDELDATE,SHIPNAME FROM VXRLTL80 ORDER BY RECNO"),
            "1001|PU|03/01/2024||Smith Sons;1001|DLVR||03/04/2024|Smith Sons;1001|AB||03/04/2024|Smith Sons");
}

TEST_P(Edi214, NothingIsSentWhileAnotherRunHoldsTheFlagOrTheFolderCannotBeWritten) {
  exec(
      {"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,BILLTO,PICKUPDATE,PUSTATUS) VALUES ('1001',1,'ACME01',"
       "{03/01/2024},'1')"});
  // Another run holds the shared flag in the same ini file, so sending is refused with -1.
  q32::edi::RunFlag other(ediIni.string(), "210 generation");
  ASSERT_EQ(other.claim(), q32::edi::RunFlag::Claim::Claimed);
  // Only the first 55 characters are compared, because the message goes on past "0 min".
  EXPECT_EQ(send().substr(0, 55), "Other EDI Generation in progress: the flag is set 0 min");
  EXPECT_EQ(result, -1);
  other.release();

  write(root / "blocked", "a file where the folder should be");
  write(ediIni, "[X12]\nOutputFolder=" + (root / "blocked" / "out").string() + "\n");
  std::string report = send();
  // A failed folder is reported per partner. Nothing is marked, so PUSTATUS stays '1' and the flag
  // is cleared.
  EXPECT_NE(report.find("Partner ACME01: The output folder"), std::string::npos) << report;
  EXPECT_NE(report.find("; nothing sent"), std::string::npos) << report;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rows("SELECT PUSTATUS FROM VXRLTL81"), "1");
  EXPECT_EQ(os::getProfileString("EDI", "214InProgress", "", ediIni.string()), "0");
}

// The rows of one file, and the statuses of one partner, are stored all or nothing.
TEST_P(Edi214, ImportAndMarkingAreAllOrNothing) {
  std::filesystem::create_directories(in);
  ltltest::expectAllOrNothing(db(), {"VXRLTL80"}, [&] {
    // Each attempt clears done and rewrites the file, so every run imports the same input again.
    std::filesystem::remove_all(in / "done");
    write(in / "xpo.edi", kIncoming);
    import();
    return result == 2;
  });
  exec(
      {"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,BILLTO,PICKUPDATE,DELDATE,PUSTATUS,DELSTATUS) VALUES "
       "('1001',1,'ACME01',{03/01/2024},{03/02/2024},'1','1')"});
  ltltest::expectAllOrNothing(db(), {"VXRLTL81"}, [&] {
    send();
    // Bill 1001 has ready pickup and delivery statuses, so a full send reports 2.
    return result == 2;
  });
}

LTL_ENGINES(Edi214);

}  // namespace
