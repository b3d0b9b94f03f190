// Results reports of a loading case.
#pragma once

namespace reports {

void HISTREP();
void EXTREMES(float status);
// The last step s >= 0 with s*DT <= endTime + DT/2 (single precision), -1
// when even step 0 lies beyond it: the steps the reports walk through.
int lastStep(float endTime);

}  // namespace reports
