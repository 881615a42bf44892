// Rated freight bills entered and saved per second through the entry screen on the headless
// desktop, as clerks enter them: the bill-to, rep, terminals, pickup date and zips typed, five
// class lines each rated by the real batchdos over the file protocol when its weight is left
// (every line of the bill again, as the weight of the shipment changes), "D" to end the lines,
// two PO numbers and one manifest, then Accept. One workstation on SQLite, one on PostgreSQL and
// eight at once on one PostgreSQL server, each a process of its own with its own connection and
// its own rate directory on R: (the rater installed on each workstation, the tariff edition
// shared). Reported: bills/s over the time the workstations ran, and the p50 and p99 of the
// time Accept takes (checks and the save). Afterwards every run checks that no pro number was
// handed out twice and that every bill has its five class lines, two PO numbers and manifest.
#ifdef TARIFFGEN_PATH

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/exports.h"
#include "os/driver.h"
#include "os/headless.h"
#include "os/modules.h"
#include "os/paths.h"
#include "os/process.h"
#include "os/window.h"
#include "q32015/db.h"
#include "q32015/schema.h"

namespace {

namespace fs = std::filesystem;
namespace bs = ltl::billscreen;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 5;

// Today as the screen writes dates, and the tariff edition of this month.
struct Today {
  std::string date, year, month;
  Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    date = buf;
    year = std::to_string(tm.tm_year + 1900);
    std::snprintf(buf, sizeof buf, "%02d", tm.tm_mon + 1);
    month = buf;
  }
};
const Today& today() {
  static Today t;
  return t;
}

// The generated tariff edition of this month, made once and shared by every workstation.
struct Tariff {
  fs::path root, edition;
  std::string error;
  Tariff() {
    char dir[] = "/tmp/billbench-XXXXXX";
    if (!mkdtemp(dir)) {
      error = "no temporary folder";
      return;
    }
    root = dir;
    auto gen = os::runProcess({TARIFFGEN_PATH, "--zipcodes", ZIPCODES_CSV, "--rates",
                               (root / "rates").string(), "--year", today().year, "--month", today().month},
                              std::chrono::minutes(5), {.stdoutFile = root / "tariffgen.out"});
    if (!gen.exited || gen.exitCode != 0) {
      error = "tariffgen failed: " + gen.error;
      return;
    }
    edition = root / "rates" / ("MARS500-" + today().year + today().month + "-R01");
    if (!fs::is_directory(edition)) error = "no edition " + edition.string();
  }
  ~Tariff() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};
Tariff& tariff() {
  static Tariff t;
  return t;
}

// The master files a clerk needs: configuration, rep, a class-rated bill-to with its rate table
// (a lane from Ohio to 432xx at 15% off, minimum 120.00) and a credit limit it never reaches,
// terminals, the zips of the shipper and consignee.
bool prepare(q32::Database& db, std::string& error) {
  auto r = q32::installSchema(db, LTL_SOURCE_DIR "/schema");
  if (!r.ok) return error = r.message(), false;
  const std::string edition = "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('" + today().year +
                              "','" + today().month + "',1)";
  const char* rows[] = {
      "INSERT INTO VXRLTL20 (RECNO,NEXTNUM,ARCATAGORY,DEFSRVTYPE,RATEPATH,RATEBILLS,FUELSRCHG) "
      "VALUES (1,'1000','FRT','STD','R:\\RATES\\','1','')",
      edition.c_str(),
      "INSERT INTO VXRLTL28 (REFERENCE,DESCRIPT,RECNO) VALUES ('STD','Standard',1)",
      "INSERT INTO VXRAR58 (REFERENCE,NAME,RECNO) VALUES ('JS','Jane Smith',1)",
      "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,CITY,STATE,ZIPCODE,FBILLRATE,FBRATETYPE,RECNO) "
      "VALUES ('ACME01','Acme Tool & Die','1 Main St','Cleveland','OH','44103','1','T',1)",
      "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('ACME01','999999999',1)",
      "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,RECNO) VALUES ('ACME01','','',1)",
      "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)",
      "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
      "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('DAY','Dayton',2)",
      "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('44103','Cleveland','OH',1)",
      "INSERT INTO VXRZIP (ZIPCODE,CITY,STATE,RECNO) VALUES ('43215','Columbus','OH',2)",
      "INSERT INTO VXRLTL70 "
      "(REFERENCE,CLASS50,CLASS55,CLASS60,CLASS65,CLASS70,CLASS77,CLASS85,CLASS92,CLASS100,"
      "CLASS110,CLASS125,CLASS150,CLASS175,CLASS200,CLASS250,CLASS300,CLASS400,CLASS500,TARIFF,GLOBDISC,"
      "MINCHG,MAXCHG,RECNO) VALUES "
      "('ACME01','50','55','60','65','70','77.5','85','85','100','110','125','150','175',"
      "'200','250','300','400','500','MARS CURRENT','12','','',1)",
      "INSERT INTO VXRLTL71 (REFERENCE,ORGPNT,ORGZIP,ORGST,DESTPNT,DESTZIP,DESTST,DISCOUNT,MINCHG,MAXCHRG,"
      "ORGSRCH,DESTSRCH,RECNO) VALUES ('ACME01','','','OH','','432','','15','120','','C','C',1)"};
  q32::Failure f;
  for (const char* sql : rows)
    if (!db.run(sql, f)) return error = f.text(), false;
  return true;
}

