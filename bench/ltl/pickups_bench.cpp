// The dispatch list "View Pick Ups" over 2,000 open pickups of 3 lines each, against one raw
// query returning the same rows; and end of day moving 10,000 picked-up pickups into history,
// pickups per second. PostgreSQL (with LTL_BENCH_PG_URL) and SQLite side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ltl/pickups/pickup_record.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;

// Open pickups for the list benchmarks; at 3 lines each the list must return 6,000 rows.
constexpr int kOpenPickups = 2000;
constexpr int kLinesEach = 3;
// Picked-up pickups that each EndOfDay iteration seeds, one line each, and moves to history.
constexpr int kEndOfDayPickups = 10000;

// A fresh database with the schema: a SQLite file, or a schema of its own on PostgreSQL.
struct BenchDatabase {
  // Unlike the other benchmark databases, failure here shows as a null db; callers test d.db and
  // read error.
  std::string url, error, dropSchema, baseUrl;
  fs::path sqliteDir;
  std::shared_ptr<q32::Database> db;

  explicit BenchDatabase(bool pg, const std::string& name) {
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      baseUrl = base;
      q32::Failure f;
      auto admin = q32::Database::open(baseUrl, &f);
      // The name separates the shared list schema from each EndOfDay schema, and the pid separates
      // concurrent runs.
      std::string schema = name + "_" + std::to_string(getpid());
      if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) {
        error = f.text();
        return;
      }
      dropSchema = schema;
      url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
            schema + "%2Cpublic";
    } else {
      char dir[] = "/tmp/pickupbench-XXXXXX";
      if (!mkdtemp(dir)) {
        error = "no temporary folder";
        return;
      }
      sqliteDir = dir;
      url = "sqlite:" + (sqliteDir / "pickups.db").string();
    }
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) {
      error = f.text();
      return;
    }
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    // A schema that fails to install leaves no open database, so callers skip on d.db alone.
    if (!r.ok) error = r.message(), db.reset();
  }
  ~BenchDatabase() {
    db.reset();
    std::error_code ec;
    if (!sqliteDir.empty()) fs::remove_all(sqliteDir, ec);
    if (!dropSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(baseUrl, &f))
        admin->run("DROP SCHEMA " + dropSchema + " CASCADE", f);
    }
  }
};

// Pickups RECNO from..from+count-1, each with `lines` lines; picked up when asked.
bool fill(q32::Database& db, int from, int count, int lines, bool pickedUp, std::string& error) {
  // One transaction covers all pickups, lines and zip routes of a single call.
  q32::Failure f;
  q32::Transaction tx(db);
  for (int i = from; i < from + count; ++i) {
    // ZIP cycles over 44000 to 44199, the same 200 values seeded in VXRLTL98, so each pickup's zip
    // has a route row.
    const std::string zip = std::to_string(44000 + i % 200);
    if (!db.run(
            q32::Sql(
                "INSERT INTO VXRLTL1 (PUDATE,SHIPREF,NAME,TERMS,ZIP,CITY,WEIGHT,PALLETS,SHIPHOURS,READYAT,"
                "TIME2,COMMENT,DATE3,RECNO) VALUES (?,?,?,?,?,?,'1000','3','8-4','noon','10:00','N',?,?)")
                .bind(q32::Value::date("03/04/2024"))
                .bind("S" + std::to_string(i % 50))
                .bind("Shipper " + std::to_string(i))
                .bind(i % 2 ? "CLE" : "DAY")
                .bind(zip)
                .bind("Cleveland")
                .bind(pickedUp ? q32::Value::date("03/04/2024") : q32::Value())
                .bind(i),
            f))
      return error = f.text(), false;
    // PICKUPNUM and RECNO are i * 10 + l, unique while lines is at most 10. LINK is the pickup's
    // RECNO as text, which the raw query matches with CAST.
    for (int l = 0; l < lines; ++l)
      if (!db.run(q32::Sql("INSERT INTO VXRLTL2 (NAME,CITY,TERMINAL,WEIGHT,PALLETS,PICKUPNUM,LINK,RECNO) "
                           "VALUES (?,'Dayton',?,'300','1',?,?,?)")
                      .bind("Consignee " + std::to_string(l))
                      .bind(l % 2 ? "CLE" : "DAY")
                      .bind(std::to_string(i * 10 + l))
                      .bind(std::to_string(i))
                      .bind(i * 10 + l),
                  f))
        return error = f.text(), false;
  }
  // The zip routes are inserted only on a call starting at RECNO 1, so filling a second range
  // would not insert them twice.
  for (int z = 0; z < 200 && from == 1; ++z)
    if (!db.run(q32::Sql("INSERT INTO VXRLTL98 (ZIPCODE,ROUTE,RECNO) VALUES (?,?,?)")
                    .bind(std::to_string(44000 + z))
                    .bind("R" + std::to_string(z % 7))
                    .bind(z + 1),
                f))
      return error = f.text(), false;
  if (!tx.commit()) return error = tx.failure().text(), false;
  return true;
}

