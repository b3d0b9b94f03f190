// Step arithmetic of the two integration methods: the predictors at the start
// of a step, the correctors after every solution, and the X.KV. averaging of
// the acceleration rate. Each works node by node on the work-file records of
// the step IDT (and of IDT-1).
#pragma once
#include "model/model.h"

namespace analysis {

void PREDNM();  // NEWMARK: u, v of step IDT from step IDT-1
void PREDXK();  // X.KV.: u, v, a of step IDT from step IDT-1
// Adds the correction RHS (of the accelerations, NEWMARK) to the motion of
// step IDT; ITER = 1 starts from the acceleration of step IDT-1.
void CORRNM(const int& ITER, const model::Vec1<float>& RHS);
// The same for the correction of the acceleration rates (X.KV.).
void CORRXK(const int& ITER, const model::Vec1<float>& RHS);
// Rate of step IDT := NIU*(corrected rate) + (1-NIU)*RHS.
void AVERAGE(const model::Vec1<float>& RHS);

}  // namespace analysis
