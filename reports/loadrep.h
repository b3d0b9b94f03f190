/*
 * Declares the reports of loads, ground accelerations and harmonic amplitudes.
 */
#pragma once

namespace reports {

void LOADREP(float T);
void LOADTAB();
void ACCREP(float T);
void HARMREP();

}  // namespace reports
