#!/usr/bin/env bash
# Makes the pictures of printed documents in docs/reports/: a freight bill invoice, a manifest and
# the A/R transfer report, printed by the command-line host from the demo data (with a manifest and
# an A/R posting run added) and turned into PNG with pdftoppm.
# Usage: scripts/report-pictures.sh [BUILD_DIR]   (default build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
cli="$build/bin/ltl-cli"
[ -x "$cli" ] || { echo "report-pictures: build ltl-cli first ($cli)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LTL_SETTINGS_DIR="$work/settings" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
db="$work/demo.sqlite"
"$cli" --quiet --database "sqlite:$db" init --demo >/dev/null 2>&1

sqlite3 "$db" <<'SQL'
INSERT INTO VXRLTL50 (REFERENCE,RECNO,ENTDATE,BILLREP,TRACTOR,DRIVER,TRAILER1,ORIGTERM,ORIGTIME,DESTTERM,MILES,MNFSTTYPE,DRVROUTE)
  VALUES ('501',1,'2024-02-06','JS','TR12','D104','T1042','CLE','0630','CMH','143','D','CMH1');
INSERT INTO VXRLTL51 (PRONUM,HM,PIECES,WEIGHT,CONSIGNEE,CITY,COLLECT,FB,LINK,RECNO,PICKUP,PRINT)
  SELECT BILLNUMBER,'',
         (SELECT PIECES FROM VXRLTL82 L WHERE L.BILLNUMBER = B.BILLNUMBER AND L.DESCRIPT = 'Invoice Total'),
         (SELECT WEIGHT FROM VXRLTL82 L WHERE L.BILLNUMBER = B.BILLNUMBER AND L.DESCRIPT = 'Invoice Total'),
         CONNAME,CONCITY,CASE WHEN BILLTYPE = '2' THEN '1' ELSE '0' END,'1','501',RECNO,'0','0'
  FROM VXRLTL81 B WHERE BILLNUMBER IN ('100001','100002','100003','100005');
INSERT INTO VXRLTL54 (LINK,COMMENTS,RECNO) VALUES ('501','Buckeye dock 4 closes at noon.',1);
INSERT INTO VXRLTLT1 (BILLNUM,INVAMT,ARACCOUNT,BILLREF,BILLNAME,LINK,ERRORMSG,RECNO,PONUMBER,PUDATE)
  SELECT BILLNUMBER,BILLAMT,'FRT',BILLTO,BILLNAME,'42',
         CASE WHEN BILLNUMBER = '100003' THEN 'Bill To Customer : ' || BILLTO || ' Not Found In A/R Customer File' ELSE '' END,
         RECNO,PONUMBER,PICKUPDATE
  FROM VXRLTL81 WHERE BILLNUMBER IN ('100001','100002','100003','100005','100006');
SQL

mkdir -p docs/reports
picture() {  # name, then the print command's arguments
  local name=$1
  shift
  "$cli" --quiet --database "sqlite:$db" print "$@" --output "$work/$name.pdf" >/dev/null
  pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/$name.pdf" "docs/reports/$name"
  echo "docs/reports/$name.png"
}
picture invoice invoice 100001
picture manifest manifest 501
picture ar-transfer ar-transfer 42 "LTL Freight Bills - Ready To Post To A/R"
