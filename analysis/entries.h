// Mass and stiffness entries, computed on demand for a pair of equation
// numbers from the shared model; no matrix is ever stored.
#pragma once

namespace analysis {

// Mass entry M(I,J) by the mass model IMASS of the loading case.
float MASSIJ(const int& I, const int& J);
// Tangent stiffness entry K(I,J) from the current states STATES, elastic
// supports included.
float STIFFIJ(const int& I, const int& J);
// Stiffness entry from the step-0 states STATES0, without elastic supports
// (the stiffness of the Rayleigh damping matrix).
float STIFF0IJ(const int& I, const int& J);

}  // namespace analysis