// A database of one engine with the master files, dropped afterwards.
struct BenchDatabase {
  std::string url, error, dropSchema, baseUrl;
  fs::path sqliteDir;

  explicit BenchDatabase(bool pg) {
    q32::Failure f;
    if (pg) {
      const char* base = std::getenv("LTL_BENCH_PG_URL");
      if (!base || !*base) {
        error = "LTL_BENCH_PG_URL is not set";
        return;
      }
      baseUrl = base;
      auto admin = q32::Database::open(baseUrl, &f);
      std::string schema = "billbench_" + std::to_string(getpid());
      if (!admin || !admin->run("CREATE SCHEMA " + schema, f)) {
        error = f.text();
        return;
      }
      dropSchema = schema;
      url = baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
            schema + "%2Cpublic";
    } else {
      char dir[] = "/tmp/billbench-db-XXXXXX";
      if (!mkdtemp(dir)) {
        error = "no temporary folder";
        return;
      }
      sqliteDir = dir;
      url = "sqlite:" + (sqliteDir / "bills.db").string();
    }
    auto db = q32::Database::open(url, &f);
    if (!db) {
      error = f.text();
    } else if (!prepare(*db, error)) {
      url.clear();
    }
    if (!error.empty()) url.clear();
  }
  BenchDatabase(const BenchDatabase&) = delete;
  BenchDatabase& operator=(const BenchDatabase&) = delete;
  ~BenchDatabase() {
    std::error_code ec;
    if (!sqliteDir.empty()) fs::remove_all(sqliteDir, ec);
    if (!dropSchema.empty()) {
      q32::Failure f;
      if (auto admin = q32::Database::open(baseUrl, &f))
        admin->run("DROP SCHEMA " + dropSchema + " CASCADE", f);
    }
  }
};

extern "C" int benchUserLevel() {
  return 9;
}
extern "C" int benchUserName(char* name) {
  std::snprintf(name, 256, "clerk");
  return 1;
}

[[noreturn]] void quit(int code, const std::string& why) {
  std::fprintf(stderr, "workstation %d: %s\n", static_cast<int>(getpid()), why.c_str());
  std::fflush(stderr);
  ::_exit(code);
}

bool cleanRun(os::HeadlessDesktop& desk, std::string& why) {
  if (desk.failures().empty()) return true;
  why = desk.failures().front();
  return false;
}

