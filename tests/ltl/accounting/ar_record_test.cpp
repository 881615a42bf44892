// The A/R transfer record: numbered fields ended by 0x01, the order rule, the length limit and the
// yes/no fields.
#include <gtest/gtest.h>

#include <string>

#include "ltl/accounting/ar_record.h"

namespace {

using ltl::ar::Field;
using ltl::ar::RecordKind;
using ltl::ar::TransferRecord;

// The record with each 0x01 written as '|', to read failures easily.
std::string shown(const TransferRecord& r) {
  // Each field ends with one 0x01, so after this swap every '|' closes exactly one field and an
  // empty field shows as a lone '|'.
  std::string s = r.text();
  for (char& c : s)
    if (c == '\x01') c = '|';
  return s;
}

// Worked numbers: Source, CustRef and InvoiceNum take fields 0, 1 and 3, so the skipped CustName
// at 2 is one lone '|', and ShipToCountry at 28 leaves fields 4 to 27 empty, which makes the 24
// bars.
TEST(ArRecord, SkippedNumbersAreEmptyFieldsAndOrderIsKept) {
  TransferRecord h(RecordKind::Header);
  EXPECT_TRUE(h.AddSource("LTL"));
  EXPECT_TRUE(h.AddCustRef("C100"));
  EXPECT_TRUE(h.AddInvoiceNum("0012345"));  // CustName skipped
  EXPECT_TRUE(h.AddShipToCountry("USA"));   // 4 to 27 skipped
  EXPECT_EQ(shown(h), "LTL|C100||0012345|" + std::string(24, '|') + "USA|");
  EXPECT_FALSE(h.failed());

  TransferRecord d(RecordKind::Detail);
  EXPECT_TRUE(d.AddInvReference("1001"));
  EXPECT_TRUE(d.AddPrice("12.50"));
  // Price lands five fields after InvReference: one bar closes 1001, and four more are the empty
  // fields between them.
  EXPECT_EQ(shown(d), "1001|||||12.50|") << "a detail record starts at field 30";
}

// Each case adds one field and then one that may not follow it: a lower number, the same field
// again, or a field of the other record kind, which gets the same out-of-order message.
TEST(ArRecord, AFieldOutOfOrderFailsTheRecordForGood) {
  struct Case {
    RecordKind kind;
    Field first, second;
    const char* message;
  };
  const Case cases[] = {
      {RecordKind::Header, Field::InvoiceNum, Field::CustRef, "Out of order call to AddCustRef()"},
      {RecordKind::Header, Field::CustRef, Field::CustRef, "Out of order call to AddCustRef()"},
      {RecordKind::Detail, Field::SerialNum, Field::Posted, "Out of order call to AddPosted()"},
      {RecordKind::Header, Field::Source, Field::InvReference, "Out of order call to AddInvReference()"},
      {RecordKind::Detail, Field::InvReference, Field::ShipToCountry,
       "Out of order call to AddShipToCountry()"},
  };
  for (const Case& c : cases) {
    TransferRecord r(c.kind);
    ASSERT_TRUE(r.add(c.first, "x"));
    const std::string before = r.text();
    EXPECT_FALSE(r.add(c.second, "y"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error(), c.message);
    // Once failed, the record stays failed: even a field that would be in order is refused, the
    // text is left as it was, and the error keeps its first message.
    EXPECT_FALSE(r.AddSerialNum("z")) << "nothing more is added";
    EXPECT_EQ(r.text(), before);
    EXPECT_EQ(r.error(), c.message) << "the first reason stays";
  }
}

// The limit is 1024 bytes with separators counted: 1000 + 1 and 22 + 1 make 1024, and an empty
// CustName would still add its 0x01 for 1025, so it is refused and the size is unchanged.
TEST(ArRecord, NoRecordPassesTheLengthLimit) {
  TransferRecord h(RecordKind::Header);
  ASSERT_TRUE(h.AddSource(std::string(1000, 'A')));
  ASSERT_TRUE(h.AddCustRef(std::string(22, 'B')));  // 1001 + 23 = 1024 exactly
  EXPECT_EQ(h.text().size(), 1024u);
  EXPECT_FALSE(h.AddCustName(""));
  EXPECT_EQ(h.error(), "AR Transfer buffer exceeded maximum length.");
  EXPECT_EQ(h.text().size(), 1024u);

  TransferRecord skipped(RecordKind::Header);
  // Source closes at 1021, and InvoiceNum then needs bars for the empty CustRef and CustName plus
  // "1" and its own end, 4 bytes in all, which reaches 1025.
  ASSERT_TRUE(skipped.AddSource(std::string(1020, 'A')));
  EXPECT_FALSE(skipped.AddInvoiceNum("1")) << "the empty fields skipped count too";
}

TEST(ArRecord, YesNoFieldsTakeTheirSpellingsAndNothingElse) {
  // Every accepted spelling is written as 1 or 0, and NonStock is fed "0" or "n" so that both no
  // spellings are seen to come out alike.
  for (std::string yes : {"1", "T", "t", "Y", "y"}) {
    TransferRecord d(RecordKind::Detail);
    EXPECT_TRUE(d.AddTaxable(yes));
    EXPECT_TRUE(d.AddNonStock(yes == "1" ? "0" : "n"));
    EXPECT_TRUE(d.AddPosted(yes));
    EXPECT_EQ(shown(d), std::string(11, '|') + "1|0|1|") << yes;
  }
  for (std::string no : {"0", "F", "f", "N", "n"}) {
    TransferRecord d(RecordKind::Detail);
    EXPECT_TRUE(d.AddNonStock(no));
    // Taxable follows 11 empty detail fields, so NonStock, one after it, follows twelve.
    EXPECT_EQ(shown(d), std::string(12, '|') + "0|") << no;
  }
  struct Case {
    Field field;
    std::string value;
    const char* message;
  };
  const Case bad[] = {
      {Field::Taxable, "X", "Transfer of taxable required (1/0),(T,F),(t/f),(Y/N),(y/n) value."},
      {Field::Taxable, "", "Transfer of taxable required (1/0),(T,F),(t/f),(Y/N),(y/n) value."},
      {Field::NonStock, "yes", "Transfer of nonstock required (1/0),(T,F),(t/f),(Y/N),(y/n) value."},
      {Field::Posted, "2", "Transfer of posted required (1/0),(T,F),(t/f),(Y/N),(y/n) value."},
  };
  // A refused value fails the record before anything is written, so the text stays empty, and an
  // empty string is not an accepted spelling either.
  for (const Case& c : bad) {
    TransferRecord d(RecordKind::Detail);
    EXPECT_FALSE(d.add(c.field, c.value)) << c.value;
    EXPECT_EQ(d.error(), c.message);
    EXPECT_EQ(d.text(), "");
  }
}

TEST(ArRecord, AFieldEndInsideAValueCannotShiftTheFields) {
  TransferRecord h(RecordKind::Header);
  h.AddSource("LTL");
  h.AddCustRef("C1");
  // The literal is split so F is not read as part of the \x01 hex escape, and the embedded 0x01
  // comes out as a space, which keeps InvoiceNum in its own field.
  h.AddCustName(
      "ACME\x01"
      "FREIGHT");
  h.AddInvoiceNum("9");
  EXPECT_EQ(shown(h), "LTL|C1|ACME FREIGHT|9|");
}

}  // namespace
