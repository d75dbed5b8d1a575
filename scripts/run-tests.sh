#!/usr/bin/env bash
# Builds and runs every test: first the normal build, then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer (without the GUI program and the benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# A compiler cache, where the machine has one, makes the second and later runs much shorter.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

run_suite() {
    local dir=$1
    shift
    # Developers' and CI builds treat warnings as errors.
    cmake -S . -B "$dir" -G Ninja -DNOCTIVA_WERROR=ON "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    # The end-to-end test needs a sound server; start one with a null sink for this run.
    bash scripts/with-sound-server.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== tests"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DNOCTIVA_SANITIZE=ON \
    -DNOCTIVA_BUILD_APP=OFF -DNOCTIVA_BUILD_BENCH=OFF
