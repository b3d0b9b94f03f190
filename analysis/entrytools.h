// Rules shared by the entry functions, the nodal forces and the element
// states: the guarded quotient, the joining element of two nodes, the step
// that the record selector chooses and the step of the velocities that the
// damping forces and entries take.
#pragma once
#include <type_traits>

#include "model/model.h"
#include "model/workfiles.h"

namespace analysis {

using model::ELEMREC;
using model::M;
using model::Model;
using model::NODEREC;
using model::REAL;
using model::STATEREC;

// Per-node work vectors hold at most three directions.
constexpr int MAXDIR = 3;

// A quotient whose divisor of exactly 0 gives 0. The divisors guarded so are:
// a stretch or its square, 0 only when the end nodes of an element coincide
// (the element then has no direction, so it carries no axial force and every
// term along or across its axis is 0); an initial length, 0 only for an
// element of zero length, which takes no part in the analysis; the length of
// a normal velocity, where 0 is the limit of the drag and of its derivative.
// The quotient is formed in any case (a division by 0 traps nowhere here),
// so that loops of quotients vectorise.
template <typename T>
inline T quot(T num, T den) {
  static_assert(std::is_floating_point_v<T>, "a quotient of numbers with a fraction");
  const T q = num / den;
  return den == T(0) ? T(0) : q;
}

// A single-precision value taken into a double-precision expression.
inline double dbl(float x) { return static_cast<double>(x); }

// First element, in slot order of the incidence list of node nI, with an end
// at node nJ; 0 when no element joins them.
inline int joinElem(const Model& m, int nI, int nJ) {
  const NODEREC& nd = m.NODES(nI);
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    if (e != 0 && (m.ELEMS(e).IN == nJ || m.ELEMS(e).FN == nJ)) return e;
  }
  return 0;
}

// Single-precision sum, in slot order, of term(e) over the elements in the
// incidence list of node n; a term that does not count returns +0.
template <typename Term>
inline REAL nodeSum(const Model& m, int n, Term term) {
  const NODEREC& nd = m.NODES(n);
  REAL sum = 0.0f;
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    if (e != 0) sum += term(e);
  }
  return sum;
}

// Step of the motion records that the record selector KREC chooses: the
// step before (0) or the step itself (1); step 0 while IDT is 0.
inline int selectedStep(const Model& m, int KREC) { return m.IDT == 0 ? 0 : m.IDT + KREC - 1; }

// Step of the "u01.unf" velocities that the damping forces and entries take,
// whatever the record selector: the step itself, on the first pass the
// velocities that the predictor wrote (step 0 while IDT is 0). So the damping
// belongs to the same motion as the rest of the residual and its tangent.
inline int motionStep(const Model& m, int /*KREC*/) { return m.IDT; }

// Velocity vector of a node at a step.
inline void readVelocity(int step, int node, float* V) {
  float X[MAXDIR];
  model::readMotion(step, node, X, V);
}

}  // namespace analysis
