// Terminal side of the platform layer: command line, console, message boxes
// and the open-file chooser, all on standard input and output (or the hooks).
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {

namespace {

std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}

// Standard input read straight from its descriptor, so that the key test can
// look at what is buffered here and at the descriptor without consuming.
struct StdinReader {
  std::string buf;
  bool readMore() {
    char chunk[4096];
    for (;;) {
      if (!term::waitForInput()) stopPoint();
      ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        buf.append(chunk, static_cast<std::size_t>(n));
        return true;
      }
      if (n < 0 && errno == EINTR) {
        stopPoint();
        continue;
      }
      return false;  // end of input or an error
    }
  }
  bool readLine(std::string& line) {
    std::size_t nl;
    while ((nl = buf.find('\n')) == std::string::npos) {
      if (!readMore()) {
        if (buf.empty()) return false;
        line.swap(buf);  // a last line without its line feed
        buf.clear();
        return true;
      }
    }
    line.assign(buf, 0, nl);
    buf.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  bool pending() const {
    if (!buf.empty()) return true;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
  }
};

StdinReader& stdinReader() {
  static StdinReader r;
  return r;
}

// A line taken from the input hook by the key test, handed to the next read.
std::optional<std::string>& hookedPending() {
  static std::optional<std::string> p;
  return p;
}

std::string trimBlanks(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool& romanian() {
  static bool ro = false;
  return ro;
}

// A line that reaches standard error as well, unless standard error is the
// file of the console anyway.
void copyToStderr(const std::string& line) {
  if (hooks().consoleOut || !term::sameOutputs()) stderrWrite(line);
}

// Boxes and prompts go where a person sees them: the console, and standard
// error too when the console is not a terminal. `error`: a message that
// reaches standard error in any case.
void show(const std::string& line, bool error = false) {
  consoleWrite(line);
  if (error || !stdoutIsTerminal()) copyToStderr(line);
}

void showLines(const std::string& text, bool error) {
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    show(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), error);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// Whether answers come from a person at a terminal; scripted input in the
// tests counts as none.
bool answeredAtTerminal() { return !hooks().consoleIn && stdinIsTerminal(); }

// The answer in the run's language; Enter, or no answer at all, means yes.
// The English letters are understood in Romanian too.
Answer askYesNo() {
  const bool ro = romanian();
  for (;;) {
    show(ro ? "[D]a / [N]u (Enter = Da): " : "[Y]es / [N]o (Enter = Yes): ");
    std::string line;
    const bool got = consoleReadLine(line);
    std::string a = lower(trimBlanks(line));
    if (!got || a.empty()) {
      if (!answeredAtTerminal()) show(ro ? "(fara raspuns: DA presupus)" : "(no answer: YES assumed)");
      return Answer::YES;
    }
    if (a == "y" || a == "yes" || (ro && (a == "d" || a == "da"))) return Answer::YES;
    if (a == "n" || a == "no" || (ro && a == "nu")) return Answer::NO;
  }
}

// The longest path the program's path texts hold.
constexpr std::size_t kMaxPath = 260;

// Path typed in the chooser, taken from `base` when relative, made absolute.
std::filesystem::path resolveTyped(const std::string& typed, const std::string& base) {
  namespace fs = std::filesystem;
  fs::path p(typed);
  if (p.is_relative()) p = fs::path(base.empty() ? currentDir() : base) / p;
  return p.lexically_normal();
}

// The typed name, or the name with the default extension when only that exists.
std::optional<std::filesystem::path> existingChoice(const std::string& typed,
                                                    const std::string& base,
                                                    const std::string& defaultExt) {
  std::filesystem::path p = resolveTyped(typed, base);
  if (fileExists(p.string()) && !isDirectory(p.string())) return p;
  if (!defaultExt.empty() && !p.has_extension()) {
    std::filesystem::path q = p;
    q += "." + defaultExt;
    if (fileExists(q.string()) && !isDirectory(q.string())) return q;
  }
  return std::nullopt;
}

}  // namespace

// ---- Test hooks -------------------------------------------------------------
Hooks& hooks() {
  static Hooks h;
  return h;
}

void resetHooks() {
  hooks() = Hooks();
  hookedPending().reset();
}

// ---- Command line -------------------------------------------------------------
void setArgs(int argc, char** argv) {
  args().clear();
  for (int i = 1; i < argc; ++i) args().emplace_back(argv[i] ? argv[i] : "");
}

int argCount() { return static_cast<int>(args().size()); }

std::string arg(int n) {
  if (n < 1 || n > argCount()) return "";
  return args()[static_cast<std::size_t>(n - 1)];
}

// ---- Console --------------------------------------------------------------------
void consoleCreate() {
  consoleWrite("This is the console for VEK Output ");
  consoleWrite("");
}

void consoleTitle(const std::string& title) {
  if (!hooks().consoleOut) term::setTitle(title);
}

void consoleWrite(const std::string& line) {
  if (hooks().consoleOut) {
    hooks().consoleOut(line);
    return;
  }
  term::writeAside(stdout, line + "\n");
}

void consoleError(const std::string& line) {
  consoleWrite(line);
  copyToStderr(line);
}

void consolePrompt(const std::string& line) { show(line); }

void stderrWrite(const std::string& line) {
  if (hooks().consoleOut) {
    if (hooks().errorOut) hooks().errorOut(line);
    return;
  }
  term::writeAside(stderr, line + "\n");
}

void setRomanian(bool on) { romanian() = on; }

bool consoleReadLine(std::string& line) {
  if (hooks().consoleIn) {
    if (hookedPending()) {
      line = *hookedPending();
      hookedPending().reset();
      return true;
    }
    return hooks().consoleIn(line);
  }
  std::fflush(stdout);
  term::clearStatus();
  return stdinReader().readLine(line);
}

bool consoleKeyPending() {
  if (hooks().consoleIn) {
    if (hookedPending()) return true;
    std::string line;
    if (!hooks().consoleIn(line)) return false;
    hookedPending() = line;
    return true;
  }
  return stdinReader().pending();
}

void consoleWaitKey() {
  if (hooks().consoleIn) {
    std::string line;
    consoleReadLine(line);
    return;
  }
  std::string& typedAhead = stdinReader().buf;
  if (!typedAhead.empty()) {
    typedAhead.erase(0, 1);
    return;
  }
  term::clearStatus();
  term::waitOneKey();
}

void consoleRelease() { term::restore(); }

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

// ---- Message box ------------------------------------------------------------------
Answer messageBox(const std::string& text, const std::string& caption, Buttons buttons,
                  bool stopIcon, bool /*foreground*/) {
  show((stopIcon ? "[!] " : "") + caption, stopIcon);
  showLines(text, stopIcon);
  if (buttons == Buttons::OK) return Answer::OK;
  return askYesNo();
}

// ---- Open-file chooser ----------------------------------------------------------------
bool chooseFile(const std::string& initialDir, const std::vector<FileFilter>& filters,
                int filterIndex, const std::string& defaultExt, const std::string& title,
                std::string& path) {
  show(title);
  for (std::size_t i = 0; i < filters.size(); ++i) {
    bool chosen = static_cast<int>(i) + 1 == filterIndex;
    show((chosen ? "  Files: " : "         ") + filters[i].description);
  }
  if (!initialDir.empty()) show("  Folder: " + initialDir);
  for (;;) {
    show("  File name (empty line = cancel): ");
    std::string line;
    if (!consoleReadLine(line)) return false;
    std::string typed = trimBlanks(line);
    if (typed.empty()) return false;
    std::optional<std::filesystem::path> p = existingChoice(typed, initialDir, defaultExt);
    if (!p) {
      show("  File not found: " + typed);
      continue;
    }
    std::string full = p->string();
    if (full.size() > kMaxPath) {
      show("  Path longer than 260 characters: " + full);
      continue;
    }
    if (!setCurrentDir(p->parent_path().string())) {
      show("  Folder cannot be entered: " + p->parent_path().string());
      continue;
    }
    path = full;
    return true;
  }
}

}  // namespace platform
