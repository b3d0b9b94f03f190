// Right-hand sides of the rate equation of the X.KV. method, the equation of
// motion differentiated in time: M*(rate) = (load rate) - (stiffness and
// damping-derivative entries)*(velocity) - (damping entries)*(acceleration)
// - (ground-acceleration rate force).
#pragma once
#include "model/model.h"

namespace analysis {

class Assembly;

// The sums over the band take the places of the pattern of `a` where those
// beyond it may be left out.
void RATERHS0(model::Vec1<float>& RHS, Assembly& a);  // with the motion of step 0, at time 0
void RATERHS(model::Vec1<float>& RHS, Assembly& a);   // with the motion of step IDT, at IDT*DT

}  // namespace analysis
