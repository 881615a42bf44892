/*
 * Posts the freight bills that are ready for A/R as one receivables invoice per bill-to customer.
 * postConsolidated reads the qualifying bills ordered by customer, drops customers whose statement
 * options are not "I", and groups the remaining bills into consecutive runs of one customer each.
 * It then reads all their charge lines at once and hands each customer to a Poster. Poster::post
 * checks every bill, numbers the invoice and builds the header and detail records. It sends them
 * through the receivables functions and marks the bills posted, all inside one transaction.
 * Results accumulate in a ConsolidatedRun that the report is made from.
 */
#include "siblings/q32ltlr/consolidated.h"

#include <map>
#include <optional>

#include "ltl/accounting/ar_invoice.h"
#include "ltl/accounting/ar_record.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltlr {

namespace ar = ltl::ar;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads every row of a statement with each cell trimmed. It returns nullopt with `f` filled when
// the statement cannot be prepared or run, so callers can tell an empty result from a failed one.
std::optional<Rows> rowsOf(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  Rows rows;
  while (st->next()) {
    auto& r = rows.emplace_back();
    for (int c = 0; c < st->columnCount(); ++c) r.emplace_back(q32::trim(st->text(c)));
  }
  return rows;
}

// Supplies a fixed text when the failure carries none, so a report never shows a blank reason.
std::string failureText(const q32::Failure& f) {
  std::string t = f.text();
  return t.empty() ? "the statement failed" : t;
}

// One bill as gathered.
struct Bill {
  std::string number, amount, category, name, recno, po, pickupDate;
  std::vector<ar::ChargeLine> charges;
};

// Posts customers one after another for a single run. Its lookup caches outlive each post() call,
// so a sales code or A/R category shared by many customers is read from the database once per run.
class Poster {
 public:
  Poster(q32::Database& db, const ArFunctions& ar, os::Hwnd parent) : db_(db), ar_(ar), parent_(parent) {}

  // Posts one customer's bills as one invoice; false with the reason in `inv.error`.
  bool post(ConsolidatedInvoice& inv, std::vector<Bill>& bills, const std::string& invoiceDate);

 private:
  bool salesAccount(const std::string& code, bool& found, std::string& account);
  bool categoryExists(const std::string& category, bool& exists);
  bool fail(ConsolidatedInvoice& inv, std::string why) {
    inv.error = std::move(why);
    return false;
  }

  q32::Database& db_;
  const ArFunctions& ar_;
  os::Hwnd parent_;
  // Keyed by sales code: whether VXRLTL84 has the code, and its sales account (empty when it does
  // not).
  std::map<std::string, std::pair<bool, std::string>> sales_;
  // Keyed by A/R category: whether VXRAR59 has it. Failed lookups are not cached, so they are
  // retried the next time.
  std::map<std::string, bool> categories_;
};

// Returns false only when the statement fails. A code that is simply missing returns true, with
// `found` false and an empty account.
bool Poster::salesAccount(const std::string& code, bool& found, std::string& account) {
  auto it = sales_.find(code);
  if (it == sales_.end()) {
    q32::Failure f;
    auto rows = rowsOf(db_, q32::Sql("SELECT SALESACC FROM VXRLTL84 WHERE REFERENCE = ?").bind(code), f);
    if (!rows) return false;
    it = sales_.emplace(code, std::pair{!rows->empty(), rows->empty() ? "" : rows->front()[0]}).first;
  }
  found = it->second.first;
  account = it->second.second;
  return true;
}

bool Poster::categoryExists(const std::string& category, bool& exists) {
  auto it = categories_.find(category);
  if (it == categories_.end()) {
    q32::Failure f;
    auto rows = rowsOf(db_, q32::Sql("SELECT RECNO FROM VXRAR59 WHERE REFERENCE = ?").bind(category), f);
    if (!rows) return false;
    // An empty category is stored as not existing, whatever the table holds.
    it = categories_.emplace(category, !category.empty() && !rows->empty()).first;
  }
  exists = it->second;
  return true;
}

