# What the end-to-end tests share: the tools they need, a work folder removed at exit with
# every program they started, a private X server, the recording of the private sound server's
# null sink, and the player's main window. Sourced by e2e_*.sh; `fail` prints the player's log.

# Skips (exit 77) unless every tool named is installed and the private sound server runs.
e2e_need() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "e2e: skipped: '$tool' is not installed (scripts/bootstrap.sh installs it)"
            exit 77
        fi
    done
    if [ -z "${NOCTIVA_SOUND_SERVER:-}" ]; then
        echo "e2e: skipped: no private sound server (pulseaudio is not installed)"
        exit 77
    fi
}

# A work folder ($work) under NOCTIVA_TEST_TMP, removed at exit with every pid in $pids.
e2e_workdir() {
    local base=${NOCTIVA_TEST_TMP:-/tmp}
    mkdir -p "$base"
    work=$(mktemp -d "$base/$1.XXXXXX")
    pids=()
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}

fail() {
    echo "e2e: FAILED: $*"
    [ -f "$work/noctiva.log" ] && sed 's/^/  noctiva: /' "$work/noctiva.log" | tail -20
    exit 1
}

# A private X server; DISPLAY names it.
e2e_xvfb() {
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
}

# Records the null sink's monitor into $work/rec.wav (extra parecord options may follow);
# $recorder is its pid.
e2e_record() {
    parecord -d noctiva_null.monitor --rate=44100 --channels=2 --format=s16le \
        "$@" --file-format=wav "$work/rec.wav" &
    recorder=$!
    pids+=($recorder)
    sleep 0.5
}

e2e_stop_recording() {
    kill -INT "$recorder" 2>/dev/null
    wait "$recorder" 2>/dev/null
    [ -s "$work/rec.wav" ] || fail "nothing was recorded"
}

# Waits for the main window of the player started as $player; $wid is its window.
e2e_window() {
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
}
