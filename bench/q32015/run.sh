#!/usr/bin/env bash
# Builds the framework library's benchmark optimised, starts a throwaway PostgreSQL,
# and runs lookups and inserts through the library and through each engine's C API
# side by side; prints the library's overhead over the raw API per engine.
# Extra arguments go to the benchmark (for example --benchmark_min_time=2).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/bench-q32015
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLTL_BUILD_BENCH=ON -DLTL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target q32015_bench -j2

eval "$(LTL_PG_DURABLE=1 scripts/pg-test-server.sh start)"
trap 'scripts/pg-test-server.sh stop "$LTL_PG_DIR"' EXIT

out=$(mktemp /tmp/q32015-bench.XXXXXX.json)
"$build/bin/q32015_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@"

python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {r["run_name"].replace("/real_time", ""): r for r in runs if r.get("aggregate_name") == "median"}
print("\nmedians of the repetitions; overhead = library time per statement over the raw API's - 1")
print("(wall time is what a user waits; client CPU time is what the library itself adds, and is")
print(" steadier on a busy machine)")
for engine in ("SQLite", "PostgreSQL"):
    for op in ("lookup", "insert"):
        raw, lib = med.get(f"{engine}/{op}/raw"), med.get(f"{engine}/{op}/library")
        if raw and lib:
            wall = 100 * (lib["real_time"] / raw["real_time"] - 1)
            cpu = 100 * (lib["cpu_time"] / raw["cpu_time"] - 1)
            print(f"  {engine:10} {op:6}  raw {raw['items_per_second']:10,.0f}/s  library {lib['items_per_second']:10,.0f}/s"
                  f"  overhead wall {wall:6.1f}%  cpu {cpu:6.1f}%")
PY
rm -f "$out"
