// A large bill file for the search and archiving benchmarks, made once and kept: LTL_BENCH_BILLS
// bills (1,000,000 unless set) with their lines, comments and PO numbers, spread as a carrier's
// file is spread: three years of working days with the pro numbers rising with the pickup date,
// a few large customers and many small ones, consignees and shippers drawn from pools of company
// names where some are seen far more often than others.
//
// SQLite: the file LTL_BENCH_DATA/bills-<version>-<count>.db. PostgreSQL: the database
// ltlbench_<version>_<count> beside the one LTL_BENCH_PG_URL names (bench/ltl/run.sh keeps that
// server's folder under build/ so the data outlives a run). A set is used only when its making
// finished (the LTLBENCHSET row); otherwise it is made anew. Opening applies any newer schema file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "q32015/catalog.h"
#include "q32015/db.h"
#include "q32015/schema.h"

namespace benchdata {

namespace fs = std::filesystem;

// Raise when the generator changes what it makes, so that kept sets are made again.
inline constexpr const char* kVersion = "v1";

// Number of bills to make, read from LTL_BENCH_BILLS; an unset, zero, negative or unparsable value
// gives 1,000,000.
inline long billCount() {
  const char* n = std::getenv("LTL_BENCH_BILLS");
  long v = n ? std::atol(n) : 0;
  return v > 0 ? v : 1000000;
}

// Names both the PostgreSQL database and the completion mark, for example ltlbench_v1_1000000; a
// different count or version names a different set.
inline std::string setName() {
  return std::string("ltlbench_") + kVersion + "_" + std::to_string(billCount());
}

// Deterministic, so that every run and both engines hold the same bills.
struct Rng {
  // The whole state. Each next() adds a fixed increment to it and scrambles the sum with shifts
  // and multiplies, so a given seed always yields the same sequence.
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits and scales them by 1/2^53, giving a double in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // Truncates unit()*n, so results lie in 0..n-1; for example, below(2) is 0 or 1.
  long below(long n) { return static_cast<long>(unit() * static_cast<double>(n)); }
  // Small indexes far more often than large ones: a few big customers, many small ones.
  long skewed(long n, double power) {
    // Raises u to the integer part of power (a power below 2 leaves it as u) and caps the index at
    // n-1. With power 2, u=0.5 gives 0.25*30000 = 7500, and half of all draws land below that
    // index.
    double u = unit(), p = u;
    for (int i = 1; i < static_cast<int>(power); ++i) p *= u;
    return std::min(n - 1, static_cast<long>(p * static_cast<double>(n)));
  }
};

struct Place {
  const char* city;
  const char* state;
  const char* zip;
};
inline constexpr Place kPlaces[] = {
    {"CLEVELAND", "OH", "44103"},  {"COLUMBUS", "OH", "43222"},     {"TOLEDO", "OH", "43604"},
    {"AKRON", "OH", "44308"},      {"DAYTON", "OH", "45402"},       {"CINCINNATI", "OH", "45202"},
    {"DETROIT", "MI", "48216"},    {"GRAND RAPIDS", "MI", "49503"}, {"LANSING", "MI", "48906"},
    {"FLINT", "MI", "48502"},      {"INDIANAPOLIS", "IN", "46204"}, {"FORT WAYNE", "IN", "46802"},
    {"SOUTH BEND", "IN", "46601"}, {"PITTSBURGH", "PA", "15222"},   {"ERIE", "PA", "16501"},
    {"HARRISBURG", "PA", "17101"}, {"CHICAGO", "IL", "60607"},      {"PEORIA", "IL", "61602"},
    {"LOUISVILLE", "KY", "40202"}, {"LEXINGTON", "KY", "40507"},    {"BUFFALO", "NY", "14203"},
    {"ROCHESTER", "NY", "14604"},  {"MILWAUKEE", "WI", "53202"},    {"MADISON", "WI", "53703"},
    {"CHARLESTON", "WV", "25301"}, {"WHEELING", "WV", "26003"},     {"ANN ARBOR", "MI", "48104"},
    {"CANTON", "OH", "44702"},     {"YOUNGSTOWN", "OH", "44503"},   {"EVANSVILLE", "IN", "47708"}};
inline constexpr const char* kFirst[] = {
    "ACME",      "ALLIED",    "AMERICAN",    "ATLAS",     "BAYVIEW",     "BLUE RIDGE", "BUCKEYE",
    "CAPITAL",   "CARDINAL",  "CENTRAL",     "COASTAL",   "CONTINENTAL", "CROWN",      "DELTA",
    "DIAMOND",   "EAGLE",     "EASTERN",     "EMPIRE",    "EVERGREEN",   "FIRST",      "FRONTIER",
    "GENERAL",   "GOLDEN",    "GREAT LAKES", "HARBOR",    "HERITAGE",    "HIGHLAND",   "HOOSIER",
    "KEYSTONE",  "LAKESHORE", "LIBERTY",     "MAPLE",     "MERIDIAN",    "MIDWEST",    "MOTOR CITY",
    "NATIONAL",  "NORTHERN",  "OHIO VALLEY", "PACIFIC",   "PARAMOUNT",   "PIONEER",    "PRAIRIE",
    "PREMIER",   "QUALITY",   "RELIABLE",    "RIVERSIDE", "SUMMIT",      "SUPERIOR",   "THREE RIVERS",
    "TRI STATE", "UNITED",    "UNIVERSAL",   "VALLEY",    "VICTORY",     "WESTERN",    "WOLVERINE",
    "YANKEE",    "ZENITH",    "J SMITH",     "R JOHNSON"};
inline constexpr const char* kSecond[] = {
    "STEEL",      "PAPER",     "FOODS",           "HARDWARE",   "PLASTICS", "TOOL",     "FURNITURE",
    "AUTO PARTS", "CHEMICAL",  "ELECTRIC",        "PACKAGING",  "LUMBER",   "MACHINE",  "GLASS",
    "TEXTILE",    "SUPPLY",    "DISTRIBUTION",    "BEVERAGE",   "RUBBER",   "FASTENER", "PIPE",
    "APPLIANCE",  "MEDICAL",   "OFFICE PRODUCTS", "PET SUPPLY", "GROCERS",  "CANDY",    "BOLT",
    "WIRE",       "CONTAINER", "POLYMER",         "FOUNDRY",    "BRASS",    "LIGHTING", "FLOORING",
    "TILE",       "PAINT",     "BEARING",         "FILTER",     "SPRING"};
inline constexpr const char* kSuffix[] = {"INC", "CO", "CORP", "LLC", "WAREHOUSE", "DC", "MFG", "COMPANY"};
inline constexpr const char* kTerminals[] = {"CLE", "COL", "DET", "IND", "PIT", "TOL",
                                             "CIN", "DAY", "FTW", "AKR", "LAN", "GRR"};
inline constexpr const char* kGoods[] = {"MACHINE PARTS", "PAPER PRODUCTS", "STEEL COILS",    "FURNITURE",
                                         "PLASTIC RESIN", "CANNED GOODS",   "AUTO PARTS",     "HARDWARE",
                                         "PAINT",         "FILTERS",        "LIGHT FIXTURES", "BOXES"};
inline constexpr const char* kClasses[] = {"50", "55",   "60",  "65",  "70", "77.5",
                                           "85", "92.5", "100", "125", "150"};
inline constexpr const char* kNotes[] = {"CALL BEFORE DELIVERY", "LIFTGATE REQUIRED", "DOCK HOURS 7-3",
                                         "INSIDE DELIVERY", "APPOINTMENT REQUIRED"};

// Element count of a static table, returned as long because below() takes a long.
template <class T, size_t N>
constexpr long countOf(const T (&)[N]) {
  return static_cast<long>(N);
}

struct Party {
  std::string ref, name, add1;
  // Points into kPlaces, which lives for the whole program.
  const Place* place;
};

// Makes n parties whose ref is kind plus the zero-padded index, so kind 'S' with i=42 gives
// S00042. Name, street number (100 to 9899) and place all come from r, so the order of the calls
// in generate() fixes every party.
inline std::vector<Party> parties(Rng& r, long n, char kind) {
  std::vector<Party> out;
  out.reserve(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    Party p;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%c%05ld", kind, i);
    p.ref = buf;
    std::snprintf(buf, sizeof buf, "%s %s %s", kFirst[r.below(countOf(kFirst))],
                  kSecond[r.below(countOf(kSecond))], kSuffix[r.below(countOf(kSuffix))]);
    p.name = buf;
    std::snprintf(buf, sizeof buf, "%ld %s AVE", 100 + r.below(9800), kFirst[r.below(countOf(kFirst))]);
    p.add1 = buf;
    p.place = &kPlaces[r.below(countOf(kPlaces))];
    out.push_back(std::move(p));
  }
  return out;
}

// Working days from Monday 01/02/2023, three years' worth.
inline std::vector<std::string> workingDays() {
  // Walks the calendar one day at a time from 2023-01-02 until the year reaches 2026, keeping
  // Monday to Friday as YYYY-MM-DD strings; holidays are not skipped.
  std::vector<std::string> out;
  int y = 2023, m = 1, d = 2, dow = 0;  // 0 Monday
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  while (y < 2026) {
    if (dow < 5) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
      out.push_back(buf);
    }
    // dow counts 0..6 from the Monday start, so 5 and 6 are the weekend.
    dow = (dow + 1) % 7;
    // February gets 29 days in years divisible by four, which covers 2024 within this range.
    int ml = len[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    if (++d > ml) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return out;
}

// Returns the day k working days after days[i], clamped to the last day, so near the end of the
// list a later date lands on the final day.
inline std::string addDays(const std::vector<std::string>& days, size_t i, long k) {
  size_t j = std::min(days.size() - 1, i + static_cast<size_t>(k));
  return days[j];
}

// Rows of one table, many to a statement, so that a million go in within minutes on a server.
class Inserter {
 public:
  // Buffers rows for one table and sends them as multi-row INSERTs of perStatement rows each.
  // Callers must call flush() once after the last add() to send the remainder.
  Inserter(q32::Database& db, std::string table, std::vector<std::string> cols, size_t perStatement)
      : db_(db), table_(std::move(table)), cols_(std::move(cols)), per_(perStatement) {}

  // Row values must come in the column order given to the constructor. The increment triggers a
  // flush exactly when the per_-th row arrives: with per_ 40, the 40th add() sends one statement
  // of 40 rows.
  bool add(std::vector<q32::Value> row, q32::Failure& f) {
    for (auto& v : row) values_.push_back(std::move(v));
    return ++rows_ < per_ || flush(f);
  }
  bool flush(q32::Failure& f) {
    if (rows_ == 0) return true;
    // Full statements are made once; the short one only ends the set.
    std::unique_ptr<q32::Statement>& st = rows_ == per_ ? full_ : part_;
    // part_ is prepared afresh on every use because its row count varies, while full_ is prepared
    // once and reused for every full batch.
    if (!st || st.get() == part_.get()) st = db_.prepare(text(rows_), f);
    if (!st) return false;
    bool ok = st->execute(values_, f);
    // The buffer is emptied even when execution failed, so the next add() starts a clean batch.
    values_.clear();
    rows_ = 0;
    return ok;
  }

 private:
  // With two columns and rows=2 this builds INSERT INTO table (a,b) VALUES (?,?),(?,?). The values
  // vector must supply rows times columns parameters, for example 40 x 41 = 1640 for the bills.
  std::string text(size_t rows) const {
    std::string one = "(";
    for (size_t i = 0; i < cols_.size(); ++i) one += i ? ",?" : "?";
    one += ")";
    std::string s = "INSERT INTO " + table_ + " (";
    for (size_t i = 0; i < cols_.size(); ++i) s += (i ? "," : "") + cols_[i];
    s += ") VALUES ";
    for (size_t i = 0; i < rows; ++i) s += (i ? "," : "") + one;
    return s;
  }

  q32::Database& db_;
  std::string table_;
  std::vector<std::string> cols_;
  size_t per_;
  std::vector<q32::Value> values_;
  size_t rows_ = 0;
  std::unique_ptr<q32::Statement> full_, part_;
};

// Two decimals: for example, 20.5 becomes 20.50.
inline std::string money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The pro number of bill i (0 first): they rise with the pickup date, as a carrier hands them out.
inline std::string proNumber(long i) {
  // Bill 0 is 1000001 and bill 41 is 1000042. While the bill count stays below 8,999,999 every
  // number has seven digits, so text order matches numeric order.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%07ld", 1000001 + i);
  return buf;
}

// Prepares with the third argument set and runs the statement once without parameters; returns
// false, with the reason in f, if either step fails.
inline bool runNative(q32::Database& db, const std::string& sql, q32::Failure& f) {
  auto st = db.prepare(sql, f, true);
  return st && st->execute({}, f);
}

// Fills the four bill tables inside one transaction from a fixed seed. Every random draw comes
// from r in a fixed order (braced lists evaluate left to right), so adding, removing or reordering
// a draw changes every later bill and calls for a new kVersion.
inline bool generate(q32::Database& db, std::string& error) {
  q32::Failure f;
  const long n = billCount();
  // Consignees, shippers and customers are drawn in this order before any bill, so both engines
  // get the same parties.
  Rng r{20261213};
  const auto consignees = parties(r, 30000, 'S');
  const auto shippers = parties(r, 5000, 'C');
  const auto customers = parties(r, 2000, 'C');
  const auto days = workingDays();

  // Room for the indexes being filled, on this connection only: searches measure a fresh one.
  if (db.engine() == q32::Engine::SQLite && !runNative(db, "PRAGMA cache_size=-2000000", f))
    return error = f.text(), false;
  // The bills go in without the tables' indexes, which are then built whole: far quicker than
  // keeping a score of indexes up to date row by row.
  std::vector<std::pair<std::string, std::string>> indexes;  // name, definition
  {
    // PostgreSQL's catalog holds the table names in lower case. SQLite's sql IS NOT NULL leaves
    // out the automatic indexes of key and unique constraints, which cannot be dropped.
    const bool pg = db.engine() == q32::Engine::PostgreSQL;
    auto st =
        db.prepare(pg ? "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() AND "
                        "tablename IN ('vxrltl81','vxrltl82','vxrltl83','vxrtrpo')"
                      : "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                        "tbl_name IN ('VXRLTL81','VXRLTL82','VXRLTL83','VXRTRPO')",
                   f, true);
    if (!st || !st->execute({}, f)) return error = f.text(), false;
    while (st->next()) indexes.emplace_back(st->text(0), st->text(1));
  }
  // Dropped before the transaction opens; the same definitions are run again once the last row is
  // in.
  for (const auto& ix : indexes)
    if (!runNative(db, "DROP INDEX " + ix.first, f)) return error = f.text(), false;
  q32::Transaction tx(db);
  if (!tx.ok()) return error = tx.failure().text(), false;
  db.setStatementFences(false);  // any failure abandons the whole set
  Inserter bills(db, "VXRLTL81",
                 {"BILLNUMBER", "RECNO",     "PICKUPDATE", "ENTRYDATE", "ENTRYTIME", "DELDATE",   "DELTIME",
                  "DRIVER",     "CONSIGNEE", "CONNAME",    "CONADD1",   "CONCITY",   "CONSTATE",  "CONZIP",
                  "CONSRCH",    "SHIPPER",   "SHIPNAME",   "SHIPADD1",  "SHIPCITY",  "SHIPSTATE", "SHIPZIP",
                  "SHIPSRCH",   "SHIPNUM",   "CLPRONUM",   "TRAILER1",  "MANIFEST",  "ORGTERM",   "DESTTERM",
                  "BILLTO",     "BILLNAME",  "BILLTYPE",   "BILLAMT",   "INVAMT",    "ARREADY",   "ARPOSTED",
                  "APREADY",    "APPOSTED",  "EDI210SENT", "PUSTATUS",  "DELSTATUS", "ESTDELSTAT"},
                 40);
  Inserter lines(
      db, "VXRLTL82",
      {"BILLNUMBER", "PIECES", "HM", "DESCRIPT", "CLASS", "WEIGHT", "CWT", "TOTAL", "UNITTYPE", "RECNO"},
      200);
  Inserter comments(db, "VXRLTL83", {"LINK", "COMMENTS", "RECNO"}, 200);
  Inserter pos(db, "VXRTRPO",
               {"SOURCEREF", "CUSTREF", "CUSTNAME", "SOURCE", "SOURCERCNO", "PUDATE", "ORIGCITY", "DESTCITY",
                "PONUMBER", "RECNO", "STOPNUM"},
               200);
  long lineNo = 0, commentNo = 0, poNo = 0;
  const size_t lastDay = days.size() - 1;
  // Bill i falls on working day i*D/n for D working days, so pickup dates and pro numbers rise
  // together and each day gets about n/D bills; bills on the last ten days count as recent.
  for (long i = 0; i < n; ++i) {
    const size_t day = static_cast<size_t>(static_cast<double>(i) * static_cast<double>(days.size()) /
                                           static_cast<double>(n));
    // Recent bills are left undelivered: no delivery date or time, status flags 0, and DELSTATUS 1
    // instead of 3.
    const bool recent = lastDay - day < 10;
    // Indexes are skewed toward 0, with power 2 for consignees and shippers and power 3 for
    // customers, so a few customers bill much of the file.
    const Party& con = consignees[static_cast<size_t>(r.skewed(30000, 2))];
    const Party& ship = shippers[static_cast<size_t>(r.skewed(5000, 2))];
    const Party& cust = customers[static_cast<size_t>(r.skewed(2000, 3))];
    const std::string pro = proNumber(i), pu = days[day];
    const double u = r.unit();
    // Bill type is 0 below 0.6, 2 below 0.85, 3 below 0.95 and 1 otherwise, giving 60, 25, 10 and
    // 5 percent.
    const int type = u < 0.6 ? 0 : u < 0.85 ? 2 : u < 0.95 ? 3 : 1;
    const int terminal = static_cast<int>(r.below(countOf(kTerminals)));
    char buf[4][32];
    // Builds a time HHMM with hour 07 to 16, a shipper number B plus seven digits, a trailer T0000
    // to T0899, and a manifest of M, the five-digit day index and the two-digit terminal (day 37
    // at terminal 4 gives M0003704).
    std::snprintf(buf[0], sizeof buf[0], "%02ld%02ld", 7 + r.below(10), r.below(60));
    std::snprintf(buf[1], sizeof buf[1], "B%07ld", r.below(10000000));
    std::snprintf(buf[2], sizeof buf[2], "T%04ld", r.below(900));
    std::snprintf(buf[3], sizeof buf[3], "M%05zu%02d", day, terminal);
    // About 8 percent of bills get a nine-digit CLPRONUM; the rest leave it empty.
    const bool interline = r.unit() < 0.08;
    char clpro[16] = "", driver[8];
    if (interline) std::snprintf(clpro, sizeof clpro, "%09ld", r.below(1000000000));
    std::snprintf(driver, sizeof driver, "D%03ld", r.below(400));
    double total = 0;
    // One or two freight lines, each with weight 100 to 4999 and CWT 8.00 to 47.99; amount is
    // weight*cwt/100, so 1000 and 20.00 give 200.00.
    const int freightLines = 1 + static_cast<int>(r.below(2));
    for (int k = 0; k < freightLines; ++k) {
      long weight = 100 + r.below(4900);
      double cwt = 8 + static_cast<double>(r.below(4000)) / 100.0;
      double amount = static_cast<double>(weight) * cwt / 100.0;
      total += amount;
      if (!lines.add({pro, std::to_string(1 + r.below(20)), "", kGoods[r.below(countOf(kGoods))],
                      kClasses[r.below(countOf(kClasses))], std::to_string(weight), money(cwt), money(amount),
                      "", static_cast<long long>(++lineNo)},
                     f))
        return error = f.text(), false;
    }
    // A closing Invoice Total line carries the freight line count in PIECES and the sum, which is
    // also used as the bill's BILLAMT and INVAMT.
    if (!lines.add({pro, std::to_string(freightLines), "", "Invoice Total", "", "", "", money(total), "",
                    static_cast<long long>(++lineNo)},
                   f))
      return error = f.text(), false;
    // About one bill in five gets one or two notes.
    if (r.unit() < 0.2) {
      for (long k = 0, c = 1 + r.below(2); k < c; ++k)
        if (!comments.add({pro, kNotes[r.below(countOf(kNotes))], static_cast<long long>(++commentNo)}, f))
          return error = f.text(), false;
    }
    // About two bills in five get a PO row, whose SOURCERCNO i+1 equals the bill's RECNO.
    if (r.unit() < 0.4) {
      char po[16];
      std::snprintf(po, sizeof po, "PO%07ld", r.below(10000000));
      if (!pos.add({pro, cust.ref, cust.name, "F", std::to_string(i + 1), q32::Value::date(pu),
                    ship.place->city, con.place->city, po, static_cast<long long>(++poNo), ""},
                   f))
        return error = f.text(), false;
    }
    // Drawn before the bill's list below, so its r.below() call comes ahead of the draws inside
    // that list.
    q32::Value delDate = recent ? q32::Value() : q32::Value::date(addDays(days, day, 1 + r.below(3)));
    if (!bills.add({pro,
                    static_cast<long long>(i + 1),
                    q32::Value::date(pu),
                    q32::Value::date(addDays(days, day, r.below(2))),
                    buf[0],
                    delDate,
                    recent ? "" : buf[0],
                    driver,
                    con.ref,
                    con.name,
                    con.add1,
                    con.place->city,
                    con.place->state,
                    con.place->zip,
                    "S",
                    ship.ref,
                    ship.name,
                    ship.add1,
                    ship.place->city,
                    ship.place->state,
                    ship.place->zip,
                    "C",
                    buf[1],
                    clpro,
                    buf[2],
                    buf[3],
                    kTerminals[terminal],
                    kTerminals[r.below(countOf(kTerminals))],
                    cust.ref,
                    cust.name,
                    std::to_string(type),
                    money(total),
                    money(total),
                    "1",
                    recent ? "0" : "1",
                    recent ? "0" : "1",
                    recent ? "0" : "1",
                    recent ? "0" : "1",
                    "3",
                    recent ? "1" : "3",
                    "0"},
                   f))
      return error = f.text(), false;
  }
  // Sends the partial batch left in each inserter.
  for (Inserter* ins : {&bills, &lines, &comments, &pos})
    if (!ins->flush(f)) return error = f.text(), false;
  // Numbers handed out from here on follow the generated rows.
  for (auto [counter, last] : {std::pair<const char*, long>{"VXRLTL81", n},
                               {"VXRLTL82", lineNo},
                               {"VXRLTL83", commentNo},
                               {"VXRTRPO", poNo}})
    if (db.reserveNumbers(counter, last, f) < 0) return error = f.text(), false;
  // Rebuilds each dropped index from its stored definition over the full tables, still inside the
  // transaction.
  for (const auto& ix : indexes)
    if (!runNative(db, ix.second, f)) return error = f.text(), false;
  // The completion mark is written in the same transaction as the data, so complete() sees it only
  // when the whole set committed.
  if (!db.run("CREATE TABLE LTLBENCHSET (NAME CHAR(40), RECNO NUMERIC(10))", f) ||
      !db.run(q32::Sql("INSERT INTO LTLBENCHSET (NAME, RECNO) VALUES (?, 1)").bind(setName()), f))
    return error = f.text(), false;
  // Turned back on before commit. An early return leaves fences off, but make() then discards this
  // connection.
  db.setStatementFences(true);
  if (!tx.commit()) return error = tx.failure().text(), false;
  return true;
}

// A missing table, an empty table or a failed query all read as incomplete. The prefix test
// tolerates any padding the CHAR(40) column adds.
inline bool complete(q32::Database& db) {
  q32::Failure f;
  auto st = db.prepare("SELECT NAME FROM LTLBENCHSET", f);
  if (!st || !st->execute({}, f) || !st->next()) return false;
  return std::string(st->text(0)).rfind(setName(), 0) == 0;
}

// Swaps the last path segment and keeps any query: a url ending in /ltl?a=1 with name s ends in
// /s?a=1. With no slash, slash+1 wraps to 0 and the name replaces everything before the query.
inline std::string withDatabase(const std::string& url, const std::string& name) {
  size_t q = url.find('?');
  size_t slash = url.rfind('/', q == std::string::npos ? std::string::npos : q);
  return url.substr(0, slash + 1) + name + (q == std::string::npos ? "" : url.substr(q));
}

// A bill file that is opened or made on construction; on failure db is null and error is set.
struct BillSet {
  std::shared_ptr<q32::Database> db;
  std::string error;
  std::string url;          // of the set's own database
  double madeSeconds = -1;  // time to make it, when this run made it

  explicit BillSet(bool pg) {
    q32::Failure f;
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      // The set lives in its own database on the same server.
      url = withDatabase(base, setName());
      db = q32::Database::open(url, &f);
      // An incomplete set, or one whose schema update fails, is closed first, which also frees it
      // to be dropped, since PostgreSQL refuses to drop a database that has open connections.
      if (db && !installed(*db)) db.reset();
      if (!db) {
        auto admin = q32::Database::open(base, &f);
        if (!admin) {
          fail(f);
          return;
        }
        // A failed drop is ignored; only a failed create stops construction.
        runNative(*admin, "DROP DATABASE IF EXISTS " + setName(), f);
        if (!runNative(*admin, "CREATE DATABASE " + setName(), f)) {
          fail(f);
          return;
        }
        if (!make()) return;
      }
    } else {
      const char* dir = std::getenv("LTL_BENCH_DATA");
      // Without LTL_BENCH_DATA the file goes in the system temporary folder; if the folder cannot
      // be made, that shows up as a failure to open.
      fs::path folder = dir && *dir ? fs::path(dir) : fs::temp_directory_path() / "ltl-bench-data";
      std::error_code ec;
      fs::create_directories(folder, ec);
      fs::path file = folder / (std::string("bills-") + kVersion + "-" + std::to_string(billCount()) + ".db");
      url = "sqlite:" + file.string();
      if (fs::exists(file)) {
        db = q32::Database::open(url, &f);
        if (db && !installed(*db)) db.reset();
      }
      if (!db) {
        // The database file and its -wal and -shm files are removed together, so no journal from
        // an old or half-made set is applied to the new one.
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file.string() + ext, ec);
        if (!make()) return;
      }
    }
  }

