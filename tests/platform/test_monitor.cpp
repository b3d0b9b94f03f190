// The monitor backends: the window (under a display only) and the terminal
// status line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/monitor.h"

namespace {

// Counts how often each monitor callback has run.
struct Calls {
  int destroyed = 0, exitPressed = 0;
};

// The lambdas hold c by reference, so c must outlive the monitor. The first callback counts
// destroy calls, the second counts exit presses.
platform::MonitorCallbacks callbacks(Calls& c) {
  return {[&c] { ++c.destroyed; }, [&c] { ++c.exitPressed; }};
}

TEST(TerminalMonitor, CloseCallsTheDestroyCallbackOnce) {
  Calls c;
  auto m = platform::createTerminalMonitor(callbacks(c));
  ASSERT_TRUE(m->show());
  m->title("ITER Monitor: shell");
  m->range(0, 101);
  m->position(10);
  m->text("10 %        12 sec.");
  m->flush();
  EXPECT_FALSE(m->closed());
  m->close();
  // A second close must not call the destroy callback again; the counts below show it ran exactly
  // once.
  m->close();
  m->text("after close");  // a closed monitor ignores every call
  m->flush();
  EXPECT_TRUE(m->closed());
  EXPECT_EQ(c.destroyed, 1);
  EXPECT_EQ(c.exitPressed, 0);
}

TEST(TerminalMonitor, LoopWithoutTerminalClosesAtOnce) {
  Calls c;
  auto m = platform::createTerminalMonitor(callbacks(c));
  m->show();
  // The skip comes after show, so the monitor is shown even when the test is skipped.
  if (isatty(0)) GTEST_SKIP() << "standard input is a terminal";
  m->loop();
  EXPECT_TRUE(m->closed());
  EXPECT_EQ(c.destroyed, 1);
}

TEST(MonitorWindow, OpensUpdatesAndCloses) {
  const char* d = std::getenv("DISPLAY");
  if (d == nullptr || *d == '\0') GTEST_SKIP() << "no display";
  Calls c;
  auto m = platform::createWindowMonitor(callbacks(c));
  // A null monitor means no window backend was built in.
  if (!m) GTEST_SKIP() << "built without the window toolkit";
  ASSERT_TRUE(m->show());
  m->title("ITER Monitor: shell");
  m->range(0, 101);
  for (int step = 10; step <= 100; step += 10) {
    m->position(step);
    m->text(std::to_string(step) + " %        3 sec.");
    m->flush();
  }
  EXPECT_FALSE(m->closed());
  // Closing calls the destroy callback, which is counted just below.
  m->close();
  EXPECT_TRUE(m->closed());
  EXPECT_EQ(c.destroyed, 1);
  m->loop();  // returns at once: the quit message was posted
}

}  // namespace
