// Pro numbers handed out per second by AllocateProNumber: one workstation alone, and eight at once
// fighting over NEXTNUM, each a process of its own with its own connection. PostgreSQL (with
// LTL_BENCH_PG_URL, durable as a site runs it) and SQLite side by side. Every run checks that no
// number was handed out twice.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ltl/freight/bill_record.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;

// Bills 1 to 10,000 already exist and NEXTNUM starts at 10001, so any number handed out that is
// 10,000 or less counts as a failure.
constexpr int kBillsInUse = 10000;
// Numbers each workstation takes per iteration, so 8 processes ask for 1,600.
constexpr int kPerProcess = 200;

// A database with the schema, a configuration row and bills already numbered 1..kBillsInUse.
struct ProDatabase {
  // No connection is kept: prepare closes its own, and each forked workstation opens another from
  // url.
  std::string url, error, dropSchema, baseUrl;
  fs::path sqliteDir;

  // Seeds the VXRLTL20 row holding NEXTNUM and the 10,000 existing bills in one transaction.
  static bool prepare(const std::string& url, std::string& error) {
    q32::Failure f;
    auto db = q32::Database::open(url, &f);
    if (!db) return error = f.text(), false;
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) return error = r.message(), false;
    q32::Transaction tx(*db);
    if (!db->run(q32::Sql("INSERT INTO VXRLTL20 (RECNO,NEXTNUM) VALUES (1,?)")
                     .bind(std::to_string(kBillsInUse + 1)),
                 f))
      return error = f.text(), false;
    for (int i = 1; i <= kBillsInUse; ++i)
      if (!db->run(q32::Sql("INSERT INTO VXRLTL81 (BILLNUMBER,RECNO) VALUES (?,?)")
                       .bind(std::to_string(i))
                       .bind(i),
                   f))
        return error = f.text(), false;
    if (!tx.commit()) return error = tx.failure().text(), false;
    return true;
  }

  explicit ProDatabase(bool pg) {
    if (pg ? !postgres() : !sqlite()) url.clear();
  }
  // Copying is removed because the destructor drops the schema and deletes the folder.
  ProDatabase(const ProDatabase&) = delete;
  ProDatabase& operator=(const ProDatabase&) = delete;

  bool sqlite() {
    char dir[] = "/tmp/probench-XXXXXX";
    if (!mkdtemp(dir)) return error = "no temporary folder", false;
    sqliteDir = dir;
    url = "sqlite:" + (sqliteDir / "pro.db").string();
    return prepare(url, error);
  }

  bool postgres() {
    const char* base = std::getenv("LTL_BENCH_PG_URL");
    if (!base || !*base) return error = "LTL_BENCH_PG_URL is not set", false;
    baseUrl = base;
    q32::Failure f;
    auto admin = q32::Database::open(baseUrl, &f);
    std::string schema = "probench_" + std::to_string(getpid());
    if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) return error = f.text(), false;
    dropSchema = schema;
    url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
          schema + "%2Cpublic";
    return prepare(url, error);
  }

  ~ProDatabase() {
    std::error_code ec;
    if (!sqliteDir.empty()) fs::remove_all(sqliteDir, ec);
    if (!dropSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(baseUrl, &f))
        admin->run("DROP SCHEMA " + dropSchema + " CASCADE", f);
    }
  }
};

// Function-local statics: each engine is seeded once, on first use, and torn down at exit.
ProDatabase& database(bool pg) {
  if (pg) {
    static ProDatabase postgres(true);
    return postgres;
  }
  static ProDatabase sqlite(false);
  return sqlite;
}

