// Results reports of a loading case.
#pragma once

namespace reports {

void HISTREP();
void EXTREMES(float status);

}  // namespace reports
