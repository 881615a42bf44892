// libQ32AR.so: the receivables module's functions the LTL module calls.
//
// An invoice arrives as a header record, detail records and a finish. The header and the lines
// are checked and held; Finish writes the invoice (VXRAR1) and its lines (VXRAR2) on the host's
// database in one transaction, so an invoice exists whole or not at all. The caller may hold a
// transaction of its own around the three calls (posting marks its bill in the same one): the
// invoice then becomes lasting with the caller's commit and goes with its rollback.
#include <mutex>
#include <type_traits>

#include "ltl/accounting/ar_record.h"
#include "ltl/platform/siblings.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "siblings/common/calllog.h"
#include "siblings/common/records.h"
#include "siblings/common/support.h"
#include "siblings/q32ar/custdisplay.h"

using sib::CallRecord;
namespace ar = ltl::ar;

namespace {

// Module name written into every call record of this library.
constexpr const char* kModule = "Q32AR.DLL";
// An upper bound only: a header with fewer fields is accepted, and get reads the missing ones as
// empty.
constexpr size_t kHeaderFields = ar::kLastHeaderField + 1;                          // fields 0 to 28
// Detail fields keep their global numbers, so a field's index in a detail record is its number
// minus kFirstDetailField, which lineField subtracts.
constexpr size_t kDetailFields = ar::kLastDetailField - ar::kFirstDetailField + 1;  // fields 30 to 45

// The invoice being assembled. A valid header sets open and the header fields, each accepted
// detail adds a line and its EntryTotal to total, and Finish takes the whole thing.
struct Invoice {
  bool open = false;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> lines;
  q32::Money total;

