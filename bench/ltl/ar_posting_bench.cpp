// Freight bills posted to A/R per second: 20,000 ready bills, each with a freight line and one
// accessorial line that goes on an invoice line of its own, gathered and posted through the
// receivables stand-in (libQ32AR.so, loaded from beside this program) as the Post To A/R screen
// posts them: one transaction per bill holding its invoice, its lines and its posted mark.
// PostgreSQL (with LTL_BENCH_PG_URL, durable as a site runs it) and SQLite side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ltl/accounting/post_ar.h"
#include "os/modules.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;

// Bills seeded and expected to be posted in one pass; post() skips the benchmark when
// result.posted falls short of this.
constexpr int kBills = 20000;
// Only its address is used, as the key the database is registered and unregistered under for the
// receivables module.
const char kInstanceTag = 0;

// One seeded database for either engine; an empty url after construction means setup failed, and
// error holds the reason.
struct ArDatabase {
  std::string url, error, dropSchema, baseUrl;
  fs::path sqliteDir;
  std::shared_ptr<q32::Database> db;

  // Opens url, installs the schema and seeds everything in a single transaction: first the fixed
  // rows the posting reads, then per bill one header and two lines. Any failure returns false with
  // the reason in error, and nothing is committed.
  bool prepare() {
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) return error = f.text(), false;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), false;
    q32::Transaction tx(*db);
    for (const char* sql :
         {"INSERT INTO VXRLTL20 (ARTRANDATE,RECNO) VALUES ('0',1)",
          "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,COUNTRY,RECNO) VALUES "
          "('C100','Acme Freight','1 Dock St','Cleveland','OH','44101','USA',1)",
          "INSERT INTO VXRAR59 (REFERENCE,RECNO) VALUES ('4000',1)",
          "INSERT INTO VXRAR59 (REFERENCE,RECNO) VALUES ('4000-ACC',2)",
          "INSERT INTO VXRLTL84 (REFERENCE,SALESACC,RECNO) VALUES ('LIFT','ACC',1)"})
      if (!db->run(sql, f)) return error = f.text(), false;
    for (int i = 1; i <= kBills; ++i) {
      const std::string bill = std::to_string(1000000 + i);
      if (!db->run(
              q32::Sql("INSERT INTO VXRLTL81 (BILLNUMBER,BILLAMT,ARACCOUNT,BILLTO,BILLNAME,RECNO,SHIPNUM,"
                       "PICKUPDATE,ARREADY,ARPOSTED) VALUES (?,'150.00','4000','C100','Acme Freight',?,?,"
                       "{03/01/2026},'1','0')")
                  .bind(bill)
                  .bind(i)
                  .bind("BOL" + bill),
              f) ||
          !db->run(q32::Sql("INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
                            "(?,'4','Machine parts','120.00',?)")
                       .bind(bill)
                       .bind(2 * i),
                   f) ||
          !db->run(q32::Sql("INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,TOTAL,RECNO) VALUES "
                            "(?,'LIFT','Lift gate','30.00',?)")
                       .bind(bill)
                       .bind(2 * i + 1),
                   f))
        return error = f.text(), false;
    }
    if (!tx.commit()) return error = tx.failure().text(), false;
    return true;
  }

  // Any failing setup clears url, which post() takes as the sign to skip.
  explicit ArDatabase(bool pg) {
    if (pg ? !postgres() : !sqlite()) url.clear();
  }
  ArDatabase(const ArDatabase&) = delete;
  ArDatabase& operator=(const ArDatabase&) = delete;

  // mkdtemp fills in the XXXXXX in place, so each run writes a new file in a folder of its own;
  // the destructor removes that folder.
  bool sqlite() {
    char dir[] = "/tmp/arbench-XXXXXX";
    if (!mkdtemp(dir)) return error = "no temporary folder", false;
    sqliteDir = dir;
    url = "sqlite:" + (sqliteDir / "ar.db").string();
    return prepare();
  }

  // Each process gets its own schema named after its pid. The options parameter puts that schema
  // first on the search path (%3D is '=', %2C is ','), appended with '?' or '&' depending on
  // whether the url already has a query.
  bool postgres() {
    const char* base = std::getenv("LTL_BENCH_PG_URL");
    if (!base || !*base) return error = "LTL_BENCH_PG_URL is not set", false;
    baseUrl = base;
    q32::Failure f;
    auto admin = q32::Database::open(baseUrl, &f);
    std::string schema = "arbench_" + std::to_string(getpid());
    if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) return error = f.text(), false;
    // Set only once the schema exists, so the destructor never drops a schema it did not create.
    dropSchema = schema;
    url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
          schema + "%2Cpublic";
    return prepare();
  }

  // The benchmark connection is closed first, then the schema is dropped over a separate
  // connection; failures here are ignored.
  ~ArDatabase() {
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

// Runs gather, post and discard once against a freshly seeded database and reports the rate. Setup
// failures and a short posting skip the benchmark with a reason.
void post(benchmark::State& state, bool pg) {
  ArDatabase d(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  // The receivables module writes on the database the host registered.
  q32::registerDatabase(&kInstanceTag, d.db);
  os::ModuleHandle receivables = os::loadModule("Q32AR.DLL");
  if (!receivables) return state.SkipWithError(os::moduleError().c_str());
  ltl::accounting::ArModule ar;
  // The three receivables entry points are looked up by name in the loaded module and handed to
  // the posting through ar.
  ar.header = os::getProc<ltl::sib::VXRARTransferInvoiceHeaderFn*>(receivables, "VXRARTransferInvoiceHeader");
  ar.detail = os::getProc<ltl::sib::VXRARTransferInvoiceDetailFn*>(receivables, "VXRARTransferInvoiceDetail");
  ar.finish = os::getProc<ltl::sib::VXRARTransferInvoiceFinishFn*>(receivables, "VXRARTransferInvoiceFinish");

  long posted = 0;
  double seconds = 0, gathering = 0;
  // Registered with Iterations(1), so this body runs once; the seeded bills serve a single pass.
  for (auto _ : state) {
    ltl::freight::KeptMessages messages;
    ltl::accounting::SilentProgress progress;
    ltl::accounting::ArPosting posting(*d.db, messages);
    // The clock starts before gathering and is read after discard, so the iteration time covers
    // all three steps; gathering is also summed on its own.
    auto began = std::chrono::steady_clock::now();
    auto run = posting.gather(ltl::accounting::ArSelection::Ready, "03/10/2026", progress);
    if (!run.postable()) return state.SkipWithError("the bills were not postable");
    gathering += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    auto result = posting.post(run, ar, 0, progress);
    posting.discard(run);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // With UseManualTime this value, not the loop's own wall time, is reported as the iteration
    // time.
    state.SetIterationTime(took);
    seconds += took;
    posted += result.posted;
    if (result.posted != kBills) return state.SkipWithError("not every bill was posted");
  }
  // Bills per second over the measured time: for example, 20,000 bills in 4 s gives 5,000.
  state.counters["bills/s"] = seconds > 0 ? static_cast<double>(posted) / seconds : 0;
  state.counters["gathering s"] = gathering;
  os::freeModule(receivables);
  // Unregistered under the same address key, after the module is freed.
  q32::unregisterDatabase(&kInstanceTag);
}

void ArPosting_PostgreSQL(benchmark::State& state) {
  post(state, true);
}
void ArPosting_SQLite(benchmark::State& state) {
  post(state, false);
}

}  // namespace

BENCHMARK(ArPosting_PostgreSQL)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ArPosting_SQLite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
