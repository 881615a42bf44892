#!/usr/bin/env bash
# Saves a picture of one screen of the module, without a display:
#   scripts/screenshot.sh CreateTerminals terminals.png [--database URL]
# The first argument is the menu export that opens the screen. Builds the release first when the
# desktop host is not there yet. Runs on Qt's offscreen platform; with LTL_SCREENSHOT_XVFB=1 under
# xvfb-run instead (a real X server). LTL_BIN_DIR picks another build's programs.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 EXPORT OUTPUT.png [--database URL]" >&2
  exit 2
fi
screen=$1
out=$2
shift 2
case "$out" in
  /*) ;;
  *) out="$PWD/$out" ;;
esac
cd "$(dirname "$0")/.."

bin=${LTL_BIN_DIR:-build/release/bin}
if [ ! -x "$bin/ltl-desktop" ]; then
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release
fi

args=(--screenshot "$screen" --output "$out" "$@")
if [ "${LTL_SCREENSHOT_XVFB:-0}" = 1 ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$bin/ltl-desktop" "${args[@]}"
fi
QT_QPA_PLATFORM=offscreen exec "$bin/ltl-desktop" "${args[@]}"
