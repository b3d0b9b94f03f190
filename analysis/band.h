// Banded L*Lt factorisation of the symmetric effective matrix (no damping or
// Rayleigh damping) and the solution with its factor. BAND(c, i) = U(i, i+c-1)
// for c = 1..MB, U = Lt; the last row holds its reduced pivot unrooted.
#pragma once
#include <functional>

#include "analysis/bandforms.h"
#include "analysis/bandkernel.h"
#include "analysis/pattern.h"
#include "model/model.h"

namespace analysis {

class Assembly;
using model::REAL;

// Place of window row r, offset c in a packed triangular window of MB rows.
int BANDIDX(const int& r, const int& c);

// Factorises CM*M + CK*K + CC*C (the mass matrix alone at IDT = 0) into BAND
// (MB x NEQ). STATUS 0, or -1 after the failure report when a pivot is below
// 1.0E-12.
void BANDFACT(const int& KREC, float& STATUS, model::Mat2<REAL>& BAND, Assembly& a);
// The same for the mass matrix alone at any step (not used by the run).
void MASSFACT(float& STATUS, model::Mat2<REAL>& BAND, const Assembly& a);
// Solves with a factor made by BANDFACT: RHS in, solution out.
void BANDSOLVE(model::Vec1<REAL>& RHS, const model::Mat2<REAL>& BAND);

// The unknown of a row of the back substitution: (xi - S) / R[0] in double,
// rounded to a float, S the sum of R[c]*x[c-1] for c = 1..n in double and in
// the order of c. xd holds x[0..n-1] in double. Rows of QUICK_TERMS terms
// or more first try their products summed side by side, with k's kernels.
constexpr int QUICK_TERMS = 16;
REAL backValue(REAL xi, const REAL* R, const REAL* x, const double* xd, int n, const bandforms::Kernels& k);

// The factorisation kernel: E(row, col), row <= col <= row+MB-1, gives the
// matrix entries, each called once as it enters the band. Returns 0, or the
// row whose reduced pivot d fell below the limit (BAND then holds the rows
// before it).
// With `places`, E is called at its neighbour pairs only.
int bandFactor(const std::function<REAL(int, int)>& E, int NEQ, int MB, model::Mat2<REAL>& BAND, REAL& d,
               const BandPattern* places = nullptr);
// The same with the entries of `places` evaluated by column, and by row
// where byRow is given (blockedBandFactor), the others +0.
int bandFactor(const ColumnEntries& E, int NEQ, int MB, model::Mat2<REAL>& BAND, REAL& d,
               const BandPattern& places, const RowEntries* byRow = nullptr);

}  // namespace analysis
