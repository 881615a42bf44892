#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and warnings as errors, starts a
# throwaway PostgreSQL server and runs every test on SQLite and on PostgreSQL.
# Extra arguments go to ctest (for example -R Profile).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
preset=${LTL_PRESET:-ci}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

eval "$(scripts/pg-test-server.sh start)"
trap 'scripts/pg-test-server.sh stop "$LTL_PG_DIR"' EXIT
export LTL_REQUIRE_PG=1          # a SQL test that cannot reach PostgreSQL fails instead of skipping
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
ctest --preset "$preset" -j"$(nproc)" "$@"
