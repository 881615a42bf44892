/*
 * Data layer for LTL manifests: header (VXRLTL50) and line (VXRLTL51) tables, pro lookup in the
 * LTL and logistics bill tables, totals, delivery write-back into the bills, trip sheets with
 * their stops, moves to the history tables and the manifest search. Each function takes a
 * q32::Database and a q32::Failure and returns false or nullopt when a statement fails, with the
 * failure filled in. Writes that touch several rows run inside a q32::Transaction and go through
 * rollbackWith on any error, so they commit whole or not at all. The local query helper returns
 * every value as right-trimmed text, and callers parse numbers with numberOf or Decimal::numval.
 */
#include "ltl/manifests/manifest_service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

#include "ltl/freight/delivery_rules.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "q32015/record.h"
#include "q32015/text.h"

namespace ltl::manifests {

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool query(q32::Database& db, const q32::Sql& sql, Rows& rows, q32::Failure& f, std::size_t limit = 0) {
  // Cleared first, so a failed call never leaves rows from an earlier use of the same vector.
  rows.clear();
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    for (int c = 0; c < st->columnCount(); ++c) row.emplace_back(q32::trimRight(st->text(c)));
    rows.push_back(std::move(row));
    // A limit of 0 reads every row; any other value stops reading after that many rows.
    if (limit && rows.size() >= limit) break;
  }
  return true;
}

// The first column of the first row ("" when there is none); nullopt when the statement failed.
std::optional<std::string> one(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  Rows rows;
  // Fetches at most one row.
  if (!query(db, sql, rows, f, 1)) return std::nullopt;
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

bool run(q32::Database& db, const q32::Sql& sql, q32::Failure& f, long long* changed = nullptr) {
  return db.run(sql, f, changed);
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

std::string whole(double v) {
  // Rounds to zero places with VXRSRound and returns the text, the form in which pieces, weight
  // and record numbers are written.
  return VXRSRound(v, 0);
}

// The current time as the trucking tables keep it.
std::string clockText(const char* format) {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // localtime_r fills the local tm rather than a shared static buffer.
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Copies the failing statement's details to the caller's failure before rolling back. It always
// returns false, so callers can write return rollbackWith(...).
bool rollbackWith(q32::Transaction& tx, q32::Failure& failure, const q32::Failure& f) {
  failure = f;
  tx.rollback();
  return false;
}

}  // namespace

// Trims the text and drops one leading "$". Anything strtod does not consume entirely gives 0:
// "$12.50" gives 12.5, while "12 lbs", "1,200" and "" all give 0.
double numberOf(std::string_view text) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '$') t.erase(0, 1);
  if (t.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  return end && *end == '\0' ? v : 0;
}

// ---- counters -------------------------------------------------------------------------------------

std::optional<std::string> claimNumber(q32::Database& db, const Counter& c, q32::Failure& failure) {
  // Hands out the counter held in row RECNO 1 of c.table by reading it and then claiming it with
  // an UPDATE that matches only while the column still holds the value read. A null, non-numeric
  // or below-1 value starts at 1: a counter of "57" hands out 57 and stores 58. A number already
  // present in c.usedTable's column is passed over after the counter has moved, and up to 1000
  // attempts are made.
  const q32::Ident table(c.table), column(c.column), used(c.usedTable), usedColumn(c.usedColumn);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    q32::Failure f;
    Rows rows;
    auto st = db.prepare(q32::Sql::format("SELECT %s FROM %s WHERE RECNO = 1", column, table).text(), f);
    if (!st || !st->execute({}, f)) {
      failure = f;
      return std::nullopt;
    }
    if (!st->next()) {
      failure.statement = c.table;
      failure.message = "the settings row (record 1) is missing: no number can be handed out";
      return std::nullopt;
    }
    const bool wasNull = st->isNull(0);
    const std::string held(st->text(0));
    // Releases the read statement before the UPDATE runs on the same database.
    st.reset();
    long long n = std::atoll(held.c_str());
    if (n < 1) n = 1;
    // Claimed only when nobody moved the counter since it was read.
    q32::Sql claim =
        wasNull
            ? q32::Sql::format("UPDATE %s SET %s = ? WHERE %s IS NULL AND RECNO = 1", table, column, column)
            : q32::Sql::format("UPDATE %s SET %s = ? WHERE %s = ? AND RECNO = 1", table, column, column);
    claim.bind(std::to_string(n + 1));
    // The compare value is bound only when the column held one, because the IS NULL form has no
    // second parameter.
    if (!wasNull) claim.bind(held);
    long long changed = 0;
    if (!run(db, claim, f, &changed)) {
      failure = f;
      return std::nullopt;
    }
    // A changed count other than 1 means another writer moved the counter first, so the loop reads
    // again.
    if (changed != 1) continue;
    const std::string number = std::to_string(n);
    if (!query(db, q32::Sql::format("SELECT RECNO FROM %s WHERE %s = ?", used, usedColumn).bind(number), rows,
               f, 1)) {
      failure = f;
      return std::nullopt;
    }
    if (!rows.empty()) continue;  // typed by hand on an earlier record: the next one
    // Cleared so a successful claim hands back an empty failure whatever the caller passed in.
    failure.clear();
    return number;
  }
  failure.statement = c.table;
  failure.message = "no number could be claimed: the counter kept changing";
  return std::nullopt;
}

// ---- lines ----------------------------------------------------------------------------------------

