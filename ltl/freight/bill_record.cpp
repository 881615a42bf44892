/*
 * Loads and stores a freight bill's child rows, hands out pro numbers, writes the edit log, makes
 * negative and rebill copies, and updates header fields, all through run, which prepares a
 * statement, executes it and collects trimmed rows. Numbers come from a counter column in VXRLTL20
 * record 1, claimed by compare-and-set and then checked against the numbers already in use. Each
 * child save replaces all of a bill's rows in one transaction, with consecutive record numbers
 * from q32::nextNumber. CopyBill copies the header, lines and PO numbers under a new number in one
 * transaction, and finds the copies by ROWID above the previous maximum.
 */
#include "ltl/freight/bill_record.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <thread>

#include "os/profile.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "q32015/text.h"

namespace ltl::freight {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs one statement; a SELECT's rows come back as trimmed text.
bool run(q32::Database& db, const q32::Sql& sql, q32::Failure& failure, Rows* rows = nullptr,
         long long* changed = nullptr) {
  // Clearing first means a success leaves no earlier message behind for callers that read failure.
  failure.clear();
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  // The changed count lets callers tell "no matching row" apart from success, since an UPDATE that
  // matches nothing still succeeds.
  if (changed) *changed = st->rowsChanged();
  if (rows) {
    rows->clear();
    while (st->next()) {
      std::vector<std::string> row;
      // Only trailing blanks are removed; leading blanks in a value are kept.
      for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trimRight(st->text(i)));
      rows->push_back(std::move(row));
    }
  }
  return true;
}

// The statement as the user is shown it: each '?' outside quotes replaced by its value.
std::string shown(const q32::Sql& sql) {
  std::string out;
  size_t next = 0;
  bool quoted = false;
  for (char c : sql.text()) {
    // Each apostrophe flips the state, so a doubled '' flips twice and a '?' inside a string
    // literal is copied as text.
    if (c == '\'') quoted = !quoted;
    // Placeholders beyond the bound values stay as '?'. Example: "X = ? AND Y = ?" with the one
    // value 5 shows "X = 5 AND Y = ?".
    if (c != '?' || quoted || next >= sql.params().size()) {
      out += c;
      continue;
    }
    const q32::Value& v = sql.params()[next++];
    switch (v.kind()) {
      case q32::Value::Kind::Null:
        out += "NULL";
        break;
      case q32::Value::Kind::Integer:
        out += std::to_string(v.integer());
        break;
      case q32::Value::Kind::Real:
        out += _Fmt("%.15g", v.real());
        break;
      case q32::Value::Kind::Date:
        // Dates are shown in braces, the same form these statements use for a date literal, as in
        // "INVDATE%d = {}".
        out += "{" + v.text() + "}";
        break;
      default:
        out += q32::quote(v.text());
    }
  }
  return out;
}

std::string pro(std::string_view text) {
  return std::string(q32::trim(text));
}

// A refusal of input: no statement ran, the message says why.
bool refuse(q32::Failure& failure, std::string message) {
  failure.clear();
  failure.message = std::move(message);
  return false;
}

// ---- pro numbers --------------------------------------------------------------------------------

// Pro numbers are typed into a field ten characters wide.
constexpr long long kLargestPro = 9999999999LL;
// One counter covers failed reads, failed checks and failed claims over all attempts. The fifth
// failure ends the allocation, and the retries before it wait 20, 40, 60 and 80 ms.
constexpr int kReadAttempts = 5;
// A workstation that keeps losing the compare-and-set to others still gets a number long before
// this; reaching it means the configuration row is being rewritten under us.
constexpr int kClaimAttempts = 100000;

