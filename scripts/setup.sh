#!/usr/bin/env bash
# Installs, from Debian's archive, every package the product and its tests need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql postgresql-contrib
  qt6-base-dev libcurl4-openssl-dev libssl-dev
  xvfb x11-apps netpbm poppler-utils python3 python3-aiosmtpd
  clang-format fonts-dejavu-core
  qt6-image-formats-plugins
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

# The independent X12 checker the EDI tests run: node-x12 from npm, at the version the lock file
# names, into tests/x12check/node_modules.
edi_packages=(nodejs npm)
edi_missing=()
for p in "${edi_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || command -v "${p%js}" >/dev/null ||
    edi_missing+=("$p")
done
if ((${#edi_missing[@]})); then
  echo "setup: installing ${edi_missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${edi_missing[@]}"
fi
x12check="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/x12check"
if [ ! -f "$x12check/node_modules/node-x12/package.json" ]; then
  echo "setup: installing node-x12 into $x12check"
  (cd "$x12check" && npm ci --no-audit --no-fund --loglevel=error)
fi
