#!/usr/bin/env bash
# Builds the module's benchmark optimised, starts a PostgreSQL server (durable: fsync and
# synchronous_commit on, as a site runs it) and runs every benchmark of bench/ltl in one run.
# Extra arguments go to the benchmark (for example --benchmark_filter=Zip).
# The large bill file of the search and archiving benchmarks is made on the first run and kept
# under build/bench-ltl (SQLite file in data/, the server's folder in pg/) for the next ones.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/bench-ltl
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLTL_BUILD_BENCH=ON -DLTL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target ltl_bench -j2

eval "$(LTL_PG_KEEP="$PWD/$build/pg" LTL_PG_DURABLE=1 scripts/pg-test-server.sh start)"
trap 'scripts/pg-test-server.sh stop "$LTL_PG_DIR"' EXIT
export LTL_BENCH_PG_URL="$LTL_TEST_PG_URL"
export LTL_BENCH_DATA="$PWD/$build/data"
"$build/bin/ltl_bench" "$@"