// The whole number of an all-digit text of at most ten digits, else nullopt.
std::optional<long long> proValue(std::string_view text) {
  // Example: " 00042 " gives 42, "123R1" gives nullopt, and eleven digits give nullopt. Because
  // there are at most ten digits, n cannot overflow a long long.
  text = q32::trim(text);
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Where numbering goes on when the counter cannot be trusted: above every all-digit number in use.
std::optional<long long> firstAboveNumbersInUse(q32::Database& db, const NumberSeries& series,
                                                q32::Failure& failure) {
  // Rebill and negative numbers such as "123R1" are not all digits, so proValue skips them.
  auto st = db.prepare(std::string("SELECT ") + series.column + " FROM " + series.table, failure);
  if (!st || !st->execute({}, failure)) return std::nullopt;
  long long largest = 0;
  while (st->next())
    if (auto n = proValue(st->text(0)); n && *n > largest) largest = *n;
  // When no value in the column is all digits, numbering starts at 1.
  return largest + 1;
}

// ---- replace-all --------------------------------------------------------------------------------

// The bill must be stored before its children are: children of a number no bill has would be
// found by the next bill to take that number.
bool billStored(q32::Database& db, const q32::Ident& header, const std::string& number,
                q32::Failure& failure) {
  Rows rows;
  if (!run(db, q32::Sql::format("SELECT RECNO FROM %s WHERE BILLNUMBER = ?", header).bind(number), failure,
           &rows))
    return false;
  if (rows.empty()) return refuse(failure, "Freight Bill " + number + " Not Found");
  return true;
}

// Fresh consecutive record numbers for n rows, so that rows keep their grid order.
long long freshNumbers(q32::Database& db, std::string_view counter, size_t n, q32::Failure& failure) {
  // With no rows nothing is claimed and 0 is returned; 0 passes replaceAll's first < 0 check, and
  // no insert runs.
  if (n == 0) return 0;
  long long count = static_cast<long long>(n);
  // Callers treat a negative result as a failure.
  return q32::nextNumber(db, counter, count, std::max(count, 100LL), failure);
}

template <class Row, class FirstCell>
std::vector<const Row*> storedRows(const std::vector<Row>& rows, FirstCell first) {
  std::vector<const Row*> out;
  for (const Row& r : rows)
    if (isStoredGridRow(first(r))) out.push_back(&r);
  return out;
}

void sqlFailure(Messages& messages, const q32::Failure& f) {
  messages.tell(f.text(), "Sql Failure");
}

// The replace-all save of one kind of child row, in one transaction: the bill must be stored, its
// rows are deleted, and the rows are inserted with fresh consecutive record numbers. A row whose
// insert fails is told and skipped when rowsMayFail; any other failure is told and leaves every
// row as it was.
template <class Row>
bool replaceAll(q32::Database& db, const q32::Ident& header, const std::string& number,
                const q32::Sql& remove, const std::vector<const Row*>& rows, std::string_view counter,
                bool rowsMayFail, Messages& messages, q32::Failure& failure,
                const std::function<q32::Sql(const Row&, long long recno)>& insert) {
  q32::Transaction tx(db);
  // Every failure path rolls back. A failure that has neither a code nor a statement is an input
  // refusal and is told under "Error"; anything else is told as an SQL failure.
  auto fail = [&](const q32::Failure& f) {
    failure = f;
    tx.rollback();
    if (f.code.empty() && f.statement.empty())
      messages.tell(f.message, "Error");
    else
      sqlFailure(messages, f);
    return false;
  };
  if (!tx.ok()) return fail(tx.failure());
  // The delete runs inside the transaction, so a later fatal insert failure brings the deleted
  // rows back through the rollback.
  if (!billStored(db, header, number, failure) || !run(db, remove, failure)) return fail(failure);
  long long first = freshNumbers(db, counter, rows.size(), failure);
  if (first < 0) return fail(failure);
  q32::Failure rowFailure;
  for (size_t i = 0; i < rows.size(); ++i) {
    q32::Failure f;
    // Row i gets first + i. Example: first = 500 and three rows give 500, 501 and 502, in grid
    // order.
    if (run(db, insert(*rows[i], first + static_cast<long long>(i)), f)) continue;
    // When rows may fail, a failed row is told and skipped and the other rows are still inserted.
    // Only the last row failure is kept, so the function can return false after the other rows
    // have been committed.
    if (!rowsMayFail) return fail(f);
    sqlFailure(messages, f);
    rowFailure = f;
  }
  if (!tx.commit()) return fail(tx.failure());
  failure = rowFailure;
  return !rowFailure.failed();
}

// ---- copies -------------------------------------------------------------------------------------

const char* const kLineCopyColumns = "BILLNUMBER,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,UNITTYPE,RECNO";
const char* const kPoCopyColumns =
    "PONUMBER,CUSTREF,CUSTNAME,SOURCE,SOURCEREF,SOURCERCNO,PUDATE,ORIGCITY,DESTCITY,RECNO,STOPNUM";
// A column expression that negates the column's numeric value and writes it back as text; negated
// fills in the column name.
const char* const kNegate = "LTRIM(STR(NUMVAL(%s) * -1,15,2))";

std::string negated(const char* column) {
  return _Fmt(kNegate, column);
}

long long maxRowid(q32::Database& db, const char* table, q32::Failure& failure) {
  Rows rows;
  if (!run(db, q32::Sql(std::string("SELECT MAX(ROWID) FROM ") + table), failure, &rows)) return -1;
  // An empty result, or text that atoll cannot read, gives 0, so every ROWID in the table counts
  // as being above it.
  return rows.empty() || rows[0].empty() ? 0 : std::atoll(rows[0][0].c_str());
}

// Copies the rows `where` selects (bound to `key`) and hands the copies, in RECNO order, to
// renumber with a fresh record number each.
bool copyChildren(q32::Database& db, const char* table, const char* columns, const char* where,
                  const std::string& key, q32::Failure& failure,
                  const std::function<q32::Sql(long long rowid, long long recno)>& renumber) {
  // Every row that matches where and has a ROWID above this mark is a copy made by the insert
  // below, so the source rows are never renumbered.
  long long before = maxRowid(db, table, failure);
  if (before < 0) return false;
  const std::string t(table), c(columns), w(where);
  if (!run(db,
           q32::Sql("INSERT INTO " + t + " (" + c + ") SELECT " + c + " FROM " + t + " WHERE " + w +
                    " ORDER BY RECNO")
               .bind(key),
           failure))
    return false;
  Rows copies;
  if (!run(db,
           q32::Sql("SELECT ROWID FROM " + t + " WHERE " + w + " AND ROWID > ? ORDER BY RECNO, ROWID")
               .bind(key)
               .bind(before),
           failure, &copies))
    return false;
  // The table name doubles as the name of its counter.
  long long first = freshNumbers(db, table, copies.size(), failure);
  if (first < 0) return false;
  for (size_t i = 0; i < copies.size(); ++i)
    if (!run(db, renumber(std::atoll(copies[i][0].c_str()), first + static_cast<long long>(i)), failure))
      return false;
  return true;
}

bool isRebillNumber(std::string_view target) {
  size_t n = target.size();
  // True when 'R' is the last or second-to-last character: "123R1" and "123R" are true, "123Z1" is
  // false.
  return (n >= 1 && target[n - 1] == 'R') || (n >= 2 && target[n - 2] == 'R');
}

std::tm localTime(std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

bool inRange(int v, size_t size) {
  // A negative index is rejected before the cast, which would otherwise turn it into a huge
  // size_t.
  return v >= 0 && static_cast<size_t>(v) < size;
}

}  // namespace

// ---- pro numbers --------------------------------------------------------------------------------

std::optional<std::string> AllocateProNumber(q32::Database& db, Messages& messages, q32::Failure& failure) {
  return AllocateNumber(db, kProNumbers, messages, failure);
}

std::optional<std::string> AllocateNumber(q32::Database& db, const NumberSeries& series, Messages& messages,
                                          q32::Failure& failure) {
  // These names are pasted into the SQL text, so they are checked before any statement is built.
  if (!q32::Ident::valid(series.counter) || !q32::Ident::valid(series.table) ||
      !q32::Ident::valid(series.column)) {
    refuse(failure, std::string("Not a plain table or column name: ") + series.table + "." + series.column);
    return std::nullopt;
  }
  const std::string counter(series.counter), noun(series.noun);
  int failedReads = 0;
  // Echoes the failed statement and counts the failure. On the fifth failure it stores the failure
  // and returns false, which ends the allocation; otherwise it sleeps and the loop retries.
  auto readFailed = [&](const q32::Sql& sql, q32::Failure& f) {
    messages.tell(shown(sql), "");
    if (++failedReads >= kReadAttempts) {
      failure = f;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * failedReads));
    return true;
  };
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    // 1. What the counter holds now, exactly as stored: the claim below compares against it.
    q32::Failure f;
    const q32::Sql read("SELECT " + counter + " FROM VXRLTL20 WHERE RECNO = 1");
    auto st = db.prepare(read.text(), f);
    if (!st || !st->execute({}, f)) {
      if (readFailed(read, f)) continue;
      return std::nullopt;
    }
    if (!st->next()) {
      refuse(failure,
             "The configuration row (VXRLTL20, record 1) is missing: no " + noun + " can be handed out");
      return std::nullopt;
    }
    // NULL-ness and the text are read before st.reset() releases the statement, which happens
    // ahead of the claim's UPDATE. A NULL counter needs the IS NULL form, because "= ?" never
    // matches NULL in SQL.
    const bool wasNull = st->isNull(0);
    const std::string held(st->text(0));
    st.reset();
    std::optional<long long> n = proValue(held);
    // A blank, non-numeric or zero counter is rebuilt from the table. Example: counter "abc" and a
    // largest number in use of 1500 give n = 1501.
    if (!n || *n < 1) {
      n = firstAboveNumbersInUse(db, series, f);
      if (!n) {
        if (readFailed(q32::Sql(std::string("SELECT ") + series.column + " FROM " + series.table), f))
          continue;
        return std::nullopt;
      }
    }
    if (*n > kLargestPro) {
      std::string what = noun + "s";
      // Capitalises the plural for the message: a noun "word" becomes "Words".
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      refuse(failure, what + " are exhausted: the next one would be wider than ten digits");
      return std::nullopt;
    }

    // 2. Claim n by moving the counter on, only if nobody moved it since step 1.
    q32::Sql claim(wasNull
                       ? "UPDATE VXRLTL20 SET " + counter + " = ? WHERE " + counter + " IS NULL AND RECNO = 1"
                       : "UPDATE VXRLTL20 SET " + counter + " = ? WHERE " + counter + " = ? AND RECNO = 1");
    // The counter moves to n + 1. Example: held "1200" claims 1200, and the counter becomes
    // "1201".
    claim.bind(std::to_string(*n + 1));
    if (!wasNull) claim.bind(held);
    long long changed = 0;
    if (!run(db, claim, f, nullptr, &changed)) {
      if (readFailed(claim, f)) continue;
      return std::nullopt;
    }
    // Any other count means another workstation moved the counter after the read. The loop reads
    // again, which uses up a claim attempt but not a read attempt.
    if (changed != 1) continue;

    // 3. A number typed by hand may be in use already: take the next one.
    const std::string number = std::to_string(*n);
    Rows rows;
    const q32::Sql check =
        q32::Sql(std::string("SELECT RECNO FROM ") + series.table + " WHERE " + series.column + " = ?")
            .bind(number);
    if (!run(db, check, f, &rows)) {
      if (readFailed(check, f)) continue;
      return std::nullopt;
    }
    // The counter has already moved past a number that is in use, so the next attempt reads the
    // number after it.
    if (!rows.empty()) continue;
    failure.clear();
    return number;
  }
  refuse(failure, "No " + noun + " could be claimed: the next number kept changing");
  return std::nullopt;
}

