// The pool's contract: every part once, one caller at a time, the guard
// waiting on every way out, a throwing part ending the program, idle workers
// that wake for the next job; the signal its parts wait on; and the CPUs the
// process may use.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/pool.h"
#include "platform/processor.h"

namespace {

using platform::Pool;

struct Shape {
  std::string name;
  int threads, begin, end;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class PoolJob : public testing::TestWithParam<Shape> {};

// Each part once, on a slot below threads(), and never two parts on one slot
// at a time (the slot indexes per-thread scratch).
TEST_P(PoolJob, RunsEveryPartOnceOnASlotOfItsOwn) {
  const Shape& s = GetParam();
  Pool pool(s.threads);
  ASSERT_EQ(pool.threads(), s.threads);
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(s.end + 1));
  std::vector<std::atomic<bool>> busy(static_cast<std::size_t>(s.threads));
  std::atomic<bool> shared{false}, badSlot{false};
  const auto part = [&](int p, int slot) {
    if (slot < 0 || slot >= s.threads) {
      badSlot = true;
      return;
    }
    if (busy[static_cast<std::size_t>(slot)].exchange(true)) shared = true;
    runs[static_cast<std::size_t>(p)].fetch_add(1);
    std::this_thread::yield();
    busy[static_cast<std::size_t>(slot)] = false;
  };
  for (int round = 0; round < 3; ++round) {
    Pool::Job job(pool, s.begin, s.end, part);
  }
  EXPECT_FALSE(badSlot);
  EXPECT_FALSE(shared);
  for (int p = 0; p <= s.end; ++p)
    EXPECT_EQ(runs[static_cast<std::size_t>(p)].load(), p >= s.begin && p < s.end ? 3 : 0) << "part " << p;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PoolJob,
                         testing::Values(Shape{"OneThread", 1, 0, 10}, Shape{"MorePartsThanThreads", 4, 0, 1000},
                                         Shape{"FewerPartsThanThreads", 8, 0, 3}, Shape{"NoParts", 4, 5, 5},
                                         Shape{"PartsFromAnOffset", 3, 17, 40}, Shape{"OnePart", 2, 9, 10}),
                         [](const testing::TestParamInfo<Shape>& p) { return p.param.name; });

TEST(PoolJob, OneThreadRunsThePartsOnTheCallerInOrder) {
  Pool pool(1);
  std::vector<int> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  const auto part = [&](int p, int slot) {
    order.push_back(p);
    elsewhere = elsewhere || slot != 0 || std::this_thread::get_id() != caller;
  };
  Pool::Job job(pool, 3, 8, part);
  EXPECT_TRUE(order.empty());  // nothing runs before wait()
  job.wait();
  EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_FALSE(elsewhere);
}

// Short jobs close together: a part of one job taken in the next, or run
// twice, or a job that returned before its last part, changes the sums.
TEST(PoolJob, ManyJobsBackToBackEachSeeTheirOwnParts) {
  Pool pool(4);
  std::vector<int> out(7);
  long long wrong = 0;
  for (int j = 0; j < 20000; ++j) {
    const int parts = 1 + j % 7;
    const auto part = [&out, j](int p, int) { out[static_cast<std::size_t>(p)] += j; };
    std::fill(out.begin(), out.end(), 0);
    {
      Pool::Job job(pool, 0, parts, part);
    }
    for (int p = 0; p < parts; ++p) wrong += out[static_cast<std::size_t>(p)] != j;
  }
  EXPECT_EQ(wrong, 0);
}

// The caller's own work between the start and the wait throws: the guard
// still waits for every part before the exception leaves it.
TEST(PoolJob, TheGuardWaitsForTheJobWhenTheCallerThrows) {
  Pool pool(3);
  std::atomic<int> ran{0};
  const auto part = [&](int, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ran.fetch_add(1);
  };
  int seen = -1;
  try {
    Pool::Job job(pool, 0, 12, part);
    throw std::runtime_error("the caller's own work failed");
  } catch (const std::runtime_error&) {
    seen = ran.load();
  }
  EXPECT_EQ(seen, 12);
}

TEST(PoolJobDeathTest, APartThatThrowsEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto part = [](int p, int) {
    if (p == 5) throw std::runtime_error("a part failed");
  };
  EXPECT_DEATH(
      {
        Pool pool(2);
        Pool::Job job(pool, 0, 8, part);
      },
      "");
}

// Two callers on one pool: each holds it from the start of its job to the
// end of its wait, alone.
TEST(PoolJob, CallersTakeTurns) {
  Pool pool(3);
  std::atomic<int> holder{-1};
  std::atomic<int> overlaps{0}, parts{0};
  const auto caller = [&](int me) {
    const auto part = [&](int, int) { parts.fetch_add(1); };
    for (int j = 0; j < 2000; ++j) {
      Pool::Job job(pool, 0, 5, part);
      if (holder.exchange(me) != -1) overlaps.fetch_add(1);
      std::this_thread::yield();
      if (holder.exchange(-1) != me) overlaps.fetch_add(1);
      job.wait();
    }
  };
  std::thread other(caller, 1);
  caller(0);
  other.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(parts.load(), 2 * 2000 * 5);
}

// Workers that went to sleep wake for a later job.
TEST(PoolJob, SleepingWorkersWakeForTheNextJob) {
  Pool pool(4);
  std::vector<std::atomic<int>> bySlot(4);
  const auto part = [&](int, int slot) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bySlot[static_cast<std::size_t>(slot)].fetch_add(1);
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // beyond the spin
  Pool::Job job(pool, 0, 400, part);
  job.wait();
  int workers = 0;
  for (int s = 1; s < 4; ++s) workers += bySlot[static_cast<std::size_t>(s)].load() > 0;
  EXPECT_GE(workers, 1);
}

// A part that waits on a signal sees every event posted after it read the
// count, whether it still spins or already sleeps: a chain of handovers
// between two threads, some quick and some beyond the spin, ends.
TEST(PoolJobSignal, EveryPostReachesTheWaiterSpinningOrAsleep) {
  platform::Signal signal;
  std::atomic<int> turn{0};  // even: the first thread's, odd: the second's
  constexpr int TURNS = 40;
  const auto take = [&](int mine) {
    for (int t = mine; t < TURNS; t += 2) {
      for (std::uint32_t seen = signal.seen(); turn.load() != t; seen = signal.seen())
        if (turn.load() != t) signal.wait(seen);
      if (t % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // beyond the spin
      turn.store(t + 1);
      signal.post();
    }
  };
  std::thread other(take, 1);
  take(0);
  other.join();
  EXPECT_EQ(turn.load(), TURNS);
}

// A wait for a count already gone by returns at once.
TEST(PoolJobSignal, AWaitForAnEarlierCountReturns) {
  platform::Signal signal;
  const std::uint32_t seen = signal.seen();
  signal.post();
  signal.wait(seen);
  EXPECT_NE(signal.seen(), seen);
}

struct Limit {
  std::string name, cpuMax;
  int cpus;
};

void PrintTo(const Limit& l, std::ostream* os) { *os << l.name; }

class CpuLimit : public testing::TestWithParam<Limit> {};

TEST_P(CpuLimit, IsTheQuotaOverThePeriodRoundedUp) {
  EXPECT_EQ(platform::cpusOfLimit(GetParam().cpuMax), GetParam().cpus);
}

INSTANTIATE_TEST_SUITE_P(
    CgroupQuota, CpuLimit,
    testing::Values(Limit{"NoLimit", "max 100000\n", 0}, Limit{"TwoCpus", "200000 100000\n", 2},
                    Limit{"PartOfACpuRoundsUp", "150000 100000", 2}, Limit{"LessThanOneCpu", "20000 100000", 1},
                    Limit{"NoQuotaOfTheFirstVersion", "-1 100000", 0}, Limit{"Empty", "", 0},
                    Limit{"NotNumbers", "lots of cpus", 0}, Limit{"ZeroPeriod", "100000 0", 0}),
    [](const testing::TestParamInfo<Limit>& p) { return p.param.name; });

// The process pinned to one CPU counts one.
TEST(UsableCpus, FollowTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_GE(platform::usableCpus(), 1);
  EXPECT_LE(platform::usableCpus(), CPU_COUNT(&saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = platform::usableCpus();
  sched_setaffinity(0, sizeof saved, &saved);
  EXPECT_EQ(pinned, 1);
}

}  // namespace
