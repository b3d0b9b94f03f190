// The steps of a loading case: the time of a step and the last step of the
// case, one rule for the analysis, the reports and the input checks.
#pragma once
#include "model/model.h"

namespace model {

// The time of step s: s*DT, single precision.
inline REAL stepTime(int s) { return static_cast<REAL>(s) * M().DT; }

// Whether step s lies within a case whose time runs to `end` (TT, or a
// shorter time the reports stop at): s*DT <= DT*0.5 + end, single precision.
// The time loop makes the steps from 1 for as long as they do.
inline bool withinCase(int s, REAL end) { return stepTime(s) <= M().DT * 0.5f + end; }

// The last step s >= 0 within a case that runs to `end`; -1 when even step 0
// lies beyond it. At most 2^30 steps.
int lastStep(REAL end);

// The number of steps 0 to lastStep(end), also where it passes every record
// number (beyond 2^30 steps, the quotient (end + DT/2)/DT in double).
double caseSteps(REAL end);

}  // namespace model