// One workstation: connects, waits for the start signal, allocates `count` numbers and writes them.
[[noreturn]] void workstation(const std::string& url, int start, int out, int count) {
  // Runs in a forked child. Every exit goes through _exit, which skips static destructors, so the
  // child never runs the inherited ProDatabase destructor that would drop the schema or delete the
  // folder under the parent. Exit codes are 1 for connect or start, 2 for allocation and 3 for
  // writing.
  q32::Failure f;
  auto db = q32::Database::open(url, &f);
  char go = 0;
  if (!db) {
    std::fprintf(stderr, "workstation: %s\n", f.text().c_str());
    ::_exit(1);
  }
  // Blocks on the shared start pipe until the parent writes one byte per process; each child takes
  // exactly one.
  if (::read(start, &go, 1) != 1) ::_exit(1);
  ltl::freight::KeptMessages messages;
  std::string numbers;
  for (int i = 0; i < count; ++i) {
    auto number = ltl::freight::AllocateProNumber(*db, messages, f);
    if (!number) {
      std::fprintf(stderr, "workstation: %s\n", f.text().c_str());
      ::_exit(2);
    }
    // Numbers are gathered in memory and written only after the last allocation, so pipe writes do
    // not interleave with the contended work.
    numbers += *number + "\n";
  }
  // write may return fewer bytes than asked, so the loop continues from where the last write
  // stopped.
  for (size_t done = 0; done < numbers.size();) {
    ssize_t n = ::write(out, numbers.data() + done, numbers.size() - done);
    if (n <= 0) ::_exit(3);
    done += static_cast<size_t>(n);
  }
  ::_exit(0);
}

void allocate(benchmark::State& state, bool pg) {
  ProDatabase& d = database(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  const int processes = static_cast<int>(state.range(0));
  // seen spans every iteration, so a number repeated in a later round also counts as a duplicate.
  std::set<long long> seen;
  long long handedOut = 0;
  double seconds = 0;
  for (auto _ : state) {
    int start[2];
    // One start pipe is shared by all children of this iteration; a separate out pipe per child
    // carries its numbers back.
    if (::pipe(start) != 0) return state.SkipWithError("pipe");
    std::vector<pid_t> pids;
    std::vector<int> outs;
    for (int p = 0; p < processes; ++p) {
      int out[2];
      if (::pipe(out) != 0) return state.SkipWithError("pipe");
      pid_t pid = ::fork();
      // In the child, the unused pipe ends are closed before it becomes a workstation.
      if (pid == 0) {
        ::close(start[1]);
        ::close(out[0]);
        workstation(d.url, start[0], out[1], kPerProcess);
      }
      ::close(out[1]);
      pids.push_back(pid);
      // The parent closed its copy of out[1] before the next fork, so later children do not
      // inherit it and reading out[0] reaches EOF once this child exits.
      outs.push_back(out[0]);
    }
    ::close(start[0]);
    // Let every workstation connect before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The clock starts just before the go bytes, so connecting is excluded and the time runs from
    // release until every child is reaped.
    auto began = std::chrono::steady_clock::now();
    std::string go(static_cast<size_t>(processes), 'g');
    // One 'g' for each process. Closing the write end afterwards means no child can wait on the
    // pipe forever.
    if (::write(start[1], go.data(), go.size()) != static_cast<ssize_t>(go.size()))
      return state.SkipWithError("cannot start the workstations");
    ::close(start[1]);
    std::vector<std::string> text(outs.size());
    // Each child's pipe is read to EOF in turn.
    for (size_t i = 0; i < outs.size(); ++i) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(outs[i], buf, sizeof buf)) > 0) text[i].append(buf, static_cast<size_t>(n));
      ::close(outs[i]);
    }
    bool ok = true;
    // The iteration counts as good only if every child exited normally with status 0.
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Handed to the benchmark as manual time, since the parent mostly sleeps in read and waitpid.
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.SetIterationTime(took);
    seconds += took;
    if (!ok) return state.SkipWithError("a workstation failed to allocate");
    for (auto& t : text) {
      size_t at = 0;
      // Parses one newline-ended number per allocation; a value at or below 10,000 or one already
      // seen ends the benchmark.
      for (size_t nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1) {
        long long n = std::atoll(t.substr(at, nl - at).c_str());
        if (n <= kBillsInUse || !seen.insert(n).second)
          return state.SkipWithError("a pro number was handed out twice");
        ++handedOut;
      }
    }
  }
  // Over the time the workstations ran, not this process's own CPU time.
  state.counters["allocations/s"] = seconds > 0 ? static_cast<double>(handedOut) / seconds : 0;
  // For example, 8 processes × 200 = 1,600 numbers in 0.4 s give 4,000 allocations/s.
  state.counters["processes"] = processes;
}

void ProNumbers_PostgreSQL(benchmark::State& state) {
  allocate(state, true);
}
void ProNumbers_SQLite(benchmark::State& state) {
  allocate(state, false);
}

// One and eight processes, timed by SetIterationTime, with at least 2 s of measured time, so
// rounds repeat and NEXTNUM keeps rising across them.
BENCHMARK(ProNumbers_PostgreSQL)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ProNumbers_SQLite)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
