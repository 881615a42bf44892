// Documents of the report module: freight bill invoices made per second (read from the database,
// laid out and written as a PDF), and the pages per second of the bills of a 200-bill manifest in
// one document, the print a dispatcher starts before the trucks leave (goal: under 2 seconds).
// SQLite, and PostgreSQL with LTL_BENCH_PG_URL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "q32015/schema.h"
#include "siblings/q32ltlr/documents.h"

namespace {

namespace fs = std::filesystem;

// Bills are numbered 500001 to 500200, and the one manifest kManifest links all of them.
constexpr int kBills = 200;
const char* const kManifest = "9000";

// A database with the schema, the carrier's configuration row, kBills bills of a few lines each and
// a delivery manifest carrying them all.
struct ReportDatabase {
  std::shared_ptr<q32::Database> db;
  // dropSchema names the PostgreSQL schema this object made and must drop; for SQLite it stays
  // empty and dir is set instead.
  std::string error, dropSchema;
  fs::path dir;

  // For PostgreSQL an admin connection creates a per-process schema, and a second URL adds
  // options=-csearch_path=<schema> (with %3D as the encoded '='), joined by '?' or by '&' when the
  // base URL already has a query.
  explicit ReportDatabase(bool pg) {
    std::string url;
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      std::string schema = "bench_reports_" + std::to_string(getpid());
      q32::Failure f;
      auto admin = q32::Database::open(base, &f);
      if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) {
        error = f.text();
        return;
      }
      // Recorded as soon as the schema exists, so the destructor drops it even when the install or
      // the fill below fails.
      dropSchema = schema;
      url = std::string(base) + (std::string(base).find('?') == std::string::npos ? "?" : "&") +
            "options=-csearch_path%3D" + schema;
    } else {
      dir = fs::temp_directory_path() / ("ltl-bench-reports-" + std::to_string(getpid()));
      fs::create_directories(dir);
      url = "sqlite:" + (dir / "bench.sqlite").string();
    }
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) {
      error = f.text();
      return;
    }
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) {
      error = r.message();
      // Dropping db on failure is what makes both benchmarks skip with error and not run against a
      // half-built database.
      db.reset();
      return;
    }
    if (!fill(f)) {
      error = f.text();
      db.reset();
    }
  }
  // db is closed first; the schema is then dropped with CASCADE, taking its tables with it, over a
  // new admin connection opened from the same environment variable.
  ~ReportDatabase() {
    db.reset();
    if (!dropSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(std::getenv("LTL_BENCH_PG_URL"), &f))
        admin->run("DROP SCHEMA " + dropSchema + " CASCADE", f);
    }
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  bool fill(q32::Failure& f) {
    // All inserts share one transaction; any failed insert returns false before commit is reached.
    q32::Transaction tx(*db);
    if (!db->run(q32::Sql("INSERT INTO VXRLTL20 (RECNO,COMPNAME,COMPADD1,COMPCITY,COMPSTATE,COMPZIP) VALUES "
                          "(1,'Lakeshore Freight Lines','4100 Harbor Rd','Toledo','OH','43604')"),
                 f) ||
        !db->run(q32::Sql("INSERT INTO VXRLTL50 (REFERENCE,RECNO,MNFSTTYPE,ENTDATE) VALUES (?,1,'D',?)")
                     .bind(kManifest)
                     .bindDate("03/04/2026"),
                 f))
      return false;
    // One counter across all bills gives the 1000 line rows RECNOs 1 to 1000 with no repeats.
    long line = 0;
    for (int i = 1; i <= kBills; ++i) {
      std::string pro = std::to_string(500000 + i);
      if (!db->run(
              q32::Sql(
                  "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,PICKUPDATE,SHIPNAME,SHIPADD1,SHIPCITY,SHIPSTATE,"
                  "SHIPZIP,CONNAME,CONADD1,CONCITY,CONSTATE,CONZIP,BILLTO,BILLNAME,BILLTYPE,ORGTERM,"
                  "DESTTERM,BILLAMT,SHIPNUM) VALUES (?,?,?,'Acme Tool & Die','1550 E 40th St',"
                  "'Cleveland','OH','44103','Buckeye Paper Co','800 W Broad St','Columbus','OH','43222',"
                  "'ACME01','Acme Tool & Die','0','CLE','CMH','405.27',?)")
                  .bind(pro)
                  .bind(i)
                  .bindDate("03/02/2026")
                  .bind("BOL-" + pro),
              f))
        return false;
      // The amounts add up: 342.00 + 45.00 = 387.00 subtotal, plus 18.27 fuel = 405.27, the
      // BILLAMT stored on the bill row.
      const char* lines[][6] = {{"4", "Machine parts on skids", "85", "1200", "28.50", "342.00"},
                                {"LIFT", "Liftgate delivery", "", "", "", "45.00"},
                                {"", "Sub Total", "", "", "", "387.00"},
                                {"FSC", "Fuel Surcharge", "", "", "18.50", "18.27"},
                                {"4", "Invoice Total", "", "1200", "", "405.27"}};
      for (auto& l : lines)
        if (!db->run(
                q32::Sql("INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) "
                         "VALUES (?,?,?,?,?,?,?,?)")
                    .bind(pro)
                    .bind(l[0])
                    .bind(l[1])
                    .bind(l[2])
                    .bind(l[3])
                    .bind(l[4])
                    .bind(l[5])
                    .bind(++line),
                f))
          return false;
      // LINK carries kManifest, which ties each bill's row to the manifest that
      // BM_ManifestBatch200 prints.
      if (!db->run(q32::Sql("INSERT INTO VXRLTL51 (PRONUM,PIECES,WEIGHT,CONSIGNEE,CITY,LINK,RECNO) VALUES "
                            "(?,'4','1200','Buckeye Paper Co','Columbus',?,?)")
                       .bind(pro)
                       .bind(kManifest)
                       .bind(i),
                   f))
        return false;
    }
    if (!tx.commit()) {
      f = tx.failure();
      return false;
    }
    return true;
  }
};