// inv.bills and bills are parallel, built together in postConsolidated, so index i names the same
// bill in both. Bill-level reasons go into inv.bills[i].error and the invoice-level reason into
// inv.error.
bool Poster::post(ConsolidatedInvoice& inv, std::vector<Bill>& bills, const std::string& invoiceDate) {
  q32::Failure f;
  // The customer's invoice, every line of it and the marks of its bills are one transaction; the
  // receivables module works on the same database and joins it.
  q32::Transaction t(db_);
  if (!t.ok()) return fail(inv, failureText(t.failure()));

  auto customer =
      rowsOf(db_,
             q32::Sql("SELECT ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY FROM VXRAR50 WHERE REFERENCE = ?")
                 .bind(inv.customer),
             f);
  if (!customer) return fail(inv, failureText(f));
  // Checked bill by bill, so that the report names every bill that needs mending.
  bool valid = true;
  q32::Money total(0);
  // Checks run in order: the customer must exist, then the category, then the amount. The first
  // problem found becomes the bill's error, and the loop continues so that every bad bill is
  // reported.
  for (size_t i = 0; i < bills.size(); ++i) {
    const Bill& b = bills[i];
    std::string& error = inv.bills[i].error;
    bool known = false;
    if (inv.customer.empty() || customer->empty()) {
      error = "Bill To Ref : " + inv.customer + " On Bill # : " + b.number + " Is Invalid";
    } else if (!categoryExists(b.category, known)) {
      return fail(inv, "A statement failed while bill " + b.number + " was checked");
    } else if (!known) {
      error = "A/R Category : " + b.category + " On Bill # : " + b.number + " Is Invalid";
    } else if (auto amount = ar::amountOf(b.amount)) {
      // The total is kept even when some bill is invalid, so the report can show what the
      // customer's invoice would have come to.
      total += *amount;
    } else {
      error = "Amount : " + b.amount + " On Bill # : " + b.number + " Is Invalid";
    }
    if (!error.empty()) valid = false;
  }
  inv.total = total.format(2);
  // From here on every bill has a parseable amount, which is what lets the detail loop dereference
  // amountOf without checking.
  if (!valid) return fail(inv, "Not posted: a bill of the customer is invalid");

  long long number = q32::nextNumber(db_, "VXRLTLCI", 1, 1, f);
  // A negative number from the counter means the counter could not be read or advanced; nothing
  // has been sent yet at this point.
  if (number < 0) return fail(inv, failureText(f));
  const std::string invoice = "C" + std::to_string(number);

  const auto& c = customer->front();
  ar::TransferRecord header(ar::RecordKind::Header);
  header.AddSource("LTL");
  header.AddCustRef(inv.customer);
  header.AddCustName(inv.name);
  header.AddInvoiceNum(invoice);
  header.AddInvoiceDate(invoiceDate);
  header.AddShipDate(q32::Date::today().mdy());
  header.AddShipToAddress1(c[0]);
  header.AddShipToAddress2(c[1]);
  header.AddShipToCity(c[2]);
  header.AddShipToState(c[3]);
  header.AddShipToZip(c[4]);
  header.AddShipToCountry(c[5]);
  if (header.failed()) return fail(inv, header.error());

  // splitCharges reaches the database only through these callbacks, so its lookups go through the
  // Poster's caches.
  ar::ChargeLookups lookups{
      [&](const std::string& code, bool& found, std::string& account) {
        return salesAccount(code, found, account);
      },
      [&](const std::string& category, bool& exists) { return categoryExists(category, exists); }};
  std::vector<ar::TransferRecord> details;
  for (size_t i = 0; i < bills.size(); ++i) {
    const Bill& b = bills[i];
    std::vector<ar::InvoiceLine> lines;
    std::string bad;
    // BadAmount can still occur for a charge line's own amount; the offending text comes back in
    // `bad` and the whole customer is kept back.
    switch (ar::splitCharges(*ar::amountOf(b.amount), b.charges, b.category, lookups, lines, bad)) {
      case ar::SplitResult::LookupFailed:
        return fail(inv, "A statement failed while the lines of bill " + b.number + " were made");
      case ar::SplitResult::BadAmount:
        inv.bills[i].error = "Amount : " + bad + " On Bill # : " + b.number + " Is Invalid";
        return fail(inv, "Not posted: a bill of the customer is invalid");
      case ar::SplitResult::Ok:
        break;
    }
    // Only the last split line gets the bill-naming description, for example "Freight Bill 12345
    // PO 778", or without the PO part when `po` is empty.
    lines.back().description = "Freight Bill " + b.number + (b.po.empty() ? "" : " PO " + b.po);
    for (const auto& l : lines) {
      details.push_back(ar::detailRecord(invoice, l, b.number));
      if (details.back().failed()) return fail(inv, details.back().error());
    }
  }

  // Each receivables call counts as successful when it returns nonzero. The loop condition stops
  // at the first failed detail, and finish is called only when the header and every detail went
  // through.
  bool sent = ar_.header(parent_, header.c_str()) != 0;
  for (size_t i = 0; sent && i < details.size(); ++i) sent = ar_.detail(parent_, details[i].c_str()) != 0;
  sent = sent && ar_.finish(parent_, "") != 0;
  if (!sent) {
    t.rollback();
    return fail(inv, "Transfer failed.");
  }
  // Each bill is marked in the same transaction that the receivables module joined, so a failure
  // here rolls back the invoice as well.
  for (const Bill& b : bills) {
    auto st =
        db_.prepare("UPDATE VXRLTL81 SET ARPOSTED = '1',STATNUM = ? WHERE RECNO = ? AND ARPOSTED <> '1'", f);
    std::vector<q32::Value> params{q32::Value(invoice),
                                   q32::Value(std::strtoll(b.recno.c_str(), nullptr, 10))};
    if (!st || !st->execute(params, f)) {
      t.rollback();
      return fail(inv, failureText(f));
    }
    // Posted meanwhile from another workstation: the invoice would bill it twice.
    if (st->rowsChanged() != 1) {
      t.rollback();
      return fail(inv, "Freight bill " + b.number + " was posted meanwhile; the invoice was not kept");
    }
  }
  // inv.invoice and posted are set only after a successful commit; on every earlier return they
  // stay empty and false.
  if (!t.commit()) return fail(inv, failureText(t.failure()));
  inv.invoice = invoice;
  inv.posted = true;
  return true;
}

}  // namespace

