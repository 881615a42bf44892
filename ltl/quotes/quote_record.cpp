/*
 * Reads and writes freight quotes across five tables: the VXRLTLQ1 header, VXRLTLQ2 lines, VXRTRPO
 * PO numbers with SOURCE 'Q', and the VXRLTLQ3 edit and VXRLTLQ4 credit logs, all through the
 * local run helper with bound parameters. A Quote keeps its header as name/value pairs in
 * quoteColumns() order, and columnList() appends RECNO, so index i of a selected row lines up with
 * quoteColumns()[i] and RECNO sits at index 50. SaveQuote opens one transaction, stamps a new
 * quote, may claim a number through AllocateQuoteNumber's compare-and-set loop on VXRLTL20, then
 * writes the header, replaces lines and PO numbers and appends logs before committing. ListQuotes
 * builds a filtered header list and sums each quote's lines, and the rating and freight-bill
 * helpers copy quote columns onto a freight::FreightBill.
 */
#include "ltl/quotes/quote_record.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl::quotes {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Failed statements AllocateQuoteNumber tolerates in one call, counted across all its claim
// attempts, not per attempt.
constexpr int kReadAttempts = 5;
// Claim rounds before AllocateQuoteNumber gives up because the counter kept moving or kept landing
// on numbers already in use.
constexpr int kClaimAttempts = 1000;
// Lowest quote number handed out: an empty or lower counter yields "10000" and stores 10001.
constexpr long long kFirstQuote = 10000;

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Prepares and executes sql, then, if asked, replaces *rows with every result row as text, one
// string per column, and stores the engine's changed-row count in *changed. On a prepare or
// execute failure it returns false with failure filled and leaves *rows and *changed untouched.
bool run(q32::Database& db, const q32::Sql& sql, q32::Failure& failure, Rows* rows = nullptr,
         long long* changed = nullptr) {
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  if (rows) {
    rows->clear();
    while (st->next()) {
      std::vector<std::string> r;
      for (int c = 0; c < st->columnCount(); ++c) r.push_back(std::string(st->text(c)));
      rows->push_back(std::move(r));
    }
  }
  if (changed) *changed = st->rowsChanged();
  return true;
}

// localtime_r fills a caller-owned tm, so concurrent callers do not share the C library's static
// result.
std::tm localTime(std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Local wall-clock time as zero-padded "HH:MM", e.g. 9:05 in the morning gives "09:05"; seconds
// are dropped.
std::string hoursMinutes(std::chrono::system_clock::time_point now) {
  std::tm tm = localTime(now);
  return _Fmt("%02d:%02d", tm.tm_hour, tm.tm_min);
}

// The four date columns are bound as date values from their trimmed text; every other column goes
// in as the text it holds.
q32::Value valueOf(const std::string& column, const std::string& v) {
  return isDateColumn(column) ? q32::Value::date(trimmed(v)) : q32::Value(v);
}

// Clears any earlier failure first, so the caller sees only this message rather than a mix with an
// old database error.
void refuse(q32::Failure& failure, const std::string& message) {
  failure.clear();
  failure.message = message;
}

// A list index as stored ("%i"); anything else is the first entry.
int storedIndex(std::string_view v, int count) {
  // Only all-digit text counts, so "-1", " 2x" or "" give 0; a number past the list, e.g. "12"
  // with count 4, also gives 0.
  std::string s = trimmed(v);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit((unsigned char)c); }))
    return 0;
  int i = std::atoi(s.c_str());
  return i < count ? i : 0;
}

// Maps a stored CRSTATUS index to its kCreditStatuses text: "2" gives "Check Needed", and "0", ""
// or "9" give the empty first entry.
std::string creditText(std::string_view stored) {
  return std::string(kCreditStatuses[storedIndex(stored, static_cast<int>(kCreditStatuses.size()))]);
}

}  // namespace

// ---- the header -----------------------------------------------------------------------------------

const std::vector<std::string>& quoteColumns() {
  // Fifty names, built once on first call; the order is the binding order for insertHeader and
  // updateHeader and the column order of LoadQuote's SELECT.
  static const std::vector<std::string> cols = {
      "REFERENCE", "SALESREP", "QDATE",      "PRONUMS",    "BILLTO",   "BILLNAME",  "BILLTYPE",  "CONTACT",
      "CRSTATUS",  "CRCHNGBY", "CRCHNGDATE", "CRCHNGTIME", "EXPDATE",  "CONSIGNEE", "CONNAME",   "CONADD1",
      "CONADD2",   "CONCITY",  "CONSTATE",   "CONZIP",     "CONPHONE", "CONFAX",    "SHIPPER",   "SHIPNAME",
      "SHIPADD1",  "SHIPADD2", "SHIPCITY",   "SHIPSTATE",  "SHIPZIP",  "SHIPPHONE", "SHIPFAX",   "SHIPSRCH",
      "CONSRCH",   "VENDOR",   "VENDNAME",   "ODTE",       "ORIGTEM",  "DESTTERM",  "ORIGCL",    "DESTCL",
      "QTYPE",     "QSTATUS",  "DISCOUNT",   "COMPLETED",  "INVAMT",   "ENTEREDBY", "ENTERDATE", "ENTERTIME",
      "NUMCHANGE", "VERIFIED"};
  return cols;
}

