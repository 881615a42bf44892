// Archiving LTL_BENCH_ARCHIVE bills (100,000 unless set) of the large bill file (bill_data.h) with
// the archiving run the screen starts: the oldest bills, up to a pro number, each moved with its
// lines, comments and PO numbers. Reported in bills per second on SQLite and PostgreSQL. The bills
// are put back into the live tables afterwards (not timed), so the file serves the next run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/ltl/bill_data.h"
#include "ltl/freight/archive.h"

namespace {

long archiveCount() {
  const char* n = std::getenv("LTL_BENCH_ARCHIVE");
  long v = n ? std::atol(n) : 0;
  return std::min(v > 0 ? v : 100000, benchdata::billCount());
}

class Quiet : public ltl::accounting::BatchProgress {
 public:
  void text(std::string_view) override {}
  void range(long) override {}
  void position(long) override {}
  bool stop() override { return false; }
};

// Everything in history goes back live, in one transaction.
bool putBack(q32::Database& db, std::string& error) {
  q32::Failure f;
  q32::Transaction tx(db);
  const char* pairs[][2] = {
      {"VXRLTL81", "VXRLTLH1"}, {"VXRLTL82", "VXRLTLH2"}, {"VXRLTL83", "VXRLTLH3"}, {"VXRTRPO", "VXRTRHPO"}};
  for (auto& p : pairs) {
    auto cols = q32::tableColumns(db, p[1], f);
    if (!cols) return error = f.text(), false;
    if (cols->empty()) continue;
    std::string list;
    for (const auto& c : *cols) list += (list.empty() ? "" : ",") + c.name;
    if (!db.run(std::string("INSERT INTO ") + p[0] + " (" + list + ") SELECT " + list + " FROM " + p[1], f) ||
        !db.run(std::string("DELETE FROM ") + p[1], f))
      return error = f.text(), false;
  }
  if (!tx.commit()) return error = tx.failure().text(), false;
  if (db.engine() == q32::Engine::PostgreSQL) benchdata::runNative(db, "ANALYZE", f);
  return true;
}

void archive(benchmark::State& state, bool pg) {
  benchdata::BillSet& d = benchdata::bills(pg);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  q32::Database& db = *d.db;
  std::string error;
  q32::Failure f;
  if (!ltl::history::ensureHistoryTables(db, f)) return state.SkipWithError(f.text().c_str());
  if (!putBack(db, error)) return state.SkipWithError(error.c_str());  // a run stopped half way
  std::string message;
  auto condition = ltl::history::selectionCondition(ltl::history::Selection::BillNumber,
                                                    benchdata::proNumber(archiveCount() - 1), message);
  Quiet progress;
  ltl::history::ArchiveResult r;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    r = ltl::history::archiveBills(db, *condition, progress);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["archived"] = static_cast<double>(r.archived);
  state.counters["failed"] = static_cast<double>(r.failed);
  state.counters["bills_per_s"] = seconds > 0 ? static_cast<double>(r.archived) / seconds : 0;
  if (r.failed) state.SetLabel(r.firstFailure.text());
  if (!putBack(db, error)) state.SkipWithError(error.c_str());
}

void ArchiveSQLite(benchmark::State& s) {
  archive(s, false);
}
void ArchivePostgreSQL(benchmark::State& s) {
  archive(s, true);
}

BENCHMARK(ArchiveSQLite)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ArchivePostgreSQL)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