bool lookUpPro(q32::Database& db, Line& line, q32::Failure& failure) {
  // Tries the LTL tables (VXRLTL81 head, VXRLTL82 lines) and then the logistics ones
  // (VXRLOG81/82), and the first pair holding the pro fills the line. A pro found in neither
  // returns true with FB cleared and its other fields untouched, so an empty FB marks an unknown
  // pro. A statement failure returns false.
  const std::string pro = trimmed(line.PRONUM);
  for (const char* prefix : {"VXRLTL", "VXRLOG"}) {
    const q32::Ident head(std::string(prefix) + "81"), lines(std::string(prefix) + "82");
    Rows rows;
    if (!query(
            db,
            q32::Sql::format("SELECT CONNAME,CONCITY,BILLTYPE FROM %s WHERE BILLNUMBER = ?", head).bind(pro),
            rows, failure, 1))
      return false;
    if (rows.empty()) continue;
    line.CONSIGNEE = rows[0][0];
    line.CITY = rows[0][1];
    // COLLECT becomes "1" only for BILLTYPE "7"; any other type gives "0".
    line.COLLECT = trimmed(rows[0][2]) == "7" ? "1" : "0";
    line.FB = "1";
    if (!query(db,
               q32::Sql::format("SELECT HM,DESCRIPT,PIECES,WEIGHT FROM %s WHERE BILLNUMBER = ?", lines)
                   .bind(pro),
               rows, failure))
      return false;
    bool hazardous = false;
    double pieces = 0, weight = 0;
    for (const auto& r : rows) {
      // A non-blank HM on any line, even one skipped from the totals below, marks the whole pro
      // "X".
      if (!trimmed(r[0]).empty()) hazardous = true;
      const std::string what = trimmed(r[1]);
      // The bill's total and rated-as lines repeat what the real lines carry.
      if (what == "Invoice Total" || what == "RATED AS") continue;
      pieces += numberOf(r[2]);
      weight += numberOf(r[3]);
    }
    line.HM = hazardous ? "X" : "";
    // Lines of 3 and 2 pieces plus a "RATED AS" line of 5 give PIECES "5", not 10.
    line.PIECES = whole(pieces);
    line.WEIGHT = whole(weight);
    return true;
  }
  line.FB.clear();
  return true;
}

// Weight and pieces come from the lines' own text, but the invoice amount is read from VXRLTL81
// with one query per line. For example, lines of 1200 and 800 lb with invoices of 300 and 100 give
// weight "2000", cwt 20.00, perCwt 10.00, stops "2" and perStop "200.00".
bool computeTotals(q32::Database& db, const std::vector<Line>& lines, Totals& t, q32::Failure& failure) {
  q32::Decimal invoices;
  double weight = 0, pieces = 0;
  for (const auto& l : lines) {
    weight += numberOf(l.WEIGHT);
    pieces += numberOf(l.PIECES);
    auto inv = one(db, q32::Sql("SELECT INVAMT FROM VXRLTL81 WHERE BILLNUMBER = ?").bind(trimmed(l.PRONUM)),
                   failure);
    if (!inv) return false;
    invoices = invoices + q32::Decimal::numval(trimmed(*inv));
  }
  const std::size_t n = lines.size();
  // The weight divided by 100, to two places.
  t.cwt = VXRSRound(weight * 0.01, 2);
  t.stops = std::to_string(n);
  t.weight = whole(weight);
  t.pieces = whole(pieces);
  // An empty manifest gets stops "0" and blank per-stop and per-cwt figures instead of a division
  // by zero.
  if (n == 0) {
    t.perStop.clear();
    t.perCwt.clear();
  } else {
    t.perCwt = VXRSRound(weight * 0.01 / static_cast<double>(n), 2);
    // Decimal division keeps the money figure free of binary rounding; fromUnits(n, 0) turns the
    // stop count into a whole decimal.
    t.perStop = (invoices / q32::Decimal::fromUnits(static_cast<__int128>(n), 0)).format(2);
  }
  return true;
}

bool loadLines(q32::Database& db, std::string_view reference, bool history, std::vector<Line>& lines,
               q32::Failure& failure) {
  lines.clear();
  Rows rows;
  // History lines live in VXRLTL53 under the same layout.
  const q32::Ident table(history ? "VXRLTL53" : "VXRLTL51");
  if (!query(db,
             q32::Sql::format(
                 "SELECT PRONUM,HM,PIECES,WEIGHT,CONSIGNEE,CITY,COLLECT,FB,FAILURE,EXCEPTION,PRINT,PICKUP "
                 "FROM %s WHERE LINK = ? ORDER BY RECNO",
                 table)
                 .bind(std::string(reference)),
             rows, failure))
    return false;
  for (auto& r : rows)
    lines.push_back(Line{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]});
  return true;
}