// The only columns that are validated and bound as dates; all other columns stay text.
bool isDateColumn(std::string_view column) {
  return column == "QDATE" || column == "CRCHNGDATE" || column == "EXPDATE" || column == "ENTERDATE";
}

// Starts every column present with an empty value, so set() can later fill any known column and
// get() never misses one.
Quote::Quote() {
  for (const auto& c : quoteColumns()) values.emplace_back(c, std::string());
}

// Linear search; an unknown column name yields "" rather than an error.
std::string Quote::get(std::string_view column) const {
  for (const auto& [c, v] : values)
    if (c == column) return v;
  return {};
}

// A name not in quoteColumns() is ignored: no pair is added, so a misspelt column is silently
// dropped.
void Quote::set(std::string_view column, std::string value) {
  for (auto& [c, v] : values)
    if (c == column) {
      v = std::move(value);
      return;
    }
}

namespace {

// Ends with RECNO and no trailing comma, giving 51 names for SELECT and INSERT.
std::string columnList() {
  std::string s;
  for (const auto& c : quoteColumns()) s += c + ",";
  return s + "RECNO";
}

}  // namespace

// On success quote is replaced whole with trimmed values; on failure or a missing row it is left
// as it was.
bool LoadQuote(q32::Database& db, long long recno, Quote& quote, q32::Failure& failure) {
  Rows rows;
  if (!run(db, q32::Sql("SELECT " + columnList() + " FROM VXRLTLQ1 WHERE RECNO = ?").bind(recno), failure,
           &rows))
    return false;
  if (rows.empty()) {
    refuse(failure, "Quote record " + std::to_string(recno) + " Not Found");
    return false;
  }
  Quote q;
  const auto& cols = quoteColumns();
  // Row index i matches quoteColumns()[i] because columnList() keeps that order, and RECNO follows
  // at index cols.size().
  for (size_t i = 0; i < cols.size(); ++i) q.set(cols[i], trimmed(rows[0][i]));
  q.RECNO = freight::recnoOf(rows[0][cols.size()]);
  quote = std::move(q);
  return true;
}

// Lines come back in RECNO order, which is insertion order because storeLines numbers each new row
// from a counter.
bool LoadQuoteLines(q32::Database& db, std::string_view reference, std::vector<BillLine>& lines,
                    q32::Failure& failure) {
  Rows rows;
  if (!run(
          db,
          q32::Sql("SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO FROM VXRLTLQ2 WHERE REFERENCE = ? "
                   "ORDER BY RECNO")
              .bind(trimmed(reference)),
          failure, &rows))
    return false;
  lines.clear();
  for (const auto& r : rows)
    lines.push_back({trimmed(r[0]), trimmed(r[1]), trimmed(r[2]), trimmed(r[3]), trimmed(r[4]), trimmed(r[5]),
                     trimmed(r[6]), freight::recnoOf(r[7]), ""});
  return true;
}

// Only PO rows written for quotes (SOURCE 'Q') are read, so a bill's PO numbers with the same
// reference are not mixed in.
bool LoadQuotePoNumbers(q32::Database& db, std::string_view reference, std::vector<std::string>& poNumbers,
                        q32::Failure& failure) {
  Rows rows;
  if (!run(db,
           q32::Sql("SELECT PONUMBER,RECNO FROM VXRTRPO WHERE SOURCEREF = ? AND SOURCE = 'Q' ORDER BY RECNO")
               .bind(trimmed(reference)),
           failure, &rows))
    return false;
  poNumbers.clear();
  for (const auto& r : rows) poNumbers.push_back(trimmed(r[0]));
  return true;
}

