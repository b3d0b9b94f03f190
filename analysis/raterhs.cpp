// Rate right-hand sides. A load or accelerogram interval of zero length gives
// a zero rate.
#include "analysis/raterhs.h"

#include <cmath>

#include "analysis/assembly.h"
#include "analysis/entrytools.h"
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

// Adds the terms of the place q of a row by the damping type to SK
// (stiffness-like entries times the velocity vj) and SC (damping entries
// times the acceleration aj).
void addColumn(const Assembly& a, const EntryPlace& q, int kr, REAL vj, REAL aj, REAL& SK, REAL& SC) {
  const auto& m = M();
  if (!m.LDAMP) {
    SK = SK + a.stiff(q) * vj;
  } else if (m.IDAMP == 1) {
    SC = SC + a.rayl(q) * aj;
    SK = SK + a.stiff(q) * vj;
  } else if (m.IDAMP == 2) {
    SC = SC + strAt(m, q) * aj;
    SK = SK + (a.stiff(q) + strDkAt(m, kr, q)) * vj;
  } else if (m.IDAMP == 3) {
    SC = SC + aeroAt(m, kr, q) * aj;
    SK = SK + (a.stiff(q) + aeroDkAt(m, kr, q)) * vj;
  } else if (m.IDAMP == 4) {
    SC = SC + (strAt(m, q) + aeroAt(m, kr, q)) * aj;
    SK = SK + ((a.stiff(q) + strDkAt(m, kr, q)) + aeroDkAt(m, kr, q)) * vj;
  }
}

// The places the sums of a row take: the pattern's when the columns beyond
// it may be left out, every velocity and acceleration of the step being
// finite and the sums that a column beyond it adds with unit factors being
// +0 (its entries are zeros; those of the Rayleigh damping are its factors
// times zeros). Sums begun at +0 are never -0, so that adding zeros of
// either sign leaves them as they are: the sums of the zero place are +0 as
// soon as both are zeros.
const RowPlaces* rowPlaces(const Assembly& a, int kr, const model::NodeStep& motion, const model::NodeStep& acc) {
  const auto& m = M();
  const bool finite = finiteFree(motion, m.NGL) && (!m.LDAMP || finiteFree(acc, 0));
  return a.leaveOutBeyond(
      [&](int r, int c) {
        REAL SK = 0.0f, SC = 0.0f;
        addColumn(a, a.place(r, c), kr, 1.0f, 1.0f, SK, SC);
        return std::fabs(SK) + std::fabs(SC);
      },
      finite);
}

// SK and SC of equation q with the motion of a step (`motion`, and `acc`
// when there is damping), over the places `rows` or, without them, the
// whole band.
void rowSums(const Assembly& a, int q, int kr, const RowPlaces* rows, const model::NodeStep& motion,
             const model::NodeStep& acc, REAL& SK, REAL& SC) {
  const auto& m = M();
  SK = 0.0f;
  SC = 0.0f;
  a.forRow(q, rows, [&](int, const EntryPlace& at) {
    const REAL vj = motion.node(at.nJ)[m.NGL + at.dJ - 1];
    addColumn(a, at, kr, vj, m.LDAMP ? acc.node(at.nJ)[at.dJ - 1] : 0.0f, SK, SC);
  });
}

void rateRhs(int step, int kr, REAL t, Vec1<REAL>& RHS, Assembly& a) {
  const auto& m = M();
  // The states stand while the sums are formed.
  a.computeTerms(STIFF_TERMS | (m.LDAMP && m.IDAMP == 1 ? raylTerms(m) : 0u));
  model::NodeStep motion, acc;  // the step's records, read once for every row
  model::readMotionStep(step, motion);
  if (m.LDAMP) model::readAccStep(step, acc);
  const RowPlaces* rows = rowPlaces(a, kr, motion, acc);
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
      rowSums(a, q, kr, rows, motion, acc, SK, SC);
      RHS(q) = (PR[d - 1] - SK) - SC;
      // The ground acceleration moves the node's mass under the mass model.
      if (m.KOD < 0) RHS(q) = RHS(q) - groundMass(n) * GR[d - 1];
    }
  }
  a.freeTerms();
}

}  // namespace

void RATERHS0(Vec1<float>& RHS, Assembly& a) { rateRhs(0, 0, 0.0f, RHS, a); }

void RATERHS(Vec1<float>& RHS, Assembly& a) {
  const auto& m = M();
  rateRhs(m.IDT, 1, model::stepTime(m.IDT), RHS, a);
}

}  // namespace analysis
