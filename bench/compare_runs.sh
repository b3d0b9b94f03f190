#!/bin/bash
# Compares two builds of velkor byte for byte on the benchmark grids: the
# Output File (less its clock lines: the date and time of the banners and the
# execution time), every work file and every dump. The reference build runs
# each model once (on the first CPU of the process, its widest kernels); the
# build under test runs it on every CPU set and with every form of the
# kernels that VELKOR_KERNELS forces. Prints one line per run and ends with
# status 1 at the first difference (the differing file is named).
#
# usage: bench/compare_runs.sh REF_EXE NEW_EXE
#        (environment: SIZES="10 20 40", METHODS="NEWMARK XKV", STEPS=10,
#         CPUSETS="0 0-3", FORMS="baseline avx2 avx512")
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REF=$(realpath "$1")
NEW=$(realpath "$2")
SIZES=${SIZES:-"10 20 40"}
METHODS=${METHODS:-"NEWMARK XKV"}
STEPS=${STEPS:-10}
CPUSETS=${CPUSETS:-"0 0-3"}
# The reference runs on the first CPU that this process may use.
REFCPU=$(taskset -pc $$ | sed 's/.*: //' | cut -d, -f1 | cut -d- -f1)
FORMS=${FORMS:-"baseline avx2 avx512"}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RUN=$TMP/a/b/run  # the program keeps its work files in $TMP/a/work
mkdir -p "$RUN"

# Runs one build on model m into the folder $1: the Output File without its
# clock lines, and the work folder.
run() {  # out exe cpus [form]
  local out=$1 exe=$2 cpus=$3 form=${4:-}
  rm -rf "$TMP/a/work"
  (cd "$RUN" && VELKOR_KERNELS=$form taskset -c "$cpus" "$exe" m.dat m.inc </dev/null >/dev/null 2>&1) || true
  mkdir -p "$out"
  grep -v -e 'Time: ' -e 'Execution Time' "$RUN/m.rez" >"$out/m.rez"
  cp -r "$TMP/a/work/m" "$out/work"
}

status=0
for n in $SIZES; do
  for method in $METHODS; do
    (cd "$RUN" && python3 "$ROOT/bench/gen_grid.py" "$n" space "$method" 0 step "$STEPS" m)
    rm -rf "$TMP/ref"
    run "$TMP/ref" "$REF" "$REFCPU"
    for cpus in $CPUSETS; do
      for form in $FORMS; do
        rm -rf "$TMP/new"
        run "$TMP/new" "$NEW" "$cpus" "$form"
        if diff -rq "$TMP/ref" "$TMP/new" >"$TMP/diff.txt"; then
          echo "same    N=$n $method cpus=$cpus form=$form ($(find "$TMP/new" -type f | wc -l) files)"
        else
          echo "DIFFERS N=$n $method cpus=$cpus form=$form:"
          sed 's/^/  /' "$TMP/diff.txt"
          status=1
        fi
      done
    done
  done
done
exit $status
