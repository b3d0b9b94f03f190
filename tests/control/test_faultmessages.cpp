// Messages that point at the fault: a record that does not read names the
// file, its line and the value; a folder, a read-only work file and a
// working directory that cannot be written are named as such; an unknown
// option is named. And the final prompt of a run whose output goes to a
// file reaches standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/casename.h"
#include "tests/control/runner.h"

namespace {

using testrun::count;

using testcase::PrintTo;
using testrun::Sandbox;

std::string fixture(const std::string& name) { return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name); }

// Edits of hang.dat, and the line that the console and standard error show
// ("<dat>" the Geometry File's path); line 4 of hang.dat is the restraint
// record "1 2 1 1", lines 21 to 24 the element groups and their "END".
struct RecordCase {
  const char* name;
  std::pair<std::string, std::string> edit;
  int status;
  std::string line;
};

class RecordFault : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordFault, NamesFileLineAndValue) {
  const RecordCase& c = GetParam();
  std::string dat = fixture("hang.dat");
  const std::size_t at = dat.find(c.edit.first);
  if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + c.edit.first);
  dat.replace(at, c.edit.first.size(), c.edit.second);
  Sandbox box;
  const std::string datPath = box.put("hang.dat", dat);
  box.put("hang.inc", fixture("hang.inc"));
  const testrun::Result r = box.run({datPath, "hang.inc"});
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  std::string line = c.line;
  line.replace(line.find("<dat>"), 5, datPath);
  EXPECT_EQ(count(r.out, line + "\n"), 1u) << line << "\n--- out:\n" << r.out;
  EXPECT_EQ(count(r.err, line + "\n"), 1u) << line << "\n--- err:\n" << r.err;
}

const RecordCase RECORDS[] = {
    // A record of numbers that does not read ends its list: a note names it
    // before the run stops on what follows.
    {"RestraintCodeWrittenAsAReal", {"1 2 1 1 ", "1 2 1.0 1 "}, 1,
     "<dat>:4: \"1.0\" is not an integer: the list ends here, without this record"},
    {"AreaThatIsNoNumber", {"2 0 0.01 0.5", "2 0 0.001x 0.5"}, 2,
     "<dat>:22: \"0.001x\" is not a number: the list ends here, without this record"},
    // The groups end at line 22, so the materials meet "END groups", which
    // ends the run.
    {"RecordWithoutExitNamesItsLine", {"2 0 0.01 0.5", "2 0 0.001x 0.5"}, 2, "<dat>:24: \"END\" is not a number"},
};
INSTANTIATE_TEST_SUITE_P(Runs, RecordFault, ::testing::ValuesIn(RECORDS),
                         [](const auto& info) { return std::string(info.param.name); });

// The run does not ask for a key unseen: with standard output in a file the
// final prompt reaches standard error too.
TEST(Batch, FinalPromptReachesStandardError) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", fixture("hang.inc"));
  const testrun::Result r = box.run({dat, "hang.inc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.err, "\nPress any key\n"), 1u) << r.err;
  EXPECT_EQ(count(r.out, "\nPress any key\n"), 1u) << r.out;
}

TEST(Usage, UnknownOptionIsNamed) {
  Sandbox box;
  const testrun::Result r = box.run({"-x", "hang.inc"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("velkor: unknown option \"-x\" (and no file of that name)\nusage: velkor ", 0), 0u) << r.err;
}

TEST(Files, FolderGivenAsAFileSaysSoOnStandardError) {
  Sandbox box;
  box.put("d.dat/inside", "");
  box.put("hang.inc", fixture("hang.inc"));
  const testrun::Result r = box.run({box.startDir() + "/d.dat", "hang.inc"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(count(r.err, " * A folder, not a file: " + box.startDir() + "/d.dat\n"), 1u) << r.err;
}

// A work file that the deletion of the work files leaves (a read-only one)
// is named with its folder.
TEST(Files, ReadOnlyWorkFileIsNamedWithItsFolder) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", fixture("hang.inc"));
  const std::string u01 = box.put(box.workDir("hang") + "/u01.unf", "");
  std::filesystem::permissions(u01, std::filesystem::perms::owner_read);
  const testrun::Result r = box.run({dat, "hang.inc"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("cannot open \"" + u01 + "\": the file already exists and is read-only\n"), std::string::npos)
      << r.err;
}

// A working directory that its user cannot write ends the run before any
// work file is touched, naming the folder.
TEST(Files, WorkingDirectoryThatCannotBeWrittenIsNamed) {
  Sandbox box;
  box.asNobody = true;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", fixture("hang.inc"));
  const std::string kept = box.put(box.workDir("hang") + "/u01.unf", "kept");
  namespace fs = std::filesystem;
  for (const std::string& d : {box.root(), box.root() + "/a", box.root() + "/a/b", box.startDir(), box.workRoot()})
    fs::permissions(d, fs::perms::all);
  fs::permissions(box.workDir("hang"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const testrun::Result r = box.run({dat, "hang.inc"});
  fs::permissions(box.workDir("hang"), fs::perms::owner_all);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(count(r.err, " * The working directory cannot be written: " + box.workDir("hang") + "/ (Permission denied)\n"),
            1u)
      << r.err;
  EXPECT_EQ(box.read(kept), "kept");
}

}  // namespace
