// Placeholder until this module is written.
#include "reports/loadrep.h"
namespace reports {
void LOADREP(float) {}
void LOADTAB() {}
void ACCREP(float) {}
void HARMREP() {}
}  // namespace reports