bool LoadQuoteEditLog(q32::Database& db, std::string_view reference, std::vector<LogEntry>& entries,
                      q32::Failure& failure) {
  Rows rows;
  if (!run(
          db,
          q32::Sql(
              "SELECT EDITUSER,EDITDATE,EDITTIME,RECNO FROM VXRLTLQ3 WHERE REFERENCE = ? ORDER BY RECNO DESC")
              .bind(trimmed(reference)),
          failure, &rows))
    return false;
  entries.clear();
  // The edit log has no old and new values, so the last two fields stay empty; RECNO is read only
  // to order newest first.
  for (const auto& r : rows) entries.push_back({trimmed(r[0]), trimmed(r[1]), trimmed(r[2]), "", ""});
  return true;
}

bool LoadQuoteCreditLog(q32::Database& db, std::string_view reference, std::vector<LogEntry>& entries,
                        q32::Failure& failure) {
  Rows rows;
  if (!run(db,
           q32::Sql("SELECT EDITUSER,EDITDATE,EDITTIME,RECNO,OLDVAL,NEWVAL FROM VXRLTLQ4 WHERE REFERENCE = ? "
                    "ORDER BY RECNO DESC")
               .bind(trimmed(reference)),
           failure, &rows))
    return false;
  entries.clear();
  // Columns 4 and 5 are OLDVAL and NEWVAL; column 3, RECNO, serves only the descending order.
  for (const auto& r : rows)
    entries.push_back({trimmed(r[0]), trimmed(r[1]), trimmed(r[2]), trimmed(r[4]), trimmed(r[5])});
  return true;
}

// ---- quote numbers --------------------------------------------------------------------------------

std::optional<std::string> AllocateQuoteNumber(q32::Database& db, freight::Messages& messages,
                                               q32::Failure& failure) {
  // Shared by every statement below, so with the limit of five the pauses run 20, 40, 60 and 80 ms
  // before the fifth failure ends the call.
  int failedReads = 0;
  // Reports the failing statement with an empty caption, then decides whether to retry; returning
  // false means failure now holds that statement's error.
  auto readFailed = [&](const q32::Sql& sql, q32::Failure& f) {
    messages.tell(sql.text(), "");
    if (++failedReads >= kReadAttempts) {
      failure = f;
      return false;
    }
    // Inside a transaction a failed statement spoils what follows on some engines: give up then.
    if (db.transactionDepth() > 0) {
      failure = f;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * failedReads));
    return true;
  };
  // Each round reads the counter, moves it with a conditional UPDATE, and then checks that the
  // number is free; any round that loses to another writer or finds a taken number starts over.
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    // 1. The counter exactly as stored: the claim compares against it.
    q32::Failure f;
    const q32::Sql read("SELECT NEXTQNUM FROM VXRLTL20 WHERE RECNO = 1");
    auto st = db.prepare(read.text(), f);
    if (!st || !st->execute({}, f)) {
      if (readFailed(read, f)) continue;
      return std::nullopt;
    }
    if (!st->next()) {
      refuse(failure,
             "The configuration row (VXRLTL20, record 1) is missing: no quote number can be handed out");
      return std::nullopt;
    }
    // Null and text are kept apart because a NULL counter cannot match "NEXTQNUM = ?"; the claim
    // below picks an IS NULL test for it.
    const bool wasNull = st->isNull(0);
    const std::string held(st->text(0));
    // The statement is released before the UPDATE so no open result set stays on the counter row.
    st.reset();
    // Text that is not a number counts as 0, as an empty counter does.
    long long n = q32::Decimal::numval(held).toLong();
    // Worked example: a counter of "10005" gives next 10006 and hands out 10005; an empty counter
    // gives next 10001 and hands out 10000.
    long long next = std::max(n + 1, kFirstQuote + 1);

    // 2. Move the counter on, only if nobody moved it since step 1.
    q32::Sql claim(wasNull ? "UPDATE VXRLTL20 SET NEXTQNUM = ? WHERE NEXTQNUM IS NULL AND RECNO = 1"
                           : "UPDATE VXRLTL20 SET NEXTQNUM = ? WHERE NEXTQNUM = ? AND RECNO = 1");
    // The held text is bound as it was read, so the compare matches the stored value exactly
    // rather than a reformatted number.
    claim.bind(std::to_string(next));
    if (!wasNull) claim.bind(held);
    long long changed = 0;
    if (!run(db, claim, f, nullptr, &changed)) {
      if (readFailed(claim, f)) continue;
      return std::nullopt;
    }
    // Zero rows changed means another workstation moved the counter after step 1; reading again
    // picks up its value.
    if (changed != 1) continue;

    // 3. A quote typed in by hand may hold the number already.
    const std::string number = std::to_string(next - 1);
    Rows rows;
    const q32::Sql check = q32::Sql("SELECT RECNO FROM VXRLTLQ1 WHERE REFERENCE = ?").bind(number);
    if (!run(db, check, f, &rows)) {
      if (readFailed(check, f)) continue;
      return std::nullopt;
    }
    // The counter has already moved past this number, so the next round tries the one after it.
    if (!rows.empty()) continue;
    // Clears any failure left from earlier retried reads, so a returned number always comes with
    // an empty failure.
    failure.clear();
    return number;
  }
  refuse(failure, "No quote number could be claimed: the next number kept changing");
  return std::nullopt;
}

