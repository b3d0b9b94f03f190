// Right-hand side of the step equations: the out-of-balance force of every
// equation (load with gravity, minus inertia, internal, damping and
// ground-motion forces, plus the elastic-support term); at IDT = 0 that of the
// mass equations whose solution is the initial acceleration.
#pragma once
#include "model/model.h"

namespace analysis {

// The damping forces, the elastic-support term and the X.KV. inertia take the
// motion of step IDT on every pass (on the first, the predicted one); the
// NEWMARK inertia takes the accelerations of step IDT+KREC-1 (step 0 at
// IDT = 0). On the first pass of a step (KREC = 0) the loads are first
// brought to the step time.
void STEPRHS(const int& KREC, model::Vec1<float>& RHS);

// While a scope stands, the step right-hand sides that sum the inertia over
// the loading case's pattern keep, from the first, the places whose mass
// entry is not zero, and sum over those only: the masses stand through a
// loading case, which the time loop holds one scope for.
struct MassPlacesScope {
  MassPlacesScope();
  ~MassPlacesScope();
  MassPlacesScope(const MassPlacesScope&) = delete;
  MassPlacesScope& operator=(const MassPlacesScope&) = delete;
};

// Mass of node n under the mass model, the row sum of the mass matrix: the
// mass that the ground acceleration moves and the mass whose weight acts.
float groundMass(int n);

// Whether the loading case gives an initial displacement: any displacement of
// step 0 that is not zero.
bool displacedStart();

}  // namespace analysis
