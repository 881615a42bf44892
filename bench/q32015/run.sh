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

eval "$(scripts/pg-test-server.sh start)"
trap 'scripts/pg-test-server.sh stop "$LTL_PG_DIR"' EXIT

out=$(mktemp /tmp/q32015-bench.XXXXXX.json)
"$build/bin/q32015_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@"

python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {r["run_name"].replace("/real_time", ""): r["items_per_second"] for r in runs if r.get("aggregate_name") == "median"}
print("\nstatements per second (median of the repetitions) and the library's overhead over the raw API")
for engine in ("SQLite", "PostgreSQL"):
    for op in ("lookup", "insert"):
        raw, lib = med.get(f"{engine}/{op}/raw"), med.get(f"{engine}/{op}/library")
        if raw and lib:
            print(f"  {engine:10} {op:6}  raw {raw:12,.0f}/s  library {lib:12,.0f}/s  overhead {100 * (raw / lib - 1):5.1f}%")
PY
rm -f "$out"
