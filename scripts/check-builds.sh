#!/usr/bin/env bash
# The builds a packager or a user makes, which must succeed with warnings shown but not fatal:
#   release  GCC, CMAKE_BUILD_TYPE=Release (-O3), in build-release/
#   clang    Clang, in build-clang/
# Not part of `make test` (each is a full build, long on a small machine).
#   scripts/check-builds.sh [release] [clang]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=(release clang)

status=0
for b in "${builds[@]}"; do
    case $b in
    release) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    clang) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *)
        echo "check-builds: unknown build '$b' (release, clang)" >&2
        exit 2
        ;;
    esac
    dir=build-$b
    log=$dir/check-builds.log
    mkdir -p "$dir"
    echo "== $b build in $dir (log: $log)"
    # NOCTIVA_WERROR is set off explicitly, so that a cache left by a developer's build cannot
    # turn it on: these are the builds of people who did not write the code.
    if cmake -S . -B "$dir" -G Ninja -DNOCTIVA_WERROR=OFF "${launcher[@]}" "${args[@]}" >"$log" 2>&1 &&
        cmake --build "$dir" -j "$jobs" >>"$log" 2>&1; then
        echo "   built; $(grep -c 'warning:' "$log" || true) compiler warnings (see $log)"
    else
        echo "   FAILED; the end of $log:" >&2
        tail -n 30 "$log" >&2
        status=1
    fi
done
exit $status