bool writeLines(q32::Database& db, std::string_view reference, const std::vector<Line>& lines,
                q32::Failure& failure) {
  // Few statements whatever the number of lines: numbers reserved in one block, rows inserted in
  // batches, the index read once. A manifest of 150 pros is written in a handful of round trips.
  constexpr std::size_t kBatch = 100;
  const std::string ref(reference);
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  q32::Failure f;
  // Replaces the whole line set: every old row of the reference is deleted, then the current list
  // is inserted.
  if (!run(db, q32::Sql("DELETE FROM VXRLTL51 WHERE LINK = ?").bind(ref), f))
    return rollbackWith(tx, failure, f);
  long long recno = 0;
  // One reservation of lines.size() numbers, whose first value is used and then incremented per
  // line. RECNOs therefore follow list order, which the ORDER BY RECNO in loadLines depends on. A
  // result below 1 is a failure; an empty list reserves nothing.
  if (!lines.empty() &&
      (recno = q32::nextNumber(db, "VXRLTL51", static_cast<long long>(lines.size()), 100, f)) < 1)
    return rollbackWith(tx, failure, f);
  for (std::size_t start = 0; start < lines.size(); start += kBatch) {
    std::string text =
        "INSERT INTO VXRLTL51 "
        "(PRONUM,HM,PIECES,WEIGHT,CONSIGNEE,CITY,COLLECT,FB,LINK,RECNO,FAILURE,EXCEPTION,PRINT,"
        "PICKUP) VALUES ";
    // 150 lines make two INSERTs, one of 100 rows and one of 50.
    const std::size_t end = std::min(lines.size(), start + kBatch);
    for (std::size_t i = start; i < end; ++i)
      text += (i > start ? "," : "") + std::string("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q32::Sql insert(text);
    for (std::size_t i = start; i < end; ++i) {
      const Line& l = lines[i];
      insert.bind(trimmed(l.PRONUM)).bind(l.HM).bind(l.PIECES).bind(l.WEIGHT).bind(l.CONSIGNEE).bind(l.CITY);
      insert.bind(l.COLLECT)
          .bind(l.FB)
          .bind(ref)
          .bind(recno++)
          .bind(l.FAILURE)
          .bind(l.EXCEPTION)
          .bind(l.PRINT);
      insert.bind(l.PICKUP);
    }
    if (!run(db, insert, f)) return rollbackWith(tx, failure, f);
  }
  // The bill-to-manifest index keeps every pro ever saved on the manifest, once.
  Rows indexed;
  if (!query(db, q32::Sql("SELECT BILLNUMBER FROM VXRLTLMN WHERE MANIFEST = ?").bind(ref), indexed, f))
    return rollbackWith(tx, failure, f);
  std::vector<std::string> missing;
  // A pro already indexed, or already collected here, is skipped, so a pro repeated on the
  // manifest gets a single index row. Index rows for pros taken off the manifest stay, since
  // nothing here deletes them.
  for (const auto& l : lines) {
    const std::string pro = trimmed(l.PRONUM);
    auto same = [&](const std::string& p) { return p == pro; };
    if (std::any_of(indexed.begin(), indexed.end(), [&](const auto& r) { return same(r[0]); }) ||
        std::any_of(missing.begin(), missing.end(), same))
      continue;
    missing.push_back(pro);
  }
  long long mn = 0;
  // Same block reservation as the lines: the first number is used and incremented for each missing
  // pro.
  if (!missing.empty() &&
      (mn = q32::nextNumber(db, "VXRLTLMN", static_cast<long long>(missing.size()), 100, f)) < 1)
    return rollbackWith(tx, failure, f);
  for (std::size_t start = 0; start < missing.size(); start += kBatch) {
    std::string text = "INSERT INTO VXRLTLMN (BILLNUMBER,MANIFEST,RECNO) VALUES ";
    const std::size_t end = std::min(missing.size(), start + kBatch);
    for (std::size_t i = start; i < end; ++i) text += (i > start ? "," : "") + std::string("(?,?,?)");
    q32::Sql insert(text);
    for (std::size_t i = start; i < end; ++i) insert.bind(missing[i]).bind(ref).bind(mn++);
    if (!run(db, insert, f)) return rollbackWith(tx, failure, f);
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

// ---- header ---------------------------------------------------------------------------------------

bool loadHeader(q32::Database& db, double recno, Header& h, q32::Failure& failure) {
  // Reads one header by RECNO. The double is cast to long long for the bind, so any fraction is
  // dropped.
  Rows rows;
  if (!query(
          db,
          q32::Sql(
              "SELECT REFERENCE,ENTDATE,BILLREP,TRACTOR,DRIVER,TRAILER1,TRAILER2,TRAILER3,ORIGTERM,ORIGTIME,"
              "DESTTERM,DESTTIME,HOURS,MILES,BEGHUB,ENDHUB,TOTHUB,MNFSTTYPE,RECNO FROM VXRLTL50 WHERE RECNO "
              "= ?")
              .bind(static_cast<long long>(recno)),
          rows, failure, 1))
    return false;
  // A missing row is reported as a failure with a message rather than returned as an empty header.
  if (rows.empty()) {
    failure.statement = "VXRLTL50";
    failure.message = "no manifest with record number " + whole(recno);
    return false;
  }
  auto& r = rows[0];
  // Header is built by position: the recno argument first, then the selected columns in SELECT
  // order.
  h = Header{recno, r[0],  r[1],  r[2],  r[3],  r[4],  r[5],  r[6],  r[7], r[8],
             r[9],  r[10], r[11], r[12], r[13], r[14], r[15], r[16], r[17]};
  return true;
}

// ---- delivery update ------------------------------------------------------------------------------

Delivery deliverBill(q32::Database& db, const Header& m, const Line& line, double lineRecno,
                     q32::Failure& failure) {
  // Writes one pro's delivery in its own transaction, trying the LTL bill first and then the
  // logistics delivery leg. For an LTL bill of BTYPE "1" or "4", the bill-to's EDI214 flag in
  // VXREDI03 decides whether DELSTATUS is also set to '1'. A pro changed in neither table is
  // committed with nothing written and keeps the outcome that Delivery starts with.
  Delivery d;
  const std::string pro = trimmed(line.PRONUM);
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    d.outcome = Delivery::Outcome::Failed;
    return d;
  }
  // Rolls back this bill's work and returns Failed, keeping whatever billTo and billRecno were
  // already read.
  auto fail = [&](const q32::Failure& f) {
    rollbackWith(tx, failure, f);
    d.outcome = Delivery::Outcome::Failed;
    return d;
  };
  q32::Failure f;
  Rows rows;
  if (!query(db, q32::Sql("SELECT BILLTO,RECNO,BTYPE FROM VXRLTL81 WHERE BILLNUMBER = ?").bind(pro), rows, f,
             1))
    return fail(f);
  bool status214 = false;
  if (!rows.empty()) {
    d.billTo = rows[0][0];
    d.billRecno = std::atoll(rows[0][1].c_str());
    const std::string btype = trimmed(rows[0][2]);
    if (btype == "1" || btype == "4") {
      auto edi =
          one(db, q32::Sql("SELECT EDI214 FROM VXREDI03 WHERE REFERENCE = ?").bind(trimmed(d.billTo)), f);
      if (!edi) return fail(f);
      status214 = trimmed(*edi) == "1";
    }
  }
  // The failure code, the driver (with the 214 status), the date and the exception flag in one
  // statement: the bill is written whole or not at all either way, in fewer round trips.
  long long changed = 0;
  // With no LTL row the update is skipped and changed stays 0, which sends the pro on to the
  // logistics branch.
  if (!rows.empty() &&
      !run(
          db,
          q32::Sql(
              status214
                  ? "UPDATE VXRLTL81 SET DELEXCCODE = ?,DELSTATUS = '1',DRIVER = ?,DELDATE = ?,EXEPTIONS = ? "
                    "WHERE BILLNUMBER = ?"
                  : "UPDATE VXRLTL81 SET DELEXCCODE = ?,DRIVER = ?,DELDATE = ?,EXEPTIONS = ? WHERE "
                    "BILLNUMBER = ?")
              .bind(trimmed(line.FAILURE))
              .bind(trimmed(m.DRIVER))
              .bindDate(trimmed(m.ENTDATE))
              .bind(line.EXCEPTION == "1" ? "1" : "0")
              .bind(pro),
          f, &changed))
    return fail(f);
  if (changed > 0) {
    d.ltl = true;
    d.outcome = Delivery::Outcome::Updated;
  } else {
    // Not an LTL bill: the delivery leg of a logistics bill, and the pickup it came from.
    if (!run(
            db,
            q32::Sql(
                "UPDATE VXRLOG84 SET DRIVER = ?,ACTDELDATE = ?,FAILURE = ?,MANIFEST = ? WHERE BILLNUMBER = ? "
                "AND ACTION = '3'")
                .bind(trimmed(m.DRIVER))
                .bindDate(trimmed(m.ENTDATE))
                .bind(trimmed(line.FAILURE))
                .bind(trimmed(m.REFERENCE))
                .bind(pro),
            f, &changed))
      return fail(f);
    if (changed > 0) {
      d.outcome = Delivery::Outcome::Updated;
      // The logistics bill's pickup number leads through VXRLTL2's LINK to the VXRLTL1 record that
      // gets the manifest date and reference. A blank pickup or link stops that chain without
      // failing.
      auto pickup = one(db, q32::Sql("SELECT PICKUPNUM FROM VXRLOG81 WHERE BILLNUMBER = ?").bind(pro), f);
      if (!pickup) return fail(f);
      if (!trimmed(*pickup).empty()) {
        auto link =
            one(db, q32::Sql("SELECT LINK FROM VXRLTL2 WHERE PICKUPNUM = ?").bind(trimmed(*pickup)), f);
        if (!link) return fail(f);
        if (!trimmed(*link).empty() &&
            !run(db,
                 q32::Sql("UPDATE VXRLTL1 SET DATE4 = ?,CONTACT4 = ? WHERE RECNO = ?")
                     .bindDate(trimmed(m.ENTDATE))
                     .bind(trimmed(m.REFERENCE))
                     .bind(std::atoll(trimmed(*link).c_str())),
                 f))
          return fail(f);
      }
    }
  }
  // Only a positive lineRecno marks the stored manifest line. deliverManifest passes 0 and sets FB
  // on the Line in memory instead.
  if (d.outcome == Delivery::Outcome::Updated && lineRecno > 0 &&
      !run(db,
           q32::Sql("UPDATE VXRLTL51 SET FB = '1' WHERE RECNO = ?").bind(static_cast<long long>(lineRecno)),
           f))
    return fail(f);
  if (!tx.commit()) {
    failure = tx.failure();
    d.outcome = Delivery::Outcome::Failed;
    return d;
  }
  return d;
}

bool deliverManifest(q32::Database& db, const Header& m, std::vector<Line>& lines,
                     const DeliveryQuestions& ask) {
  using V = freight::DeliveryDateCheck::Verdict;
  // First every question, so that no answer is awaited with bills locked.
  std::vector<Line*> todo;
  for (auto& line : lines) {
    // Pickup lines are skipped, and their FB is left as it was.
    if (line.PICKUP == "1") continue;
    auto check = freight::checkDeliveryDate(db, trimmed(line.PRONUM), trimmed(m.ENTDATE));
    // With no goOn callback, or a "no" answer, the line is skipped and its FB is left unchanged.
    if (check.verdict == V::AskToGoOn && !(ask.goOn && ask.goOn(check.text))) continue;
    if (check.verdict == V::Refused) {
      if (ask.refused) ask.refused(check.text);
      continue;
    }
    // Only bad dates and failed checks set FB to "0"; refused or declined lines keep their FB.
    if (check.verdict == V::NotADate || check.verdict == V::Failed) {
      if (ask.failed) ask.failed(check.failure);
      line.FB = "0";
      continue;
    }
    todo.push_back(&line);
  }
  // Nothing to deliver counts as success.
  if (todo.empty()) return true;
  // Each bill is a savepoint of one transaction: a bill whose statements fail is left whole and
  // the others go on; one commit for the manifest, not one disk flush per bill.
  std::vector<std::pair<Line*, Delivery>> done;
  q32::Transaction tx(db);
  for (Line* line : todo) {
    q32::Failure f;
    Delivery d;
    d.outcome = Delivery::Outcome::Failed;
    // Once the transaction is unusable, the remaining lines are marked "0" without being tried.
    if (tx.ok()) d = deliverBill(db, m, *line, 0, f);
    line->FB = d.outcome == Delivery::Outcome::Updated ? "1" : "0";
    if (d.outcome == Delivery::Outcome::Updated) done.emplace_back(line, d);
  }
  // A failed commit keeps none of the bills, so every line marked delivered in this run is reset
  // to "0". delivered is called only after a good commit, so the caller never hears of a delivery
  // that was rolled back.
  if (!tx.ok() || !tx.commit()) {
    if (ask.failed) ask.failed(tx.failure());
    for (auto& entry : done) entry.first->FB = "0";
    return false;
  }
  if (ask.delivered)
    for (auto& [line, d] : done) ask.delivered(*line, d);
  return true;
}

// ---- trip sheet -----------------------------------------------------------------------------------

std::string tripSheetProblem(const Header& m) {
  // Returns kTripSheetRequired unless tractor, driver, origin time and at least one of the three
  // trailers are filled; "" means the header is ready.
  const bool trailer =
      !trimmed(m.TRAILER1).empty() || !trimmed(m.TRAILER2).empty() || !trimmed(m.TRAILER3).empty();
  if (trimmed(m.TRACTOR).empty() || trimmed(m.DRIVER).empty() || trimmed(m.ORIGTIME).empty() || !trailer)
    return kTripSheetRequired;
  return "";
}

bool payLine(q32::Database& db, const Header& m, PayLine& pay, q32::Failure& failure) {
  // Starts from an empty PayLine, so a manifest with neither hours nor miles returns true with
  // nothing filled in.
  pay = PayLine{};
  auto driverRate =
      one(db, q32::Sql("SELECT PAYRATE1 FROM VXRTR32 WHERE REFERENCE = ?").bind(trimmed(m.DRIVER)), failure);
  if (!driverRate) return false;
  q32::Decimal rate = q32::Decimal::numval(trimmed(*driverRate));
  q32::Decimal quantity;
  // Hours take precedence over miles: type "3" pays the driver's PAYRATE1 as it stands.
  if (!trimmed(m.HOURS).empty()) {
    pay.type = "3";
    quantity = q32::Decimal::numval(trimmed(m.HOURS));
  } else if (!trimmed(m.MILES).empty()) {
    pay.type = "0";
    quantity = q32::Decimal::numval(trimmed(m.MILES));
    Rows rows;
    if (!query(db, q32::Sql("SELECT LHAULRATE,TRLR2RATE,TRLR3RATE FROM VXRLTL20 WHERE RECNO = 1"), rows,
               failure, 1))
      return false;
    auto adder = [&](int i) {
      // A missing settings row adds default-constructed Decimals instead of failing.
      return rows.empty() ? q32::Decimal() : q32::Decimal::numval(trimmed(rows[0][i]));
    };
    rate = rate + adder(0);
    if (!trimmed(m.TRAILER2).empty()) rate = rate + adder(1);
    if (!trimmed(m.TRAILER3).empty()) rate = rate + adder(2);
  } else {
    return true;
  }
  pay.quantity = quantity.toString();
  // A rate keeps its own places, and at least the cents.
  pay.rate = rate.toString();
  const auto dot = pay.rate.find('.');
  // "0.485" stays as it is, while "0.4" and "12" become "0.40" and "12.00".
  if (dot == std::string::npos || pay.rate.size() - dot - 1 < 2) pay.rate = rate.format(2);
  pay.amount = (quantity * rate).format(2);
  return true;
}

namespace {

struct Place {
  std::string recno, name, add1, add2, city, state, zip, region, phone, fax, contact;
};

// A terminal as the trucking stop file has it, with its region and contact.
bool place(q32::Database& db, const std::string& terminal, Place& p, q32::Failure& f) {
  p = Place{};
  // An empty terminal gives an empty Place and success; so does an unknown terminal below.
  if (terminal.empty()) return true;
  Rows rows;
  if (!query(
          db,
          q32::Sql("SELECT NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,RECNO FROM VXRTR59 WHERE REFERENCE = ?")
              .bind(terminal),
          rows, f, 1))
    return false;
  if (rows.empty()) return true;
  const auto& r = rows[0];
  p.name = r[0], p.add1 = r[1], p.add2 = r[2], p.city = r[3], p.state = r[4], p.zip = r[5];
  // RECNO is turned into whole-number text so it binds as the LINK of VXRTR59A.
  p.recno = whole(numberOf(r[6]));
  auto region = one(db, q32::Sql("SELECT REGION FROM VXRTR34 WHERE REFERENCE = ?").bind(trimmed(p.state)), f);
  if (!region) return false;
  p.region = *region;
  // Reuses rows; only the first contact row is read.
  if (!query(db, q32::Sql("SELECT PHONE,FAX,CONTACT FROM VXRTR59A WHERE LINK = ?").bind(p.recno), rows, f, 1))
    return false;
  if (!rows.empty()) p.phone = rows[0][0], p.fax = rows[0][1], p.contact = rows[0][2];
  return true;
}

std::optional<std::string> describe(q32::Database& db, const char* sql, const std::string& ref,
                                    q32::Failure& f) {
  // An empty reference gives "" without a query; otherwise the first column of the first row, or
  // "".
  if (ref.empty()) return std::string();
  return one(db, q32::Sql(sql).bind(ref), f);
}

// The stops of a delivery manifest: its lines grouped by consignee and city, in the order their
// first line appears.
struct Stop {
  std::string consignee, city;
  std::vector<const Line*> lines;
  double weight = 0, pieces = 0;
};

// The linear search keeps stops in first-appearance order and compares trimmed text exactly. Lines
// A/X, B/Y, A/X give two stops, the first holding two lines. Stop holds pointers into lines, so
// that vector must outlive the result.
std::vector<Stop> stopsOf(const std::vector<Line>& lines) {
  std::vector<Stop> stops;
  for (const auto& l : lines) {
    const std::string con = trimmed(l.CONSIGNEE), city = trimmed(l.CITY);
    auto it = std::find_if(stops.begin(), stops.end(),
                           [&](const Stop& s) { return s.consignee == con && s.city == city; });
    if (it == stops.end()) it = stops.insert(stops.end(), Stop{con, city, {}, 0, 0});
    it->lines.push_back(&l);
    it->weight += numberOf(l.WEIGHT);
    it->pieces += numberOf(l.PIECES);
  }
  return stops;
}

}  // namespace

// Reads the terminals, descriptions and pay, claims a trip number, then in one transaction inserts
// the VXRTR01 trip, one VXRTR11 row per stop and marks the manifest transferred with the trip
// number. It returns that trip number.
std::optional<std::string> makeTripSheet(q32::Database& db, const Header& m, const std::vector<Line>& lines,
                                         q32::Failure& failure) {
  // Everything read first, so that the transaction below only writes.
  Place load, dest;
  if (!place(db, trimmed(m.ORIGTERM), load, failure) || !place(db, trimmed(m.DESTTERM), dest, failure))
    return std::nullopt;
  auto tractor =
      describe(db, "SELECT DESCRIPT FROM VXRTR30 WHERE REFERENCE = ?", trimmed(m.TRACTOR), failure);
  if (!tractor) return std::nullopt;
  auto driver = describe(db, "SELECT NAME FROM VXRTR32 WHERE REFERENCE = ?", trimmed(m.DRIVER), failure);
  if (!driver) return std::nullopt;
  auto trailer1 =
      describe(db, "SELECT DESCRIPT FROM VXRTR31 WHERE REFERENCE = ?", trimmed(m.TRAILER1), failure);
  if (!trailer1) return std::nullopt;
  auto trailer2 =
      describe(db, "SELECT DESCRIPT FROM VXRTR31 WHERE REFERENCE = ?", trimmed(m.TRAILER2), failure);
  if (!trailer2) return std::nullopt;
  PayLine pay;
  if (!payLine(db, m, pay, failure)) return std::nullopt;
  double weight = 0, pieces = 0;
  // The totals of all lines serve as both the origin and the destination weight and pieces.
  for (const auto& l : lines) weight += numberOf(l.WEIGHT), pieces += numberOf(l.PIECES);

  // Only manifests of type "D" get stop rows; any other type makes a trip with no stops.
  const bool delivery = trimmed(m.MNFSTTYPE) == "D";
  struct StopRow {
    Stop stop;
    std::string ref, name, add1, add2, state, zip, phone, fax, srch;
    q32::Decimal billed;
  };
  std::vector<StopRow> stopRows;
  std::string stopPay;
  if (delivery) {
    auto p = one(db, q32::Sql("SELECT PAYAMT FROM VXRTR35 WHERE REFERENCE = 'STOP'"), failure);
    if (!p) return std::nullopt;
    stopPay = *p;
    for (auto& s : stopsOf(lines)) {
      // The stop name starts as the consignee from the lines and is replaced by the bill's CONNAME
      // when that is non-empty.
      StopRow row{s, {}, s.consignee, {}, {}, {}, {}, {}, {}, {}, {}};
      for (const Line* l : s.lines) {
        Rows rows;
        if (!query(
                db,
                q32::Sql(
                    "SELECT CONSIGNEE,CONNAME,CONADD1,CONADD2,CONSTATE,CONZIP,CONPHONE,CONFAX,CONSRCH,INVAMT "
                    "FROM VXRLTL81 WHERE BILLNUMBER = ?")
                    .bind(trimmed(l->PRONUM)),
                rows, failure, 1))
          return std::nullopt;
        // A pro with no LTL bill adds nothing to its stop's address or billed amount.
        if (rows.empty()) continue;
        const auto& r = rows[0];
        // Address fields come from the first LTL bill found in the stop, with CONSIGNEE cut to 15
        // characters; each bill found adds its INVAMT.
        if (row.ref.empty()) {
          row.ref = r[0].substr(0, 15), row.name = r[1].empty() ? s.consignee : r[1], row.add1 = r[2];
          row.add2 = r[3], row.state = r[4], row.zip = r[5], row.phone = r[6], row.fax = r[7],
          row.srch = r[8];
        }
        row.billed = row.billed + q32::Decimal::numval(trimmed(r[9]));
      }
      stopRows.push_back(std::move(row));
    }
  }

  // The number is claimed and kept whatever happens next: a trip number is never used twice.
  auto trip = claimNumber(db, kTripCounter, failure);
  if (!trip) return std::nullopt;

  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return std::nullopt;
  }
  q32::Failure f;
  auto fail = [&](const q32::Failure& why) -> std::optional<std::string> {
    rollbackWith(tx, failure, why);
    return std::nullopt;
  };
  // A single record number is reserved for the trip row.
  long long recno = q32::nextNumber(db, "VXRTR01", 1, 100, f);
  if (recno < 1) return fail(f);
  const std::string date = trimmed(m.ENTDATE);
  q32::Sql insert(
      "INSERT INTO VXRTR01 "
      "(PRONUMBER,RECNO,BILLTYPE,WHOTOPAY,ACCEPTDATE,TIME,LOADNAME,LOADADD1,LOADADD2,LOADCITY,"
      "LOADSTATE,LOADZIP,DESTNAME,DESTADD1,DESTADD2,DESTCITY,DESTSTATE,DESTZIP,RPDATE,RPDATE2,RPTIME1,"
      "RPTIME2,RDDATE,"
      "RDDATE2,RDTIME1,RDTIME2,OWEIGHT,ONUMPIECES,DWEIGHT,DNUMPIECES,BILLNAME,LOADREG,DESTREG,BILLTO,TRACTOR,"
      "TDESCRIPT,DRIVER1,D1NAME,TRAILER1,T1DESCRIPT,TRAILER2,T2DESCRIPT,PAYTYPE1,RATE1,AMOUNT1,TOTAL1,LOAD,"
      "DEST,"
      "ACCOUNTREP,LOADPHONE,LOADFAX,LOADCONT,DESTPHONE,DESTFAX,DESTCONT,BEGHUB,ENDHUB,TOTALHUB,PAYSTATUS) "
      "VALUES "
      "(?,?,'2','0',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?"
      ",?,?,?,?,?,"
      "?,?,?,?,'0')");
  // Binds follow the column list, with BILLTYPE, WHOTOPAY and PAYSTATUS written as literals.
  // ACCEPTDATE and TIME are today's date and time, not the manifest's.
  insert.bind(*trip).bind(recno).bindDate(CurrentDate()).bind(clockText("%H:%M"));
  insert.bind(load.name).bind(load.add1).bind(load.add2).bind(load.city).bind(load.state).bind(load.zip);
  insert.bind(dest.name).bind(dest.add1).bind(dest.add2).bind(dest.city).bind(dest.state).bind(dest.zip);
  // Both pickup dates and both delivery dates are the manifest's entry date, and the times are its
  // origin and destination times.
  insert.bindDate(date).bindDate(date).bind(trimmed(m.ORIGTIME)).bind(trimmed(m.ORIGTIME));
  insert.bindDate(date).bindDate(date).bind(trimmed(m.DESTTIME)).bind(trimmed(m.DESTTIME));
  insert.bind(whole(weight)).bind(whole(pieces)).bind(whole(weight)).bind(whole(pieces));
  // The manifest names no customer: the trip is the carrier's own run and bills nobody.
  insert.bind("").bind(load.region).bind(dest.region).bind("");
  insert.bind(trimmed(m.TRACTOR)).bind(*tractor).bind(trimmed(m.DRIVER)).bind(*driver);
  insert.bind(trimmed(m.TRAILER1)).bind(*trailer1).bind(trimmed(m.TRAILER2)).bind(*trailer2);
  // AMOUNT1 holds the quantity (hours or miles), TOTAL1 the pay that A/P posting pays.
  insert.bind(pay.type).bind(pay.rate).bind(pay.quantity).bind(pay.amount);
  insert.bind(trimmed(m.ORIGTERM)).bind(trimmed(m.DESTTERM)).bind(trimmed(m.BILLREP));
  insert.bind(load.phone)
      .bind(load.fax)
      .bind(load.contact)
      .bind(dest.phone)
      .bind(dest.fax)
      .bind(dest.contact);
  insert.bind(trimmed(m.BEGHUB)).bind(trimmed(m.ENDHUB)).bind(trimmed(m.TOTHUB));
  if (!run(db, insert, f)) return fail(f);

  // Stop columns of our choosing: STOPCODE and TYPE "D" for a delivery stop, "P" when every line of
  // the stop is a pickup; STOPREASON "DELIVERY" or "PICKUP"; PRINT "1" (printed on the trip sheet);
  // STOPNUM the stop's place on the run from 1; QUALIFY1..4 the first four pro numbers of the stop;
  // BILLAMT the invoice amounts of its LTL bills; BILLDEST empty; the requested times empty (a
  // manifest has none per stop).
  int stopNumber = 0;
  for (const auto& s : stopRows) {
    const bool allPickups =
        std::all_of(s.stop.lines.begin(), s.stop.lines.end(), [](const Line* l) { return l->PICKUP == "1"; });
    const std::string code = allPickups ? "P" : "D";
    std::string q[4];
    for (std::size_t i = 0; i < 4 && i < s.stop.lines.size(); ++i) q[i] = trimmed(s.stop.lines[i]->PRONUM);
    // Each stop reserves its own VXRTR11 number.
    long long stopRecno = q32::nextNumber(db, "VXRTR11", 1, 10, f);
    if (stopRecno < 1) return fail(f);
    q32::Sql stop(
        "INSERT INTO VXRTR11 "
        "(STOPCODE,CUSTREF,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIP,PHONE,FAX,REQDATE,RTIME1,RPDATE2,"
        "RTIME2,BILLAMT,BILLDEST,PAYAMT,PRINT,CUSTSRCH,TYPE,STOPNUM,  "
        "STOPREASON,PRONUM,RECNO,QUALIFY1,QUALIFY2,"
        "QUALIFY3,QUALIFY4,WEIGHT,NUMPIECES) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,'',?,'',?,'',?,'1',?,?,?,?,?,?,?,?,?,?,?,?)");
    // Binds follow the placeholders, with RTIME1, RTIME2 and BILLDEST bound as '' and PRINT as '1'
    // in the VALUES list.
    stop.bind(code)
        .bind(s.ref)
        .bind(s.name)
        .bind(s.add1)
        .bind(s.add2)
        .bind(s.stop.city)
        .bind(s.state)
        .bind(s.zip);
    stop.bind(s.phone).bind(s.fax).bindDate(date).bindDate(date).bind(s.billed.format(2));
    stop.bind(trimmed(stopPay)).bind(s.srch).bind(code).bind(std::to_string(++stopNumber));
    // PRONUM carries the trip number on every stop, which ties the stops to the VXRTR01 row.
    stop.bind(allPickups ? "PICKUP" : "DELIVERY").bind(*trip).bind(stopRecno);
    stop.bind(q[0]).bind(q[1]).bind(q[2]).bind(q[3]).bind(whole(s.stop.weight)).bind(whole(s.stop.pieces));
    if (!run(db, stop, f)) return fail(f);
  }
  long long marked = 0;
  if (!run(db,
           q32::Sql("UPDATE VXRLTL50 SET TRANSFERED = '1',PRONUM = ? WHERE RECNO = ?")
               .bind(*trip)
               .bind(static_cast<long long>(m.RECNO)),
           f, &marked))
    return fail(f);
  // The manifest's row is gone, so the whole trip is rolled back, while the trip number claimed
  // earlier stays used.
  if (marked != 1) {
    f.statement = "VXRLTL50";
    f.message = "the manifest is no longer there";
    return fail(f);
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return std::nullopt;
  }
  return trip;
}

// ---- history --------------------------------------------------------------------------------------

bool manifestsThrough(q32::Database& db, std::string_view date, std::vector<std::string>& refs,
                      q32::Failure& failure) {
  // References of every current manifest entered on or before the date, in RECNO order.
  refs.clear();
  Rows rows;
  if (!query(db,
             q32::Sql("SELECT REFERENCE FROM VXRLTL50 WHERE ENTDATE <= ? ORDER BY RECNO")
                 .bindDate(trimmed(date)),
             rows, failure))
    return false;
  for (auto& r : rows) refs.push_back(r[0]);
  return true;
}

bool moveToHistory(q32::Database& db, std::string_view reference, q32::Failure& failure) {
  const std::string ref(reference);
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  q32::Failure f;
  // The copies use SELECT *, so the history tables must have the current tables' columns in the
  // same order. The inserts run before the deletes, all in one transaction, so the manifest lands
  // in history and leaves the current tables together.
  for (const char* sql : {"INSERT INTO VXRLTL52 SELECT * FROM VXRLTL50 WHERE REFERENCE= ?",
                          "INSERT INTO VXRLTL53 SELECT * FROM VXRLTL51 WHERE LINK= ?",
                          "DELETE FROM VXRLTL50 WHERE REFERENCE= ?", "DELETE FROM VXRLTL51 WHERE LINK= ?"})
    if (!run(db, q32::Sql(sql).bind(ref), f)) return rollbackWith(tx, failure, f);
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

// ---- search ---------------------------------------------------------------------------------------

q32::Sql searchStatement(const SearchCriteria& c, bool history) {
  // Headers are joined to their lines on REFERENCE = LINK, so a manifest without lines is never
  // found and one with n lines comes back n times.
  const std::string h = history ? "VXRLTL52" : "VXRLTL50";
  const std::string l = history ? "VXRLTL53" : "VXRLTL51";
  std::string text = "SELECT " + h + ".REFERENCE," + h + ".ENTDATE," + h + ".MNFSTTYPE," + h + ".ORIGTERM," +
                     h + ".DESTTERM," + h + ".TRACTOR," + h + ".DRIVER," + h + ".DRVROUTE," + h +
                     ".RECNO FROM " + h + "," + l + "  WHERE " + h + ".REFERENCE = " + l + ".LINK";
  std::vector<q32::Value> values;
  auto add = [&](const std::string& clause, const std::string& value, bool date = false) {
    const std::string v = trimmed(value);
    // Each non-blank criterion appends its clause and its value in the same order, so placeholders
    // and binds stay aligned.
    if (v.empty()) return;
    text += clause;
    values.push_back(date ? q32::Value::date(v) : q32::Value(v));
  };
  add(" AND " + h + ".ENTDATE >= ?", c.dateFrom, true);
  add(" AND " + h + ".ENTDATE <= ?", c.dateTo, true);
  add(" AND " + l + ".PRONUM = ?", c.pro);
  add(" AND " + h + ".ORIGTERM = ?", c.origTerm);
  add(" AND " + h + ".DESTTERM = ?", c.destTerm);
  add(" AND " + h + ".TRACTOR = ?", c.tractor);
  add(" AND " + h + ".DRIVER = ?", c.driver);
  add(" AND " + h + ".DRVROUTE = ?", c.route);
  if (!c.delivery) text += " AND " + h + ".MNFSTTYPE <> 'D'";
  if (!c.lineHaul) text += " AND " + h + ".MNFSTTYPE <> 'L'";
  // The Dock Check exclusion applies only to current manifests; history manifests of type 'C' are
  // listed whether or not Dock Check is checked.
  if (!c.dockCheck && !history) text += " AND " + h + ".MNFSTTYPE <> 'C'";
  // Rows of one manifest come together, so that each is listed once.
  text += " ORDER BY " + h + ".REFERENCE," + h + ".RECNO";
  q32::Sql sql(text);
  for (auto& v : values) sql.bind(std::move(v));
  return sql;
}

bool searchManifests(q32::Database& db, const SearchCriteria& c, std::vector<SearchRow>& rows,
                     q32::Failure& failure, const std::function<bool()>& stop) {
  // Current manifests come first, then, when c.history is set, history manifests flagged as such.
  rows.clear();
  for (bool history : {false, true}) {
    if (history && !c.history) break;
    const q32::Sql sql = searchStatement(c, history);
    auto st = db.prepare(sql.text(), failure);
    if (!st || !st->execute(sql.params(), failure)) return false;
    std::string previous;
    bool first = true;
    while (st->next()) {
      std::string ref = trimmed(st->text(0));
      // The rows arrive sorted by reference, so skipping a repeat of the previous one lists each
      // manifest once. A manifest matched on three lines is read three times and listed once.
      if (!first && ref == previous) continue;
      first = false;
      previous = ref;
      SearchRow r;
      r.REFERENCE = ref;
      r.ENTDATE = trimmed(st->text(1));
      r.MNFSTTYPE = trimmed(st->text(2));
      r.ORIGTERM = trimmed(st->text(3));
      r.DESTTERM = trimmed(st->text(4));
      r.TRACTOR = trimmed(st->text(5));
      r.DRIVER = trimmed(st->text(6));
      r.DRVROUTE = trimmed(st->text(7));
      // RECNO is normalized to whole-number text, the form OpenRow passes to the viewers.
      r.RECNO = whole(numberOf(st->text(8)));
      r.history = history;
      rows.push_back(std::move(r));
      // A stop request ends the search with success and the rows listed so far.
      if (stop && stop()) return true;
    }
  }
  return true;
}

}  // namespace ltl::manifests
