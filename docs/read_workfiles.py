#!/usr/bin/env python3
"""Prints the history of one node or one element from VELKOR's work files.

    read_workfiles.py FOLDER node N    [--dt DT] [--last S]
    read_workfiles.py FOLDER element E [--dt DT] [--last S]
    read_workfiles.py FOLDER coords
    read_workfiles.py FOLDER loads

FOLDER is a working directory (one loading case) or one of its Case<k>
folders (several loading cases): it holds comvek.dat and the *.unf files.
One line per step: the step, its time s*DT when --dt is given, then the
values. --last S stops at step S (a file may hold further records of an
earlier, longer loading case).

Every value is 4 bytes, little-endian: integers int32, reals IEEE float32.
Record k (from 1) of a file of L-byte records is bytes (k-1)*L to k*L-1;
node n at step s is record s*NN + n, element e at step s is record
s*NEL + e.
"""
import argparse
import os
import struct
import sys


def sizes(folder):
    """NN, NEL, NGL from the first values of comvek.dat: NN NRN NELAST NEL NGL MAX NCASES MB."""
    with open(os.path.join(folder, "comvek.dat")) as f:
        values = f.read().split()[:8]
    nn, _nrn, _nelast, nel, ngl = (int(v) for v in values[:5])
    return nn, nel, ngl


def records(folder, name, length):
    """The records of a work file, as bytes objects of `length` bytes."""
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    return [data[i:i + length] for i in range(0, len(data) - length + 1, length)]


def reals(raw):
    return struct.unpack("<%df" % (len(raw) // 4), raw)


def node_history(folder, n, last):
    nn, _nel, ngl = sizes(folder)
    u01 = records(folder, "u01.unf", 8 * ngl)  # X(1..NGL), then V(1..NGL)
    u2 = records(folder, "u2.unf", 4 * ngl)    # A(1..NGL)
    steps = min(len(u01), len(u2)) // nn
    for s in range(steps if last is None else min(steps, last + 1)):
        r = s * nn + n                         # record number, from 1
        xv = reals(u01[r - 1])
        yield s, xv[:ngl] + xv[ngl:] + reals(u2[r - 1])


def element_history(folder, e, last):
    _nn, nel, ngl = sizes(folder)
    el = records(folder, "el.unf", 4 * ngl + 28)
    steps = len(el) // nel
    for s in range(steps if last is None else min(steps, last + 1)):
        raw = el[s * nel + e - 1]
        chord = reals(raw[:4 * ngl])
        lam, nax, iseg, sigref, et, sig, lamref = struct.unpack("<ffiffff", raw[4 * ngl:])
        yield s, chord + (lam, nax, iseg, sigref, et, sig, lamref)


def main(argv):
    p = argparse.ArgumentParser(description="History of a node or an element from VELKOR's work files.")
    p.add_argument("folder")
    p.add_argument("what", choices=["node", "element", "coords", "loads"])
    p.add_argument("number", type=int, nargs="?")
    p.add_argument("--dt", type=float, help="time step DT of the loading case: prints the times")
    p.add_argument("--last", type=int, help="last step to print")
    a = p.parse_args(argv)
    nn, _nel, ngl = sizes(a.folder)
    axes = "XYZ"[:ngl]
    if a.what == "coords":
        print("node " + " ".join("%14s" % c for c in axes))
        for n, raw in enumerate(records(a.folder, "x.unf", 4 * ngl)[:nn], start=1):
            print("%4d " % n + " ".join("%14.6g" % v for v in reals(raw)))
        return 0
    if a.what == "loads":
        print("node " + " ".join("%14s" % ("P" + c) for c in axes) + " " + " ".join("%14s" % ("PN" + c) for c in axes))
        for n, raw in enumerate(records(a.folder, "p.unf", 8 * ngl)[:nn], start=1):
            print("%4d " % n + " ".join("%14.6g" % v for v in reals(raw)))
        return 0
    if a.number is None:
        p.error("give the node or element number")
    if a.what == "node":
        head = ["X" + c for c in axes] + ["V" + c for c in axes] + ["A" + c for c in axes]
        rows = node_history(a.folder, a.number, a.last)
    else:
        head = ["CHORD" + c for c in axes] + ["LAMBDA", "NAX", "ISEG", "SIGREF", "ET", "SIG", "LAMREF"]
        rows = element_history(a.folder, a.number, a.last)
    print("step" + (" %10s" % "t" if a.dt else "") + " " + " ".join("%14s" % h for h in head))
    for s, values in rows:
        t = " %10.6g" % (s * a.dt) if a.dt else ""
        print("%4d%s " % (s, t) + " ".join("%14d" % v if isinstance(v, int) else "%14.6g" % v for v in values))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
