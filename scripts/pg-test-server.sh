#!/usr/bin/env bash
# A throwaway PostgreSQL server on loopback for the tests.
#   eval "$(scripts/pg-test-server.sh start)"   # sets LTL_TEST_PG_URL and LTL_PG_DIR
#   scripts/pg-test-server.sh stop "$LTL_PG_DIR"
# Tests run it without fsync for speed; benchmarks set LTL_PG_DURABLE=1 to measure a server as a
# site runs it (fsync and synchronous_commit on).
# With LTL_PG_KEEP=DIR the server lives in DIR, made on first use and kept by stop, so that data
# made once (the benchmarks' large bill file) serves later runs.
# Works as root too: the server then runs as the postgres account, which initdb requires.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-test-server: no PostgreSQL server installed (run scripts/setup.sh)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
  start)
    if [ -n "${LTL_PG_KEEP:-}" ]; then
      mkdir -p "$LTL_PG_KEEP"
      dir=$(cd "$LTL_PG_KEEP" && pwd)
      touch "$dir/keep"
    else
      dir=$(mktemp -d /tmp/ltl-pg.XXXXXX)
    fi
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    durability="-c fsync=off"
    [ "${LTL_PG_DURABLE:-0}" = 1 ] && durability="-c fsync=on -c synchronous_commit=on"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      rm -rf "$dir/data"
      as_owner "$bindir/initdb" -A trust -U postgres -E UTF8 --locale=C -D "$dir/data" >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir $durability -c max_connections=200" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    # The name searches' trigram index needs pg_trgm (postgresql-contrib). Made in template1, every
    # database made later has it, so the schema finds it there and needs no superuser.
    as_owner "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -qc "CREATE EXTENSION IF NOT EXISTS pg_trgm" \
      template1 >/dev/null 2>&1 \
      || echo "pg-test-server: no pg_trgm; name searches run without their trigram index" >&2
    if [ ! -f "$dir/keep" ] || ! as_owner "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -Atqc \
        "SELECT 1 FROM pg_database WHERE datname = 'ltltest'" postgres | grep -q 1; then
      as_owner "$bindir/createdb" -h 127.0.0.1 -p "$port" -U postgres ltltest
    fi
    echo "export LTL_PG_DIR=$dir"
    echo "export LTL_TEST_PG_URL=postgresql://postgres@127.0.0.1:$port/ltltest"
    ;;
  stop)
    dir=${2:?usage: stop DIR}
    [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    [ -f "$dir/keep" ] || rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