 private:
  void fail(const q32::Failure& f) {
    error = f.text();
    db.reset();
  }
  // A complete set still receives any newer schema files; a failure leaves its message in error
  // and makes the set count as not installed.
  bool installed(q32::Database& d) {
    if (!complete(d)) return false;
    auto r = q32::installSchema(d, LTL_SOURCE_DIR "/schema");
    if (!r.ok) error = r.message();
    return r.ok;
  }
  // Opens url fresh, installs the schema, then generates and times the run. On success it closes
  // the generating connection and opens a new one, so the enlarged SQLite cache from generate()
  // does not carry into measurements.
  bool make() {
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) return fail(f), false;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), db.reset(), false;
    std::fprintf(stderr, "making %ld bills in %s ...\n", billCount(), q32::redactedUrl(url).c_str());
    auto t0 = std::chrono::steady_clock::now();
    if (!generate(*db, error)) return db.reset(), false;
    // Planner statistics as a site's server keeps them up to date on its own.
    if (db->engine() == q32::Engine::PostgreSQL) runNative(*db, "VACUUM ANALYZE", f);
    madeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "made in %.0f s\n", madeSeconds);
    db.reset();
    db = q32::Database::open(url, &f);
    if (!db) return fail(f), false;
    return true;
  }
};

// Function-local statics: each engine's set is opened or made once, on first call, and shared by
// every benchmark in the process.
inline BillSet& bills(bool pg) {
  if (pg) {
    static BillSet postgres(true);
    return postgres;
  }
  static BillSet sqlite(false);
  return sqlite;
}

}  // namespace benchdata
