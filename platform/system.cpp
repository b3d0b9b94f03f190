// System side of the platform layer: file system, clock, programs started
// for sound and editing, and the monitor forwarding.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {

namespace {

// A path handed to another program as an argument never reads as an option.
std::string asArgument(const std::string& path) {
  // A leading dash gets "./" put in front, so "-x.wav" becomes "./-x.wav": the same file in the
  // current folder, which the other program cannot read as an option.
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// Runs the program with the argument vector and waits for it. With `quiet`
// its standard streams go to /dev/null.
void runAndWait(const std::vector<std::string>& argv, bool quiet) {
  if (argv.empty()) return;
  // execvp takes a null-ended array of char pointers; these point into the strings of `argv`,
  // which stay alive until the exec in the child.
  std::vector<char*> cargv;
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  // Flushing before the fork sends text buffered so far out before anything the child writes, and
  // keeps the child from holding a copy of it.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  // When the fork fails, the function returns without running the program and gives the caller no
  // sign of it.
  if (pid < 0) return;
  if (pid == 0) {
    if (quiet) {
      // With `quiet`, /dev/null takes the place of all three standard streams of the child.
      int fd = ::open("/dev/null", O_RDWR);
      if (fd >= 0) {
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        // The descriptor is closed only when it is not one of the three: if descriptor 0 was free,
        // open returns 0, and closing it would undo the redirect of standard input.
        if (fd > STDERR_FILENO) ::close(fd);
      }
    }
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  int status = 0;
  // The wait is retried after a signal interrupts it, so the caller blocks until the child ends;
  // the exit status is not looked at.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The executable `name` in a folder of PATH, "" when there is none.
std::string findInPath(const std::string& name) {
  // With PATH unset, no folder is searched and the result is "".
  const char* env = std::getenv("PATH");
  if (!env) return "";
  std::stringstream dirs(env);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty entries (as in "a::b") are skipped, so the current folder is never tried by way of
    // them.
    if (dir.empty()) continue;
    std::string p = dir + "/" + name;
    struct stat st{};
    // Only a regular file that this user may execute counts, so a folder with its search bit set
    // does not match.
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0)
      return p;
  }
  return "";
}

// The text is split on whitespace with no quoting, so "code --wait" gives {"code", "--wait"}, and
// a program path with a space in it breaks into two words.
std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> words;
  std::stringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// An empty path counts as missing without a call to stat.
bool statOf(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Only plain files that the user may change are removed: no folders, links,
// devices, hidden or read-only files.
bool deletable(const char* name) {
  struct stat st{};
  // lstat judges a symbolic link itself and not its target; a link is then refused as not regular.
  // A leading '.' also rules out "." and "..".
  if (name[0] == '.' || ::lstat(name, &st) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// The descriptor of the one lock held by the process, -1 when none is held.
int& lockSlot() {
  static int fd = -1;
  return fd;
}

// The one monitor backend of the process; while it is null, every monitor call does nothing.
MonitorBackend*& monitorSlot() {
  static MonitorBackend* m = nullptr;
  return m;
}

}  // namespace

// ---- File system ------------------------------------------------------------------
std::string currentDir() {
  char buf[PATH_MAX];
  // A path longer than PATH_MAX makes getcwd fail, and the result is "".
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool setCurrentDir(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

bool fileExists(const std::string& path) {
  struct stat st{};
  return statOf(path, st);
}

bool isDirectory(const std::string& path) {
  struct stat st{};
  return statOf(path, st) && S_ISDIR(st.st_mode);
}

// The mode 0777 is narrowed by the process umask.
bool makeDir(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool canWriteIn(const std::string& folder, std::string& why) {
  if (folder.empty()) {
    why = "no folder";
    return false;
  }
  // Creating a file needs write and search permission on the folder; access checks them for the
  // real user.
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  why = std::strerror(errno);
  return false;
}

long long freeSpace(const std::string& folder) {
  if (hooks().freeSpace) return hooks().freeSpace(folder);
  std::error_code ec;
  const std::filesystem::space_info s = std::filesystem::space(folder, ec);
  // -1 when the size cannot be read; `available` is the space left to an unprivileged user.
  return ec ? -1 : static_cast<long long>(s.available);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  // Equal device and inode numbers mean one file, so hard links and two spellings of one path
  // compare equal.
  return statOf(a, sa) && statOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

long long memorySize() {
  if (hooks().memory) return hooks().memory();
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  // -1 when sysconf cannot tell the page count or page size.
  return pages > 0 && size > 0 ? static_cast<long long>(pages) * size : -1;
}

long long fileSize(const std::string& path) {
  struct stat st{};
  // -1 both for a missing file and for anything that is not a regular file.
  return statOf(path, st) && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

bool deleteMatching(const std::string& pattern) {
  // Only the current folder is searched, and not its subfolders.
  DIR* d = ::opendir(".");
  if (!d) return false;
  // Names are collected first and unlinked only after the listing is closed, so removals never
  // change the folder while it is being read.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (wildcardMatch(pattern, e->d_name) && deletable(e->d_name)) names.emplace_back(e->d_name);
  ::closedir(d);
  bool ok = true;
  // `ok` is combined after the unlink, so every name is tried even after a failure; the result is
  // false if any removal failed.
  for (const std::string& n : names) ok = (::unlink(n.c_str()) == 0) && ok;
  return ok;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    ec) &&
         !ec;
}

Lock lockFile(const std::string& path, std::string& why) {
  int& held = lockSlot();
  // Only one lock is kept: a new call gives up the one before it by closing its descriptor.
  if (held >= 0) ::close(held);
  held = -1;
  // Read-only: locking needs no write access. Not followed through a link,
  // and not handed to the programs that the run starts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return Lock::FAILED;
  }
  int rc = 0;
  // LOCK_NB returns at once when another holder has the lock; only an interrupted call is retried.
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) {
    // The lock lasts as long as this descriptor stays open in the slot.
    held = fd;
    return Lock::HELD;
  }
  // errno is read before close can change it; EWOULDBLOCK means another holder has the lock.
  const bool busy = errno == EWOULDBLOCK;
  why = std::strerror(errno);
  ::close(fd);
  return busy ? Lock::BUSY : Lock::FAILED;
}

// '*' matches any run of characters, including an empty one, and '?' matches exactly one; there is
// no escaping and there are no character classes.
bool wildcardMatch(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The place of the star and the name position it began at are kept for backtracking.
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // After a mismatch, the last star takes one more character. For "a*c" against "abbc", the
      // 'c' fails at positions 1 and 2, then matches at 3.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest; the name matches only when the whole pattern is used up.
  return p == pattern.size();
}

// ---- Clock ------------------------------------------------------------------------
ClockTime now() {
  if (hooks().clock) return hooks().clock();
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  ClockTime t;
  t.day = tm.tm_mday;
  // tm_mon counts from 0 and tm_year from 1900.
  t.month = tm.tm_mon + 1;
  t.year = tm.tm_year + 1900;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays in its minute
  // Nanoseconds over 10^7 give hundredths from 0 to 99, truncated: 456789123 ns gives 45.
  t.hundredth = static_cast<int>(ts.tv_nsec / 10000000L);
  return t;
}

double secondsSinceMidnight() {
  ClockTime t = now();
  // For example, 13:05:07.25 gives 46800 + 300 + 7 + 0.25 = 47107.25.
  return 3600.0 * t.hour + 60.0 * t.minute + t.second + t.hundredth / 100.0;
}

// ---- Sound and programs -------------------------------------------------------------
void playWav(const std::string& path) {
  if (hooks().sound) {
    hooks().sound(path);
    return;
  }
  // aplay is tried before paplay, and the first one found is used; when neither is found, nothing
  // plays and nothing is reported.
  for (const char* player : {"aplay", "paplay"}) {
    std::string exe = findInPath(player);
    if (!exe.empty()) {
      runAndWait({exe, asArgument(path)}, true);
      return;
    }
  }
}

void editFileAndWait(const std::string& path) {
  if (hooks().editor) {
    hooks().editor(path);
    return;
  }
  // Without a terminal on standard input, no editor is started and the call returns at once.
  if (!stdinIsTerminal()) return;
  const char* visual = std::getenv("VISUAL");
  const char* editor = std::getenv("EDITOR");
  // VISUAL wins when it is set and not empty; EDITOR is used otherwise. Words after the first are
  // passed on as options.
  std::vector<std::string> argv = splitWords(visual && *visual ? visual : editor ? editor : "");
  // With neither variable set, no editor is started.
  if (argv.empty()) return;
  argv.push_back(asArgument(path));
  // Not quiet: the editor needs the terminal's streams.
  runAndWait(argv, false);
}

// ---- Status line ----------------------------------------------------------------------
void statusShow(const std::string& text) { term::drawStatus(text); }
void statusEnd() { term::endStatus(); }

// ---- Monitor --------------------------------------------------------------------------
void setMonitor(MonitorBackend* backend) { monitorSlot() = backend; }
MonitorBackend* monitor() { return monitorSlot(); }

void monitorTitle(const std::string& text) {
  // Each forwarder does nothing while no backend is set.
  if (monitor()) monitor()->title(text);
}
void monitorRange(int lo, int hi) {
  if (monitor()) monitor()->range(lo, hi);
}
void monitorPosition(int pos) {
  if (monitor()) monitor()->position(pos);
}
void monitorText(const std::string& text) {
  if (monitor()) monitor()->text(text);
}
void monitorFlush() {
  if (monitor()) monitor()->flush();
}
void monitorClose() {
  if (monitor()) monitor()->close();
}

}  // namespace platform