std::optional<bool> ProNumberInUse(q32::Database& db, std::string_view number, long long ownRecno,
                                   q32::Failure& failure) {
  Rows rows;
  // A bill does not clash with its own record, while rows with a NULL RECNO still count. nullopt
  // means the query failed, which callers can tell apart from false.
  if (!run(db,
           q32::Sql("SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = ? AND (RECNO IS NULL OR RECNO <> ?)")
               .bind(pro(number))
               .bind(ownRecno),
           failure, &rows))
    return std::nullopt;
  return !rows.empty();
}

// ---- children -----------------------------------------------------------------------------------

bool LoadLines(q32::Database& db, std::string_view number, std::vector<BillLine>& lines,
               q32::Failure& failure, const BillTables& tables) {
  Rows rows;
  lines.clear();
  if (!run(db,
           q32::Sql::format("SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO,UNITTYPE FROM %s WHERE "
                            "BILLNUMBER = ? ORDER BY RECNO",
                            q32::Ident(tables.lines))
               .bind(pro(number)),
           failure, &rows))
    return false;
  // Cells map by position: the SELECT lists RECNO before UNITTYPE, so r[7] holds the record number
  // and r[8] the unit type.
  for (auto& r : rows) lines.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], recnoOf(r[7]), r[8]});
  return true;
}

