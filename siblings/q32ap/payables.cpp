// libQ32AP.so: the payables module's functions the LTL module calls.
//
// "MAKEINVOICE" makes a vendor invoice: the header names the vendor, its invoice number, the bill
// it pays, the payables account and the due date; the distribution lists the expense accounts with
// their amounts. The invoice (VXRAP1) and its distribution (VXRAP2) are written in one
// transaction, which nests inside the caller's when the caller has one open on the same database:
// the caller's marks on its own rows and the invoice then stand or fall together.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "siblings/common/calllog.h"
#include "siblings/common/records.h"
#include "siblings/common/support.h"
#include "siblings/q32ap/apinvoice.h"

using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32AP.DLL";

// MAKEINVOICE header: "1", vendor, pickup date, vendor invoice, bill, account, department,
// location, two empty fields, due date.
constexpr size_t kHeaderFields = 11;
// Distribution: account, department, location, vendor invoice, amount; one group per line.
constexpr size_t kLineFields = 5;
// A/P invoice type of voided invoices, which do not hold a vendor invoice number.
constexpr const char* kVoidType = "4";

// Error numbers of SendDLLMessage.
constexpr int kUnknownCommand = 1;
constexpr int kBadHeader = 2;
constexpr int kBadDistribution = 3;
constexpr int kDuplicateInvoice = 4;
constexpr int kUnknownVendor = 5;
constexpr int kNoDatabase = 6;
constexpr int kDatabaseFailure = 7;

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

struct Line {
  std::string account, dept, loc;
  q32::Money amount;
};

struct Outcome {
  int code = 0;
  std::string text;
  std::string note;
};

Outcome databaseFailure(const q32::Failure& f) {
  return {kDatabaseFailure, "Invoice not made: " + (f.message.empty() ? f.code : f.message), {}};
}

Outcome makeInvoice(const std::vector<std::string>& h, const std::vector<Line>& lines) {
  auto db = sib::database();
  if (!db) return {kNoDatabase, "No database is open: the invoice cannot be made", {}};
  const std::string vendor = trimmed(h[1]), invoice = trimmed(h[3]), bill = trimmed(h[4]);
  std::string invDate, dueDate;
  if (!trimmed(h[2]).empty()) {
    auto d = q32::makeDate(trimmed(h[2]));
    if (!d) return {kBadHeader, "Invalid invoice header: date " + trimmed(h[2]) + " is not a date", {}};
    invDate = d->mdy();
  }
  auto due = q32::makeDate(trimmed(h[10]));
  if (!due) return {kBadHeader, "Invalid invoice header: due date " + trimmed(h[10]) + " is not a date", {}};
  dueDate = due->mdy();
  q32::Money total;
  for (const Line& l : lines) total += l.amount;

  std::lock_guard lock(db->mutex());
  q32::Failure f;
  q32::Transaction tx(*db);
  if (!tx.ok()) return databaseFailure(tx.failure());
  auto name = sib::scalar(*db, q32::Sql("SELECT NAME FROM VXRAP50 WHERE REFERENCE = ?").bind(vendor), f);
  if (f.failed()) return databaseFailure(f);
  if (!name) return {kUnknownVendor, "Vendor " + vendor + " is not on file", {}};
  auto dup = sib::scalar(*db,
                         q32::Sql("SELECT RECNO FROM VXRAP1 WHERE REFERENCE = ? AND INVREF = ? AND TYPE != ?")
                             .bind(vendor)
                             .bind(invoice)
                             .bind(kVoidType),
                         f);
  if (f.failed()) return databaseFailure(f);
  if (dup)
    return {kDuplicateInvoice, "Duplicate Invoice Number : " + invoice + " For Vendor : " + vendor, {}};
  long long recno = q32::nextNumber(*db, "VXRAP1", 1, 1, f);
  if (recno < 0) return databaseFailure(f);
  if (!db->run(
          q32::Sql("INSERT INTO VXRAP1 (REFERENCE,VENDNAME,INVREF,TYPE,INVDATE,DUEDATE,INVAMT,BILLNUMBER,"
                   "PAYACC,PAYDEPT,PAYLOC,OPENCLOSED,RECNO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
              .bind(vendor)
              .bind(trimmed(*name))
              .bind(invoice)
              .bind(trimmed(h[0]))
              .bindDate(invDate)
              .bindDate(dueDate)
              .bind(total.format(2))
              .bind(bill)
              .bind(trimmed(h[5]))
              .bind(trimmed(h[6]))
              .bind(trimmed(h[7]))
              .bind("O")
              .bind(recno),
          f))
    return databaseFailure(f);
  for (const Line& l : lines) {
    long long line = q32::nextNumber(*db, "VXRAP2", 1, 1, f);
    if (line < 0) return databaseFailure(f);
    if (!db->run(q32::Sql("INSERT INTO VXRAP2 (INVLINK,REFERENCE,INVREF,ACCOUNT,DEPT,LOCATION,AMOUNT,RECNO) "
                          "VALUES (?,?,?,?,?,?,?,?)")
                     .bind(recno)
                     .bind(vendor)
                     .bind(invoice)
                     .bind(l.account)
                     .bind(l.dept)
                     .bind(l.loc)
                     .bind(l.amount.format(2))
                     .bind(line),
                 f))
      return databaseFailure(f);
  }
  if (!tx.commit()) return databaseFailure(tx.failure());
  return {0, "",
          "invoice " + invoice + " of vendor " + vendor + " for bill " + bill + ", " + total.format(2)};
}

}  // namespace

