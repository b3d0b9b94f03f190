// Dumps of the stiffness and mass matrices of the current element states to
// "Stiff.dat" and "Mass.dat" (the entries come from the analysis, the layout
// from the reports).
#pragma once

namespace analysis {

class Assembly;

void MATDUMP(Assembly& a);

}  // namespace analysis
