// Runs the built program in a fresh nested temporary tree and captures what it
// leaves behind. The tree is <tmp>/velkor-XXXXXX/a/b/run (the start
// directory), so the program folder is .../a/Exe and the working-directory
// root .../a/work. The program is started by fork and exec with an argument
// vector; no shell is involved.
//
//   testrun::Sandbox box;
//   std::string dat = box.put("truss.dat", text);        // into the start directory
//   std::string inc = box.copy(VELKOR_TEST_DATA "/x.inc"); // a fixture, same name
//   testrun::Result r = box.run({dat, inc}, "typed line\n");
//   r.status, r.out, r.err; box.output("x") is the Output File x.rez beside inc;
//   box.wait(box.start(args, std::nullopt, "2")) runs it alongside others;
//   box.workFile("x", "el.unf") a file of the working directory .../a/work/x/.
//   box.signalAfter = {{SIGTERM, "Maxrange:"}}: the signal is sent once the
//   standard output holds the text; box.asNobody runs a root test's program
//   as the user nobody, so that permissions hold for it.
//
// On a pseudo-terminal (standard input, output and error all the terminal):
//   testrun::Result t = box.runOnTerminal({dat, inc}, {{"Press any key", "x"}});
//   t.out is everything the terminal showed; each text of the keys is typed
//   once its prompt has appeared; t.mode the terminal's settings at the end.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef VELKOR_EXE
#define VELKOR_EXE "velkor"
#endif

