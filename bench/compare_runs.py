#!/usr/bin/env python3
"""Runs two builds of velkor on the same small models and compares, byte for
byte, the Output File, the console output and every file of the working
directory (work files, dumps, model summary, "Case" folders).

The models are the benchmark grids of gen_grid.py, small, on the band and
the dense path, NEWMARK and X.KV., plane and space, with the mass models,
gravity, every damping type and two loading cases in one run. The lines
that hold the clock (the date banners, the execution time, the monitor's
remaining seconds) are masked before the comparison.

usage: compare_runs.py OLD_EXE NEW_EXE [NAME ...]   (no names: every model)
Prints one line per model and exits with 1 when any differs.
"""
import filecmp
import os
import re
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


def run(exe, root, name, dat, inc):
    """Runs exe on the model in root/b/run; returns the run folder and the
    working directory (root/work/<name>)."""
    here = os.path.join(root, "b", "run")
    os.makedirs(here)
    for ext, text in (("dat", dat), ("inc", inc)):
        with open(os.path.join(here, f"{name}.{ext}"), "w") as f:
            f.write(text)
    with open(os.path.join(here, "console.txt"), "wb") as out:
        subprocess.run([exe, f"{name}.dat", f"{name}.inc"], cwd=here, stdin=subprocess.DEVNULL, stdout=out,
                       stderr=subprocess.STDOUT, check=False)
    return here, os.path.join(root, "work", name)


def files(top):
    out = []
    for d, _, names in os.walk(top):
        out += [os.path.relpath(os.path.join(d, f), top) for f in names]
    return sorted(out)


def compare(old, new, name, spec):
    dat, inc = model(*spec)
    with tempfile.TemporaryDirectory() as tmp:
        # Both runs in one folder, so that the paths the files hold agree.
        root = os.path.join(tmp, "x")
        run(old, root, name, dat, inc)
        os.rename(root, os.path.join(tmp, "old"))
        b = run(new, root, name, dat, inc)
        a = tuple(p.replace(root, os.path.join(tmp, "old"), 1) for p in b)
        diffs = []
        for f in (f"{name}.rez", "console.txt"):
            if masked(os.path.join(a[0], f)) != masked(os.path.join(b[0], f)):
                diffs.append(f)
        fa, fb = files(a[1]), files(b[1])
        if fa != fb:
            diffs.append("file list: " + " ".join(sorted(set(fa) ^ set(fb))))
        for f in sorted(set(fa) & set(fb)):
            if not filecmp.cmp(os.path.join(a[1], f), os.path.join(b[1], f), shallow=False):
                diffs.append(f)
        steps = len(re.findall(r"MOMENT", masked(os.path.join(a[0], f"{name}.rez"))))
        print(f"{name:40s} {len(fa):3d} files {steps:4d} steps printed  " +
              ("same" if not diffs else "DIFFER: " + ", ".join(diffs)))
        return not diffs


def main():
    old, new = (os.path.abspath(p) for p in sys.argv[1:3])
    names = sys.argv[3:] or list(MODELS)
    ok = all([compare(old, new, n, MODELS[n]) for n in names])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
