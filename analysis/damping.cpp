// Damping entries and their derivatives. An element counts only while its
// axial force NAX is not exactly 0 (slack, broken and unstressed elements add
// no damping). Velocities are read from "u01.unf" at every call: the entries
// hold nothing between calls, and the records change with every correction.
#include "analysis/damping.h"

#include <cmath>

#include "analysis/entries.h"
#include "analysis/entrytools.h"

namespace analysis {

namespace {

bool active(const STATEREC& s) { return s.NAX != 0.0f; }

bool allZero(const REAL* v, int n) {
  for (int k = 0; k < n; ++k)
    if (v[k] != 0.0f) return false;
  return true;
}

// Dashpot term CE*(cI*cJ)/lambda^2 of an element.
REAL strTerm(const ELEMREC& el, const STATEREC& s, int dI, int dJ) {
  const double cc = dbl(s.CHORD(dI)) * dbl(s.CHORD(dJ));
  return static_cast<REAL>(dbl(el.CE) * quot(cc, dbl(s.LAMBDA) * dbl(s.LAMBDA)));
}

// Drag damping of one element at a node moving with velocity V: the
// derivative of w|w| with respect to V(dJ), w = (I - c c'/lambda^2) V being
// the part of V normal to the element; 0 when the velocity has no normal part
// (the limit of the drag).
REAL aeroTerm(const STATEREC& s, const REAL* V, int dI, int dJ) {
  const REAL delta = dI == dJ ? 1.0f : 0.0f;
  const double cc = dbl(s.CHORD(dI)) * dbl(s.CHORD(dJ));
  const REAL t = static_cast<REAL>(quot(cc, dbl(s.LAMBDA) * dbl(s.LAMBDA)));
  REAL w[MAXDIR], wn;
  NORMVEL(w, wn, s.CHORD.data(), V, s.LAMBDA);
  if (wn == 0.0f) return 0.0f;
  return (w[dI - 1] * w[dJ - 1]) / wn + wn * (delta - t);
}

// Derivative h*CE of the dashpot force of element e seen from node nI, whose
// velocity is VI. False when the two ends move alike: no term.
bool strDerivTerm(const Model& m, int step, int e, int nI, const REAL* VI, int dI, int dJ, REAL& term) {
  const ELEMREC& el = m.ELEMS(e);
  const STATEREC& s = m.STATES(e);
  REAL VO[MAXDIR];
  readVelocity(step, el.IN == nI ? el.FN : el.IN, VO);
  const REAL* VF = el.FN == nI ? VI : VO;
  const REAL* VN = el.FN == nI ? VO : VI;
  REAL dv[MAXDIR];
  for (int k = 0; k < m.NGL; ++k) dv[k] = VF[k] - VN[k];
  if (allZero(dv, m.NGL)) return false;
  REAL sum = 0.0f;
  for (int k = 0; k < m.NGL; ++k) sum += dv[k] * s.CHORD(k + 1);
  const double delta = dI == dJ ? 1.0 : 0.0;
  const double cI = dbl(s.CHORD(dI)), cJ = dbl(s.CHORD(dJ));
  const double lam2 = dbl(s.LAMBDA) * dbl(s.LAMBDA);
  const double inner = dbl(dv[dJ - 1]) * cI + dbl(sum) * (delta - quot(cI * 2.0 * cJ, lam2));
  const double h = quot(quot(inner, lam2), dbl(el.L0));
  term = static_cast<REAL>(h) * el.CE;
  return true;
}

// Derivative of the drag force of element e at a node moving with velocity
// V, with respect to the chord component c(dJ), times -CDR: with Q(k) =
// -dw(k)/dc(dJ) = (c(k)*V(dJ) + (delta(k,dJ) - 2*c(k)*c(dJ)/lambda^2)*s)/lambda^2
// and r = w.Q, the derivative of w(dI)|w| is -(r*w(dI)/|w| + Q(dI)*|w|).
REAL aeroDerivTerm(const Model& m, const ELEMREC& el, const STATEREC& s, const REAL* V, int dI, int dJ) {
  const int n = m.NGL;
  const double lam2 = dbl(s.LAMBDA) * dbl(s.LAMBDA);
  const REAL cJ = s.CHORD(dJ);
  REAL sv = 0.0f;
  for (int k = 1; k <= n; ++k) sv += V[k - 1] * s.CHORD(k);
  REAL Q[MAXDIR];
  for (int k = 1; k <= n; ++k) {
    const REAL delta = k == dJ ? 1.0f : 0.0f;
    const REAL P = static_cast<REAL>(quot(dbl(s.CHORD(k) * cJ), lam2));
    const REAL along = s.CHORD(k) * V[dJ - 1];
    const REAL across = (delta - 2.0f * P) * sv;
    Q[k - 1] = static_cast<REAL>(quot(dbl(along) + dbl(across), lam2));
  }
  REAL w[MAXDIR], wn;
  NORMVEL(w, wn, s.CHORD.data(), V, s.LAMBDA);
  if (wn == 0.0f) return 0.0f;
  REAL r = 0.0f;
  for (int k = 0; k < n; ++k) r += w[k] * Q[k];
  return ((r * w[dI - 1]) / wn + Q[dI - 1] * wn) * el.CDR;
}

}  // namespace

void NORMVEL(REAL* W, REAL& WN, const REAL* E, const REAL* V, const REAL& L) {
  const int n = M().NGL;
  REAL dot = 0.0f;
  for (int k = 0; k < n; ++k) dot += V[k] * E[k];
  const REAL s = quot(dot, L * L);
  double sq = 0.0;
  for (int k = 0; k < n; ++k) {
    W[k] = V[k] - E[k] * s;
    sq += dbl(W[k]) * dbl(W[k]);
  }
  WN = static_cast<REAL>(std::sqrt(sq));
}

REAL raylAt(const Model& m, const EntryPlace& q, const EntryTerms* t) {
  return raylFrom(m, [&] { return massAt(m, q, t); }, [&] { return stiff0At(m, q, t); });
}

unsigned raylTerms(const Model& m) {
  return (m.alfa_d != 0.0f ? MASS_TERMS : 0u) | (m.beta_d != 0.0f ? STIFF0_TERMS : 0u);
}

REAL RAYLCIJ(const int& I, const int& J) {
  const Model& m = M();
  return raylAt(m, entryPlace(m, I, J));
}

REAL strAt(const Model& m, const EntryPlace& q) {
  if (q.nI != q.nJ) {
    if (q.e == 0 || !active(m.STATES(q.e))) return 0.0f;
    return -strTerm(m.ELEMS(q.e), m.STATES(q.e), q.dI, q.dJ);
  }
  return nodeSum(m, q.nI, [&](int e) {
    return active(m.STATES(e)) ? strTerm(m.ELEMS(e), m.STATES(e), q.dI, q.dJ) : 0.0f;
  });
}

REAL STRCIJ(const int& I, const int& J) {
  const Model& m = M();
  return strAt(m, entryPlace(m, I, J));
}

REAL aeroAt(const Model& m, int KREC, const EntryPlace& q) {
  // Drag couples the directions of one node only; the other entries need no
  // velocity.
  if (q.nI != q.nJ) return 0.0f;
  REAL V[MAXDIR];
  readVelocity(motionStep(m, KREC), q.nI, V);
  if (allZero(V, m.NGL)) return 0.0f;
  const REAL sum = nodeSum(m, q.nI, [&](int e) {
    const ELEMREC& el = m.ELEMS(e);
    return active(m.STATES(e)) ? (el.CDR * el.L0) * aeroTerm(m.STATES(e), V, q.dI, q.dJ) : 0.0f;
  });
  return 0.5f * sum;
}

REAL AEROCIJ(const int& KREC, const int& I, const int& J) {
  const Model& m = M();
  return aeroAt(m, KREC, entryPlace(m, I, J));
}

REAL strDkAt(const Model& m, int KREC, const EntryPlace& q) {
  const int step = motionStep(m, KREC);
  REAL V[MAXDIR];
  REAL term = 0.0f;
  if (q.nI != q.nJ) {
    if (q.e == 0 || !active(m.STATES(q.e))) return 0.0f;
    readVelocity(step, q.nI, V);
    return strDerivTerm(m, step, q.e, q.nI, V, q.dI, q.dJ, term) ? -term : 0.0f;
  }
  readVelocity(step, q.nI, V);
  return nodeSum(m, q.nI, [&](int e) {
    const bool counts = active(m.STATES(e)) && strDerivTerm(m, step, e, q.nI, V, q.dI, q.dJ, term);
    return counts ? term : 0.0f;
  });
}

REAL STRDKIJ(const int& KREC, const int& I, const int& J) {
  const Model& m = M();
  return strDkAt(m, KREC, entryPlace(m, I, J));
}

REAL aeroDkAt(const Model& m, int KREC, const EntryPlace& q) {
  REAL V[MAXDIR];
  readVelocity(motionStep(m, KREC), q.nI, V);
  if (allZero(V, m.NGL)) return 0.0f;
  if (q.nI != q.nJ) {
    if (q.e == 0 || !active(m.STATES(q.e))) return 0.0f;
    const ELEMREC& el = m.ELEMS(q.e);
    const REAL sign = el.IN == q.nI ? -1.0f : 1.0f;
    return 0.5f * aeroDerivTerm(m, el, m.STATES(q.e), V, q.dI, q.dJ) * sign;
  }
  const REAL sum = nodeSum(m, q.nI, [&](int e) {
    if (!active(m.STATES(e))) return 0.0f;
    const ELEMREC& el = m.ELEMS(e);
    const REAL sign = el.IN == q.nI ? 1.0f : -1.0f;
    return sign * aeroDerivTerm(m, el, m.STATES(e), V, q.dI, q.dJ);
  });
  return 0.5f * sum;
}

REAL AERODKIJ(const int& KREC, const int& I, const int& J) {
  const Model& m = M();
  return aeroDkAt(m, KREC, entryPlace(m, I, J));
}

}  // namespace analysis
