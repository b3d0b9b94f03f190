// The terminal state of the run and its restoring. What a signal handler
// touches is a flag of sig_atomic_t or the saved terminal mode, and it only
// calls write and tcsetattr, both safe in a handler.
#include "platform/terminal.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform::term {

namespace {

volatile std::sig_atomic_t titleSet = 0;     // a title was pushed and set
volatile std::sig_atomic_t statusShown = 0;  // the status line is on the terminal
volatile std::sig_atomic_t rawMode = 0;      // standard input is in one-key mode
termios savedMode{};

std::string& statusText() {
  static std::string s;
  return s;
}

constexpr const char* CLEAR_LINE = "\r\033[K";
constexpr const char* PUSH_TITLE = "\033[22;0t";
constexpr const char* POP_TITLE = "\033[23;0t";

void writeAll(int fd, const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = ::write(fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

void restoreNow() {
  if (rawMode) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    rawMode = 0;
  }
  if (statusShown) {
    writeAll(STDERR_FILENO, CLEAR_LINE);
    statusShown = 0;
  }
  if (titleSet) {
    writeAll(STDOUT_FILENO, POP_TITLE);
    titleSet = 0;
  }
}

void onSignal(int sig) {
  restoreNow();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Once the terminal has been changed, an interrupt or a hang-up puts it back
// before the program ends. A signal that was ignored at start stays ignored.
void catchSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old{};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

void put(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

bool sameOutputs() {
  struct stat out{}, err{};
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void writeAside(std::FILE* stream, const std::string& text) {
  const bool aside = statusShown && (stream == stderr || ::isatty(STDOUT_FILENO) == 1);
  if (aside) put(stderr, CLEAR_LINE);
  put(stream, text);
  if (aside) put(stderr, statusText());
}

void clearStatus() {
  if (!statusShown) return;
  put(stderr, CLEAR_LINE);
  statusShown = 0;
}

void drawStatus(const std::string& text) {
  if (::isatty(STDERR_FILENO) != 1) return;
  catchSignals();
  statusText() = text;
  put(stderr, CLEAR_LINE + text);
  statusShown = 1;
}

void endStatus() {
  clearStatus();
  statusText().clear();
}

void setTitle(const std::string& title) {
  if (::isatty(STDOUT_FILENO) != 1) return;
  catchSignals();
  std::string clean;
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
  // The terminal keeps the title it had on its title stack; restore() pops it.
  put(stdout, (titleSet ? std::string() : std::string(PUSH_TITLE)) + "\033]0;" + clean + "\007");
  titleSet = 1;
}

void waitOneKey() {
  termios mode{};
  if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  catchSignals();
  savedMode = mode;
  // No line editing and no echo, one byte is enough; Ctrl-C still interrupts.
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  rawMode = 1;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) {
    rawMode = 0;
    return;
  }
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawMode = 0;
}

void restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  restoreNow();
}

}  // namespace platform::term
