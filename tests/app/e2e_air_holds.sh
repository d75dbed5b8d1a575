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

# shellcheck source=tests/app/e2e_lib.sh
. "$here/e2e_lib.sh"
e2e_need Xvfb xdotool parecord sox python3
e2e_workdir e2e-holds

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

e2e_xvfb
e2e_record --latency-msec=20

HOME="$work" NOCTIVA_HOME="$data/" NOCTIVA_TEST_STALL_MS="${E2E_STALL_MS:-3000}" "$noctiva" \
    >"$work/noctiva.log" 2>&1 &
player=$!
pids+=($player)
e2e_window
xdotool mousemove --window "$wid" 150 169 click 1
sleep 0.3
xdotool key --clearmodifiers p
# The first join comes about 3.95 s after the start: the window is held from 3 s on, for 3 s.
sleep 3
xdotool key --clearmodifiers F12
sleep 7
kill -0 "$player" 2>/dev/null || fail "noctiva exited while playing"

e2e_stop_recording
# The player says so once the hold is over (a long hold may still last).
for _ in $(seq 1 200); do
    grep -q "the window's thread was held" "$work/noctiva.log" && break
    sleep 0.1
done
grep -q "the window's thread was held" "$work/noctiva.log" || fail "the window's thread was never held"
python3 "$here/e2e_check_joins.py" "$work/rec.wav" 440 880 660 || fail "a join had a gap"
echo "e2e: both joins heard without a gap while the window was held"
