/*
 * Tests the platform layer: console questions and lines through replaceable hooks, the file
 * chooser, wildcard matching and deletion, file system wrappers, command-line arguments, the
 * clock, monitor forwarding, the external editor, stop signals during terminal waits, and the
 * block allocator. The Platform fixture swaps the console hooks for a captured vector and a
 * scripted queue, and works in a fresh current folder. Tests that change hooks undo them with
 * resetHooks. Terminal cases get a pseudo-terminal put on standard input by StdinAs, and the
 * stop-signal cases run each wait in a forked child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/memory.h"
#include "platform/platform.h"
#include "tests/casename.h"

namespace fs = std::filesystem;

namespace {

using testcase::PrintTo;

// Reads the whole file as text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the file, or overwrites it, with the given text.
void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

// Console output captured, console input scripted (end of input after the
// last line), the current directory a fresh folder restored afterwards.
class Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("velkor_platform_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    platform::hooks().consoleOut = [this](const std::string& l) { out_.push_back(l); };
    // Returning false once the queue is empty is how scripted input signals end of input.
    platform::hooks().consoleIn = [this](std::string& l) {
      if (in_.empty()) return false;
      l = in_.front();
      in_.pop_front();
      return true;
    };
  }
  void TearDown() override {
    platform::resetHooks();
    fs::current_path(start_);
    fs::remove_all(dir_);
  }
  // Adds a newline after every captured line, the last included, so expected strings end in "\n".
  std::string output() const {
    std::string s;
    for (const std::string& l : out_) s += l + "\n";
    return s;
  }

  fs::path start_, dir_;
  std::vector<std::string> out_;
  std::deque<std::string> in_;
  static inline int counter_ = 0;
};

// Replaces standard input by another descriptor for the life of the object.
class StdinAs {
 public:
  // dup keeps a copy of the original standard input, and dup2 points descriptor 0 at fd. The
  // caller may close fd at once, because descriptor 0 still refers to it.
  explicit StdinAs(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
  // Puts the saved descriptor back on standard input and closes the copy.
  ~StdinAs() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

struct BoxCase {
  const char* name;
  std::vector<std::string> typed;
  platform::Answer answer;
  int questions;          // how often the question was put
  bool romanian = false;  // the run's language
};

class MessageBoxAnswers : public Platform, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxAnswers, TakesTheTypedAnswer) {
  const BoxCase& c = GetParam();
  in_.assign(c.typed.begin(), c.typed.end());
  // The language is reset right after the call, so it does not carry into other tests.
  platform::setRomanian(c.romanian);
  platform::Answer a = platform::messageBox("line one\nline two", "VEK Message",
                                            platform::Buttons::YESNO, true, true);
  platform::setRomanian(false);
  EXPECT_EQ(a, c.answer);
  std::string out = output();
  EXPECT_NE(out.find("VEK Message\nline one\nline two\n"), std::string::npos) << out;
  const std::string prompt = c.romanian ? "[D]a / [N]u (Enter = Da): " : "[Y]es / [N]o (Enter = Yes): ";
  int asked = 0;
  // Counts the prompt lines to learn how many times the question was put.
  for (const std::string& l : out_) asked += l == prompt;
  EXPECT_EQ(asked, c.questions) << out;
}

// Answers are trimmed and their case ignored. An empty line or end of input takes the default,
// Yes. Romanian runs accept d, da and nu as well as the English answers, while English runs put
// the question again after "da". In "repeat", "maybe" and "nope" each cause the question to be
// asked again: 3 prompts.
INSTANTIATE_TEST_SUITE_P(
    Platform, MessageBoxAnswers,
    ::testing::Values(BoxCase{"y", {"y"}, platform::Answer::YES, 1},
                      BoxCase{"YES", {"YES"}, platform::Answer::YES, 1},
                      BoxCase{"no", {" no "}, platform::Answer::NO, 1},
                      BoxCase{"N", {"N"}, platform::Answer::NO, 1},
                      BoxCase{"empty", {""}, platform::Answer::YES, 1},
                      BoxCase{"eof", {}, platform::Answer::YES, 1},
                      BoxCase{"repeat", {"maybe", "nope", "n"}, platform::Answer::NO, 3},
                      BoxCase{"RomanianD", {"d"}, platform::Answer::YES, 1, true},
                      BoxCase{"RomanianDa", {" DA "}, platform::Answer::YES, 1, true},
                      BoxCase{"RomanianNu", {"nu"}, platform::Answer::NO, 1, true},
                      BoxCase{"RomanianTakesEnglishNo", {"no"}, platform::Answer::NO, 1, true},
                      BoxCase{"RomanianTakesEnglishY", {"y"}, platform::Answer::YES, 1, true},
                      BoxCase{"RomanianEmpty", {""}, platform::Answer::YES, 1, true},
                      BoxCase{"EnglishRefusesDa", {"da", "n"}, platform::Answer::NO, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers that no one typed at a terminal: the default is said on the line
// after the question; a typed answer is not.
TEST_F(Platform, DefaultAnswerIsNoted) {
  // The first call reads the empty line, and the second finds end of input; both note the default.
  // The typed "n" adds no note. The Romanian call again finds end of input and notes the default
  // in Romanian.
  in_ = {""};
  platform::messageBox("Continue ?", "Q", platform::Buttons::YESNO);
  platform::messageBox("Continue ?", "Q", platform::Buttons::YESNO);
  in_ = {"n"};
  platform::messageBox("Continue ?", "Q", platform::Buttons::YESNO);
  platform::setRomanian(true);
  platform::messageBox("Continuati ?", "Q", platform::Buttons::YESNO);
  platform::setRomanian(false);
  const std::string asked = "Q\nContinue ?\n[Y]es / [N]o (Enter = Yes): \n";
  EXPECT_EQ(output(), asked + "(no answer: YES assumed)\n" + asked + "(no answer: YES assumed)\n" + asked +
                          "Q\nContinuati ?\n[D]a / [N]u (Enter = Da): \n(fara raspuns: DA presupus)\n");
}

// A box with the stop icon and a console error line reach standard error
// as well; a plain console line does not.
TEST_F(Platform, ErrorsAreCopiedToStandardError) {
  std::vector<std::string> err;
  platform::hooks().errorOut = [&](const std::string& l) { err.push_back(l); };
  // The icon flag prefixes the title with "[!] ", and the title and message lines are copied to
  // errorOut.
  platform::messageBox("Invalid Mass Model !", "VEK Message", platform::Buttons::OK, true);
  platform::consoleError(" * Geometry File: STOP");
  platform::consoleWrite("  * Output File: a.rez");
  EXPECT_EQ(output(), "[!] VEK Message\nInvalid Mass Model !\n * Geometry File: STOP\n  * Output File: a.rez\n");
  EXPECT_EQ(err, (std::vector<std::string>{"[!] VEK Message", "Invalid Mass Model !", " * Geometry File: STOP"}));
}

TEST_F(Platform, OkBoxPrintsAndReadsNothing) {
  in_ = {"left alone"};
  EXPECT_EQ(platform::messageBox("Not opened: a.dat", "VEK Error Message", platform::Buttons::OK),
            platform::Answer::OK);
  EXPECT_EQ(output(), "VEK Error Message\nNot opened: a.dat\n");
  // An OK box reads no input, so the scripted line is still queued.
  EXPECT_EQ(in_.size(), 1u);
}

TEST_F(Platform, ConsoleCreateWritesItsFirstLines) {
  platform::consoleCreate();
  ASSERT_EQ(out_.size(), 2u);
  EXPECT_EQ(out_[0], "This is the console for VEK Output ");
  EXPECT_EQ(out_[1], "");
}

TEST_F(Platform, KeyTestDoesNotConsume) {
  in_ = {"typed"};
  // Asking twice still finds the line, so checking for a key does not consume it.
  EXPECT_TRUE(platform::consoleKeyPending());
  EXPECT_TRUE(platform::consoleKeyPending());
  std::string line;
  ASSERT_TRUE(platform::consoleReadLine(line));
  EXPECT_EQ(line, "typed");
  EXPECT_FALSE(platform::consoleKeyPending());
  EXPECT_FALSE(platform::consoleReadLine(line));
}

TEST_F(Platform, StdinLinesWithoutHook) {
  // Without an input hook, lines come from the real standard input, here a pipe.
  platform::hooks().consoleIn = nullptr;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string data = "abc\r\n\nlast";
  ASSERT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fds[1]);
  StdinAs in(fds[0]);
  ::close(fds[0]);
  EXPECT_TRUE(platform::consoleKeyPending());
  std::string line;
  ASSERT_TRUE(platform::consoleReadLine(line));
  // The "\r\n" ending is removed whole, the empty line is kept, and the final line is returned
  // without a newline.
  EXPECT_EQ(line, "abc");
  ASSERT_TRUE(platform::consoleReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(platform::consoleReadLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(platform::consoleReadLine(line));
  // Standard input is a pipe, not a terminal, so the wait returns at once.
  platform::consoleWaitKey();  // not a terminal: returns at once
}

TEST_F(Platform, ChooserCancelsOnEmptyLineAndEndOfInput) {
  std::string path = "kept";
  in_ = {"   "};
  // A blank line cancels.
  EXPECT_FALSE(platform::chooseFile("", {{"Data files (*.dat)", "*.dat"}}, 1, "dat", "Select",
                                    path));
  // The queue is now empty, so end of input cancels too. After both cancels, path is left as it
  // was.
  EXPECT_FALSE(platform::chooseFile("", {}, 1, "dat", "Select", path));
  EXPECT_EQ(path, "kept");
}

TEST_F(Platform, ChooserTakesRelativePathFromInitialFolder) {
  fs::create_directories(dir_ / "data" / "sub");
  touch(dir_ / "data" / "sub" / "a.dat");
  // Relative names are taken from the initial folder. "missing.dat" is reported as not found, and
  // "sub" names a folder and is not accepted as a file. "sub/a" then gets the default extension.
  in_ = {"missing.dat", "sub", "sub/a"};  // unknown, a folder, then the default extension
  std::string path;
  ASSERT_TRUE(platform::chooseFile((dir_ / "data").string(), {{"Data files (*.dat)", "*.dat"}},
                                   1, "dat", "Select Input File \".dat\"", path));
  EXPECT_EQ(path, (dir_ / "data" / "sub" / "a.dat").string());
  // The chooser also makes the chosen file's folder current.
  EXPECT_EQ(fs::current_path(), dir_ / "data" / "sub");
  std::string out = output();
  EXPECT_NE(out.find("Select Input File \".dat\""), std::string::npos);
  EXPECT_NE(out.find("Data files (*.dat)"), std::string::npos);
  EXPECT_NE(out.find(dir_.string() + "/data"), std::string::npos);
  EXPECT_NE(out.find("File not found: missing.dat"), std::string::npos);
}

TEST_F(Platform, ChooserWithoutFolderUsesCurrentDirectory) {
  fs::create_directories(dir_ / "x");
  touch(dir_ / "x" / "b.inc");
  // With no initial folder, the name is resolved from the current directory, and the ".." is gone
  // from the returned path.
  in_ = {"x/../x/b.inc"};
  std::string path;
  ASSERT_TRUE(platform::chooseFile("", {}, 1, "inc", "Select Loading File", path));
  EXPECT_EQ(path, (dir_ / "x" / "b.inc").string());
  EXPECT_EQ(fs::current_path(), dir_ / "x");
}

TEST_F(Platform, DeleteMatchingLeavesFoldersHiddenAndReadOnlyFiles) {
  touch("u01.unf");
  touch("el.unf");
  touch(".h.unf");
  touch("ro.unf");
  ::chmod("ro.unf", 0444);
  touch("keep.dat");
  fs::create_directory("dir.unf");
  // Only the plain, visible, writable files u01.unf and el.unf go; the hidden file, the read-only
  // file and the folder stay.
  EXPECT_TRUE(platform::deleteMatching("*.unf"));
  EXPECT_FALSE(fs::exists("u01.unf"));
  EXPECT_FALSE(fs::exists("el.unf"));
  EXPECT_TRUE(fs::exists(".h.unf"));
  EXPECT_TRUE(fs::exists("ro.unf"));
  EXPECT_TRUE(fs::exists("keep.dat"));
  EXPECT_TRUE(fs::is_directory("dir.unf"));
  // A pattern that matches nothing still counts as success.
  EXPECT_TRUE(platform::deleteMatching("comvek.dat"));  // nothing to delete
}

TEST(PlatformWildcard, Matches) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*.unf", "u01.unf", true},     {"*.unf", "u01.unf.bak", false},
               {"*.unf", ".unf", true},        {"u?.unf", "u2.unf", true},
               {"u?.unf", "u01.unf", false},   {"comvek.dat", "comvek.dat", true},
               {"comvek.dat", "Comvek.dat", false}, {"*", "", true},
               {"a*b*c", "aXbYbZc", true},     {"a*b*c", "aXbYbZ", false},
               {"", "a", false}};
  // '*' matches any run of characters, even an empty one, and '?' exactly one. Matching is case
  // sensitive, and an empty pattern does not match "a".
  for (const auto& c : cases)
    EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Platform, FileSystemCalls) {
  touch("from.txt", "new");
  touch("to.txt", "old contents");
  // copyFile replaces an existing target. It fails when the source is absent, and makeDir fails
  // when the folder exists or its parent is missing.
  EXPECT_TRUE(platform::copyFile("from.txt", "to.txt"));
  EXPECT_EQ(slurp("to.txt"), "new");
  EXPECT_FALSE(platform::copyFile("absent.txt", "to2.txt"));
  EXPECT_TRUE(platform::makeDir("Case1"));
  EXPECT_FALSE(platform::makeDir("Case1"));
  EXPECT_FALSE(platform::makeDir("no/parent"));
  EXPECT_TRUE(platform::fileExists("Case1"));
  EXPECT_TRUE(platform::isDirectory("Case1"));
  EXPECT_TRUE(platform::fileExists("from.txt"));
  EXPECT_FALSE(platform::isDirectory("from.txt"));
  EXPECT_FALSE(platform::fileExists(""));
  EXPECT_TRUE(platform::setCurrentDir("Case1"));
  EXPECT_EQ(platform::currentDir(), (dir_ / "Case1").string());
  EXPECT_FALSE(platform::setCurrentDir("nowhere"));
}

TEST(PlatformArgs, CommandLine) {
  char p[] = "velkor", a[] = "a.dat", b[] = "b.inc";
  char* argv[] = {p, a, b, nullptr};
  platform::setArgs(3, argv);
  // The program name is not counted, and positions 0 or past the count give an empty string.
  EXPECT_EQ(platform::argCount(), 2);
  EXPECT_EQ(platform::arg(1), "a.dat");
  EXPECT_EQ(platform::arg(2), "b.inc");
  EXPECT_EQ(platform::arg(3), "");
  EXPECT_EQ(platform::arg(0), "");
  platform::setArgs(1, argv);
  EXPECT_EQ(platform::argCount(), 0);
}

TEST(PlatformClock, HookAndRealClock) {
  platform::hooks().clock = [] {
    platform::ClockTime t;
    t.hour = 23, t.minute = 59, t.second = 50, t.hundredth = 25;
    return t;
  };
  // 23*3600 + 59*60 + 50 = 86390 seconds, plus 25 hundredths.
  EXPECT_DOUBLE_EQ(platform::secondsSinceMidnight(), 86390.25);
  platform::resetHooks();
  platform::ClockTime t = platform::now();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hundredth >= 0 && t.hundredth <= 99);
}

// Records each call as text, so the test can compare the whole sequence at once.
struct FakeMonitor : platform::MonitorBackend {
  std::vector<std::string> calls;
  void title(const std::string& t) override { calls.push_back("title " + t); }
  void range(int lo, int hi) override { calls.push_back("range " + std::to_string(lo) + " " + std::to_string(hi)); }
  void position(int p) override { calls.push_back("pos " + std::to_string(p)); }
  void text(const std::string& t) override { calls.push_back("text " + t); }
  void flush() override { calls.push_back("flush"); }
  void close() override { calls.push_back("close"); }
};

TEST(PlatformMonitor, ForwardsOnlyWithBackend) {
  // With no backend set, this call reaches nothing.
  platform::monitorTitle("nothing happens");
  FakeMonitor m;
  platform::setMonitor(&m);
  platform::monitorTitle("ITER Monitor: shell");
  platform::monitorRange(0, 100);
  platform::monitorPosition(10);
  platform::monitorText("10 %");
  platform::monitorFlush();
  platform::monitorClose();
  platform::setMonitor(nullptr);
  // After setMonitor(nullptr) this close is dropped, so the list holds a single "close".
  platform::monitorClose();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"title ITER Monitor: shell", "range 0 100", "pos 10",
                                               "text 10 %", "flush", "close"}));
}

// A fake editor that records its arguments, run on a terminal and on a pipe.
class Editor : public Platform {
 protected:
  void SetUp() override {
    Platform::SetUp();
    script_ = dir_ / "fake-editor.sh";
    // The script writes its arguments to the file "ran", and owner_all makes it executable.
    std::ofstream(script_) << "#!/bin/sh\necho \"$@\" > \"" << (dir_ / "ran").string() << "\"\n";
    fs::permissions(script_, fs::perms::owner_all);
    // Saves VISUAL and EDITOR, absent or not, so that TearDown can restore them exactly.
    for (const char* v : {"VISUAL", "EDITOR"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::unsetenv("VISUAL");
    ::setenv("EDITOR", (script_.string() + " -w").c_str(), 1);
  }
  // Restores or removes each variable before the base class leaves and deletes the folder.
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    Platform::TearDown();
  }
  fs::path script_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(Editor, NotRunWhenStdinIsNotATerminal) {
  int null = ::open("/dev/null", O_RDONLY);
  // /dev/null is not a terminal, so the editor must not be started.
  StdinAs in(null);
  ::close(null);
  platform::editFileAndWait("out.rez");
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(Editor, RunOnTheFileFromATerminalWithoutShell) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  // The pty slave on standard input makes it a terminal, so the editor is run.
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    StdinAs in(slave);
    platform::editFileAndWait("my file; rm -rf x.rez");
  }
  ::close(slave);
  ::close(master);
  // The extra word "-w" in EDITOR is passed as its own argument. The file name reaches the script
  // whole, with its ';' not taken as a command separator.
  EXPECT_EQ(slurp(dir_ / "ran"), "-w my file; rm -rf x.rez\n");
}

// A stop signal that comes just before a wait for the terminal ends the
// wait instead of being waited past. Each wait runs in a child process (the
// noted signal stays with the process): the signal first, then the wait.
TEST(StopSignal, NotedJustBeforeAWaitForTheTerminalEndsIt) {
  const std::function<void()> waits[] = {
      [] { platform::consoleWaitKey(); },
      [] {
        std::string line;
        platform::consoleReadLine(line);
      },
  };
  for (const auto& wait : waits) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pty";
    // Each wait runs in its own child because the noted signal stays with the process that caught
    // it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
      // Exit codes tell the cases apart: 3 for a failed setup, 2 for the wrong signal, 1 when the
      // wait returned normally, 0 for success. If the alarm ends the child, it does not exit
      // normally and the check fails.
      if (slave < 0 || ::dup2(slave, STDIN_FILENO) < 0) ::_exit(3);
      ::alarm(10);  // a wait past the signal ends here
      platform::catchStops();
      std::raise(SIGINT);
      try {
        wait();
      } catch (const platform::Stopped& stop) {
        ::_exit(stop.signal == SIGINT ? 0 : 2);
      }
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    // Only a normal exit with status 0 shows that the wait ended on SIGINT.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

TEST_F(Platform, SoundAndEditorGoThroughHooks) {
  std::vector<std::string> calls;
  // With these hooks set, neither a sound player nor an editor is started; the calls are only
  // recorded.
  platform::hooks().sound = [&](const std::string& p) { calls.push_back("play " + p); };
  platform::hooks().editor = [&](const std::string& p) { calls.push_back("edit " + p); };
  platform::playWav("Wav/IterDone.wav");
  platform::editFileAndWait("b.rez");
  EXPECT_EQ(calls, (std::vector<std::string>{"play Wav/IterDone.wav", "edit b.rez"}));
}

// Arrays of a block or more come block-aligned from their own mapping,
// smaller ones from the free store; both hold what is written, and a copy
// of a large one is large too. A mapping is zeros to its last block's end.
TEST(LargeArrays, BlocksFromTheThresholdOn) {
  using Alloc = platform::LargeAllocator<float>;
  // The number of floats in one block.
  const std::size_t block = platform::BLOCK_BYTES / sizeof(float);
  const auto aligned = [](const float* p) {
    return reinterpret_cast<std::uintptr_t>(p) % platform::BLOCK_BYTES == 0;
  };
  // One element, one short of a block, exactly a block, one more, and several blocks plus a
  // remainder.
  for (const std::size_t n : {std::size_t{1}, block - 1, block, block + 1, 5 * block + 7}) {
    SCOPED_TRACE(n);
    std::vector<float, Alloc> v(n, 0.0f);
    EXPECT_TRUE(n < block || aligned(v.data()));
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i % 1000);
    // The copy goes through the same allocator, so a large copy must also be block-aligned.
    const std::vector<float, Alloc> w = v;
    EXPECT_TRUE(w == v);
    EXPECT_TRUE(n < block || aligned(w.data()));
  }
  // Five bytes short of three blocks is asked for, and the mapping still covers the whole third
  // block.
  auto* p = static_cast<unsigned char*>(platform::mapBlocks(3 * platform::BLOCK_BYTES - 5));
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3 * platform::BLOCK_BYTES - 1], 0);  // the last block is whole
  // The same byte count is passed as to mapBlocks.
  platform::freeBlocks(p, 3 * platform::BLOCK_BYTES - 5);
}

}  // namespace