bool LoadPoNumbers(q32::Database& db, std::string_view number, std::vector<PoNumberRow>& out,
                   q32::Failure& failure, const BillTables& tables) {
  Rows rows;
  out.clear();
  if (!run(db,
           q32::Sql::format(
               "SELECT PONUMBER,RECNO FROM %s WHERE SOURCEREF = ? AND SOURCE = 'F' ORDER BY RECNO",
               q32::Ident(tables.poNumbers))
               .bind(pro(number)),
           failure, &rows))
    return false;
  for (auto& r : rows) out.push_back({r[0], recnoOf(r[1])});
  return true;
}

bool LoadManifests(q32::Database& db, std::string_view number, std::vector<ManifestRow>& out,
                   q32::Failure& failure) {
  Rows rows;
  out.clear();
  if (!run(db,
           q32::Sql("SELECT MANIFEST,RECNO FROM VXRLTLMN WHERE BILLNUMBER = ? ORDER BY RECNO")
               .bind(pro(number)),
           failure, &rows))
    return false;
  for (auto& r : rows) out.push_back({r[0], recnoOf(r[1])});
  // The rows vector is reused, since run clears it before collecting.
  if (!run(db, q32::Sql("SELECT LINK FROM VXRLTL51 WHERE PRONUM = ? ORDER BY RECNO").bind(pro(number)),
           failure, &rows))
    return false;
  // LINK values from VXRLTL51 that are not blank and not already listed, compared after trimming,
  // are added with record number 0.
  for (auto& r : rows) {
    if (q32::trim(r[0]).empty()) continue;
    bool known = false;
    for (auto& m : out) known = known || q32::trim(m.MANIFEST) == q32::trim(r[0]);
    if (!known) out.push_back({r[0], 0});
  }
  return true;
}

