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

# shellcheck source=tests/app/e2e_lib.sh
. "$here/e2e_lib.sh"
e2e_need Xvfb xdotool xwd parecord sox ffmpeg python3
e2e_workdir e2e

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

e2e_xvfb
e2e_record

HOME="$work/home" NOCTIVA_HOME="$data/" "$noctiva" >"$work/noctiva.log" 2>&1 &
player=$!
pids+=($player)
e2e_window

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

e2e_stop_recording

python3 "$here/e2e_check_recording.py" "$work/rec.wav" || fail "the recording does not show play, next and a faded stop"
echo "e2e: play, next and stop heard as expected; screenshot in $screenshot"
