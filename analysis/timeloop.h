#pragma once

namespace analysis {

// Analyses the current loading case. status: 0 completed, 1 abandoned after
// broken elements, -1 band factorisation failure, -2 dense factorisation
// failure.
void TIMELOOP(float& status);

}  // namespace analysis
