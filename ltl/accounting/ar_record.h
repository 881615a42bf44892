// The A/R transfer record: how an invoice travels to the receivables module, as text records of at
// most 1024 characters made of numbered fields, each written as its text and the byte 0x01.
//
//   ltl::ar::TransferRecord h(ltl::ar::RecordKind::Header);
//   h.AddSource("LTL");
//   h.AddCustRef("C100");          // fields 0 and 1
//   h.AddInvoiceNum("1001");       // field 2 (CustName) skipped: written as an empty field
//   if (h.failed()) show(h.error());
//
// Fields go in increasing number; a field added after a higher one fails the record with "Out of
// order call to Add<Field>()". A record growing past 1024 characters fails with "AR Transfer buffer
// exceeded maximum length.". A failed record takes nothing more. Taxable, NonStock and Posted are
// written "1" or "0" and accept 1/0, T/F, t/f, Y/N, y/n.
//
// Header only and free of the rest of the module, so that the receivables stand-in (which reads
// these records) and the report module (consolidated posting writes the same records) use it too.
#pragma once

#include <string>
#include <string_view>

namespace ltl::ar {

inline constexpr char kFieldEnd = '\x01';
inline constexpr size_t kMaxRecordLength = 1024;

// X(number, name): every field of both records.
// clang-format off
#define LTL_AR_HEADER_FIELDS(X)                                                                        \
  X(0, Source) X(1, CustRef) X(2, CustName) X(3, InvoiceNum) X(4, InvoiceDate) X(5, Salesman)          \
  X(6, PO) X(7, ShipDate) X(8, CType) X(9, TakenBy) X(10, ShipMethod) X(11, OrderNum)                  \
  X(12, Region) X(13, Location) X(14, Batch) X(15, TransType) X(16, SplitRef) X(17, Driver)            \
  X(18, DeliveryUnit) X(19, Site) X(20, Dept) X(21, ShipToRef) X(22, ShipToName) X(23, ShipToAddress1) \
  X(24, ShipToAddress2) X(25, ShipToCity) X(26, ShipToState) X(27, ShipToZip) X(28, ShipToCountry)
#define LTL_AR_DETAIL_FIELDS(X)                                                                              \
  X(30, InvReference) X(31, InvLocation) X(32, InvDescript) X(33, QtyOrdered) X(34, QtyShipped) X(35, Price) \
  X(36, Discount) X(37, EntryTotal) X(38, Category) X(39, Cost) X(40, QtyBackordered) X(41, Taxable)         \
  X(42, NonStock) X(43, Posted) X(44, InvOrderNum) X(45, SerialNum)
// clang-format on

enum class Field : int {
#define LTL_AR_ENUM(n, name) name = n,
  LTL_AR_HEADER_FIELDS(LTL_AR_ENUM) LTL_AR_DETAIL_FIELDS(LTL_AR_ENUM)
#undef LTL_AR_ENUM
};

inline constexpr int kFirstHeaderField = 0, kLastHeaderField = 28;
inline constexpr int kFirstDetailField = 30, kLastDetailField = 45;

inline const char* fieldName(Field f) {
  switch (f) {
#define LTL_AR_NAME(n, name) \
  case Field::name:          \
    return #name;
    LTL_AR_HEADER_FIELDS(LTL_AR_NAME) LTL_AR_DETAIL_FIELDS(LTL_AR_NAME)
#undef LTL_AR_NAME
  }
  return "";
}

enum class RecordKind { Header, Detail };

// "1" or "0" for the accepted spellings of a yes/no value; empty when the text is none of them.
inline std::string_view flagValue(std::string_view text) {
  if (text.size() != 1) return {};
  switch (text[0]) {
    case '1':
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return "1";
    case '0':
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      return "0";
    default:
      return {};
  }
}

class TransferRecord {
 public:
  explicit TransferRecord(RecordKind kind)
      : first_(kind == RecordKind::Header ? kFirstHeaderField : kFirstDetailField),
        last_(kind == RecordKind::Header ? kLastHeaderField : kLastDetailField),
        next_(first_) {}

  // Adds one field; false (and the record failed) when it cannot be added.
  bool add(Field field, std::string_view value) {
    if (failed()) return false;
    const int n = static_cast<int>(field);
    if (n < next_ || n > last_)
      return fail(std::string("Out of order call to Add") + fieldName(field) + "()");
    std::string value01;
    if (field == Field::Taxable || field == Field::NonStock || field == Field::Posted) {
      std::string_view flag = flagValue(value);
      if (flag.empty())
        return fail(std::string("Transfer of ") +
                    (field == Field::Taxable    ? "taxable"
                     : field == Field::NonStock ? "nonstock"
                                                : "posted") +
                    " required (1/0),(T,F),(t/f),(Y/N),(y/n) value.");
      value = flag;
    }
    const size_t skipped = static_cast<size_t>(n - next_);
    if (text_.size() + skipped + value.size() + 1 > kMaxRecordLength)
      return fail("AR Transfer buffer exceeded maximum length.");
    text_.append(skipped, kFieldEnd);
    // A field end inside a value would shift every later field of the record.
    for (char c : value) text_ += c == kFieldEnd ? ' ' : c;
    text_ += kFieldEnd;
    next_ = n + 1;
    return true;
  }

#define LTL_AR_ADDER(n, name)              \
  bool Add##name(std::string_view value) { \
    return add(Field::name, value);        \
  }
  LTL_AR_HEADER_FIELDS(LTL_AR_ADDER)
  LTL_AR_DETAIL_FIELDS(LTL_AR_ADDER)
#undef LTL_AR_ADDER

  bool failed() const {
    return !error_.empty();
  }
  // Why the record failed (the first reason), empty when it did not.
  const std::string& error() const {
    return error_;
  }
  const std::string& text() const {
    return text_;
  }
  const char* c_str() const {
    return text_.c_str();
  }

 private:
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  int first_, last_, next_;
  std::string text_;
  std::string error_;
};

}  // namespace ltl::ar
