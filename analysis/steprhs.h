// Right-hand side of the step equations: the out-of-balance force of every
// equation (load with gravity, minus inertia, internal, damping and
// ground-motion forces, plus the elastic-support term); at IDT = 0 that of the
// mass equations whose solution is the initial acceleration.
#pragma once
#include "model/model.h"

namespace analysis {

class Assembly;

// The damping forces, the elastic-support term and the X.KV. inertia take the
// motion of step IDT on every pass (on the first, the predicted one); the
// NEWMARK inertia takes the accelerations of step IDT+KREC-1 (step 0 at
// IDT = 0). On the first pass of a step (KREC = 0) the loads are first
// brought to the step time. The inertia sums run over the places of nonzero
// mass of `a` when it holds them and the accelerations are finite.
void STEPRHS(const int& KREC, model::Vec1<float>& RHS, Assembly& a);

// Mass of node n under the mass model, the row sum of the mass matrix: the
// mass that the ground acceleration moves and the mass whose weight acts.
float groundMass(int n);

// Whether the loading case gives an initial displacement: any displacement of
// step 0 that is not zero.
bool displacedStart();

}  // namespace analysis
