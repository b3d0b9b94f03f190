// Operating-system services the program stands on, provided for Linux from a
// terminal. Every layer reaches the system only through these calls; tests
// replace the console, the answers and the clock through the hooks below.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// ---- Command line -------------------------------------------------------
void setArgs(int argc, char** argv);   // called once by the entry
int argCount();                        // arguments after the program name
std::string arg(int n);                // argument n (1-based), "" when absent

// ---- Message box --------------------------------------------------------
enum class Buttons { OK, YESNO };
enum class Answer { OK, YES, NO };
// Modal: returns only once the user has answered. Lines of `text` are
// separated by '\n'. Boxes and chooser prompts are written on the console
// and, when that is not a terminal, on standard error as well; a box with
// the stop icon always reaches standard error. Enter, or the end of the
// input, answers YES; without a terminal to answer on, the console then
// says so on the next line.
Answer messageBox(const std::string& text, const std::string& caption, Buttons buttons,
                  bool stopIcon = false, bool foreground = false);

// ---- Open-file chooser --------------------------------------------------
struct FileFilter {
  std::string description;
  std::string pattern;
};
// On confirmation `path` holds the full path of an existing file and the
// current directory becomes its folder; returns false on cancel.
bool chooseFile(const std::string& initialDir, const std::vector<FileFilter>& filters,
                int filterIndex, const std::string& defaultExt, const std::string& title,
                std::string& path);

// ---- Console ------------------------------------------------------------
void consoleCreate();                      // first line of the console
void consoleTitle(const std::string& title);
void consoleWrite(const std::string& line);  // one line; the newline is added
// A console line of a message that ends the run: it reaches standard error
// too, once (not again when standard error is the console's own file).
void consoleError(const std::string& line);
void stderrWrite(const std::string& line);  // one line on standard error only
// A console line of a prompt that waits for the user: on standard error as
// well when standard output is not a terminal, like the boxes' lines.
void consolePrompt(const std::string& line);
// The language of the questions: Romanian shows and reads its own YES/NO
// letters (d/da, n/nu), and the English ones as well.
void setRomanian(bool on);
bool consoleReadLine(std::string& line);     // false at end of input
bool consoleKeyPending();                    // does not wait, does not consume
// Waits for one key, without echo, when standard input is a terminal; the
// terminal's mode is restored on every way out, an interrupt included.
void consoleWaitKey();
// Puts back what the run changed on the terminal (its title, the status line).
void consoleRelease();
bool stdinIsTerminal();
bool stdoutIsTerminal();

// ---- File system --------------------------------------------------------
std::string currentDir();
bool setCurrentDir(const std::string& dir);
bool fileExists(const std::string& path);    // a file or a folder
bool isDirectory(const std::string& path);
bool makeDir(const std::string& path);       // one folder whose parent exists
// Files can be made in the folder; otherwise `why` says what the system
// answered.
bool canWriteIn(const std::string& folder, std::string& why);
// Bytes that can still be written in the folder's file system, and the size
// of a file; -1 when the system cannot tell.
long long freeSpace(const std::string& folder);
long long fileSize(const std::string& path);
long long memorySize();  // bytes of physical memory, -1 when unknown
// Both paths name one existing file (links followed).
bool sameFile(const std::string& a, const std::string& b);
// Deletes the regular, writable, non-hidden files of the current directory
// whose names match the wildcard pattern ('*' and '?').
bool deleteMatching(const std::string& pattern);
bool copyFile(const std::string& from, const std::string& to);  // replaces `to`
bool wildcardMatch(const std::string& pattern, const std::string& name);
// An exclusive advisory lock on the file `path`, created when missing and
// never written. The lock is held until the process ends or the next call,
// which gives it up first; the system releases it when the process dies, so
// a killed holder never blocks the next one. BUSY: another process holds it;
// FAILED: the file cannot be opened or locked, and `why` says why.
enum class Lock { HELD, BUSY, FAILED };
Lock lockFile(const std::string& path, std::string& why);

// ---- Clock --------------------------------------------------------------
struct ClockTime {
  int day = 1, month = 1, year = 2000;
  int hour = 0, minute = 0, second = 0, hundredth = 0;
};
ClockTime now();
double secondsSinceMidnight();

// ---- Sound and programs -------------------------------------------------
void playWav(const std::string& path);  // synchronous; silent without a player
// Runs $VISUAL or $EDITOR on the file and waits, when standard input is a
// terminal; otherwise does nothing. Never goes through a shell.
void editFileAndWait(const std::string& path);

// ---- Status line ------------------------------------------------------------
// One line of progress on standard error when that is a terminal. Console
// lines and messages clear it before they are written and draw it again
// after, so that the two never run together.
void statusShow(const std::string& text);
void statusEnd();  // clears it for good

// ---- Monitor --------------------------------------------------------------
// The progress monitor of the analysis. The entry installs a backend; without
// one every call does nothing.
struct MonitorBackend {
  virtual ~MonitorBackend() = default;
  virtual void title(const std::string& text) = 0;
  virtual void range(int lo, int hi) = 0;
  virtual void position(int pos) = 0;
  virtual void text(const std::string& text) = 0;
  virtual void flush() = 0;
  virtual void close() = 0;
};
void setMonitor(MonitorBackend* backend);  // not owned; nullptr removes it
MonitorBackend* monitor();
void monitorTitle(const std::string& text);
void monitorRange(int lo, int hi);
void monitorPosition(int pos);
void monitorText(const std::string& text);
void monitorFlush();
void monitorClose();

// ---- Stop signals -----------------------------------------------------------
// SIGINT, SIGTERM and SIGHUP stop the program at its next stop point rather
// than at once: the handler only notes the signal, and stopPoint throws
// Stopped, which the entry catches to close every file at its last complete
// line and to say where the run stopped; a second signal ends the program at
// once. The waits for input are stop points; so is every text line that the
// file layer reads or writes, and every step of the time loop.
struct Stopped {
  int signal;
  int step = -1;  // the step of the time loop in progress, -1 outside it
};
void catchStops();  // the entry, once, before anything else
void stopPoint();   // throws Stopped once, after a stop signal has come
int stopSignal();   // the stop signal that came, 0 when none
std::string signalName(int sig);  // "SIGINT", ...
// After a stop signal: the terminal put back, the program ends by that
// signal with its default action, the conventional way out of a signalled
// run. Returns when no stop signal came.
void endIfStopped();

// ---- Test hooks -----------------------------------------------------------
struct Hooks {
  std::function<void(const std::string&)> consoleOut;  // replaces stdout
  std::function<void(const std::string&)> errorOut;    // with consoleOut: the stderr copies
  std::function<bool(std::string&)> consoleIn;         // replaces stdin
  std::function<ClockTime()> clock;                    // replaces the clock
  std::function<void(const std::string&)> sound;       // records playWav
  std::function<void(const std::string&)> editor;      // records editFileAndWait
  std::function<long long(const std::string&)> freeSpace;  // replaces the file system's figure
  std::function<long long()> memory;                      // replaces the physical memory
};
Hooks& hooks();
void resetHooks();

}  // namespace platform
