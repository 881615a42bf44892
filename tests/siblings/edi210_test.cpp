// The trucking stand-in's EDI 210 writer on both engines: real X12 004010 210 interchanges, checked
// by node-x12, the three partner forms, separators in data, control numbers across runs, and the
// failures that must leave nothing behind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ltl/platform/siblings.h"
#include "siblings/common/x12.h"
#include "tests/siblings/edi_fixture.h"
#include "tests/support/x12check.h"

namespace {

using sibtest::fn;

// SetUp adds two customers, and only ACME01 has an EDI partner row: form PELLA2, code ACMEEDI. It
// adds four bills: 41 and 42 for ACME01, 43 for BETA02, and 44 for BETA02 with no delivery date.
// Names and addresses carry '*', '~', ':' and '^' to exercise cleaning.
class Edi210 : public sibtest::EdiTest {
 protected:
  void SetUp() override {
    EdiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec(
        {"INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('ACME01','Acme Tool * Die','1 Main St~Dock 4','Cleveland','OH','44101',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('BETA02','Beta Parts',2)",
         "INSERT INTO VXREDI03 (REFERENCE,NAME,CODE,EDI210,FORM210,RECNO) "
         "VALUES ('ACME01','Acme','ACMEEDI','1','PELLA2',1)"});
    addBill(41, "1001", "ACME01", "09/15/2024");
    addBill(42, "1002", "ACME01", "09/16/2024");
    addBill(43, "2001", "BETA02", "09/16/2024");
    addBill(44, "2002", "BETA02", "");
  }
  // The four VXRLTL82 lines get RECNO recno followed by 1 to 4, so bill 41 gives 411 to 414,
  // unique across bills. A VXRTRPO row adds PO-B as a second PO. An empty delivery date is stored
  // as NULL.
  void addBill(int recno, const std::string& pro, const std::string& billTo, const std::string& delivered) {
    const std::string r = std::to_string(recno);
    exec(
        {"INSERT INTO VXRLTL81 "
         "(BILLNUMBER,RECNO,BILLTO,BILLNAME,BILLTYPE,SHIPNUM,PICKUPDATE,DELDATE,SHIPNAME,"
         "SHIPADD1,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,CONADD1,CONCITY,CONSTATE,CONZIP,BILLAMT,PONUMBER) "
         "VALUES ('" +
             pro + "'," + r + ",'" + billTo + "','Bill To Name','2','BOL-" + pro + "',{09/10/2024}," +
             (delivered.empty() ? std::string("NULL") : "{" + delivered + "}") +
             ",'Smith * Jones: Ltd','5 Elm~St','Akron','OH','44301','Consignee ^ Co','9 "
             "Oak','Dayton','OH','45402',"
             "'123.45','PO-A')",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES ('" + pro +
             "','4','Pallets','70','1500','10.00','150.00'," + r + "1)",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES ('" + pro +
             "','','Discount','','','','-40.00'," + r + "2)",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES ('" + pro +
             "','','Fuel Surcharge','','','','13.45'," + r + "3)",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES ('" + pro +
             "','','Invoice Total','','','','123.45'," + r + "4)",
         "INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES ('" + pro + "','F','PO-B'," + r +
             ")"});
  }
  std::string lastError() {
    // The zeroed buffer reads as an empty string when no error was copied into it.
    char buf[ltl::sib::kGenerateLTL210ErrorSize] = {};
    error(buf, sizeof buf);
    return buf;
  }

  // A run takes these calls in order: header picks the form, bill adds a bill by RECNO text, and
  // flush finishes the open file. After a failure, error returns the message.
  ltl::sib::GenerateLTL210SetWriteHeaderFn* header =
      fn<ltl::sib::GenerateLTL210SetWriteHeaderFn>("Q32TR.DLL", "GenerateLTL210SetWriteHeader");
  ltl::sib::GenerateLTL210Fn* bill = fn<ltl::sib::GenerateLTL210Fn>("Q32TR.DLL", "GenerateLTL210");
  ltl::sib::GenerateLTL210FlushFn* flush =
      fn<ltl::sib::GenerateLTL210FlushFn>("Q32TR.DLL", "GenerateLTL210Flush");
  ltl::sib::GenerateLTL210LastErrorFn* error =
      fn<ltl::sib::GenerateLTL210LastErrorFn>("Q32TR.DLL", "GenerateLTL210LastError");
};

// One interchange per partner: every bill one 210 set, the summary lines as charges, and data with
// separators cleaned so that the strict parser accepts the file.
TEST_P(Edi210, EachFormWritesAValidInterchangePerPartner) {
  struct Case {
    const char* form;
    const char* b3;      // B3 up to the date
    const char* billTo;  // N1*BT
    bool currency;
  };
  // PELLA2 names the bill-to by the partner's EDI code ACMEEDI, while the other forms use the
  // customer reference. RNL leaves the BOL out of B3.
  const Case cases[] = {
      {"RNL", "B3**1001**CC*L", "N1*BT*Acme Tool Die*93*ACME01", false},
      {"PELLA", "B3**1001*BOL-1001*CC*L", "N1*BT*Acme Tool Die*ZZ*ACME01", false},
      {"PELLA2", "B3**1001*BOL-1001*CC*L", "N1*BT*Acme Tool Die*ZZ*ACMEEDI", true},
  };
  std::set<std::string> controls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Clearing the output first means files(out) lists only this form's two files.
    std::filesystem::remove_all(out);
    ASSERT_EQ(header(0, c.form), 1);
    EXPECT_EQ(bill(0, "41"), 1) << lastError();
    EXPECT_EQ(bill(0, "42"), 1) << lastError();
    // Bill 43 belongs to BETA02, so a second file is started and the flush below finishes it.
    EXPECT_EQ(bill(0, "43"), 1) << lastError();  // another partner: the first file is finished
    ASSERT_EQ(flush(0), 1) << lastError();
    auto made = files(out);
    ASSERT_EQ(made.size(), 2u);
    auto checked = ltltest::x12Check(made);
    ltltest::expectValidX12(checked);
    ASSERT_EQ(checked.size(), 2u);
    for (auto& f : checked) {
      ASSERT_EQ(f.interchanges.size(), 1u);
      controls.insert(std::to_string(f.interchanges[0].control));
      EXPECT_EQ(f.interchanges[0].sender, "OURCARRIER");
    }
    // The first file is ACME01's, with bills 41 and 42 as two sets.
    ASSERT_EQ(checked[0].interchanges[0].groups.at(0).sets.size(), 2u);
    EXPECT_EQ(checked[0].interchanges[0].receiver, "ACME01");
    EXPECT_EQ(checked[1].interchanges[0].groups.at(0).sets.size(), 1u);

    const std::string text = read(made[0]);
    EXPECT_EQ(segments(text, "B3").at(0).substr(0, std::string(c.b3).size()), c.b3);
    // The ten characters after the prefix hold the date and its separators, so they are skipped.
    // The amount 123.45 is written as 12345, with no point.
    EXPECT_EQ(segments(text, "B3").at(0).substr(std::string(c.b3).size() + 10), "12345****OURC");
    EXPECT_EQ(segments(text, "C3").size(), c.currency ? 2u : 0u);
    EXPECT_EQ(segments(text, "N1*BT").at(0), c.billTo);
    EXPECT_EQ(segments(text, "N3").at(2), "N3*1 Main St Dock 4");
    // Separators are dropped and the spaces around them collapse: "Smith * Jones: Ltd" becomes
    // "Smith Jones Ltd".
    EXPECT_EQ(segments(text, "N1*SH").at(0), "N1*SH*Smith Jones Ltd");
    EXPECT_EQ(segments(text, "N1*CN").at(0), "N1*CN*Consignee Co");
    // BOL and both PO numbers as references, the dates, the line and the two charges, the totals.
    EXPECT_EQ(segments(text, "N9").size(), std::string(c.form) == "PELLA2" ? 8u : 6u);
    EXPECT_EQ(segments(text, "G62").at(0), "G62*86*20240910");
    // Code 86 carries the pickup date (09/10) and 35 the delivery date (09/15) of bill 41.
    EXPECT_EQ(segments(text, "G62").at(1), "G62*35*20240915");
    EXPECT_EQ(segments(text, "L0").at(0), "L0*1***1500*G***4*PCS");
    // Money is written without a point: 150.00 becomes 15000, -40.00 becomes -4000 and 13.45
    // becomes 1345.
    EXPECT_EQ(segments(text, "L1").at(0), "L1*1*10.00*PH*15000");
    EXPECT_EQ(segments(text, "L1").at(1), "L1*2***-4000****DSC");
    EXPECT_EQ(segments(text, "L1").at(2), "L1*3***1345****FUE");
    EXPECT_EQ(segments(text, "L7").at(0), "L7*1******70");
    EXPECT_EQ(segments(text, "L3").at(0), "L3*1500*G***12345******4");
    // The "Invoice Total" line is used only for the L3 total and is not written as a charge.
    EXPECT_EQ(text.find("Invoice Total"), std::string::npos);
  }
  // Three forms with two interchanges each give 6 control numbers.
  EXPECT_EQ(controls.size(), 6u) << "every interchange has a control number of its own";
}

TEST_P(Edi210, ControlNumbersAreKeptInTheDatabaseAcrossRuns) {
  ASSERT_EQ(header(0, "RNL"), 1);
  ASSERT_EQ(bill(0, "41"), 1);
  ASSERT_EQ(flush(0), 1);
  // Another run, as another process would make it: the counter lives in the database.
  ASSERT_EQ(header(0, "RNL"), 1);
  ASSERT_EQ(bill(0, "42"), 1);
  ASSERT_EQ(flush(0), 1);
  auto checked = ltltest::x12Check(files(out));
  ltltest::expectValidX12(checked);
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(checked[0].interchanges.at(0).control + 1, checked[1].interchanges.at(0).control);
  // The counter is a single row named X12ISA210, so the second run's control number follows the
  // first's.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Q32COUNTERS WHERE COUNTER = 'X12ISA210'"), "1");
}

// Nothing half written: a failing bill adds no set, an interchange without sets leaves no file,
// and an output folder that cannot be made is told.
TEST_P(Edi210, FailuresLeaveNoBrokenFile) {
  // An unknown form is refused and leaves no header, so the next bill is refused as well.
  EXPECT_EQ(header(0, "STD"), 0);
  EXPECT_EQ(lastError(), "Unknown 210 form \"STD\": the forms are RNL, PELLA and PELLA2");
  EXPECT_EQ(bill(0, "41"), 0);
  EXPECT_EQ(lastError(), "No GenerateLTL210SetWriteHeader before");
  ASSERT_EQ(header(0, "RNL"), 1);
  EXPECT_EQ(bill(0, "44"), 0);
  EXPECT_EQ(lastError(), "Freight bill 2002 has no delivery date");
  // Both a RECNO with no bill and one that is not a number are refused.
  EXPECT_EQ(bill(0, "99"), 0);
  EXPECT_EQ(bill(0, "x"), 0);
  // The flush succeeds, but an interchange with no sets writes no file.
  EXPECT_EQ(flush(0), 1);
  EXPECT_TRUE(files(out).empty());

  // A plain file named "blocked" makes creating blocked/out fail. The failure surfaces at the
  // first bill, not at the header.
  write(root / "blocked", "a file where the folder should be");
  write(ediIni, "[X12]\nOutputFolder=" + (root / "blocked" / "out").string() + "\n");
  ASSERT_EQ(header(0, "RNL"), 1);
  EXPECT_EQ(bill(0, "41"), 0);
  EXPECT_NE(lastError().find("The 210 output folder"), std::string::npos) << lastError();
}

TEST(X12, CleanedDataNeverCarriesASeparator) {
  // Separators, CR and LF become spaces, and runs of spaces collapse and are trimmed.
  EXPECT_EQ(sib::x12::clean("Smith * Jones~Co: A>B^C\r\n"), "Smith Jones Co A B C");
  // A limit of 0 cuts nothing, and true upper-cases the text.
  EXPECT_EQ(sib::x12::clean("  a\tb  ", 0, true), "A B");
  // With a limit of 7, "abcdef ghi" is cut to "abcdef " and then trimmed.
  EXPECT_EQ(sib::x12::clean("abcdef ghi", 7), "abcdef");
}

LTL_ENGINES(Edi210);

}  // namespace
