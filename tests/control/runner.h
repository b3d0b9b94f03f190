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
//   box.workFile("x", "el.unf") a file of the working directory .../a/work/x/.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include <vector>

#ifndef VELKOR_EXE
#define VELKOR_EXE "velkor"
#endif

namespace testrun {

struct Result {
  int status = -1;  // exit status; 128 + signal when killed; -1 when it timed out
  std::string out;  // standard output
  std::string err;  // standard error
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

  // Runs the program from the start directory with `args`; `input` is its
  // standard input (none: /dev/null). Killed after `timeoutSec` seconds.
  Result run(const std::vector<std::string>& args,
             const std::optional<std::string>& input = std::nullopt, int timeoutSec = 120,
             const std::string& exe = VELKOR_EXE) const {
    const std::string inPath = root_ + "/.stdin";
    const std::string outPath = root_ + "/.stdout";
    const std::string errPath = root_ + "/.stderr";
    if (input) spit(inPath, *input);
    std::vector<std::string> argvS{exe};
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvS) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir = startDir();

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      int in = ::open(input ? inPath.c_str() : "/dev/null", O_RDONLY);
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
      // Without a display the monitor is the terminal one and a run never
      // waits for a window to be closed.
      if (!keepDisplay) unsetenv("DISPLAY");
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    Result r;
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    for (;;) {
      pid_t w = waitpid(pid, &wstatus, WNOHANG);
      if (w == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
  }

 private:
  std::string abs(const std::string& rel) const {
    return !rel.empty() && rel[0] == '/' ? rel : startDir() + "/" + rel;
  }
  std::string root_;
};

// Text with carriage returns removed, for comparing text files line by line.
inline std::string unCR(const std::string& s) {
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != '\r') t.push_back(c);
  return t;
}

}  // namespace testrun
