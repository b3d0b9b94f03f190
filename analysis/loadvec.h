// Load vector: brings the nodal loads ("p.unf") and the ground acceleration
// AG to the time IDT*DT of the current step, reading further load points or
// accelerogram points from the Loading File (unit 1) as the step time passes
// them, and reporting every new point in the Output File.
#pragma once

namespace analysis {

void LOADVEC();

}  // namespace analysis
