// The terminal state of the run and its restoring, and the stop signals.
// What a signal handler touches is a flag of sig_atomic_t or the saved
// terminal mode, and it only calls write, tcsetattr, pthread_self,
// pthread_kill, signal and raise, all safe in a handler.
#include "platform/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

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

// Ends the program at once by the signal, the terminal put back first.
void endNow(int sig) {
  restoreNow();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void onSignal(int sig) {
  const int saved = errno;
  endNow(sig);
  errno = saved;
}

// The signals that stop the program at its next stop point.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signal noted and not yet acted on, 0 when none; and whether the
// program has begun to stop on it.
volatile std::sig_atomic_t stopSig = 0;
volatile std::sig_atomic_t stopping = 0;
pthread_t mainThread;

// A stop signal is noted for the program's next stop point. One that reaches
// another thread is passed to the main thread, whose waits it must break; a
// second one ends the program at once.
void onStop(int sig) {
  const int saved = errno;
  if (!pthread_equal(pthread_self(), mainThread)) {
    pthread_kill(mainThread, sig);
  } else if (stopSig != 0) {
    endNow(sig);
  } else {
    stopSig = sig;
  }
  errno = saved;
}

// A signal that was ignored at start stays ignored. Without SA_RESTART, a
// wait for input returns at the signal.
void install(int sig, void (*handler)(int)) {
  struct sigaction old{};
  if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

// Once the terminal has been changed, a quit signal puts it back before the
// program ends (the stop signals do so on their own way out).
void catchSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  install(SIGQUIT, onSignal);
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

bool waitForInput() {
  sigset_t stops, waiting;
  sigemptyset(&stops);
  for (int sig : STOP_SIGNALS) sigaddset(&stops, sig);
  ::pthread_sigmask(SIG_BLOCK, &stops, &waiting);
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (stopSig == 0 && ::ppoll(&in, 1, nullptr, &waiting) < 0 && errno == EINTR) {
  }
  ::pthread_sigmask(SIG_SETMASK, &waiting, nullptr);
  return stopSig == 0;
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
  if (waitForInput()) (void)!::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawMode = 0;
  stopPoint();
}

void restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  restoreNow();
}

}  // namespace platform::term

namespace platform {

void catchStops() {
  term::mainThread = pthread_self();
  for (int sig : term::STOP_SIGNALS) term::install(sig, term::onStop);
}

int stopSignal() { return term::stopSig; }

void stopPoint() {
  if (term::stopSig == 0 || term::stopping) return;
  term::stopping = 1;
  throw Stopped{term::stopSig};
}

std::string signalName(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(sig);
  }
}

void endIfStopped() {
  const int sig = term::stopSig;
  if (sig == 0) return;
  term::restore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);  // the signal is blocked: the status a shell would give
}

}  // namespace platform
