/*
 * Declares four routines: two taking a case number, two table initialisers.
 */
#pragma once

namespace reports {

void ECHOCASERO(int ICASE);
void ECHOCASEEN(int ICASE);
void INITDVTAB();
void INITLOADTAB();

}  // namespace reports
