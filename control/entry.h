// Program entry: the monitor, the console, the run sequence, the message loop.
#pragma once

namespace control {

// Returns the exit status of the program.
int WinMain(int argc, char** argv);
void OPENCONSOLE();

}  // namespace control
