// Right-hand sides of the rate equation of the X.KV. method, the equation of
// motion differentiated in time: M*(rate) = (load rate) - (stiffness and
// damping-derivative entries)*(velocity) - (damping entries)*(acceleration)
// - (ground-acceleration rate force).
#pragma once
#include "model/model.h"

namespace analysis {

void RATERHS0(model::Vec1<float>& RHS);  // with the motion of step 0, at time 0
void RATERHS(model::Vec1<float>& RHS);   // with the motion of step IDT, at IDT*DT

}  // namespace analysis