// Two separate statics: the PostgreSQL database is built only on the first call with pg true, and
// without LTL_BENCH_PG_URL it stays null and its runs skip.
ReportDatabase& database(bool pg) {
  static ReportDatabase sqlite(false);
  if (!pg) return sqlite;
  static ReportDatabase postgres(true);
  return postgres;
}

// One file per process that every iteration overwrites; each benchmark removes it at the end.
std::string outFile() {
  return (fs::temp_directory_path() / ("ltl-bench-report-" + std::to_string(getpid()) + ".pdf")).string();
}

void BM_Invoice(benchmark::State& state) {
  auto& d = database(state.range(0) != 0);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  std::string file = outFile(), error;
  int i = 0;
  for (auto _ : state) {
    // Cycles through all bills: i=0 asks for 500001, i=199 for 500200, and i=200 wraps back to
    // 500001.
    auto made = ltlr::invoices(*d.db, {std::to_string(500001 + i++ % kBills)});
    if (!made.doc || !made.doc->writePdf(file, error))
      return state.SkipWithError((made.error + error).c_str());
  }
  // kIsRate divides the iteration count by elapsed seconds, giving invoices per second.
  state.counters["invoices/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  fs::remove(file);
}
BENCHMARK(BM_Invoice)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManifestBatch200(benchmark::State& state) {
  auto& d = database(state.range(0) != 0);
  if (!d.db) return state.SkipWithError(d.error.c_str());
  std::string file = outFile(), error;
  int pages = 0;
  for (auto _ : state) {
    auto made = ltlr::manifestBills(*d.db, kManifest);
    if (!made.doc || !made.doc->writePdf(file, error))
      return state.SkipWithError((made.error + error).c_str());
    // The whole manifest is built each iteration, and a document holding fewer than kBills bills
    // is reported as an error, not timed.
    if (made.items != kBills) return state.SkipWithError("not every bill of the manifest was printed");
    pages += made.doc->pageCount();
  }
  // pages/s is the total page count over elapsed time; pages is the average page count of one
  // manifest document.
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
  fs::remove(file);
}
BENCHMARK(BM_ManifestBatch200)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4)
    ->UseRealTime();

}  // namespace
