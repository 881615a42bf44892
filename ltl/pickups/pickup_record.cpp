/*
 * Stores, loads, lists and archives pickups: a header in VXRLTL1 with lines in VXRLTL2 and PO rows
 * in VXRTRPO, moved to VXRLTL3/VXRLTL4 as history. SavePickup, DeletePickup and
 * MovePickupToHistory each run in one transaction. SavePickup writes the header and then the
 * lines, keeping stored invoice marks. Pickup numbers come from a compare-and-set counter in
 * VXRLTL20 row 1, which also holds the settings. The lists read headers in one query and their
 * lines in chunked IN queries, giving one row per line. GeneratePickups makes dated pickups from
 * weekly templates through SavePickup.
 */
#include "ltl/pickups/pickup_record.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>

#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl::pickups {

namespace {

using q32::Failure;
using q32::Sql;
using Rows = std::vector<std::vector<std::string>>;

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Every row of a statement, each column as text with trailing blanks cut.
bool readRows(q32::Database& db, const Sql& sql, Rows& rows, Failure& failure) {
  // The vector is emptied first, so a reused one carries nothing over, and it stays empty when
  // prepare or execute fails.
  rows.clear();
  std::unique_ptr<q32::Statement> st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    row.reserve(static_cast<size_t>(st->columnCount()));
    for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trimRight(st->text(i)));
    rows.push_back(std::move(row));
  }
  return true;
}

// The first column of the first row; nullopt on failure, "" without a row.
std::optional<std::string> readOne(q32::Database& db, const Sql& sql, Failure& failure,
                                   bool* found = nullptr) {
  Rows rows;
  if (!readRows(db, sql, rows, failure)) return std::nullopt;
  // found tells a missing row from a row whose first column is empty; both return "".
  if (found) *found = !rows.empty();
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

long long wholeNumber(std::string_view text) {
  std::string t = trimmed(text);
  // The text is parsed as a double and rounded half up: "12.5" gives 13, "7.49" gives 7, and
  // "-2.5" gives -2. Empty or blank text gives 0.
  return t.empty() ? 0 : static_cast<long long>(std::atof(t.c_str()) + 0.5);
}

q32::Value columnValue(const std::string& column, const std::string& value) {
  // Date columns are bound as dates built from trimmed text; every other column is bound as the
  // text unchanged.
  if (isDateColumn(column)) return q32::Value::date(trimmed(value));
  return q32::Value(value);
}

const std::vector<std::string>& lineColumns() {
  // lineFromRow reads by these positions, and LoadPickup and GeneratePickups select in this order.
  // GeneratePickups adds PONUMS as index 18.
  static const std::vector<std::string> c = {
      "NAME",    "PHONE", "CITY",      "STATE",    "ZIP",      "TERMINAL", "WEIGHT", "PALLETS", "PICKUPNUM",
      "INVOICE", "RECNO", "REFERENCE", "CUSTSRCH", "LOOSEPCS", "UNITWGHT", "BOLNUM", "GLNUM",   "CARRIER"};
  return c;
}

std::string joined(const std::vector<std::string>& columns, std::string_view prefix = {}) {
  std::string s;
  // Example: {"A","B"} with prefix "t." gives "t.A,t.B"; an empty list gives "".
  for (const auto& c : columns) s += (s.empty() ? "" : ",") + std::string(prefix) + c;
  return s;
}

PickupLine lineFromRow(const std::vector<std::string>& r) {
  PickupLine l;
  l.NAME = r[0], l.PHONE = r[1], l.CITY = r[2], l.STATE = r[3], l.ZIP = r[4], l.TERMINAL = r[5];
  // RECNO goes through wholeNumber, so text such as "12.0" reads as 12.
  l.WEIGHT = r[6], l.PALLETS = r[7], l.PICKUPNUM = r[8], l.INVOICE = r[9], l.RECNO = wholeNumber(r[10]);
  l.REFERENCE = r[11], l.CUSTSRCH = r[12], l.LOOSEPCS = r[13], l.UNITWGHT = r[14], l.BOLNUM = r[15];
  l.GLNUM = r[16], l.CARRIER = r[17];
  return l;
}

// The hook is a function-local static, so it exists before any static initializer calls NowTime.
// It stays empty until setPickupClock is called.
std::function<std::pair<int, int>()>& clockHook() {
  static std::function<std::pair<int, int>()> c;
  return c;
}

}  // namespace

// ---- the record -----------------------------------------------------------------------------

const std::vector<std::string>& pickupColumns() {
  // INSERT, UPDATE, LoadPickup's positional read and the template columns up to CONTACT1 all
  // follow this order.
  static const std::vector<std::string> c = {
      "PUDATE",    "TIME",     "ENTDATE", "TAKENBY",  "SHIPREF",  "CUSTSRCH", "NAME",     "ADDRESS",
      "ADDRESS2",  "CITY",     "STATE",   "ZIP",      "PHONE",    "CONTACT",  "TERMS",    "READYAT",
      "SHIPHOURS", "WEIGHT",   "PALLETS", "LOOSEPCS", "UNITWGHT", "CD",       "CARRIER",  "CARRIERNME",
      "VENDREF",   "VENDNAME", "DATE1",   "TIME1",    "CONTACT1", "DATE2",    "TIME2",    "DRIVER",
      "CONTACT2",  "DATE3",    "TIME3",   "CONTACT3", "DATE5",    "TIME5",    "CONTACT5", "LOADSTATUS",
      "EXCEPTION", "DATE4",    "TIME4",   "CONTACT4", "FAILURE",  "EDI",      "EDISENT",  "EDIRECVD",
      "EDIRECVD2", "COMMENT",  "LINK",    "INVOICE"};
  return c;
}

