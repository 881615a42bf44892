// EDI 210s generated per second: 10,000 posted, delivered bills of 20 trading partners (the three
// forms in turn), each with two lines and a PO number, written by the trucking stand-in as X12
// interchanges (one per partner, synced to disk before the bills are marked) and marked EDI210SENT.
// PostgreSQL (with LTL_BENCH_PG_URL, durable as a site runs it) and SQLite side by side. Every run
// checks that every bill was sent once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ltl/edi/generate210.h"
#include "os/modules.h"
#include "os/window.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;

// Number of bills seeded, and the exact count each Generate210s call must report as sent; any
// other count, or any failure, ends the benchmark with an error instead of a figure.
constexpr int kBills = 10000;
// Bills go round-robin to partners, bill b to PART(b % 20 + 1), so each partner gets 500 bills;
// partner p uses form forms[p % 3], so PART1 gets PELLA, PART2 gets PELLA2 and PART3 gets RNL.
constexpr int kPartners = 20;

// Holds the temporary folder, the open database and, on PostgreSQL, the schema made for this run.
// An empty url means setup failed and error says why. The folder is made for both engines because
// the settings files and the X12 output go there.
struct EdiDatabase {
  std::string url, error, dropSchema, baseUrl;
  fs::path dir;
  std::shared_ptr<q32::Database> db;

  explicit EdiDatabase(bool pg) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char tmp[] = "/tmp/edi210bench-XXXXXX";
    if (!mkdtemp(tmp)) {
      error = "no temporary folder";
      return;
    }
    dir = tmp;
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      baseUrl = base;
      q32::Failure f;
      auto admin = q32::Database::open(baseUrl, &f);
      // The process id in the schema name keeps two runs on the same server from sharing tables.
      std::string schema = "edi210bench_" + std::to_string(getpid());
      if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) {
        error = f.text();
        return;
      }
      // Set only after CREATE SCHEMA succeeded, so the destructor drops only a schema this object
      // made.
      dropSchema = schema;
      url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
            schema + "%2Cpublic";
    } else {
      url = "sqlite:" + (dir / "edi.db").string();
    }
    // A failed prepare clears url, which generate reads as the signal to skip with error.
    if (!prepare()) url.clear();
  }
  ~EdiDatabase() {
    // The benchmark's own connection is closed before the schema is dropped through a separate
    // admin connection.
    db.reset();
    if (!dropSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(baseUrl, &f))
        admin->run("DROP SCHEMA " + dropSchema + " CASCADE", f);
    }
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing out of a destructor.
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  bool prepare() {
    q32::Failure f;
    db = q32::Database::open(url, &f);
    if (!db) return error = f.text(), false;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), false;
    const char* forms[] = {"RNL", "PELLA", "PELLA2"};
    // All partner, customer, bill, line and PO rows go in one transaction, committed only after
    // the last insert.
    q32::Transaction tx(*db);
    // Every statement shares f, so the first failure's text is what ends up in error.
    auto run = [&](q32::Sql sql) { return db->run(sql, f); };
    // Each partner gets a VXREDI03 row and a VXRAR50 row under the same REFERENCE, PART1 through
    // PART20.
    for (int p = 1; p <= kPartners; ++p) {
      std::string ref = "PART" + std::to_string(p);
      if (!run(q32::Sql(
                   "INSERT INTO VXREDI03 (REFERENCE,NAME,CODE,EDI210,FORM210,RECNO) VALUES (?,?,?,'1',?,?)")
                   .bind(ref)
                   .bind("Partner " + std::to_string(p))
                   .bind("C" + ref)
                   .bind(forms[p % 3])
                   .bind(p)) ||
          !run(q32::Sql("INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO) VALUES "
                        "(?,?,'1 Main St','Cleveland','OH','44101',?)")
                   .bind(ref)
                   .bind("Customer " + std::to_string(p))
                   .bind(p)))
        return error = f.text(), false;
    }
    for (int b = 1; b <= kBills; ++b) {
      // Pro numbers run 100001 to 110000. The same string is the bill's BILLNUMBER, its lines'
      // BILLNUMBER and the PO's SOURCEREF, and it is the root of the BOL and PO numbers.
      std::string pro = std::to_string(100000 + b);
      // Every bill starts with ARPOSTED '1' and an empty EDI210SENT; the timed loop puts
      // EDI210SENT back to empty before each run.
      if (!run(q32::Sql(
                   "INSERT INTO VXRLTL81 "
                   "(BILLNUMBER,RECNO,BILLTO,BILLNAME,BILLTYPE,SHIPNUM,PICKUPDATE,DELDATE,"
                   "SHIPNAME,SHIPADD1,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,CONADD1,CONCITY,CONSTATE,CONZIP,"
                   "BILLAMT,ARPOSTED,EDI210SENT) VALUES (?,?,?,'Customer','0',?,{10/01/2024},{10/03/2024},"
                   "'Shipper Inc','5 Elm St','Akron','OH','44301','Consignee LLC','9 Oak St','Dayton','OH',"
                   "'45402','212.50','1','')")
                   .bind(pro)
                   .bind(b)
                   .bind("PART" + std::to_string(b % kPartners + 1))
                   .bind("BOL" + pro)) ||
          !run(q32::Sql(
                   "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES "
                   "(?,'4','Pallets','70','1500','12.50','187.50',?)")
                   .bind(pro)
                   .bind(2 * b)) ||
          !run(q32::Sql(
                   "INSERT INTO VXRLTL82 (BILLNUMBER,PIECES,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL,RECNO) VALUES "
                   "(?,'','Fuel Surcharge','','','','25.00',?)")
                   .bind(pro)
                   .bind(2 * b + 1)) ||
          !run(q32::Sql("INSERT INTO VXRTRPO (SOURCEREF,SOURCE,PONUMBER,RECNO) VALUES (?,'F',?,?)")
                   .bind(pro)
                   .bind("PO" + pro)
                   .bind(b)))
        return error = f.text(), false;
    }
    if (!tx.commit()) return error = tx.failure().text(), false;
    return true;
  }
};

