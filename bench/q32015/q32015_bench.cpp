// Statements per second through the framework library and through each engine's
// own C API, side by side: a point lookup by key and a single-row insert, prepared
// once on both sides, on SQLite and (with LTL_TEST_PG_URL) on PostgreSQL.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "q32015/connection.h"

namespace {

namespace fs = std::filesystem;

// kRows customers are seeded, and key() wraps any index into that range so every lookup finds one
// row.
constexpr int kRows = 10000;
const char* kLookup = "SELECT NAME, CITY, RECNO FROM BENCHCUST WHERE REFERENCE = ?";
const char* kInsert = "INSERT INTO BENCHLOG (REFERENCE, NAME, CITY, RECNO) VALUES (?, ?, ?, ?)";

// Formats the index modulo kRows as "C" and six digits: key(5) and key(10005) both give C000005,
// which needs 8 characters plus the terminator in buf.
std::string key(long i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%06ld", i % kRows);
  return buf;
}

// The two databases, made once for the whole run.
struct Setup {
  std::string sqliteUrl, sqlitePath, pgUrl, pgSchema, pgBase;
  std::shared_ptr<q32::Database> sqlite, pg;
  // A single counter shared by every insert benchmark on both engines, so BENCHLOG RECNOs keep
  // rising across runs while their keys wrap through the kRows range.
  long long nextRecno = 1;

  static Setup& get() {
    static Setup s;
    return s;
  }

  // Creates the tables and the index outside any transaction, then inserts kRows customers in one
  // transaction through one statement prepared once; shared_from_this requires db to be owned by a
  // shared_ptr, and the first failed insert returns false before commit.
  static bool fill(q32::Database& db) {
    q32::Failure f;
    auto run = [&](const q32::Sql& sql) {
      if (!db.run(sql, f)) std::fprintf(stderr, "setup: %s\n", f.text().c_str());
      return !f.failed();
    };
    if (!run(q32::Sql("CREATE TABLE BENCHCUST (REFERENCE CHAR(10), NAME CHAR(30), CITY CHAR(20), RECNO NUMERIC(10))")) ||
        !run(q32::Sql("CREATE INDEX BENCHCUST1 ON BENCHCUST (REFERENCE)")) ||
        !run(q32::Sql("CREATE TABLE BENCHLOG (REFERENCE CHAR(10), NAME CHAR(30), CITY CHAR(20), RECNO NUMERIC(10))")))
      return false;
    q32::Transaction tx(db);
    VXRConnection ins(db.shared_from_this());
    ins.PrepareSQL("INSERT INTO BENCHCUST (REFERENCE, NAME, CITY, RECNO) VALUES (?, ?, ?, ?)");
    for (long i = 0; i < kRows; ++i) {
      ins.BindParam(1, key(i));
      ins.BindParam(2, "Customer " + std::to_string(i));
      ins.BindParam(3, "Cleveland");
      ins.BindParam(4, static_cast<long long>(i + 1));
      if (!ins.ExecuteSQL()) return false;
    }
    return tx.commit();
  }

