// Manifest Search over 100,000 manifests (three pros each) against its raw query, for a pro number
// and for a date range with a driver; and the delivery update of a 150-line manifest (the date
// check, the bill's statements in one transaction per bill, then the lines written back).
// PostgreSQL (with LTL_BENCH_PG_URL, durable as a site runs it) and SQLite side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ltl/manifests/manifest_service.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;
using namespace ltl::manifests;

// Manifests seeded for the search benchmarks; together with the lines this is the bulk of the
// one-time setup for each engine.
constexpr int kManifests = 100000;
// Line i belongs to manifest i / 3 + 1, so manifest 1 holds pros 1000000 to 1000002.
constexpr int kLinesEach = 3;
// Bills 900000 to 900149 are seeded for the delivery manifest, one for each Line built in
// deliveryUpdate.
constexpr int kDeliveryLines = 150;
// Rows per multi-row INSERT: 100,000 manifests take 200 statements, 300,000 lines take 600, and
// 150 bills take one.
constexpr int kBatch = 500;

// A calendar of twelve 28-day months (336 days) repeated over four years, 2020 to 2023. For i =
// 41152: day 832, year 2020 + 2, month 160 / 28 + 1 = 6, day of month 832 % 28 + 1 = 21, giving
// "06/21/2022". The 29th to 31st never occur.
std::string dateOf(int i) {
  // Manifests spread over about four years.
  int day = i % 1344;
  int year = 2020 + day / 336, month = day % 336 / 28 + 1, dom = day % 28 + 1;
  // "MM/DD/YYYY" plus its terminator is 11 bytes, well inside 16.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month, dom, year);
  return buf;
}

// Inserts rows in batches of multi-row statements with bound values.
bool insertRows(q32::Database& db, const std::string& head, int columns, int count,
                const std::function<void(int, q32::Sql&)>& bindRow, std::string& error) {
  // One row's placeholder group; for 3 columns it is "(?,?,?)".
  std::string one = "(?";
  for (int c = 1; c < columns; ++c) one += ",?";
  one += ")";
  for (int start = 0; start < count; start += kBatch) {
    // The last batch holds whatever remains, so 150 rows are one statement of 150 groups.
    const int n = std::min(kBatch, count - start);
    std::string text = head + " VALUES ";
    for (int k = 0; k < n; ++k) text += (k ? "," : "") + one;
    q32::Sql sql(text);
    // Rows are bound in placeholder order, each given its overall index start + k, so bindRow
    // numbers rows the same way whatever the batch size.
    for (int k = 0; k < n; ++k) bindRow(start + k, sql);
    q32::Failure f;
    // Stops at the first failing batch. Earlier batches have already run inside the caller's
    // transaction.
    if (!db.run(sql, f)) return error = f.text(), false;
  }
  return true;
}

// Built once for each engine by database() and shared by every search, raw and delivery benchmark
// of that engine. An empty url means setup failed.
struct ManifestDatabase {
  std::string url, error, dropSchema, baseUrl;
  fs::path sqliteDir;
  std::shared_ptr<q32::Database> db;

