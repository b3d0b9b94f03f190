#include "model/steps.h"

#include <algorithm>
#include <cmath>

namespace model {

namespace {

constexpr double MANY = 1073741824.0;  // 2^30 steps

// floor((end + DT/2)/DT) in double, within a few steps of the last step while
// the steps are not many.
double quotient(REAL end) {
  const double dt = static_cast<double>(M().DT);
  return std::floor((static_cast<double>(end) + 0.5 * dt) / dt);
}

}  // namespace

int lastStep(REAL end) {
  // withinCase holds from step 0 up to the last step and for no step after
  // it, so the last step is found from any step near it.
  const double q = quotient(end);
  int s = q >= 0.0 ? static_cast<int>(std::min(q, MANY)) : -1;  // -1 also when q is not a number
  while (s >= 0 && !withinCase(s, end)) --s;
  while (withinCase(s + 1, end)) ++s;
  return s;
}

double caseSteps(REAL end) {
  const double q = quotient(end);
  return q < MANY ? static_cast<double>(lastStep(end)) + 1.0 : q + 1.0;
}

}  // namespace model
