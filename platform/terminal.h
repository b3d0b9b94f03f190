// Inside the platform layer: the state the program puts a terminal in (the
// status line, the window title, the one-key mode of the final prompt) and
// its restoring, on every way out of the program.
#pragma once
#include <cstdio>
#include <string>

namespace platform::term {

// True when standard output and standard error are one and the same file (a
// terminal, or both redirected to one log): a copy on standard error would
// then show a line twice.
bool sameOutputs();

// Writes `text` to the stream with the status line cleared before it and
// drawn again after it, so that the two never share a line.
void writeAside(std::FILE* stream, const std::string& text);
// Clears the status line for a read from the terminal; the next draw brings
// it back.
void clearStatus();
void drawStatus(const std::string& text);  // on standard error, a terminal
void endStatus();                          // clears it for good

// Sets the window title of the terminal on standard output, keeping the
// title it had, which restore() puts back.
void setTitle(const std::string& title);

// Waits until standard input has something to read (or is at its end), or
// a stop signal has come; false after a stop signal. The stop signals are
// let in only while it waits, so that one that came just before the wait
// ends it too instead of being noted and then waited past.
bool waitForInput();

// Waits for one key on the terminal of standard input without echo; the
// terminal's mode is restored before it returns.
void waitOneKey();

// Puts back everything above that is still changed: title, status line,
// terminal mode. Called at the end of the run; the signal handlers call it too.
void restore();

}  // namespace platform::term
