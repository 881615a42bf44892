#!/usr/bin/env bash
# Installs what is missing, builds the release and starts the product on the embedded
# SQLite database. Extra arguments go to the desktop host (for example --database URL).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release

bin=build/release/bin
if [ -x "$bin/ltl-desktop" ]; then
  exec "$bin/ltl-desktop" "$@"
fi
echo "Built into $bin:"
ls -1 "$bin"
echo "(the desktop host is not built yet; the programs above are what exists)"
