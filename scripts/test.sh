#!/usr/bin/env bash
# Builds the test configuration and runs the whole suite with CTest, then builds and
# runs it again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
# Paths relative to the checkout in the compiler cache's keys: the sanitizer pass then
# reuses the plain pass's JUCE objects, which it compiles with the same flags.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && xvfb-run -a ctest --output-on-failure --no-tests=error -j"$jobs" --timeout 900)
}

run_suite build-test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DKELVANE_SANITIZE=ON
