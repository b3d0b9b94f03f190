#!/bin/bash
# Builds the program (Release, into build/) and analyses the sample truss.
# The run starts from a nested folder, as an installed program would: the
# program folder is then build/example/Exe and the work files go to
# build/example/work/truss/.
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=(); command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DVELKOR_TESTS=OFF >/dev/null
cmake --build build --target velkor -j "$(nproc)"
RUN=build/example/run/truss
mkdir -p "$RUN"
cp examples/truss.dat examples/truss.inc "$RUN"/
EXE="$PWD/build/control/velkor"
(cd "$RUN" && "$EXE" "$PWD/truss.dat" truss.inc </dev/null)
echo
echo "Output File: $PWD/$RUN/truss.rez"
