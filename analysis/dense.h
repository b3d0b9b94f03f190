// The dense path of the damping types 2 to 4, whose effective matrix is
// unsymmetric: full assembly, Gaussian elimination with row interchanges and
// the solution. A is column-major, N x N.
#pragma once
#include "model/model.h"

namespace analysis {

class Assembly;
using model::REAL;

constexpr REAL PIVTOL = 1.0E-7f;

// Effective matrix CM*M + CC*C + CK*(K + damping derivatives) over the band;
// at IDT = 1 also the stiffness and mass dumps.
void FULLMAT(model::Mat2<REAL>& AFULL, const int& KREC, Assembly& a);

// Factorises A in place: U on and above the diagonal, the multipliers of L
// below it, rows in the order of IPERM. A pivot below PIVTOL is reported and
// sets IERR. Entries farther than MB-1 from the diagonal must be zero: the
// elimination skips the work that only meets them.
void LUDECOMP(model::Mat2<REAL>& A, const int& N, model::Vec1<int>& IPERM, bool& IERR, const int& IDT,
              const bool& LANG);
// Pivot search of elimination step p among the rows p..last (the rows below
// last hold zeros in column p), and the interchange of whole rows.
void LUPIVOT(model::Mat2<REAL>& A, const int& N, model::Vec1<int>& IPERM, const int& p, const int& last);
// The failure report, on the console and in the Output File.
void LUFAIL(const REAL& tol, const int& row, const REAL& pivot, const int& IDT, const bool& LANG);
// SOL = A^-1 B with the factors of LUDECOMP; B and SOL may be one vector.
void LUSOLVE(const model::Mat2<REAL>& A, const model::Vec1<REAL>& B, model::Vec1<REAL>& SOL, const int& N,
             const model::Vec1<int>& IPERM);

}  // namespace analysis
