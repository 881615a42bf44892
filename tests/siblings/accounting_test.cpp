// The receivables stand-in checks the records the LTL module hands it (payables: payables_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ltl/platform/siblings.h"
#include "tests/siblings/fixture.h"
#include "tests/support/fault_check.h"

namespace {

using sibtest::fn;

// A record of fields each ended by 0x01.
std::string record(std::initializer_list<std::string> fields) {
  std::string out;
  // Each field gets its own terminator, including the last one. The number of terminators
  // therefore equals the number of fields, and an empty list gives an empty string.
  for (auto& f : fields) out += f + '\x01';
  return out;
}

std::string header(const std::string& customer, const std::string& invoice) {
  std::string h = record({"LTL", customer, "ACME FREIGHT", invoice, "01/05/2024", "", "PO1", "01/06/2024"});
  // The record call makes eight fields (0 to 7), and f runs from 8 to 28, adding 21 more
  // terminators. A header therefore has 29 fields. The "thirty fields" case adds one more and is
  // refused.
  for (int f = 8; f <= 28; ++f) h += '\x01';
  return h;
}

std::string detail(const std::string& invoice, const std::string& amount) {
  // A detail record has 16 fields, with the invoice number first. The amount sits at both
  // positions 5 and 7, and position 8 holds the 4000 that is read back as CATEGORY. The badFlag
  // record replaces position 11 with "Q".
  return record({invoice, "", "", "1", "1", amount, "0", amount, "4000", "", "", "0", "1", "0", "", ""});
}

// The three receivables entry points are looked up by name in Q32AR.DLL. An invoice is opened with
// head, filled with line, and written by finish.
class Receivables : public sibtest::SiblingDbTest {
 protected:
  // Query results are flattened with columns joined by '|' and rows by ';', as the expected
  // strings show.
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  ltl::sib::VXRARTransferInvoiceHeaderFn* head =
      fn<ltl::sib::VXRARTransferInvoiceHeaderFn>("Q32AR.DLL", "VXRARTransferInvoiceHeader");
  ltl::sib::VXRARTransferInvoiceDetailFn* line =
      fn<ltl::sib::VXRARTransferInvoiceDetailFn>("Q32AR.DLL", "VXRARTransferInvoiceDetail");
  ltl::sib::VXRARTransferInvoiceFinishFn* finish =
      fn<ltl::sib::VXRARTransferInvoiceFinishFn>("Q32AR.DLL", "VXRARTransferInvoiceFinish");
};

TEST_P(Receivables, AnInvoiceIsWrittenWholeAtItsFinish) {
  // A line is refused when no header is open, and so is a finish with nothing open.
  EXPECT_EQ(line(1, detail("1001", "10.00").c_str()), 0);  // no invoice open
  EXPECT_EQ(finish(1, ""), 0);
  ASSERT_EQ(head(1, header("C100", "1001").c_str()), 1);
  EXPECT_EQ(line(1, detail("1001", "10.00").c_str()), 1);
  EXPECT_EQ(line(1, detail("1001", "90.00").c_str()), 1);
  // The accepted header and lines are held back, so VXRAR1 stays empty until the finish.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "0") << "nothing before the finish";
  EXPECT_EQ(finish(1, ""), 1);
  // The first finish closes the invoice, so a second one has nothing to write.
  EXPECT_EQ(finish(1, ""), 0);  // finished once
  // Index 1 is the second logged finish, the successful one. The earlier call returned 0. The
  // total is 10.00 + 90.00 = 100.00.
  EXPECT_EQ(sib::callsOf("VXRARTransferInvoiceFinish").at(1).note, "invoice 1001 with 2 lines, 100.00");
  // INVAMT is the sum of the lines. OPENCLOSED 'O' and ISTRANS '0' come from neither the header
  // record nor the line records.
  EXPECT_EQ(rows("SELECT INVOICENUM,CUSTREF,CUSTNAME,INVDATE,SHIPDATE,PONUMBER,INVAMT,OPENCLOSED,ISTRANS "
                 "FROM VXRAR1"),
            "1001|C100|ACME FREIGHT|01/05/2024|01/06/2024|PO1|100.00|O|0");
  // INVLINK holds the header's RECNO as text, hence the LTRIM(STR()) in the join.
  EXPECT_EQ(rows("SELECT A.INVOICENUM,ENTRYTOTAL,CATEGORY FROM VXRAR2 A,VXRAR1 B WHERE A.INVLINK = "
                 "LTRIM(STR(B.RECNO)) ORDER BY A.RECNO"),
            "1001|10.00|4000;1001|90.00|4000");

  // An invoice number is given once.
  ASSERT_EQ(head(1, header("C200", "1001").c_str()), 1);
  ASSERT_EQ(line(1, detail("1001", "1.00").c_str()), 1);
  // A duplicate number is only caught at the finish. The header and line were both accepted, yet
  // the finish refuses them.
  EXPECT_EQ(finish(1, ""), 0);
  EXPECT_EQ(sib::callsOf("VXRARTransferInvoiceFinish").back().note,
            "invoice 1001 not stored: invoice 1001 exists");
  // Still two lines: the refused invoice's line was not stored.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR2"), "2");
}

TEST_P(Receivables, MalformedRecordsAndIncompleteInvoicesAreRefused) {
  struct Case {
    const char* what;
    std::string header;
  };
  const Case cases[] = {
      {"empty", ""},
      {"last field without its end", header("C100", "1001") + "X"},
      {"no customer", header("", "1001")},
      {"no invoice number", header("C100", "")},
      {"thirty fields", header("C100", "1001") + '\x01'},
      {"over 1024 characters", record({"LTL", "C100", std::string(1100, 'N'), "1001"})},
      {"a date that is none", record({"LTL", "C100", "ACME", "1001", "13/45/2024"})},
  };
  // Every case must be refused: a missing terminator, an empty key field, a 30th field, a field of
  // 1100 characters, or a month of 13.
  for (const Case& c : cases) EXPECT_EQ(head(1, c.header.c_str()), 0) << c.what;
  EXPECT_EQ(head(1, nullptr), 0);
  // Refused headers leave no invoice open, so a following line has nothing to join.
  EXPECT_EQ(line(1, detail("1001", "1.00").c_str()), 0) << "no header was taken";

  ASSERT_EQ(head(1, header("C100", "2002").c_str()), 1);
  EXPECT_EQ(line(1, detail("2002", "12x").c_str()), 0) << "an amount that is not a number";
  std::string badFlag =
      record({"2002", "", "", "1", "1", "1.00", "0", "1.00", "4000", "", "", "Q", "1", "0"});
  // Position 11 holds "Q" instead of a number, so the line is refused.
  EXPECT_EQ(line(1, badFlag.c_str()), 0);
  // Both lines were refused, so the open invoice has no lines and cannot be finished.
  EXPECT_EQ(finish(1, ""), 0) << "an invoice without lines";
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR1"), "0");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRAR2"), "0");
}

TEST_P(Receivables, AnInvoiceIsStoredAllOrNothing) {
  ltltest::expectAllOrNothing(db(), {"VXRAR1", "VXRAR2"}, [&] {
    // If the header is refused, no lines are sent. The lambda then reports failure.
    if (!head(1, header("C100", "3003").c_str())) return false;
    line(1, detail("3003", "5.00").c_str());
    line(1, detail("3003", "7.50").c_str());
    // Success means the finish stored the invoice. The helper is given both tables, so header and
    // lines are judged together.
    return finish(1, "") == 1;
  });
}

LTL_ENGINES(Receivables);

}  // namespace
