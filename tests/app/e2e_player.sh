#!/usr/bin/env bash
# The player as an operator runs it: noctiva in a real X server (Xvfb) with a data folder holding
# a profile and a two-track Master list, the keys P, N and S sent with xdotool, and the private
# sound server's null sink recorded. The recording must show the first track start, the second
# follow, and the stop fade out. A screenshot of the window is kept for the README and the guide.
#
# Usage: e2e_player.sh NOCTIVA SCREENSHOT.png   (run under scripts/with-sound-server.sh)
# Exit 77 (skipped) only when the tools are missing.
set -uo pipefail

noctiva=$1
screenshot=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xwd parecord sox ffmpeg python3; do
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
work=$(mktemp -d "$base/e2e.XXXXXX")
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

# Two tones the recording can tell apart: 440 Hz, then 880 Hz; three more entries follow them
# in the list (they are never reached).
data="$work/data"
music="$work/home/Музыка"
mkdir -p "$data/Profile" "$music"
names=("Ансамбль - Утренняя песня" "Оркестр - Вечерний вальс" "Джингл - Позывной"
       "Реклама - Булочная на углу" "Квартет - Осенний блюз")
freqs=(440 880 660 550 330)
lengths=(8 8 5 30 200)
{
    printf '#EXTM3U\r\n'
    for i in 0 1 2 3 4; do
        file="$music/${names[$i]}.wav"
        sox -n -r 44100 -c 2 -b 16 "$file" synth "${lengths[$i]}" sine "${freqs[$i]}" vol 0.5 ||
            fail "sox"
        printf '#EXTINF:%d,%s\r\n%s\r\n' "${lengths[$i]}" "${names[$i]}" "$file"
    done
} >"$data/Profile/Default.m3u"
# Music fades out over one second (no mix point); the other categories have no points.
{
    printf '[Crossfade]\r\n'
    printf 'Settings=000000000000803F00010000000000000000000000000000000000000000000000000000\r\n'
} >"$data/Profile/Default.prf"

# A private X server.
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
    --file-format=wav "$work/rec.wav" &
recorder=$!
pids+=($recorder)
sleep 0.5

HOME="$work/home" NOCTIVA_HOME="$data/" "$noctiva" >"$work/noctiva.log" 2>&1 &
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
# The profile and its list load on the first tick after the window is up.
sleep 1.5
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3

# The operator picks the first entry with the mouse, then plays it from the keyboard.
xdotool mousemove --window "$wid" 150 169 click 1
sleep 0.3
xdotool key --clearmodifiers p
sleep 2.5
xdotool key --clearmodifiers n
sleep 2.5
if xwd -id "$wid" -silent >"$work/shot.xwd" && [ -s "$work/shot.xwd" ]; then
    mkdir -p "$(dirname "$screenshot")"
    ffmpeg -loglevel error -y -i "$work/shot.xwd" "$work/shot.png" && cp "$work/shot.png" "$screenshot"
fi
xdotool key --clearmodifiers s
sleep 2.5
kill -0 "$player" 2>/dev/null || fail "noctiva exited while playing"

kill -INT "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
[ -s "$work/rec.wav" ] || fail "nothing was recorded"

python3 "$here/e2e_check_recording.py" "$work/rec.wav" || fail "the recording does not show play, next and a faded stop"
echo "e2e: play, next and stop heard as expected; screenshot in $screenshot"