// ---- saving ---------------------------------------------------------------------------------------

namespace {

// Binds the values in q.values order, which is quoteColumns() order, then RECNO, matching the 51
// placeholders built from the same list.
bool insertHeader(q32::Database& db, const Quote& q, q32::Failure& failure) {
  std::string marks;
  // Runs to size() inclusive to give one more mark than columns, the extra one for RECNO.
  for (size_t i = 0; i <= quoteColumns().size(); ++i) marks += i ? ",?" : "?";
  q32::Sql sql("INSERT INTO VXRLTLQ1 (" + columnList() + ") VALUES (" + marks + ")");
  for (const auto& [c, v] : q.values)
    sql.bind(c == "NUMCHANGE" ? q32::Value(q32::Decimal::numval(v).toLong()) : valueOf(c, v));
  sql.bind(q.RECNO);
  return run(db, sql, failure);
}

// NUMCHANGE is left out of both the SET list and the bindings and is raised in SQL instead, so the
// stored count moves on from the database's value, not the screen's copy; a NULL count becomes 1.
bool updateHeader(q32::Database& db, const Quote& q, q32::Failure& failure) {
  std::string set;
  for (const auto& c : quoteColumns()) {
    if (c == "NUMCHANGE") continue;
    set += (set.empty() ? "" : ",") + c + " = ?";
  }
  q32::Sql sql("UPDATE VXRLTLQ1 SET " + set + ",NUMCHANGE = COALESCE(NUMCHANGE,0) + 1 WHERE RECNO = ?");
  for (const auto& [c, v] : q.values)
    if (c != "NUMCHANGE") sql.bind(valueOf(c, v));
  sql.bind(q.RECNO);
  long long changed = 0;
  if (!run(db, sql, failure, nullptr, &changed)) return false;
  // No row matched the RECNO, so nothing was written; this aborts the save rather than recreating
  // the quote.
  if (changed != 1) {
    refuse(failure, "The quote is no longer there: another user deleted it");
    return false;
  }
  return true;
}

// Replaces all lines of the reference: every old row is deleted first, then each storable grid row
// is inserted with a fresh RECNO from the VXRLTLQ2 counter.
bool storeLines(q32::Database& db, const std::string& ref, const std::vector<BillLine>& lines,
                q32::Failure& failure) {
  if (!run(db, q32::Sql("DELETE FROM VXRLTLQ2 WHERE REFERENCE = ?").bind(ref), failure)) return false;
  for (const auto& l : lines) {
    // Rows that isStoredGridRow rejects are skipped, so they never reach the table.
    if (!freight::isStoredGridRow(l.PIECES)) continue;
    // Quotes in descriptions are stored as backquotes, as the rest of the suite reads them.
    std::string descript = trimmed(l.DESCRIPT);
    std::replace(descript.begin(), descript.end(), '\'', '`');
    long long recno = q32::nextNumber(db, "VXRLTLQ2", 1, 100, failure);
    // nextNumber reports failure with a value below 1, and the failure it filled is passed up.
    if (recno < 1) return false;
    if (!run(db,
             q32::Sql("INSERT INTO VXRLTLQ2(REFERENCE,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) "
                      "VALUES(?,?,?,?,?,?,?,?,?)")
                 .bind(ref)
                 .bind(trimmed(l.PIECES))
                 .bind(trimmed(l.HM))
                 .bind(descript)
                 .bind(trimmed(l.CLASS))
                 .bind(trimmed(l.WEIGHT))
                 .bind(trimmed(l.CWT))
                 .bind(trimmed(l.TOTAL))
                 .bind(recno),
             failure))
      return false;
  }
  return true;
}

// Same replace-all pattern as storeLines: every quote PO row for the reference goes, then each
// non-empty stored PO is inserted with the quote's parties, cities and date copied alongside.
bool storePoNumbers(q32::Database& db, const Quote& q, const std::vector<std::string>& pos,
                    q32::Failure& failure) {
  const std::string ref = trimmed(q.get("REFERENCE"));
  if (!run(db, q32::Sql("DELETE FROM VXRTRPO WHERE SOURCE = 'Q' AND SOURCEREF = ?").bind(ref), failure))
    return false;
  for (const auto& po : pos) {
    // Blank PO entries are dropped, so an empty grid row adds nothing.
    if (!freight::isStoredGridRow(po) || trimmed(po).empty()) continue;
    long long recno = q32::nextNumber(db, "VXRTRPO", 1, 100, failure);
    if (recno < 1) return false;
    if (!run(db,
             q32::Sql(
                 "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PUDATE,ORIGCITY,DESTCITY,"
                 "PONUMBER,RECNO) VALUES(?,?,?,'Q',?,?,?,?,?,?)")
                 .bind(ref)
                 .bind(trimmed(q.get("BILLTO")))
                 .bind(trimmed(q.get("BILLNAME")))
                 .bind(std::to_string(q.RECNO))
                 .bind(q32::Value::date(trimmed(q.get("QDATE"))))
                 .bind(trimmed(q.get("SHIPCITY")))
                 .bind(trimmed(q.get("CONCITY")))
                 .bind(trimmed(po))
                 .bind(recno),
             failure))
      return false;
  }
  return true;
}

// A non-null oldVal selects the VXRLTLQ4 credit log with its two extra columns, otherwise the
// VXRLTLQ3 edit log; table names the counter for RECNO and must match that choice.
bool addLog(q32::Database& db, const char* table, const std::string& ref, const std::string& user,
            std::chrono::system_clock::time_point now, const std::string* oldVal, const std::string* newVal,
            q32::Failure& failure) {
  long long recno = q32::nextNumber(db, table, 1, 100, failure);
  if (recno < 1) return false;
  q32::Sql sql(oldVal
                   ? "INSERT INTO VXRLTLQ4 (REFERENCE,EDITUSER,EDITDATE,EDITTIME,RECNO,OLDVAL,NEWVAL) "
                     "VALUES (?,?,?,?,?,?,?)"
                   : "INSERT INTO VXRLTLQ3 (REFERENCE,EDITUSER,EDITDATE,EDITTIME,RECNO) VALUES (?,?,?,?,?)");
  // The date comes from today's date while the time comes from now, so the stamp follows the
  // caller's clock only for the time part.
  sql.bind(ref)
      .bind(user)
      .bind(q32::Value::date(q32::Date::today().mdy()))
      .bind(hoursMinutes(now))
      .bind(recno);
  // newVal must be non-null whenever oldVal is, since both are bound together.
  if (oldVal) sql.bind(*oldVal).bind(*newVal);
  return run(db, sql, failure);
}

}  // namespace

