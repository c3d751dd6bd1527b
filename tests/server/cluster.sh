#!/bin/sh
# A throw-away PostgreSQL cluster for one test run: made in a fresh temporary folder, listening
# only on a Unix socket there (nothing on the network), run as the `postgres` user when the
# tests run as root.
#   cluster.sh start STATE [PORT]
#                            makes and starts it; writes its connection URI to STATE. With PORT
#                            it also listens on that TCP port of the loopback address 127.0.0.1
#                            (never beyond it), and the URI names that address.
#   cluster.sh stop STATE    stops it and removes its folder
#   cluster.sh halt STATE    stops the server and keeps its folder (a server going away)
#   cluster.sh resume STATE  starts the halted server again, as it was
# The tests' cluster does not flush to the disk (fsync=off); SENVORA_PG_FSYNC=on makes it flush as
# a clinic's server does (for the benchmark).
set -eu
action=$1
state=$2
port=${3:-}
bin=${SENVORA_PG_BIN:-/usr/lib/postgresql/15/bin}

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts the server of folder $1; on the TCP port kept in $1/port, if there is one.
run_server() {
    listen="-c listen_addresses=''"
    if [ -f "$1/port" ]; then
        listen="-c listen_addresses=127.0.0.1 -c port=$(cat "$1/port")"
    fi
    as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
        -o "$listen -c unix_socket_directories='$1' -c fsync=${SENVORA_PG_FSYNC:-off} \
            -c max_connections=200" start >/dev/null || { cat "$1/server.log" >&2; exit 1; }
}

stop_cluster() {
    [ -f "$state.dir" ] || return 0
    dir=$(cat "$state.dir")
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    rm -f "$state" "$state.dir"
}

case $action in
start)
    stop_cluster # a cluster a killed run left behind
    if [ ! -x "$bin/initdb" ]; then
        echo "PostgreSQL is not installed ($bin/initdb missing): apt-get install postgresql" >&2
        exit 1
    fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/senvora-pg.XXXXXX")
    echo "$dir" >"$state.dir"
    chmod 0755 "$dir"
    if [ "$(id -u)" = 0 ]; then chown postgres "$dir"; fi
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    if [ -n "$port" ]; then
        echo "$port" >"$dir/port"
        run_server "$dir"
        echo "postgresql://postgres@127.0.0.1:$port/postgres" >"$state"
    else
        run_server "$dir"
        echo "postgresql://postgres@/postgres?host=$dir" >"$state"
    fi
    ;;
stop)
    stop_cluster
    ;;
halt)
    as_owner "$bin/pg_ctl" -D "$(cat "$state.dir")/data" -m fast -w stop >/dev/null
    ;;
resume)
    run_server "$(cat "$state.dir")"
    ;;
*)
    echo "usage: $0 start STATE [PORT] | stop|halt|resume STATE" >&2
    exit 2
    ;;
esac
