#!/usr/bin/env python3
"""Runs two builds of velkor on the same models and compares, byte for byte,
the Output File, the console output and every file of the working directory
(work files, dumps, model summary, "Case" folders). The lines that hold the
clock (the date banners, the execution time, the monitor's remaining
seconds) are masked before the comparison.

The small models are the benchmark grids of gen_grid.py, small, on the band
and the dense path, NEWMARK and X.KV., plane and space, with the mass
models, gravity, every damping type and two loading cases in one run.

With --grids the models are the benchmark grids themselves (space, band
path, a step load): OLD_EXE runs each once, on the first CPU this process
may use, with its widest kernels; NEW_EXE runs it on every CPU set with
every form of the kernels that VELKOR_KERNELS forces (the console output,
which then holds the note of a form the processor cannot run, is not
compared).

usage: compare_runs.py OLD_EXE NEW_EXE [NAME ...]   (no names: every small model)
       compare_runs.py --grids OLD_EXE NEW_EXE      (environment: SIZES="10 20 40",
           METHODS="NEWMARK XKV", STEPS=10, CPUSETS="0 0-3", FORMS="baseline avx2 avx512")
Prints one line per run and exits with 1 when any differs.
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_grid  # noqa: E402

STEPS = 30


def case(method, damping, load, ngl, free, loaded, imass, g, iprint):
    """The records of one loading case from gen_grid's, with the mass model,
    gravity, the printing option and the damping records of `damping`."""
    text = gen_grid.loading(method, 0, load, STEPS, ngl, free, loaded)
    lines = text.splitlines()[2:]  # without the method
    lines[0] = "1"
    lines[1] = str(damping)
    lines[3] = re.sub(r"^(\S+ \S+ \S+) 0 0\.0 -1 0\.0", rf"\1 {imass} {g} {iprint} {STEPS * gen_grid.DT * 0.6}",
                      lines[3])
    extra = []
    if damping and method != "NEWMARK":
        extra.append("0.5       NIU")
    extra += {0: [], 1: ["0.4 0.0002   alfa_d beta_d"], 2: ["0.02      zeta"],
              3: ["1.25 1.2    ro_air C_Drag", "1 3 0.05", "4 9 0.02", "END diameters"],
              4: ["1.25 1.2    ro_air C_Drag", "1 3 0.05", "4 9 0.02", "END diameters",
                  "0.03      zeta"]}[damping]
    at = lines.index("END initial conditions") + 1
    lines[at:at] = extra
    return lines[1:]


def model(kind, n, method, damping, load="step", imass=0, g=0.0, cases=1):
    dat, ngl, free, loaded = gen_grid.geometry(kind, n)
    head = ["NEWMARK", "4 2"] if method == "NEWMARK" else ["X.KV.", "0 0 0 0 0 0"]
    inc = head + [str(cases)]
    for k in range(cases):
        inc += case(method, damping, load if k == 0 else "harmonic", ngl, free, loaded, imass, g, 2)
    return dat, "\n".join(inc) + "\n"


MODELS = {
    "space-band-newmark": ("space", 3, "NEWMARK", 0),
    "space-band-xkv-harmonic-imass2-g": ("space", 3, "XKV", 0, "harmonic", 2, 9.81),
    "space-dense-newmark-str": ("space", 3, "NEWMARK", 2),
    "space-dense-xkv-str": ("space", 3, "XKV", 2),
    "space-band-xkv-rayleigh-imass1": ("space", 2, "XKV", 1, "step", 1, 9.81),
    "plane-band-newmark-harmonic-imass1-g": ("plane", 4, "NEWMARK", 0, "harmonic", 1, 9.81),
    "plane-band-xkv": ("plane", 4, "XKV", 0),
    "plane-band-newmark-rayleigh": ("plane", 4, "NEWMARK", 1, "step", 2, 0.0),
    "plane-dense-newmark-aero": ("plane", 3, "NEWMARK", 3),
    "plane-dense-xkv-aero-str-imass2": ("plane", 3, "XKV", 4, "step", 2, 9.81),
    "plane-band-newmark-two-cases": ("plane", 3, "NEWMARK", 0, "step", 0, 0.0, 2),
    "space-dense-xkv-str-two-cases": ("space", 2, "XKV", 2, "step", 2, 9.81, 2),
}

CLOCK = re.compile(r"Date: .*Time: .*|Execution Time:.*|\d+ %\s+-?\d+ sec")


def masked(path):
    with open(path, "rb") as f:
        return CLOCK.sub("<clock>", f.read().decode("latin-1"))


def run(exe, root, name, dat, inc, cpus=None, form=None):
    """Runs exe on the model in root/b/run (on the CPU set cpus, with the
    form of the kernels forced when given); returns the run folder and the
    working directory (root/work/<name>)."""
    here = os.path.join(root, "b", "run")
    os.makedirs(here)
    for ext, text in (("dat", dat), ("inc", inc)):
        with open(os.path.join(here, f"{name}.{ext}"), "w") as f:
            f.write(text)
    env = dict(os.environ)
    env.pop("VELKOR_KERNELS", None)
    if form:
        env["VELKOR_KERNELS"] = form
    cmd = (["taskset", "-c", cpus] if cpus else []) + [exe, f"{name}.dat", f"{name}.inc"]
    with open(os.path.join(here, "console.txt"), "wb") as out:
        subprocess.run(cmd, cwd=here, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env,
                       check=False)
    return here, os.path.join(root, "work", name)


def files(top):
    out = []
    for d, _, names in os.walk(top):
        out += [os.path.relpath(os.path.join(d, f), top) for f in names]
    return sorted(out)


def differences(a, b, name, console):
    """The files of run b that differ from those of run a (each a run folder
    and a working directory), and the number of work files."""
    diffs = []
    for f in (f"{name}.rez",) + (("console.txt",) if console else ()):
        if masked(os.path.join(a[0], f)) != masked(os.path.join(b[0], f)):
            diffs.append(f)
    fa, fb = files(a[1]), files(b[1])
    if fa != fb:
        diffs.append("file list: " + " ".join(sorted(set(fa) ^ set(fb))))
    for f in sorted(set(fa) & set(fb)):
        if not filecmp.cmp(os.path.join(a[1], f), os.path.join(b[1], f), shallow=False):
            diffs.append(f)
    return diffs, len(fa)


def compare(old, new, name, dat, inc, variants=((None, None),), refcpu=None):
    """Runs old once and new once for every (CPU set, form) of variants on
    the model, and compares each run of new with that of old."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        # Every run in one folder, so that the paths the files hold agree.
        root, kept = os.path.join(tmp, "x"), os.path.join(tmp, "old")
        run(old, root, name, dat, inc, refcpu)
        os.rename(root, kept)
        for cpus, form in variants:
            b = run(new, root, name, dat, inc, cpus, form)
            a = tuple(p.replace(root, kept, 1) for p in b)
            diffs, count = differences(a, b, name, console=form is None)
            steps = len(re.findall(r"MOMENT", masked(os.path.join(a[0], f"{name}.rez"))))
            label = name + "".join(f" {k}={v}" for k, v in (("cpus", cpus), ("form", form)) if v)
            print(f"{label:40s} {count:3d} files {steps:4d} steps printed  " +
                  ("same" if not diffs else "DIFFER: " + ", ".join(diffs)), flush=True)
            ok = ok and not diffs
            shutil.rmtree(root)
    return ok


def grids(old, new):
    """The benchmark grids, new on every CPU set and form against old."""
    env = os.environ.get
    affinity = sorted(os.sched_getaffinity(0))
    variants = [(c, f) for c in env("CPUSETS", "0 0-3").split() for f in env("FORMS", "baseline avx2 avx512").split()]
    ok = True
    for size in env("SIZES", "10 20 40").split():
        n, _, m = size.partition("x")
        for method in env("METHODS", "NEWMARK XKV").split():
            dat, ngl, free, loaded = gen_grid.geometry("space", int(n), int(m or n))
            inc = gen_grid.loading(method, 0, "step", int(env("STEPS", "10")), ngl, free, loaded)
            ok = compare(old, new, f"grid{size}-{method.lower()}", dat, inc, variants, str(affinity[0])) and ok
    return ok


def main():
    args = sys.argv[1:]
    if args[:1] == ["--grids"]:
        ok = grids(*(os.path.abspath(p) for p in args[1:3]))
    else:
        old, new = (os.path.abspath(p) for p in args[:2])
        ok = all([compare(old, new, n, *model(*MODELS[n])) for n in args[2:] or list(MODELS)])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
