// Damping entries and their derivatives with respect to the displacements,
// computed on demand for a pair of equation numbers. The velocities are read
// from "u01.unf" at step IDT whatever KREC (motionStep), at step 0 when IDT = 0.
#pragma once
#include "analysis/entries.h"

namespace analysis {

// Rayleigh entry alfa_d*M(I,J) + beta_d*K0(I,J).
float RAYLCIJ(const int& I, const int& J);
// Entry of the axial dashpots of the structural damping.
float STRCIJ(const int& I, const int& J);
// Entry of the aerodynamic drag (couples the directions of one node only).
float AEROCIJ(const int& KREC, const int& I, const int& J);
// Derivative of the dashpot forces.
float STRDKIJ(const int& KREC, const int& I, const int& J);
// Derivative of the drag forces.
float AERODKIJ(const int& KREC, const int& I, const int& J);

// The Rayleigh entry from its mass and step-0 stiffness entries, each asked
// for only where its coefficient is not zero.
template <class Mass, class Stiff0>
inline float raylFrom(const model::Model& m, const Mass& mass, const Stiff0& stiff0) {
  if (m.beta_d == 0.0f) return m.alfa_d == 0.0f ? 0.0f : m.alfa_d * mass();
  if (m.alfa_d == 0.0f) return m.beta_d * stiff0();
  return m.alfa_d * mass() + m.beta_d * stiff0();
}
// The Rayleigh entry at a place whose term place `at` the caller knows, from
// the sets kept (place() gives the place where a term is evaluated).
template <class Place>
inline float raylAt(const model::Model& m, int at, const Place& place, const KeptTerms& k) {
  return raylFrom(m, [&] { return massAt(m, at, place, k); }, [&] { return stiff0At(m, at, place, k); });
}

// The same entries at a place; the Rayleigh entry from the sets of `t` made.
float raylAt(const model::Model& m, const EntryPlace& q, const EntryTerms* t = nullptr);
float strAt(const model::Model& m, const EntryPlace& q);
float aeroAt(const model::Model& m, int KREC, const EntryPlace& q);
float strDkAt(const model::Model& m, int KREC, const EntryPlace& q);
float aeroDkAt(const model::Model& m, int KREC, const EntryPlace& q);
// The sets of element terms that the Rayleigh entries read.
unsigned raylTerms(const model::Model& m);

// W = the part of V (NGL values) normal to E, a vector of length L; WN = |W|.
void NORMVEL(float* W, float& WN, const float* E, const float* V, const float& L);

}  // namespace analysis
