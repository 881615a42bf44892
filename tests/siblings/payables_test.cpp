// The payables stand-in makes a vendor invoice of a MAKEINVOICE message, or answers an error
// number with its text and makes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ltl/platform/siblings.h"
#include "q32015/db.h"
#include "tests/siblings/fixture.h"
#include "tests/support/fault_check.h"

namespace {

using sibtest::fn;

// Each field is followed by 0x01, the last one too, so record({"a","b"}) gives "a\x01b\x01" and an
// empty list gives an empty string.
std::string record(std::initializer_list<std::string> fields) {
  std::string out;
  for (auto& f : fields) out += f + '\x01';
  return out;
}

// Eleven fields. The first test reads them back with the vendor second, the invoice fourth, bill
// 1001, pay account 2000, department 10 and location 01, and the due date last, so an empty `due`
// leaves an empty eleventh field.
std::string header(const std::string& vendor, const std::string& invoice,
                   const std::string& due = "02/05/2024") {
  return record({"1", vendor, "01/05/2024", invoice, "1001", "2000", "10", "01", "", "", due});
}

class Payables : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    SiblingDbTest::SetUp();
    // A skipped or failed base setup leaves no usable database, so the vendor row is not written.
    if (IsSkipped() || HasFatalFailure()) return;
    exec({"INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('V100','Valley Cartage',1)"});
  }
  // The answer and the error text.
  std::string send(const std::string& command, const std::string& h, const std::string& d) {
    char error[ltl::sib::kSendDLLMessageErrorSize];
    std::snprintf(error, sizeof error, "stale");
    int code = send_(1, command.c_str(), h.c_str(), error, d.c_str());
    // For example "0 " on success, or "5 Vendor V777 is not on file" on a refusal.
    return std::to_string(code) + " " + error;
  }
  ltl::sib::SendDLLMessageFn* send_ = fn<ltl::sib::SendDLLMessageFn>("Q32AP.DLL", "SendDLLMessage");
};

TEST_P(Payables, AnInvoiceIsMadeWithItsDistribution) {
  // Each distribution line has five fields, with the account first and the amount fifth; 100.00
  // plus 25.5 gives the 125.50 checked as the invoice amount.
  const std::string dist = record({"5000", "10", "01", "INV9", "100.00", "5100", "10", "01", "INV9", "25.5"});
  EXPECT_EQ(send("MAKEINVOICE", header("V100", "INV9"), dist), "0 ");
  EXPECT_EQ(
      ltltest::flat(query("SELECT REFERENCE,VENDNAME,INVREF,TYPE,INVDATE,DUEDATE,INVAMT,BILLNUMBER,PAYACC,"
                          "PAYDEPT,PAYLOC,OPENCLOSED FROM VXRAP1")),
      "V100|Valley Cartage|INV9|1|01/05/2024|02/05/2024|125.50|1001|2000|10|01|O");
  EXPECT_EQ(
      ltltest::flat(query("SELECT VXRAP2.ACCOUNT,VXRAP2.AMOUNT FROM VXRAP2,VXRAP1 WHERE VXRAP2.INVLINK = "
                          "VXRAP1.RECNO ORDER BY VXRAP2.RECNO")),
      "5000|100.00;5100|25.50");
  EXPECT_EQ(sibtest::onlyCall("SendDLLMessage").note, "invoice INV9 of vendor V100 for bill 1001, 125.50");
}

