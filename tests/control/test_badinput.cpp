// Whole runs on small faulty variants of the hanging-mass model: every
// refusal names the file, the record or the value and ends with a non-zero
// status; accepted oddities (a byte-order mark, an element without area) run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/control/runner.h"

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
    {"FactorisationFailure", {}, {{"3 0 1.0 0.0 0.0", "3 0 1e-30 0.0 0.0"}}, 1, "STOP L*LT DECOMPOSITION"},
};
INSTANTIATE_TEST_SUITE_P(Runs, BadInput, ::testing::ValuesIn(VARIANTS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
