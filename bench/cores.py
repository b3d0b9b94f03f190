#!/usr/bin/env python3
"""Times one step of VELKOR on a space grid of gen_grid.py (band path,
NEWMARK) with the process pinned to one CPU and to several (taskset), the
runs of the CPU sets interleaved, REPEAT rounds. Each run is made with STEPS
and with FEW steps; (t(STEPS) - t(FEW)) / (STEPS - FEW) gives the seconds per
step, of the wall clock and of the CPU (user + system of the whole process,
every thread). Prints a Markdown table of the medians and the spreads, the
speed-up and the CPU time against the first CPU set, and the load of the
machine before and after.

usage: bench/cores.py VELKOR_EXE   (environment: N=60, SETS="0 0-3",
       STEPS=100, FEW=10, REPEAT=3, VELKOR_KERNELS passed on)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from timing import spread, timed  # noqa: E402


def main():
    exe = os.path.abspath(sys.argv[1])
    n = os.environ.get("N", "60")
    sets = os.environ.get("SETS", "0 0-3").split()
    steps, few = int(os.environ.get("STEPS", "100")), int(os.environ.get("FEW", "10"))
    repeat = int(os.environ.get("REPEAT", "3"))
    tmp = tempfile.mkdtemp()
    run = os.path.join(tmp, "a", "b", "run")  # the work files go to tmp/a/work
    os.makedirs(run)
    load0 = os.getloadavg()
    try:
        for k in (steps, few):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_grid.py"), n, "space", "NEWMARK", "0", "step",
                            str(k), f"m{k}"], cwd=run, check=True)
        per = {s: ([], []) for s in sets}
        for _ in range(repeat):
            for s in sets:
                t = {}
                for k in (steps, few):
                    t[k] = timed([exe, f"m{k}.dat", f"m{k}.inc"], run, cpus=s)
                    shutil.rmtree(os.path.join(tmp, "a", "work"), ignore_errors=True)
                per[s][0].append((t[steps][0] - t[few][0]) / (steps - few))
                per[s][1].append((t[steps][1] - t[few][1]) / (steps - few))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    load1 = os.getloadavg()
    base = sets[0]
    wall0, cpu0 = statistics.median(per[base][0]), statistics.median(per[base][1])
    print(f"N = {n}, {repeat} rounds, {steps} - {few} steps, kernels: {os.environ.get('VELKOR_KERNELS', 'widest')}, "
          f"load average {load0[0]:.1f} before, {load1[0]:.1f} after")
    print()
    print("| CPUs | wall s/step (median, range) | CPU s/step (median, range) | speed-up | CPU / first set |")
    print("|---|---|---|---|---|")
    for s in sets:
        w, c = per[s]
        print(f"| {s} | {spread(w, '.4f')} | {spread(c, '.4f')} | {wall0 / statistics.median(w):.2f} | "
              f"{statistics.median(c) / cpu0:.2f} |")


if __name__ == "__main__":
    main()
