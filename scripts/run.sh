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
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display here. Run this from a desktop session, or:" >&2
    echo "  QT_QPA_PLATFORM=vnc scripts/run.sh       # then connect a VNC viewer to port 5900" >&2
    echo "  scripts/screenshot.sh CreateTerminals terminals.png   # a picture of one screen" >&2
    echo "  $bin/ltl-cli --help                      # the command-line host" >&2
    exit 1
  fi
  exec "$bin/ltl-desktop" "$@"
fi
echo "Built into $bin:"
ls -1 "$bin"
echo "(the desktop host is not built yet; the programs above are what exists)"
