// The calls a run makes on the monitor: title, range, a position every ten
// steps, the percentage texts, and the close at the end of the case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "control/driver.h"
#include "platform/monitor.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"
#include "tests/control/runner.h"

namespace {

// Records each monitor call as one text in call order, so a test can compare the whole sequence as
// strings.
struct Recorder : platform::MonitorBackend {
  std::vector<std::string> calls;
  void title(const std::string& t) override { calls.push_back("title " + t); }
  void range(int lo, int hi) override {
    calls.push_back("range " + std::to_string(lo) + " " + std::to_string(hi));
  }
  void position(int p) override { calls.push_back("position " + std::to_string(p)); }
  void text(const std::string& t) override { calls.push_back("text " + t); }
  void flush() override { calls.push_back("flush"); }
  void close() override { calls.push_back("close"); }
};

// Runs the whole sequence in this process from the sandbox's start folder on
// the tripod model, with `monitor` as the monitor; the Loading File is
// "tripod.inc" of the sandbox.
void runInProcess(testrun::Sandbox& box, platform::MonitorBackend* monitor) {
  const std::string dat = box.copy(VELKOR_TEST_DATA "/run/tripod.dat");
  // The current folder is saved here and restored at the end, because changing it affects the
  // whole test process.
  const std::string here = platform::currentDir();
  ASSERT_TRUE(platform::setCurrentDir(box.startDir()));
  std::string arg0 = "velkor", arg1 = dat, arg2 = "tripod.inc";
  // argv points into the buffers of arg0, arg1 and arg2, so those strings must live until the run
  // ends. The array ends with a null pointer, as C argument lists do.
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  platform::setArgs(3, argv);
  // Console output is dropped, and console input reports that nothing was read.
  platform::hooks().consoleOut = [](const std::string&) {};
  platform::hooks().consoleIn = [](std::string&) { return false; };
  platform::setMonitor(monitor);
  // A ProgramEnd counts as a test failure instead of leaving the function, so the reset steps
  // below still run.
  try {
    control::DRIVER();
  } catch (const fileio::ProgramEnd& e) {
    ADD_FAILURE() << "run ended with status " << e.status;
  }
  // The monitor is detached before the units, model, hooks and folder are reset, so a later
  // in-process run does not start from this run's state.
  platform::setMonitor(nullptr);
  fileio::resetUnits();
  model::resetModel();
  platform::resetHooks();
  platform::setCurrentDir(here);
}

// The monitor calls of a run of `steps` steps of 0.01 s.
std::vector<std::string> runWithMonitor(int steps) {
  testrun::Sandbox box;
  std::string inc = testrun::slurp(VELKOR_TEST_DATA "/run/tripod.inc");
  const std::string line = "1 0.05 0.5 0 0.0 2 0.1";
  // For 100 steps the replaced line reads "1 0.01 1.000000 0 0.0 -1 0.1", and for 33 steps it
  // reads "1 0.01 0.330000 ...". If the line is missing, find yields npos and replace throws.
  inc.replace(inc.find(line), line.size(), "1 0.01 " + std::to_string(steps / 100.0) + " 0 0.0 -1 0.1");
  box.put("tripod.inc", inc);
  Recorder rec;
  runInProcess(box, &rec);
  return rec.calls;
}

// The monitor calls with the digits of every remaining-time text masked:
// "text 30 %        12 sec" reads "text 30 %        # sec".
std::string maskSeconds(std::string s) {
  const std::string gap = " %        ";
  // The search resumes one past each hit, so it keeps going after a number has been cut down to
  // "#".
  for (std::size_t at = s.find(gap); at != std::string::npos; at = s.find(gap, at + 1)) {
    const std::size_t from = at + gap.size();
    std::size_t to = from;
    while (to < s.size() && s[to] >= '0' && s[to] <= '9') ++to;
    // A match needs at least one digit followed by " sec". Any other text after the gap is left as
    // it is.
    if (to > from && s.compare(to, 4, " sec") == 0) s.replace(from, to - from, "#");
  }
  return s;
}

// Puts each call on its own line, so the sequence can be compared or printed as one text.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

TEST(MonitorRun, HundredStepsShowEveryTenPercent) {
  const auto calls = runWithMonitor(100);
  ASSERT_GE(calls.size(), 3u) << join(calls);
  EXPECT_EQ(calls.front(), "title ITER Monitor: tripod");
  // The range runs from 0 to the step count plus one, so 100 steps give 101.
  EXPECT_EQ(calls[1], "range 0 101");
  EXPECT_EQ(calls.back(), "close");
  std::vector<std::string> pcts;
  int positions = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind("position ", 0) == 0) {
      ++positions;
      // The n-th position is 10*n: one position every ten steps, each followed by a flush.
      EXPECT_EQ(calls[i], "position " + std::to_string(10 * positions));
      EXPECT_EQ(calls[i + 1], "flush");
    }
    if (calls[i].rfind("text ", 0) == 0) {
      pcts.push_back(calls[i]);
      EXPECT_EQ(calls[i + 1], "flush");
    }
  }
  EXPECT_EQ(positions, 10);
  ASSERT_EQ(pcts.size(), 10u) << join(calls);
  for (int k = 1; k <= 10; ++k) {
    // With 100 steps, every tenth step is a new multiple of ten percent, so the texts read 10 % to
    // 100 %.
    EXPECT_EQ(maskSeconds(pcts[k - 1]), "text " + std::to_string(10 * k) + " %        # sec");
  }
}

