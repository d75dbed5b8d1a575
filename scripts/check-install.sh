#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks what lands there: the programs answer
# --help and --version, every program has its manual page (which formats without warnings and
# names every option the program's --help names), and with the window programs the guide, the
# desktop entries, the icons in every size and the metainfo are there and valid.
#   scripts/check-install.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=$(realpath "${1:-build}")
for tool in desktop-file-validate appstreamcli groff man python3; do
    command -v "$tool" >/dev/null || { echo "check-install: $tool is missing (run scripts/bootstrap.sh)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_file() {
    [ -f "$prefix/$1" ] || fail "$1 is not installed"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "check-install: no project version in $build/CMakeCache.txt" >&2; exit 1; }

# The programs this tree built, which must all be installed.
programs=(noctiva-cli)
for p in noctiva vault rotagen; do
    [ -x "$build/src/app/$p" ] && programs+=("$p")
done
echo "programs: ${programs[*]}"

# Runs a program with no display, so a window program that opened one would fail; its output
# lands in $tmp/out and $tmp/err.
run_quiet() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$@" >"$tmp/out" 2>"$tmp/err"
}
check_answer() {  # program, option, what standard output must start with
    local rc=0
    run_quiet "$prefix/bin/$1" "${@:2:$#-2}" || rc=$?
    local want=${*: -1}
    [ "$rc" -eq 0 ] || fail "$1 ${*:2:$#-2}: exit code $rc"
    [ -s "$tmp/err" ] && fail "$1 ${*:2:$#-2}: wrote to standard error: $(head -c 200 "$tmp/err")"
    head -c ${#want} "$tmp/out" | grep -qF -- "$want" || fail "$1 ${*:2:$#-2}: standard output does not start with '$want': $(head -c 200 "$tmp/out")"
}

for p in "${programs[@]}"; do
    expect_file "bin/$p"
    check_answer "$p" --help "usage:"
    cp "$tmp/out" "$tmp/$p.help"
    check_answer "$p" --version "$p $version"
    grep -qx "$p $version" "$tmp/out" || fail "$p --version: '$(head -c 100 "$tmp/out")' is not '$p $version'"

    # The manual page: formats without warnings and names every option --help names.
    page=share/man/man1/$p.1
    expect_file "$page"
    [ -f "$prefix/$page" ] || continue
    LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$prefix/$page" 2>"$tmp/groff.err" || fail "$page: groff failed"
    [ -s "$tmp/groff.err" ] && fail "$page: groff warns: $(cat "$tmp/groff.err")"
    LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$prefix/$page" 2>"$tmp/man.err" | col -b >"$tmp/$p.man" || fail "$page: man -l failed"
    [ -s "$tmp/man.err" ] && fail "$page: man -l warns: $(cat "$tmp/man.err")"
    grep -q "Noctiva $version" "$tmp/$p.man" || fail "$page: does not carry the version $version"
    for option in $(grep -oE -- '--[a-z][a-z-]*' "$tmp/$p.help" | sort -u); do
        grep -qF -- "$option" "$tmp/$p.man" || fail "$page: does not describe $option, which '$p --help' names"
    done
done

# Every command of noctiva-cli answers COMMAND --help, and its page describes it.
commands=$(awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && !/^  / {on = 0}' "$tmp/noctiva-cli.help")
[ -n "$commands" ] || fail "noctiva-cli --help lists no commands"
for c in $commands; do
    check_answer noctiva-cli "$c" --help "usage: noctiva-cli $c"
    for option in $(grep -oE -- '(^| )-[a-z-]*[a-z]' "$tmp/out" | tr -d ' ' | sort -u); do
        grep -qF -- "$option" "$tmp/noctiva-cli.man" || fail "noctiva-cli.1: does not describe $option of '$c'"
    done
    grep -qE "^ +$c( |\$)" "$tmp/noctiva-cli.man" || fail "noctiva-cli.1: does not describe the command $c"
done

if [[ " ${programs[*]} " == *" noctiva "* ]]; then
    # The player finds its guide from its own folder: bin/../share/noctiva/help.
    expect_file share/noctiva/help/index.html
    expect_file share/noctiva/help/style.css
    [ -e "$prefix/share/noctiva/help/tools" ] && fail "the guide's check tools are installed with it"
    metainfo=share/metainfo/org.noctiva.Noctiva.metainfo.xml
    expect_file "$metainfo"
    if [ -f "$prefix/$metainfo" ]; then
        appstreamcli validate --no-net "$prefix/$metainfo" >"$tmp/as.log" 2>&1 || fail "$metainfo: $(cat "$tmp/as.log")"
        grep -q "<release version=\"$version\"" "$prefix/$metainfo" || fail "$metainfo: no release entry for $version"
        launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$prefix/$metainfo")
        expect_file "share/applications/$launchable"
    fi
fi

# Desktop entries: valid, start an installed program, and name an icon installed in every size.
for desktop in "$prefix"/share/applications/*.desktop; do
    [ -f "$desktop" ] || continue
    name=share/applications/$(basename "$desktop")
    desktop-file-validate "$desktop" >"$tmp/dfv.log" 2>&1 || fail "$name: $(cat "$tmp/dfv.log")"
    [ -s "$tmp/dfv.log" ] && fail "$name: $(cat "$tmp/dfv.log")"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec_program" ] || fail "$name: starts '$exec_program', which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    expect_file "share/icons/hicolor/scalable/apps/$icon.svg"
    for size in 16 22 24 32 48 64 128 256; do
        png=share/icons/hicolor/${size}x${size}/apps/$icon.png
        expect_file "$png"
        [ -f "$prefix/$png" ] || continue
        # A PNG's width and height are the big-endian words at bytes 16 and 20.
        got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$prefix/$png")
        [ "$got" = "${size}x${size}" ] || fail "$png: $got"
    done
done
# What the desktop menu starts must start: each entry's program, run as the menu would, on the
# offscreen platform, with its own data and settings folders and no sound device, is still
# running after a few seconds.
mkdir -p "$tmp/home" "$tmp/config"
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$tmp/no-devices.conf"
for desktop in "$prefix"/share/applications/*.desktop; do
    [ -f "$desktop" ] || continue
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec_program" ] || continue
    (cd "$tmp/home" && exec env QT_QPA_PLATFORM=offscreen NOCTIVA_HOME="$tmp/home/" \
        XDG_CONFIG_HOME="$tmp/config" ALSA_CONFIG_PATH="$tmp/no-devices.conf" \
        PULSE_SERVER=unix:/nonexistent JACK_NO_START_SERVER=1 \
        "$prefix/bin/$exec_program" >"$tmp/start.out" 2>&1) &
    pid=$!
    sleep 3
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    else
        rc=0
        wait "$pid" || rc=$?
        fail "$(basename "$desktop"): $exec_program ended at once (exit code $rc): $(head -c 300 "$tmp/start.out")"
    fi
done

for p in noctiva vault rotagen; do
    if [[ " ${programs[*]} " == *" $p "* ]]; then
        grep -lqx "Exec=$p" "$prefix"/share/applications/*.desktop 2>/dev/null || fail "no desktop entry starts $p"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "check-install: $failures problems" >&2
    exit 1
fi
echo "check-install: all installed files are in place and valid"
