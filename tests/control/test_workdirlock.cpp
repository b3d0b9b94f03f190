// Two runs in one working directory: the first holds it for its whole run;
// one that finds it held ends with status 1 before it touches a file, and
// the work files of the other stay whole.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/control/runner.h"

namespace {

using testrun::Sandbox;

std::string fixture(const std::string& name) {
  return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name);
}

const std::string BUSY = " * Another run is using the working directory: ";

// The hanging mass over 2000 steps of 0.05 s, without reports.
std::string longHang() {
  std::string inc = fixture("hang.inc");
  const std::string control = "0 0.05 1.0 0 0.0 2 0.15";
  inc.replace(inc.find(control), control.size(), "0 0.05 100.0 0 0.0 -1 0.15");
  return inc + "100.0\n3 0 0.0 -10.0\nEND load point\n";
}

// "el.unf" of a whole run: steps 0 to 2000, 3 elements, records of
// NGL + 7 = 9 four-byte values.
constexpr std::size_t WHOLE_EL = 2001 * 3 * 9 * 4;

TEST(WorkDirLock, HeldLockEndsTheRunBeforeItTouchesAFile) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", fixture("hang.inc"));
  const std::string work = box.workDir("hang");
  box.put(work + "/u01.unf", "kept");
  const int fd = ::open((work + "/.velkor.lock").c_str(), O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const testrun::Result busy = box.run({dat, "hang.inc"});
  EXPECT_EQ(busy.status, 1) << busy.out;
  EXPECT_NE(busy.out.find(BUSY + work + "/\n"), std::string::npos) << busy.out;
  EXPECT_TRUE(box.read(work + "/u01.unf") == "kept");
  EXPECT_FALSE(box.exists("hang.rez"));
  EXPECT_FALSE(box.exists("work_dir.dat"));
  // Released, the lock file left behind blocks nothing.
  ::close(fd);
  const testrun::Result free = box.run({dat, "hang.inc"});
  EXPECT_EQ(free.status, 0) << free.out;
  EXPECT_TRUE(box.read(work + "/u01.unf") != "kept");
}

// Two Loading Files of one name, one in a folder beside the other, started
// together and again: each pair shares the working directory. A refused
// run leaves no Output File; the other one's work files are whole.
TEST(WorkDirLock, TwoRunsStartedTogether) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  const std::string incs[] = {box.put("hang.inc", longHang()), box.put("beside/hang.inc", longHang())};
  const std::string rezs[] = {"hang.rez", "beside/hang.rez"};
  int refused = 0;
  for (int pair = 0; pair < 5; ++pair) {
    const Sandbox::Started started[] = {box.start({dat, incs[0]}, std::nullopt, "0"),
                                        box.start({dat, incs[1]}, std::nullopt, "1")};
    const testrun::Result r[] = {box.wait(started[0]), box.wait(started[1])};
    int whole = 0;
    for (int k = 0; k < 2; ++k) {
      if (r[k].status == 0) {
        ++whole;
        EXPECT_NE(testrun::unCR(box.read(rezs[k])).find("* STOP PROGRAM EXECUTION *"), std::string::npos);
      } else {
        ++refused;
        EXPECT_EQ(r[k].status, 1) << r[k].out;
        EXPECT_NE(r[k].out.find(BUSY + box.workDir("hang") + "/"), std::string::npos) << r[k].out;
        EXPECT_FALSE(box.exists(rezs[k]));
      }
      std::filesystem::remove(box.startDir() + "/" + rezs[k]);
    }
    EXPECT_GE(whole, 1);
    EXPECT_EQ(box.workFile("hang", "el.unf").size(), WHOLE_EL);
  }
  EXPECT_GT(refused, 0);  // the runs met at least once
}

}  // namespace