  // The SQLite side lives in a fresh temp folder; the PostgreSQL side is built only when
  // LTL_TEST_PG_URL is set, in a per-process schema put first on search_path with public after it
  // (%2C encodes the comma); when a side fails, its pointer stays null.
  Setup() {
    char dir[] = "/tmp/q32bench-XXXXXX";
    if (mkdtemp(dir)) {
      sqlitePath = std::string(dir) + "/bench.db";
      sqliteUrl = "sqlite:" + sqlitePath;
      q32::Failure f;
      sqlite = q32::Database::open(sqliteUrl, &f);
      if (!sqlite || !fill(*sqlite)) sqlite.reset();
    }
    const char* base = std::getenv("LTL_TEST_PG_URL");
    if (base && *base) {
      pgBase = base;
      q32::Failure f;
      auto admin = q32::Database::open(pgBase, &f);
      pgSchema = "bench_" + std::to_string(getpid());
      if (admin && admin->run("CREATE SCHEMA " + pgSchema, f)) {
        pgUrl = pgBase + (pgBase.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
                pgSchema + "%2Cpublic";
        pg = q32::Database::open(pgUrl, &f);
        if (!pg || !fill(*pg)) pg.reset();
      }
      if (!pg) std::fprintf(stderr, "PostgreSQL benchmarks skipped: %s\n", f.text().c_str());
    }
  }

  // Both connections are closed before the SQLite folder is removed and before the schema is
  // dropped over a fresh admin connection.
  ~Setup() {
    sqlite.reset();
    pg.reset();
    if (!sqlitePath.empty()) fs::remove_all(fs::path(sqlitePath).parent_path());
    if (!pgSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(pgBase, &f)) admin->run("DROP SCHEMA " + pgSchema + " CASCADE", f);
    }
  }
};

// The statement text each engine's raw API gets: what the library sends it.
std::string engineSql(const char* sql, q32::Engine e) { return q32::translate(sql, e).sql; }

// ---- through the library ----

void libLookup(benchmark::State& state, const std::shared_ptr<q32::Database>& db) {
  if (!db) return state.SkipWithError("database not available");
  VXRConnection c(db);
  if (!c.PrepareSQL(kLookup)) return state.SkipWithError(c.FailureText().c_str());
  long i = 0;
  for (auto _ : state) {
    // The index is scaled before wrapping: i=1 looks up C007919, and i=2 looks up C005838 (15838
    // modulo 10000).
    c.BindParam(1, key(i++ * 7919));
    if (!c.ExecuteSQL()) return state.SkipWithError(c.FailureText().c_str());
    while (c.FetchNext()) {
      benchmark::DoNotOptimize(c.ColumnText(1).data());
      benchmark::DoNotOptimize(c.ColumnText(2).data());
      benchmark::DoNotOptimize(c.ColumnText(3).data());
    }
  }
  // Items processed equal iterations, so the reported items/s is statements per second.
  state.SetItemsProcessed(state.iterations());
}

void libInsert(benchmark::State& state, const std::shared_ptr<q32::Database>& db) {
  if (!db) return state.SkipWithError("database not available");
  VXRConnection c(db);
  if (!c.PrepareSQL(kInsert)) return state.SkipWithError(c.FailureText().c_str());
  auto& recno = Setup::get().nextRecno;
  for (auto _ : state) {
    c.BindParam(1, key(recno));
    c.BindParam(2, "Logged customer");
    c.BindParam(3, "Akron");
    c.BindParam(4, recno++);
    if (!c.ExecuteSQL()) return state.SkipWithError(c.FailureText().c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- SQLite's C API ----

// One connection for the whole run, as the library keeps one: a fresh connection
// per repetition would measure cold caches, not statements.
struct RawSqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  static sqlite3* connection() {
    static sqlite3* db = [] {
      sqlite3* h = nullptr;
      if (Setup::get().sqlitePath.empty()) return h;
      sqlite3_open_v2(Setup::get().sqlitePath.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      sqlite3_busy_timeout(h, 30000);
      sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
      return h;
    }();
    return db;
  }
  // The statement is the library's SQLite translation of the same text, so both sides execute
  // identical SQL; a failed prepare leaves st null and the benchmark skips.
  explicit RawSqlite(const char* sql) : db(connection()) {
    if (!db) return;
    std::string text = engineSql(sql, q32::Engine::SQLite);
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  // Only the statement is finalized; the shared connection outlives it for the next benchmark.
  ~RawSqlite() { sqlite3_finalize(st); }
};

void rawSqliteLookup(benchmark::State& state) {
  RawSqlite r(kLookup);
  if (!r.st) return state.SkipWithError("SQLite not available");
  long i = 0;
  for (auto _ : state) {
    std::string k = key(i++ * 7919);
    // SQLITE_STATIC is valid because k lives until after the step and reset in this same
    // iteration.
    sqlite3_bind_text(r.st, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    while (sqlite3_step(r.st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(r.st, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(r.st, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(r.st, 2));
    }
    // The reset returns the statement to its start so the next iteration can bind and step it
    // again.
    sqlite3_reset(r.st);
  }
  state.SetItemsProcessed(state.iterations());
}

void rawSqliteInsert(benchmark::State& state) {
  RawSqlite r(kInsert);
  if (!r.st) return state.SkipWithError("SQLite not available");
  auto& recno = Setup::get().nextRecno;
  for (auto _ : state) {
    std::string k = key(recno);
    sqlite3_bind_text(r.st, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_text(r.st, 2, "Logged customer", -1, SQLITE_STATIC);
    sqlite3_bind_text(r.st, 3, "Akron", -1, SQLITE_STATIC);
    sqlite3_bind_int64(r.st, 4, recno++);
    if (sqlite3_step(r.st) != SQLITE_DONE) return state.SkipWithError(sqlite3_errmsg(r.db));
    sqlite3_reset(r.st);
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- libpq ----

struct RawPg {
  PGconn* conn = nullptr;
  bool ok = false;
  // The static connection is made only when Setup built a PostgreSQL database, and it is returned
  // only while its status is CONNECTION_OK.
  static PGconn* connection() {
    static PGconn* c = Setup::get().pg ? PQconnectdb(Setup::get().pgUrl.c_str()) : nullptr;
    return c && PQstatus(c) == CONNECTION_OK ? c : nullptr;
  }
  // Prepared statements live on the connection under their names, and preparing an existing name
  // again makes PostgreSQL report an error, so a static set records which names have already been
  // prepared.
  RawPg(const char* name, const char* sql, int params) : conn(connection()) {
    if (!conn) return;
    static std::set<std::string> prepared;
    if (prepared.count(name)) {
      ok = true;
      return;
    }
    std::string text = engineSql(sql, q32::Engine::PostgreSQL);
    PGresult* r = PQprepare(conn, name, text.c_str(), params, nullptr);
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (ok) prepared.insert(name);
    PQclear(r);
  }
};

void rawPgLookup(benchmark::State& state) {
  RawPg r("lookup", kLookup, 1);
  if (!r.ok) return state.SkipWithError("PostgreSQL not available");
  long i = 0;
  for (auto _ : state) {
    std::string k = key(i++ * 7919);
    const char* vals[] = {k.c_str()};
    // No lengths or formats are given and the result format is 0, so parameters and results all
    // travel as text.
    PGresult* res = PQexecPrepared(r.conn, "lookup", 1, vals, nullptr, nullptr, 0);
    for (int row = 0; row < PQntuples(res); ++row) {
      benchmark::DoNotOptimize(PQgetvalue(res, row, 0));
      benchmark::DoNotOptimize(PQgetvalue(res, row, 1));
      benchmark::DoNotOptimize(PQgetvalue(res, row, 2));
    }
    PQclear(res);
  }
  state.SetItemsProcessed(state.iterations());
}

void rawPgInsert(benchmark::State& state) {
  RawPg r("insert", kInsert, 4);
  if (!r.ok) return state.SkipWithError("PostgreSQL not available");
  auto& recno = Setup::get().nextRecno;
  for (auto _ : state) {
    // The RECNO is sent as decimal text, for example "42", since every parameter here is text.
    std::string k = key(recno), n = std::to_string(recno++);
    const char* vals[] = {k.c_str(), "Logged customer", "Akron", n.c_str()};
    PGresult* res = PQexecPrepared(r.conn, "insert", 4, vals, nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
      PQclear(res);
      return state.SkipWithError(PQerrorMessage(r.conn));
    }
    PQclear(res);
  }
  state.SetItemsProcessed(state.iterations());
}

// Calling Setup::get first builds both databases before any benchmark runs, and the PostgreSQL
// pairs are registered only when that database exists.
void registerAll() {
  auto& s = Setup::get();
  // Wall time: a PostgreSQL statement mostly waits for the server.
  auto add = [](const char* name, auto fn) { benchmark::RegisterBenchmark(name, fn)->UseRealTime(); };
  add("SQLite/lookup/raw", rawSqliteLookup);
  add("SQLite/lookup/library", [&s](benchmark::State& st) { libLookup(st, s.sqlite); });
  add("SQLite/insert/raw", rawSqliteInsert);
  add("SQLite/insert/library", [&s](benchmark::State& st) { libInsert(st, s.sqlite); });
  if (s.pg) {
    add("PostgreSQL/lookup/raw", rawPgLookup);
    add("PostgreSQL/lookup/library", [&s](benchmark::State& st) { libLookup(st, s.pg); });
    add("PostgreSQL/insert/raw", rawPgInsert);
    add("PostgreSQL/insert/library", [&s](benchmark::State& st) { libInsert(st, s.pg); });
  }
}

}  // namespace

// Benchmarks are registered by hand after flags are parsed, so which ones exist depends on what
// Setup managed to build.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
