// Step right-hand side.
//
// Ground motion: the accelerations of the work files are relative to the
// ground, and the ground acceleration of every moment is counted once, as the
// force m(n)*AG(d) on every free direction of node n, m(n) being the node's
// mass under the mass model (groundMass). The loads of "p.unf" carry no ground
// term, and the step-0 solution is the relative acceleration as it stands.
#include "analysis/steprhs.h"

#include "analysis/assembly.h"
#include "analysis/entrytools.h"
#include "analysis/loadvec.h"
#include "analysis/nodal.h"
#include "analysis/nodemass.h"
#include "model/workfiles.h"

namespace analysis {

using model::M;
using model::REAL;
using model::Vec1;

namespace {

// Damping force vector of node n by the damping type.
void dampingForce(int KREC, int n, REAL* FD) {
  const auto& m = M();
  if (m.IDAMP == 2) STRFORCE(KREC, n, FD);
  if (m.IDAMP == 3) AEROFORCE(KREC, n, FD);
  if (m.IDAMP == 4) {
    REAL FA[MAXDIR];
    STRFORCE(KREC, n, FD);
    AEROFORCE(KREC, n, FA);
    for (int d = 0; d < m.NGL; ++d) FD[d] = FD[d] + FA[d];
  }
}

REAL minusDamping(int KREC, int q, REAL r, const REAL* FD, int d, const Assembly& a) {
  const int idamp = M().IDAMP;
  if (idamp == 1) return r - RAYLFORCE(KREC, q, a);
  if (idamp >= 2 && idamp <= 4) return r - FD[d - 1];
  return r;
}

// Row q of the mass matrix times the accelerations `acc` of a step, in
// double, over the places `rows` (every column of the band without them).
// Masses couple only equal directions: the entries of the other directions
// are exact zeros, whose products would leave the sum as it is. The places
// of zero mass that the places of nonzero mass leave out add a zero each:
// the sum, which starts at +0, is never -0, so that adding a zero of either
// sign leaves it as it is.
double inertia(const Model& m, int q, const model::NodeStep& acc, const Assembly& a, const RowPlaces* rows) {
  const int dq = m.EQMAP(q, 2);
  double S = 0.0;
  a.forRow(q, rows, [&](int, const EntryPlace& at) {
    if (at.dJ == dq) S = S + dbl(a.mass(at)) * dbl(acc.node(at.nJ)[dq - 1]);
  });
  return S;
}

// The places the inertia sums of a step take: those of nonzero mass, or the
// pattern's, when the places beyond the pattern may be left out.
const RowPlaces* inertiaPlaces(const Assembly& a, const model::NodeStep& acc) {
  const RowPlaces* p = a.leaveOutBeyond([&](int r, int c) { return a.mass(a.place(r, c)); }, finiteFree(acc, 0));
  return p != nullptr && a.massPlaces() != nullptr ? a.massPlaces() : p;
}

// Load of direction NGL with the weight of node n during the steps. Under
// IMASS 2 the concentrated and the distributed weight are added one after
// the other.
REAL withWeight(int n, REAL p) {
  const auto& m = M();
  if (m.IMASS == 1) return m.G * NODEMASS(n) + p;
  p = m.NODES(n).CMASS * m.G + p;
  if (m.IMASS != 0) p = m.G * NODEMASS(n) + p;
  return p;
}

// Elastic-support term: the constant times the displacement, with its sign.
REAL plusSupport(REAL r, REAL u, REAL KEL) {
  return static_cast<REAL>(static_cast<double>(r) + static_cast<double>(u) * static_cast<double>(KEL));
}

// Step of the accelerations in the inertia sum. X.KV. predicts them and
// takes those of the step itself on every pass; NEWMARK's prediction is the
// acceleration of the step before, which the first pass reads there.
int inertiaStep(const Model& m, int KREC) { return m.METHOD == 1 ? m.IDT : selectedStep(m, KREC); }

// The support term takes the displacements of the step itself, on the first
// pass those that the predictor wrote.
void stepEquations(int KREC, Vec1<REAL>& RHS, Assembly& a) {
  const auto& m = M();
  model::NodeStep acc;  // the accelerations of the step, read once for every row
  model::readAccStep(inertiaStep(m, KREC), acc);
  // The masses (and the Rayleigh terms) stand while the sums are formed.
  a.computeTerms(MASS_TERMS | (m.IDAMP == 1 ? raylTerms(m) : 0u));
  const RowPlaces* rows = inertiaPlaces(a, acc);
  REAL P[MAXDIR], PN[MAXDIR], FD[MAXDIR], FI[MAXDIR], u[MAXDIR], v[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) continue;
    model::readLoad(n, P, PN);
    dampingForce(KREC, n, FD);
    INTFORCES(n, FI);
    if (node.ELSUP) model::readMotion(m.IDT, n, u, v);
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) continue;
      const int q = node.IEQ(d);
      const double S = inertia(m, q, acc, a, rows);
      if (d == m.NGL) P[d - 1] = withWeight(n, P[d - 1]);
      REAL r = static_cast<REAL>(static_cast<double>(P[d - 1]) - S - static_cast<double>(FI[d - 1]));
      r = minusDamping(KREC, q, r, FD, d, a);
      if (node.ELSUP) r = plusSupport(r, u[d - 1], node.KEL(d));
      if (m.KOD < 0) r = r - groundMass(n) * m.AG(d);
      RHS(q) = r;
    }
  }
  a.freeTerms();
}

// The mass equations of step 0: no inertia; the internal forces are those of
// the step-0 states, and a support term enters when the case starts displaced.
void initialEquations(int KREC, Vec1<REAL>& RHS, const Assembly& a) {
  const auto& m = M();
  const bool displaced = displacedStart();
  REAL P[MAXDIR], PN[MAXDIR], FD[MAXDIR], FI[MAXDIR], u[MAXDIR], v[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) continue;
    model::readLoad(n, P, PN);
    P[m.NGL - 1] = groundMass(n) * m.G + P[m.NGL - 1];
    dampingForce(KREC, n, FD);
    INTFORCES(n, FI);
    const bool support = displaced && node.ELSUP;
    if (support) model::readMotion(0, n, u, v);
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) continue;
      const int q = node.IEQ(d);
      REAL r = P[d - 1] - FI[d - 1];
      r = minusDamping(KREC, q, r, FD, d, a);
      if (support) r = plusSupport(r, u[d - 1], node.KEL(d));
      if (m.KOD < 0) r = r - groundMass(n) * m.AG0(d);
      RHS(q) = r;
    }
  }
}

}  // namespace

bool displacedStart() {
  const auto& m = M();
  model::NodeStep motion;
  model::readMotionStep(0, motion);
  for (int n = 1; n <= m.NN; ++n) {
    const REAL* u = motion.node(n);  // the displacements lead each record
    for (int d = 0; d < m.NGL; ++d)
      if (u[d] != 0.0f) return true;
  }
  return false;
}

float groundMass(int n) {
  const auto& m = M();
  if (m.IMASS == 0) return m.NODES(n).CMASS;
  if (m.IMASS == 1) return NODEMASS(n);
  return NODEMASS(n) + m.NODES(n).CMASS;
}

void STEPRHS(const int& KREC, Vec1<float>& RHS, Assembly& a) {
  RHS.fill(0.0f);
  if (M().IDT == 0) {
    initialEquations(KREC, RHS, a);
    return;
  }
  if (KREC == 0) LOADVEC();
  stepEquations(KREC, RHS, a);
}

}  // namespace analysis
