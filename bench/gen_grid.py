#!/usr/bin/env python3
"""Writes a scalable model for the analysis benchmarks.

space: a double-layer grid of N x N bays (N x M when N is given as NxM) (top layer (N+1)^2 nodes,
bottom layer N^2 nodes at the bay centres, chords in both layers, four
diagonals from every bottom node), the top edge nodes pinned.
plane: a plane grid of N x N square bays with one diagonal each, the edge
nodes pinned.

Every free node carries a concentrated mass; the top (or every) free node a
downward load, constant (step) or harmonic. Nodes are numbered row by row, the
two layers of a row interleaved, so the half bandwidth stays about 3(2N+2).

usage: gen_grid.py N[xM] {space|plane} {NEWMARK|XKV} DAMPING {step|harmonic}
                   STEPS OUTBASE
DAMPING is the damping type of the case: 0 (band path) or 2 (dense path).
"""
import sys

E, AREA, RHO, MASS, LOAD = 2.1e8, 1.0e-3, 7.85, 10.0, -1.0
A, H = 1.0, 0.7  # bay and depth, metres
DT = 0.001


def space(n, m=None):
    m = n if m is None else m
    nodes, idx = [], {}
    for j in range(m + 1):
        for i in range(n + 1):
            idx[("t", i, j)] = len(nodes) + 1
            nodes.append((i * A, j * A, H))
        if j < m:
            for i in range(n):
                idx[("b", i, j)] = len(nodes) + 1
                nodes.append(((i + 0.5) * A, (j + 0.5) * A, 0.0))
    elems = []
    for j in range(m + 1):
        for i in range(n + 1):
            if i < n:
                elems.append((idx[("t", i, j)], idx[("t", i + 1, j)]))
            if j < m:
                elems.append((idx[("t", i, j)], idx[("t", i, j + 1)]))
    for j in range(m):
        for i in range(n):
            b = idx[("b", i, j)]
            if i < n - 1:
                elems.append((b, idx[("b", i + 1, j)]))
            if j < m - 1:
                elems.append((b, idx[("b", i, j + 1)]))
            for di in (0, 1):
                for dj in (0, 1):
                    elems.append((idx[("t", i + di, j + dj)], b))
    fixed = sorted(idx[("t", i, j)] for j in range(m + 1) for i in range(n + 1)
                   if i in (0, n) or j in (0, m))
    loaded = sorted(idx[("t", i, j)] for j in range(1, m) for i in range(1, n))
    return nodes, elems, fixed, loaded


def plane(n, m=None):
    assert m in (None, n), "the plane grid is square"
    nodes = [(i * A, j * A) for j in range(n + 1) for i in range(n + 1)]
    num = lambda i, j: j * (n + 1) + i + 1
    elems = []
    for j in range(n + 1):
        for i in range(n + 1):
            if i < n:
                elems.append((num(i, j), num(i + 1, j)))
            if j < n:
                elems.append((num(i, j), num(i, j + 1)))
            if i < n and j < n:
                elems.append((num(i, j), num(i + 1, j + 1)))
    fixed = sorted(num(i, j) for j in range(n + 1) for i in range(n + 1)
                   if i in (0, n) or j in (0, n))
    loaded = sorted(set(range(1, len(nodes) + 1)) - set(fixed))
    return nodes, elems, fixed, loaded


def geometry(kind, n, m=None):
    m = n if m is None else m
    nodes, elems, fixed, loaded = (space if kind == "space" else plane)(n, m)
    ngl = 3 if kind == "space" else 2
    out = [f"{kind} grid of {n} x {m} bays",
           f"{len(nodes)} {len(elems)} {ngl} 1 0 0     NN NEL NGL kodTopo MAX IDT"]
    out += [f"{k} {k}" + " 1" * ngl for k in fixed]
    out += ["END restraints", "END elastic supports", "m", "m2", "kN", "NODES"]
    out += [f"{k} " + " ".join(f"{c:.4f}" for c in xyz) for k, xyz in enumerate(nodes, 1)]
    out += ["END nodes"]
    out += [f"{e} {i} {j}" for e, (i, j) in enumerate(elems, 1)]
    out += ["END topology", f"1 {len(elems)} {AREA} 0.0", "END groups",
            f"2 {len(elems)} {RHO}",
            " ".join(f"{E} {s}" for s in (2.4e5, 2.5e5, 2.6e5, 2.7e5, 2.8e5)),
            " ".join(f"{E} {-s}" for s in (2.4e5, 2.5e5, 2.6e5, 2.7e5, 2.8e5))]
    free = sorted(set(range(1, len(nodes) + 1)) - set(fixed))
    return "\n".join(out) + "\n", ngl, free, loaded


def loading(method, damping, load, steps, ngl, free, loaded):
    out = ["NEWMARK", "4 2"] if method == "NEWMARK" else ["X.KV.", "0 0 0 0 0 0"]
    kod = 0 if load == "step" else 1
    out += ["1", str(damping), "1.0E-20 2     EPS LNIT: two iterations in every step",
            f"{kod} {DT} {steps * DT} 0 0.0 -1 0.0    KOD DT TT IMASS G IPRINT TTK",
            "END initial conditions"]
    if damping:
        if method != "NEWMARK":
            out.append("0.5       NIU")
        out.append("0.02      zeta")
    zero = " 0.0" * ngl
    down = " 0.0" * (ngl - 1) + f" {LOAD}"
    loads = set(loaded)
    out += [f"{k} {k} {MASS}" + (down if (k in loads and kod == 0) else zero) for k in free]
    out.append("END masses")
    if kod == 0:
        out += ["100.0     first load point, beyond the response time", "END load point"]
    else:
        out += ["300.0 0.0     OMEGA PHI"] + [f"{k} {k}" + down for k in loaded] + ["END amplitudes"]
    return "\n".join(out) + "\n"


def main():
    n, kind, method, damping, load, steps, base = sys.argv[1:8]
    n, _, m = n.partition("x")
    dat, ngl, free, loaded = geometry(kind, int(n), int(m or n))
    with open(base + ".dat", "w") as f:
        f.write(dat)
    with open(base + ".inc", "w") as f:
        f.write(loading(method, int(damping), load, int(steps), ngl, free, loaded))


if __name__ == "__main__":
    main()
