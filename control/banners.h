// The banner lines the run writes on the console and into the Output File.
#pragma once
#include "control/platform.h"

namespace control {

void writeDateBanner(int unit, const platform::ClockTime& t);
void writeProgramBanner(int unit);

}  // namespace control
