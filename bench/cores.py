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
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd, cwd):
    """Wall-clock and CPU seconds of one run."""
    start = time.perf_counter()
    with subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) as p:
        _, status, use = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)}: status {p.returncode}")
    return wall, use.ru_utime + use.ru_stime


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
                    t[k] = timed(["taskset", "-c", s, exe, f"m{k}.dat", f"m{k}.inc"], run)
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
        print(f"| {s} | {statistics.median(w):.4f} ({min(w):.4f}-{max(w):.4f}) | "
              f"{statistics.median(c):.4f} ({min(c):.4f}-{max(c):.4f}) | {wall0 / statistics.median(w):.2f} | "
              f"{statistics.median(c) / cpu0:.2f} |")


if __name__ == "__main__":
    main()