// Counts the invoices that posted; a run that never started or was cancelled before any customer
// counts 0.
int ConsolidatedRun::posted() const {
  int n = 0;
  for (const auto& i : invoices) n += i.posted ? 1 : 0;
  return n;
}

// Counts only the bills of posted invoices; bills kept back with their customer are not included.
int ConsolidatedRun::billsPosted() const {
  int n = 0;
  for (const auto& i : invoices) n += i.posted ? static_cast<int>(i.bills.size()) : 0;
  return n;
}

ConsolidatedRun postConsolidated(q32::Database& db, const std::string& throughDate, const ArFunctions& ar,
                                 os::Hwnd parent, const ConsolidatedStep& step) {
  ConsolidatedRun run;
  run.throughDate = throughDate;
  q32::Failure f;
  // The database mutex is held for the whole run, so no other statement on this connection runs
  // between the bill read and the final commit.
  std::lock_guard lock(db.mutex());
  // An empty flag counts as "0", as in posting bill by bill.
  auto bills = rowsOf(db,
                      q32::Sql("SELECT BILLNUMBER,BILLAMT,ARACCOUNT,BILLTO,BILLNAME,RECNO,SHIPNUM,CLPRONUM,"
                               "PICKUPDATE FROM VXRLTL81 WHERE PICKUPDATE <= ? AND ARREADY = '1' AND "
                               "ARPOSTED <> '1' ORDER BY BILLTO,PICKUPDATE,BILLNUMBER,RECNO")
                          .bindDate(throughDate),
                      f);
  auto config =
      bills ? rowsOf(db, q32::Sql("SELECT ARTRANDATE FROM VXRLTL20 WHERE RECNO = 1"), f) : std::nullopt;
  if (!bills || !config) {
    run.error = failureText(f);
    return run;
  }
  // An ARTRANDATE of "1" dates every invoice today. Any other value, or no configuration row,
  // dates them with the through date.
  const std::string invoiceDate =
      !config->empty() && config->front()[0] == "1" ? q32::Date::today().mdy() : throughDate;

  // The customers in order, each with its bills.
  std::vector<std::pair<ConsolidatedInvoice, std::vector<Bill>>> customers;
  std::map<std::string, std::optional<Rows>> options;
  // Statement options are read once per bill-to: the map entry starts as nullopt, and after the
  // read it holds the rows, possibly an empty set.
  for (const auto& b : *bills) {
    const std::string& billTo = b[3];
    auto& o = options[billTo];
    if (!o) {
      o = rowsOf(db, q32::Sql("SELECT TRANTYPE,LTLFIELD FROM VXRLTL30 WHERE REFERENCE = ?").bind(billTo), f);
      if (!o) {
        run.error = failureText(f);
        return run;
      }
    }
    const bool hasOptions = !o->empty();
    // A customer with no options row is invoiced; one with options is invoiced only when TRANTYPE
    // is exactly "I".
    if (hasOptions && o->front()[0] != "I") continue;
    const bool clPro = hasOptions && o->front()[1] == "C";
    // Grouping relies on the ORDER BY BILLTO. Bills of one customer are adjacent, so a new group
    // starts whenever the bill-to changes.
    if (customers.empty() || customers.back().first.customer != billTo) {
      customers.emplace_back();
      customers.back().first.customer = billTo;
      customers.back().first.name = b[4];
    }
    // Report entry: bill number, pickup date, amount text, and an error still empty.
    customers.back().first.bills.push_back({b[0], b[8], b[1], ""});
    // Posting copy of the same bill. The PO shown is the connecting-line pro when the options'
    // LTLFIELD is "C", and the B/L number otherwise; charges are filled in later.
    customers.back().second.push_back({b[0], b[1], b[2], b[4], b[5], clPro ? b[7] : b[6], b[8], {}});
  }
  // The charge lines of every bill of the run, read at once.
  auto lines = rowsOf(db,
                      q32::Sql("SELECT L.BILLNUMBER,L.PIECES,L.DESCRIPT,L.TOTAL FROM VXRLTL82 L WHERE "
                               "L.BILLNUMBER IN (SELECT BILLNUMBER FROM VXRLTL81 WHERE PICKUPDATE <= ? AND "
                               "ARREADY = '1' AND ARPOSTED <> '1') ORDER BY L.BILLNUMBER,L.RECNO")
                          .bindDate(throughDate),
                      f);
  if (!lines) {
    run.error = failureText(f);
    return run;
  }
  std::map<std::string, std::vector<ar::ChargeLine>> charges;
  // Charge lines are grouped by bill number in the order the query returned them, which is by the
  // line's RECNO.
  for (const auto& l : *lines) charges[l[0]].push_back({l[1], l[2], l[3]});
  Poster poster(db, ar, parent);
  long done = 0;
  for (auto& [inv, customerBills] : customers) {
    // The step callback sees the number of customers finished and the total before each customer.
    // Once it returns false it is not called again, and every later customer is only listed.
    if (!run.cancelled && step && !step(done, static_cast<long>(customers.size()), inv.customer))
      run.cancelled = true;
    ++done;
    if (run.cancelled) {
      inv.error = "Not posted: the run was cancelled";
      q32::Money total(0);
      for (const auto& b : customerBills)
        if (auto amount = ar::amountOf(b.amount)) total += *amount;
      inv.total = total.format(2);
    } else {
      for (auto& b : customerBills)
        if (auto it = charges.find(b.number); it != charges.end()) b.charges = it->second;
      // The result is not checked here: post() records success or the reason in `inv` itself, and
      // the next customer is posted either way.
      poster.post(inv, customerBills, invoiceDate);
    }
    run.invoices.push_back(std::move(inv));
  }
  return run;
}

}  // namespace ltlr