  // Returns a static empty string for a field past the record's end, so a short header never
  // indexes out of range.
  const std::string& get(ar::Field f) const {
    static const std::string none;
    size_t i = static_cast<size_t>(f);
    return i < header.size() ? header[i] : none;
  }
  std::string number() const { return get(ar::Field::InvoiceNum); }
};
// Guards invoice across the three transfer calls. There is one pending invoice per process, and an
// accepted header replaces it.
std::mutex invoiceMutex;
Invoice invoice;

// With detail fields starting at 30, field 32 is line[2]. A field below the first detail number
// wraps around as size_t and also comes back empty.
std::string lineField(const std::vector<std::string>& line, ar::Field f) {
  size_t i = static_cast<size_t>(f) - ar::kFirstDetailField;
  return i < line.size() ? line[i] : std::string();
}

// The record's fields, or nullopt with the reason noted.
std::optional<std::vector<std::string>> fields(CallRecord& r, const char* record, size_t maxFields) {
  // The checks run in order, and only the first failing one is noted.
  std::string_view text = sib::str(record);
  if (text.empty()) {
    r.note("empty record");
    return std::nullopt;
  }
  if (text.size() > ar::kMaxRecordLength) {
    r.note("record longer than 1024 characters");
    return std::nullopt;
  }
  // A record may carry fewer than maxFields fields; only too many fields or an unterminated last
  // field is refused.
  auto f = sib::splitRecord(text);
  if (!f)
    r.note("last field not ended by 0x01");
  else if (f->size() > maxFields)
    r.note("more than " + std::to_string(maxFields) + " fields");
  else
    return f;
  return std::nullopt;
}

bool isDateOrEmpty(const std::string& text) {
  return q32::isoDate(text).has_value();
}

// An invoice number is the receivables module's key: it is given once.
std::optional<bool> invoiceExists(q32::Database& db, const std::string& number, q32::Failure& failure) {
  // Three outcomes: nullopt when the query cannot run, with the reason in failure; otherwise
  // whether any row has this number.
  auto st = db.prepare("SELECT RECNO FROM VXRAR1 WHERE INVOICENUM = ?", failure);
  std::vector<q32::Value> params{q32::Value(number)};
  if (!st || !st->execute(params, failure)) return std::nullopt;
  return st->next();
}

// Writes the invoice and its lines; false with the reason. An invoice number taken already is
// refused here, inside the transaction that would store it.
bool store(q32::Database& db, const Invoice& inv, std::string& why) {
  // The database mutex is held for the whole transaction, so this invoice's check, number
  // reservations and inserts do not interleave with other code that takes the same mutex.
  std::lock_guard lock(db.mutex());
  q32::Failure f;
  // Every return before the commit leaves the transaction uncommitted.
  q32::Transaction t(db);
  if (!t.ok()) {
    why = t.failure().text();
    return false;
  }
  auto exists = invoiceExists(db, inv.number(), f);
  if (!exists) {
    why = f.text();
    return false;
  }
  if (*exists) {
    why = "invoice " + inv.number() + " exists";
    return false;
  }
  // One record number for the header, and a block of lines.size() numbers for the lines, taken in
  // turn: with three lines and 500 returned, they get 500, 501 and 502. The second reservation is
  // skipped when the first fails, so f keeps the first reason.
  long long recno = q32::nextNumber(db, "VXRAR1", 1, 100, f);
  long long lineRecno =
      recno < 0 ? -1 : q32::nextNumber(db, "VXRAR2", static_cast<long long>(inv.lines.size()), 100, f);
  if (recno < 0 || lineRecno < 0) {
    why = f.text();
    return false;
  }
  using F = ar::Field;
  // OPENCLOSED starts as 'O' and ISTRANS as '0', so the customer display lists the new invoice as
  // open with Transferred shown as No. INVAMT is the sum of the lines' EntryTotal, not a header
  // field.
  q32::Sql head(
      "INSERT INTO VXRAR1 "
      "(INVOICENUM,CUSTREF,CUSTNAME,INVDATE,OPENCLOSED,ISTRANS,INVAMT,PONUMBER,SHIPDATE,SOURCE,"
      "ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY,RECNO) VALUES (?,?,?,?,'O','0',?,?,?,?,?,?,?,?,?,?,?)");
  head.bind(inv.number())
      .bind(inv.get(F::CustRef))
      .bind(inv.get(F::CustName))
      .bindDate(inv.get(F::InvoiceDate))
      .bind(inv.total.format(2))
      .bind(inv.get(F::PO))
      .bindDate(inv.get(F::ShipDate))
      .bind(inv.get(F::Source))
      .bind(inv.get(F::ShipToAddress1))
      .bind(inv.get(F::ShipToAddress2))
      .bind(inv.get(F::ShipToCity))
      .bind(inv.get(F::ShipToState))
      .bind(inv.get(F::ShipToZip))
      .bind(inv.get(F::ShipToCountry))
      .bind(recno);
  if (!db.run(head, f)) {
    why = f.text();
    return false;
  }
  for (const auto& line : inv.lines) {
    q32::Sql ins(
        "INSERT INTO VXRAR2 "
        "(INVLINK,INVOICENUM,DESCRIPT,QTYORDERED,QTYSHIPPED,PRICE,DISCOUNT,ENTRYTOTAL,CATEGORY,"
        "TAXABLE,NONSTOCK,POSTED,RECNO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // INVLINK ties each line to the header's RECNO, passed as text.
    ins.bind(std::to_string(recno))
        .bind(inv.number())
        .bind(lineField(line, F::InvDescript))
        .bind(lineField(line, F::QtyOrdered))
        .bind(lineField(line, F::QtyShipped))
        .bind(lineField(line, F::Price))
        .bind(lineField(line, F::Discount))
        .bind(lineField(line, F::EntryTotal))
        .bind(lineField(line, F::Category))
        .bind(lineField(line, F::Taxable))
        .bind(lineField(line, F::NonStock))
        .bind(lineField(line, F::Posted))
        .bind(lineRecno++);
    if (!db.run(ins, f)) {
      why = f.text();
      return false;
    }
  }
  // Only a successful commit returns true; a commit failure takes its reason from the transaction.
  if (!t.commit()) {
    why = t.failure().text();
    return false;
  }
  return true;
}

}  // namespace

extern "C" int CreateCustomersDisplayLevel(os::Hwnd parent, const char* customer, int level) {
  CallRecord r(kModule, "CreateCustomersDisplayLevel");
  r.window(parent).text(customer).number(static_cast<long long>(level));
  return r.result(sib::receivables::openCustomerDisplay(parent, sib::str(customer)));
}

// Everything is checked before the lock is taken. A refused header leaves any pending invoice
// untouched; an accepted one replaces it and notes a predecessor that was never finished.
extern "C" int VXRARTransferInvoiceHeader(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceHeader");
  r.window(parent).text(record);
  auto f = fields(r, record, kHeaderFields);
  if (!f) return r.result(0);
  // open is true, with the header fields, no lines and a default total.
  Invoice next{true, std::move(*f), {}, {}};
  if (next.get(ar::Field::CustRef).empty() || next.number().empty())
    return r.note("no customer or invoice number").result(0);
  if (!isDateOrEmpty(next.get(ar::Field::InvoiceDate)) || !isDateOrEmpty(next.get(ar::Field::ShipDate)))
    return r.note("invoice or ship date is not a date").result(0);
  std::lock_guard lock(invoiceMutex);
  if (invoice.open) r.note("invoice " + invoice.number() + " was never finished; ");
  invoice = std::move(next);
  return r.note("invoice " + invoice.number() + " for " + invoice.get(ar::Field::CustRef)).result(1);
}

// A refused line is not added, and the invoice stays open with its total unchanged. Price is only
// checked; EntryTotal alone feeds the total, so lines of 12.50 and 7.25 store INVAMT 19.75.
extern "C" int VXRARTransferInvoiceDetail(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceDetail");
  r.window(parent).text(record);
  auto f = fields(r, record, kDetailFields);
  if (!f) return r.result(0);
  std::lock_guard lock(invoiceMutex);
  if (!invoice.open) return r.note("no invoice header before").result(0);
  auto price = q32::Decimal::parse(lineField(*f, ar::Field::Price));
  auto total = q32::Decimal::parse(lineField(*f, ar::Field::EntryTotal));
  if (!price || !total) return r.note("price or total is not a number").result(0);
  // Each flag may be empty; otherwise ar::flagValue must give it a value.
  for (ar::Field flag : {ar::Field::Taxable, ar::Field::NonStock, ar::Field::Posted}) {
    const std::string v = lineField(*f, flag);
    if (!v.empty() && ar::flagValue(v).empty())
      return r.note(std::string(ar::fieldName(flag)) + " is not a yes/no value").result(0);
  }
  invoice.lines.push_back(std::move(*f));
  invoice.total += *total;
  return r.note("line " + std::to_string(invoice.lines.size()) + " of invoice " + invoice.number()).result(1);
}

// The pending invoice is taken and reset before any check, so every outcome, stored or refused,
// ends it, and a retry needs a new header. The lock is held through store, so a header arriving
// meanwhile waits.
extern "C" int VXRARTransferInvoiceFinish(os::Hwnd parent, const char* record) {
  CallRecord r(kModule, "VXRARTransferInvoiceFinish");
  r.window(parent).text(record);
  std::lock_guard lock(invoiceMutex);
  if (!invoice.open) return r.note("no invoice header before").result(0);
  Invoice done = std::move(invoice);
  invoice = Invoice{};
  if (done.lines.empty()) return r.note("invoice " + done.number() + " has no lines").result(0);
  auto db = sib::database();
  if (!db) return r.note("no database").result(0);
  std::string why;
  if (!store(*db, done, why)) return r.note("invoice " + done.number() + " not stored: " + why).result(0);
  return r
      .note("invoice " + done.number() + " with " + std::to_string(done.lines.size()) + " lines, " +
            done.total.format(2))
      .result(1);
}

// Each export must match the type the LTL module declares for it; a signature change fails the
// build.
static_assert(std::is_same_v<decltype(CreateCustomersDisplayLevel), ltl::sib::CreateCustomersDisplayLevelFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceHeader), ltl::sib::VXRARTransferInvoiceHeaderFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceDetail), ltl::sib::VXRARTransferInvoiceDetailFn>);
static_assert(std::is_same_v<decltype(VXRARTransferInvoiceFinish), ltl::sib::VXRARTransferInvoiceFinishFn>);