bool SaveQuote(q32::Database& db, SaveInput& input, SaveOutcome& outcome, freight::Messages& messages,
               q32::Failure& failure) {
  failure.clear();
  outcome = SaveOutcome();
  // Works on a copy so that input.quote is only replaced after a successful commit; every early
  // return leaves the caller's quote as given.
  Quote q = input.quote;
  const bool created = q.RECNO < 1;
  // Dates are checked before the transaction opens, so an invalid date touches nothing; an empty
  // date column passes only if q32::Value::date accepts it.
  for (const auto& c : quoteColumns())
    if (isDateColumn(c) && q32::Value::date(trimmed(q.get(c))).kind() == q32::Value::Kind::Invalid) {
      refuse(failure, "Invalid Date");
      return false;
    }

  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  std::string ref = trimmed(q.get("REFERENCE"));
  if (created) {
    q.set("ENTERDATE", q32::Date::today().mdy());
    q.set("ENTERTIME", hoursMinutes(input.now));
    q.set("ENTEREDBY", input.user);
    q.set("NUMCHANGE", "0");
    // Counters named after their tables start above the rows already there (demo or imported).
    q.RECNO = q32::nextNumber(db, "VXRLTLQ1", 1, 100, failure);
    if (q.RECNO < 1) return false;
    // Only a new quote with an empty or "AUTO" reference gets a claimed number; a typed one is
    // kept and checked for uniqueness below.
    if (ref.empty() || ref == "AUTO") {
      auto number = AllocateQuoteNumber(db, messages, failure);
      if (!number) return false;
      ref = *number;
      outcome.numberAllocated = true;
    }
  }
  q.set("REFERENCE", ref);
  // A claimed number was already checked against VXRLTLQ1, so only typed or kept references are
  // checked here.
  if (!outcome.numberAllocated) {
    Rows rows;
    // Excluding the quote's own RECNO lets an edited quote keep its number while refusing a number
    // another quote holds.
    if (!run(
            db,
            q32::Sql("SELECT RECNO FROM VXRLTLQ1 WHERE REFERENCE = ? AND RECNO <> ?").bind(ref).bind(q.RECNO),
            failure, &rows))
      return false;
    if (!rows.empty()) {
      refuse(failure, "Quote # Must Be Unique");
      return false;
    }
  }

  // The credit status as a text, compared with the text the quote had when it was shown.
  const std::string newCredit = creditText(q.get("CRSTATUS"));
  // An empty credit text, from a CRSTATUS of "", "0" or out of range, never counts as a change;
  // e.g. "2" against "Checked Passed" at load stamps the change and logs "Checked Passed" to
  // "Check Needed".
  const bool creditChanged = !newCredit.empty() && newCredit != input.creditTextAtLoad;
  if (creditChanged) {
    q.set("CRCHNGBY", input.user);
    q.set("CRCHNGDATE", q32::Date::today().mdy());
    q.set("CRCHNGTIME", hoursMinutes(input.now));
  }

  // Stamps are set on q before this write so they land in the header in the same statement.
  if (created ? !insertHeader(db, q, failure) : !updateHeader(db, q, failure)) return false;
  if (!storeLines(db, ref, input.lines, failure) || !storePoNumbers(db, q, input.poNumbers, failure))
    return false;
  // Only edits are logged; a new quote's entry stamp is its creation record.
  if (!created && !addLog(db, "VXRLTLQ3", ref, input.user, input.now, nullptr, nullptr, failure))
    return false;
  if (creditChanged &&
      !addLog(db, "VXRLTLQ4", ref, input.user, input.now, &input.creditTextAtLoad, &newCredit, failure))
    return false;
  // Until this commit succeeds, any earlier return leaves the transaction uncommitted and the
  // outcome flags at their reset values.
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  outcome.created = created;
  outcome.creditLogged = creditChanged;
  // The saved copy, with its RECNO, reference, stamps and credit-change fields, replaces the
  // caller's quote.
  input.quote = std::move(q);
  return true;
}

