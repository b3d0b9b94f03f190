// Placeholder until this module is written.
#include "reports/caseecho.h"
namespace reports {
void ECHOCASERO(int) {}
void ECHOCASEEN(int) {}
void INITDVTAB() {}
void INITLOADTAB() {}
}  // namespace reports
