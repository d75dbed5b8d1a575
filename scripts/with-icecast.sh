#!/usr/bin/env bash
# Runs a command with a private Icecast server on a free loopback port, stopped afterwards.
# The command finds it through NOCTIVA_ICECAST_PORT, NOCTIVA_ICECAST_SOURCE_PASSWORD,
# NOCTIVA_ICECAST_ADMIN_PASSWORD, and NOCTIVA_ICECAST_DIR, which holds start.sh and stop.sh to take
# the server away and bring it back during a test. The passwords are made up for this run only.
set -uo pipefail

if ! command -v icecast2 >/dev/null 2>&1; then
    echo "with-icecast.sh: icecast2 is not installed (scripts/bootstrap.sh installs it)" >&2
    exit 1
fi

dir=$(mktemp -d /tmp/noctiva-icecast.XXXXXX)
chmod 755 "$dir"
mkdir -p "$dir/log"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
source_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
admin_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
# Icecast refuses to run as root: it changes to an unprivileged user after reading its config.
owner=""
if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$dir/log"
    owner="<security><chroot>0</chroot><changeowner><user>nobody</user><group>nogroup</group></changeowner></security>"
fi
cat >"$dir/icecast.xml" <<CONF
<icecast>
  <location>test</location>
  <admin>test@localhost</admin>
  <limits><clients>20</clients><sources>4</sources><queue-size>524288</queue-size>
    <client-timeout>30</client-timeout><header-timeout>15</header-timeout>
    <source-timeout>5</source-timeout><burst-size>0</burst-size></limits>
  <authentication>
    <source-password>$source_password</source-password>
    <admin-user>admin</admin-user><admin-password>$admin_password</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>$dir/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>
    <pidfile>$dir/log/icecast.pid</pidfile></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel></logging>
  $owner
</icecast>
CONF
cat >"$dir/start.sh" <<START
#!/bin/sh
icecast2 -c "$dir/icecast.xml" >"$dir/log/stdout.log" 2>&1 &
echo \$! >"$dir/server.pid"
for i in \$(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/status-json.xsl" && exit 0
    sleep 0.05
done
echo "with-icecast.sh: the server did not start" >&2
exit 1
START
cat >"$dir/stop.sh" <<STOP
#!/bin/sh
pid=\$(cat "$dir/server.pid" 2>/dev/null) || exit 0
kill "\$pid" 2>/dev/null
for i in \$(seq 1 100); do
    kill -0 "\$pid" 2>/dev/null || exit 0
    sleep 0.05
done
kill -9 "\$pid" 2>/dev/null
exit 0
STOP
chmod 755 "$dir/start.sh" "$dir/stop.sh"

if ! sh "$dir/start.sh"; then
    cat "$dir/log/stdout.log" "$dir/log/error.log" >&2 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
export NOCTIVA_ICECAST_PORT=$port
export NOCTIVA_ICECAST_SOURCE_PASSWORD=$source_password
export NOCTIVA_ICECAST_ADMIN_PASSWORD=$admin_password
export NOCTIVA_ICECAST_DIR=$dir

"$@"
status=$?
sh "$dir/stop.sh"
rm -rf "$dir"
exit $status
