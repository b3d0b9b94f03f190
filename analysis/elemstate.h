// Element states: new chord, stretch and strain increment of every element
// from the end-node displacements of the current step, the five-segment
// material law in tension and in compression, slack cables, ruptures and the
// broken-element question.
#pragma once

namespace analysis {

class Assembly;

// Brings STATES and the "el.unf" records of step IDT up to the displacements
// of that step. mode 0 while the step is iterated, any other value at its
// end (the reference points move). status: 0 go on, -1 abandon the case.
// The law of each element starts from the state at the end of step IDT-1:
// from the law starts of `a` when they hold, else from "el.unf".
void ELEMSTATE(const int& mode, float& status, const Assembly& a);

// Material law of type t for the strain increment de measured from the
// reference point of stress sigr on segment s (0..4). Returns the stress sig
// and the tangent modulus Et; s advances, or becomes -1 at rupture.
void LAWTENS(const int& t, const float& de, int& s, const float& sigr, float& sig, float& Et);
void LAWCOMP(const int& t, const float& de, int& s, const float& sigr, float& sig, float& Et);

}  // namespace analysis
