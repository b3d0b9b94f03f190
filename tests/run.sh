#!/bin/bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-tests}
GEN=(); command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_SANITIZE=ON -DVELKOR_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=0
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"

# A ThreadSanitizer build of what runs on several threads (only its targets):
# the pool's tests, the band kernels' tests on all cores, and a grid whose
# band (half bandwidth 300) the pool reduces, its files compared byte for
# byte with those of the build above, on the CPUs this process may use.
TSAN_BUILD=${TSAN_BUILD:-build-tsan}
cmake -S . -B "$TSAN_BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_TSAN=ON -DVELKOR_WERROR=ON \
  -DVELKOR_FUZZ_FIXTURES=OFF >/dev/null
cmake --build "$TSAN_BUILD" -j "$(nproc)" --target test_platform test_analysis velkor
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
"$TSAN_BUILD/tests/test_platform" --gtest_brief=1 --gtest_filter='*PoolJob*:UsableCpus*'
"$TSAN_BUILD/tests/test_analysis" --gtest_brief=1 --gtest_filter='*OnAllCores*:KernelForm.*'
SIZES=50x4 METHODS=NEWMARK STEPS=3 CPUSETS="$(taskset -pc $$ | sed "s/.*: //")" FORMS=avx512 \
  python3 bench/compare_runs.py --grids "$BUILD/control/velkor" "$TSAN_BUILD/control/velkor"