bool SaveLines(q32::Database& db, const FreightBill& bill, const std::vector<BillLine>& rows,
               Messages& messages, q32::Failure& failure, const BillTables& tables) {
  const std::string number = pro(bill.BILLNUMBER);
  const q32::Ident table(tables.lines);
  // A line counts as stored by its PIECES cell. Lines may not fail, so one failed insert rolls
  // back every line.
  return replaceAll<BillLine>(
      db, q32::Ident(tables.header), number,
      q32::Sql::format("DELETE FROM %s WHERE BILLNUMBER = ?", table).bind(number),
      storedRows(rows, [](const BillLine& l) { return l.PIECES; }), table.str(), false, messages, failure,
      [&](const BillLine& l, long long recno) {
        return q32::Sql::format(
                   "INSERT INTO %s(BILLNUMBER,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO,"
                   "UNITTYPE) VALUES(?,?,?,?,?,?,?,?,?,?)",
                   table)
            .bind(number)
            .bind(l.PIECES)
            .bind(l.HM)
            .bind(l.DESCRIPT)
            .bind(l.CLASS)
            .bind(l.WEIGHT)
            .bind(l.CWT)
            .bind(l.TOTAL)
            .bind(recno)
            .bind(l.UNITTYPE);
      });
}

bool SavePoNumbers(q32::Database& db, const FreightBill& bill, const std::vector<PoNumberRow>& rows,
                   Messages& messages, q32::Failure& failure, const BillTables& tables) {
  const std::string number = pro(bill.BILLNUMBER);
  const q32::Ident table(tables.poNumbers);
  // A PO row counts as stored by its PONUMBER. PO rows may fail, so a failed insert is told and
  // skipped.
  return replaceAll<PoNumberRow>(
      db, q32::Ident(tables.header), number,
      q32::Sql::format("DELETE FROM %s WHERE SOURCEREF = ? AND SOURCE = 'F'", table).bind(number),
      storedRows(rows, [](const PoNumberRow& r) { return r.PONUMBER; }), table.str(), true, messages, failure,
      [&](const PoNumberRow& r, long long recno) {
        // Each PO row carries copies of the bill's header fields, and SOURCERCNO holds the bill's
        // RECNO as text.
        return q32::Sql::format(
                   "INSERT INTO %s (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PUDATE,ORIGCITY,"
                   "DESTCITY,PONUMBER,RECNO) VALUES(?,?,?,'F',?,?,?,?,?,?)",
                   table)
            .bind(number)
            .bind(bill.BILLTO)
            .bind(bill.BILLNAME)
            .bind(std::to_string(bill.RECNO))
            .bindDate(bill.PICKUPDATE)
            .bind(bill.SHIPCITY)
            .bind(bill.CONCITY)
            .bind(r.PONUMBER)
            .bind(recno);
      });
}

bool SaveManifests(q32::Database& db, const FreightBill& bill, const std::vector<ManifestRow>& rows,
                   Messages& messages, q32::Failure& failure) {
  const std::string number = pro(bill.BILLNUMBER);
  // Manifests may fail individually; the bill's existence is checked in VXRLTL81.
  return replaceAll<ManifestRow>(
      db, q32::Ident("VXRLTL81"), number, q32::Sql("DELETE FROM VXRLTLMN WHERE BILLNUMBER = ?").bind(number),
      storedRows(rows, [](const ManifestRow& r) { return r.MANIFEST; }), "VXRLTLMN", true, messages, failure,
      [&](const ManifestRow& r, long long recno) {
        return q32::Sql("INSERT INTO VXRLTLMN (BILLNUMBER,MANIFEST,RECNO) VALUES(?,?,?)")
            .bind(number)
            .bind(r.MANIFEST)
            .bind(recno);
      });
}

// ---- edit log -----------------------------------------------------------------------------------

std::string EditLogTable() {
  std::string translate = os::getProfileString("VXRSQL Connection One", "Translate", "", ".\\VXRSQL.INI");
  // The "Translate" entry of section "VXRSQL Connection One" in .\VXRSQL.INI chooses the table:
  // blank or absent gives VXRLT81a, and any other value gives VXRLTL81a.
  return q32::trim(translate).empty() ? "VXRLT81a" : "VXRLTL81a";
}