extern "C" int ViewAPInvoiceReadOnly(os::Hwnd parent, const char* invoice) {
  CallRecord r(kModule, "ViewAPInvoiceReadOnly");
  r.window(parent).text(invoice);
  return r.result(sib::payables::openApInvoice(parent, sib::str(invoice)));
}

extern "C" int SendDLLMessage(os::Hwnd parent, const char* command, const char* header, char* errorText,
                              const char* distribution) {
  CallRecord r(kModule, "SendDLLMessage");
  r.window(parent).text(command).text(header).out("error text").text(distribution);
  auto answer = [&](int code, const std::string& text) {
    if (errorText) sib::copyOut(errorText, ltl::sib::kSendDLLMessageErrorSize, text);
    return r.result(code, text.empty() ? std::string() : "error text " + sib::quoted(text));
  };
  if (sib::str(command) != "MAKEINVOICE")
    return answer(kUnknownCommand, "Unknown command " + std::string(sib::str(command)));
  auto h = sib::splitRecord(sib::str(header));
  if (!h || h->size() < kHeaderFields || q32::trim((*h)[1]).empty() || q32::trim((*h)[3]).empty())
    return answer(kBadHeader, "Invalid invoice header: vendor and eleven fields ended by 0x01 expected");
  auto d = sib::splitRecord(sib::str(distribution));
  if (!d || d->empty() || d->size() % kLineFields != 0)
    return answer(kBadDistribution, "Invalid distribution: fields ended by 0x01 expected");
  std::vector<Line> lines;
  for (size_t i = 0; i < d->size(); i += kLineFields) {
    auto amount = q32::Decimal::parse((*d)[i + 4]);
    if (!amount)
      return answer(kBadDistribution, "Invalid distribution: amount " + (*d)[i + 4] + " is not a number");
    lines.push_back({trimmed((*d)[i]), trimmed((*d)[i + 1]), trimmed((*d)[i + 2]), amount->rounded(2)});
  }
  Outcome o = makeInvoice(*h, lines);
  if (!o.note.empty()) r.note(o.note);
  return answer(o.code, o.text);
}

static_assert(std::is_same_v<decltype(ViewAPInvoiceReadOnly), ltl::sib::ViewAPInvoiceReadOnlyFn>);
static_assert(std::is_same_v<decltype(SendDLLMessage), ltl::sib::SendDLLMessageFn>);
