#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL server: a cluster made by initdb in a temporary
# folder, listening on a free loopback port and on a socket in that folder, trusted for the user
# "noctiva". The command finds it through
#   NOCTIVA_PG_URI      postgresql://noctiva@127.0.0.1:<port>/postgres (the maintenance database)
#   NOCTIVA_PG_CTL      a script that stops, starts or restarts the server ("$NOCTIVA_PG_CTL stop"),
#                       for tests of a lost connection
#   PGHOST, PGPORT, PGUSER for psql and friends.
# The server is stopped and the folder removed when the command ends, however it ends. As root the
# server runs as "nobody", since PostgreSQL refuses to run as root.
set -uo pipefail

bindir=${NOCTIVA_PG_BINDIR:-}
if [[ -z "$bindir" ]]; then
    for candidate in /usr/lib/postgresql/*/bin; do
        [[ -x "$candidate/initdb" ]] && bindir=$candidate
    done
fi
if [[ -z "$bindir" || ! -x "$bindir/initdb" ]]; then
    echo "with-postgres.sh: initdb not found (install the Debian package postgresql)" >&2
    exit 1
fi

root=$(mktemp -d /tmp/noctiva-pg.XXXXXX)
as_server=()
if [[ $(id -u) -eq 0 ]]; then
    chown nobody "$root"
    as_server=(runuser -u nobody --)
fi
data="$root/data"
cleanup() {
    "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

if ! "${as_server[@]}" "$bindir/initdb" -D "$data" -U noctiva --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$root/initdb.log" 2>&1; then
    cat "$root/initdb.log" >&2
    exit 1
fi
# fsync off: the cluster is thrown away afterwards, and the tests should not wait for the disk.
# Deadlocks are looked for after 50 ms rather than a second, as tests collide on purpose.
server_options="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$root -c fsync=off -c max_connections=50 -c deadlock_timeout=50ms"
if ! "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -o "$server_options" -l "$root/server.log" -w -t 60 start \
        >/dev/null; then
    cat "$root/server.log" >&2
    exit 1
fi

cat >"$root/pg-ctl.sh" <<CTL
#!/usr/bin/env bash
exec ${as_server[*]} "$bindir/pg_ctl" -D "$data" -o "$server_options" -l "$root/server.log" -m fast -w -t 60 "\$1" >/dev/null
CTL
chmod 755 "$root/pg-ctl.sh"

export NOCTIVA_PG_URI="postgresql://noctiva@127.0.0.1:$port/postgres"
export NOCTIVA_PG_CTL="$root/pg-ctl.sh"
export PGHOST=127.0.0.1 PGPORT=$port PGUSER=noctiva

"$@"
status=$?
exit $status
