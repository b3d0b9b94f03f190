// The banner lines the run writes on the console and into the Output File.
#pragma once
#include "platform/platform.h"

namespace control {

void writeDateBanner(int unit, const platform::ClockTime& t);
void writeProgramBanner(int unit);

}  // namespace control
