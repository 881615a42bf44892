// EDI 210 generation on both engines, through the exports as the menu and the command-line host
// call them, with the real trucking stand-in writing the files and node-x12 checking them.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "ltl/edi/generate210.h"
#include "ltl/host/exports.h"
#include "tests/ltl/edi/edi_fixture.h"
#include "tests/support/helper_procs.h"
#include "tests/support/x12check.h"

namespace {

constexpr const char* kConfirm =
    "Generate 210's for Freight bills Marked as\r\nAR Posted and 210 not sent\r\nfor all Customers set as "
    "EDI 210 "
    "partners?";
constexpr const char* kBusy =
    "Other EDI Generation in progress\nCannot transfer 210 message\nTry again in a few minutes";

class Generate210 : public ltltest::EdiModuleTest {
 protected:
  void SetUp() override {
    EdiModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec(
        {"INSERT INTO VXREDI03 (REFERENCE,NAME,EDI210,FORM210,RECNO) VALUES ('ACME01','Acme','1','RNL',1)",
         "INSERT INTO VXREDI03 (REFERENCE,NAME,EDI210,FORM210,RECNO) VALUES ('BETA02','Beta','1','PELLA2',2)",
         "INSERT INTO VXREDI03 (REFERENCE,NAME,EDI210,FORM210,RECNO) VALUES ('GAMMA3','Gamma','1','X12',3)",
         "INSERT INTO VXREDI03 (REFERENCE,NAME,EDI210,FORM210,RECNO) VALUES ('DELTA4','Delta','0','RNL',4)"});
  }
  // A bill of a partner: posted or not, delivered on a date or not, sent already or not.
  void bill(long recno, const std::string& billTo, const std::string& delivered, bool posted = true,
            bool sent = false) {
    const std::string r = std::to_string(recno);
    exec(
        {"INSERT INTO VXRLTL81 "
         "(BILLNUMBER,RECNO,BILLTO,BILLNAME,BILLTYPE,DELDATE,PICKUPDATE,SHIPNAME,SHIPCITY,"
         "CONNAME,CONCITY,BILLAMT,ARPOSTED,EDI210SENT) VALUES ('P" +
             r + "'," + r + ",'" + billTo + "','Name','0'," +
             (delivered.empty() ? std::string("NULL") : "{" + delivered + "}") +
             ",{08/30/2003},'Shipper','Akron','Consignee','Dayton','100.00','" + (posted ? "1" : "0") +
             "','" + (sent ? "1" : "") + "')",
         "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES ('P" + r +
             "','2','Crates','85','400','25.00','100.00'," + r + ")"});
  }
  std::string sent() { return rows("SELECT BILLNUMBER FROM VXRLTL81 WHERE EDI210SENT = '1' ORDER BY RECNO"); }
  // How often each pro number was sent in the interchanges of the output folder.
  std::map<std::string, int> invoicedPros() {
    std::map<std::string, int> seen;
    for (const auto& f : files(out)) {
      std::string text = read(f);
      for (size_t at = text.find("\nB3**"); at != std::string::npos; at = text.find("\nB3**", at + 1)) {
        size_t start = at + 5;
        seen[text.substr(start, text.find('*', start) - start)]++;
      }
    }
    return seen;
  }
};

// Only posted, unsent bills delivered after 09/01/2003 of partners with a known form get a 210.
TEST_P(Generate210, SelectsPartnersAndBillsAndMarksWhatWasWritten) {
  bill(1, "ACME01", "09/01/2003");
  bill(2, "ACME01", "09/02/2003");
  bill(3, "ACME01", "10/15/2024");
  bill(4, "ACME01", "10/15/2024", false);
  bill(5, "ACME01", "10/15/2024", true, true);
  bill(6, "ACME01", "");
  bill(7, "BETA02", "10/16/2024");
  bill(8, "GAMMA3", "10/16/2024");
  bill(9, "DELTA4", "10/16/2024");
  desk.expectBox(kConfirm, "Confirm", os::Answer::Yes);
  desk.expectBox("Finished", "Tallowmere");
  EXPECT_EQ(Create_Generat210s(host), 1);
  EXPECT_EQ(sent(), "P2;P3;P5;P7");
  EXPECT_EQ(flag(), "0");
  EXPECT_EQ(read(ediIni).find("214Owner"), std::string::npos);

  auto made = files(out);
  ASSERT_EQ(made.size(), 2u);
  auto checked = ltltest::x12Check(made);
  ltltest::expectValidX12(checked);
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(checked[0].interchanges.at(0).receiver, "ACME01");
  EXPECT_EQ(checked[0].interchanges.at(0).groups.at(0).sets.size(), 2u);
  EXPECT_EQ(checked[1].interchanges.at(0).receiver, "BETA02");
  EXPECT_NE(checked[0].interchanges.at(0).control, checked[1].interchanges.at(0).control);
  EXPECT_EQ(invoicedPros(), (std::map<std::string, int>{{"P2", 1}, {"P3", 1}, {"P7", 1}}));

  // Nothing is left to send: a second run writes no file.
  desk.expectBox(kConfirm, "Confirm", os::Answer::Yes);
  desk.expectBox("Finished", "Tallowmere");
  EXPECT_EQ(Create_Generat210s(host), 1);
  EXPECT_EQ(files(out).size(), 2u);
}

// A run while another holds the flag does nothing, says so only when interactive, and leaves the
// other run's flag alone; a flag left by a process that died is reported with its age.
TEST_P(Generate210, ASecondRunWhileTheFlagIsSetDoesNothing) {
  bill(2, "ACME01", "09/02/2003");
  write(ediIni, read(ediIni) + "\n[EDI]\n214InProgress=1\n");
  desk.expectBox(kBusy, "Tallowmere");
  EXPECT_EQ(Create_Generat210s(host), 0);
  EXPECT_EQ(CreateGenerat210s(host, 0), 0);
  EXPECT_EQ(desk.boxes().size(), 1u);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(flag(), "1");

  // A process of this machine that is gone (pid numbers this high are never handed out).
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  os::writeProfileString("EDI", "214Owner", std::string(name) + " pid 2147483646 210 generation",
                         ediIni.string());
  os::writeProfileString("EDI", "214Started", "2020-01-01 08:00:00", ediIni.string());
  desk.expectBox("", "Tallowmere");
  EXPECT_EQ(Create_Generat210s(host), 0);
  const std::string text = desk.lastBox().text;
  EXPECT_EQ(text.substr(0, std::string(kBusy).size()), kBusy);
  EXPECT_NE(text.find("(2020-01-01 08:00:00) by "), std::string::npos) << text;
  EXPECT_NE(text.find("no longer running"), std::string::npos) << text;
  EXPECT_NE(text.find("ltl-cli edi-flag --clear"), std::string::npos) << text;

  ASSERT_TRUE(q32::edi::clearFlag(ediIni.string()));
  EXPECT_EQ(CreateGenerat210s(host, 0), 1);
  EXPECT_EQ(sent(), "P2");
}

TEST_P(Generate210, DecliningTheQuestionLeavesEverythingAsItWas) {
  bill(2, "ACME01", "09/02/2003");
  desk.expectBox(kConfirm, "Confirm", os::Answer::No);
  EXPECT_EQ(Create_Generat210s(host), 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(flag(), "");
}

// Cancel: the flag is cleared, and the 210s already written are kept and their bills marked.
TEST_P(Generate210, CancelClearsTheFlagAndKeepsTheMarksMade) {
  bill(2, "ACME01", "09/02/2003");
  bill(3, "ACME01", "09/03/2003");
  bill(4, "ACME01", "09/04/2003");
  desk.expectBox(kConfirm, "Confirm", os::Answer::Yes);
  desk.cancelProgressAt(2);
  desk.expectBox("Cancel Operation?", "Confirm", os::Answer::Yes);
  EXPECT_EQ(Create_Generat210s(host), 1);
  EXPECT_EQ(sent(), "P2;P3");
  EXPECT_EQ(flag(), "0");
  auto checked = ltltest::x12Check(files(out));
  ltltest::expectValidX12(checked);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].interchanges.at(0).groups.at(0).sets.size(), 2u);
}

