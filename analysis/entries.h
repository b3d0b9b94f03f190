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
//
// The terms go by group: node n in group n, element e in group NN + 1 + e;
// those of node 0 and element 0 stay +0.
enum TermSets : unsigned { MASS_TERMS = 1, STIFF_TERMS = 2, STIFF0_TERMS = 4 };
struct EntryTerms {
  static constexpr int PAIRS = 6;  // the direction pairs of a symmetric term
  struct Pairs {
    model::REAL t[PAIRS];
  };
  struct Stiffness {
    // By group: an element's negated terms (+0 when broken), a node's sums.
    std::vector<Pairs> groups;
  };
  unsigned made = 0;   // the TermSets made
  Stiffness stiff[2];  // from STATES, from STATES0
  // By group: a node's diagonal mass, the distributed mass an element shares
  // with its other node (+0 unless the mass model shares it).
  std::vector<model::REAL> mass;
};
// Makes the sets `sets` of t from the shared model, the others left out.
void makeTerms(const model::Model& m, unsigned sets, EntryTerms& t);

// The slot of the direction pair (dI, dJ) among the six of a symmetric term.
inline int pairSlot(int dI, int dJ) {
  static constexpr int SLOT[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  return SLOT[dI - 1][dJ - 1];
}

// The term groups of the model's nodes and elements, and their number.
inline int nodeGroup(int n) { return n; }
inline int elemGroup(const model::Model& m, int e) { return m.NN + 1 + e; }
inline int termGroups(const model::Model& m) { return m.NN + m.NEL + 2; }

// Where the kept terms of the entry at q are: its group times 8 plus the
// slot of its directions. One node takes the node's terms, two nodes those
// of their joining element (element 0, none, has terms of +0).
inline int termPlace(const model::Model& m, const EntryPlace& q) {
  return (q.nI == q.nJ ? nodeGroup(q.nI) : elemGroup(m, q.e)) * 8 + pairSlot(q.dI, q.dJ);
}

// MASSIJ, STIFFIJ and STIFF0IJ at a place, evaluated element by element.
float massEvaluated(const model::Model& m, const EntryPlace& q);
float stiffEvaluated(const model::Model& m, const EntryPlace& q);
float stiff0Evaluated(const model::Model& m, const EntryPlace& q);

// The sets that an EntryTerms has made, as arrays by group (null for a set
// not made): taken once for the entries of an assembly, they stand while
// the terms do.
struct KeptTerms {
  explicit KeptTerms(const EntryTerms* t) {
    if (t == nullptr) return;
    if (t->made & MASS_TERMS) mass = t->mass.data();
    if (t->made & STIFF_TERMS) stiff[0] = t->stiff[0].groups.data();
    if (t->made & STIFF0_TERMS) stiff[1] = t->stiff[1].groups.data();
  }
  const model::REAL* mass = nullptr;
  const EntryTerms::Pairs* stiff[2] = {nullptr, nullptr};  // from STATES, from STATES0
};

// The mass entry at term place `at` from the kept masses: +0 across two
// directions.
inline model::REAL keptMass(const model::REAL* mass, int at) {
  constexpr unsigned ALONG = 1u << 0 | 1u << 3 | 1u << 5;  // the slots of a direction with itself
  return (ALONG >> (at & 7)) & 1u ? mass[at >> 3] : 0.0f;
}

// The stiffness entry at term place `at` of kept set `which` (0 from
// STATES, 1 from STATES0), or a NaN where the set is not made. A kept NaN
// is to be evaluated as written (which NaN it is may depend on the order
// of the directions).
inline model::REAL keptStiffOrNaN(const KeptTerms& k, int which, int at) {
  const EntryTerms::Pairs* groups = k.stiff[which];
  return groups != nullptr ? groups[at >> 3].t[at & 7] : std::numeric_limits<model::REAL>::quiet_NaN();
}

// MASSIJ, STIFFIJ and STIFF0IJ at a place whose term place `at` the caller
// knows (place() gives the place itself where it is to be evaluated): from
// the sets kept, else evaluated.
template <class Place>
inline model::REAL massAt(const model::Model& m, int at, const Place& place, const KeptTerms& k) {
  return k.mass != nullptr ? keptMass(k.mass, at) : massEvaluated(m, place());
}
template <class Place>
inline model::REAL stiffAt(const model::Model& m, int at, const Place& place, const KeptTerms& k) {
  const model::REAL s = keptStiffOrNaN(k, 0, at);
  return std::isnan(s) ? stiffEvaluated(m, place()) : s;
}
template <class Place>
inline model::REAL stiff0At(const model::Model& m, int at, const Place& place, const KeptTerms& k) {
  const model::REAL s = keptStiffOrNaN(k, 1, at);
  return std::isnan(s) ? stiff0Evaluated(m, place()) : s;
}

// The same at a place, from the sets of `t` made (inline, so that the
// assemblies take the kept ones directly).
inline model::REAL massAt(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  return massAt(m, termPlace(m, q), [&] { return q; }, KeptTerms(t));
}
inline model::REAL stiffAt(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  return stiffAt(m, termPlace(m, q), [&] { return q; }, KeptTerms(t));
}
inline model::REAL stiff0At(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr) {
  return stiff0At(m, termPlace(m, q), [&] { return q; }, KeptTerms(t));
}

}  // namespace analysis
