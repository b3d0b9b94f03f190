// The command line's own check: options are not the program's, so an
// argument that reads as one is answered with the usage before anything is
// made or written.
#pragma once

namespace control {

// -1 when the run goes on; otherwise the exit status of a run that printed
// its usage: 0 for -h or --help (on standard output), 2 for any other
// argument that begins with "-" and names no existing file (on standard
// error). A lone "-" is an argument like any other.
int usageCheck();

}  // namespace control