// An output folder that cannot be written, or no trucking module: a clear message, nothing marked,
// the flag cleared.
TEST_P(Generate210, FailuresMarkNothingAndClearTheFlag) {
  bill(2, "ACME01", "09/02/2003");
  bill(3, "ACME01", "09/03/2003");
  write(root / "blocked", "a file where the folder should be");
  write(ediIni, "[X12]\nOutputFolder=" + (root / "blocked" / "out").string() + "\n");
  desk.expectBox(kConfirm, "Confirm", os::Answer::Yes);
  desk.expectBox("", "Error");
  desk.expectBox("Finished", "Tallowmere");
  EXPECT_EQ(Create_Generat210s(host), 1);
  EXPECT_EQ(desk.boxes().at(1).text.substr(0, 40), "Cannot write the 210 for Freightbill P2\n");
  EXPECT_NE(desk.boxes().at(1).text.find("The 210 output folder"), std::string::npos);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(flag(), "0");

  // A host without the trucking module.
  os::Hwnd bare = os::createHostFrame("Bare", os::HostCallbacks{});
  desk.expectBox(kConfirm, "Confirm", os::Answer::Yes);
  desk.expectBox("Unknown function call.", "Abort");
  desk.expectBox("Finished", "Tallowmere");
  EXPECT_EQ(Create_Generat210s(bare), 1);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(flag(), "0");
}

