// Placeholder until this module is written.
#include "analysis/timeloop.h"
namespace analysis {
void TIMELOOP(float& status) { status = 0.0f; }
}  // namespace analysis
