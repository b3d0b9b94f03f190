// Whole runs that the command line decides: the Loading File looked for where
// it will be opened, files that are not there and choosers cancelled before a
// file was chosen, the usage; and the questions and messages of a run whose
// standard output goes to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testrun::count;

using testcase::PrintTo;

using testrun::Sandbox;

const std::string GEOMETRY = std::string(VELKOR_TEST_DATA) + "/geometry/";
const std::string USAGE = "usage: velkor GEOMETRY.dat LOADING.inc [ignored] [R]\n";

struct LineCase {
  const char* name;
  std::vector<std::string> args;  // "<start>" stands for the start folder
  const char* typed;              // standard input
  int status;                     // -1: any non-zero status
  bool onStderr;                  // where `text` is looked for
  std::string text;               // "<start>" as above
  bool runs;                      // the working folder and the Output File are made
};

std::string withStart(std::string s, const Sandbox& box) {
  for (std::size_t p; (p = s.find("<start>")) != std::string::npos;) s.replace(p, 7, box.startDir());
  return s;
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, RunsOrEndsAsTheArgumentsSay) {
  const LineCase& c = GetParam();
  Sandbox box;
  // The model lies in sub/; the start folder holds nothing of its own.
  box.copy(GEOMETRY + "row_elem.dat", "sub/row.dat");
  box.copy(GEOMETRY + "row.inc", "sub/row.inc");
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(withStart(a, box));
  const testrun::Result r = box.run(args, withStart(c.typed, box));
  if (c.status < 0) {
    EXPECT_NE(r.status, 0) << r.out << r.err;
  } else {
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
  }
  const std::string text = withStart(c.text, box);
  EXPECT_EQ(count(c.onStderr ? r.err : r.out, text), 1u) << text << "\n--- out:\n" << r.out << "--- err:\n" << r.err;
  EXPECT_EQ(box.exists(box.workRoot()), c.runs);
  EXPECT_EQ(box.list("").size() + box.list("sub").size(), c.runs ? 5u : 3u)  // sub + 2 files (+ .rez, work_dir.dat)
      << "files made in the start folder";
}

const LineCase LINES[] = {
    {"BareLoadingNameFromTheGeometryFolder", {"sub/row.dat", "row.inc"}, "", 0, false,
     "\n  * Loading File: <start>/sub/row.inc\n", true},
    {"MissingGeometryFileIsNamed", {"sub/none.dat", "row.inc"}, "", -1, true,
     " * Geometry File not found: <start>/sub/none.dat; none was chosen.\n", false},
    {"MissingLoadingFileIsNamed", {"sub/row.dat", "none.inc", "", "R"}, "\n", -1, true,
     " * Loading File not found: <start>/sub/none.inc; none was chosen.\n", false},
    {"CancelledChoosersWithoutArguments", {}, "\n", -1, true, " * No Geometry File was chosen.\n", false},
    {"ChosenGeometryFileThenCancelledLoadingFile", {}, "<start>/sub/row.dat\n", -1, true,
     " * No Loading File was chosen.\n", false},
    {"LongHelp", {"--help"}, "", 0, false, USAGE, false},
    {"ShortHelpAfterTheFiles", {"sub/row.dat", "sub/row.inc", "-h"}, "", 0, false, USAGE, false},
    {"MistypedOption", {"-x", "sub/row.inc"}, "", 2, true, USAGE, false},
    {"OptionInPlaceOfTheLoadingFile", {"sub/row.dat", "--verbose"}, "", 2, true, USAGE, false},
};
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(LINES),
                         [](const auto& info) { return std::string(info.param.name); });

// With standard output in a file, the question reaches standard error too;
// answered by no one, the console says what was assumed, and the log keeps
// the question with its answer.
TEST(Questions, DefaultAnswerIsNotedAndTheQuestionReachesStandardError) {
  Sandbox box;
  const std::string dat = box.copy(GEOMETRY + "mobile.dat", "row.dat");
  box.copy(GEOMETRY + "row.inc");
  const testrun::Result r = box.run({dat, "row.inc"});
  const std::string asked = "Would You Like to Continue ?\n[Y]es / [N]o (Enter = Yes): \n(no answer: YES assumed)\n";
  EXPECT_EQ(count(r.out, asked), 1u) << r.out;
  EXPECT_EQ(count(r.err, asked), 1u) << r.err;
  EXPECT_NE(r.out.find("  * Loading File:"), std::string::npos);
}

// In Romanian the question shows and reads its own letters.
TEST(Questions, RomanianLetters) {
  Sandbox box;
  const std::string dat = box.copy(GEOMETRY + "mobile.dat", "row.dat");
  box.copy(GEOMETRY + "row.inc");
  const testrun::Result no = box.run({dat, "row.inc", "", "R"}, "nu\n");
  EXPECT_NE(no.status, 0);
  EXPECT_NE(no.out.find("Vreti sa continuati ?\n[D]a / [N]u (Enter = Da): \n"), std::string::npos) << no.out;
  EXPECT_EQ(no.out.find("Fisierul de incarcari"), std::string::npos);
  const testrun::Result yes = box.run({dat, "row.inc", "", "R"}, "d\n");
  EXPECT_NE(yes.out.find("  * Fisierul de incarcari:"), std::string::npos) << yes.out;
  const testrun::Result none = box.run({dat, "row.inc", "", "R"});
  EXPECT_NE(none.out.find("[D]a / [N]u (Enter = Da): \n(fara raspuns: DA presupus)\n"), std::string::npos);
}

}  // namespace
