// Placeholder until this module is written.
#include "reports/structecho.h"
namespace reports {
void ECHOSTRRO(int) {}
void ECHOSTREN(int) {}
}  // namespace reports