namespace testrun {

struct Result {
  int status = -1;  // exit status; 128 + signal when killed; -1 when it timed out
  std::string out;  // standard output (on a terminal: all the terminal showed)
  std::string err;  // standard error
  termios mode{};   // on a terminal: its settings once the program has ended
};

// Text typed on the terminal once the program has shown `prompt`.
struct Key {
  std::string prompt;
  std::string typed;
};

// Whole contents of a file ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// In a started program the signals are those of a command typed at a
// terminal: a test run from a background job or a CI runner may have
// inherited SIGINT and SIGQUIT ignored, which the program keeps ignored.
inline void defaultSignals() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The argument vector of a run: the program, then `args`.
struct Argv {
  std::vector<std::string> text;
  std::vector<char*> ptrs;
  Argv(const std::string& exe, const std::vector<std::string>& args) : text{exe} {
    text.insert(text.end(), args.begin(), args.end());
    for (auto& a : text) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
  }
};

class Sandbox {
 public:
  Sandbox() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velkor-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = buf.data();
    std::filesystem::create_directories(startDir());
  }
  ~Sandbox() {
    if (std::getenv("VELKOR_KEEP_TMP") == nullptr) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  bool keepDisplay = false;  // let the program open its monitor window
  // A signal sent to the program once its standard output holds the text.
  std::optional<std::pair<int, std::string>> signalAfter;
  // When the tests run as root: the program runs as the user nobody, with
  // the tree opened to every user (the folders the test closes excepted).
  bool asNobody = false;
  static constexpr uid_t NOBODY = 65534;
  bool dropsRoot() const { return asNobody && ::geteuid() == 0; }

  const std::string& root() const { return root_; }
  std::string startDir() const { return root_ + "/a/b/run"; }
  std::string exeDir() const { return root_ + "/a/Exe"; }
  std::string workRoot() const { return root_ + "/a/work"; }
  // The working directory of a Loading File named `name` (without extension).
  std::string workDir(const std::string& name) const { return workRoot() + "/" + name; }

  // Writes `text` to `rel` (relative to the start directory, or absolute);
  // returns the absolute path.
  std::string put(const std::string& rel, const std::string& text) const {
    std::string path = abs(rel);
    spit(path, text);
    return path;
  }
  // Copies a file into the start directory (under `rel`, default its own name).
  std::string copy(const std::string& from, const std::string& rel = "") const {
    std::string name = rel.empty() ? std::filesystem::path(from).filename().string() : rel;
    return put(name, slurp(from));
  }
  // Contents of a file, relative to the start directory or absolute.
  std::string read(const std::string& rel) const { return slurp(abs(rel)); }
  bool exists(const std::string& rel) const { return std::filesystem::exists(abs(rel)); }
  // The Output File <name>.rez in the start directory.
  std::string output(const std::string& name) const { return read(name + ".rez"); }
  std::string workFile(const std::string& name, const std::string& file) const {
    return slurp(workDir(name) + "/" + file);
  }
  // Names of the entries of a folder, sorted.
  std::vector<std::string> list(const std::string& dir) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(abs(dir), ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A run started and not yet waited for. Its standard streams go to files
  // named by `tag`, so that several runs can go at once.
  struct Started {
    pid_t pid = -1;
    std::string outPath, errPath;
  };

  // Starts the program from the start directory with `args`; `input` is its
  // standard input (none: /dev/null).
  Started start(const std::vector<std::string>& args, const std::optional<std::string>& input = std::nullopt,
                const std::string& tag = "", const std::string& exe = VELKOR_EXE) const {
    const std::string inPath = root_ + "/.stdin" + tag;
    Started s{-1, root_ + "/.stdout" + tag, root_ + "/.stderr" + tag};
    if (input) spit(inPath, *input);
    Argv argv(exe, args);
    const std::string dir = startDir();

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      int in = ::open(input ? inPath.c_str() : "/dev/null", O_RDONLY);
      int out = ::open(s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
      // Without a display the monitor is the terminal one and a run never
      // waits for a window to be closed.
      if (!keepDisplay) unsetenv("DISPLAY");
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (dropsRoot() && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(126);
      defaultSignals();
      execv(argv.ptrs[0], argv.ptrs.data());
      _exit(127);
    }
    s.pid = pid;
    return s;
  }

  // Waits for a started run; kills it after `timeoutSec` seconds.
  Result wait(const Started& s, int timeoutSec = 120) const {
    Result r;
    int wstatus = 0;
    bool signalled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    for (;;) {
      pid_t w = waitpid(s.pid, &wstatus, WNOHANG);
      if (w == s.pid) break;
      if (signalAfter && !signalled && slurp(s.outPath).find(signalAfter->second) != std::string::npos) {
        kill(s.pid, signalAfter->first);
        signalled = true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, &wstatus, 0);
        r.out = slurp(s.outPath);
        r.err = slurp(s.errPath);
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = slurp(s.outPath);
    r.err = slurp(s.errPath);
    return r;
  }

  // Runs the program from the start directory with `args`; `input` is its
  // standard input (none: /dev/null). Killed after `timeoutSec` seconds.
  Result run(const std::vector<std::string>& args,
             const std::optional<std::string>& input = std::nullopt, int timeoutSec = 120,
             const std::string& exe = VELKOR_EXE) const {
    return wait(start(args, input, "", exe), timeoutSec);
  }

  // Runs the program on a new pseudo-terminal as its controlling terminal,
  // from the start directory, with `env` added to its environment. The keys
  // are typed in order, each after its prompt has appeared in the output.
  Result runOnTerminal(const std::vector<std::string>& args, const std::vector<Key>& keys,
                       const std::vector<std::pair<std::string, std::string>>& env = {},
                       int timeoutSec = 120, const std::string& exe = VELKOR_EXE) const {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    const std::string slaveName = ::ptsname(master);
    Argv argv(exe, args);
    const std::string dir = startDir();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      ::close(master);
      ::setsid();
      int tty = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
      if (tty < 0 || chdir(dir.c_str()) != 0) _exit(126);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) ::close(tty);
      if (!keepDisplay) unsetenv("DISPLAY");
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      defaultSignals();
      execv(argv.ptrs[0], argv.ptrs.data());
      _exit(127);
    }
    // The slave stays open here, so that its settings can be read at the end.
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    Result r;
    std::size_t next = 0, seen = 0;
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    // Reads what the terminal shows; true when something came.
    auto readSome = [&](int waitMs) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return false;
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return false;
      r.out.append(buf, static_cast<std::size_t>(n));
      return true;
    };
    for (;;) {
      readSome(10);
      if (next < keys.size()) {
        const std::size_t at = r.out.find(keys[next].prompt, seen);
        if (at != std::string::npos) {
          seen = at + keys[next].prompt.size();
          if (::write(master, keys[next].typed.data(), keys[next].typed.size()) < 0) break;
          ++next;
        }
      }
      if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        ::close(master);
        if (slave >= 0) ::close(slave);
        return r;
      }
    }
    while (readSome(0)) {
    }
    if (slave >= 0) {
      ::tcgetattr(slave, &r.mode);
      ::close(slave);
    }
    ::close(master);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
  }

 private:
  std::string abs(const std::string& rel) const {
    return !rel.empty() && rel[0] == '/' ? rel : startDir() + "/" + rel;
  }
  std::string root_;
};

// The number of times `piece` stands in `text`, overlaps counted.
inline std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Text with carriage returns removed, for comparing text files line by line.
inline std::string unCR(const std::string& s) {
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != '\r') t.push_back(c);
  return t;
}

}  // namespace testrun
