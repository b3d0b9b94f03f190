// What the time loop tells the user about a loading case that did not go as
// asked: steps left at LNIT iterations, an X.KV. time step beyond the
// stability limit, a case that ended early. Each is a line on the console
// and standard error; none changes a number of the analysis or a line of
// the Output File.
#pragma once
#include "model/model.h"

namespace analysis {

class Assembly;

// The steps of one loading case that ended at LNIT iterations with the
// largest correction still above EPS.
struct StepTally {
  int steps = 0;
  model::REAL first = 0.0f;    // time of the first such step
  model::REAL largest = 0.0f;  // largest correction left (NaN once one was NaN)
  // After the iterations of step IDT: ITER made, CORMAX the last correction.
  void count(int ITER);
};

// The highest natural frequency of the model at step 0, sqrt of the largest
// eigenvalue of M^-1 K: power iterations solved with BAND, the factor of the
// mass matrix, the Rayleigh quotient of the last iterate formed in double.
// The quotient is never above the largest eigenvalue, so the estimate is a
// lower bound. 0 when the stiffness gives no positive quotient.
// K and M are taken at the places of the pattern of `a` (the whole band
// without it).
double highestOmega(const model::Mat2<model::REAL>& BAND, const Assembly& a);

// X.KV. only: the warning when omega*DT >= sqrt(6) for that estimate.
void checkStability(const model::Mat2<model::REAL>& BAND, const Assembly& a);

// At the end of the case: the LNIT summary, and the line on a case
// abandoned at step IDT (STATUS 1: the answer NO, or every element broken).
void noteCaseEnd(float STATUS, const StepTally& tally);

}  // namespace analysis
