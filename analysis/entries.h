// Mass and stiffness entries, computed on demand for a pair of equation
// numbers from the shared model; no matrix is ever stored.
#pragma once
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
// The place of (I, J); the joining element from the loading case's pattern
// within the band, else by the incidence scan.
EntryPlace entryPlace(const model::Model& m, int I, int J);
// The joining element of the two different nodes of the equations I and J,
// found as for entryPlace.
int joinOf(const model::Model& m, int I, int J);
// The place of (I, J) whose joining element e the caller knows.
inline EntryPlace entryPlace(const model::Model& m, int I, int J, int e) {
  return {m.EQMAP(I, 1), m.EQMAP(I, 2), m.EQMAP(J, 1), m.EQMAP(J, 2), e};
}
// MASSIJ, STIFFIJ and STIFF0IJ at a place.
float massAt(const model::Model& m, const EntryPlace& q);
float stiffAt(const model::Model& m, const EntryPlace& q);
float stiff0At(const model::Model& m, const EntryPlace& q);

// While a scope stands, the element terms of the stiffness entries (from
// STATES and from STATES0, each set made at the first entry that needs it)
// and the masses are kept, each evaluated once; the entries are then formed
// from the kept terms with the same single-precision sums, so that they have
// the same bits as the entries evaluated one by one. The states, the
// geometry and the mass model must stand while a scope does: it spans one
// assembly (a factorisation, a dump, a right-hand side), never a change of
// state. The entries of a scope are asked for on one thread.
class EntryTermsScope {
 public:
  EntryTermsScope();
  ~EntryTermsScope();
  EntryTermsScope(const EntryTermsScope&) = delete;
  EntryTermsScope& operator=(const EntryTermsScope&) = delete;
};

}  // namespace analysis
