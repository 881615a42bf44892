// Rating a five-line class-rated bill through the rating engine (lane lookups, five batch rater
// calls, totals) on SQLite, against a full generated tariff edition:
//   - over the file protocol with the real batchdos, as the product runs it;
//   - over the file protocol polled once a second, as the protocol was first written;
//   - with the rater called in this process (no files, no process);
// and a bare process start for scale. Figures are medians of milliseconds per bill.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ltl/rating/engine.h"
#include "os/paths.h"
#include "os/process.h"
#include "q32015/schema.h"
#include "tools/rater/rating.h"
#include "tools/rater/record.h"
#include "tools/rater/tariff.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A rate directory with the generated edition "MARS 500" 2025/01, mapped as R:, and a SQLite
// database whose customer rates against it.
struct RatingSetup {
  // root is the mkdtemp directory and holds everything the setup makes (tariffgen.out, rating.db
  // and the rates folder), so removing root in the destructor removes all of it; rates is where
  // tariffgen writes the edition and where batchdos later runs.
  fs::path root, rates;
  std::shared_ptr<q32::Database> db;
  // Stays empty only when every step below succeeded; each step that fails stores its reason and
  // returns, so later members such as db may be null, and each BM_ function except BM_ProcessStart
  // checks this before rating.
  std::string error;

