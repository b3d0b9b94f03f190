// The arithmetic mode of the factorisations and the caller's mode given to
// another thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fpmode.h"

namespace {

// x times one, in the mode of the calling thread (both through memory, so
// that the compiler does not take the product itself).
float timesOne(float x) {
  volatile float v = x, one = 1.0f;
  return v * one;
}

// A thread that flushes subnormals keeps them while it has the caller's
// mode, and flushes them again after.
TEST(ArithmeticMode, GivesAThreadTheCallersModeWhileItLives) {
#if defined(__x86_64__) || defined(__i386__)
  if (!platform::flushSubnormals()) GTEST_SKIP() << "VELKOR_KEEP_SUBNORMALS is set";
  const float tiny = 1.0E-39f;
  ASSERT_EQ(timesOne(tiny), tiny);  // the caller keeps subnormals
  const unsigned mode = platform::arithmeticMode();
  float given = -1.0f, flushed = -1.0f, after = -1.0f;
  std::thread t([&] {
    const platform::SubnormalsFlushed flush;
    flushed = timesOne(tiny);
    {
      const platform::ArithmeticMode caller(mode);
      given = timesOne(tiny);
    }
    after = timesOne(tiny);
  });
  t.join();
  EXPECT_EQ(given, tiny);
  EXPECT_EQ(flushed, 0.0f);
  EXPECT_EQ(after, 0.0f);
#else
  GTEST_SKIP() << "no arithmetic mode to give";
#endif
}

}  // namespace
