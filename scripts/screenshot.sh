#!/usr/bin/env bash
# Saves a picture of one screen of the module, without a display:
#   scripts/screenshot.sh CreateTerminals terminals.png [--database URL]
# The first argument is the menu export that opens the screen. Further arguments go to ltl-desktop:
# --type ID=TEXT and --press ID act on the screen before the picture, in order, as a person would.
# The picture of a rated bill: demo bill 100001 loaded by its pro number, picked up in the demo
# tariff's month and rated by the batch rater with Re-Calc, on a fresh demo database:
#   XDG_DATA_HOME=$(mktemp -d) LTL_SETTINGS_DIR=$(mktemp -d) scripts/screenshot.sh _CreateNewerFreightBills \
#     docs/screenshots/rated-bill.png --type 101=100001 --type 104=03/10/2025 --type 107=03/11/2025 --press 388
# Builds the release first when the desktop host is not there yet. Runs on Qt's offscreen platform;
# with LTL_SCREENSHOT_XVFB=1 under xvfb-run instead (a real X server). LTL_BIN_DIR picks another build's programs.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 EXPORT OUTPUT.png [--database URL] [--type ID=TEXT | --press ID]..." >&2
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
