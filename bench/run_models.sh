#!/bin/bash
# Times whole runs of velkor on the benchmark grids (bench/gen_grid.py):
# every model is run with STEPS steps and with none; the difference gives the
# CPU seconds per step (two equilibrium iterations each). Prints one table
# row per model: path, method, N, NEQ, MB, seconds per step, peak memory of
# the run with steps, and, with perf available, the shares of the steps' time
# spent in the entry functions, the factorisation, the work files and the rest.
#
# usage: bench/run_models.sh [BUILD_DIR]       (environment: STEPS=100, SIZES, DENSE_SIZES)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench-models}
STEPS=${STEPS:-100}
SIZES=${SIZES:-"10 20 40 60"}
DENSE_SIZES=${DENSE_SIZES:-"10 20"}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" velkor >/dev/null
EXE=$BUILD/control/velkor
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RUN=$TMP/a/b/run  # the program keeps its work files in $TMP/a/work
mkdir -p "$RUN"
PERF=$( [ "${PROFILE:-1}" = 1 ] && command -v perf || true)

# CPU seconds (user + system) and peak resident kilobytes of one run, into
# the variables cpu and mem.
measure() {  # base
  /usr/bin/time -v -o "$RUN/time.txt" "$EXE" "$1.dat" "$1.inc" </dev/null >/dev/null 2>&1
  read -r cpu mem < <(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
    END {print u+s, m}' "$RUN/time.txt")
  rm -rf "$TMP/a/work"
}

profile() {  # base perf-data
  perf record -q -F 499 -o "$2" -- "$EXE" "$1.dat" "$1.inc" </dev/null >/dev/null 2>&1
  rm -rf "$TMP/a/work"
}

row() {  # kind path method damping N
  local kind=$1 path=$2 method=$3 damping=$4 n=$5
  cd "$RUN"
  python3 "$ROOT/bench/gen_grid.py" "$n" "$kind" "$method" "$damping" step "$STEPS" m
  measure m
  local t1=$cpu peak=$mem
  if [ -n "$PERF" ]; then profile m "$TMP/p1.data"; fi
  local neq mb
  neq=$(awk '/NUMBER OF EQUATIONS/ {print $NF}' m.rez)
  mb=$(awk '/HALF BANDWIDTH/ {print $NF}' m.rez)
  python3 "$ROOT/bench/gen_grid.py" "$n" "$kind" "$method" "$damping" step 0 m
  measure m
  local t0=$cpu
  if [ -n "$PERF" ]; then profile m "$TMP/p0.data"; fi
  local share="-"
  if [ -n "$PERF" ]; then share=$(python3 "$ROOT/bench/profile_share.py" "$BUILD" "$TMP/p1.data" "$TMP/p0.data"); fi
  printf "| %s %s | %s | %s | %s | %s | %.3f | %d | %s |\n" "$kind" "$path" "$method" "$n" "$neq" "$mb" \
    "$(echo "($t1 - $t0) / $STEPS" | bc -l)" "$((peak / 1024))" "$share"
}

echo "| model | method | N | NEQ | MB | s/step | peak MB | entries factor. workfiles other (%) |"
echo "|---|---|---|---|---|---|---|---|"
for method in NEWMARK XKV; do
  for n in $SIZES; do row space band "$method" 0 "$n"; done
  for n in $DENSE_SIZES; do row space dense "$method" 2 "$n"; done
done
row plane band NEWMARK 0 60
