// The receivables stand-in checks the records the LTL module hands it (payables: payables_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ltl/platform/siblings.h"
#include "tests/siblings/fixture.h"

namespace {

using sibtest::fn;

// A record of fields each ended by 0x01.
std::string record(std::initializer_list<std::string> fields) {
  std::string out;
  for (auto& f : fields) out += f + '\x01';
  return out;
}

std::string header(const std::string& customer, const std::string& invoice) {
  std::string h = record({"LTL", customer, "ACME FREIGHT", invoice, "01/05/2024", "", "PO1", "01/06/2024"});
  for (int f = 8; f <= 28; ++f) h += '\x01';
  return h;
}

std::string detail(const std::string& invoice, const std::string& amount) {
  return record({invoice, "", "", "1", "1", amount, "0", amount, "4000", "", "", "0", "1", "0", "", ""});
}

class Receivables : public ::testing::Test {
 protected:
  void SetUp() override { sib::clearCalls(); }
  ltl::sib::VXRARTransferInvoiceHeaderFn* head =
      fn<ltl::sib::VXRARTransferInvoiceHeaderFn>("Q32AR.DLL", "VXRARTransferInvoiceHeader");
  ltl::sib::VXRARTransferInvoiceDetailFn* line =
      fn<ltl::sib::VXRARTransferInvoiceDetailFn>("Q32AR.DLL", "VXRARTransferInvoiceDetail");
  ltl::sib::VXRARTransferInvoiceFinishFn* finish =
      fn<ltl::sib::VXRARTransferInvoiceFinishFn>("Q32AR.DLL", "VXRARTransferInvoiceFinish");
};

TEST_F(Receivables, AnInvoiceIsAHeaderItsLinesAndAFinish) {
  EXPECT_EQ(line(1, detail("1001", "10.00").c_str()), 0);  // no invoice open
  EXPECT_EQ(finish(1, ""), 0);
  ASSERT_EQ(head(1, header("C100", "1001").c_str()), 1);
  EXPECT_EQ(line(1, detail("1001", "10.00").c_str()), 1);
  EXPECT_EQ(line(1, detail("1001", "90.00").c_str()), 1);
  EXPECT_EQ(finish(1, ""), 1);
  EXPECT_EQ(finish(1, ""), 0);  // finished once
  EXPECT_EQ(sib::callsOf("VXRARTransferInvoiceFinish").at(1).note, "invoice 1001 with 2 lines");
}

TEST_F(Receivables, MalformedRecordsAreRefused) {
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
  };
  for (const Case& c : cases) EXPECT_EQ(head(1, c.header.c_str()), 0) << c.what;
  EXPECT_EQ(head(1, nullptr), 0);
  EXPECT_EQ(line(1, detail("1001", "1.00").c_str()), 0) << "no header was taken";
}

}  // namespace
