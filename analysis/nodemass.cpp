/*
 * Sums the element mass lumped at a node and forms an element's dashpot coefficient, both read
 * from the shared model's element records and the density and first modulus of the element's type;
 * neither keeps any state.
 */
#include "analysis/nodemass.h"

#include <cmath>

#include "model/model.h"

namespace analysis {

using model::M;

float NODEMASS(int NODE) {
  const auto& m = M();
  const auto& node = m.NODES(NODE);
  float sum = 0.0f;
  for (int k = 1; k <= m.MAX; ++k) {
    const int e = node.INCID(k);
    if (e == 0) continue;
    const auto& el = m.ELEMS(e);
    const float ro = m.RO(model::ELEMTYPE(e));
    // Each incident element puts half of its mass rho*L0*AREA on this node; empty slots add
    // nothing, so a node with no elements gets 0.
    sum = sum + ((ro * 0.5f) * el.L0) * el.AREA;
  }
  return sum;
}

float STRCOEF(int IEL) {
  const auto& m = M();
  const int t = model::ELEMTYPE(IEL);
  return ((m.zeta + m.zeta) * m.ELEMS(IEL).AREA) * std::sqrt(m.Y0(t, 1) * m.RO(t));
}

}  // namespace analysis
