// Mass and stiffness entries. Broken elements (ISEG < 0) carry mass but no
// stiffness; slack elements count like any other.
#include "analysis/entries.h"

#include "analysis/entrytools.h"

namespace analysis {

namespace {

// Distributed mass of element e lumped in the consistent mass matrix at a
// node (div 3) or shared by its two nodes (div 6).
REAL elemMass(const Model& m, int e, REAL div) {
  const ELEMREC& el = m.ELEMS(e);
  return ((el.L0 * m.RO(model::ELEMTYPE(e))) * el.AREA) / div;
}

// Stiffness term of an element between directions dI and dJ:
// (delta*NAX + cI*cJ*(E0FAC*ET*AREA - NAX)/LAMBDA^2)/L0 in double precision.
double stiffTerm(const ELEMREC& el, const STATEREC& s, int dI, int dJ) {
  const REAL delta = dI == dJ ? 1.0f : 0.0f;
  double a = dbl(el.E0FAC) * (dbl(s.ET) * dbl(el.AREA));
  a = (a - dbl(s.NAX)) * (dbl(s.CHORD(dI)) * dbl(s.CHORD(dJ)));
  a = quot(a, dbl(s.LAMBDA) * dbl(s.LAMBDA));
  return quot(dbl(delta * s.NAX) + a, dbl(el.L0));
}

REAL stiffEntry(const model::Vec1<STATEREC>& states, int I, int J, bool supports) {
  const Model& m = M();
  const EqPair q = eqPair(m, I, J);
  if (q.nI != q.nJ) {
    const int e = joinElem(m, q.nI, q.nJ);
    if (e == 0 || states(e).ISEG < 0) return 0.0f;
    return static_cast<REAL>(-stiffTerm(m.ELEMS(e), states(e), q.dI, q.dJ));
  }
  REAL sum = nodeSum(m, q.nI, [&](int e) {
    return states(e).ISEG < 0 ? 0.0f : static_cast<REAL>(stiffTerm(m.ELEMS(e), states(e), q.dI, q.dJ));
  });
  const NODEREC& nd = m.NODES(q.nI);
  if (supports && nd.ELSUP && q.dI == q.dJ) sum -= nd.KEL(q.dI);
  return sum;
}

}  // namespace

REAL MASSIJ(const int& I, const int& J) {
  const Model& m = M();
  const EqPair q = eqPair(m, I, J);
  if (q.dI != q.dJ) return 0.0f;
  if (m.IMASS == 0) return q.nI == q.nJ ? m.NODES(q.nI).CMASS : 0.0f;
  if (q.nI != q.nJ) {
    const int e = joinElem(m, q.nI, q.nJ);
    return e == 0 ? 0.0f : elemMass(m, e, 6.0f);
  }
  REAL sum = nodeSum(m, q.nI, [&](int e) { return elemMass(m, e, 3.0f); });
  if (m.IMASS == 2) sum += m.NODES(q.nI).CMASS;
  return sum;
}

REAL STIFFIJ(const int& I, const int& J) { return stiffEntry(M().STATES, I, J, true); }

REAL STIFF0IJ(const int& I, const int& J) { return stiffEntry(M().STATES0, I, J, false); }

}  // namespace analysis