bool LogEdit(q32::Database& db, std::string_view number, bool created, std::string_view user,
             q32::Failure& failure, std::chrono::system_clock::time_point now) {
  const q32::Ident table(EditLogTable());
  long long recno = q32::nextNumber(db, table.str(), 1, 100, failure);
  // A record number below 1 means nextNumber failed and left its reason in failure.
  if (recno < 1) return false;
  std::tm tm = localTime(now);
  // The date comes from the database's TODAY(), and the time is local HH:MM from now. EDITTYPE is
  // "N" for a created bill and "E" for an edit.
  return run(db,
             q32::Sql::format("INSERT INTO %s (BILLNUMBER,EDITUSER,EDITDATE,EDITTIME,EDITTYPE,RECNO) VALUES "
                              "(?,?,TODAY(),?,?,?)",
                              table)
                 .bind(pro(number))
                 .bind(std::string(user))
                 .bind(_Fmt("%02d:%02d", tm.tm_hour, tm.tm_min))
                 .bind(created ? "N" : "E")
                 .bind(recno),
             failure);
}

bool LoadEditLog(q32::Database& db, std::string_view number, std::vector<EditLogEntry>& entries,
                 q32::Failure& failure) {
  const q32::Ident table(EditLogTable());
  Rows rows;
  entries.clear();
  if (!run(db,
           q32::Sql::format(
               "SELECT EDITUSER,EDITDATE,EDITTIME,EDITTYPE FROM %s WHERE BILLNUMBER = ? ORDER BY RECNO DESC",
               table)
               .bind(pro(number)),
           failure, &rows))
    return false;
  for (auto& r : rows) entries.push_back({r[0], r[1], r[2], r[3]});
  return true;
}

// ---- negative bills and rebills -----------------------------------------------------------------

std::string NegativeBillNumber(std::string_view number, int suffix) {
  // Example: "12345" with suffix 2 gives "12345Z2"; RebillNumber gives "12345R2".
  return pro(number) + "Z" + std::to_string(suffix);
}
std::string RebillNumber(std::string_view number, int suffix) {
  return pro(number) + "R" + std::to_string(suffix);
}

std::optional<int> ChooseCopySuffix(q32::Database& db, std::string_view number, Messages& messages,
                                    q32::Failure& failure) {
  // A suffix is free only when neither its Z nor its R number exists, so negative bills and
  // rebills share one sequence: if 12345Z1 exists, the next rebill is 12345R2.
  for (int i = 1; i <= 9; ++i) {
    Rows rows;
    if (!run(db,
             q32::Sql("SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = ? OR BILLNUMBER = ?")
                 .bind(NegativeBillNumber(number, i))
                 .bind(RebillNumber(number, i)),
             failure, &rows))
      return std::nullopt;
    if (rows.empty()) return i;
  }
  const std::string text = "BILLNUMBER " + pro(number) +
                           "\r\nCannot Rebill Freight Bill More than 9 times\r\n(R9 or Z9 has been reached)";
  messages.tell(text, "Duplicate");
  refuse(failure, text);
  return std::nullopt;
}