// Both statics are built on the first call, so the PostgreSQL one is attempted even for a SQLite
// run and simply holds an error when LTL_BENCH_PG_URL is unset.
BenchDatabase& listDatabase(bool pg) {
  static BenchDatabase sqlite(false, "list"), postgres(true, "pickuplist");
  BenchDatabase& d = pg ? postgres : sqlite;
  // Indexed by pg as 0 or 1, so each database is filled once. A failed fill resets db, so every
  // later caller skips with the stored error.
  static bool filled[2] = {false, false};
  if (d.db && !filled[pg]) {
    filled[pg] = true;
    if (!fill(*d.db, 1, kOpenPickups, kLinesEach, false, d.error)) d.db.reset();
  }
  return d;
}

void ViewPickUpsList(benchmark::State& state) {
  // Argument 1 selects PostgreSQL, 0 selects SQLite.
  BenchDatabase& d = listDatabase(state.range(0) == 1);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  size_t rows = 0;
  for (auto _ : state) {
    ltl::pickups::PickupList list;
    q32::Failure f;
    if (!ltl::pickups::ListPickups(*d.db, {}, false, list, f)) return state.SkipWithError(f.text().c_str());
    rows = list.rows.size();
    benchmark::DoNotOptimize(list);
  }
  // One list row is expected for each pickup line, 2,000 × 3 = 6,000.
  if (rows != kOpenPickups * kLinesEach) state.SkipWithError("wrong number of rows");
  state.counters["rows"] = static_cast<double>(rows);
}

// The same rows from one statement joining pickups, lines and routes.
void ViewPickUpsRawQuery(benchmark::State& state) {
  BenchDatabase& d = listDatabase(state.range(0) == 1);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  // Pickups joined to their lines, with the route taken from the zip when one exists, ordered by
  // pickup date, pickup and line.
  const std::string sql =
      "SELECT "
      "P.NAME,P.TERMS,P.SHIPHOURS,P.RECNO,P.PALLETS,P.WEIGHT,P.READYAT,P.COMMENT,P.TIME2,P.ADDRESS,P.CITY,"
      "P.PHONE,P.CONTACT,P.DRIVER,Z.ROUTE,L.NAME,L.CITY,L.TERMINAL,L.CARRIER,L.WEIGHT,L.PALLETS "
      "FROM VXRLTL1 P JOIN VXRLTL2 L ON L.LINK = CAST(P.RECNO AS TEXT) LEFT JOIN VXRLTL98 Z ON Z.ZIPCODE = "
      "P.ZIP "
      "ORDER BY P.PUDATE,P.RECNO,L.RECNO";
  size_t rows = 0;
  for (auto _ : state) {
    q32::Failure f;
    auto st = d.db->prepare(sql, f, true);
    if (!st || !st->execute({}, f)) return state.SkipWithError(f.text().c_str());
    rows = 0;
    std::string cells;
    while (st->next()) {
      ++rows;
      // Every cell of every row is copied out, so the raw read does the same per-cell work a list
      // would need to build its rows.
      for (int c = 0; c < st->columnCount(); ++c) cells.assign(st->text(c));
    }
    benchmark::DoNotOptimize(cells);
  }
  if (rows != kOpenPickups * kLinesEach) state.SkipWithError("wrong number of rows");
  state.counters["rows"] = static_cast<double>(rows);
}

// Each iteration builds and fills a fresh database with the clock paused, so only the moves are
// measured.
void EndOfDay(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BenchDatabase d(state.range(0) == 1, "endofday");
    if (!d.db || !fill(*d.db, 1, kEndOfDayPickups, 1, true, d.error))
      return state.SkipWithError(d.error.c_str());
    q32::Failure f;
    auto recnos = ltl::pickups::EndOfDayPickups(*d.db, *q32::Date::make(2024, 3, 5), f);
    // A Date of 2024-03-05 must select all 10,000 pickups picked up on 03/04/2024; any other count
    // ends the benchmark.
    if (!recnos || recnos->size() != kEndOfDayPickups) return state.SkipWithError("wrong pickups");
    state.ResumeTiming();
    for (long long r : *recnos)
      if (!ltl::pickups::MovePickupToHistory(*d.db, r, f)) return state.SkipWithError(f.text().c_str());
    state.PauseTiming();
    // Closing the connection is kept out of the measured time.
    d.db.reset();
    state.ResumeTiming();
  }
  // Reported as items, so the output shows pickups per second.
  state.SetItemsProcessed(state.iterations() * kEndOfDayPickups);
}

}  // namespace

// Arg 0 and Arg 1 run each benchmark on SQLite and on PostgreSQL.
BENCHMARK(ViewPickUpsList)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);
BENCHMARK(ViewPickUpsRawQuery)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);
// Wall time: each pickup commits on its own, and waiting for the disk is what a site waits for.
BENCHMARK(EndOfDay)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
