// Mass and stiffness entries. Broken elements (ISEG < 0) carry mass but no
// stiffness; slack elements count like any other.
#include "analysis/entries.h"

#include <cmath>
#include <vector>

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
// Swapping dI and dJ only swaps the factors of cI*cJ, which gives the same
// product except that of two NaNs, where either one may come out. The parts
// that every pair shares are formed once per element.
struct TermParts {
  double axial;    // E0FAC*ET*AREA - NAX
  double lambda2;  // LAMBDA^2
  double L0;
  REAL NAX;
};

TermParts termParts(const ELEMREC& el, const STATEREC& s) {
  const double a = dbl(el.E0FAC) * (dbl(s.ET) * dbl(el.AREA));
  return {a - dbl(s.NAX), dbl(s.LAMBDA) * dbl(s.LAMBDA), dbl(el.L0), s.NAX};
}

// The term of one pair: cc is cI*cJ, delta 1 for a direction with itself.
inline double pairTerm(const TermParts& p, REAL delta, double cc) {
  return quot(dbl(delta * p.NAX) + quot(p.axial * cc, p.lambda2), p.L0);
}

double stiffTerm(const ELEMREC& el, const STATEREC& s, int dI, int dJ) {
  const REAL delta = dI == dJ ? 1.0f : 0.0f;
  return pairTerm(termParts(el, s), delta, dbl(s.CHORD(dI)) * dbl(s.CHORD(dJ)));
}

// The states a stiffness entry is formed from.
enum States { CURRENT = 0, STEP0 = 1 };

constexpr int PAIRS = EntryTerms::PAIRS;

using Pairs = EntryTerms::Pairs;

// The diagonal mass of node n by the mass model.
REAL nodeMass(const Model& m, int n) {
  if (m.IMASS == 0) return m.NODES(n).CMASS;
  REAL sum = nodeSum(m, n, [&](int e) { return elemMass(m, e, 3.0f); });
  if (m.IMASS == 2) sum += m.NODES(n).CMASS;
  return sum;
}

// A diagonal stiffness entry of one direction less the node's support
// constant, when supports count.
REAL withSupport(const Model& m, const EntryPlace& q, REAL sum, bool supports) {
  const NODEREC& nd = m.NODES(q.nI);
  if (supports && nd.ELSUP && q.dI == q.dJ) sum -= nd.KEL(q.dI);
  return sum;
}

// The kept entries of one set of states: the off-diagonal blocks by
// element, its negated terms rounded to single precision (+0 when broken),
// and the diagonal blocks by node, the sums of the rounded terms of its
// elements in slot order with the supports taken off when they count.
void makeStiffness(const Model& m, const model::Vec1<STATEREC>& states, bool supports, EntryTerms::Stiffness& out) {
  // The directions (from 0) of the pairs in slot order: the six terms of
  // an element are formed together, as stiffTerm forms each.
  static constexpr int DI[PAIRS] = {0, 0, 0, 1, 1, 2}, DJ[PAIRS] = {0, 1, 2, 1, 2, 2};
  out.groups.assign(static_cast<std::size_t>(termGroups(m)), Pairs{});
  const auto elem = [&](int e) -> Pairs& { return out.groups[static_cast<std::size_t>(elemGroup(m, e))]; };
  for (int e = 1; e <= m.NEL; ++e) {
    const STATEREC& s = states(e);
    Pairs& t = elem(e);
    if (s.ISEG < 0) continue;
    const TermParts parts = termParts(m.ELEMS(e), s);
    double c[MAXDIR] = {};
    for (int d = 0; d < m.NGL; ++d) c[d] = dbl(s.CHORD(d + 1));
    double term[PAIRS];
    for (int k = 0; k < PAIRS; ++k)
      term[k] = pairTerm(parts, DI[k] == DJ[k] ? 1.0f : 0.0f, c[DI[k]] * c[DJ[k]]);
    for (int k = 0; k < PAIRS; ++k)
      if (DJ[k] < m.NGL) t.t[k] = static_cast<REAL>(term[k]);
  }
  // Each pair's sum takes the same single-precision additions as nodeSum.
  for (int n = 1; n <= m.NN; ++n) {
    REAL* sum = out.groups[static_cast<std::size_t>(nodeGroup(n))].t;
    const NODEREC& nd = m.NODES(n);
    for (int slot = 1; slot <= m.MAX; ++slot) {
      const int e = nd.INCID(slot);
      if (e == 0) continue;
      const REAL* t = elem(e).t;
      for (int k = 0; k < PAIRS; ++k) sum[k] += t[k];
    }
    for (int dI = 1; dI <= m.NGL; ++dI)
      for (int dJ = dI; dJ <= m.NGL; ++dJ) {
        REAL& x = sum[pairSlot(dI, dJ)];
        x = withSupport(m, {n, dI, n, dJ, 0}, x, supports);
      }
  }
  // The negation of a rounded term is the rounding of the negated one.
  for (int e = 1; e <= m.NEL; ++e)
    if (states(e).ISEG >= 0)
      for (REAL& x : elem(e).t) x = -x;
}