// Marks go many bills to a statement; when such a statement fails, each bill is marked on its own.
TEST_P(Generate210, AFailedMarkingStatementIsDoneBillByBill) {
  bill(2, "ACME01", "09/02/2003");
  bill(3, "ACME01", "09/03/2003");
  db().injectFault(q32::FaultPlan{0, "RECNO IN (", q32::FaultPlan::Effect::FailStatement});
  EXPECT_EQ(CreateGenerat210s(host, 0), 1);
  EXPECT_TRUE(db().faultFired());
  db().clearFault();
  EXPECT_EQ(sent(), "P2;P3");
  EXPECT_EQ(os::hostStatus(host), "210's generated: 2 of 2 bill(s) sent, 0 failed");
}

// However the run ends, the flag is released: here the writer throws in the middle.
TEST_P(Generate210, AnExceptionStillClearsTheFlag) {
  bill(2, "ACME01", "09/02/2003");
  struct Throwing : ltl::edi::Writer210 {
    bool header(const std::string&) override { return true; }
    bool bill(const std::string&) override { throw std::runtime_error("disk on fire"); }
    bool buffered() const override { return false; }
    bool flush() override { return true; }
    std::string lastError() override { return {}; }
  } writer;
  ltl::accounting::SilentProgress progress;
  ltl::freight::KeptMessages messages;
  ltl::edi::Generate210Options options;
  options.interactive = false;
  options.settingsFile = ediIni.string();
  EXPECT_THROW(ltl::edi::Generate210s(db(), writer, progress, messages, options), std::runtime_error);
  EXPECT_EQ(flag(), "0");
  EXPECT_EQ(sent(), "");
}

// Several processes started at once: the flag lets one run at a time, and every bill gets exactly
// one 210.
TEST_P(Generate210, SeveralProcessesAtOnceSendEachBillOnce) {
  for (long r = 1; r <= 40; ++r) bill(r, r % 2 ? "ACME01" : "BETA02", "10/01/2024");
  auto runs = q32test::runHelpers(LTL_EDI_HELPER, "generate", url(),
                                  {{root.string()}, {root.string()}, {root.string()}, {root.string()}});
  long total = 0;
  for (const auto& run : runs) {
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.lines.empty());
    total += std::atol(run.lines.back().c_str());
  }
  EXPECT_EQ(total, 40);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE EDI210SENT = '1'"), "40");
  auto pros = invoicedPros();
  EXPECT_EQ(pros.size(), 40u);
  for (const auto& [pro, times] : pros) EXPECT_EQ(times, 1) << pro;
  ltltest::expectValidX12(ltltest::x12Check(files(out)));
  EXPECT_EQ(flag(), "0");
}

LTL_ENGINES(Generate210);

}  // namespace
