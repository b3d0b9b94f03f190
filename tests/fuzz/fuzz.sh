#!/bin/bash
# Fuzzes the Geometry File and Loading File readers for a given time.
#   tests/fuzz/fuzz.sh SECONDS [JOBS]
# Builds the clang target in build-fuzz, fuzzes from the seeds into a working
# corpus (build-fuzz/corpus) and writes what it finds to build-fuzz/found/.
# A finding, once mended, is kept as a regression input in tests/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_TO_RUN=${1:?usage: fuzz.sh SECONDS [JOBS]}
JOBS=${2:-1}
# Absolute paths: the target works in a folder of its own.
BUILD=$PWD/build-fuzz
KEPT=$PWD/tests/fuzz
GEN=(); command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_CXX_COMPILER=clang++ -DVELKOR_FUZZ=ON -DVELKOR_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target fuzz_readers
mkdir -p "$BUILD/corpus" "$BUILD/found"
cd "$BUILD"  # the jobs write their logs (fuzz-N.log) here
"$BUILD/tests/fuzz/fuzz_readers" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -jobs="$JOBS" -workers="$JOBS" -artifact_prefix="$BUILD/found/" \
  "$BUILD/corpus" "$KEPT/findings" "$KEPT/seeds"