bool isDateColumn(std::string_view column) {
  // The date columns are PUDATE, ENTDATE and DATE1 to DATE5; names such as DATE6 or DATE10 are
  // treated as text.
  return column == "PUDATE" || column == "ENTDATE" ||
         (column.size() == 5 && column.starts_with("DATE") && column[4] >= '1' && column[4] <= '5');
}

const std::string& Pickup::get(const std::string& column) const {
  static const std::string empty;
  auto it = values.find(column);
  // A column never set reads as one shared empty string, so writeHeader binds an empty value for
  // it.
  return it == values.end() ? empty : it->second;
}

std::vector<std::string> splitPoNumbers(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop makes one pass beyond the last comma so that the tail item is taken. For example, "
  // a, ,b," gives {"a","b"}: empty items are dropped, and an empty list gives nothing.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string item = trimmed(list.substr(start, comma - start));
    if (!item.empty()) out.push_back(std::move(item));
    start = comma + 1;
  }
  return out;
}

// ---- settings -------------------------------------------------------------------------------

bool PickupSettings::numbersTyped() const {
  // Pickup numbers are typed by hand only in carrier mode when no counter is configured.
  return carrierMode && trimmed(pickupCounter).empty();
}

bool ReadPickupSettings(q32::Database& db, PickupSettings& s, Failure& failure) {
  Rows rows;
  if (!readRows(
          db, Sql("SELECT SHIPSEARCH,CONSEARCH,CUSTCODE,PICKUPNUM,TRCKPCKUPS FROM VXRLTL20 WHERE RECNO = 1"),
          rows, failure))
    return false;
  // The settings are reset before they are filled, so a missing row yields the defaults and still
  // succeeds.
  s = PickupSettings{};
  if (rows.empty()) return true;
  const auto& r = rows[0];
  s.shipperStops = trimmed(r[0]) == "1";
  s.consigneeStops = trimmed(r[1]) == "1";
  s.carrierMode = trimmed(r[2]) == "CRVLTL";
  s.pickupCounter = trimmed(r[3]);
  std::string track = trimmed(r[4]);
  // Any TRCKPCKUPS value other than empty or "0" turns tracking on, e.g. "Y".
  s.trackPickups = !track.empty() && track != "0";
  return true;
}

// ---- pickup numbers -------------------------------------------------------------------------

std::optional<long long> TakePickupNumber(q32::Database& db, Failure& failure) {
  // Bounded, so that a counter every number of which is taken by bills cannot spin for ever.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    bool found = false;
    auto stored = readOne(db, Sql("SELECT PICKUPNUM FROM VXRLTL20 WHERE RECNO = 1"), failure, &found);
    if (!stored) return std::nullopt;
    if (!found) {
      failure.statement = "VXRLTL20";
      failure.message = "the configuration row is missing";
      return std::nullopt;
    }
    // atoll gives 0 for text that is not numeric, so such a counter hands out 0 first.
    const long long n = std::atoll(trimmed(*stored).c_str());
    long long changed = 0;
    // The update matches only while PICKUPNUM still holds the exact text read, so two workstations
    // that read the same value cannot both advance it. The one that sees changed 0 reads again.
    if (!db.run(Sql("UPDATE VXRLTL20 SET PICKUPNUM = ? WHERE RECNO = 1 AND PICKUPNUM = ?")
                    .bind(std::to_string(n + 1))
                    .bind(*stored),
                failure, &changed))
      return std::nullopt;
    if (changed == 0) continue;  // another workstation took it first
    bool used = false;
    // A number already used on a VXRLTL81 row is skipped. The counter has already moved past it,
    // so the next attempt tries n+1.
    if (!readOne(db, Sql("SELECT RECNO FROM VXRLTL81 WHERE PICKUPNUM = ?").bind(std::to_string(n)), failure,
                 &used))
      return std::nullopt;
    if (used) continue;
    return n;
  }
  failure.statement = "VXRLTL20";
  failure.message = "no free pickup number found";
  return std::nullopt;
}

// ---- storing --------------------------------------------------------------------------------