// The masses by group; an element's stays +0 unless the mass model shares
// its distributed mass.
void makeMasses(const Model& m, EntryTerms& t) {
  t.mass.assign(static_cast<std::size_t>(termGroups(m)), 0.0f);
  if (m.IMASS != 0)
    for (int e = 1; e <= m.NEL; ++e) t.mass[static_cast<std::size_t>(elemGroup(m, e))] = elemMass(m, e, 6.0f);
  for (int n = 1; n <= m.NN; ++n) t.mass[static_cast<std::size_t>(nodeGroup(n))] = nodeMass(m, n);
}

// The mass entry evaluated; join() gives the joining element of two nodes.
template <class Join>
REAL massEntry(const Model& m, const EntryPlace& q, const Join& join) {
  if (q.dI != q.dJ) return 0.0f;
  if (q.nI == q.nJ) return nodeMass(m, q.nI);
  if (m.IMASS == 0) return 0.0f;
  const int e = join();
  if (e == 0) return 0.0f;
  return elemMass(m, e, 6.0f);
}

// The stiffness entry evaluated element by element.
REAL evaluated(const Model& m, const model::Vec1<STATEREC>& states, const EntryPlace& q, bool supports) {
  if (q.nI != q.nJ) {
    if (q.e == 0 || states(q.e).ISEG < 0) return 0.0f;
    return static_cast<REAL>(-stiffTerm(m.ELEMS(q.e), states(q.e), q.dI, q.dJ));
  }
  const REAL sum = nodeSum(m, q.nI, [&](int e) {
    return states(e).ISEG < 0 ? 0.0f : static_cast<REAL>(stiffTerm(m.ELEMS(e), states(e), q.dI, q.dJ));
  });
  return withSupport(m, q, sum, supports);
}

}  // namespace

void makeTerms(const Model& m, unsigned sets, EntryTerms& t) {
  t.made = 0;
  if (sets & STIFF_TERMS) makeStiffness(m, m.STATES, true, t.stiff[CURRENT]);
  if (sets & STIFF0_TERMS) makeStiffness(m, m.STATES0, false, t.stiff[STEP0]);
  if (sets & MASS_TERMS) makeMasses(m, t);
  t.made = sets & (MASS_TERMS | STIFF_TERMS | STIFF0_TERMS);
}

EntryPlace entryPlace(const Model& m, int I, int J) {
  EntryPlace q = entryPlace(m, I, J, 0);
  if (q.nI != q.nJ) q.e = joinElem(m, q.nI, q.nJ);
  return q;
}

REAL massEvaluated(const Model& m, const EntryPlace& q) {
  return massEntry(m, q, [&] { return q.e; });
}

REAL stiffEvaluated(const Model& m, const EntryPlace& q) { return evaluated(m, m.STATES, q, true); }

REAL stiff0Evaluated(const Model& m, const EntryPlace& q) { return evaluated(m, m.STATES0, q, false); }

REAL MASSIJ(const int& I, const int& J) {
  const Model& m = M();
  const EntryPlace q = entryPlace(m, I, J, 0);
  return massEntry(m, q, [&] { return joinElem(m, q.nI, q.nJ); });
}

REAL STIFFIJ(const int& I, const int& J) {
  const Model& m = M();
  return stiffAt(m, entryPlace(m, I, J));
}

REAL STIFF0IJ(const int& I, const int& J) {
  const Model& m = M();
  return stiff0At(m, entryPlace(m, I, J));
}

}  // namespace analysis
