// Consolidated posting to A/R through the report module: one invoice per customer, written by the
// real receivables stand-in, bills marked in the same transaction, and the report of what was
// posted read back from its PDF.
#include <gtest/gtest.h>

#include "ltl/platform/siblings.h"
#include "siblings/q32ltlr/consolidated.h"
#include "tests/siblings/reports/report_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using namespace rpttest;
namespace sib = ltl::sib;
using sibtest::fn;

// Sets up customers C100 (with an address) and C200 (without one), A/R categories 4000 and
// 4000-ACC, and the accessorial LIFT with sales account ACC. The LIFT charge in the first test is
// expected under 4000-ACC.
class Consolidated : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"UPDATE VXRLTL20 SET ARTRANDATE = '0' WHERE RECNO = 1",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) VALUES "
          "('C100','Acme Freight','1 Dock St','Cleveland','OH','44101',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('C200','Beta Supply',2)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('4000','Freight',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('4000-ACC','Accessorials',2)",
          "INSERT INTO VXRLTL84 (REFERENCE,SALESACC,RECNO) VALUES ('LIFT','ACC',1)"});
  }

  // A bill ready for A/R unless said otherwise, with its charge lines {pieces, description, total}.
  void arBill(const std::string& pro, long recno, const std::string& billTo, const std::string& amount,
              const std::vector<std::vector<std::string>>& lines = {},
              const std::vector<std::pair<std::string, q32::Value>>& more = {}) {
    // BILLNAME, SHIPNUM and CLPRONUM are built from the customer and the pro, so pro 1001 gives
    // BOL1001 and CL1001.
    std::vector<std::pair<std::string, q32::Value>> head = {
        {"BILLTO", billTo},       {"BILLNAME", billTo + " Name"},
        {"BILLAMT", amount},      {"ARACCOUNT", "4000"},
        {"ARREADY", "1"},         {"ARPOSTED", "0"},
        {"SHIPNUM", "BOL" + pro}, {"CLPRONUM", "CL" + pro}};
    // bill() replaces a name already in its list, so a key given here again, such as ARPOSTED,
    // ends with the later value.
    for (auto& m : more) head.push_back(m);
    std::vector<std::vector<std::string>> charges;
    // Class, weight and rate stay blank, and the third value becomes the charge.
    for (auto& l : lines) charges.push_back({l.at(0), l.at(1), "", "", "", l.at(2)});
    bill(pro, recno, charges, head);
  }

  ltlr::ArFunctions receivables() {
    return {fn<sib::VXRARTransferInvoiceHeaderFn>(sib::kReceivables, "VXRARTransferInvoiceHeader"),
            fn<sib::VXRARTransferInvoiceDetailFn>(sib::kReceivables, "VXRARTransferInvoiceDetail"),
            fn<sib::VXRARTransferInvoiceFinishFn>(sib::kReceivables, "VXRARTransferInvoiceFinish")};
  }

  // "Consolidated Posting" as the module calls it, the report written to `pdf`.
  int postThrough(const char* date, const fs::path& pdf) {
    auto output = os::getProc<int (*)(const char*)>(sibtest::load(sib::kReports), "LTLR_SetOutputFile");
    // Set before the posting so the report goes to `pdf`.
    output(pdf.c_str());
    // The pick-up date the posting runs through.
    fn<sib::SetReportStartFn>(sib::kReports, "SetReportStart")(date);
    int result = fn<sib::PostARConsolidatedFn>(sib::kReports, "PostARConsolidated")(0);
    // Reset so that later calls of the module are not written to this file.
    output(nullptr);
    return result;
  }

  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
};

TEST_P(Consolidated, EachCustomerGetsOneInvoiceWithEveryLineOfItsBillsAndNothingIsPostedTwice) {
  // C100 posts 150.00 + 80.00 = 230.00 and C200 posts 40.00 + 60.00 = 100.00, 330.00 over two
  // invoices. Bill 2002 is picked up on the date itself and still counts.
  arBill("1001", 11, "C100", "150.00", {{"1", "Freight", "100.00"}, {"LIFT", "Liftgate", "50.00"}});
  arBill("1002", 12, "C100", "80.00", {}, {{"PICKUPDATE", date("03/05/2026")}});
  arBill("2001", 21, "C200", "40.00");
  arBill("2002", 22, "C200", "60.00", {}, {{"PICKUPDATE", date("03/31/2026")}});
  arBill("1003", 13, "C100", "999.00", {}, {{"ARPOSTED", "1"}});                   // posted before
  arBill("1004", 14, "C100", "999.00", {}, {{"ARREADY", "0"}});                    // not ready
  arBill("1005", 15, "C100", "999.00", {}, {{"PICKUPDATE", date("04/01/2026")}});  // after the date

  fs::path pdf = dir_ / "consolidated.pdf";
  EXPECT_EQ(postThrough("03/31/2026", pdf), 1);

  // One invoice per customer, numbered C1 and C2; C200 has no city, so that field is empty.
  EXPECT_EQ(rows("SELECT CUSTREF,INVOICENUM,INVDATE,INVAMT,CITY FROM VXRAR1 ORDER BY CUSTREF"),
            "C100|C1|03/31/2026|230.00|Cleveland;C200|C2|03/31/2026|100.00|");
  // Bill 1001 gives its LIFT charge and a freight line of 100.00. Bills with no charge lines give
  // one freight line of their whole amount, described by the pro and SHIPNUM.
  EXPECT_EQ(rows("SELECT INVOICENUM,DESCRIPT,ENTRYTOTAL,CATEGORY FROM VXRAR2 ORDER BY RECNO"),
            "C1|Liftgate|50.00|4000-ACC;C1|Freight Bill 1001 PO BOL1001|100.00|4000;"
            "C1|Freight Bill 1002 PO BOL1002|80.00|4000;"
            "C2|Freight Bill 2001 PO BOL2001|40.00|4000;C2|Freight Bill 2002 PO BOL2002|60.00|4000");
  // Posted bills carry their invoice number in STATNUM. The three bills left out are untouched,
  // and 1003 keeps its earlier mark.
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED,STATNUM FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "1001|1|C1;1002|1|C1;1003|1|;1004|0|;1005|0|;2001|1|C2;2002|1|C2");

  std::string text = pdfText(pdf);
  // The flattened text is searched because the heading may wrap onto several lines.
  EXPECT_NE(flatText(pdf).find("Consolidated Posting To A/R Picked up through 03/31/2026"), std::string::npos)
      << flatText(pdf);
  EXPECT_NE(lineWith(text, "1002").find("Posted"), std::string::npos) << text;
  EXPECT_NE(lastLineWith(text, "Invoices Posted").find("2"), std::string::npos) << text;
  EXPECT_NE(lastLineWith(text, "Amount Posted").find("330.00"), std::string::npos) << text;

  // Run again: every bill is posted, nothing goes twice.
  desk.expectBox("No Records Match", "Tallowmere", os::Answer::Ok);
  EXPECT_EQ(postThrough("03/31/2026", dir_ / "again.pdf"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "2");
}

