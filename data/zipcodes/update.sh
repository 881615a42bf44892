#!/usr/bin/env bash
# Rebuilds zipcodes.csv from the npm package "zipcodes" (BSD licence).
# The CSV is committed, so a build needs no network; run this only to take a newer package.
#   data/zipcodes/update.sh [VERSION]     (default: the version named in README.md)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
version=${1:-8.0.0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "zipcodes@$version" >/dev/null && tar xzf "zipcodes-$version.tgz")

# Same layout as the zip import file: a header, then zip,state,city,longitude,latitude.
# Values carry no commas or quotes today; refuse a package that starts to, rather than
# writing a file the importers would split wrongly.
node - "$work/package/lib/codes.js" "$here/zipcodes.csv.tmp" <<'JS'
const [codesPath, outPath] = process.argv.slice(2);
const codes = require(codesPath).codes;
const fs = require('fs');
const lines = ['zip,state,city,longitude,latitude'];
for (const zip of Object.keys(codes).sort()) {
  const z = codes[zip];
  if (!/^\d{5}$/.test(z.zip) || z.zip !== zip) throw new Error(`bad zip ${zip}`);
  for (const v of [z.city, z.state]) {
    if (/[,"\r\n]/.test(v)) throw new Error(`zip ${zip}: value ${JSON.stringify(v)} cannot go into the CSV`);
  }
  if (typeof z.latitude !== 'number' || typeof z.longitude !== 'number') throw new Error(`zip ${zip}: no coordinates`);
  lines.push([zip, z.state, z.city, z.longitude, z.latitude].join(','));
}
fs.writeFileSync(outPath, lines.join('\n') + '\n');
console.log(`zipcodes.csv: ${lines.length - 1} zip codes`);
JS
mv "$here/zipcodes.csv.tmp" "$here/zipcodes.csv"
