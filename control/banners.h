// The banner lines the run writes on the console and into the Output File.
#pragma once
#include "control/platform.h"

namespace control {

void writeDateBanner(int unit, const platform::ClockTime& t);  // L2
void writeProgramBanner(int unit);                             // L3

}  // namespace control
