// Element forces acting on a node, for the step right-hand side: internal
// axial forces, dashpot and drag forces, Rayleigh damping forces. All are
// resisting forces. Vectors hold NGL values.
#pragma once

namespace analysis {

class Assembly;

// Internal force of equation Q: the sum of +-CHORD(d)*NAX over the elements
// of its node (+ in the odd incidence slots, - in the even ones).
float INTFORCE(const int& Q);
// The internal forces of NODE in every direction from one walk of its
// incidence list: F(d) is INTFORCE of the node's equation of direction d.
void INTFORCES(const int& NODE, float* F);
// F = dashpot force vector at NODE from the velocities of the step.
void STRFORCE(const int& KREC, const int& NODE, float* F);
// F = drag force vector at NODE from its velocity of the step.
void AEROFORCE(const int& KREC, const int& NODE, float* F);
// Row Q of the Rayleigh damping matrix times the velocities of the step, the
// entries at the places of `a`.
float RAYLFORCE(const int& KREC, const int& Q, const Assembly& a);

// OUT = projection of V on the direction of D, D of length L.
void AXISPROJ(float* OUT, const float* D, const float* V, const float& L);
// OUT = W*|W|, W the part of V normal to E (E of length L).
void DRAGVEC(float* OUT, const float* E, const float* V, const float& L);

}  // namespace analysis
