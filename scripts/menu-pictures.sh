#!/usr/bin/env bash
# Walks both menus in the desktop host without a display and saves one picture per entry (the
# window it opens, or the box a batch ends with), then the windows of the bill screen's buttons
# (appointments, customer display, A/P invoice), on a new database with the demo data:
#   scripts/menu-pictures.sh [FOLDER]          (default build/menu-pictures)
# Builds the picture program first when it is not there yet. LTL_BIN_DIR picks another build's
# programs (default build/release/bin). Exits 1 when an entry opened nothing and said nothing.
set -euo pipefail
out=${1:-build/menu-pictures}
case "$out" in
  /*) ;;
  *) out="$PWD/$out" ;;
esac
cd "$(dirname "$0")/.."

bin=${LTL_BIN_DIR:-build/release/bin}
if [ ! -x "$bin/ltl_menu_pictures" ]; then
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target ltl_menu_pictures
fi

bin=$(cd "$bin" && pwd)
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
mkdir -p "$out"
LTL_SETTINGS_DIR="$settings" LTL_MODULE_DIR="$bin" QT_QPA_PLATFORM=offscreen \
  "$bin/ltl_menu_pictures" "$out" 2> >(grep -v 'propagateSizeHints' >&2)
