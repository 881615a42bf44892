// The general zip import against the engine alone: the shipped zip codes (data/zipcodes/zipcodes.csv)
// loaded by the ZipImport export as a user runs it (its question, file name box, progress window and
// status line answered by the headless desktop), and the same rows inserted into the same table by
// the SQLite C API in one transaction with one prepared statement. Both start from a fresh SQLite
// file with the whole schema and the engine settings the framework uses (WAL, synchronous NORMAL).
// Goal: the import at least half the raw rows per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ltl/host/exports.h"
#include "os/headless.h"
#include "os/window.h"
#include "q32015/connection.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;

// The file's rows, read once, for the raw side.
struct Zips {
  std::vector<std::array<std::string, 5>> rows;
  static const Zips& get() {
    static const Zips z = [] {
      Zips out;
      std::ifstream in(ZIPCODES_CSV);
      std::string line;
      std::getline(in, line);  // header
      while (std::getline(in, line)) {
        std::array<std::string, 5> row;
        size_t at = 0;
        for (size_t i = 0; i < 5; ++i) {
          size_t comma = i < 4 ? line.find(',', at) : line.size();
          row[i] = line.substr(at, comma - at);
          at = comma + 1;
        }
        out.rows.push_back(std::move(row));
      }
      return out;
    }();
    return z;
  }
};

// A database file with the whole schema, made once; each run starts from a copy of it.
struct Template {
  fs::path dir, file;
  static const Template& get() {
    static const Template t = [] {
      Template out;
      char dir[] = "/tmp/zipbench-XXXXXX";
      if (!mkdtemp(dir)) return out;
      out.dir = dir;
      out.file = out.dir / "template.db";
      q32::Failure f;
      auto db = q32::Database::open("sqlite:" + out.file.string(), &f);
      q32::SchemaResult r = db ? q32::installSchema(*db, LTL_SOURCE_DIR "/schema") : q32::SchemaResult{};
      if (!db || !r.ok) {
        std::fprintf(stderr, "template: %s %s\n", f.text().c_str(), r.message().c_str());
        out.file.clear();
      }
      return out;
    }();
    return t;
  }
  // A fresh copy; closing the template above left no WAL beside it.
  fs::path copy(const char* name) const {
    fs::path to = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(to.string() + suffix);
    fs::copy_file(file, to);
    return to;
  }
  void remove(const fs::path& p) const {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
  }
};

void BM_ZipImport_Export(benchmark::State& state) {
  const Template& t = Template::get();
  const long rows = static_cast<long>(Zips::get().rows.size());
  if (t.file.empty()) return state.SkipWithError("no template database");
  os::HeadlessDesktop desk;
  std::string failure;
  desk.setFailureHook([&](const std::string& m) { failure = m; });
  os::Desktop* previous = os::setDesktop(&desk);
  os::resetWindowSystem();
  os::Hwnd host = os::createHostFrame("LTL");
  static const char instance = 0;
  long imported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path file = t.copy("export.db");
    q32::Failure f;
    auto db = q32::Database::open("sqlite:" + file.string(), &f);
    q32::registerDatabase(&instance, db);
    Initialize(&instance);
    desk.clearTranscript();
    desk.expectBox("This will import zipcode data\nContinue?", "Confirm", os::Answer::Ok);
    desk.expectInput(std::string(ZIPCODES_CSV), "File Name");
    desk.expectBox("Finished");
    state.ResumeTiming();

    int done = ZipImport(host);

    state.PauseTiming();
    VXRSConnection c(db);
    c.ExecSQL("SELECT COUNT(*) FROM VXRZIP");
    c.FetchNext();
    imported = std::atol(c.GetColumn(1).c_str());
    q32::unregisterDatabase(&instance);
    db.reset();
    t.remove(file);
    state.ResumeTiming();
    if (done != 1 || imported != rows || !failure.empty()) {
      state.SkipWithError(("import: " + failure + " rows " + std::to_string(imported)).c_str());
      break;
    }
  }
  os::resetWindowSystem();
  os::setDesktop(previous);
  state.counters["rows"] = static_cast<double>(imported);
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
  sqlite3_free(error);
  return false;
}

void BM_ZipImport_RawSqlite(benchmark::State& state) {
  const Template& t = Template::get();
  const auto& zips = Zips::get().rows;
  if (t.file.empty()) return state.SkipWithError("no template database");
  for (auto _ : state) {
    state.PauseTiming();
    fs::path file = t.copy("raw.db");
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=NORMAL");
    state.ResumeTiming();

    ok = ok && exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO VXRZIP (ZIPCODE,STATE,CITY,LONGITUDE,LATITUDE,RECNO) "
                                  "VALUES (?,?,?,?,?,?)",
                                  -1, &st, nullptr) == SQLITE_OK;
    long long recno = 1;
    for (size_t i = 0; ok && i < zips.size(); ++i) {
      const auto& z = zips[i];
      for (int c = 0; c < 5; ++c)
        sqlite3_bind_text(st, c + 1, z[c].data(), static_cast<int>(z[c].size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 6, recno++);
      ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && exec(db, "COMMIT");

    state.PauseTiming();
    sqlite3_close(db);
    t.remove(file);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("raw insert failed");
      break;
    }
  }
  state.counters["rows"] = static_cast<double>(zips.size());
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(zips.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ZipImport_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZipImport_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
