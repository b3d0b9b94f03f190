// Step right-hand side.
//
// Ground motion: the accelerations of the work files are relative to the
// ground, and the ground acceleration of every moment is counted once, as the
// force m(n)*AG(d) on every free direction of node n, m(n) being the node's
// mass under the mass model (groundMass). The loads of "p.unf" carry no ground
// term, and the step-0 solution is the relative acceleration as it stands.
#include "analysis/steprhs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/entries.h"
#include "analysis/entrytools.h"
#include "analysis/loadvec.h"
#include "analysis/nodal.h"
#include "analysis/nodemass.h"
#include "analysis/pattern.h"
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

REAL minusDamping(int KREC, int q, REAL r, const REAL* FD, int d) {
  const int idamp = M().IDAMP;
  if (idamp == 1) return r - RAYLFORCE(KREC, q);
  if (idamp >= 2 && idamp <= 4) return r - FD[d - 1];
  return r;
}

// True when every acceleration of the free nodes in `acc` is finite.
bool finiteAccelerations(const model::NodeStep& acc) {
  const auto& m = M();
  for (int n = 1; n <= m.NN; ++n) {
    if (m.NODES(n).FIXED) continue;
    const REAL* a = acc.node(n);
    for (int d = 0; d < m.NGL; ++d)
      if (!std::isfinite(a[d])) return false;
  }
  return true;
}

// The places of the loading case's pattern, row by row, whose mass entry
// is not zero (of either sign), with their joining elements; made at the
// first sum of a scope that takes the pattern, dropped with the scope.
struct MassPlaces {
  int scopes = 0;
  bool made = false;
  std::vector<std::size_t> first;  // row q: eqs[first[q-1]] .. eqs[first[q]-1]
  std::vector<int> eqs, joins;
};
MassPlaces& massPlaces() {
  static MassPlaces k;
  return k;
}

void makeMassPlaces(const Model& m, const BandPattern& p, MassPlaces& k) {
  k.first.assign(1, 0);
  k.eqs.clear();
  k.joins.clear();
  for (int q = 1; q <= m.NEQ; ++q) {
    const int dq = m.EQMAP(q, 2);
    for (const int* j = p.begin(q); j != p.end(q); ++j) {
      const int e = p.rowJoin[p.place(j)];
      if (m.EQMAP(*j, 2) != dq || massAt(m, entryPlace(m, q, *j, e)) == 0.0f) continue;
      k.eqs.push_back(*j);
      k.joins.push_back(e);
    }
    k.first.push_back(k.eqs.size());
  }
  k.made = true;
}

// The kept places of the pattern `p`, nullptr outside every scope.
const MassPlaces* keptMassPlaces(const Model& m, const BandPattern& p) {
  MassPlaces& k = massPlaces();
  if (k.scopes == 0) return nullptr;
  if (!k.made) makeMassPlaces(m, p, k);
  return &k;
}

// Row q of the mass matrix times the accelerations `acc` of a step, in
// double. Masses couple only equal directions: the entries of the other
// directions are exact zeros, whose products would leave the sum as it is.
// So are the entries beyond the loading case's pattern (`places`), skipped
// while the accelerations are finite (a zero times an infinite one is not a
// number); within it the entries take the joining elements it holds. The
// places of zero mass that `kept` leaves out add a zero each: the sum, which
// starts at +0, is never -0, so that adding a zero of either sign leaves it
// as it is.
double inertia(const Model& m, int q, const model::NodeStep& acc, const BandPattern* places, const MassPlaces* kept) {
  const int dq = m.EQMAP(q, 2);
  double S = 0.0;
  const auto add = [&](int j, int e) {
    const EntryPlace at = entryPlace(m, q, j, e);
    S = S + dbl(massAt(m, at)) * dbl(acc.node(at.nJ)[dq - 1]);
  };
  if (kept != nullptr) {
    const auto row = static_cast<std::size_t>(q);
    for (std::size_t k = kept->first[row - 1]; k < kept->first[row]; ++k) add(kept->eqs[k], kept->joins[k]);
    return S;
  }
  if (places != nullptr) {
    for (const int* j = places->begin(q); j != places->end(q); ++j)
      if (m.EQMAP(*j, 2) == dq) add(*j, places->rowJoin[places->place(j)]);
    return S;
  }
  for (int j = std::max(1, q - m.MB + 1); j <= std::min(m.NEQ, q + m.MB - 1); ++j)
    if (m.EQMAP(j, 2) == dq) S = S + dbl(MASSIJ(q, j)) * dbl(acc.node(m.EQMAP(j, 1))[dq - 1]);
  return S;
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
int inertiaStep(const Model& m, int KREC) { return m.METHOD == 1 ? m.IDT : m.IDT + KREC - 1; }

// The support term takes the displacements of the step itself, on the first
// pass those that the predictor wrote.
void stepEquations(int KREC, Vec1<REAL>& RHS) {
  const auto& m = M();
  model::NodeStep acc;  // the accelerations of the step, read once for every row
  model::readAccStep(inertiaStep(m, KREC), acc);
  const EntryTermsScope terms;  // the masses stand while the sums are formed
  const BandPattern* places = zeroElsewhere([](int r, int c) { return MASSIJ(r, c); });
  if (places != nullptr && !finiteAccelerations(acc)) places = nullptr;
  const MassPlaces* kept = places != nullptr ? keptMassPlaces(m, *places) : nullptr;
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
      const double S = inertia(m, q, acc, places, kept);
      if (d == m.NGL) P[d - 1] = withWeight(n, P[d - 1]);
      REAL r = static_cast<REAL>(static_cast<double>(P[d - 1]) - S - static_cast<double>(FI[d - 1]));
      r = minusDamping(KREC, q, r, FD, d);
      if (node.ELSUP) r = plusSupport(r, u[d - 1], node.KEL(d));
      if (m.KOD < 0) r = r - groundMass(n) * m.AG(d);
      RHS(q) = r;
    }
  }
}

// The mass equations of step 0: no inertia; the internal forces are those of
// the step-0 states, and a support term enters when the case starts displaced.
void initialEquations(int KREC, Vec1<REAL>& RHS) {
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
      r = minusDamping(KREC, q, r, FD, d);
      if (support) r = plusSupport(r, u[d - 1], node.KEL(d));
      if (m.KOD < 0) r = r - groundMass(n) * m.AG0(d);
      RHS(q) = r;
    }
  }
}

}  // namespace

MassPlacesScope::MassPlacesScope() { ++massPlaces().scopes; }

MassPlacesScope::~MassPlacesScope() {
  MassPlaces& k = massPlaces();
  if (--k.scopes == 0) k.made = false;
}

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

void STEPRHS(const int& KREC, Vec1<float>& RHS) {
  RHS.fill(0.0f);
  if (M().IDT == 0) {
    initialEquations(KREC, RHS);
    return;
  }
  if (KREC == 0) LOADVEC();
  stepEquations(KREC, RHS);
}

}  // namespace analysis
