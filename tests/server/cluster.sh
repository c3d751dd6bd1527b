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
#   cluster.sh freeze STATE  stops every process of the server where it is (SIGSTOP): its
#                            connections stay open and nothing answers, as on a paused machine
#   cluster.sh thaw STATE    lets them run on (SIGCONT)
#   cluster.sh standby STATE PRIMARY
#                            makes and starts a standby of the running cluster of state file
#                            PRIMARY (pg_basebackup over its socket, streaming as `standby1`),
#                            which the primary then waits for at every commit (synchronous
#                            replication); writes the standby's URI to STATE
#   cluster.sh promote STATE makes the standby a primary, open to writes
#   cluster.sh kill STATE    kills every process of the server (SIGKILL): a machine lost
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

# Sends signal $1 to the server of folder $2 and to every process it started; the server first,
# so that it starts none meanwhile (and, letting them run on, last).
signal_server() {
    server=$(head -n 1 "$2/data/postmaster.pid")
    children=$(pgrep -P "$server" || true)
    if [ "$1" = CONT ]; then kill -CONT $children "$server"; else kill "-$1" "$server" $children; fi
}

stop_cluster() {
    [ -f "$state.dir" ] || return 0
    dir=$(cat "$state.dir")
    if [ -d "$dir/data" ]; then
        signal_server CONT "$dir" 2>/dev/null || true # a frozen server hears no stop
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    rm -f "$state" "$state.dir"
}

# A fresh folder for a cluster, kept in $state.dir.
new_folder() {
    stop_cluster # a cluster a killed run left behind
    if [ ! -x "$bin/initdb" ]; then
        echo "PostgreSQL is not installed ($bin/initdb missing): apt-get install postgresql" >&2
        exit 1
    fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/senvora-pg.XXXXXX")
    echo "$dir" >"$state.dir"
    chmod 0755 "$dir"
    if [ "$(id -u)" = 0 ]; then chown postgres "$dir"; fi
}

# Runs one statement on the server of socket folder $1; prints its answer.
query() {
    as_owner "$bin/psql" -h "$1" -U postgres -d postgres -qAt -c "$2"
}

case $action in
start)
    new_folder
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
standby)
    primary=$(cat "$3.dir")
    new_folder
    as_owner "$bin/pg_basebackup" -h "$primary" -U postgres -X stream -R -D "$dir/data" \
        >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
    echo "primary_conninfo = 'host=$primary user=postgres application_name=standby1'" |
        as_owner tee -a "$dir/data/postgresql.auto.conf" >/dev/null
    run_server "$dir"
    query "$primary" "ALTER SYSTEM SET synchronous_standby_names = 'standby1'" >/dev/null
    query "$primary" "SELECT pg_reload_conf()" >/dev/null
    tries=0
    until [ "$(query "$primary" "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ]; do
        tries=$((tries + 1))
        if [ $tries -gt 600 ]; then echo "the standby does not stream" >&2; exit 1; fi
        sleep 0.1
    done
    echo "postgresql://postgres@/postgres?host=$dir" >"$state"
    ;;
promote)
    as_owner "$bin/pg_ctl" -D "$(cat "$state.dir")/data" -w -t 60 promote >/dev/null
    ;;
kill)
    signal_server KILL "$(cat "$state.dir")"
    ;;
freeze)
    signal_server STOP "$(cat "$state.dir")"
    ;;
thaw)
    signal_server CONT "$(cat "$state.dir")"
    ;;
*)
    echo "usage: $0 start STATE [PORT] | standby STATE PRIMARY |" \
        "stop|halt|resume|freeze|thaw|promote|kill STATE" >&2
    exit 2
    ;;
esac
