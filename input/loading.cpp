// Placeholder until this module is written.
#include "input/loading.h"
namespace input {
void RDMETHOD() {}
void READNCASES() {}
void INCARC(int) {}
void MASSCHECK(int& NERR) { NERR = 0; }
}  // namespace input