  bool prepare() {
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) return error = f.text(), false;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), false;
    // Manifests, lines, delivery bills and the partner row go in one transaction.
    q32::Transaction tx(*db);
    if (!insertRows(
            *db,
            "INSERT INTO VXRLTL50 "
            "(REFERENCE,ENTDATE,MNFSTTYPE,ORIGTERM,DESTTERM,TRACTOR,DRIVER,DRVROUTE,RECNO)",
            9, kManifests,
            [](int i, q32::Sql& s) {
              // REFERENCE is i + 1 as text, matching the lines' LINK. The type cycles D, L, C, and
              // the driver is D0 to D199, so driver D17 is every manifest with i % 200 == 17.
              s.bind(std::to_string(i + 1))
                  .bindDate(dateOf(i))
                  .bind(i % 3 == 0   ? "D"
                        : i % 3 == 1 ? "L"
                                     : "C")
                  .bind("CLE")
                  .bind("CMH")
                  .bind("T" + std::to_string(i % 150))
                  .bind("D" + std::to_string(i % 200))
                  .bind("R" + std::to_string(i % 40))
                  .bind(i + 1);
            },
            error))
      return false;
    if (!insertRows(
            *db, "INSERT INTO VXRLTL51 (PRONUM,LINK,WEIGHT,PIECES,FB,RECNO)", 6, kManifests * kLinesEach,
            [](int i, q32::Sql& s) {
              // PRONUM 1000000 + i and LINK i / 3 + 1, the REFERENCE of the owning manifest.
              s.bind(std::to_string(1000000 + i))
                  .bind(std::to_string(i / kLinesEach + 1))
                  .bind("500")
                  .bind("4")
                  .bind("1")
                  .bind(i + 1);
            },
            error))
      return false;
    // The bills of the delivery manifest, picked up the day before.
    if (!insertRows(
            *db, "INSERT INTO VXRLTL81 (BILLNUMBER,PICKUPDATE,BILLTO,BTYPE,CONNAME,CONCITY,INVAMT,RECNO)", 8,
            kDeliveryLines,
            [](int i, q32::Sql& s) {
              // BILLNUMBER 900000 + i matches the PRONUM that deliveryUpdate gives line i. BILLTO
              // is C2 for even i and C1 for odd i.
              s.bind(std::to_string(900000 + i))
                  .bindDate("03/01/2026")
                  .bind(i % 2 ? "C1" : "C2")
                  .bind("1")
                  .bind("CONSIGNEE " + std::to_string(i))
                  .bind("AKRON")
                  .bind("100.00")
                  .bind(i + 1);
            },
            error))
      return false;
    // Only C1 gets a VXREDI03 row, so only the odd-numbered delivery bills have one.
    if (!db->run(q32::Sql("INSERT INTO VXREDI03 (REFERENCE,EDI214,RECNO) VALUES ('C1','1',1)"), f))
      return error = f.text(), false;
    if (!tx.commit()) return error = tx.failure().text(), false;
    // Runs after the commit so the planner has statistics on the seeded tables; its result is not
    // checked.
    for (const char* t : {"VXRLTL50", "VXRLTL51", "VXRLTL81"}) db->run(std::string("ANALYZE ") + t, f);
    return true;
  }

  explicit ManifestDatabase(bool pg) {
    // Failure clears url so every benchmark using this database skips with error.
    if (pg ? !postgres() : !sqlite()) url.clear();
  }
  // Copying is removed because the destructor drops the schema and deletes the folder; two owners
  // would do it twice.
  ManifestDatabase(const ManifestDatabase&) = delete;
  ManifestDatabase& operator=(const ManifestDatabase&) = delete;

  bool sqlite() {
    char dir[] = "/tmp/manifestbench-XXXXXX";
    if (!mkdtemp(dir)) return error = "no temporary folder", false;
    sqliteDir = dir;
    url = "sqlite:" + (sqliteDir / "manifests.db").string();
    return prepare();
  }

  bool postgres() {
    const char* base = std::getenv("LTL_BENCH_PG_URL");
    if (!base || !*base) return error = "LTL_BENCH_PG_URL is not set", false;
    baseUrl = base;
    q32::Failure f;
    auto admin = q32::Database::open(baseUrl, &f);
    std::string schema = "manifestbench_" + std::to_string(getpid());
    if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) return error = f.text(), false;
    dropSchema = schema;
    url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
          schema + "%2Cpublic";
    return prepare();
  }

  ~ManifestDatabase() {
    // The connection is closed before the folder is removed or the schema dropped.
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

// Function-local statics are built on the first call for that engine, which does the full seeding,
// then reused and destroyed at exit.
ManifestDatabase& database(bool pg) {
  if (pg) {
    static ManifestDatabase postgres(true);
    return postgres;
  }
  static ManifestDatabase sqlite(false);
  return sqlite;
}

// 0 is a lookup by one pro number; any other value is a date range with a driver.
SearchCriteria criteria(int which) {
  SearchCriteria c;
  if (which == 0) {
    c.pro = std::to_string(1000000 + 123456);  // a pro of manifest 41153
  } else {
    // In dateOf's calendar March is days 56 to 83 of each year, and its days only run 1 to 28.
    c.dateFrom = "03/01/2022";
    c.dateTo = "03/30/2022";
    c.driver = "D17";
  }
  return c;
}

// found keeps the last iteration's row count; zero rows makes the whole benchmark an error rather
// than a fast empty search.
void search(benchmark::State& state, bool pg, int which) {
  ManifestDatabase& d = database(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  const SearchCriteria c = criteria(which);
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<SearchRow> rows;
    q32::Failure f;
    if (!searchManifests(*d.db, c, rows, f)) return state.SkipWithError(f.text().c_str());
    found = rows.size();
  }
  if (found == 0) return state.SkipWithError("the search found nothing");
  state.counters["manifests"] = static_cast<double>(found);
}

// The same statement read row by row, every row, nothing more.
void raw(benchmark::State& state, bool pg, int which) {
  ManifestDatabase& d = database(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  // Built once outside the loop from the same criteria, so raw and search run one statement.
  const q32::Sql sql = searchStatement(criteria(which), false);
  std::size_t read = 0;
  for (auto _ : state) {
    q32::Failure f;
    // The statement is prepared inside the loop, so each iteration pays for preparation as well as
    // the read.
    auto st = d.db->prepare(sql.text(), f);
    if (!st || !st->execute(sql.params(), f)) return state.SkipWithError(f.text().c_str());
    read = 0;
    while (st->next()) {
      // DoNotOptimize on the first column keeps each row's read from being dropped; read is reset
      // each iteration and keeps the last count.
      benchmark::DoNotOptimize(st->text(0));
      ++read;
    }
  }
  state.counters["rows"] = static_cast<double>(read);
}

// Manifest DEL150 is dated 03/02/2026, the day after the bills' PICKUPDATE. Every tenth line (i =
// 0, 10, ... 140, 15 in all) carries EXCEPTION "1".
void deliveryUpdate(benchmark::State& state, bool pg) {
  ManifestDatabase& d = database(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  Header m;
  m.REFERENCE = "DEL150";
  m.ENTDATE = "03/02/2026";
  m.DRIVER = "D1";
  m.MNFSTTYPE = "D";
  std::vector<Line> lines(kDeliveryLines);
  for (int i = 0; i < kDeliveryLines; ++i) {
    lines[i].PRONUM = std::to_string(900000 + i);
    lines[i].EXCEPTION = i % 10 == 0 ? "1" : "0";
  }
  for (auto _ : state) {
    // A fresh copy each iteration, so changes deliverManifest makes to the lines never carry into
    // the next run.
    std::vector<Line> work = lines;
    // The result of deliverManifest is not read; success is judged only by every line's FB being
    // "1" after writeLines.
    deliverManifest(*d.db, m, work, {});
    q32::Failure f;
    if (!writeLines(*d.db, m.REFERENCE, work, f)) return state.SkipWithError(f.text().c_str());
    for (const auto& l : work)
      if (l.FB != "1") return state.SkipWithError("a bill was not updated");
  }
  state.counters["bills"] = kDeliveryLines;
}

// SQLite cases are registered first, so the shared SQLite database is built before any PostgreSQL
// one is needed.
BENCHMARK_CAPTURE(search, Pro_SQLite, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, Pro_SQLite, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, DateDriver_SQLite, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, DateDriver_SQLite, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deliveryUpdate, Lines150_SQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, Pro_PostgreSQL, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, Pro_PostgreSQL, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, DateDriver_PostgreSQL, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, DateDriver_PostgreSQL, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deliveryUpdate, Lines150_PostgreSQL, true)->Unit(benchmark::kMillisecond);

}  // namespace