std::optional<long long> CopyBill(q32::Database& db, std::string_view sourceText, std::string_view targetText,
                                  std::string_view billRep, bool negative, bool anotherCustomer,
                                  Messages& messages, q32::Failure& failure) {
  const std::string source = pro(sourceText), target = pro(targetText);
  const char* const what =
      negative ? "Cannot Create Negative Freight Bill" : "Cannot Create New Freight Bill";
  auto refused = [&](const std::string& text, const char* caption) -> std::optional<long long> {
    messages.tell(text, caption);
    refuse(failure, text);
    return std::nullopt;
  };
  if (source.empty() || target.empty()) return refused("Freight Bill # is Required", "Missing Data");

  q32::Transaction tx(db);
  // Rolls back and tells one error message for every kind of copy; the reason stays in failure.
  auto failed = [&]() -> std::optional<long long> {
    tx.rollback();
    messages.tell("Negative FB Creation Failed", "Error");
    return std::nullopt;
  };
  if (!tx.ok()) {
    failure = tx.failure();
    return failed();
  }

  // The target must be new, the source must be there.
  Rows rows;
  if (!run(db, q32::Sql("SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = ?").bind(target), failure, &rows))
    return failed();
  if (!rows.empty()) return refused("Freight Bill " + target + " Already Exists\n" + what, "Tallowmere");
  if (!run(db, q32::Sql("SELECT ROWID FROM VXRLTL81 WHERE BILLNUMBER = ? ORDER BY ROWID").bind(source),
           failure, &rows))
    return failed();
  if (rows.empty()) return refused("Freight Bill " + source + " Not Found\n" + what, "Tallowmere");
  // When several rows share the source number, the one with the lowest ROWID is copied.
  const long long sourceRow = std::atoll(rows[0][0].c_str());

  // The header: one copy of the source row, renumbered.
  const long long recno = q32::nextNumber(db, "VXRLTL81", 1, 100, failure);
  if (recno < 1) return failed();
  // The copy still carries the source number until it is renamed below, so it is found as a
  // source-numbered row above this mark.
  long long before = maxRowid(db, "VXRLTL81", failure);
  if (before < 0) return failed();
  const std::string& cols = billColumnList();
  if (!run(db,
           q32::Sql("INSERT INTO VXRLTL81 (" + cols + ") SELECT " + cols + " FROM VXRLTL81 WHERE ROWID = ?")
               .bind(sourceRow),
           failure))
    return failed();
  if (!run(db,
           q32::Sql("SELECT ROWID FROM VXRLTL81 WHERE BILLNUMBER = ? AND ROWID > ? ORDER BY ROWID")
               .bind(source)
               .bind(before),
           failure, &rows))
    return failed();
  if (rows.empty()) {
    refuse(failure, "The copy of freight bill " + source + " was not found after it was made");
    return failed();
  }
  // rows.back() is the highest such ROWID, which is the row just inserted.
  if (!run(db,
           q32::Sql("UPDATE VXRLTL81 SET BILLNUMBER = ?,RECNO = ? WHERE ROWID = ?")
               .bind(target)
               .bind(recno)
               .bind(std::atoll(rows.back()[0].c_str())),
           failure))
    return failed();

  // Only rebill targets get today's pickup and entry dates and the given bill rep; negative
  // targets keep the source's values.
  if (isRebillNumber(target) &&
      !run(
          db,
          q32::Sql("UPDATE VXRLTL81 SET PICKUPDATE = TODAY(),ENTRYDATE = TODAY(),BILLREP = ? WHERE RECNO = ?")
              .bind(std::string(q32::trim(billRep)))
              .bind(recno),
          failure))
    return failed();

  // The copy is a new invoice of our own: no vendor legs, ready for A/R, nothing posted or sent.
  std::string clear;
  // Example: n = 1 adds "VENDREF1 = '',…,TRANSAP1 = '0',"; the trailing comma joins each group to
  // the next fragment.
  for (int n = 1; n <= 4; ++n)
    clear += _Fmt(
        "VENDREF%d = '',VENDNAME%d = '',ODTE%d = '',CD%d = '',RATE%d = '',AMOUNT%d = '',VENDINV%d = '',"
        "INVDATE%d = {},TRANSAP%d = '0',",
        n, n, n, n, n, n, n, n, n);
  clear +=
      "ARREADY = '1',ARPOSTED = '0',DELEXCCODE = '',APREADY = '0',APPOSTED = '0',EDI210SENT = '0',"
      "STATEMENT = '0',STATNUM = '',STATPRNTED = '0'";
  // A negative copy negates both amounts, and its customer is kept even when anotherCustomer is
  // set.
  if (negative) clear += ",INVAMT = " + negated("INVAMT") + ",BILLAMT = " + negated("BILLAMT");
  if (anotherCustomer && !negative) clear += ",BILLTO = '',BILLNAME = '',DISCOUNT = ''";
  if (!run(db, q32::Sql("UPDATE VXRLTL81 SET " + clear + " WHERE RECNO = ?").bind(recno), failure))
    return failed();

  // Lines and PO numbers follow the copy by its number, in their order.
  const std::string lineUpdate = std::string("UPDATE VXRLTL82 SET BILLNUMBER = ?,RECNO = ?") +
                                 (negative ? ",TOTAL = " + negated("TOTAL") : "") + " WHERE ROWID = ?";
  // The children are selected by the source number and the copies are renamed to the target, so
  // the source bill's rows stay as they were.
  if (!copyChildren(db, "VXRLTL82", kLineCopyColumns, "BILLNUMBER = ?", source, failure,
                    [&](long long rowid, long long n) {
                      return q32::Sql(lineUpdate).bind(target).bind(n).bind(rowid);
                    }))
    return failed();
  if (!copyChildren(db, "VXRTRPO", kPoCopyColumns, "SOURCEREF = ? AND SOURCE = 'F'", source, failure,
                    [&](long long rowid, long long n) {
                      // SOURCERCNO points the copied PO rows at the new header's record number,
                      // stored as text.
                      return q32::Sql(
                                 "UPDATE VXRTRPO SET SOURCEREF = ?,SOURCERCNO = ?,RECNO = ? WHERE ROWID = ?")
                          .bind(target)
                          .bind(std::to_string(recno))
                          .bind(n)
                          .bind(rowid);
                    }))
    return failed();

  if (!tx.commit()) {
    failure = tx.failure();
    return failed();
  }
  failure.clear();
  return recno;
}

