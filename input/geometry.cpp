// Placeholder until this module is written.
#include "input/geometry.h"
namespace input {
void READHEAD() {}
void CHECK1() {}
void READUNITS() {}
void COUNTEQ() {}
void EQTABLE() {}
void NUMBEREQ() {}
void DAT(int& NMAT) { NMAT = 0; }
void INCIDENCE() {}
void BANDWIDTH() {}
void DOFNODE(int, int&, int&) {}
}  // namespace input