void generate(benchmark::State& state, bool pg) {
  EdiDatabase d(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  // Only the address of this static matters. It is a key unique to this program, and it is
  // unregistered before generate returns.
  static char instance = 0;
  q32::registerDatabase(&instance, d.db);
  fs::create_directories(d.dir / "settings");
  // The value 1 overwrites any existing variable. The chain is LTL_SETTINGS_DIR, then
  // settings/ltl.ini, which names vxredi.ini, which sets the sender id and OutputFolder under this
  // run's folder.
  setenv("LTL_SETTINGS_DIR", (d.dir / "settings").c_str(), 1);
  std::ofstream(d.dir / "settings" / "ltl.ini")
      << "[EDI]\nSettingsFile=" << (d.dir / "vxredi.ini").string() << "\n";
  std::ofstream(d.dir / "vxredi.ini")
      << "[X12]\nSenderId=OURCARRIER\nOutputFolder=" << (d.dir / "out").string() << "\n";
  // The folder of the running executable, read from the Linux /proc/self/exe link, is where
  // Q32TR.DLL is looked for.
  os::setModuleDirectory(fs::read_symlink("/proc/self/exe").parent_path());
  if (!os::loadModule("Q32TR.DLL")) return state.SkipWithError(("Q32TR.DLL: " + os::moduleError()).c_str());
  os::HostCallbacks callbacks;
  callbacks.moduleHandle = [](std::string_view m) -> std::intptr_t { return os::getModuleHandle(m); };
  // The host frame is made once and handed to every iteration's writer.
  os::Hwnd host = os::createHostFrame("Bench", callbacks);

  ltl::edi::Generate210Options options;
  options.interactive = false;
  options.settingsFile = (d.dir / "vxredi.ini").string();
  double seconds = 0;
  long sent = 0;
  for (auto _ : state) {
    // Untimed reset: clearing EDI210SENT makes every bill eligible again and removing out drops
    // the last run's interchanges, so each iteration sends all 10,000 afresh.
    state.PauseTiming();
    q32::Failure f;
    d.db->run("UPDATE VXRLTL81 SET EDI210SENT = ''", f);
    std::error_code ec;
    fs::remove_all(d.dir / "out", ec);
    auto writer = ltl::edi::siblingWriter210(host, false);
    ltl::accounting::SilentProgress progress;
    ltl::freight::KeptMessages messages;
    state.ResumeTiming();
    // A separate steady clock covers only Generate210s. Its total feeds the 210s/s counter, apart
    // from the reset and checks that the benchmark's own timer also skips.
    auto t0 = std::chrono::steady_clock::now();
    auto r = ltl::edi::Generate210s(*d.db, *writer, progress, messages, options);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    // Any shortfall or failure stops the loop, and the first kept message, if any, is added to the
    // reason.
    if (r.sent != kBills || r.failed != 0) {
      std::string why = "sent " + std::to_string(r.sent) + " of " + std::to_string(kBills);
      if (!messages.said.empty()) why += ": " + messages.said.front().text;
      state.SkipWithError(why.c_str());
      break;
    }
    sent += r.sent;
    state.ResumeTiming();
  }
  // For example, 3 iterations of 10,000 sent bills over 6.0 measured seconds give 5,000 210s/s; 0
  // if nothing was timed.
  state.counters["210s/s"] = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
  state.counters["partners"] = kPartners;
  q32::unregisterDatabase(&instance);
  unsetenv("LTL_SETTINGS_DIR");
}

void Edi210_PostgreSQL(benchmark::State& state) {
  generate(state, true);
}
void Edi210_SQLite(benchmark::State& state) {
  generate(state, false);
}

}  // namespace

// Three iterations each, on wall time, since syncing the interchanges to disk is part of the cost.
BENCHMARK(Edi210_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Edi210_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
