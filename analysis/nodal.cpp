// Element forces at a node for the step right-hand side. Velocities come from
// "u01.unf" at the step itself (motionStep), on its first pass the predicted
// ones.
#include "analysis/nodal.h"

#include "analysis/assembly.h"
#include "analysis/damping.h"
#include "analysis/entrytools.h"

namespace analysis {

// Scales D by (V.D)/L^2. For example, D = (3,4), L = 5 and V = (1,0) give dot = 3, s = 3/25 and
// OUT = (0.36,0.48). L = 0 gives a zero vector through quot.
void AXISPROJ(REAL* OUT, const REAL* D, const REAL* V, const REAL& L) {
  const int n = M().NGL;
  REAL dot = 0.0f;
  for (int k = 0; k < n; ++k) dot += V[k] * D[k];
  const REAL s = quot(dot, L * L);
  for (int k = 0; k < n; ++k) OUT[k] = D[k] * s;
}

// NORMVEL returns the normal part W and WN; each component of W is multiplied by WN.
void DRAGVEC(REAL* OUT, const REAL* E, const REAL* V, const REAL& L) {
  REAL W[MAXDIR], WN;
  NORMVEL(W, WN, E, V, L);
  for (int k = 0; k < M().NGL; ++k) OUT[k] = W[k] * WN;
}

// The slot parity gives the sign: odd slots add CHORD*NAX, even slots subtract it. F is cleared
// first, so empty slots leave 0.
void INTFORCES(const int& NODE, REAL* F) {
  const Model& m = M();
  const int n = m.NGL;
  for (int d = 0; d < n; ++d) F[d] = 0.0f;
  const model::NODEREC& nd = m.NODES(NODE);
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    if (e == 0) continue;
    const REAL sign = s % 2 == 1 ? 1.0f : -1.0f;
    const STATEREC& st = m.STATES(e);
    const REAL* chord = st.CHORD.data();
    for (int d = 0; d < n; ++d) F[d] += (sign * chord[d]) * st.NAX;
  }
}

// All NGL directions are formed, and the direction of Q (EQMAP column 2, from 1) is returned.
REAL INTFORCE(const int& Q) {
  const Model& m = M();
  REAL F[MAXDIR];
  INTFORCES(m.EQMAP(Q, 1), F);
  return F[m.EQMAP(Q, 2) - 1];
}

void STRFORCE(const int& KREC, const int& NODE, REAL* F) {
  const Model& m = M();
  const int n = m.NGL, step = motionStep(m, KREC);
  for (int k = 0; k < n; ++k) F[k] = 0.0f;
  REAL V[MAXDIR];
  readVelocity(step, NODE, V);
  const model::NODEREC& nd = m.NODES(NODE);
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    // Elements with NAX of exactly 0 give no dashpot force, and their far-end velocity is not
    // read.
    if (e == 0 || m.STATES(e).NAX == 0.0f) continue;
    const ELEMREC& el = m.ELEMS(e);
    const bool atIn = el.IN == NODE;
    REAL VO[MAXDIR], dv[MAXDIR], p[MAXDIR];
    readVelocity(step, atIn ? el.FN : el.IN, VO);
    bool moving = false;
    for (int k = 0; k < n; ++k) {
      // dv is always the velocity of FN minus that of IN, whichever end NODE is. The sign of c
      // then gives -CE at IN and +CE at FN.
      dv[k] = atIn ? VO[k] - V[k] : V[k] - VO[k];
      moving = moving || dv[k] != 0.0f;
    }
    if (!moving) continue;
    const STATEREC& st = m.STATES(e);
    AXISPROJ(p, st.CHORD.data(), dv, st.LAMBDA);
    const REAL c = (atIn ? -1.0f : 1.0f) * el.CE;
    for (int k = 0; k < n; ++k) F[k] = p[k] * c + F[k];
  }
}

void AEROFORCE(const int& KREC, const int& NODE, REAL* F) {
  const Model& m = M();
  const int n = m.NGL;
  for (int k = 0; k < n; ++k) F[k] = 0.0f;
  REAL V[MAXDIR];
  readVelocity(motionStep(m, KREC), NODE, V);
  const model::NODEREC& nd = m.NODES(NODE);
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    if (e == 0 || m.STATES(e).NAX == 0.0f) continue;
    const ELEMREC& el = m.ELEMS(e);
    const STATEREC& st = m.STATES(e);
    REAL w[MAXDIR];
    DRAGVEC(w, st.CHORD.data(), V, st.LAMBDA);
    // The drag is weighted by L0*CDR, and the halving below shares each element's drag between its
    // two nodes.
    const REAL c = el.L0 * el.CDR;
    for (int k = 0; k < n; ++k) F[k] = w[k] * c + F[k];
  }
  for (int k = 0; k < n; ++k) F[k] = F[k] * 0.5f;
}

REAL RAYLFORCE(const int& KREC, const int& Q, const Assembly& a) {
  const Model& m = M();
  const int step = motionStep(m, KREC);
  REAL V[MAXDIR];
  int read = 0;
  REAL sum = 0.0f;
  // A velocity is read only when the column node differs from the last one read, so runs of places
  // at one node share a single read.
  a.forRow(Q, nullptr, [&](int, const EntryPlace& at) {
    if (at.nJ != read) {
      readVelocity(step, at.nJ, V);
      read = at.nJ;
    }
    const double term = dbl(V[at.dJ - 1]) * dbl(a.rayl(at));
    // Each product is taken in double and added to the sum, and the sum is rounded back to single
    // precision after every term.
    sum = static_cast<REAL>(dbl(sum) + term);
  });
  return sum;
}

}  // namespace analysis
