#!/usr/bin/env bash
# Builds and runs the performance suite: start-up and memory, Kelvane's scenes through
# processBlock (512-sample blocks at 48 kHz), and the peers in the same process.
# The peers come from scripts/bench-setup.sh; without them that part says so and the
# rest still runs. Options go to the suite: --reps N, --peer-reps N, --scene 1..5, --no-peers,
# --no-startup, --no-scenes. KELVANE_BENCH_BUILD and KELVANE_BENCH_TYPE pick the build
# folder and type (default build-bench, Release).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KELVANE_BENCH_BUILD:-build-bench}
type=${KELVANE_BENCH_TYPE:-Release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" -DKELVANE_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target kelvane_bench_suite Kelvane_VST3 >/dev/null

export QT_QPA_PLATFORM=offscreen # synthv1 starts Qt even without its window
exec "$build/bench/kelvane_bench_suite" --vst3 "$build/Kelvane_artefacts/$type/VST3/Kelvane.vst3" "$@"
