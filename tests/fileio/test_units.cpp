// Connections of units to files: opening, closing, default files, text lines
// with their line ends, open "$" records, and the two ends of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileio/fileio.h"
#include "tests/fileio/workdir.h"
#include "tests/casename.h"

using fileio::Access;
using fileio::Format;
using fileio::Status;

namespace {

using testcase::PrintTo;

// line writes one record through the (A) format, so file lines pass through formatted output.
// lines(from, to) builds the expected bytes for line from through line to, each ended by CR LF.
class Units : public WorkDir {
 protected:
  static void line(int unit, const std::string& text) {
    // Static, so the format text is parsed only once.
    static const Format F("(A)");
    fileio::writef(unit, F, {text});
  }
  static std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
};

TEST_F(Units, TextLinesEndInCrLf) {
  fileio::open(2, "out.txt", Status::NEW);
  line(2, " first");
  line(2, "");
  fileio::close(2);
  EXPECT_EQ(slurp("out.txt"), " first\r\n\r\n");
}

// On an existing file, UNKNOWN keeps the contents until the first write. After that the file holds
// only what is written, so 3 new lines replace the 100 old ones. With no write, the next test
// shows the file left as it was.
TEST_F(Units, UnknownOnAnExistingFileKeepsOnlyWhatIsWritten) {
  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += "old " + std::to_string(i) + "\r\n";
  spit("old.txt", hundred);
  fileio::open(2, "old.txt", Status::UNKNOWN);
  for (int i = 1; i <= 3; ++i) line(2, "line " + std::to_string(i));
  fileio::close(2);
  EXPECT_EQ(slurp("old.txt"), lines(1, 3));
}

TEST_F(Units, UnknownWithoutWritesLeavesTheFile) {
  spit("keep.txt", lines(1, 2));
  fileio::open(2, "keep.txt", Status::UNKNOWN);
  fileio::close(2);
  EXPECT_EQ(slurp("keep.txt"), lines(1, 2));
}

TEST_F(Units, AppendWritesAfterTheLastRecord) {
  spit("log.txt", lines(1, 2));
  fileio::open(2, "log.txt", Status::UNKNOWN, Access::APPEND);
  line(2, "line 3");
  fileio::close(2);
  EXPECT_EQ(slurp("log.txt"), lines(1, 3));
}

TEST_F(Units, WriteAfterReadsCutsTheFileThere) {
  spit("mixed.txt", lines(1, 4));
  fileio::open(2, "mixed.txt", Status::OLD);
  fileio::FText<10> t;
  fileio::readLine(2, t);
  line(2, "line 2");
  fileio::close(2);
  EXPECT_EQ(slurp("mixed.txt"), lines(1, 2));
}

// A byte-order mark is dropped from the first line only: a later line keeps
// its bytes, and a file without one reads as it stands.
TEST_F(Units, ByteOrderMarkBeforeTheFirstLineIsDropped) {
  spit("bom.txt", "\xEF\xBB\xBF// comment\r\n\xEF\xBB\xBFtitle\r\n");
  fileio::open(1, "bom.txt", fileio::Status::OLD);
  fileio::FText<12> a, b;
  fileio::readLine(1, a);
  fileio::readLine(1, b);
  EXPECT_EQ(a.trim(), "// comment");
  EXPECT_EQ(b.trim(), "\xEF\xBB\xBFtitle");
  fileio::close(1);
}

// Writing to an unconnected unit connects it to fort.<unit>, and the five old lines are replaced
// by the one written.
TEST_F(Units, DefaultFileForAnUnconnectedUnit) {
  spit("fort.15", lines(1, 5));
  line(15, "line 1");
  EXPECT_TRUE(fileio::connected(15));
  EXPECT_EQ(fileio::fileOf(15), "fort.15");
  fileio::closeAll();
  EXPECT_EQ(slurp("fort.15"), lines(1, 1));
}

TEST_F(Units, ReopenOnTheSameFileKeepsTheConnection) {
  fileio::open(2, "same.txt", Status::NEW);
  line(2, "line 1");
  // The name differs by ./ and a trailing blank but names the same file, so the connection stays
  // as it is.
  fileio::open(2, "./same.txt ", Status::NEW);  // not created again, not cut
  line(2, "line 2");
  fileio::open(2, "other.txt", Status::NEW);  // closes same.txt first
  EXPECT_EQ(slurp("same.txt"), lines(1, 2));
  EXPECT_EQ(fileio::fileOf(2), "other.txt");
  fileio::close(2);
  fileio::close(2);  // nothing to close
  EXPECT_FALSE(fileio::connected(2));
}

TEST_F(Units, DollarRecordContinuesOnTheNextWrite) {
  static const Format OPEN("(A,$)");
  static const Format REST("(A)");
  // The same writes run on a file unit and on the console: (A,$) leaves the record open, the next
  // write adds to it, and closeAll ends a record still open.
  for (int unit : {2, fileio::CON}) {
    // In the console pass the file is reopened UNKNOWN with no writes, so the first pass's
    // contents stay.
    fileio::open(2, "dollar.txt", Status::UNKNOWN);
    fileio::writef(unit, OPEN, {"ab"});
    fileio::writef(unit, OPEN, {"cd"});
    fileio::writef(unit, REST, {"ef"});
    fileio::writef(unit, OPEN, {"gh"});  // ended by the close
    fileio::closeAll();
  }
  EXPECT_EQ(slurp("dollar.txt"), "abcdef\r\ngh\r\n");
  EXPECT_EQ(console, (std::vector<std::string>{"abcdef", "gh"}));
}

TEST_F(Units, FreeFormatWriteEndsAnOpenRecord) {
  static const Format OPEN("(A,$)");
  fileio::writef(2, OPEN, {"ab"});
  // The free-format write first ends the open ab record, then writes its own record with a leading
  // blank.
  fileio::write(2, {"cd"});
  fileio::close(2);
  EXPECT_EQ(slurp("fort.2"), "ab\r\n cd\r\n");
}

struct OpenFailure {
  const char* name;
  // Whether file.dat is created before the open.
  bool present;
  Status status;
  Access access;
  // Record length passed to open; 0 with DIRECT access is one of the failing cases.
  int recl;
};

class FailedOpen : public Units, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(FailedOpen, ReturnsWithAnExitAndEndsTheRunWithout) {
  const OpenFailure& c = GetParam();
  if (c.present) spit("file.dat", "x\r\n");
  // With the last argument true, the failed open returns false and leaves unit 3 unconnected.
  EXPECT_FALSE(fileio::open(3, "file.dat", c.status, c.access, fileio::Form::DEFAULT, c.recl, true));
  EXPECT_FALSE(fileio::connected(3));
  // A second unit, open at the failure, shows that ending the run closes the other units and keeps
  // their written lines.
  fileio::open(4, "kept.txt", Status::NEW);
  line(4, "line 1");
  try {
    fileio::open(3, "file.dat", c.status, c.access, fileio::Form::DEFAULT, c.recl);
    ADD_FAILURE() << "the open did not end the run";
  } catch (const fileio::ProgramEnd& end) {
    EXPECT_NE(end.status, 0);
  }
  EXPECT_FALSE(fileio::connected(4));
  EXPECT_EQ(slurp("kept.txt"), lines(1, 1));  // closed as Close does
  ASSERT_FALSE(console.empty());
  EXPECT_NE(console.back().find("unit 3"), std::string::npos) << console.back();
  EXPECT_NE(console.back().find("file.dat"), std::string::npos) << console.back();
}

// OLD needs the file, NEW needs it absent, and DIRECT access needs a record length.
const OpenFailure OPEN_FAILURES[] = {
    {"OldMissing", false, Status::OLD, Access::SEQUENTIAL, 0},
    {"NewExisting", true, Status::NEW, Access::SEQUENTIAL, 0},
    {"DirectWithoutLength", false, Status::NEW, Access::DIRECT, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, FailedOpen, ::testing::ValuesIn(OPEN_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Units, FolderCannotBeOpened) {
  std::filesystem::create_directory("sub");
  // A folder fails to open even with UNKNOWN, and exists reports false for it; the name given to
  // exists may carry trailing blanks.
  EXPECT_FALSE(fileio::open(3, "sub", Status::UNKNOWN, Access::SEQUENTIAL, fileio::Form::DEFAULT, 0, true));
  EXPECT_FALSE(fileio::exists("sub"));
  EXPECT_FALSE(fileio::exists("none.txt"));
  spit("some.txt", "");
  EXPECT_TRUE(fileio::exists("some.txt  "));
}

// stop writes its message as one console line and closes every unit, so the open $ record gets its
// line end. It then throws ProgramEnd with the given status.
TEST_F(Units, StopWritesTheMessageAndClosesEveryUnit) {
  fileio::open(2, "out.txt", Status::NEW);
  static const Format OPEN("(A,$)");
  fileio::writef(2, OPEN, {"open"});
  try {
    fileio::stop(" * STOP: no loading case", 3);
    ADD_FAILURE();
  } catch (const fileio::ProgramEnd& end) {
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_EQ(console, (std::vector<std::string>{" * STOP: no loading case"}));
  EXPECT_FALSE(fileio::connected(2));
  EXPECT_EQ(slurp("out.txt"), "open\r\n");
}

TEST_F(Units, StopWithoutMessageWritesNothing) {
  EXPECT_THROW(fileio::stop(""), fileio::ProgramEnd);
  EXPECT_TRUE(console.empty());
}

// fail throws ProgramEnd with status 2 after writing one console line that names the message, the
// unit and its file, and the unit ends up closed.
TEST_F(Units, FailNamesWhatTheUnitAndTheFile) {
  fileio::open(7, "p.unf", Status::NEW, Access::DIRECT, fileio::Form::DEFAULT, 24);
  try {
    fileio::fail("something went wrong", 7);
    ADD_FAILURE();
  } catch (const fileio::ProgramEnd& end) {
    EXPECT_EQ(end.status, 2);
  }
  ASSERT_EQ(console.size(), 1u);
  for (const char* part : {"something went wrong", "unit 7", "p.unf"})
    EXPECT_NE(console[0].find(part), std::string::npos) << console[0];
  EXPECT_FALSE(fileio::connected(7));
}

// flushAll puts the line on disk while unit 2 is still connected, so slurp already sees it.
TEST_F(Units, FlushPutsBufferedTextOnDisk) {
  fileio::open(2, "out.txt", Status::NEW);
  line(2, "line 1");
  fileio::flushAll();
  EXPECT_EQ(slurp("out.txt"), lines(1, 1));
}

}  // namespace
