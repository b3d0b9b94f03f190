// Placeholder until this module is written.
#include "reports/results.h"
namespace reports {
void HISTREP() {}
void EXTREMES(float) {}
}  // namespace reports
