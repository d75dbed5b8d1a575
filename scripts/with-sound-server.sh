#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose default sink is a null sink, and with ALSA's
# default device routed to it, so PortAudio plays into it and its monitor can be recorded. A second
# null sink ("noctiva_second", shown as "Second") is there to change devices to.
# The server is stopped when the command ends. Without pulseaudio the command runs as it is.
set -uo pipefail

if ! command -v pulseaudio >/dev/null 2>&1; then
    exec "$@"
fi

runtime=$(mktemp -d /tmp/noctiva-pulse.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
export PULSE_STATE_PATH="$runtime/state"
export PULSE_SERVER="unix:$runtime/pulse/native"
cat >"$runtime/asound.conf" <<'CONF'
pcm.!default { type pulse }
ctl.!default { type pulse }
CONF
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$runtime/asound.conf"
# A file given as the sink makes the test independent of any hardware. The socket comes last, so a
# client that gets an answer finds both sinks there. Shared memory stays on, as on a desktop: it
# carries the sound from the client straight to the sink's real-time thread, past the server's
# ordinary main thread, which a fully loaded machine can hold back.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --system=false \
    -L "module-null-sink sink_name=noctiva_null rate=44100" \
    -L "module-null-sink sink_name=noctiva_second rate=44100 sink_properties=device.description=Second" \
    -L "module-always-sink" \
    -L "module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1" \
    >"$runtime/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl set-default-sink noctiva_null >/dev/null 2>&1 || true
export NOCTIVA_SOUND_SERVER=1

"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$runtime"
exit $status
