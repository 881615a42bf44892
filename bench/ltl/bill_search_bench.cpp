// The freight bill search against a large bill file (bill_data.h), on SQLite and on PostgreSQL
// (with LTL_BENCH_PG_URL): by pro-number prefix, by consignee name "Begins With" and "Contains",
// by a pickup-date range with a bill-to, and a broad "Contains" that finds many thousands.
//
// Each search runs as the screen runs it: the statement buildSearch makes with its values bound,
// prepared and executed on the database, then rows read until the grid's first batch
// (billsearch::kBatchRows rows, what the screen shows before the clerk sees anything) is in. The
// benchmark's time is that first screen; all_ms is the time until the last row is read. Beside it,
// the same statement with the values written into its text ("raw"), as the search used to be built.
// On SQLite the bound search asks the names' trigram table first for "Contains" (schema 125);
// the raw one reads the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/ltl/bill_data.h"
#include "ltl/freight/search.h"

namespace {

namespace bsr = ltl::billsearch;

bsr::Criteria criteria(int which) {
  bsr::Criteria c;
  switch (which) {
    case 0:
      c.startNum = "10123";  // a pro-number prefix
      break;
    case 1:
      c.consignee = "MIDWEST STEEL";
      break;
    case 2:
      c.consignee = "LAKES PAPER";
      c.conMatch = bsr::Contains;
      break;
    case 3:
      c.startDate = "03/01/2024";
      c.endDate = "03/31/2024";
      c.billTo = "C00020";
      break;
    default:
      c.consignee = "STEEL";
      c.conMatch = bsr::Contains;
      break;
  }
  return c;
}

const char* const kNames[] = {"pro prefix", "consignee begins", "consignee contains", "dates+bill-to",
                              "contains, broad"};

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
  benchdata::BillSet& d = benchdata::bills(pg);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  const int which = static_cast<int>(state.range(0));
  q32::Sql sql;
  std::string problem;
  // Bound: as the screen builds it on this database (on SQLite with the names' trigram table
  // where the schema made one). Raw: the plain statement with its values in the text.
  if (raw)
    bsr::buildSearch(criteria(which), sql, problem);
  else
    bsr::buildSearch(*d.db, criteria(which), sql, problem);
  const std::string text = raw ? rawText(sql) : sql.text();
  using clock = std::chrono::steady_clock;
  long rows = 0;
  double allSeconds = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    q32::Failure f;
    auto st = d.db->prepare(text, f);
    if (!st ||
        !st->execute(raw ? std::span<const q32::Value>() : std::span<const q32::Value>(sql.params()), f))
      return state.SkipWithError(f.text().c_str());
    rows = 0;
    while (rows < bsr::kBatchRows && st->next()) {
      benchmark::DoNotOptimize(st->text(bsr::cBillNumber));
      ++rows;
    }
    auto t1 = clock::now();
    while (st->next()) {
      benchmark::DoNotOptimize(st->text(bsr::cBillNumber));
      ++rows;
    }
    auto t2 = clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    allSeconds += std::chrono::duration<double>(t2 - t0).count();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["all_ms"] = benchmark::Counter(allSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(kNames[which]) + (raw ? ", raw" : ", bound"));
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

// 0 pro prefix, 1 consignee begins with, 2 consignee contains, 3 date range with bill-to,
// 4 a broad contains.
BENCHMARK(SearchSQLite)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSQLiteRaw)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchPostgreSQL)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchPostgreSQLRaw)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
