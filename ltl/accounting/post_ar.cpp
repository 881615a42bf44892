/*
 * Gathers freight bills picked up through a date into the VXRLTLT1 work table under one run
 * number, then lists them through the report module or posts them as invoices through the
 * receivables module, and deletes the work rows afterwards. ArPosting holds the database, the
 * message sink, per-run caches of customers, statement options, categories and sales accounts, and
 * prepared statements keyed by their SQL text, so each distinct lookup and statement costs one
 * round trip per run. The run functions call gather first, then post or a report, and discard on
 * every exit after gathering. Post reads only the rows gather wrote under the same link.
 */
#include "ltl/accounting/post_ar.h"

#include <cstdlib>

#include "ltl/accounting/ar_invoice.h"
#include "ltl/accounting/ar_record.h"
#include "ltl/host/config.h"
#include "ltl/host/guard.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl::accounting {

namespace {

using Rows = std::vector<std::vector<std::string>>;

using ar::amountOf;

// Posting rolls back whatever fails, so its statements need no fence of their own inside its
// transactions (a fence costs a server round trip on each side of every statement).
class NoStatementFences {
 public:
  // Turns fences off for the object's lifetime and back on in the destructor, so every early
  // return from gather or post still restores them; copying is deleted so only one object does the
  // restoring.
  explicit NoStatementFences(q32::Database& db) : db_(db) { db_.setStatementFences(false); }
  ~NoStatementFences() { db_.setStatementFences(true); }
  NoStatementFences(const NoStatementFences&) = delete;
  NoStatementFences& operator=(const NoStatementFences&) = delete;