// One clerk's bill, typed into the open screen. Returns the milliseconds Accept took.
double enterBill(os::HeadlessDesktop& desk, os::Driver& w, int n) {
  w.type(bs::BillTo, "ACME01");
  w.type(bs::BillRep, "JS");
  w.type(bs::OrgTerm, "CLE");
  w.type(bs::DestTerm, "DAY");
  w.leave(bs::DestTerm, os::Key::Tab);
  w.type(bs::PickupDate, today().date);
  w.leave(bs::PickupDate, os::Key::Tab);
  w.type(bs::ShipZip, "44103");
  w.leave(bs::ShipZip, os::Key::Tab);
  w.type(bs::ConZip, "43215");
  w.leave(bs::ConZip, os::Key::Tab);

  static const char* classes[kLines] = {"50", "70", "92.5", "100", "150"};
  static const char* weights[kLines] = {"200", "450", "800", "1200", "300"};
  auto g = w.grid(bs::LinesGrid);
  for (int i = 0; i < kLines; ++i) {
    const int row = g.rows() - 1;
    g.click(row, bs::line::Pieces);
    g.edit(row, bs::line::Pieces, "2");
    g.key(os::Key::Tab);
    g.edit(row, bs::line::Descript, "Parts " + std::to_string(i + 1));
    g.edit(row, bs::line::Class, classes[i]);
    g.edit(row, bs::line::Weight, weights[i]);
    g.click(row, bs::line::Weight);
    g.key(os::Key::Tab);  // rated here
  }
  const int end = g.rows() - 1;
  g.click(end, bs::line::Pieces);
  g.edit(end, bs::line::Pieces, "D");
  g.key(os::Key::Enter);

  w.selectTab(bs::Pages, bs::StatusPage);
  for (const std::string po : {"PO-A" + std::to_string(n), "PO-B" + std::to_string(n)}) {
    auto p = w.grid(bs::PoGrid);
    const int row = p.rows() - 1;
    p.click(row, 0);
    p.edit(row, 0, po);
    p.key(os::Key::Tab);
  }
  w.grid(bs::ManifestGrid).edit(0, 0, "M" + std::to_string(n % 100));

  desk.expectBox("Print Freight Bill?", "Print", os::Answer::No);
  auto began = Clock::now();
  w.press(bs::Accept);
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// A workstation: its own settings folder and rate directory (the edition linked in), the module
// on its own connection, the bill screen open; waits for the start, enters `bills` bills, then
// writes "pro milliseconds" per bill to `out`.
[[noreturn]] void workstation(const std::string& url, const fs::path& home, int start, int out, int bills) {
  fs::create_directories(home / "settings");
  fs::create_directories(home / "rates");
  std::error_code ec;
  fs::create_symlink(tariff().edition, home / "rates" / tariff().edition.filename(), ec);
  if (ec) quit(1, "cannot link the tariff edition: " + ec.message());
  ::setenv("LTL_SETTINGS_DIR", (home / "settings").c_str(), 1);
  os::mapDrive('R', home);

  q32::Failure f;
  auto db = q32::Database::open(url, &f);
  if (!db) quit(1, f.text());
  static int instanceTag;
  q32::registerDatabase(&instanceTag, db);
  os::HeadlessDesktop desk;
  os::setDesktop(&desk);
  os::registerModule("VXRCMP32.DLL",
                     {{"ReturnCurrentUserLevel", reinterpret_cast<os::ProcAddress>(&benchUserLevel)},
                      {"ReturnCurrentUserName", reinterpret_cast<os::ProcAddress>(&benchUserName)}});
  if (Initialize(&instanceTag) != 1) quit(1, "the module did not initialise");
  os::HostCallbacks callbacks;
  callbacks.moduleHandle = [](std::string_view module) -> std::intptr_t {
    return os::getModuleHandle(module);
  };
  os::Hwnd host = os::createHostFrame("LTL", callbacks);
  if (_CreateNewerFreightBills(host) != 1) quit(1, "the bill screen did not open");
  os::Driver w = os::Driver::active();

  char go = 0;
  if (::read(start, &go, 1) != 1) quit(1, "no start");
  std::string report, why;
  for (int i = 0; i < bills; ++i) {
    double ms = enterBill(desk, w, i);
    if (!cleanRun(desk, why)) quit(2, "bill " + std::to_string(i) + ": " + why);
    report += w.text(bs::BillNumber) + " " + std::to_string(ms) + "\n";
    w.press(bs::New);
    if (!cleanRun(desk, why)) quit(2, "New after bill " + std::to_string(i) + ": " + why);
  }
  for (size_t done = 0; done < report.size();) {
    ssize_t n = ::write(out, report.data() + done, report.size() - done);
    if (n <= 0) ::_exit(3);
    done += static_cast<size_t>(n);
  }
  ::_exit(0);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

void enterBills(benchmark::State& state, bool pg) {
  Tariff& t = tariff();
  if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
  BenchDatabase d(pg);
  if (d.url.empty()) return state.SkipWithError(d.error.c_str());
  const int clients = static_cast<int>(state.range(0));
  const int perClient = static_cast<int>(state.range(1));
  std::vector<double> saves;
  std::set<std::string> pros;
  long long bills = 0;
  double seconds = 0;
  for (auto _ : state) {
    int start[2];
    if (::pipe(start) != 0) return state.SkipWithError("pipe");
    std::vector<pid_t> pids;
    std::vector<int> outs;
    for (int c = 0; c < clients; ++c) {
      int out[2];
      if (::pipe(out) != 0) return state.SkipWithError("pipe");
      std::fflush(nullptr);
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(start[1]);
        ::close(out[0]);
        workstation(d.url, t.root / ("ws" + std::to_string(c) + "-" + std::to_string(getpid())), start[0],
                    out[1], perClient);
      }
      ::close(out[1]);
      pids.push_back(pid);
      outs.push_back(out[0]);
    }
    ::close(start[0]);
    // Every workstation connects and opens its screen before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto began = Clock::now();
    std::string go(static_cast<size_t>(clients), 'g');
    if (::write(start[1], go.data(), go.size()) != static_cast<ssize_t>(go.size()))
      return state.SkipWithError("cannot start the workstations");
    ::close(start[1]);
    std::vector<std::string> text(outs.size());
    for (size_t i = 0; i < outs.size(); ++i) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(outs[i], buf, sizeof buf)) > 0) text[i].append(buf, static_cast<size_t>(n));
      ::close(outs[i]);
    }
    bool ok = true;
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double took = std::chrono::duration<double>(Clock::now() - began).count();
    state.SetIterationTime(took);
    seconds += took;
    if (!ok) return state.SkipWithError("a workstation failed (see its message above)");
    for (auto& s : text) {
      size_t at = 0;
      for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = s.substr(at, nl - at);
        size_t sp = line.find(' ');
        std::string pro = line.substr(0, sp);
        if (pro.empty() || pro == "AUTO" || !pros.insert(pro).second)
          return state.SkipWithError(("pro number " + pro + " handed out twice").c_str());
        saves.push_back(std::atof(line.c_str() + sp + 1));
        ++bills;
      }
    }
  }

  // Nothing lost: every bill stored once, with its five class lines, two PO numbers and manifest.
  q32::Failure f;
  auto db = q32::Database::open(d.url, &f);
  if (!db) return state.SkipWithError(f.text().c_str());
  auto count = [&](const std::string& sql) -> std::map<std::string, long long> {
    std::map<std::string, long long> m;
    auto st = db->prepare(sql, f);
    if (st && st->execute({}, f))
      while (st->next()) m[std::string(st->text(0))] = std::atoll(std::string(st->text(1)).c_str());
    return m;
  };
  auto headers = count("SELECT BILLNUMBER,COUNT(*) FROM VXRLTL81 GROUP BY BILLNUMBER");
  auto lines = count("SELECT BILLNUMBER,COUNT(*) FROM VXRLTL82 WHERE CLASS <> '' GROUP BY BILLNUMBER");
  auto pos = count("SELECT SOURCEREF,COUNT(*) FROM VXRTRPO WHERE SOURCE = 'F' GROUP BY SOURCEREF");
  auto manifests = count("SELECT BILLNUMBER,COUNT(*) FROM VXRLTLMN GROUP BY BILLNUMBER");
  if (f.failed()) return state.SkipWithError(f.text().c_str());
  if (static_cast<long long>(headers.size()) != bills)
    return state.SkipWithError("a bill is missing or extra");
  for (const std::string& pro : pros) {
    if (headers[pro] != 1)
      return state.SkipWithError(("bill " + pro + " stored twice or not at all").c_str());
    if (lines[pro] != kLines) return state.SkipWithError(("bill " + pro + " lost a class line").c_str());
    if (pos[pro] != 2 || manifests[pro] != 1)
      return state.SkipWithError(("bill " + pro + " lost a PO number or its manifest").c_str());
  }

  state.counters["bills/s"] = seconds > 0 ? static_cast<double>(bills) / seconds : 0;
  state.counters["bills"] = static_cast<double>(bills);
  state.counters["clients"] = clients;
  state.counters["save_p50_ms"] = percentile(saves, 0.50);
  state.counters["save_p99_ms"] = percentile(saves, 0.99);
  state.SetLabel(pg ? "PostgreSQL" : "SQLite");
}

void BM_RatedBills_SQLite(benchmark::State& state) {
  enterBills(state, false);
}
void BM_RatedBills_PostgreSQL(benchmark::State& state) {
  enterBills(state, true);
}

// Arguments: clients, bills each.
BENCHMARK(BM_RatedBills_SQLite)->Args({1, 40})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatedBills_PostgreSQL)
    ->Args({1, 40})
    ->Args({8, 25})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

#endif