// ---- header updates -----------------------------------------------------------------------------

bool StoreAmounts(q32::Database& db, long long recno, const BillAmounts& a, Messages& messages,
                  q32::Failure& failure, const BillTables& tables) {
  q32::Sql sql = q32::Sql::format(
      "UPDATE %s SET ORGAMT = ?,DESTAMT = ?,AMOUNT1= ?,AMOUNT2 = ?,AMOUNT3 = ?,AMOUNT4 = ?,CODAMT = ?,"
      "CODFEE = ?,INVAMT = ?,BILLAMT = ? WHERE RECNO = ?",
      q32::Ident(tables.header));
  // The ten amounts are bound in the order of the SET list, each formatted to two decimals, and
  // recno is bound last for the WHERE.
  for (const q32::Money* m : {&a.ORGAMT, &a.DESTAMT, &a.AMOUNT1, &a.AMOUNT2, &a.AMOUNT3, &a.AMOUNT4,
                              &a.CODAMT, &a.CODFEE, &a.INVAMT, &a.BILLAMT})
    sql.bind(m->format(2));
  sql.bind(recno);
  long long changed = 0;
  if (!run(db, sql, failure, nullptr, &changed)) {
    messages.tell(shown(sql), "vxrstr82");
    return false;
  }
  // Zero changed rows means no header has this record number; the statement is shown to help trace
  // the problem.
  if (changed == 0) {
    refuse(failure, "Freight Bill record " + std::to_string(recno) + " Not Found");
    messages.tell(shown(sql), "vxrstr82");
    return false;
  }
  return true;
}

bool StoreListIndexes(q32::Database& db, long long recno, const BillListIndexes& x, q32::Failure& failure) {
  // Each index must be a position in its list. The check runs before the update, so an
  // out-of-range index writes nothing.
  if (!inRange(x.BILLTYPE, kBillTypes.size()) || !inRange(x.BTYPE, kInterlineRoles.size()) ||
      !inRange(x.PUSTATUS, kStatus214.size()) || !inRange(x.DELSTATUS, kStatus214.size()) ||
      !inRange(x.ESTDELSTAT, kAppointmentStatus214.size()))
    return refuse(failure,
                  "A list selection of freight bill record " + std::to_string(recno) + " is not on its list");
  long long changed = 0;
  if (!run(db,
           q32::Sql("UPDATE VXRLTL81 SET BILLTYPE = ?,BTYPE = ?,PUSTATUS = ?,DELSTATUS = ?,ESTDELSTAT=? "
                    "WHERE RECNO = ?")
               .bind(_Fmt("%i", x.BILLTYPE))
               .bind(_Fmt("%i", x.BTYPE))
               .bind(_Fmt("%i", x.PUSTATUS))
               .bind(_Fmt("%i", x.DELSTATUS))
               .bind(_Fmt("%i", x.ESTDELSTAT))
               .bind(recno),
           failure, nullptr, &changed))
    return false;
  if (changed == 0) return refuse(failure, "Freight Bill record " + std::to_string(recno) + " Not Found");
  return true;
}

std::string EntryTimeText(int hours, int minutes) {
  // Example: 9 and 5 give "09:05", then "0905". Padding only adds leading zeros when the digits
  // come to fewer than four.
  std::string s = _Fmt("%02d:%02d", hours, minutes), out;
  for (char c : s)
    if (c != ':') out += c;
  while (out.size() < 4) out.insert(out.begin(), '0');
  return out;
}

bool StampEntryTime(q32::Database& db, long long recno, q32::Failure& failure,
                    std::chrono::system_clock::time_point now) {
  std::tm tm = localTime(now);
  long long changed = 0;
  if (!run(db,
           q32::Sql("UPDATE VXRLTL81 SET ENTRYTIME = ? WHERE RECNO = ?")
               .bind(EntryTimeText(tm.tm_hour, tm.tm_min))
               .bind(recno),
           failure, nullptr, &changed))
    return false;
  // Zero changed rows means no bill has this record number.
  if (changed == 0) return refuse(failure, "Freight Bill record " + std::to_string(recno) + " Not Found");
  return true;
}

}  // namespace ltl::freight