 private:
  q32::Database& db_;
};

// Bills posted between two commits. Each bill is a savepoint of its own inside the group, whole
// or undone; a group lost at its commit leaves all its bills unposted for the next run.
constexpr size_t kBillsPerCommit = 100;

// Parses the RECNO text as base 10; text that holds no number yields 0.
long long recnoOf(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

// Uses the database of the current connection and falls back to the default database when there is
// none; the result can still be null, which every caller checks.
std::shared_ptr<q32::Database> moduleDatabase() {
  auto db = q32::databaseFor(ltl::connectionInstance());
  return db ? db : q32::defaultDatabase();
}

void box(os::Hwnd parent, std::string_view text, std::string_view caption,
         os::Icon icon = os::Icon::Exclamation) {
  os::messageBox(parent, text, caption, os::Buttons::Ok, icon);
}

// The report module's handle, told when it cannot be had; 0 then.
os::ModuleHandle reportModule(os::Hwnd parent) {
  // Asks the host to load the module first and only then fetches its handle; each of the two
  // failures is told in a box with its own text.
  if (!os::hostModuleHandle(parent, sib::kReports)) {
    box(parent, "Unable to load DLL Q32LTLR.DLL", "Report Error", os::Icon::Stop);
    return 0;
  }
  os::ModuleHandle h = os::getModuleHandle(sib::kReports);
  if (!h)
    box(parent, "Q32LTLR.DLL is not currently installed. Please install DLL and retry.", "Report Error");
  return h;
}

// Tells the user and returns when the module or its DoARTransferReport entry is missing. The
// report finds the work rows by the run number in link, so it must run before discard.
void printRun(os::Hwnd parent, const std::string& link, const char* title) {
  os::ModuleHandle h = reportModule(parent);
  if (!h) return;
  auto* report = os::getProc<sib::DoARTransferReportFn*>(h, "DoARTransferReport");
  if (!report) {
    box(parent, "Unable to find report in Q32LTLR.DLL", "Report Error");
    return;
  }
  report(parent, link.c_str(), title, "");
}

// The receivables module's functions, told when they cannot be had.
std::optional<ArModule> receivablesModule(os::Hwnd parent) {
  // All three entry points must resolve; a module missing any one of them gives nullopt, so
  // posting never starts with a partial set.
  if (!os::hostModuleHandle(parent, sib::kReceivables)) {
    box(parent, "Unable to load DLL Q32AR.DLL", "Tallowmere", os::Icon::Stop);
    return std::nullopt;
  }
  os::ModuleHandle h = os::getModuleHandle(sib::kReceivables);
  if (!h) {
    box(parent, "Q32AR.DLL is not currently installed. Please install DLL and retry.", "Report Error");
    return std::nullopt;
  }
  ArModule ar;
  ar.header = os::getProc<sib::VXRARTransferInvoiceHeaderFn*>(h, "VXRARTransferInvoiceHeader");
  ar.detail = os::getProc<sib::VXRARTransferInvoiceDetailFn*>(h, "VXRARTransferInvoiceDetail");
  ar.finish = os::getProc<sib::VXRARTransferInvoiceFinishFn*>(h, "VXRARTransferInvoiceFinish");
  if (!ar.header || !ar.detail || !ar.finish) {
    box(parent, "Unable to run A/R transfer Q32AR.DLL", "Report Error");
    return std::nullopt;
  }
  return ar;
}

// The through date typed on the screen as "MM/DD/YYYY"; today when empty; nullopt when not a date.
std::optional<std::string> throughDateOf(std::string_view typed) {
  // Trimming first makes blanks count as empty; a parsed date is written back through mdy(), so
  // the SQL always receives the same format.
  std::string_view t = q32::trim(typed);
  if (t.empty()) return q32::Date::today().mdy();
  auto d = q32::makeDate(t);
  if (!d) return std::nullopt;
  return d->mdy();
}

}  // namespace

// Example: "12345678901" (11 characters after trimming) becomes "2345678901", while "1234567890"
// stays as it is. Only one character is ever dropped, so a number of 12 or more characters still
// gives an invoice number longer than 10.
std::string ArInvoiceNumber(std::string_view billNumber) {
  std::string_view b = q32::trim(billNumber);
  return std::string(b.size() > 10 ? b.substr(1) : b);
}

// Every column of every row is trimmed here, so callers can compare values such as "1", "I" and
// "C" without allowing for padding.
std::optional<Rows> ArPosting::query(const q32::Sql& sql, q32::Failure& f) {
  q32::Statement* st = statement(sql, f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  Rows rows;
  while (st->next()) {
    auto& r = rows.emplace_back();
    for (int c = 0; c < st->columnCount(); ++c) r.emplace_back(q32::trim(st->text(c)));
  }
  return rows;
}

// When given, changed receives the statement's changed-row count; postOne relies on it to notice a
// bill that is already posted.
bool ArPosting::exec(const q32::Sql& sql, q32::Failure& f, long long* changed) {
  q32::Statement* st = statement(sql, f);
  if (!st || !st->execute(sql.params(), f)) return false;
  if (changed) *changed = st->rowsChanged();
  return true;
}

// Each statement is compiled once per run: the same few run for every bill.
q32::Statement* ArPosting::statement(const q32::Sql& sql, q32::Failure& f) {
  // The map is keyed by SQL text alone, so the binds can differ between calls while the prepared
  // statement is reused. A failed prepare leaves a null slot, and the next call tries to prepare
  // it again. The map owns the statements.
  auto& slot = statements_[sql.text()];
  if (!slot) slot = db_.prepare(sql.text(), f);
  return slot.get();
}

void ArPosting::sqlFailure(const q32::Failure& f) {
  messages_.tell(f.text(), "Sql Failure");
}

// Found and unknown references are both cached, so a missing customer is queried only once per
// run; a failed query is told and not cached. An empty reference never counts as existing, even
// when a row matches it.
std::optional<ArPosting::Customer> ArPosting::customer(const std::string& reference) {
  if (auto it = customers_.find(reference); it != customers_.end()) return it->second;
  q32::Failure f;
  auto rows = query(
      q32::Sql("SELECT RECNO,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY FROM VXRAR50 WHERE REFERENCE = ?")
          .bind(reference),
      f);
  if (!rows) {
    sqlFailure(f);
    return std::nullopt;
  }
  Customer c;
  if (!reference.empty() && !rows->empty()) {
    const auto& r = rows->front();
    c = Customer{true, r[1], r[2], r[3], r[4], r[5], r[6]};
  }
  return customers_[reference] = c;
}

// With no row, found stays false. Gather then invoices the customer from here, because it skips a
// bill only when an option row was found with another TRANTYPE.
std::optional<ArPosting::Options> ArPosting::statementOptions(const std::string& reference) {
  if (auto it = options_.find(reference); it != options_.end()) return it->second;
  q32::Failure f;
  auto rows =
      query(q32::Sql("SELECT TRANTYPE,LTLFIELD FROM VXRLTL30 WHERE REFERENCE = ?").bind(reference), f);
  if (!rows) {
    sqlFailure(f);
    return std::nullopt;
  }
  Options o;
  if (!rows->empty()) o = Options{true, rows->front()[0], rows->front()[1]};
  return options_[reference] = o;
}

// An empty category is stored as unknown. Repeated categories are answered from the cache without
// another query.
std::optional<bool> ArPosting::categoryExists(const std::string& category) {
  if (auto it = categories_.find(category); it != categories_.end()) return it->second;
  q32::Failure f;
  auto rows = query(q32::Sql("SELECT RECNO FROM VXRAR59 WHERE REFERENCE = ?").bind(category), f);
  if (!rows) {
    sqlFailure(f);
    return std::nullopt;
  }
  return categories_[category] = !category.empty() && !rows->empty();
}

// found tells whether VXRLTL84 has the code, and the returned account is empty when it does not.
// Both are cached together; nullopt means the query failed and was told.
std::optional<std::string> ArPosting::salesAccount(const std::string& code, bool& found) {
  if (auto it = salesAccounts_.find(code); it != salesAccounts_.end()) {
    found = it->second.first;
    return it->second.second;
  }
  q32::Failure f;
  auto rows = query(q32::Sql("SELECT SALESACC FROM VXRLTL84 WHERE REFERENCE = ?").bind(code), f);
  if (!rows) {
    sqlFailure(f);
    return std::nullopt;
  }
  found = !rows->empty();
  std::string account = found ? rows->front()[0] : std::string();
  salesAccounts_[code] = {found, account};
  return account;
}

ArRun ArPosting::gather(ArSelection selection, const std::string& throughDate, BatchProgress& progress) {
  ArRun run;
  q32::Failure f;
  // An empty flag counts as "0": a bill whose flags were never set is not posted and not ready.
  const char* which = selection == ArSelection::Ready ? " AND ARREADY = '1' AND ARPOSTED <> '1'"
                                                      : " AND ARREADY <> '1' AND ARPOSTED <> '1'";
  // Bills come ordered by number and then RECNO, so the work rows and the progress follow that
  // order; the through date is bound as a date, not as text.
  auto bills = query(q32::Sql(std::string("SELECT BILLNUMBER,BILLAMT,ARACCOUNT,BILLTO,BILLNAME,RECNO,SHIPNUM,"
                                          "CLPRONUM,PICKUPDATE FROM VXRLTL81 WHERE PICKUPDATE <= ?") +
                              which + " ORDER BY BILLNUMBER,RECNO")
                         .bindDate(throughDate),
                     f);
  if (!bills) {
    sqlFailure(f);
    run.failed = true;
    return run;
  }
  // selected counts every matching bill, including bills skipped later for their statement
  // options, so it can be larger than rows.
  run.selected = static_cast<long>(bills->size());
  if (bills->empty()) {
    messages_.tell("No Records Match", "Tallowmere");
    return run;
  }
  // When the first config row's ARTRANDATE is "1", every invoice is dated today; otherwise each
  // invoice takes its bill's pickup date.
  auto config = query(q32::Sql("SELECT ARTRANDATE FROM VXRLTL20 WHERE RECNO = 1"), f);
  if (!config) {
    sqlFailure(f);
    run.failed = true;
    return run;
  }
  const bool invoiceToday = !config->empty() && config->front()[0] == "1";
  // The run number is taken from the VXRLTLT1 counter before the transaction opens; a negative
  // value signals failure.
  long long number = q32::nextNumber(db_, "VXRLTLT1", 1, 1, f);
  if (number < 0) {
    sqlFailure(f);
    run.failed = true;
    return run;
  }
  run.link = std::to_string(number);

  // The run's rows are written together: a run stopped half way leaves none behind.
  NoStatementFences fast(db_);
  q32::Transaction t(db_);
  if (!t.ok()) {
    sqlFailure(t.failure());
    run.failed = true;
    return run;
  }
  progress.range(run.selected);
  long done = 0;
  for (const auto& b : *bills) {
    // Zeroing the counts on a cancel keeps them in line with a run whose rows are never committed.
    if (progress.stop()) {
      run.cancelled = true;
      run.rows = run.invalid = 0;
      return run;
    }
    progress.position(++done);
    const std::string &bill = b[0], &amount = b[1], &category = b[2], &billTo = b[3];
    progress.text(_Fmt("Adding Freight Bill : %s", bill.c_str()));
    auto options = statementOptions(billTo);
    if (!options) {
      run.failed = true;
      return run;
    }
    // Customers billed on statements of another kind are not invoiced from here.
    if (options->found && options->tranType != "I") continue;
    // Example: with LTLFIELD "C" the PO is CLPRONUM (column 7). With any other value, or with no
    // option row, it is SHIPNUM (column 6).
    const std::string& po = options->found && options->ltlField == "C" ? b[7] : b[6];
    const std::string invoiceDate = invoiceToday ? q32::Date::today().mdy() : b[8];

    std::string error;
    auto cust = customer(billTo);
    if (!cust) {
      run.failed = true;
      return run;
    }
    // Only the first problem is recorded: an unknown bill-to hides the category and amount checks,
    // and a bad category hides the amount check. The row is still written with its message, so the
    // report can show it.
    if (!cust->exists) {
      error = _Fmt("Bill To Ref : %s On Bill # : %s Is Invalid", billTo.c_str(), bill.c_str());
    } else {
      auto known = categoryExists(category);
      if (!known) {
        run.failed = true;
        return run;
      }
      if (!*known)
        error = _Fmt("A/R Category : %s On Bill # : %s Is Invalid", category.c_str(), bill.c_str());
      else if (!amountOf(amount))
        error = _Fmt("Amount : %s On Bill # : %s Is Invalid", amount.c_str(), bill.c_str());
    }
    // RECNO is stored as the number parsed from its text. PUDATE receives the invoice date chosen
    // above, which post later sends as the invoice date.
    if (!exec(q32::Sql("INSERT INTO VXRLTLT1 (BILLNUM,INVAMT,ARACCOUNT,BILLREF,BILLNAME,LINK,ERRORMSG,RECNO,"
                       "PONUMBER,PUDATE) VALUES (?,?,?,?,?,?,?,?,?,?)")
                  .bind(bill)
                  .bind(amount)
                  .bind(category)
                  .bind(billTo)
                  .bind(b[4])
                  .bind(run.link)
                  .bind(error)
                  .bind(recnoOf(b[5]))
                  .bind(po)
                  .bindDate(invoiceDate),
              f)) {
      sqlFailure(f);
      run.failed = true;
      return run;
    }
    ++run.rows;
    if (!error.empty()) ++run.invalid;
  }
  // A failed commit zeroes the counts to match the database, which kept none of the rows.
  if (!t.commit()) {
    sqlFailure(t.failure());
    run.failed = true;
    run.rows = run.invalid = 0;
  }
  return run;
}

// row holds the columns selected in post, in this order: BILLNUM, BILLREF, BILLNAME, ARACCOUNT,
// INVAMT, RECNO, PONUMBER, PUDATE.
bool ArPosting::postOne(const std::vector<std::string>& row, const ArModule& ar, os::Hwnd parent) {
  const std::string &bill = row[0], &billTo = row[1], &name = row[2], &category = row[3];
  const std::string invoice = ArInvoiceNumber(bill);
  q32::Failure f;
  // The invoice and the bill's mark stand or fall together: a savepoint inside the posting's group
  // (a transaction of its own when called alone), begun before the bill's reads, so that a read
  // that fails is undone with it and leaves the group usable.
  q32::Transaction t(db_);
  if (!t.ok()) {
    sqlFailure(t.failure());
    return false;
  }

  auto cust = customer(billTo);
  if (!cust) return false;
  // A bill with no VXRLTL82 lines uses this shared empty set, so the lookup never inserts an entry
  // into lines_.
  static const Rows noLines;
  auto found = lines_.find(bill);
  const Rows* lines = found == lines_.end() ? &noLines : &found->second;
  // The amount is parsed again from the work row's INVAMT; a bad value is told and the bill is
  // left unposted.
  auto amount = amountOf(row[4]);
  if (!amount) {
    messages_.tell(_Fmt("Amount : %s On Bill # : %s Is Invalid", row[4].c_str(), bill.c_str()),
                   "Invalid Data");
    return false;
  }

  // failed() is checked once, after all the fields are added. The ship date is always today, and
  // the invoice date is the work row's PUDATE.
  ar::TransferRecord header(ar::RecordKind::Header);
  header.AddSource("LTL");
  header.AddCustRef(billTo);
  header.AddCustName(name);
  header.AddInvoiceNum(invoice);
  header.AddInvoiceDate(row[7]);
  header.AddPO(row[6]);
  header.AddShipDate(q32::Date::today().mdy());
  header.AddShipToAddress1(cust->address1);
  header.AddShipToAddress2(cust->address2);
  header.AddShipToCity(cust->city);
  header.AddShipToState(cust->state);
  header.AddShipToZip(cust->zip);
  header.AddShipToCountry(cust->country);
  if (header.failed()) {
    messages_.tell(header.error(), "Tallowmere");
    return false;
  }

  // Accessorials with a sales account go on lines of their own; the freight line carries the rest.
  std::vector<ar::ChargeLine> charges;
  for (const auto& line : *lines) charges.push_back({line[0], line[1], line[2]});
  // Both lookups go through the per-run caches. A false return means the query failed and
  // sqlFailure already told it, so the LookupFailed case below adds no message.
  ar::ChargeLookups lookups{[&](const std::string& code, bool& found, std::string& account) {
                              auto sales = salesAccount(code, found);
                              if (sales) account = *sales;
                              return sales.has_value();
                            },
                            [&](const std::string& c, bool& exists) {
                              auto known = categoryExists(c);
                              if (known) exists = *known;
                              return known.has_value();
                            }};
  std::vector<ar::InvoiceLine> invoiceLines;
  std::string bad;
  switch (ar::splitCharges(*amount, charges, category, lookups, invoiceLines, bad)) {
    case ar::SplitResult::LookupFailed:
      return false;
    case ar::SplitResult::BadAmount:
      messages_.tell(_Fmt("Amount : %s On Bill # : %s Is Invalid", bad.c_str(), bill.c_str()),
                     "Invalid Data");
      return false;
    case ar::SplitResult::Ok:
      break;
  }
  std::vector<ar::TransferRecord> details;
  // Every detail record is built and checked before anything is sent, so a bad line stops the bill
  // before the receivables module sees its header.
  for (const auto& l : invoiceLines) details.push_back(ar::detailRecord(invoice, l));
  for (const auto& d : details)
    if (d.failed()) {
      messages_.tell(d.error(), "Tallowmere");
      return false;
    }

  // Each call must return nonzero. The first zero skips the remaining calls, finish included, and
  // the bill's savepoint is rolled back.
  bool sent = ar.header(parent, header.c_str()) != 0;
  for (size_t i = 0; sent && i < details.size(); ++i) sent = ar.detail(parent, details[i].c_str()) != 0;
  sent = sent && ar.finish(parent, "") != 0;
  if (!sent) {
    t.rollback();
    messages_.tell("Transfer failed.", "Tallowmere");
    return false;
  }
  long long changed = 0;
  // STATNUM names the invoice the bill was billed on (A/P posting looks there for the payment).
  if (!exec(q32::Sql("UPDATE VXRLTL81 SET ARPOSTED = '1',STATNUM = ? WHERE RECNO = ? AND ARPOSTED <> '1'")
                .bind(invoice)
                .bind(recnoOf(row[5])),
            f, &changed)) {
    t.rollback();
    sqlFailure(f);
    return false;
  }
  if (changed != 1) {
    // Posted meanwhile from another workstation, or gone: its invoice is not made twice.
    t.rollback();
    messages_.tell("Transfer failed.", "Tallowmere");
    return false;
  }
  if (!t.commit()) {
    sqlFailure(t.failure());
    return false;
  }
  return true;
}

// Returns an empty result, with nothing counted, when either read fails.
ArPostResult ArPosting::post(const ArRun& run, const ArModule& ar, os::Hwnd parent, BatchProgress& progress) {
  ArPostResult result;
  q32::Failure f;
  auto rows =
      query(q32::Sql("SELECT BILLNUM,BILLREF,BILLNAME,ARACCOUNT,INVAMT,RECNO,PONUMBER,PUDATE FROM VXRLTLT1 "
                     "WHERE LINK = ? ORDER BY BILLNUM,RECNO")
                .bind(run.link),
            f);
  if (!rows) {
    sqlFailure(f);
    return result;
  }
  // The charge lines of the run's bills, read at once rather than bill by bill.
  auto lines =
      query(q32::Sql("SELECT BILLNUMBER,PIECES,DESCRIPT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER IN (SELECT "
                     "BILLNUM FROM VXRLTLT1 WHERE LINK = ?) ORDER BY BILLNUMBER,RECNO")
                .bind(run.link),
            f);
  if (!lines) {
    sqlFailure(f);
    return result;
  }
  // Clearing stops lines from an earlier post on this object from attaching to this run's bills;
  // each entry keeps PIECES, DESCRIPT and TOTAL in RECNO order.
  lines_.clear();
  for (auto& l : *lines) lines_[l[0]].push_back({l[1], l[2], l[3]});
  progress.range(static_cast<long>(rows->size()));
  NoStatementFences fast(db_);
  std::optional<q32::Transaction> group;
  std::vector<std::string> pending;  // posted in the open group
  // Commits the open group. On success its pending bills count as posted, in posting order; on
  // failure they all count as failed. Either way the next bill opens a new group.
  auto commitGroup = [&] {
    if (!group) return;
    if (group->commit()) {
      result.posted += static_cast<long>(pending.size());
      result.postedBills.insert(result.postedBills.end(), pending.begin(), pending.end());
    } else {
      sqlFailure(group->failure());
      result.failed += static_cast<long>(pending.size());
    }
    group.reset();
    pending.clear();
  };
  long done = 0;
  for (const auto& row : *rows) {
    if (progress.stop()) {
      result.cancelled = true;
      break;
    }
    progress.position(++done);
    progress.text(_Fmt("Posting Freight Bill : %s", row[0].c_str()));
    // When a group cannot open, the bill counts as failed and the next bill tries to open a group
    // again.
    if (!group) {
      group.emplace(db_);
      if (!group->ok()) {
        sqlFailure(group->failure());
        group.reset();
        ++result.failed;
        continue;
      }
    }
    if (postOne(row, ar, parent))
      pending.push_back(row[0]);
    else
      ++result.failed;
    // The count is of bills handled, failed ones included. Example: 250 rows commit after bills
    // 100 and 200, and the last 50 at the end.
    if (static_cast<size_t>(done) % kBillsPerCommit == 0) commitGroup();
  }
  // This also runs after a cancel, so the bills already posted in the open group are committed and
  // counted.
  commitGroup();
  return result;
}

// An empty link means gather stopped before it numbered the run, so no rows carry it.
void ArPosting::discard(const ArRun& run) {
  if (run.link.empty()) return;
  q32::Failure f;
  if (!exec(q32::Sql("DELETE FROM VXRLTLT1 WHERE LINK = ?").bind(run.link), f)) sqlFailure(f);
}

// Example: ready 5 and posted 3 gives "Not posted: 2". Bills never reached because of a cancel
// also count as not posted.
std::string ArPostingOutcome::summary() const {
  std::string s = _Fmt("Bills ready to post: %ld\nPosted to A/R: %ld\nNot posted: %ld\n", ready,
                       result.posted, ready - result.posted);
  if (result.cancelled) s += "The run was cancelled.\n";
  return s;
}

ArPostingOutcome RunArPosting(os::Hwnd parent, std::string_view throughDate) {
  ArPostingOutcome out;
  // An empty date is refused here, so the today default in throughDateOf applies only to the list
  // and consolidated runs.
  if (q32::trim(throughDate).empty()) {
    box(parent, "Please Enter a Through Date", "Tallowmere");
    return out;
  }
  auto date = throughDateOf(throughDate);
  if (!date) {
    box(parent, "Invalid Date", "Invalid Data");
    return out;
  }
  auto db = moduleDatabase();
  if (!db) {
    box(parent, "No database is open.", "Error", os::Icon::Stop);
    return out;
  }
  freight::BoxMessages messages(parent);
  ArPosting posting(*db, messages);
  ArRun run;
  {
    WindowProgress progress("Sorting Freight Bills", parent);
    run = posting.gather(ArSelection::Ready, *date, progress);
  }
  // Every exit after gathering calls discard, so the work table keeps no rows of this run. A run
  // with no matching bills has no link, and discard does nothing.
  if (run.selected == 0 || run.failed || run.cancelled) {
    posting.discard(run);
    return out;
  }
  if (!run.postable()) {
    box(parent, "There was invalid data\nRun report to Identify invalid records.", "Cannot Transfer");
    posting.discard(run);
    return out;
  }
  // The receivables module is loaded only once the run has proved postable.
  auto ar = receivablesModule(parent);
  if (!ar) {
    posting.discard(run);
    return out;
  }
  out.started = true;
  // ready counts the work rows, not selected, so bills skipped for their statement options are
  // left out.
  out.ready = run.rows;
  {
    WindowProgress progress("Posting Freight Bills", parent);
    out.result = posting.post(run, *ar, parent, progress);
  }
  // The report is offered before discard because it reads the run's rows by link.
  if (os::messageBox(parent, "Posting Finished\nRun Report ?", "Tallowmere", os::Buttons::OkCancel,
                     os::Icon::Question) == os::Answer::Ok)
    printRun(parent, run.link, kPostedTitle);
  posting.discard(run);
  return out;
}

// An empty date lists through today. The report prints only when gather numbered the run and
// neither failed nor was cancelled.
void RunArList(os::Hwnd parent, std::string_view throughDate, ArSelection selection) {
  auto date = throughDateOf(throughDate);
  if (!date) {
    box(parent, "Invalid Date", "Invalid Data");
    return;
  }
  auto db = moduleDatabase();
  if (!db) {
    box(parent, "No database is open.", "Error", os::Icon::Stop);
    return;
  }
  freight::BoxMessages messages(parent);
  ArPosting posting(*db, messages);
  ArRun run;
  {
    WindowProgress progress("Sorting Freight Bills", parent);
    run = posting.gather(selection, *date, progress);
  }
  if (!run.link.empty() && !run.failed && !run.cancelled)
    printRun(parent, run.link, selection == ArSelection::Ready ? kReadyTitle : kNotReadyTitle);
  posting.discard(run);
}

// The module must load and expose both entry points. SetReportStart receives the date before
// PostARConsolidated runs, and no work rows are made here.
void RunArConsolidated(os::Hwnd parent, std::string_view throughDate) {
  auto date = throughDateOf(throughDate);
  if (!date) {
    box(parent, "Invalid Date", "Invalid Data");
    return;
  }
  os::ModuleHandle h = reportModule(parent);
  if (!h) return;
  auto* start = os::getProc<sib::SetReportStartFn*>(h, "SetReportStart");
  auto* consolidated = os::getProc<sib::PostARConsolidatedFn*>(h, "PostARConsolidated");
  if (!start || !consolidated) {
    box(parent, "Unable to find Function in Q32LTLR.DLL", "Report Error");
    return;
  }
  start(date->c_str());
  consolidated(parent);
}

}  // namespace ltl::accounting

// A null throughDate becomes empty and is refused with a box. The summary is written whenever a
// buffer is given, even when nothing started. The result is the posted count, or -1 when not
// started; -1 is also passed to ltl::guarded.
LTL_EXPORT int PostToARThrough(os::Hwnd parent, const char* throughDate, char* summary, int size) {
  return ltl::guarded("PostToARThrough", -1, [&] {
    auto out = ltl::accounting::RunArPosting(parent, throughDate ? throughDate : "");
    if (summary && size > 0) q32::copyToBuffer(summary, static_cast<size_t>(size), out.summary());
    return out.started ? static_cast<int>(out.result.posted) : -1;
  });
}
