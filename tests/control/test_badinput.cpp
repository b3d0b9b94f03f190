// Whole runs on small faulty variants of the hanging-mass model: every
// refusal names the file, the record or the value and ends with a non-zero
// status; accepted oddities (a byte-order mark, an element without area) run.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testrun::Sandbox;

std::string fixture(const std::string& name) {
  return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name);
}

// `text` with its first `from` replaced by `to`.
std::string edit(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

using testcase::PrintTo;

struct Variant {
  const char* name;
  std::vector<std::pair<std::string, std::string>> dat;  // edits of hang.dat
  std::vector<std::pair<std::string, std::string>> inc;  // edits of hang.inc
  int status;           // 0 accepted; 1 any non-zero status
  const char* shows;    // a text of the console or of the Output File
};

class BadInput : public ::testing::TestWithParam<Variant> {};

TEST_P(BadInput, EndsAsItShould) {
  const Variant& v = GetParam();
  std::string dat = fixture("hang.dat"), inc = fixture("hang.inc");
  for (const auto& [from, to] : v.dat) dat = edit(dat, from, to);
  for (const auto& [from, to] : v.inc) inc = edit(inc, from, to);
  Sandbox box;
  const std::string datPath = box.put("hang.dat", dat);
  box.put("hang.inc", inc);
  const testrun::Result r = box.run({datPath, "hang.inc"});
  const std::string seen = r.out + testrun::unCR(box.output("hang"));
  if (v.status == 0)
    EXPECT_EQ(r.status, 0) << r.out;
  else
    EXPECT_GT(r.status, 0) << r.out;
  EXPECT_NE(seen.find(v.shows), std::string::npos) << seen;
}

const std::string BOM = "\xEF\xBB\xBF";
const std::string FIRST_POINT = "1.0                    first load point\n3 0 0.0 -10.0\nEND load point\n";

const Variant VARIANTS[] = {
    {"NodeTwiceAnotherMissing", {{"4 1.0 -2.0", "3 1.0 -2.0"}}, {}, 1,
     "** ERROR: Coordinates, record 4: Node 3 given twice.\n\n** ERROR: Coordinates: Node 4 has no coordinates."},
    {"LengthOverflows", {{"2 2.0 0.0", "2 3e38 0.0"}, {"3 1.0 -1.0", "3 -3e38 -1.0"}}, {}, 1,
     "** ERROR: Element 1: the length from node 2 to node 3 is not a finite number."},
    {"NegativeArea", {{"2 0 0.01 0.5", "2 0 -0.01 0.5"}}, {}, 1, "** ERROR: Element 2: negative area."},
    {"NegativeDensity", {{"2 3 0.0", "2 3 -7.8"}}, {}, 1, "** ERROR: Material type 2: negative mass density."},
    {"ZeroAreaRunsWithAWarning", {{"3 0 0.01 0.0", "3 0 0.0 0.0"}}, {}, 0, " * Warning: elements without area: 3\n"},
    {"ByteOrderMarkBeforeAComment", {{"//", BOM + "//"}}, {}, 0, "\n   Hanging mass\n   ============\n"},
    {"ByteOrderMarkBeforeTheMethod", {}, {{"// NEWMARK, one loading case: a load growing to 10 kN in one second\n", BOM}},
     0, "\n   NEWMARK method\n"},
    {"NegativeEps", {}, {{"0.0001 20", "-0.0001 20"}}, 1, "Invalid Value for EPS:  -1.0000000E-04"},
    {"NegativeTt", {}, {{"0 0.05 1.0 0", "0 0.05 -1.0 0"}}, 1, "Invalid Value for TT:"},
    {"StepsBeyondTheRecordNumbers", {}, {{"0 0.05 1.0 0", "0 1e-30 1e29 0"}}, 1,
     " * The loading case has 1.000e+59 steps: its work-file records would pass the largest record number"},
    {"LoadPointBeforeThePrevious", {}, {{FIRST_POINT, "0.1\n3 0 0 -1\nEND\n0.3\n3 0 0 -3\nEND\n0.2\n3 0 0 -2\nEND\n"}}, 1,
     "Error in Loadings: the point at TP = 0.2 is not after the previous point at TP = 0.3\n"},
    {"LoadPointAtThePrevious", {}, {{FIRST_POINT, "0.1\n3 0 0 -1\nEND\n0.1\n3 0 0 -3\nEND\n"}}, 1,
     "Error in Loadings: the point at TP = 0.1 is not after the previous point at TP = 0.1\n"},
    {"AccelerogramPointBeforeThePrevious", {},
     {{"0 0.05 1.0 0", "-1 0.05 1.0 0"},
      {"END initial conditions\n", "END initial conditions\n1.0\n0 0\n"},
      {FIRST_POINT, "0.1 0 -1\n0.3 0 -3\n0.02 0 -2\n1.0 0 -1\n"}},
     1, "Error in Loadings: the point at TP = 0.2E-01 is not after the previous point at TP = 0.3\n"},
};
INSTANTIATE_TEST_SUITE_P(Runs, BadInput, ::testing::ValuesIn(VARIANTS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Start-up refusals: each case lays out its files in the sandbox and returns
// the arguments; `kept` is a file (relative to the start directory or
// absolute) that must hold what the case put there after the run.
struct StartCase {
  const char* name;
  std::function<std::vector<std::string>(const Sandbox&)> layout;
  const char* says;  // a text of the console
  std::function<std::string(const Sandbox&)> kept;
};

class StartRefusal : public ::testing::TestWithParam<StartCase> {};

const std::string KEPT = "the user's own file\n";

TEST_P(StartRefusal, NamesTheFaultAndKeepsTheFiles) {
  const StartCase& c = GetParam();
  Sandbox box;
  const std::vector<std::string> args = c.layout(box);
  const std::string kept = c.kept ? c.kept(box) : "";
  const testrun::Result r = box.run(args);
  EXPECT_GT(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  if (c.kept) {
    EXPECT_EQ(box.read(kept), KEPT);
  }
}

std::vector<std::string> hang(const Sandbox& box, const std::string& dat, const std::string& inc) {
  return {box.put(dat, fixture("hang.dat")), box.put(inc, fixture("hang.inc"))};
}

const StartCase START_CASES[] = {
    {"NamePartDotDot", [](const Sandbox& box) { return hang(box, "hang.dat", "...inc"); },
     " * The Loading File's name \"..\" cannot name a working directory: ",
     [](const Sandbox& box) { return box.put(box.root() + "/a/keep.unf", KEPT); }},
    {"OutputFileWouldBeTheGeometryFile", [](const Sandbox& box) { return hang(box, "g.rez", "g.inc"); },
     " * The Output File would overwrite the Geometry File: ",
     [](const Sandbox& box) { return box.put("g.rez", KEPT); }},
    {"GeometryPathBeyondTheField",
     [](const Sandbox& box) {
       return hang(box, std::string(100, 'x') + "/" + std::string(100, 'y') + "/" + std::string(60, 'z') + ".dat",
                   "hang.inc");
     },
     "The Geometry File's path is longer than 260 characters: ", nullptr},
    {"WorkingDirectoryBeyondTheField",
     [](const Sandbox& box) {
       const std::size_t n = 260 - box.startDir().size() - 1 - 4;  // the longest Loading File path that fits
       return hang(box, "hang.dat", std::string(n, 'w') + ".inc");
     },
     "The working directory is longer than 248 characters: ", nullptr},
    {"FolderForTheGeometryFile",
     [](const Sandbox& box) {
       std::vector<std::string> args = hang(box, "hang.dat", "hang.inc");
       box.put("d.dat/inside", "");
       args[0] = box.startDir() + "/d.dat";
       return args;
     },
     " * A folder, not a file: ", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Runs, StartRefusal, ::testing::ValuesIn(START_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A dot in a folder's name is no extension: the Output File of a Loading File
// without one is "rez" in the working directory, and a file named like the
// folder's first part is left alone.
TEST(OutputName, DotInAFolderNameIsNoExtension) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("b.c/run", fixture("hang.inc"));
  box.put("b.rez", KEPT);
  const testrun::Result r = box.run({dat, box.startDir() + "/b.c/run"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(box.read("b.rez"), KEPT);
  EXPECT_NE(box.read(box.workDir("run") + "/rez").find("NEWMARK method"), std::string::npos);
}

}  // namespace
