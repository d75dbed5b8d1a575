#!/usr/bin/env bash
# Builds the .deb from a built tree with CPack, lists it, checks its control fields and unpacks
# it into a temporary root to check the files and that the stripped programs still run; then
# lintian judges it as Debian's archive would, and any error it finds fails the check.
#   scripts/check-deb.sh [BUILD_DIR] [OUT_DIR]   (default: build; OUT_DIR keeps the .deb)
set -euo pipefail
build=$(realpath "${1:-build}")
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "check-deb: $tool is missing (run scripts/bootstrap.sh)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=${2:-$tmp/out}
mkdir -p "$out"

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-deb: expected one .deb in $out: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb ($(du -h "$deb" | cut -f1))"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
programs=(noctiva-cli)
for p in noctiva vault rotagen; do
    [ -x "$build/src/app/$p" ] && programs+=("$p")
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = noctiva ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
# What dpkg-shlibdeps must have found from the programs' libraries, and what is listed by hand.
wanted=(libc6 libstdc++6 libavformat libavcodec libswresample libportaudio2 libpulse0 libcdio)
if [[ " ${programs[*]} " == *" noctiva "* ]]; then
    wanted+=(libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 xdg-utils)
fi
for dep in "${wanted[@]}"; do
    [[ ", $depends" == *", $dep"* ]] || fail "Depends lacks $dep"
done

dpkg-deb -c "$deb" >"$tmp/contents"
echo "contents:"
awk '$6 !~ /\/$/ {print "  " $6}' "$tmp/contents"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
expect() { [ -e "$root/$1" ] || fail "$1 is not in the package"; }
for p in "${programs[@]}"; do
    expect "usr/bin/$p"
    expect "usr/share/man/man1/$p.1.gz"
    # Stripped: no debugging sections left to ship, and the program still runs.
    if readelf -S "$root/usr/bin/$p" 2>/dev/null | grep -q '\.debug_info'; then
        fail "usr/bin/$p is not stripped"
    fi
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$root/usr/bin/$p" --version 2>&1) || fail "$p --version from the package: $got"
    [ "$got" = "$p $version" ] || fail "$p --version from the package: '$got'"
done
expect usr/share/doc/noctiva/copyright
expect usr/share/doc/noctiva/changelog.gz
zcat "$root/usr/share/doc/noctiva/changelog.gz" | head -1 | grep -qF "noctiva ($version)" ||
    fail "the changelog does not begin with version $version"
if [[ " ${programs[*]} " == *" noctiva "* ]]; then
    expect usr/share/noctiva/help/index.html
    expect usr/share/applications/org.noctiva.Noctiva.desktop
    expect usr/share/icons/hicolor/scalable/apps/org.noctiva.Noctiva.svg
    expect usr/share/icons/hicolor/48x48/apps/org.noctiva.Noctiva.png
    expect usr/share/metainfo/org.noctiva.Noctiva.metainfo.xml
fi
# Nothing outside /usr, and no build-tree leftovers (static libraries, headers, test programs).
if grep -vE ' \./(usr/.*)?$' "$tmp/contents" | grep -q .; then
    fail "files outside /usr: $(grep -vE ' \./(usr/.*)?$' "$tmp/contents" | head -3)"
fi
if grep -qE '\.(a|h|hpp)$|/test_' "$tmp/contents"; then
    fail "build leftovers: $(grep -E '\.(a|h|hpp)$|/test_' "$tmp/contents" | head -3)"
fi

# Errors are what the archive would refuse; warnings and notes are listed for the reader.
# Run as root (as CI does), it only remarks on that.
lintian_rc=0
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || lintian_rc=$?
echo "lintian:"
sed 's/^/  /' "$tmp/lintian.log"
if grep -q '^E: ' "$tmp/lintian.log"; then
    fail "lintian finds $(grep -c '^E: ' "$tmp/lintian.log") errors"
elif [ "$lintian_rc" -ne 0 ]; then
    fail "lintian did not run (exit $lintian_rc)"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-deb: $failures problems" >&2
    exit 1
fi
echo "check-deb: the package is complete"
