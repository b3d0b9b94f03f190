#!/usr/bin/env python3
"""Times VELKOR against CalculiX (Debian package calculix-ccx, `ccx`) on the
space grids of gen_grid.py: the same nodes, springs of stiffness E*A/L0 in
place of the bars (geometrically nonlinear), the same masses, loads,
restraints, time step and number of steps, average-acceleration Newmark
(ALPHA = 0), CalculiX on one thread. A benchmark peer only: nothing of the
program or of its tests uses it.

Both programs run on the processor set CPUS (taskset -c CPUS; all CPUs of
the process when unset), as users run them (no real-time priority):
CalculiX with as many threads as the set has CPUs (OMP_NUM_THREADS and its
CCX_NPROC_* variables), VELKOR with the pool it makes for that set. Each
round runs every grid with STEPS and with FEW steps, the runs of the two
programs interleaved; a round's seconds per step are
(t(STEPS) - t(FEW)) / (STEPS - FEW) of its wall-clock times, and the table
gives the medians over ROUNDS rounds with their spreads (smallest and
largest). The vertical displacement of the top centre node is compared step
by step (the largest difference over the largest displacement); above AGREE
(0.05) the script ends with status 1. With FORMS (e.g. "avx512 avx2
baseline"), VELKOR runs once for every form of its kernels that
VELKOR_KERNELS forces in each round, and the table has a row for each, with
its seconds per step over those of the first form, round by round. Prints
the conditions and a Markdown table.

usage: bench/vs_calculix.py [VELKOR_EXE]   (environment: SIZES="10 20 40 60",
       STEPS=100, FEW=10, ROUNDS=5, CPUS, FORMS)
"""
import math
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from timing import spread, timed  # noqa: E402
import gen_grid  # noqa: E402


def ccx_deck(n, steps):
    nodes, elems, fixed, loaded = gen_grid.space(n)
    free = sorted(set(range(1, len(nodes) + 1)) - set(fixed))
    out = ["*HEADING", f"space grid of {n} x {n} bays", "*NODE, NSET=NALL"]
    out += [f"{k}, {x:.4f}, {y:.4f}, {z:.4f}" for k, (x, y, z) in enumerate(nodes, 1)]
    groups = {}
    for e, (i, j) in enumerate(elems, 1):
        a, b = nodes[i - 1], nodes[j - 1]
        # The lengths as the Geometry File gives them: coordinates to 4 decimals.
        L0 = math.dist([round(c, 4) for c in a], [round(c, 4) for c in b])
        groups.setdefault(round(gen_grid.E * gen_grid.AREA / L0, 6), []).append((e, i, j))
    for g, (k, members) in enumerate(sorted(groups.items()), 1):
        out.append(f"*ELEMENT, TYPE=SPRINGA, ELSET=S{g}")
        out += [f"{e}, {i}, {j}" for e, i, j in members]
        out += [f"*SPRING, ELSET=S{g}", "", f"{k}"]
    base = len(elems)
    out.append("*ELEMENT, TYPE=MASS, ELSET=M")
    out += [f"{base + k}, {node}" for k, node in enumerate(free, 1)]
    out += ["*MASS, ELSET=M", f"{gen_grid.MASS}"]
    out += ["*BOUNDARY"] + [f"{k}, 1, 3" for k in fixed]
    out += ["*AMPLITUDE, NAME=ON", f"0., 1., {1000.0 * gen_grid.DT * (steps + 1)}, 1."]
    centre = centre_node(n)
    out += ["*NSET, NSET=CENTRE", f"{centre}"]
    dt, tt = gen_grid.DT, gen_grid.DT * steps
    out += [f"*STEP, NLGEOM, INC={steps + 10}", "*DYNAMIC, DIRECT, ALPHA=0", f"{dt}, {tt}"]
    out += ["*CLOAD, AMPLITUDE=ON"] + [f"{k}, 3, {gen_grid.LOAD}" for k in loaded]
    out += ["*NODE PRINT, NSET=CENTRE", "U", "*END STEP"]
    return "\n".join(out) + "\n"


def centre_node(n):
    # Top nodes of row j are numbered after the 2N+1 nodes of each earlier row pair.
    j = i = n // 2
    return j * (2 * n + 1) + i + 1


def velkor_history(work, nn, node, steps):
    with open(os.path.join(work, "u01.unf"), "rb") as f:
        data = f.read()
    recl = 24
    return [struct.unpack_from("<3f", data, (s * nn + node - 1) * recl)[2] for s in range(1, steps + 1)]


def ccx_history(path):
    out = []
    with open(path) as f:
        for line in f:
            p = line.split()
            if len(p) == 4 and re.fullmatch(r"\d+", p[0]):
                out.append(float(p[3]))
    return out


def iterations(sta):
    its = []
    with open(sta) as f:
        for line in f:
            p = line.split()
            if len(p) >= 5 and p[0].isdigit() and p[1].isdigit():
                its.append(int(p[3]))
    return statistics.mean(its) if its else float("nan")


