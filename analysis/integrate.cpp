// Predictors, correctors and averaging.
#include "analysis/integrate.h"

#include "analysis/entrytools.h"
#include "model/workfiles.h"

namespace analysis {

using model::M;
using model::REAL;
using model::Vec1;

void PREDNM() {
  const auto& m = M();
  const REAL hdt2 = 0.5f * m.DT2;
  REAL u[MAXDIR], v[MAXDIR], a[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    model::readMotion(m.IDT - 1, n, u, v);
    model::readAcc(m.IDT - 1, n, a);
    for (int d = 0; d < m.NGL; ++d) {
      u[d] = (m.DT * v[d] + u[d]) + hdt2 * a[d];
      v[d] = v[d] + m.DT * a[d];
    }
    model::writeMotion(m.IDT, n, u, v);
  }
}

void PREDXK() {
  const auto& m = M();
  const REAL hdt2 = 0.5f * m.DT2;
  REAL u[MAXDIR], v[MAXDIR], a[MAXDIR], r[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    model::readMotion(m.IDT - 1, n, u, v);
    model::readAcc(m.IDT - 1, n, a);
    model::readRate(m.IDT - 1, n, r);
    for (int d = 0; d < m.NGL; ++d) {
      u[d] = ((m.DT * v[d] + u[d]) + hdt2 * a[d]) + m.BDT3 * r[d];
      v[d] = (v[d] + m.DT * a[d]) + m.GDT2 * r[d];
      a[d] = a[d] + m.DDT * r[d];
    }
    model::writeMotion(m.IDT, n, u, v);
    model::writeAcc(m.IDT, n, a);
  }
}

void CORRNM(const int& ITER, const Vec1<float>& RHS) {
  const auto& m = M();
  const int sa = ITER == 1 ? m.IDT - 1 : m.IDT;
  REAL u[MAXDIR], v[MAXDIR], a[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) {
      for (int d = 0; d < m.NGL; ++d) u[d] = v[d] = a[d] = 0.0f;
    } else {
      model::readAcc(sa, n, a);
      model::readMotion(m.IDT, n, u, v);
      for (int d = 1; d <= m.NGL; ++d) {
        if (m.RESTR(n, d) != 0) {
          a[d - 1] = 0.0f;  // u and v keep their predicted values
          continue;
        }
        const REAL D = RHS(node.IEQ(d));
        v[d - 1] = m.NGDT * D + v[d - 1];
        a[d - 1] = a[d - 1] + D;
        u[d - 1] = D * m.NBDT2 + u[d - 1];
      }
    }
    model::writeAcc(m.IDT, n, a);
    model::writeMotion(m.IDT, n, u, v);
  }
}

void CORRXK(const int& ITER, const Vec1<float>& RHS) {
  const auto& m = M();
  const int sr = ITER == 1 ? m.IDT - 1 : m.IDT;
  REAL u[MAXDIR], v[MAXDIR], a[MAXDIR], r[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    if (node.FIXED) {
      for (int d = 0; d < m.NGL; ++d) u[d] = v[d] = a[d] = r[d] = 0.0f;
    } else {
      model::readRate(sr, n, r);
      model::readAcc(m.IDT, n, a);
      model::readMotion(m.IDT, n, u, v);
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
    model::writeRate(m.IDT, n, r);
    model::writeAcc(m.IDT, n, a);
    model::writeMotion(m.IDT, n, u, v);
  }
}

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
