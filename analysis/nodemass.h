// Per-node and per-element coefficients that the loading-case reader and the
// engine share: the distributed mass lumped at a node and the dashpot
// coefficient of an element's structural damping.
#pragma once

namespace analysis {

// Share of the distributed element mass lumped at node NODE (1..NN): the sum,
// in incidence-slot order, of ((rho*0.5)*L0)*AREA. The node's CMASS is not
// included.
float NODEMASS(int NODE);

// Dashpot coefficient of element IEL (1..NEL): ((zeta+zeta)*AREA)*sqrt(E1*rho)
// with the first tension modulus and the density of the element's type.
float STRCOEF(int IEL);

}  // namespace analysis