TEST(MonitorRun, ThirtyThreeStepsShowOnlyThirtyPercent) {
  const auto calls = runWithMonitor(33);
  const std::string all = join(calls);
  EXPECT_EQ(calls.front(), "title ITER Monitor: tripod");
  // 33 steps give a range up to 34.
  EXPECT_EQ(calls[1], "range 0 34");
  // Steps 10, 20 and 30 give 30 %, 61 % and 91 %: only the first is a new
  // multiple of ten.
  EXPECT_TRUE(maskSeconds(all).ends_with("position 10\nflush\ntext 30 %        # sec\nflush\n"
                                         "position 20\nflush\nposition 30\nflush\nclose\n"))
      << all;
  // The close must come exactly once, at the end of the case.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 1);
  int texts = 0;
  for (const auto& c : calls) texts += c.rfind("text ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(texts, 1) << all;
}

}  // namespace

namespace {

TEST(MonitorWindow, RunShowsTheWindowAndClosesItAtTheEndOfTheCase) {
  const char* d = std::getenv("DISPLAY");
  // Without a display, or when createWindowMonitor returns no window, the test is skipped rather
  // than failed.
  if (d == nullptr || *d == '\0') GTEST_SKIP() << "no display";
  int destroyed = 0;
  // The first callback counts how many times the window is destroyed. The check below expects
  // exactly one.
  auto window = platform::createWindowMonitor({[&destroyed] { ++destroyed; }, nullptr});
  if (!window) GTEST_SKIP() << "built without the window toolkit";
  ASSERT_TRUE(window->show());
  EXPECT_FALSE(window->closed());

  testrun::Sandbox box;
  // Only tripod.inc is copied here, because runInProcess copies tripod.dat itself. The case runs
  // unchanged.
  box.copy(VELKOR_TEST_DATA "/run/tripod.inc");
  runInProcess(box, window.get());

  EXPECT_TRUE(window->closed());
  EXPECT_EQ(destroyed, 1);
  EXPECT_NE(box.output("tripod").find("* STOP PROGRAM EXECUTION *"), std::string::npos);
}

TEST(MonitorWindow, ProgramRunsToTheEndWithItsWindow) {
  const char* d = std::getenv("DISPLAY");
  if (d == nullptr || *d == '\0') GTEST_SKIP() << "no display";
  testrun::Sandbox box;
  // keepDisplay is set so that the program started here can open its window on the display.
  box.keepDisplay = true;
  const std::string dat = box.copy(VELKOR_TEST_DATA "/run/tripod.dat");
  box.copy(VELKOR_TEST_DATA "/run/tripod.inc");
  const testrun::Result r = box.run({dat, "tripod.inc"}, std::nullopt, 60);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string rez = box.output("tripod");
  EXPECT_NE(rez.find("* STOP PROGRAM EXECUTION *"), std::string::npos) << rez;
}

}  // namespace
