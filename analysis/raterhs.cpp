// Rate right-hand sides. A load or accelerogram interval of zero length gives
// a zero rate.
#include "analysis/raterhs.h"

#include <algorithm>
#include <cmath>

#include "analysis/damping.h"
#include "analysis/entries.h"
#include "analysis/entrytools.h"
#include "analysis/pattern.h"
#include "analysis/steprhs.h"
#include "model/steps.h"
#include "model/workfiles.h"

namespace analysis {

using model::M;
using model::REAL;
using model::Vec1;

namespace {

// Load rate PR and ground-acceleration rate GR of node n at a step, by the
// loading type. Discrete loads: at step 0 the slope from the initial loads to
// the first point; later the slope of the load line of the step, which
// LOADVEC keeps.
void nodeRates(int n, int step, REAL t, REAL* PR, REAL* GR) {
  const auto& m = M();
  REAL P[MAXDIR], PN[MAXDIR];
  model::readLoad(n, P, PN);
  const REAL h = m.TP - m.TP0;
  for (int i = 1; i <= m.NGL; ++i) {
    if (m.KOD == 0) PR[i - 1] = step == 0 ? quot(PN[i - 1] - P[i - 1], h) : m.PRATE(n, i);
    if (m.KOD == 1) PR[i - 1] = PN[i - 1] * (m.OMEGA * std::cos(m.PHI + t * m.OMEGA));
    if (m.KOD == 2) PR[i - 1] = PN[i - 1] * (m.OMEGA * std::exp(m.OMEGA * t));
    if (m.KOD < 0) GR[i - 1] = quot(m.AG1(i) - m.AG0(i), h);
  }
}

// Adds the terms of column j of equation q by the damping type to SK
// (stiffness-like entries times the velocity vj) and SC (damping entries
// times the acceleration aj).
void addColumn(int q, int j, int kr, REAL vj, REAL aj, REAL& SK, REAL& SC) {
  const auto& m = M();
  if (!m.LDAMP) {
    SK = SK + STIFFIJ(q, j) * vj;
  } else if (m.IDAMP == 1) {
    SC = SC + RAYLCIJ(q, j) * aj;
    SK = SK + STIFFIJ(q, j) * vj;
  } else if (m.IDAMP == 2) {
    SC = SC + STRCIJ(q, j) * aj;
    SK = SK + (STIFFIJ(q, j) + STRDKIJ(kr, q, j)) * vj;
  } else if (m.IDAMP == 3) {
    SC = SC + AEROCIJ(kr, q, j) * aj;
    SK = SK + (STIFFIJ(q, j) + AERODKIJ(kr, q, j)) * vj;
  } else if (m.IDAMP == 4) {
    SC = SC + (STRCIJ(q, j) + AEROCIJ(kr, q, j)) * aj;
    SK = SK + ((STIFFIJ(q, j) + STRDKIJ(kr, q, j)) + AERODKIJ(kr, q, j)) * vj;
  }
}

// The loading case's pattern when the columns beyond it can be skipped:
// their entries are zeros (those of the Rayleigh damping are its factors
// times zeros) and every velocity and acceleration of the step is finite, so
// that their terms are zeros, which leave a sum begun at +0 as it is. Else
// nullptr: every column of the band counts.
const BandPattern* skippable(int kr, const model::NodeStep& motion, const model::NodeStep& acc) {
  const auto& m = M();
  const BandPattern* p = pattern();
  if (p == nullptr) return nullptr;
  if (p->zeroRow != 0) {
    REAL SK = 0.0f, SC = 0.0f;
    addColumn(p->zeroRow, p->zeroCol, kr, 1.0f, 1.0f, SK, SC);
    if (!(SK == 0.0f && SC == 0.0f)) return nullptr;
  }
  for (int n = 1; n <= m.NN; ++n) {
    if (m.NODES(n).FIXED) continue;
    const REAL* v = motion.node(n) + m.NGL;
    for (int d = 0; d < m.NGL; ++d)
      if (!std::isfinite(v[d]) || (m.LDAMP && !std::isfinite(acc.node(n)[d]))) return nullptr;
  }
  return p;
}

// SK and SC of equation q with the motion of a step (`motion`, and `acc`
// when there is damping), over the columns of `places` or, without it, of
// the whole band.
void rowSums(int q, int kr, const BandPattern* places, const model::NodeStep& motion, const model::NodeStep& acc,
             REAL& SK, REAL& SC) {
  const auto& m = M();
  SK = 0.0f;
  SC = 0.0f;
  const auto add = [&](int j) {
    const int nj = m.EQMAP(j, 1), dj = m.EQMAP(j, 2);
    addColumn(q, j, kr, motion.node(nj)[m.NGL + dj - 1], m.LDAMP ? acc.node(nj)[dj - 1] : 0.0f, SK, SC);
  };
  if (places != nullptr) {
    for (const int* j = places->begin(q); j != places->end(q); ++j) add(*j);
    return;
  }
  for (int j = std::max(1, q - m.MB + 1); j <= std::min(m.NEQ, q + m.MB - 1); ++j) add(j);
}

void rateRhs(int step, int kr, REAL t, Vec1<REAL>& RHS) {
  const auto& m = M();
  const EntryTermsScope terms;  // the states stand while the sums are formed
  model::NodeStep motion, acc;   // the step's records, read once for every row
  model::readMotionStep(step, motion);
  if (m.LDAMP) model::readAccStep(step, acc);
  const BandPattern* places = skippable(kr, motion, acc);
  RHS.fill(0.0f);
  REAL PR[MAXDIR] = {0.0f, 0.0f, 0.0f}, GR[MAXDIR] = {0.0f, 0.0f, 0.0f};
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) continue;
    nodeRates(n, step, t, PR, GR);
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) continue;
      const int q = node.IEQ(d);
      REAL SK, SC;
      rowSums(q, kr, places, motion, acc, SK, SC);
      RHS(q) = (PR[d - 1] - SK) - SC;
      // The ground acceleration moves the node's mass under the mass model.
      if (m.KOD < 0) RHS(q) = RHS(q) - groundMass(n) * GR[d - 1];
    }
  }
}

}  // namespace

void RATERHS0(Vec1<float>& RHS) { rateRhs(0, 0, 0.0f, RHS); }

void RATERHS(Vec1<float>& RHS) {
  const auto& m = M();
  rateRhs(m.IDT, 1, model::stepTime(m.IDT), RHS);
}

}  // namespace analysis
