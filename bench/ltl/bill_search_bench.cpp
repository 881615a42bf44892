// The freight bill search against a large bill file (LTL_BENCH_BILLS bills, 1,000,000 unless set),
// on SQLite and on PostgreSQL (with LTL_BENCH_PG_URL): by pro-number prefix, by consignee name
// "Begins With" and "Contains", and by a pickup-date range with a bill-to. Each search as the
// screen builds it (bound values) is timed beside the same query with the values written into its
// text, as the search used to be built. Figures are milliseconds until the rows of the first
// screen are read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ltl/freight/search.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;
namespace bsr = ltl::billsearch;

long billCount() {
  const char* n = std::getenv("LTL_BENCH_BILLS");
  long v = n ? std::atol(n) : 0;
  return v > 0 ? v : 1000000;
}

struct SearchDatabase {
  std::shared_ptr<q32::Database> db;
  std::string error, dropSchema, baseUrl;
  fs::path sqliteDir;

  bool fill() {
    q32::Failure f;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), false;
    q32::Transaction tx(*db);
    auto st = db->prepare(
        "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,PICKUPDATE,CONNAME,SHIPNAME,BILLTO,DELSTATUS) VALUES "
        "(?,?,?,?,?,?,'0')",
        f);
    if (!st) return error = f.text(), false;
    const long n = billCount();
    for (long i = 1; i <= n; ++i) {
      char pro[16], con[40], ship[40], billto[16], date[16];
      std::snprintf(pro, sizeof pro, "%07ld", 1000000 + i);
      std::snprintf(con, sizeof con, "CONSIGNEE %05ld CO", i % 50000);
      std::snprintf(ship, sizeof ship, "SHIPPER %04ld INC", i % 7000);
      std::snprintf(billto, sizeof billto, "C%04ld", i % 500);
      long day = i % 1000;
      std::snprintf(date, sizeof date, "%04ld-%02ld-%02ld", 2021 + day / 336, 1 + day % 336 / 28,
                    1 + day % 28);
      q32::Value params[] = {q32::Value(pro),        q32::Value(static_cast<long long>(i)),
                             q32::Value::date(date), q32::Value(con),
                             q32::Value(ship),       q32::Value(billto)};
      if (!st->execute(params, f)) return error = f.text(), false;
    }
    if (!tx.commit()) return error = tx.failure().text(), false;
    db->run("ANALYZE", f);
    return true;
  }

  explicit SearchDatabase(bool pg) {
    q32::Failure f;
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      baseUrl = base;
      auto admin = q32::Database::open(baseUrl, &f);
      std::string schema = "searchbench_" + std::to_string(getpid());
      if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) {
        error = f.text();
        return;
      }
      dropSchema = schema;
      db = q32::Database::open(baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") +
                                   "options=-csearch_path%3D" + schema + "%2Cpublic",
                               &f);
    } else {
      char dir[] = "/tmp/searchbench-XXXXXX";
      if (!mkdtemp(dir)) {
        error = "no temporary folder";
        return;
      }
      sqliteDir = dir;
      db = q32::Database::open("sqlite:" + (sqliteDir / "bills.db").string(), &f);
    }
    if (!db) {
      error = f.text();
      return;
    }
    if (!fill()) db.reset();
  }
  ~SearchDatabase() {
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

SearchDatabase& database(bool pg) {
  if (pg) {
    static SearchDatabase postgres(true);
    return postgres;
  }
  static SearchDatabase sqlite(false);
  return sqlite;
}

bsr::Criteria criteria(int which) {
  bsr::Criteria c;
  switch (which) {
    case 0:
      c.startNum = "10123";  // a pro-number prefix
      break;
    case 1:
      c.consignee = "CONSIGNEE 0123";
      break;
    case 2:
      c.consignee = "E 0123";
      c.conMatch = bsr::Contains;
      break;
    default:
      c.startDate = "03/01/2022";
      c.endDate = "03/28/2022";
      c.billTo = "C0400";
      break;
  }
  return c;
}

// The same search with its values in the text, quoted, as it was built before.
std::string rawText(const q32::Sql& sql) {
  std::string out;
  size_t p = 0;
  const std::string& t = sql.text();
  for (const auto& v : sql.params()) {
    size_t q = t.find('?', p);
    out += t.substr(p, q - p);
    if (v.kind() == q32::Value::Kind::Date) {
      const std::string& d = v.text();  // ISO: the escape takes MM/DD/YYYY
      out += d.size() == 10 && d[4] == '-'
                 ? "{" + d.substr(5, 2) + "/" + d.substr(8, 2) + "/" + d.substr(0, 4) + "}"
                 : "{" + d + "}";
    } else {
      out += q32::quote(v.text());
    }
    p = q + 1;
  }
  return out + t.substr(p);
}

void search(benchmark::State& state, bool pg, bool raw) {
  SearchDatabase& d = database(pg);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  q32::Sql sql;
  std::string problem;
  bsr::buildSearch(criteria(static_cast<int>(state.range(0))), sql, problem);
  const std::string text = raw ? rawText(sql) : sql.text();
  long rows = 0;
  for (auto _ : state) {
    q32::Failure f;
    auto st = d.db->prepare(text, f);
    if (!st ||
        !st->execute(raw ? std::span<const q32::Value>() : std::span<const q32::Value>(sql.params()), f))
      return state.SkipWithError(f.text().c_str());
    rows = 0;
    while (rows < bsr::kBatchRows && st->next()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetLabel(raw ? "raw" : "bound");
}

void SearchSQLite(benchmark::State& s) {
  search(s, false, false);
}
void SearchSQLiteRaw(benchmark::State& s) {
  search(s, false, true);
}
void SearchPostgreSQL(benchmark::State& s) {
  search(s, true, false);
}
void SearchPostgreSQLRaw(benchmark::State& s) {
  search(s, true, true);
}

// 0 pro prefix, 1 consignee begins with, 2 consignee contains, 3 date range with bill-to.
BENCHMARK(SearchSQLite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSQLiteRaw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchPostgreSQL)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchPostgreSQLRaw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
