// Inputs that are not plain files: a device or a file without line ends is
// refused at its first line beyond the limit, naming the file and the line;
// a pipe is read to its end, which it reaches only when the program never
// holds it open for writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/casename.h"
#include "tests/control/runner.h"

namespace {

using testcase::PrintTo;
using testrun::Sandbox;

constexpr int TIMEOUT = 60;  // a run that hangs is killed and fails

std::string fixture(const std::string& name) {
  return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name);
}

// The hanging-mass Loading File with a remark that makes the line of the
// number of loading cases (line 4) `length` characters long, before `end`.
std::string longFourthLine(std::size_t length, const std::string& end) {
  std::string inc = fixture("hang.inc");
  const std::string line = "1                      loading cases\n";
  return inc.replace(inc.find(line), line.size(), "1 " + std::string(length - 2, 'x') + end);
}

struct LineCase {
  const char* name;
  // Lays out the files; returns the arguments.
  std::function<std::vector<std::string>(const Sandbox&)> layout;
  const char* says;  // a text of the console; "" for a run that ends 0
};

class LineLimit : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineLimit, LongLinesAreRefusedNamingFileAndLine) {
  const LineCase& c = GetParam();
  Sandbox box;
  const testrun::Result r = box.run(c.layout(box), std::nullopt, TIMEOUT);
  const std::string says = c.says;
  if (says.empty()) {
    EXPECT_EQ(r.status, 0) << r.out;
    return;
  }
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
}

// The Geometry File given, the hanging-mass Loading File by its full path
// (a bare name would be taken from the Geometry File's folder).
std::vector<std::string> withGeometry(const Sandbox& box, const std::string& dat) {
  return {dat, box.put("hang.inc", fixture("hang.inc"))};
}

std::vector<std::string> withLoading(const Sandbox& box, const std::string& inc) {
  return {box.put("hang.dat", fixture("hang.dat")), inc};
}

const LineCase LINE_CASES[] = {
    {"GeometryIsDevZero", [](const Sandbox& box) { return withGeometry(box, "/dev/zero"); },
     "/dev/zero:1: the line is longer than 65536 characters"},
    {"GeometryLinksToDevZero",
     [](const Sandbox& box) {
       std::filesystem::create_symlink("/dev/zero", box.startDir() + "/zero.dat");
       return withGeometry(box, box.startDir() + "/zero.dat");
     },
     "/a/b/run/zero.dat:1: the line is longer than 65536 characters"},
    {"LoadingIsDevZero", [](const Sandbox& box) { return withLoading(box, "/dev/zero"); },
     "/dev/zero:1: the line is longer than 65536 characters"},
    {"LineBeyondTheLimit",
     [](const Sandbox& box) { return withLoading(box, box.put("hang.inc", longFourthLine(65537, "\n"))); },
     "/a/b/run/hang.inc:4: the line is longer than 65536 characters"},
    {"LineAtTheLimitWithCarriageReturn",
     [](const Sandbox& box) { return withLoading(box, box.put("hang.inc", longFourthLine(65536, "\r\n"))); }, ""},
};
INSTANTIATE_TEST_SUITE_P(Runs, LineLimit, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes `text` into the FIFO `path` once a reader has opened it, as a
// shell's process substitution does, then closes it; gives up when `done`.
void feed(const std::string& path, const std::string& text, const std::atomic<bool>& done) {
  int fd = -1;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && !done)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (fd < 0) return;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

struct PipeCase {
  const char* name;
  const char* piped;  // the input file given as a FIFO
};

class PipedInput : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipedInput, IsReadToItsEnd) {
  const PipeCase& c = GetParam();
  Sandbox box;
  const std::string dat = box.startDir() + "/hang.dat", inc = box.startDir() + "/hang.inc";
  const std::string piped = box.startDir() + "/" + c.piped;
  for (const std::string& f : {dat, inc})
    if (f != piped) box.put(f, fixture(std::filesystem::path(f).filename().string()));
  ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread writer(feed, piped, fixture(c.piped), std::cref(done));
  const testrun::Result r = box.run({dat, inc}, std::nullopt, TIMEOUT);
  done = true;
  writer.join();
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string rez = testrun::unCR(box.output("hang"));
  EXPECT_NE(rez.find("   Hanging mass\n"), std::string::npos) << rez;
  EXPECT_NE(rez.find("* STOP PROGRAM EXECUTION *"), std::string::npos) << rez;
}

const PipeCase PIPE_CASES[] = {{"GeometryFile", "hang.dat"}, {"LoadingFile", "hang.inc"}};
INSTANTIATE_TEST_SUITE_P(Runs, PipedInput, ::testing::ValuesIn(PIPE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
