// Shipments rated per second: in-process through the library, and end to end through the file
// protocol (request and busy log written, batchdos started, log polled, answer read), side by
// side on one tariff edition generated from the zip code reference data (about 320,000 lanes).
//
//   rater_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "tools/rater/freight.h"
#include "tools/rater/generator.h"
#include "tools/rater/rating.h"
#include "tools/rater/record.h"
#include "tools/rater/tariff.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Shipment {
  std::string origin, dest;
  uint32_t originZip, destZip;
  int cls;
  rater::Decimal weight;
  std::string weightText;
};

struct World {
  fs::path rates;
  fs::path folder;
  std::vector<Shipment> shipments;

  World() {
    // The rate directory goes under $TMPDIR (default /tmp): the file system it is on matters.
    std::string pattern = (fs::temp_directory_path() / "rater-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    rates = pattern;
    std::cerr << "rate directory " << rates.string() << "\n";
    auto zips = rater::readZipCodes(ZIPCODES_CSV);
    rater::GeneratorOptions options;
    options.edition = rater::Edition{"MARS 500", 2006, 4, 3};
    auto t0 = Clock::now();
    auto g = rater::generateEdition(zips, options, rates);
    folder = g.folder;
    std::cerr << "generated " << g.lanes << " lanes, " << g.scales << " scales from " << g.prefixes
              << " zip prefixes in " << std::chrono::duration<double>(Clock::now() - t0).count() << " s\n";
    // File times are coarse: an index built in the same second as its sources is checked by
    // content until it is rewritten later. Let that happen once, as the first runs would.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    if (!rater::Tariff::open(folder).mapped()) throw std::runtime_error("index not used");

    // Shipments between served zips (lanes exist for the contiguous states), classes and
    // weights spread over every break.
    rater::Tariff tariff = rater::Tariff::open(folder);
    std::mt19937 rng(20060403);
    std::vector<const rater::ZipCode*> served;
    for (const auto& z : zips)
      if (tariff.findLane(z.zip, z.zip)) served.push_back(&z);
    std::uniform_int_distribution<size_t> pick(0, served.size() - 1);
    std::uniform_int_distribution<int> cls(0, rater::kClassCount - 1);
    std::uniform_real_distribution<double> logWeight(std::log(5.0), std::log(45000.0));
    for (int i = 0; i < 4096; ++i) {
      Shipment s;
      const auto* o = served[pick(rng)];
      const auto* d = served[pick(rng)];
      char zip[8];
      std::snprintf(zip, sizeof zip, "%05u", o->zip);
      s.origin = zip;
      std::snprintf(zip, sizeof zip, "%05u", d->zip);
      s.dest = zip;
      s.originZip = o->zip;
      s.destZip = d->zip;
      s.cls = cls(rng);
      char w[32];
      std::snprintf(w, sizeof w, "%.2f", std::round(std::exp(logWeight(rng))));
      s.weightText = w;
      s.weight = *rater::Decimal::parse(w);
      shipments.push_back(std::move(s));
    }
  }
  ~World() {
    std::error_code ec;
    fs::remove_all(rates, ec);
  }
};

World& world() {
  static World w;
  return w;
}

void BM_RateInProcess(benchmark::State& state) {
  World& w = world();
  rater::Tariff tariff = rater::Tariff::open(w.folder);
  size_t i = 0;
  for (auto _ : state) {
    const Shipment& s = w.shipments[i++ & 4095];
    rater::Rating r = rater::rateShipment(tariff, s.originZip, s.destZip, s.cls, s.weight);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RateInProcess);

// As above, plus reading the request record and writing the answer into it.
void BM_RateInProcessRecord(benchmark::State& state) {
  World& w = world();
  rater::Tariff tariff = rater::Tariff::open(w.folder);
  std::vector<std::string> records;
  for (const Shipment& s : w.shipments) {
    rater::RequestFields f{s.dest, s.origin, std::string(rater::kClassNames[s.cls]), s.weightText, "2006",
                           "04",   "03"};
    records.push_back(rater::buildRequestRecord(f));
  }
  size_t i = 0;
  for (auto _ : state) {
    std::string line = records[i++ & 4095];
    rater::RateRequest req = rater::parseRequestRecord(line);
    rater::Rating r = rater::rateShipment(tariff, req.originZip, req.destZip, req.freightClass, req.weight);
    rater::writeAnswer(line, r);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RateInProcessRecord);

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readFirstLine(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

// The caller's side of the protocol, polling as fast as it can rather than once a second.
void BM_RateEndToEnd(benchmark::State& state) {
  World& w = world();
  fs::path request = w.rates / "BENCH.TXT", log = w.rates / "batchrun.log";
  std::string arg = request.string();
  std::vector<double> latencies, writes;
  size_t i = 0;
  for (auto _ : state) {
    const Shipment& s = w.shipments[i++ & 4095];
    auto start = Clock::now();
    rater::RequestFields f{s.dest, s.origin, std::string(rater::kClassNames[s.cls]), s.weightText, "2006",
                           "04",   "03"};
    writeFile(request, rater::buildRequestRecord(f) + "\n");
    writeFile(log, "b\n");
    writes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    pid_t pid;
    char* argv[] = {const_cast<char*>("batchdos"), arg.data(), nullptr};
    if (posix_spawn(&pid, BATCHDOS_PATH, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start batchdos");
      break;
    }
    std::optional<rater::ModuleAnswer> answer;
    for (;;) {
      if ((answer = rater::readAnswer(readFirstLine(request)))) break;
      std::string mark = readFirstLine(log);
      if (!mark.empty() && mark[0] != 'b') {
        // The answer may have landed between the two reads: the log is written last.
        answer = rater::readAnswer(readFirstLine(request));
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    auto end = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!answer) {
      state.SkipWithError(("no answer: " + readFirstLine(log)).c_str());
      break;
    }
    double seconds = std::chrono::duration<double>(end - start).count();
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2] * 1000;
    state.counters["p90_ms"] = latencies[latencies.size() * 9 / 10] * 1000;
    state.counters["max_ms"] = latencies.back() * 1000;
    // The caller's own part: writing the request and the busy mark anew.
    std::sort(writes.begin(), writes.end());
    state.counters["write_median_ms"] = writes[writes.size() / 2] * 1000;
  }
}
BENCHMARK(BM_RateEndToEnd)->UseManualTime()->Iterations(500);

// The floor under the end-to-end figure: starting a static do-nothing process and reaping it.
void BM_ProcessStartFloor(benchmark::State& state) {
  world();
  std::vector<double> latencies;
  for (auto _ : state) {
    auto start = Clock::now();
    pid_t pid;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start /bin/true");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) state.counters["median_ms"] = latencies[latencies.size() / 2] * 1000;
}
BENCHMARK(BM_ProcessStartFloor)->UseManualTime()->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
