#pragma once

namespace control {

void DRIVER();
void WRELASTIC(int unit);
// Elapsed seconds from `start` (seconds since midnight) to the clock reading
// h:m:s.hh, across midnight when needed.
float elapsedSeconds(float start, int hour, int minute, int second, int hundredth);

}  // namespace control