TEST_P(Payables, WhatCannotBeAnInvoiceIsRefusedWithANumberAndAText) {
  // OLD1 (type 1) makes the duplicate case; VOID1 (type 4) is the number reused at the end.
  exec({"INSERT INTO VXRAP1 (REFERENCE,INVREF,TYPE,RECNO) VALUES ('V100','OLD1','1',1)",
        "INSERT INTO VXRAP1 (REFERENCE,INVREF,TYPE,RECNO) VALUES ('V100','VOID1','4',2)"});
  const std::string dist = record({"5000", "10", "01", "X", "125.00"});
  struct Case {
    std::string command, header, distribution, answer;
  } cases[] = {
      {"DELETEINVOICE", header("V100", "N1"), dist, "1 Unknown command DELETEINVOICE"},
      {"MAKEINVOICE", record({"1", "", "01/05/2024"}), dist,
       "2 Invalid invoice header: vendor and eleven fields ended by 0x01 expected"},
      {"MAKEINVOICE", header("V100", "").substr(0, 20), dist,
       "2 Invalid invoice header: vendor and eleven fields ended by 0x01 expected"},
      {"MAKEINVOICE", header("V100", "N2", ""), dist, "2 Invalid invoice header: due date  is not a date"},
      {"MAKEINVOICE", header("V100", "N3"), "", "3 Invalid distribution: fields ended by 0x01 expected"},
      {"MAKEINVOICE", header("V100", "N4"), record({"5000", "10", "01", "X"}),
       "3 Invalid distribution: fields ended by 0x01 expected"},
      {"MAKEINVOICE", header("V100", "N5"), record({"5000", "10", "01", "X", "12,5"}),
       "3 Invalid distribution: amount 12,5 is not a number"},
      {"MAKEINVOICE", header("V100", "OLD1"), dist, "4 Duplicate Invoice Number : OLD1 For Vendor : V100"},
      {"MAKEINVOICE", header("V777", "N6"), dist, "5 Vendor V777 is not on file"},
  };
  // Streaming the command names the failing case.
  for (const Case& c : cases) EXPECT_EQ(send(c.command, c.header, c.distribution), c.answer) << c.command;
  // No refused case wrote a header row, and the next check shows none wrote a distribution row.
  EXPECT_EQ(ltltest::flat(query("SELECT INVREF FROM VXRAP1 ORDER BY RECNO")), "OLD1;VOID1");
  EXPECT_EQ(query("SELECT RECNO FROM VXRAP2").size(), 0u);
  // A voided invoice's number may be used again.
  EXPECT_EQ(send("MAKEINVOICE", header("V100", "VOID1"), dist), "0 ");

  // The error text never runs past the caller's buffer (exactly its size, on the heap).
  std::unique_ptr<char[]> error(new char[ltl::sib::kSendDLLMessageErrorSize]);
  // 400 letters make the "Unknown command" text longer than the buffer.
  std::string longCommand(400, 'Q');
  EXPECT_EQ(send_(1, longCommand.c_str(), header("V100", "N7").c_str(), error.get(), dist.c_str()), 1);
  // The text is filled to one less than the buffer size, and the last byte is left for the
  // terminator.
  EXPECT_EQ(std::string(error.get()).size(), static_cast<size_t>(ltl::sib::kSendDLLMessageErrorSize - 1));
  // A null error buffer is accepted and the invoice is still made, answering 0.
  EXPECT_EQ(send_(1, "MAKEINVOICE", header("V100", "N8").c_str(), nullptr, dist.c_str()), 0);
}

TEST_P(Payables, AnInvoiceIsWholeOrNotThereAtAll) {
  const std::string dist = record({"5000", "10", "01", "F1", "1.00", "5100", "10", "01", "F1", "2.00"});
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    // Each fault kind starts from empty tables, so the rows checked below belong to this run
    // alone.
    exec({"DELETE FROM VXRAP1", "DELETE FROM VXRAP2"});
    long long statements = ltltest::expectAllOrNothing(
        db(), {"VXRAP1", "VXRAP2"}, [&] { return send("MAKEINVOICE", header("V100", "F1"), dist) == "0 "; },
        effect);
    // More than four statements means one invoice spans several writes, so a fault can fall
    // between them.
    EXPECT_GT(statements, 4);
    // Two distribution lines after the helper show that the last run completed.
    EXPECT_EQ(ltltest::flat(query("SELECT COUNT(*) FROM VXRAP2")), "2");
  }
}

// Instantiates the fixture's TEST_P cases; gtest runs none of them without it.
LTL_ENGINES(Payables);

}  // namespace
