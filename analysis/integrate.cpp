// Predictors, correctors and averaging.
#include "analysis/integrate.h"

#include "analysis/entrytools.h"
#include "model/workfiles.h"

namespace analysis {

using model::M;
using model::REAL;
using model::Vec1;

// The records of every node are read and written a whole step at a time;
// node by node, each takes only its own records, so the values are those of
// the node-after-node transfers.

void PREDNM() {
  // The motion record of a node holds u, then v at offset NGL. Only the motion of step IDT is
  // written, not its accelerations, which is why CORRNM takes the step IDT-1 accelerations on its
  // first iteration.
  const auto& m = M();
  const REAL hdt2 = 0.5f * m.DT2;
  model::NodeStep motion, acc;
  model::readMotionStep(m.IDT - 1, motion);
  model::readAccStep(m.IDT - 1, acc);
  for (int n = 1; n <= m.NN; ++n) {
    REAL* u = motion.node(n);
    REAL* v = u + m.NGL;
    const REAL* a = acc.node(n);
    for (int d = 0; d < m.NGL; ++d) {
      // u is formed before v is overwritten, so it takes the velocity of step IDT-1; swapping the
      // two lines would add the updated velocity into the displacement.
      u[d] = (m.DT * v[d] + u[d]) + hdt2 * a[d];
      v[d] = v[d] + m.DT * a[d];
    }
  }
  model::writeMotionStep(m.IDT, motion);
}

// Predicts the accelerations as well, and writes them to step IDT, but not the rates. So CORRXK
// reads the step IDT-1 rates on iteration 1, and the step IDT accelerations written here.
void PREDXK() {
  const auto& m = M();
  const REAL hdt2 = 0.5f * m.DT2;
  model::NodeStep motion, acc, rate;
  model::readMotionStep(m.IDT - 1, motion);
  model::readAccStep(m.IDT - 1, acc);
  model::readRateStep(m.IDT - 1, rate);
  for (int n = 1; n <= m.NN; ++n) {
    REAL* u = motion.node(n);
    REAL* v = u + m.NGL;
    REAL* a = acc.node(n);
    const REAL* r = rate.node(n);
    for (int d = 0; d < m.NGL; ++d) {
      // u and v take a and r of step IDT-1; a is updated last for the same reason as in PREDNM.
      u[d] = ((m.DT * v[d] + u[d]) + hdt2 * a[d]) + m.BDT3 * r[d];
      v[d] = (v[d] + m.DT * a[d]) + m.GDT2 * r[d];
      a[d] = a[d] + m.DDT * r[d];
    }
  }
  model::writeMotionStep(m.IDT, motion);
  model::writeAccStep(m.IDT, acc);
}

// On later iterations each correction adds to the accelerations already corrected and written for
// step IDT, so RHS is an increment, not a total.
void CORRNM(const int& ITER, const Vec1<float>& RHS) {
  const auto& m = M();
  const int sa = ITER == 1 ? m.IDT - 1 : m.IDT;
  model::NodeStep motion, acc;
  model::readAccStep(sa, acc);
  model::readMotionStep(m.IDT, motion);
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    REAL* u = motion.node(n);
    REAL* v = u + m.NGL;
    REAL* a = acc.node(n);
    // A fixed node has no equations; all its values are forced to 0 and RHS is not read for it.
    if (node.FIXED) {
      for (int d = 0; d < m.NGL; ++d) u[d] = v[d] = a[d] = 0.0f;
      continue;
    }
    for (int d = 1; d <= m.NGL; ++d) {
      // A restrained direction has no equation number to look up, so RHS is skipped there.
      if (m.RESTR(n, d) != 0) {
        a[d - 1] = 0.0f;  // u and v keep their predicted values
        continue;
      }
      const REAL D = RHS(node.IEQ(d));
      // The one increment D feeds all three: v by NGDT*D, a by D, u by NBDT2*D.
      v[d - 1] = m.NGDT * D + v[d - 1];
      a[d - 1] = a[d - 1] + D;
      u[d - 1] = D * m.NBDT2 + u[d - 1];
    }
  }
  model::writeAccStep(m.IDT, acc);
  model::writeMotionStep(m.IDT, motion);
}

// Unlike CORRNM, a restrained direction here has u, v, a and r all set to 0, not just the
// acceleration.
void CORRXK(const int& ITER, const Vec1<float>& RHS) {
  const auto& m = M();
  const int sr = ITER == 1 ? m.IDT - 1 : m.IDT;
  model::NodeStep motion, acc, rate;
  model::readRateStep(sr, rate);
  model::readAccStep(m.IDT, acc);
  model::readMotionStep(m.IDT, motion);
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    REAL* u = motion.node(n);
    REAL* v = u + m.NGL;
    REAL* a = acc.node(n);
    REAL* r = rate.node(n);
    if (node.FIXED) {
      for (int d = 0; d < m.NGL; ++d) u[d] = v[d] = a[d] = r[d] = 0.0f;
      continue;
    }
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) {
        r[d - 1] = a[d - 1] = v[d - 1] = u[d - 1] = 0.0f;
        continue;
      }
      const REAL D = RHS(node.IEQ(d));
      a[d - 1] = m.T2DDT * D + a[d - 1];
      v[d - 1] = m.T1GDT2 * D + v[d - 1];
      r[d - 1] = r[d - 1] + D;
      u[d - 1] = D * m.TBDT3 + u[d - 1];
    }
  }
  model::writeRateStep(m.IDT, rate);
  model::writeAccStep(m.IDT, acc);
  model::writeMotionStep(m.IDT, motion);
}

// Takes the rate already corrected for step IDT, so it runs after CORRXK. For example, NIU = 0.5,
// a rate of 2 and an RHS of 4 give 3. Fixed nodes keep their records untouched, and restrained
// directions get 0.
void AVERAGE(const Vec1<float>& RHS) {
  const auto& m = M();
  const REAL c = 1.0f - m.NIU;
  REAL r[MAXDIR], x[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) continue;
    model::readRate(m.IDT, n, r);
    for (int d = 1; d <= m.NGL; ++d)
      x[d - 1] = m.RESTR(n, d) != 0 ? 0.0f : r[d - 1] * m.NIU + RHS(node.IEQ(d)) * c;
    model::writeRate(m.IDT, n, x);
  }
}

}  // namespace analysis