TEST_P(Consolidated, AnInvalidBillKeepsItsCustomerBackWholeAndTheReportSaysWhy) {
  arBill("1001", 11, "C100", "100.00");
  // Category 9999 is not on file, so all of C100 is held back, 1001 included.
  arBill("1002", 12, "C100", "20.00", {}, {{"ARACCOUNT", "9999"}});
  arBill("2001", 21, "C200", "40.00");
  // Billed on statements, not invoiced from here; the connecting-line pro is the PO number.
  exec({"INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,LTLFIELD,RECNO) VALUES ('C300','',' ',1)",
        "INSERT INTO VXRLTL30 (REFERENCE,TRANTYPE,LTLFIELD,RECNO) VALUES ('C200','I','C',2)"});
  arBill("3001", 31, "C300", "10.00");

  fs::path pdf = dir_ / "kept.pdf";
  EXPECT_EQ(postThrough("03/31/2026", pdf), 1);
  // Only C200's invoice is written, for 40.00.
  EXPECT_EQ(rows("SELECT CUSTREF,INVAMT FROM VXRAR1"), "C200|40.00");
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRAR2"), "Freight Bill 2001 PO CL2001");
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"),
            "1001|0;1002|0;2001|1;3001|0");
  std::string flat = flatText(pdf);
  EXPECT_NE(flat.find("A/R Category : 9999 On Bill # : 1002 Is Invalid"), std::string::npos) << flat;
  EXPECT_NE(flat.find("Not posted: a bill of the customer is invalid"), std::string::npos) << flat;
  // Bill 3001 of C300 is neither posted nor named anywhere in the report.
  EXPECT_EQ(flat.find("3001"), std::string::npos) << flat;
}

TEST_P(Consolidated, CancellingAsksAndStopsBetweenTwoCustomersInvoices) {
  arBill("1001", 11, "C100", "10.00");
  arBill("2001", 21, "C200", "20.00");
  // Cancelling at the first progress point, confirmed with Yes, lets C100's invoice finish and
  // stops before C200's.
  desk.cancelProgressAt(1);
  desk.expectBox("Cancel Operation?", "Confirm", os::Answer::Yes);
  fs::path pdf = dir_ / "cancelled.pdf";
  EXPECT_EQ(postThrough("03/31/2026", pdf), 1);
  EXPECT_EQ(rows("SELECT CUSTREF FROM VXRAR1"), "C100");
  EXPECT_EQ(rows("SELECT BILLNUMBER,ARPOSTED FROM VXRLTL81 ORDER BY BILLNUMBER"), "1001|1;2001|0");
  std::string flat = flatText(pdf);
  EXPECT_NE(flat.find("Not posted: the run was cancelled"), std::string::npos) << flat;
  EXPECT_NE(flat.find("The run was cancelled"), std::string::npos) << flat;
}

TEST_P(Consolidated, ACustomersInvoiceAndTheMarksOfItsBillsAreAllOrNothing) {
  arBill("1001", 11, "C100", "150.00", {{"1", "Freight", "100.00"}, {"LIFT", "Liftgate", "50.00"}});
  arBill("1002", 12, "C100", "80.00");
  // Resolved once and used for both fault kinds.
  const ltlr::ArFunctions ar = receivables();
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    // Each fault kind starts with no bill posted and empty A/R tables.
    exec({"UPDATE VXRLTL81 SET ARPOSTED = '0', STATNUM = ''", "DELETE FROM VXRAR1", "DELETE FROM VXRAR2"});
    long long statements = ltltest::expectAllOrNothing(
        db(), {"VXRLTL81", "VXRAR1", "VXRAR2"},
        [&] { return ltlr::postConsolidated(db(), "03/31/2026", ar, 0).posted() == 1; }, effect);
    EXPECT_GT(statements, 8);
    // Three lines after the run: the LIFT and freight lines of 1001 and the freight line of 1002.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR2"), "3");
  }
}

LTL_ENGINES(Consolidated);

}  // namespace
