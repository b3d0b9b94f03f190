#!/usr/bin/env python3
"""Times one step of VELKOR on a space grid of gen_grid.py (band path,
NEWMARK) with the process pinned to one CPU and to several (taskset), the
runs of the CPU sets, and of the builds when several are given,
interleaved, REPEAT rounds. Each run is made with STEPS and with FEW steps;
(t(STEPS) - t(FEW)) / (STEPS - FEW) gives the seconds per step, of the wall
clock and of the CPU (user + system of the whole process, every thread).
With CLOCK=loop (the default) t is the time of the run's time loop, from
its console's "Maxrange" line to its "100 %" line (timing.steps_timed;
STEPS and FEW multiples of 10, as the monitor's lines come every ten
steps); with CLOCK=run, that of the whole run. Prints a Markdown table of the
medians and the spreads, the speed-up and the CPU time against the first
CPU set of the same build, and the load of the machine before and after.

usage: bench/cores.py VELKOR_EXE [VELKOR_EXE ...]   (environment: N=60,
       SETS="0 0-3", STEPS=100, FEW=10, REPEAT=3, CLOCK=loop,
       VELKOR_KERNELS passed on)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from timing import spread, steps_timed, timed  # noqa: E402


def main():
    exes = [os.path.abspath(e) for e in sys.argv[1:]]
    if not exes:
        sys.exit(__doc__)
    n = os.environ.get("N", "60")
    sets = os.environ.get("SETS", "0 0-3").split()
    steps, few = int(os.environ.get("STEPS", "100")), int(os.environ.get("FEW", "10"))
    repeat = int(os.environ.get("REPEAT", "3"))
    clock = os.environ.get("CLOCK", "loop")
    measure = steps_timed if clock == "loop" else timed
    if clock == "loop" and (steps % 10 or few % 10):
        sys.exit("CLOCK=loop: STEPS and FEW must be multiples of 10 (the monitor's line of 100 % comes at a tenth step)")
    tmp = tempfile.mkdtemp()
    run = os.path.join(tmp, "a", "b", "run")  # the work files go to tmp/a/work
    os.makedirs(run)
    load0 = os.getloadavg()
    try:
        for k in (steps, few):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_grid.py"), n, "space", "NEWMARK", "0", "step",
                            str(k), f"m{k}"], cwd=run, check=True)
        per = {(e, s): ([], []) for e in exes for s in sets}
        for _ in range(repeat):
            for e in exes:
                for s in sets:
                    t = {}
                    for k in (steps, few):
                        t[k] = measure([e, f"m{k}.dat", f"m{k}.inc"], run, cpus=s)
                        shutil.rmtree(os.path.join(tmp, "a", "work"), ignore_errors=True)
                    per[e, s][0].append((t[steps][0] - t[few][0]) / (steps - few))
                    per[e, s][1].append((t[steps][1] - t[few][1]) / (steps - few))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    load1 = os.getloadavg()
    print(f"N = {n}, {repeat} rounds, {steps} - {few} steps, clock: {clock}, "
          f"kernels: {os.environ.get('VELKOR_KERNELS', 'widest')}, "
          f"load average {load0[0]:.1f} before, {load1[0]:.1f} after")
    print()
    print("| build | CPUs | wall s/step (median, range) | CPU s/step (median, range) | speed-up | CPU / first set |")
    print("|---|---|---|---|---|---|")
    for e in exes:
        wall0, cpu0 = (statistics.median(v) for v in per[e, sets[0]])
        for s in sets:
            w, c = per[e, s]
            print(f"| {e} | {s} | {spread(w, '.4f')} | {spread(c, '.4f')} | {ratio(wall0, statistics.median(w))} | "
                  f"{ratio(statistics.median(c), cpu0)} |")


def ratio(a, b):
    """a / b, or a dash where b is not above zero (the loop's CPU time is
    counted in clock ticks, which a short loop may not fill)."""
    return f"{a / b:.2f}" if b > 0 else "-"


if __name__ == "__main__":
    main()
