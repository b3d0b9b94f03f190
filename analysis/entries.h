// Mass and stiffness entries, computed on demand for a pair of equation
// numbers from the shared model; no matrix is ever stored.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "model/model.h"

namespace analysis {

// Mass entry M(I,J) by the mass model IMASS of the loading case.
float MASSIJ(const int& I, const int& J);
// Tangent stiffness entry K(I,J) from the current states STATES, elastic
// supports included.
float STIFFIJ(const int& I, const int& J);
// Stiffness entry from the step-0 states STATES0, without elastic supports
// (the stiffness of the Rayleigh damping matrix).
float STIFF0IJ(const int& I, const int& J);

// An entry's place: the nodes and directions of its equations and, for two
// different nodes, their joining element (0 for one node or when none joins
// them).
struct EntryPlace {
  int nI, dI, nJ, dJ, e;
};
// The place of (I, J), its joining element found by the incidence scan.
EntryPlace entryPlace(const model::Model& m, int I, int J);
// The place of (I, J) whose joining element e the caller knows.
inline EntryPlace entryPlace(const model::Model& m, int I, int J, int e) {
  return {m.EQMAP(I, 1), m.EQMAP(I, 2), m.EQMAP(J, 1), m.EQMAP(J, 2), e};
}

// The element terms of the entries, evaluated once for the length of an
// assembly (Assembly keeps them): by set, the stiffness terms of the current
// states (off-diagonal blocks by element, diagonal blocks by node with the
// supports taken off) and of the step-0 states, and the masses. The entries
// formed from them take the same single-precision sums as those evaluated
// one by one, so that they have the same bits.
enum TermSets : unsigned { MASS_TERMS = 1, STIFF_TERMS = 2, STIFF0_TERMS = 4 };
struct EntryTerms {
  static constexpr int PAIRS = 6;  // the direction pairs of a symmetric term
  struct Pairs {
    model::REAL t[PAIRS];
  };
  struct Stiffness {
    std::vector<Pairs> elem;  // by element, [0] unused; negated, +0 when broken
    std::vector<Pairs> node;  // by node, [0] unused
  };
  unsigned made = 0;       // the TermSets made
  Stiffness stiff[2];      // from STATES, from STATES0
  std::vector<model::REAL> mass6;     // the distributed mass an element shares with its other node, by element
  std::vector<model::REAL> nodeMass;  // the diagonal mass, by node
};
// Makes the sets `sets` of t from the shared model, the others left out.
void makeTerms(const model::Model& m, unsigned sets, EntryTerms& t);

// The slot of the direction pair (dI, dJ) among the six of a symmetric term.
inline int pairSlot(int dI, int dJ) {
  static constexpr int SLOT[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  return SLOT[dI - 1][dJ - 1];
}

// The mass entry at q from the kept masses of t (MASS_TERMS made).
inline model::REAL keptMass(const model::Model& m, const EntryPlace& q, const EntryTerms& t) {
  if (q.dI != q.dJ) return 0.0f;
  if (q.nI == q.nJ) return t.nodeMass[static_cast<std::size_t>(q.nI)];
  if (m.IMASS == 0 || q.e == 0) return 0.0f;
  return t.mass6[static_cast<std::size_t>(q.e)];
}

// The stiffness entry at q from one kept set; a NaN there is to be
// evaluated as written (which NaN it is may depend on the order of the
// directions).
inline model::REAL keptStiff(const EntryTerms::Stiffness& s, const EntryPlace& q) {
  const int slot = pairSlot(q.dI, q.dJ);
  if (q.nI == q.nJ) return s.node[static_cast<std::size_t>(q.nI)].t[slot];
  return q.e == 0 ? 0.0f : s.elem[static_cast<std::size_t>(q.e)].t[slot];
}

// MASSIJ, STIFFIJ and STIFF0IJ at a place, evaluated element by element.
float massEvaluated(const model::Model& m, const EntryPlace& q);
float stiffEvaluated(const model::Model& m, const EntryPlace& q);
float stiff0Evaluated(const model::Model& m, const EntryPlace& q);

// The stiffness entry at q of kept set `which` (0 from STATES, 1 from
// STATES0), or a NaN where t has not made the set.
inline model::REAL keptStiffOrNaN(const EntryTerms* t, int which, const EntryPlace& q) {
  static constexpr unsigned SET[2] = {STIFF_TERMS, STIFF0_TERMS};
  if (t == nullptr || !(t->made & SET[which])) return std::numeric_limits<model::REAL>::quiet_NaN();
  return keptStiff(t->stiff[which], q);
}

// MASSIJ, STIFFIJ and STIFF0IJ at a place: from the sets of `t` made, else
// evaluated (inline, so that the assemblies take the kept ones directly).
// A kept NaN is evaluated as written.
inline model::REAL massAt(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  if (t != nullptr && (t->made & MASS_TERMS)) return keptMass(m, q, *t);
  return massEvaluated(m, q);
}
inline model::REAL stiffAt(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  const model::REAL k = keptStiffOrNaN(t, 0, q);
  return std::isnan(k) ? stiffEvaluated(m, q) : k;
}
inline model::REAL stiff0At(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  const model::REAL k = keptStiffOrNaN(t, 1, q);
  return std::isnan(k) ? stiff0Evaluated(m, q) : k;
}

}  // namespace analysis