  RatingSetup() {
    // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable char array and
    // not a string literal.
    char dir[] = "/tmp/ratebench-XXXXXX";
    if (!mkdtemp(dir)) {
      error = "no temporary folder";
      return;
    }
    root = dir;
    rates = root / "rates";
    fs::create_directories(rates);
    // tariffgen gets five minutes to write the whole edition into rates, and its stdout goes to
    // root/tariffgen.out, not the benchmark's console.
    auto gen = os::runProcess({TARIFFGEN_PATH, "--zipcodes", ZIPCODES_CSV, "--rates", rates.string()},
                              std::chrono::minutes(5), {.stdoutFile = root / "tariffgen.out"});
    if (!gen.exited || gen.exitCode != 0) {
      error = "tariffgen failed: " + gen.error;
      return;
    }
    // The seeded VXRLTL20 row stores its rate path as an R: path, so R: is mapped to root before
    // the database is opened.
    os::mapDrive('R', root);
    q32::Failure f;
    db = q32::Database::open("sqlite:" + (root / "rating.db").string(), &f);
    if (!db) {
      error = f.text();
      return;
    }
    auto r = q32::installSchema(*db, LTL_SOURCE_DIR "/schema");
    if (!r.ok) {
      error = r.message();
      return;
    }
    // Every row uses RECNO 1, and the customer rows use reference ACME01, the same value bill()
    // sets as BILLTO and SHIPPER and rateBills loads; the loop stops at the first failed insert
    // and keeps the rows before it.
    for (
        const char* sql :
        {"INSERT INTO VXRLTL20 (RECNO,RATEPATH,RATEBILLS,FUELSRCHG) VALUES (1,'R:\\RATES\\','1','5.00')",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2025','01',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,FBILLRATE,FBRATETYPE,RECNO) VALUES ('ACME01','Acme','1','T',1)",
         "INSERT INTO VXRLTL70 "
         "(REFERENCE,CLASS50,CLASS55,CLASS60,CLASS65,CLASS70,CLASS77,CLASS85,CLASS92,CLASS100,"
         "CLASS110,CLASS125,CLASS150,CLASS175,CLASS200,CLASS250,CLASS300,CLASS400,CLASS500,TARIFF,GLOBDISC,"
         "MINCHG,"
         "MAXCHG,RECNO) VALUES "
         "('ACME01','50','55','60','65','70','77.5','85','85','100','110','125','150','175',"
         "'200','250','300','400','500','MARS CURRENT','12','','',1)",
         "INSERT INTO VXRLTL71 (REFERENCE,ORGPNT,ORGZIP,ORGST,DESTPNT,DESTZIP,DESTST,DISCOUNT,MINCHG,MAXCHRG,"
         "ORGSRCH,DESTSRCH,RECNO) VALUES ('ACME01','','','OH','','432','','15','120','',"
         "'C','C',1)"})
      if (!db->run(sql, f)) {
        error = f.text();
        return;
      }
  }
  // db is reset first so the SQLite file is closed before its folder is deleted; the error_code
  // overload keeps a failed delete from throwing in a destructor, and root is empty when mkdtemp
  // failed.
  ~RatingSetup() {
    db.reset();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

// A function-local static, built by the first benchmark that asks for it and shared by all the
// rest, so tariffgen and the schema install run once per process; BM_ProcessStart never calls it
// and never waits on it.
RatingSetup& setup() {
  static RatingSetup s;
  return s;
}

// One Ohio-to-Ohio shipment from 44103 to 43215, billed to the seeded customer ACME01.
ltl::freight::FreightBill bill() {
  ltl::freight::FreightBill b;
  b.PICKUPDATE = "03/14/2025";
  b.BILLREP = "JS";
  b.BILLTO = "ACME01";
  b.SHIPPER = "ACME01";
  b.SHIPSTATE = "OH";
  b.SHIPZIP = "44103";
  b.CONSTATE = "OH";
  b.CONZIP = "43215";
  return b;
}

// Five rated lines weighing 200+450+800+1200+300 = 2950 in all, followed by a sixth line whose
// PIECES is "NEW" and that has no class or weight.
std::vector<ltl::freight::BillLine> lines() {
  std::vector<ltl::freight::BillLine> out;
  const char* classes[] = {"50", "70", "92.5", "100", "150"};
  const char* weights[] = {"200", "450", "800", "1200", "300"};
  for (int i = 0; i < 5; ++i) {
    ltl::freight::BillLine l;
    l.PIECES = "1";
    l.DESCRIPT = "Line";
    l.CLASS = classes[i];
    l.WEIGHT = weights[i];
    out.push_back(l);
  }
  ltl::freight::BillLine entry;
  entry.PIECES = "NEW";
  out.push_back(entry);
  return out;
}

// The rater in this process: the same library batchdos is built from, the edition opened once.
class InProcessChannel : public ltl::rating::RaterChannel {
 public:
  // The edition is opened once when the channel is built, so each exchange pays only for rating
  // and not for opening the tariff.
  explicit InProcessChannel(const fs::path& rates)
      : tariff_(rater::Tariff::open(rates / "MARS500-202501-R01")) {}
  // Ignores the three string_view arguments, rates the parsed request against the open edition,
  // writes the answer into a copy of the request record, and always reports success.
  Result exchange(std::string_view, std::string_view, const std::string& record, std::string_view) override {
    Result r;
    auto request = rater::parseRequestRecord(record);
    std::string line = record;
    rater::writeAnswer(line, rater::rateShipment(tariff_, request.originZip, request.destZip,
                                                 request.freightClass, request.weight));
    r.ok = true;
    r.answerLine = line;
    return r;
  }

 private:
  rater::Tariff tariff_;
};

// Config and the ACME01 rating are loaded once outside the loop; a fresh bill and fresh lines are
// built every iteration because RateBill fills them in, for example INVAMT, and only the RateBill
// call is added to ms.
void rateBills(benchmark::State& state, ltl::rating::RaterChannel& channel) {
  RatingSetup& s = setup();
  ltl::rating::RatingContext ctx;
  q32::Failure f;
  if (!ltl::rating::LoadRatingConfig(*s.db, ctx.config, f) ||
      !ltl::rating::LoadBillToRating(*s.db, "ACME01", ctx, f))
    return state.SkipWithError(f.text().c_str());
  ltl::rating::BatchRater rater(*s.db, channel);
  ltl::rating::KeptPrompts prompts;
  ltl::rating::RatingEngine engine(*s.db, ctx, rater, prompts);
  std::vector<double> ms;
  std::string invoice;
  for (auto _ : state) {
    auto b = bill();
    auto l = lines();
    auto began = Clock::now();
    auto r = engine.RateBill(b, l);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    // A bill that did not finish, or that raised any prompt, ends the run; the message takes the
    // first prompt's text, or "rating stopped", and appends rates/batchrun.log, which reads as
    // empty when no log file exists.
    if (!r.done || !prompts.said.empty()) {
      std::ifstream in(s.rates / "batchrun.log");
      std::stringstream log;
      log << in.rdbuf();
      std::string why =
          (prompts.said.empty() ? "rating stopped" : prompts.said[0].text) + "; log: " + log.str();
      return state.SkipWithError(why.c_str());
    }
    invoice = b.INVAMT;
  }
  // The median is ms[size/2] of the sorted times: with 40 runs that is index 20, the upper of the
  // two middle values, and with a single run it is that run's own time.
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.SetLabel("invoice " + invoice);
}

// batchdos is looked for in the folder of BATCHDOS_PATH, and the shared setup root is used as the
// module batch folder.
ltl::rating::FileRaterChannel::Options fileOptions() {
  ltl::rating::FileRaterChannel::Options o;
  o.programFolders = {fs::path(BATCHDOS_PATH).parent_path()};
  o.moduleBatchFolder = setup().root;
  return o;
}

void BM_RateBill_FileProtocol(benchmark::State& state) {
  if (!setup().error.empty()) return state.SkipWithError(setup().error.c_str());
  ltl::rating::FileRaterChannel channel(fileOptions());
  rateBills(state, channel);
}
BENCHMARK(BM_RateBill_FileProtocol)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RateBill_FileProtocol_PolledEverySecond(benchmark::State& state) {
  if (!setup().error.empty()) return state.SkipWithError(setup().error.c_str());
  auto o = fileOptions();
  // A fixed one-second first and longest poll with directory watching off, so the channel notices
  // each answer only on a poll; the single iteration makes the reported median that one bill's
  // time.
  o.firstPoll = o.longestPoll = std::chrono::milliseconds(1000);
  o.watchDirectory = false;
  ltl::rating::FileRaterChannel channel(o);
  rateBills(state, channel);
}
BENCHMARK(BM_RateBill_FileProtocol_PolledEverySecond)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RateBill_InProcess(benchmark::State& state) {
  if (!setup().error.empty()) return state.SkipWithError(setup().error.c_str());
  InProcessChannel channel(setup().rates);
  rateBills(state, channel);
}
BENCHMARK(BM_RateBill_InProcess)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// One batchdos run on a request, started and waited for: the floor under one protocol call.
void BM_BatchdosRun(benchmark::State& state) {
  RatingSetup& s = setup();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  rater::RequestFields f;
  // The comma operator chains these assignments into one statement per line.
  f.destZip = "43215", f.originZip = "44103", f.freightClass = "100", f.weight = "500.00";
  f.year = "2025", f.month = "01", f.release = "01";
  // The record is rewritten to BENCH.TXT before each run, outside the timed span, so each timed
  // span covers only batchdos starting, rating that one request and exiting.
  const std::string request = rater::buildRequestRecord(f) + "\r\n";
  fs::path file = s.rates / "BENCH.TXT";
  std::vector<double> ms;
  for (auto _ : state) {
    std::ofstream(file, std::ios::trunc) << request;
    auto began = Clock::now();
    auto r = os::runProcess({BATCHDOS_PATH, file.string()}, std::chrono::seconds(30),
                            {.workingDirectory = s.rates});
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    if (!r.exited || r.exitCode != 0) return state.SkipWithError("batchdos did not rate");
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
}
BENCHMARK(BM_BatchdosRun)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts /bin/true with no arguments and no setup, so the median is just the cost of starting and
// reaping one process.
void BM_ProcessStart(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    auto began = Clock::now();
    auto r = os::runProcess({"/bin/true"}, std::chrono::seconds(10));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    if (!r.exited) return state.SkipWithError(r.error.c_str());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
}
BENCHMARK(BM_ProcessStart)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
