#!/usr/bin/env bash
# The air owes nothing to the window's thread: noctiva in a real X server (Xvfb) plays a list of
# three tones that join without a fade; just before the first join the window's thread is held
# for 3 s (F12 with NOCTIVA_TEST_STALL_MS, a switch for tests), and the recording of the private
# sound server's null sink must show both joins with no gap.
#
# Usage: e2e_air_holds.sh NOCTIVA   (run under scripts/with-sound-server.sh)
# Exit 77 (skipped) only when the tools are missing.
set -uo pipefail

noctiva=$1
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool parecord sox python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "e2e: skipped: '$tool' is not installed (scripts/bootstrap.sh installs it)"
        exit 77
    fi
done
if [ -z "${NOCTIVA_SOUND_SERVER:-}" ]; then
    echo "e2e: skipped: no private sound server (pulseaudio is not installed)"
    exit 77
fi

base=${NOCTIVA_TEST_TMP:-/tmp}
mkdir -p "$base"
work=$(mktemp -d "$base/e2e-holds.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "e2e: FAILED: $*"
    [ -f "$work/noctiva.log" ] && sed 's/^/  noctiva: /' "$work/noctiva.log" | tail -20
    exit 1
}

# Three tones the recording tells apart, 4 s each, joined end to start (no points set).
data="$work/data"
music="$work/music"
mkdir -p "$data/Profile" "$music"
freqs=(440 880 660)
{
    printf '#EXTM3U\r\n'
    for i in 0 1 2; do
        file="$music/tone$i.wav"
        sox -n -r 44100 -c 2 -b 16 "$file" synth 4 sine "${freqs[$i]}" vol 0.5 || fail "sox"
        printf '#EXTINF:4,Tone %d\r\n%s\r\n' "$i" "$file"
    done
} >"$data/Profile/Default.m3u"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

parecord -d noctiva_null.monitor --rate=44100 --channels=2 --format=s16le \
    --latency-msec=20 --file-format=wav "$work/rec.wav" &
recorder=$!
pids+=($recorder)
sleep 0.5

HOME="$work" NOCTIVA_HOME="$data/" NOCTIVA_TEST_STALL_MS=3000 "$noctiva" >"$work/noctiva.log" 2>&1 &
player=$!
pids+=($player)

wid=""
for _ in $(seq 1 100); do
    wid=$(xdotool search --name '^Noctiva \(' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    kill -0 "$player" 2>/dev/null || fail "noctiva exited at start"
    sleep 0.1
done
[ -n "$wid" ] || fail "the main window did not appear"
sleep 1.5
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
xdotool mousemove --window "$wid" 150 169 click 1
sleep 0.3
xdotool key --clearmodifiers p
# The first join comes about 3.95 s after the start: the window is held from 3 s on, for 3 s.
sleep 3
xdotool key --clearmodifiers F12
sleep 7
kill -0 "$player" 2>/dev/null || fail "noctiva exited while playing"

kill -INT "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
[ -s "$work/rec.wav" ] || fail "nothing was recorded"
python3 "$here/e2e_check_joins.py" "$work/rec.wav" 440 880 660 || fail "a join had a gap"
echo "e2e: both joins heard without a gap while the window was held"