def model_size(rez):
    text = open(rez).read()
    neq = int(re.search(r"NUMBER OF EQUATIONS\D*(\d+)", text).group(1))
    mb = int(re.search(r"HALF BANDWIDTH\D*(\d+)", text).group(1))
    return neq, mb


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "control", "velkor"))
    ccx = shutil.which("ccx")
    if ccx is None:
        sys.exit("ccx not found: apt-get install calculix-ccx")
    sizes = [int(s) for s in os.environ.get("SIZES", "10 20 40 60").split()]
    steps, few, rounds = (int(os.environ.get(k, d)) for k, d in (("STEPS", 100), ("FEW", 10), ("ROUNDS", 5)))
    cpus = os.environ.get("CPUS") or None
    ncpu = len(os.sched_getaffinity(0)) if cpus is None else count_cpus(cpus)
    threads = str(ncpu)
    env_c = dict(os.environ, OMP_NUM_THREADS=threads, CCX_NPROC_EQUATION_SOLVER=threads, CCX_NPROC_STIFFNESS=threads,
                 CCX_NPROC_RESULTS=threads)
    tmp = tempfile.mkdtemp()
    runs = os.path.join(tmp, "a", "b", "run")  # VELKOR keeps its work files in tmp/a/work
    os.makedirs(runs)
    agree = float(os.environ.get("AGREE", "0.05"))
    disagreed = False
    forms = os.environ.get("FORMS", "").split() or [os.environ.get("VELKOR_KERNELS", "")]
    print(f"processor set: {cpus or 'all of the process'} ({ncpu} CPUs); CalculiX threads: {threads}; "
          f"VELKOR: its pool for the set; {rounds} rounds of {steps} and {few} steps; "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    print("| N | NEQ | MB | kernels | VELKOR s/step | CalculiX s/step | CalculiX / VELKOR | s/step / first form "
          "| VELKOR whole run s | CalculiX iterations/increment | centre node: largest difference / largest value |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    try:
        for n in sizes:
            for s in (steps, few):
                gen_grid_args = [sys.executable, os.path.join(HERE, "gen_grid.py"), str(n), "space", "NEWMARK",
                                 "0", "step", str(s), f"v{s}"]
                subprocess.run(gen_grid_args, cwd=runs, check=True)
                with open(os.path.join(runs, f"c{s}.inp"), "w") as f:
                    f.write(ccx_deck(n, s))
            work = os.path.join(tmp, "a", "work")
            pv = {f: [] for f in forms}
            whole = {f: [] for f in forms}
            pc = []
            for _ in range(rounds):
                tv = {f: {} for f in forms}
                tc = {}
                for s in (steps, few):
                    for f in forms:
                        shutil.rmtree(work, ignore_errors=True)
                        env_v = dict(os.environ, VELKOR_KERNELS=f)
                        tv[f][s] = timed([exe, f"v{s}.dat", f"v{s}.inc"], runs, env_v, cpus)[0]
                    tc[s] = timed([ccx, "-i", f"c{s}"], runs, env_c, cpus)[0]
                for f in forms:
                    pv[f].append((tv[f][steps] - tv[f][few]) / (steps - few))
                    whole[f].append(tv[f][steps])
                pc.append((tc[steps] - tc[few]) / (steps - few))
            neq, mb = model_size(os.path.join(runs, f"v{few}.rez"))
            # The history of the last run with STEPS steps of each program.
            shutil.rmtree(work, ignore_errors=True)
            timed([exe, f"v{steps}.dat", f"v{steps}.inc"], runs, cpus=cpus)
            nn = len(gen_grid.space(n)[0])
            hv = velkor_history(os.path.join(work, f"v{steps}"), nn, centre_node(n), steps)
            hc = ccx_history(os.path.join(runs, f"c{steps}.dat"))
            m = min(len(hv), len(hc))
            big = max(abs(x) for x in hv[:m]) if m else float("nan")
            diff = max(abs(a - b) for a, b in zip(hv[:m], hc[:m])) if m else float("nan")
            for f in forms:
                ratio = [c / v for c, v in zip(pc, pv[f])]
                rel = [v / w for v, w in zip(pv[f], pv[forms[0]])]
                print(f"| {n} | {neq:,} | {mb} | {f or '(widest)'} | {spread(pv[f], '.4f')} | {spread(pc, '.4f')} "
                      f"| {spread(ratio, '.1f')} | {spread(rel, '.2f')} | {statistics.median(whole[f]):.1f} "
                      f"| {iterations(os.path.join(runs, f'c{steps}.sta')):.1f} | {diff / big:.1e} ({m} steps) |",
                      flush=True)
            shutil.rmtree(work, ignore_errors=True)
            disagreed |= not diff / big <= agree
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if disagreed:
        sys.exit(f"the centre node's histories differ by more than {agree} of the largest displacement")


def count_cpus(spec):
    n = 0
    for part in spec.split(","):
        lo, _, hi = part.partition("-")
        n += int(hi or lo) - int(lo) + 1
    return n


if __name__ == "__main__":
    main()