// A RECNO with no header row still succeeds: the lookup finds nothing and the final DELETE removes
// nothing.
bool DeleteQuote(q32::Database& db, long long recno, q32::Failure& failure) {
  failure.clear();
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  Rows rows;
  if (!run(db, q32::Sql("SELECT REFERENCE FROM VXRLTLQ1 WHERE RECNO = ?").bind(recno), failure, &rows))
    return false;
  if (!rows.empty()) {
    const std::string ref = trimmed(rows[0][0]);
    // Lines and PO numbers left behind would come back with a later quote of the same number.
    if (!run(db, q32::Sql("DELETE FROM VXRLTLQ2 WHERE REFERENCE = ?").bind(ref), failure) ||
        !run(db, q32::Sql("DELETE FROM VXRTRPO WHERE SOURCE = 'Q' AND SOURCEREF = ?").bind(ref), failure))
      return false;
  }
  // The header goes last, after the reference has been read from it for the child deletes.
  if (!run(db, q32::Sql("DELETE FROM VXRLTLQ1 WHERE RECNO = ?").bind(recno), failure)) return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

// Lines end in "\r\n" and a trailing space follows the reason; e.g. quote "10005", customer "C1",
// name "Acme", reason "Over limit" gives "Credit Issue:\r\nFreight Bill Quote 10005 for Customer
// C1 - Acme.\r\nOver limit ".
std::string QuoteCreditMailBody(std::string_view quote, std::string_view customer,
                                std::string_view customerName, std::string_view reason) {
  return "Credit Issue:\r\nFreight Bill Quote " + std::string(quote) + " for Customer " +
         std::string(customer) + " - " + std::string(customerName) + ".\r\n" + std::string(reason) + " ";
}

// ---- the list -------------------------------------------------------------------------------------

bool ListQuotes(q32::Database& db, const ListFilter& filter, std::vector<ListRow>& rows,
                q32::Failure& failure) {
  // "RECNO > 0" starts the clause so every filter can append with " AND ...".
  std::string where = " WHERE RECNO > 0";
  std::vector<q32::Value> params;
  // Adds one condition and its bound value for a non-empty trimmed filter; it returns false only
  // for a date that does not parse, so the text filters below never fail and their results are not
  // checked.
  auto add = [&](const std::string& value, const char* condition, bool date = false) {
    const std::string v = trimmed(value);
    if (v.empty()) return true;
    if (date && q32::Value::date(v).kind() == q32::Value::Kind::Invalid) {
      refuse(failure, "Invalid Date");
      return false;
    }
    where += condition;
    params.push_back(date ? q32::Value::date(v) : q32::Value(v));
    return true;
  };
  if (!add(filter.fromDate, " AND QDATE >= ?", true) || !add(filter.toDate, " AND QDATE <= ?", true))
    return false;
  add(filter.origin, " AND ORIGTEM = ?");
  add(filter.destination, " AND DESTTERM = ?");
  add(filter.billTo, " AND BILLTO = ?");
  add(filter.salesRep, " AND SALESREP = ?");
  // The filter's index is one above the stored code: status 2 selects QSTATUS "1", listed as
  // "Open".
  if (filter.status > 0) {
    where += " AND QSTATUS = ?";
    params.push_back(q32::Value(std::to_string(filter.status - 1)));
  }
  if (filter.type > 0) {
    where += " AND QTYPE = ?";
    params.push_back(q32::Value(std::to_string(filter.type - 1)));
  }
  q32::Sql sql(
      "SELECT REFERENCE,QDATE,SHIPZIP,CONZIP,QTYPE,QSTATUS,COMPLETED,RECNO,BILLTO,BILLNAME,CRSTATUS,INVAMT "
      "FROM VXRLTLQ1" +
      where + " ORDER BY RECNO DESC");
  for (auto& p : params) sql.bind(std::move(p));
  Rows found;
  if (!run(db, sql, failure, &found)) return false;
  rows.clear();
  // One VXRLTLQ2 query runs per listed quote to sum weight and pieces; a failure in any of them
  // fails the whole list.
  for (const auto& r : found) {
    ListRow row;
    row.quote = trimmed(r[0]);
    row.date = trimmed(r[1]);
    row.originZip = trimmed(r[2]);
    row.destZip = trimmed(r[3]);
    const std::string type = trimmed(r[4]), status = trimmed(r[5]), credit = trimmed(r[10]);
    // Codes outside the known ones show as an empty cell rather than an error.
    row.type = type == "0" ? "One Time" : type == "1" ? "30 Day" : "";
    row.status = status == "0" ? "Prelim" : status == "1" ? "Open" : status == "2" ? "Closed" : "";
    row.comp = trimmed(r[6]) == "1" ? "X" : "";
    row.recno = freight::recnoOf(r[7]);
    row.billTo = trimmed(r[8]);
    row.name = trimmed(r[9]);
    // The list names the last status "Updated", whatever the screen's list calls it.
    row.credit = credit == "1" ? "Passed" : credit == "2" ? "Needed" : credit == "3" ? "Updated" : "";
    row.invAmt = trimmed(r[11]);
    Rows lines;
    if (!run(db,
             q32::Sql("SELECT DESCRIPT,WEIGHT,TOTAL,PIECES FROM VXRLTLQ2 WHERE REFERENCE = ? ORDER BY RECNO")
                 .bind(row.quote),
             failure, &lines))
      return false;
    q32::Decimal weight, pieces;
    std::string invoiceTotal;
    for (const auto& l : lines) {
      // The Invoice Total line's TOTAL is kept as a fallback amount before summary lines are
      // skipped.
      if (trimmed(l[0]) == freight::kInvoiceTotal) invoiceTotal = trimmed(l[2]);
      // Summary lines repeat the freight lines' totals (Invoice Total carries pieces and weight).
      if (freight::isSummaryLine(l[0])) continue;
      weight += q32::Decimal::numval(l[1]);
      pieces += q32::Decimal::numval(l[3]);
    }
    // Sums are rounded to whole numbers for display, with text that is not a number counting as 0.
    row.weight = weight.rounded(0).format(0);
    row.pieces = pieces.rounded(0).format(0);
    // A stored INVAMT wins; the Invoice Total line fills in only when the header has none.
    if (row.invAmt.empty()) row.invAmt = invoiceTotal;
    rows.push_back(std::move(row));
  }
  return true;
}

// ---- rating ---------------------------------------------------------------------------------------

freight::FreightBill BillForRating(const Quote& q) {
  // Copies party, bill-to, billing, discount, destination and amount columns trimmed under their
  // own names; the columns whose bill names differ are mapped one by one below.
  freight::FreightBill b;
  for (const char* c : {"CONSIGNEE", "CONNAME",   "CONADD1",  "CONADD2",   "CONCITY",  "CONSTATE", "CONZIP",
                        "CONPHONE",  "CONFAX",    "CONSRCH",  "SHIPPER",   "SHIPNAME", "SHIPADD1", "SHIPADD2",
                        "SHIPCITY",  "SHIPSTATE", "SHIPZIP",  "SHIPPHONE", "SHIPFAX",  "SHIPSRCH", "BILLTO",
                        "BILLNAME",  "BILLTYPE",  "DISCOUNT", "DESTTERM",  "INVAMT"})
    b.set(c, trimmed(q.get(c)));
  b.BILLNUMBER = trimmed(q.get("REFERENCE"));
  // The quote's reference serves as both bill number and quote number.
  b.QUOTENUM = b.BILLNUMBER;
  b.BILLREP = trimmed(q.get("SALESREP"));
  b.ORGTERM = trimmed(q.get("ORIGTEM"));
  b.PICKUPDATE = trimmed(q.get("QDATE"));
  b.RECNO = 0;  // a quote has no bill amount of its own to confirm
  return b;
}

void PrepareQuoteRating(rating::RatingContext& context) {
  // Quote rating uses its own work-table prefix and its own message for a missing sales rep.
  context.workTablePrefix = "TMPQ";
  context.repNeededText = "Salesrep is Needed for Class Rating";
}

// Same rule as a bill's rep, since the sales rep stands in as BILLREP in BillForRating.
bool ValidSalesRep(std::string_view rep) {
  return rating::ValidBillRep(rep);
}

// ---- to a freight bill ----------------------------------------------------------------------------

q32::Decimal QuotedWeight(const std::vector<BillLine>& lines) {
  // Counts only rows isStoredGridRow accepts and that are not summary lines, so totals are not
  // added twice.
  q32::Decimal w;
  for (const auto& l : lines)
    if (freight::isStoredGridRow(l.PIECES) && !freight::isSummaryLine(l.DESCRIPT))
      w += q32::Decimal::numval(l.WEIGHT);
  return w;
}

bool MarkVerified(q32::Database& db, long long recno, const q32::Decimal& billOfLading,
                  const q32::Decimal& quoted, q32::Failure& failure) {
  // Older databases lack the column; where it is there already the statement fails, which is fine.
  if (db.transactionDepth() == 0) {
    q32::Failure ignored;
    db.run(q32::Sql("ALTER TABLE VXRLTLQ1 ADD VERIFIED CHAR(1)"), ignored);
  }
  // Absolute difference: 1000.00 against 1000.02 differs by 0.02 and marks "N", while 1000.01
  // differs by exactly 0.01 and stays "".
  q32::Decimal diff = billOfLading - quoted;
  if (diff.isNegative()) diff = -diff;
  const bool differs = diff > q32::Decimal::numval("0.01");
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  // The first UPDATE clears any earlier mark, so a quote once marked "N" returns to "" when the
  // weights now agree; an unknown RECNO changes nothing and still succeeds.
  if (!run(db, q32::Sql("UPDATE VXRLTLQ1 SET VERIFIED = '' WHERE RECNO = ?").bind(recno), failure))
    return false;
  if (differs &&
      !run(db, q32::Sql("UPDATE VXRLTLQ1 SET VERIFIED = 'N' WHERE RECNO = ?").bind(recno), failure))
    return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

// Builds the result in r and moves it to out only when the header, lines and PO numbers all
// loaded, so out stays unchanged on failure.
bool LoadBillFromQuote(q32::Database& db, long long recno, BillFromQuote& out, q32::Failure& failure) {
  Quote q;
  if (!LoadQuote(db, recno, q, failure)) return false;
  BillFromQuote r;
  freight::FreightBill& b = r.bill;
  for (const char* c : {"BILLTO",   "BILLNAME", "BILLTYPE", "CONSIGNEE", "CONNAME",   "CONADD1", "CONADD2",
                        "CONCITY",  "CONSTATE", "CONZIP",   "CONPHONE",  "CONFAX",    "CONSRCH", "SHIPPER",
                        "SHIPNAME", "SHIPADD1", "SHIPADD2", "SHIPCITY",  "SHIPSTATE", "SHIPZIP", "SHIPPHONE",
                        "SHIPFAX",  "SHIPSRCH", "DESTTERM", "DISCOUNT"})
    b.set(c, q.get(c));
  b.QUOTENUM = q.get("REFERENCE");
  b.VENDREF1 = q.get("VENDOR");
  b.VENDNAME1 = q.get("VENDNAME");
  b.ODTE1 = q.get("ODTE");
  b.ORGTERM = q.get("ORIGTEM");
  b.DESTAMT = q.get("DESTCL");
  r.invoiceAmount = q.get("INVAMT");
  // Lines and PO numbers are found by the quote's reference, not its RECNO.
  if (!LoadQuoteLines(db, b.QUOTENUM, r.lines, failure) ||
      !LoadQuotePoNumbers(db, b.QUOTENUM, r.poNumbers, failure))
    return false;
  out = std::move(r);
  return true;
}

}  // namespace ltl::quotes
