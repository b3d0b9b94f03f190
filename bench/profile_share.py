#!/usr/bin/env python3
"""Shares of the steps' CPU time by part of the program, from two perf
profiles of the same model: one run of STEPS steps and one of none (input,
step 0 and the matrix dumps only). The difference of the two is the time of
the steps; its samples are classed by the object file that defines each
function.

usage: profile_share.py BUILD_DIR PERF_STEPS PERF_NONE
prints: entries factorisation workfiles other (percent of the steps' samples)
"""
import subprocess
import sys

CLASSES = {
    "entries": ["analysis/%/entries.cpp.o", "analysis/%/damping.cpp.o", "analysis/%/nodemass.cpp.o",
                "model/%/elemtype.cpp.o", "analysis/%/pattern.cpp.o"],
    "factorisation": ["analysis/%/band.cpp.o", "analysis/%/bandkernel.cpp.o", "analysis/%/dense.cpp.o"],
    "workfiles": ["fileio/%/binary.cpp.o", "model/%/workfiles.cpp.o"],
}
DIRS = {"analysis": "velkor_analysis", "fileio": "velkor_fileio", "model": "velkor_model"}


def bare(name):
    """A function name without its parameter list and clone suffix."""
    name = name.split(" [clone")[0].replace("(anonymous namespace)", "{anon}")
    return name.split("(")[0].strip()


def symbols(build, obj):
    layer = obj.split("/")[0]
    path = f"{build}/{obj.replace('%', 'CMakeFiles/' + DIRS[layer] + '.dir')}"
    out = subprocess.run(["nm", "-C", "--defined-only", path], capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW":
            names.add(bare(parts[2]))
    return names


def samples(data):
    out = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children", "--sort", "sym",
                          "-F", "sample,sym"], capture_output=True, text=True).stdout
    counts = {}
    for line in out.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        n, _, rest = line.partition(" ")
        if not n.isdigit():
            continue
        name = rest.strip()
        if name.startswith("[") and "] " in name:
            name = name.split("] ", 1)[1]
        name = bare(name)
        counts[name] = counts.get(name, 0) + int(n)
    return counts


def main():
    build, steps, none = sys.argv[1:4]
    owner = {}
    for cls, objs in CLASSES.items():
        for obj in objs:
            for s in symbols(build, obj):
                owner[s] = cls
    a, b = samples(steps), samples(none)
    total = {c: 0 for c in list(CLASSES) + ["other"]}
    for name in set(a) | set(b):
        total[owner.get(name, "other")] += a.get(name, 0) - b.get(name, 0)
    all_ = max(1, sum(total.values()))
    print(" ".join(f"{100.0 * total[c] / all_:.0f}" for c in list(CLASSES) + ["other"]))


if __name__ == "__main__":
    main()
