// Placeholder until this module is written.
#include "control/casesave.h"
namespace control {
void WRCOMVEK(int, int) {}
void SAVECASE(const fileio::Path&, int) {}
}  // namespace control
