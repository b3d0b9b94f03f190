#pragma once

namespace control {

void DRIVER();
void WRELASTIC(int unit);
// The Geometry File, open on unit 1, read to its end with its checks, tables,
// node work files and echo; unit 1 is closed on return.
void readGeometry();
// Elapsed seconds from `start` (seconds since midnight) to the clock reading
// h:m:s.hh, across midnight when needed.
float elapsedSeconds(float start, int hour, int minute, int second, int hundredth);

}  // namespace control