namespace {

// A new pickup gets NUMCHANGE 0 and the given RECNO. An existing one increments NUMCHANGE, reading
// NULL as 0, and an UPDATE that matches no row is reported as a failure.
bool writeHeader(q32::Database& db, const Pickup& p, long long recno, bool isNew, Failure& failure) {
  const auto& cols = pickupColumns();
  if (isNew) {
    std::string marks;
    for (size_t i = 0; i < cols.size(); ++i) marks += "?,";
    // marks ends with a comma, which lets the literal 0 for NUMCHANGE follow it.
    Sql sql("INSERT INTO VXRLTL1 (" + joined(cols) + ",NUMCHANGE,RECNO) VALUES (" + marks + "0,?)");
    for (const auto& c : cols) sql.bind(columnValue(c, p.get(c)));
    sql.bind(recno);
    return db.run(sql, failure);
  }
  std::string sets;
  for (const auto& c : cols) sets += c + " = ?,";
  Sql sql("UPDATE VXRLTL1 SET " + sets + "NUMCHANGE = COALESCE(NUMCHANGE,0) + 1 WHERE RECNO = ?");
  for (const auto& c : cols) sql.bind(columnValue(c, p.get(c)));
  sql.bind(recno);
  long long changed = 0;
  if (!db.run(sql, failure, &changed)) return false;
  if (changed == 0) {
    failure.statement = "VXRLTL1";
    failure.message = "the pickup is no longer there: another user deleted it or moved it to history";
    return false;
  }
  return true;
}

// A bill made from a line marks the stored line with its pro number while a pickup screen may hold
// the line unmarked, read before the bill was made. Writing that back would free the line for a
// second bill, so a mark already stored is kept: the line is found by its record number, or by its
// pickup number when another workstation has written the lines again since they were read. The
// rows stay locked until the save ends, so a bill cannot mark a line between this read and its
// replacement. `stored` receives the record numbers of the lines that are still there.
bool keepStoredMarks(q32::Database& db, const std::string& link, std::vector<PickupLine>& lines,
                     std::set<long long>& stored, Failure& failure) {
  Rows rows;
  if (!readRows(db, Sql("SELECT RECNO,PICKUPNUM,INVOICE FROM VXRLTL2 WHERE LINK = ? FOR UPDATE").bind(link),
                rows, failure))
    return false;
  // A stored line's mark is looked up by its RECNO, and by its PICKUPNUM when that number is
  // unique among the stored lines.
  std::unordered_map<long long, std::string> byRecno;  // every stored line, its mark or ""
  std::unordered_map<std::string, int> numberCount;
  for (const auto& r : rows) {
    byRecno[wholeNumber(r[0])] = trimmed(r[2]);
    if (std::string number = trimmed(r[1]); !number.empty()) ++numberCount[number];
  }
  std::unordered_map<std::string, std::string> byNumber;  // marked lines whose number is theirs alone
  for (const auto& r : rows) {
    const std::string number = trimmed(r[1]), mark = trimmed(r[2]);
    if (!number.empty() && !mark.empty() && numberCount[number] == 1) byNumber[number] = mark;
  }
  for (const auto& [recno, mark] : byRecno) stored.insert(recno);
  for (auto& l : lines) {
    // A line whose RECNO is stored is matched only by RECNO, even when the stored mark is empty.
    // Only a line with an unknown RECNO falls back to its pickup number.
    if (auto it = byRecno.find(l.RECNO); l.RECNO > 0 && it != byRecno.end()) {
      if (!it->second.empty()) l.INVOICE = it->second;
    } else if (auto n = byNumber.find(trimmed(l.PICKUPNUM)); n != byNumber.end()) {
      l.INVOICE = n->second;
    }
  }
  return true;
}

bool writeLines(q32::Database& db, const Pickup& p, long long recno, std::vector<PickupLine>& lines,
                const SaveOptions& options, Failure& failure) {
  const std::string link = std::to_string(recno);
  std::set<long long> stored;
  if (!keepStoredMarks(db, link, lines, stored, failure)) return false;
  // The lines are deleted and inserted again rather than updated, after their marks have been
  // copied; this pickup's VXRTRPO rows go the same way.
  if (!db.run(Sql("DELETE FROM VXRLTL2 WHERE LINK = ?").bind(link), failure)) return false;
  // PO rows of lines taken off the pickup go too, not only those of the lines written again.
  if (!db.run(Sql("DELETE FROM VXRTRPO WHERE SOURCE = 'P' AND SOURCERCNO = ?").bind(link), failure))
    return false;
  for (auto& l : lines) {
    if (options.carrierMode) {
      // The first column holds the carrier in this mode.
      if (l.CARRIER.empty()) l.CARRIER = l.NAME;
      l.NAME.clear();
    }
    const std::string number = trimmed(l.PICKUPNUM);
    // PO rows under this pickup number are removed whatever pickup they came from, so only the POs
    // written here remain under the number.
    if (!number.empty() &&
        !db.run(Sql("DELETE FROM VXRTRPO WHERE SOURCE = 'P' AND SOURCEREF = ?").bind(number), failure))
      return false;
    // A line already stored keeps its record number: a bill screen opened on it marks it by that
    // number when the bill is saved, perhaps after this save. Only new lines take fresh numbers.
    long long lineRecno = l.RECNO;
    // stored.erase both tests and uses up the RECNO. If two lines carry the same stored RECNO,
    // only the first keeps it. A RECNO below 1, or one no longer stored, takes a fresh number.
    if (lineRecno < 1 || stored.erase(lineRecno) == 0) {
      // nextNumber returns less than 1 on failure, which ends the save before commit.
      lineRecno = q32::nextNumber(db, "VXRLTL2", 1, 100, failure);
      if (lineRecno < 1) return false;
    }
    for (const auto& po : splitPoNumbers(l.poNumbers)) {
      long long poRecno = q32::nextNumber(db, "VXRTRPO", 1, 100, failure);
      if (poRecno < 1) return false;
      Sql ins(
          "INSERT INTO VXRTRPO "
          "(SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PUDATE,ORIGCITY,DESTCITY,PONUMBER,RECNO) "
          "VALUES (?,?,?,'P',?,?,?,?,?,?)");
      ins.bind(number)
          .bind(p.get("SHIPREF"))
          .bind(p.get("NAME"))
          .bind(link)
          .bind(q32::Value::date(trimmed(p.get("PUDATE"))))
          .bind(p.get("CITY"))
          .bind(l.CITY)
          .bind(po)
          .bind(poRecno);
      if (!db.run(ins, failure)) return false;
    }
    Sql ins(
        "INSERT INTO VXRLTL2 (CITY,STATE,TERMINAL,WEIGHT,PALLETS,CUSTSRCH,NAME,PHONE,ZIP,INVOICE,REFERENCE,"
        "PICKUPNUM,LINK,RECNO,CARRIER,LOOSEPCS,UNITWGHT,BOLNUM,GLNUM) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    ins.bind(l.CITY)
        .bind(l.STATE)
        .bind(l.TERMINAL)
        .bind(l.WEIGHT)
        .bind(l.PALLETS)
        .bind(l.CUSTSRCH)
        .bind(l.NAME)
        .bind(l.PHONE)
        .bind(l.ZIP)
        .bind(l.INVOICE)
        .bind(l.REFERENCE)
        .bind(number)
        .bind(link)
        .bind(lineRecno)
        .bind(l.CARRIER)
        .bind(l.LOOSEPCS)
        .bind(l.UNITWGHT)
        .bind(l.BOLNUM)
        .bind(l.GLNUM);
    if (!db.run(ins, failure)) return false;
    // The final RECNO goes into the working copy of the lines, which SavePickup hands back only
    // after commit.
    l.RECNO = lineRecno;
  }
  return true;
}

}  // namespace

std::optional<std::string> CommentFlag(q32::Database& db, long long recno, Failure& failure) {
  bool found = false;
  if (!readOne(db, Sql("SELECT RECNO FROM VXRLTL1C WHERE LINK = ?").bind(std::to_string(recno)), failure,
               &found))
    return std::nullopt;
  // The flag is "Y" when any VXRLTL1C row links to the pickup, else "N"; SavePickup always stores
  // this value in place of the header's COMMENT.
  return std::string(found ? "Y" : "N");
}

bool SavePickup(q32::Database& db, Pickup& pickup, std::vector<PickupLine>& lines, bool isNew,
                const SaveOptions& options, Failure& failure) {
  failure.clear();
  // The caller's pickup and lines are copied and replaced only after a successful commit, so a
  // failed save leaves them untouched, with no new RECNOs assigned.
  std::vector<PickupLine> written = lines;
  Pickup stored = pickup;
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  long long recno = pickup.RECNO;
  // A new pickup that already has a RECNO keeps it; an existing pickup's RECNO is used as is.
  if (isNew && recno < 1) {
    recno = q32::nextNumber(db, "VXRLTL1", 1, 100, failure);
    if (recno < 1) return false;
  }
  auto flag = CommentFlag(db, recno, failure);
  if (!flag) return false;
  stored.set("COMMENT", *flag);
  if (!writeHeader(db, stored, recno, isNew, failure) ||
      !writeLines(db, stored, recno, written, options, failure))
    return false;
  // With tracking on, the VXRLTL99 copy of the header is replaced by the row just written. SELECT
  // * needs both tables to have matching columns.
  if (options.trackPickups) {
    if (!db.run(Sql("DELETE FROM VXRLTL99 WHERE RECNO = ?").bind(recno), failure) ||
        !db.run(Sql("INSERT INTO VXRLTL99 SELECT * FROM VXRLTL1 WHERE RECNO = ?").bind(recno), failure))
      return false;
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  stored.RECNO = recno;
  pickup = std::move(stored);
  lines = std::move(written);
  return true;
}

bool LoadPickup(q32::Database& db, long long recno, Pickup& pickup, std::vector<PickupLine>& lines,
                Failure& failure, bool history) {
  failure.clear();
  // history switches both tables to the history pair; the same column lists are read from either.
  const std::string head = history ? "VXRLTL3" : "VXRLTL1";
  const std::string body = history ? "VXRLTL4" : "VXRLTL2";
  Rows rows;
  // A missing header returns false with failure still cleared, which lets callers tell it from a
  // read error.
  if (!readRows(db,
                Sql("SELECT " + joined(pickupColumns()) + " FROM " + head + " WHERE RECNO = ?").bind(recno),
                rows, failure) ||
      rows.empty())
    return false;
  Pickup p;
  // Values are set by position, because the SELECT used pickupColumns() in this same order.
  for (size_t i = 0; i < pickupColumns().size(); ++i) p.set(pickupColumns()[i], rows[0][i]);
  p.RECNO = recno;
  Rows lineRows;
  if (!readRows(db,
                Sql("SELECT " + joined(lineColumns()) + " FROM " + body + " WHERE LINK = ? ORDER BY RECNO")
                    .bind(std::to_string(recno)),
                lineRows, failure))
    return false;
  std::vector<PickupLine> out;
  for (const auto& r : lineRows) {
    PickupLine l = lineFromRow(r);
    // PO numbers are gathered by pickup number and comma-joined in RECNO order; a line without a
    // number gets none.
    if (!l.PICKUPNUM.empty()) {
      Rows po;
      if (!readRows(db,
                    Sql("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = ? AND SOURCE = 'P' ORDER BY RECNO")
                        .bind(l.PICKUPNUM),
                    po, failure))
        return false;
      for (const auto& n : po) l.poNumbers += (l.poNumbers.empty() ? "" : ",") + n[0];
    }
    out.push_back(std::move(l));
  }
  pickup = std::move(p);
  lines = std::move(out);
  return true;
}

bool DeletePickup(q32::Database& db, long long recno, Failure& failure) {
  failure.clear();
  const std::string link = std::to_string(recno);
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  // The deletes succeed even when no row matches, so deleting a pickup that is not there commits
  // and returns true.
  if (!db.run(Sql("DELETE FROM VXRLTL1 WHERE RECNO = ?").bind(recno), failure) ||
      !db.run(Sql("DELETE FROM VXRLTL2 WHERE LINK = ?").bind(link), failure) ||
      !db.run(Sql("DELETE FROM VXRTRPO WHERE SOURCE = 'P' AND SOURCERCNO = ?").bind(link), failure))
    return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

std::optional<long long> PickupOfNumber(q32::Database& db, std::string_view number, Failure& failure) {
  // No matching line gives 0, as does a LINK that does not parse.
  auto link = readOne(db, Sql("SELECT LINK FROM VXRLTL2 WHERE PICKUPNUM = ?").bind(trimmed(number)), failure);
  if (!link) return std::nullopt;
  return wholeNumber(*link);
}

// ---- end of day -----------------------------------------------------------------------------

std::optional<std::vector<long long>> EndOfDayPickups(q32::Database& db, const q32::Date& through,
                                                      Failure& failure) {
  Rows rows;
  // Only pickups dated through the given day that have a DATE3 are returned, in RECNO order.
  if (!readRows(db,
                Sql("SELECT RECNO FROM VXRLTL1 WHERE PUDATE <= ? AND DATE3 IS NOT NULL ORDER BY RECNO")
                    .bind(q32::Value::date(through.mdy())),
                rows, failure))
    return std::nullopt;
  std::vector<long long> out;
  for (const auto& r : rows) out.push_back(wholeNumber(r[0]));
  return out;
}

bool MovePickupToHistory(q32::Database& db, long long recno, Failure& failure) {
  failure.clear();
  const std::string link = std::to_string(recno);
  const std::string head = joined(pickupColumns()) + ",NUMCHANGE,RECNO";
  const std::string body = joined(lineColumns());
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  long long moved = 0;
  // The INSERT's row count serves as the existence check inside the transaction: 0 means the
  // header is gone and nothing is moved.
  if (!db.run(Sql("INSERT INTO VXRLTL3 (" + head + ") SELECT " + head + " FROM VXRLTL1 WHERE RECNO = ?")
                  .bind(recno),
              failure, &moved))
    return false;
  if (moved == 0) {
    failure.statement = "VXRLTL1";
    failure.message = "the pickup is no longer open: another user moved or deleted it";
    return false;
  }
  // The lines are copied before they and the header are deleted; VXRTRPO rows are not touched.
  if (!db.run(
          Sql("INSERT INTO VXRLTL4 (" + body + ",LINK) SELECT " + body + ",LINK FROM VXRLTL2 WHERE LINK = ?")
              .bind(link),
          failure) ||
      !db.run(Sql("DELETE FROM VXRLTL2 WHERE LINK = ?").bind(link), failure) ||
      !db.run(Sql("DELETE FROM VXRLTL1 WHERE RECNO = ?").bind(recno), failure))
    return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

bool EnsureTrackingTable(q32::Database& db, Failure& failure) {
  Failure probe;
  // A successful prepare is taken to mean the table exists, and the probe's failure text is
  // discarded. Only a failed prepare leads to creating the table and its three indexes.
  if (db.prepare("SELECT RECNO FROM VXRLTL99 WHERE RECNO = 0", probe)) return true;
  return db.run(
             "CREATE TABLE VXRLTL99 (PUDATE DATE,TIME CHAR(10),ENTDATE DATE,SHIPREF CHAR(10),NAME CHAR(30), "
             "ADDRESS CHAR(30),CITY CHAR(30),STATE CHAR(3),ZIP CHAR(10),WEIGHT CHAR(10),PALLETS "
             "CHAR(10),TERMS "
             "CHAR(5),TAKENBY CHAR(10),VENDREF CHAR(8),VENDNAME CHAR(30),INVOICE CHAR(10),DATE1 DATE,TIME1 "
             "CHAR(6),CONTACT1 CHAR(30),DATE2 DATE,TIME2 CHAR(6),CONTACT2 CHAR(30),DATE3 DATE,TIME3 "
             "CHAR(6),CONTACT3 "
             "CHAR(30),DATE4 DATE,TIME4 CHAR(6),CONTACT4 CHAR(30),LINK CHAR(15),NUMCHANGE CHAR(6), RECNO "
             "NUMERIC(14),CUSTSRCH CHAR(1),SHIPHOURS CHAR(40),READYAT CHAR(40),PHONE CHAR(20),CONTACT "
             "CHAR(30),ADDRESS2 CHAR(30),COMMENT CHAR(1))",
             failure) &&
         db.run("CREATE INDEX VXRLTL99_RECNO ON VXRLTL99 (RECNO)", failure) &&
         db.run("CREATE INDEX VXRLTL99_LINK ON VXRLTL99 (LINK)", failure) &&
         db.run("CREATE INDEX VXRLTL99_DATE1 ON VXRLTL99 (DATE1)", failure);
}

// ---- the dispatch lists ---------------------------------------------------------------------

const char* StateCondition(DispatchState s) {
  // Each state needs one milestone date set and the next one empty. All has no condition, and
  // ListPickups then adds none.
  switch (s) {
    case DispatchState::NotAssigned:
      return "DATE1 IS NULL";
    case DispatchState::Assigned:
      return "DATE1 IS NOT NULL AND DATE2 IS NULL";
    case DispatchState::ExpPickup:
      return "DATE2 IS NOT NULL AND DATE3 IS NULL";
    case DispatchState::PickedUp:
      return "DATE3 IS NOT NULL AND DATE4 IS NULL";
    case DispatchState::Delivered:
      return "DATE4 IS NOT NULL";
    case DispatchState::All:
      break;
  }
  return "";
}

const char* StateName(DispatchState s) {
  switch (s) {
    case DispatchState::NotAssigned:
      return "Not Assigned ";
    case DispatchState::Assigned:
      return "Assigned ";
    case DispatchState::ExpPickup:
      return "Exp Pickup ";
    case DispatchState::PickedUp:
      return "Picked Up ";
    case DispatchState::Delivered:
      return "Delivered ";
    case DispatchState::All:
      break;
  }
  return "All ";
}

namespace {

struct LineCells {
  std::string name, city, terminal, carrierOrRef, weight, pallets;
};

// The lines of many pickups at once, by LINK, in RECNO order: one statement per few hundred
// pickups rather than one per pickup.
bool linesByLink(q32::Database& db, const std::string& table, const std::string& fourth,
                 const std::vector<std::string>& links, const std::string& destination,
                 std::unordered_map<std::string, std::vector<LineCells>>& out, Failure& failure) {
  // Links are sent 500 at a time, so a statement never carries more than 500 LINK placeholders
  // plus the destination. Example: 1,234 links give statements of 500, 500 and 234.
  constexpr size_t kChunk = 500;
  for (size_t at = 0; at < links.size(); at += kChunk) {
    size_t end = std::min(links.size(), at + kChunk);
    std::string marks;
    for (size_t i = at; i < end; ++i) marks += i == at ? "?" : ",?";
    Sql sql("SELECT LINK,NAME,CITY,TERMINAL," + fourth + ",WEIGHT,PALLETS FROM " + table +
            " WHERE LINK IN (" + marks + ")" + (destination.empty() ? "" : " AND TERMINAL = ?") +
            " ORDER BY RECNO");
    for (size_t i = at; i < end; ++i) sql.bind(links[i]);
    if (!destination.empty()) sql.bind(destination);
    Rows rows;
    if (!readRows(db, sql, rows, failure)) return false;
    // Rows are grouped under their trimmed LINK. Rows are appended in RECNO order within each
    // chunk, so each pickup's lines keep their order.
    for (auto& r : rows) out[trimmed(r[0])].push_back({r[1], r[2], r[3], r[4], r[5], r[6]});
  }
  return true;
}

std::string wholeText(const std::string& v) {
  char buf[64];
  // The value is rounded to a whole number by printf, e.g. "12.6" gives "13"; text that is not
  // numeric gives "0".
  std::snprintf(buf, sizeof buf, "%.0f", std::atof(v.c_str()));
  return buf;
}

void addLineRow(PickupList& list, ListRow row, const LineCells* line, bool carrierMode) {
  if (line) {
    // In carrier mode the consignee cell shows the line's fourth selected column, which is CARRIER
    // for open pickups; ListHistory always passes false.
    row.consignee = carrierMode ? line->carrierOrRef : line->name;
    row.city = line->city;
    row.destination = line->terminal;
    row.pallets = wholeText(line->pallets);
    row.weight = wholeText(line->weight);
    // The totals add the unrounded values, so they can differ from the shown cells: two lines of
    // 1.4 show 1 and 1 but total 2.8.
    list.totalPallets += std::atof(line->pallets.c_str());
    list.totalWeight += std::atof(line->weight.c_str());
  }
  list.rows.push_back(std::move(row));
}

std::string recnoText(const std::string& v) {
  return std::to_string(wholeNumber(v));
}

}  // namespace

bool ListPickups(q32::Database& db, const ListFilter& f, bool carrierMode, PickupList& list,
                 Failure& failure) {
  // The list is reset first, so the totals start at zero and earlier rows are dropped even when
  // the read fails.
  list = PickupList{};
  std::string where;
  std::vector<q32::Value> params;
  auto add = [&](const std::string& cond) { where += (where.empty() ? "" : " AND ") + cond; };
  if (!trimmed(f.startDate).empty())
    add("PUDATE >= ?"), params.push_back(q32::Value::date(trimmed(f.startDate)));
  if (!trimmed(f.endDate).empty()) add("PUDATE <= ?"), params.push_back(q32::Value::date(trimmed(f.endDate)));
  if (!trimmed(f.origin).empty()) add("TERMS = ?"), params.emplace_back(trimmed(f.origin));
  if (!trimmed(f.driver).empty()) add("DRIVER = ?"), params.emplace_back(trimmed(f.driver));
  if (f.state != DispatchState::All) add(StateCondition(f.state));
  Sql sql(
      "SELECT "
      "NAME,TERMS,SHIPHOURS,RECNO,PALLETS,WEIGHT,READYAT,COMMENT,TIME2,ADDRESS,CITY,PHONE,CONTACT,DRIVER,ZIP "
      "FROM VXRLTL1" +
      (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY PUDATE,RECNO");
  for (auto& p : params) sql.bind(p);
  Rows heads;
  if (!readRows(db, sql, heads, failure)) return false;

  std::vector<std::string> links, zips;
  std::set<std::string> seenZip;
  for (const auto& h : heads) {
    // The RECNO is turned into whole-number text, the same form writeLines stores in LINK, so the
    // lookup by LINK matches.
    links.push_back(recnoText(h[3]));
    std::string zip = trimmed(h[14]);
    // Each non-empty zip is queried only once; seenZip drops repeats.
    if (!zip.empty() && seenZip.insert(zip).second) zips.push_back(zip);
  }
  std::unordered_map<std::string, std::vector<LineCells>> lines;
  if (!linesByLink(db, "VXRLTL2", "CARRIER", links, trimmed(f.destination), lines, failure)) return false;
  // Routes of the shippers' zips, the first service row of each zip.
  std::unordered_map<std::string, std::string> routes;
  for (size_t at = 0; at < zips.size(); at += 500) {
    size_t end = std::min(zips.size(), at + 500);
    std::string marks;
    for (size_t i = at; i < end; ++i) marks += i == at ? "?" : ",?";
    Sql rs("SELECT ZIPCODE,ROUTE FROM VXRLTL98 WHERE ZIPCODE IN (" + marks + ") ORDER BY RECNO");
    for (size_t i = at; i < end; ++i) rs.bind(zips[i]);
    Rows rr;
    if (!readRows(db, rs, rr, failure)) return false;
    // emplace keeps the first row seen for a zip, which under ORDER BY RECNO is the lowest RECNO.
    for (auto& r : rr) routes.emplace(trimmed(r[0]), r[1]);
  }
  for (size_t i = 0; i < heads.size(); ++i) {
    const auto& h = heads[i];
    ListRow row;
    row.shipperName = h[0], row.origin = h[1], row.shipHours = h[2], row.recno = links[i];
    row.readyAt = h[6], row.comment = trimmed(h[7]) == "Y" ? "X" : "", row.expPickup = h[8];
    row.address = h[9], row.shipperCity = h[10], row.phone = h[11], row.contact = h[12], row.driver = h[13];
    auto route = routes.find(trimmed(h[14]));
    if (route != routes.end()) row.route = route->second;
    auto it = lines.find(links[i]);
    // A pickup with no matching lines is shown once, without line cells, only when no destination
    // filter is set. With a filter, it is left out.
    if (it == lines.end()) {
      if (trimmed(f.destination).empty()) addLineRow(list, row, nullptr, carrierMode);
      continue;
    }
    // Each line gives its own row, repeating the header's cells.
    for (const auto& l : it->second) addLineRow(list, row, &l, carrierMode);
  }
  return true;
}

bool ListHistory(q32::Database& db, const ListFilter& f, PickupList& list, Failure& failure) {
  list = PickupList{};
  std::string where;
  std::vector<q32::Value> params;
  auto add = [&](const std::string& cond) { where += (where.empty() ? "" : " AND ") + cond; };
  if (!trimmed(f.startDate).empty())
    add("PUDATE >= ?"), params.push_back(q32::Value::date(trimmed(f.startDate)));
  if (!trimmed(f.endDate).empty()) add("PUDATE <= ?"), params.push_back(q32::Value::date(trimmed(f.endDate)));
  if (!trimmed(f.origin).empty()) add("TERMS = ?"), params.emplace_back(trimmed(f.origin));
  // The history list filters by shipper and shipper city; it has no driver or dispatch-state
  // filter.
  if (!trimmed(f.shipper).empty()) add("SHIPREF = ?"), params.emplace_back(trimmed(f.shipper));
  if (!trimmed(f.shipperCity).empty()) add("CITY = ?"), params.emplace_back(trimmed(f.shipperCity));
  Sql sql("SELECT NAME,TERMS,SHIPHOURS,RECNO,PALLETS,WEIGHT,READYAT,TIME2,CITY FROM VXRLTL3" +
          (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY PUDATE,RECNO");
  for (auto& p : params) sql.bind(p);
  Rows heads;
  if (!readRows(db, sql, heads, failure)) return false;
  std::vector<std::string> links;
  for (const auto& h : heads) links.push_back(recnoText(h[3]));
  std::unordered_map<std::string, std::vector<LineCells>> lines;
  if (!linesByLink(db, "VXRLTL4", "REFERENCE", links, trimmed(f.destination), lines, failure)) return false;
  for (size_t i = 0; i < heads.size(); ++i) {
    const auto& h = heads[i];
    ListRow row;
    row.shipperName = h[0], row.origin = h[1], row.shipHours = h[2], row.recno = links[i];
    row.readyAt = h[6], row.expPickup = h[7], row.shipperCity = h[8];
    auto it = lines.find(links[i]);
    if (it == lines.end()) {
      if (trimmed(f.destination).empty()) addLineRow(list, row, nullptr, false);
      continue;
    }
    for (const auto& l : it->second) addLineRow(list, row, &l, false);
  }
  return true;
}

// ---- repetitive pickups ---------------------------------------------------------------------

namespace {

// The template columns: the pickup's up to the assignment milestone.
std::vector<std::string> templateColumns() {
  std::vector<std::string> out;
  for (const auto& c : pickupColumns()) {
    out.push_back(c);
    // CONTACT1 is the last template column, so the columns after it stay unset in a generated
    // pickup.
    if (c == "CONTACT1") break;
  }
  return out;
}

}  // namespace

std::optional<int> GeneratePickups(q32::Database& db, const GenerateRequest& request, Failure& failure) {
  failure.clear();
  const std::vector<std::string> cols = templateColumns();
  Rows templates;
  if (!readRows(
          db,
          Sql("SELECT " + joined(cols) + ",MON,TUE,WED,THU,FRI,SAT,SUN,RECNO FROM VXRLTL1R ORDER BY RECNO"),
          templates, failure))
    return std::nullopt;
  PickupSettings settings;
  if (!ReadPickupSettings(db, settings, failure)) return std::nullopt;
  int made = 0;
  // Every day from start through end inclusive is visited, and days listed in VXRLTL97 are
  // skipped.
  for (q32::Date d = request.start; d <= request.end; d = d.addDays(1)) {
    bool nonService = false;
    if (!readOne(db, Sql("SELECT RECNO FROM VXRLTL97 WHERE NONSERVDAY = ?").bind(q32::Value::date(d.mdy())),
                 failure, &nonService))
      return std::nullopt;
    if (nonService) continue;
    // MON..SUN columns follow the template columns; weekday() counts from Sunday.
    const size_t dayColumn = cols.size() + static_cast<size_t>((d.weekday() + 6) % 7);
    for (const auto& t : templates) {
      // A cancel returns the count so far as success; the pickups already made stay saved.
      if (request.cancelled && request.cancelled()) return made;
      if (trimmed(t[dayColumn]) != "1") continue;
      const std::string templateRecno = std::to_string(wholeNumber(t[cols.size() + 7]));
      // LINK "R" plus the template RECNO records which template made the pickup, so a later run
      // for the same day can find it.
      const std::string mark = "R" + templateRecno;
      bool already = false;
      if (!readOne(db,
                   Sql("SELECT RECNO FROM VXRLTL1 WHERE LINK = ? AND PUDATE = ?")
                       .bind(mark)
                       .bind(q32::Value::date(d.mdy())),
                   failure, &already))
        return std::nullopt;
      // A pickup already made from this template for this day is made again only when
      // alreadyGenerated is set and returns true.
      if (already && !(request.alreadyGenerated && request.alreadyGenerated())) continue;
      Pickup p;
      for (size_t i = 0; i < cols.size(); ++i) p.set(cols[i], t[i]);
      p.set("PUDATE", d.mdy());
      p.set("ENTDATE", q32::Date::today().mdy());
      p.set("TIME", NowTime());
      p.set("LINK", mark);
      Rows lineRows;
      if (!readRows(
              db,
              Sql("SELECT " + joined(lineColumns()) + ",PONUMS FROM VXRLTL2R WHERE LINK = ? ORDER BY RECNO")
                  .bind(templateRecno),
              lineRows, failure))
        return std::nullopt;
      // The pickup numbers are taken and the pickup saved under this transaction, which is
      // committed only after SavePickup succeeds.
      q32::Transaction tx(db);
      if (!tx.ok()) {
        failure = tx.failure();
        return std::nullopt;
      }
      std::vector<PickupLine> lines;
      for (const auto& r : lineRows) {
        PickupLine l = lineFromRow(r);
        l.poNumbers = r[18];
        l.INVOICE.clear();
        l.PICKUPNUM.clear();
        // Numbers come from the counter only when one is configured and not typed by hand;
        // otherwise the lines have no pickup number.
        if (!settings.numbersTyped() && !settings.pickupCounter.empty()) {
          auto n = TakePickupNumber(db, failure);
          if (!n) return std::nullopt;
          l.PICKUPNUM = std::to_string(*n);
        }
        lines.push_back(std::move(l));
      }
      SaveOptions options;
      options.trackPickups = settings.trackPickups;
      if (!SavePickup(db, p, lines, true, options, failure) || !tx.commit()) {
        // A failure reported by SavePickup is kept; only a failed commit takes the transaction's
        // failure.
        if (!failure.failed()) failure = tx.failure();
        return std::nullopt;
      }
      ++made;
    }
  }
  return made;
}

// ---- helpers --------------------------------------------------------------------------------

void setPickupClock(std::function<std::pair<int, int>()> clock) {
  clockHook() = std::move(clock);
}

std::string NowTime() {
  int h = 0, m = 0;
  // A set hook supplies (hour, minute), which lets a caller fix the time; without one, the local
  // time is read.
  if (clockHook()) {
    std::tie(h, m) = clockHook()();
  } else {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    h = local.tm_hour;
    m = local.tm_min;
  }
  char buf[16];
  // The time is formatted as two-digit hour and minute, e.g. 9 and 5 give "09:05".
  std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
  return buf;
}

}  // namespace ltl::pickups
