// Whole runs of the program on small models, from a nested start directory:
// the Output File, the end of the run, the per-case folders, the sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

namespace fs = std::filesystem;
using testrun::Sandbox;
using testrun::unCR;

std::string data(const std::string& name) { return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The clock lines (banners and execution time) with their digits masked, the
// sandbox folder named <root>.
std::string masked(std::string text, const Sandbox& box) {
  for (std::size_t p; (p = text.find(box.root())) != std::string::npos;) text.replace(p, box.root().size(), "<root>");
  std::string out;
  for (std::string& l : lines(text)) {
    if (l.find("Date: ") != std::string::npos || l.find("Data: ") != std::string::npos ||
        l.find("Execution Time:") != std::string::npos || l.find("Timp de executie:") != std::string::npos)
      for (char& c : l)
        if (c >= '0' && c <= '9') c = '#';
    out += l + "\n";
  }
  return out;
}

// Compared with the reviewed Output File; VELKOR_REGEN_GOLDEN=1 rewrites it.
void expectGolden(const std::string& actual, const std::string& name) {
  const std::string path = std::string(VELKOR_TEST_DATA) + "/run/" + name;
  if (std::getenv("VELKOR_REGEN_GOLDEN") != nullptr) testrun::spit(path, actual);
  EXPECT_EQ(actual, testrun::slurp(path));
}

// The hanging-mass Loading File with `n` copies of its loading case, whose
// printing option and history time are `print`.
std::string hangInc(int n, const std::string& print = "2 0.15") {
  const std::string text = data("hang.inc");
  const std::string count = "1                      loading cases\n";
  const std::size_t at = text.find(count);
  std::string head = text.substr(0, at) + std::to_string(n) + "\n";
  std::string block = text.substr(at + count.size());
  block.replace(block.find("2 0.15"), 6, print);
  for (int k = 0; k < n; ++k) head += block;
  return head;
}

struct Analysis {
  Sandbox box;
  testrun::Result r;
  std::string rez;
  Analysis(const std::string& model, const std::string& inc, std::vector<std::string> extra = {},
      const std::optional<std::string>& input = std::nullopt) {
    modelName = model;
    const std::string dat = box.put(model + ".dat", data(model + ".dat"));
    box.put(model + ".inc", inc);
    std::vector<std::string> args{dat, model + ".inc"};
    args.insert(args.end(), extra.begin(), extra.end());
    r = box.run(args, input);
    rez = unCR(box.output(model));
  }
  std::string work(const std::string& file = "") const { return box.workDir(modelName) + (file.empty() ? "" : "/" + file); }
  std::string modelName;
};

// Each piece found after the one before it.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  std::size_t from = 0;
  for (const std::string& p : pieces) {
    const std::size_t at = text.find(p, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << p << "\n" << text;
    from = at + p.size();
  }
}

// A negative mass at node 3 makes the first pivot negative: the band
// factorisation fails at step 0.
std::string negativeMass(std::string inc) {
  const std::string mass = "3 0 1.0 0.0 0.0";
  return inc.replace(inc.find(mass), mass.size(), "3 0 -1.0 0.0 0.0");
}

bool hasUnf(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".unf") return true;
  return false;
}

TEST(WholeRun, PlaneNewmarkCase) {
  Analysis run("hang", data("hang.inc"));
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  expectGolden(masked(run.rez, run.box), "hang.rez");
  EXPECT_NE(run.r.out.find("  * Execution Time:"), std::string::npos);
  EXPECT_TRUE(run.r.out.ends_with("\n           * STOP PROGRAM EXECUTION *\n\nPress any key\n")) << run.r.out;
  // One loading case: the work files and the summary stay, nothing is saved.
  EXPECT_TRUE(hasUnf(run.work()));
  EXPECT_FALSE(fs::exists(run.work("Case1")));
  EXPECT_EQ(run.rez.find("Work Files saved"), std::string::npos);
  // The summary written at the end holds the step index after the last step.
  const auto summary = lines(unCR(testrun::slurp(run.work("comvek.dat"))));
  ASSERT_GT(summary.size(), 7u);
  EXPECT_TRUE(summary[7].ends_with("          21")) << summary[7];
}

TEST(WholeRun, SpaceXkvCase) {
  Analysis run("tripod", data("tripod.inc"));
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  expectGolden(masked(run.rez, run.box), "tripod.rez");
}

// The tripod case with structural damping, on the dense path.
std::string denseTripod() {
  std::string inc = data("tripod.inc");
  const std::string none = "0                      no damping";
  inc.replace(inc.find(none), none.size(), "2");
  const std::string end = "END initial conditions\n";
  return inc.insert(inc.find(end) + end.size(), "0.5\n0.02\n");
}

// The golden runs, and the tripod on the dense path, with subnormal values
// flushed in the factorisations (the program's mode) and with them kept: the
// same Output File and the same work files, byte for byte.
struct ModeCase {
  const char* name;
  const char* model;
  std::string (*inc)();
};

class SubnormalMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SubnormalMode, FlushedAndKeptGiveTheSameFiles) {
  const ModeCase& c = GetParam();
  Analysis flushed(c.model, c.inc());
  setenv("VELKOR_KEEP_SUBNORMALS", "1", 1);
  Analysis kept(c.model, c.inc());
  unsetenv("VELKOR_KEEP_SUBNORMALS");
  EXPECT_EQ(flushed.r.status, 0) << flushed.r.err;
  EXPECT_EQ(masked(flushed.rez, flushed.box), masked(kept.rez, kept.box));
  int files = 0;
  for (const auto& e : fs::directory_iterator(flushed.work())) {
    const std::string name = e.path().filename().string();
    // The summary names the files by their folders: each run has its own.
    EXPECT_EQ(masked(testrun::slurp(e.path().string()), flushed.box), masked(testrun::slurp(kept.work(name)), kept.box))
        << name;
    ++files;
  }
  EXPECT_GT(files, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SubnormalMode,
    ::testing::Values(ModeCase{"Hang", "hang", [] { return data("hang.inc"); }},
                      ModeCase{"Tripod", "tripod", [] { return data("tripod.inc"); }},
                      ModeCase{"TripodDense", "tripod", denseTripod}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

// NO to the broken-element question abandons the case at step 10 (t = 0.5):
// both reports stop at step 9, before the rupture.
TEST(WholeRun, AbandonedCaseIsReportedUpToTheLastStepCompleted) {
  Analysis run("hang", hangInc(1, "2 1.0"), {}, "n\n");
  EXPECT_EQ(run.r.status, 0);
  EXPECT_NE(run.rez.find("   Step     9    MOMENT  0.4500 (sec)"), std::string::npos);
  EXPECT_EQ(run.rez.find("Step    10"), std::string::npos);
  EXPECT_EQ(run.rez.find("(0.50)"), std::string::npos);
  EXPECT_EQ(run.rez.find("B R O K E N"), std::string::npos);
  EXPECT_NE(run.rez.find(" .45000           2"), std::string::npos);  // last slack line
}

// Status -1 at step 0: TTK becomes -DT, so no step of motion history; the
// extreme values are those of step 0, without the broken and slack lists.
// The run ends as usual and then with a non-zero status: it is no success.
TEST(WholeRun, FactorisationFailureAtStepZeroReportsStepZeroOnly) {
  Analysis run("hang", negativeMass(data("hang.inc")));
  EXPECT_GT(run.r.status, 0) << run.r.err;
  EXPECT_TRUE(run.rez.ends_with("* STOP PROGRAM EXECUTION *\n")) << run.rez;
  EXPECT_NE(run.rez.find("STOP L*LT DECOMPOSITION"), std::string::npos);
  EXPECT_NE(run.r.err.find(" LINE   1    DIAG=-0.10E+01    STOP L*LT DECOMPOSITION\n"), std::string::npos)
      << run.r.err;
  EXPECT_EQ(run.rez.find("   Step     0"), std::string::npos);
  EXPECT_NE(run.rez.find("\n    3 X        0.00000     (0.0)          0.00000     (0.0) "), std::string::npos);
  EXPECT_EQ(run.rez.find("S L A C K"), std::string::npos);  // elements 1 and 3 are slack at step 0
}

struct PrintCase {
  const char* name;
  const char* print;
  bool history, extremes;
};
class Printing : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Printing, ReportsFollowTheOption) {
  const PrintCase& c = GetParam();
  Analysis run("hang", hangInc(1, c.print));
  const std::size_t h = run.rez.find("   Step     0"), e = run.rez.find("RESPONSE EXTREME VALUES");
  EXPECT_EQ(h != std::string::npos, c.history);
  EXPECT_EQ(e != std::string::npos, c.extremes);
  if (c.history && c.extremes) {
    EXPECT_LT(h, e);
  }
  if (c.history) {
    EXPECT_EQ(run.rez.find("   Step     4"), std::string::npos);  // TTK = 0.15
  }
}

INSTANTIATE_TEST_SUITE_P(Options, Printing,
                         ::testing::Values(PrintCase{"None", "-1 0.15", false, false},
                                           PrintCase{"Extremes", "0 0.15", false, true},
                                           PrintCase{"History", "1 0.15", true, false},
                                           PrintCase{"Both", "5 0.15", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class SeveralCases : public ::testing::TestWithParam<int> {};

TEST_P(SeveralCases, EachCaseIsSavedAndTheWorkFilesRemoved) {
  const int n = GetParam();
  Analysis run("hang", hangInc(n));
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  std::size_t from = 0;
  for (int k = 1; k <= n; ++k) {
    const std::string folder = run.work("Case" + std::to_string(k));
    for (const char* f : {"comvek.dat", "cm.unf", "el.unf", "elem0.unf", "nei.unf", "p.unf", "u01.unf", "u2.unf",
                          "x.unf"})
      EXPECT_TRUE(fs::exists(folder + "/" + f)) << folder << "/" << f;
    EXPECT_FALSE(fs::exists(folder + "/u3.unf"));  // NEWMARK
    // The note of case k follows its reports and precedes the next case.
    const std::string note = " Case" + std::to_string(k) + ": Work Files saved in: " + run.work() + "//Case" +
                             std::to_string(k) + "\n";
    const std::size_t at = run.rez.find(note, from);
    ASSERT_NE(at, std::string::npos) << note;
    EXPECT_LT(run.rez.rfind("Slack Elements", at), at);
    if (k < n) {
      EXPECT_LT(at, run.rez.find("LOADING CASE NO.  " + std::to_string(k + 1)));
    }
    from = at;
    const auto summary = lines(unCR(testrun::slurp(folder + "/comvek.dat")));
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary[1], "           " + std::to_string(n) + "           2");  // NCASES, MB
  }
  // The console lines of the run sequence, in their order.
  const std::string banner = " **  V E L K O R  **          Date: ";
  std::vector<std::string> console{"\n  * Output File: " + run.box.startDir() + "/hang.rez\n", banner,
                                   "\n  * Loading File: " + run.box.startDir() + "/hang.inc\n"};
  for (int k = 1; k <= n; ++k)
    for (const std::string& p : {"\n\n *  LOADING CASE no. " + std::to_string(k) + "\n\n", banner,
                                 " Case" + std::to_string(k) + ": Work Files saved in: "})
      console.push_back(p);
  for (const std::string& p : {std::string("\n  * Output File: "), banner, std::string("\n  * Execution Time:"),
                               std::string("\n\n\n           * STOP PROGRAM EXECUTION *\n\nPress any key\n")})
    console.push_back(p);
  expectInOrder(run.r.out, console);
  EXPECT_FALSE(hasUnf(run.work()));
  EXPECT_FALSE(fs::exists(run.work("comvek.dat")));
  EXPECT_TRUE(run.rez.ends_with("\n           * STOP PROGRAM EXECUTION *\n"));
}

INSTANTIATE_TEST_SUITE_P(Counts, SeveralCases, ::testing::Values(2, 3),
                         [](const auto& info) { return "Cases" + std::to_string(info.param); });

// A matrix entry as the dumps write it (1P,G17.7), from its fixed-form digits.
std::string g17(const std::string& digits) { return std::string(13 - digits.size(), ' ') + digits + "    "; }

// Line `k` (from 0) of a matrix dump of the working directory.
std::string dumpLine(const Analysis& run, const char* file, std::size_t k) {
  const auto all = lines(unCR(testrun::slurp(run.work(file))));
  return k < all.size() ? all[k] : "<no line " + std::to_string(k) + ">";
}

// Bar 1 (EA/L = 1000*0.01/5 = 2, cosines 0.6 and 0.8) joins equation 1 (node 1,
// x) and equation 4 (node 3, y), three apart, with node 2's equations 2 and 3
// between them: the half bandwidth is 3 + 1 = 4, and the band holds
// K(1,4) = -2*0.6*0.8 = -0.96 beside K(1,1) = 2*0.6*0.6 = 0.72.
TEST(WholeRun, BandHoldsTheCouplingOfCrossedDirections) {
  Analysis run("cross", data("cross.inc"));
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_NE(run.rez.find("\n   NUMBER OF EQUATIONS: 4\n\n   HALF BANDWIDTH: 4\n"), std::string::npos) << run.rez;
  EXPECT_EQ(dumpLine(run, "Stiff.dat", 0), " Stiffness Matrix (Upper Triangle) (kN/m); Half-Bandwidth: 4");
  EXPECT_EQ(dumpLine(run, "Stiff.dat", 2), g17("0.7200000") + g17("0.000000") + g17("0.000000") + g17("-0.9600000"));
  EXPECT_EQ(dumpLine(run, "Stiff.dat", 8), g17("1.280000"));
}

// IMASS = 3 is taken as both kinds of mass: the diagonal of node 1 is
// (5*2*0.01)/3 + 1 = 1.033333, of node 2 in y (1*2*0.01)/3 + 1 = 1.006667.
TEST(WholeRun, MassModelOutsideTheTableIsBothKinds) {
  std::string inc = data("cross.inc");
  const std::string control = "3 0.01 0.02 0 0.0 -1";
  inc.replace(inc.find(control), control.size(), "3 0.01 0.02 3 0.0 0");
  Analysis run("cross", inc);
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  const std::string warning = "  * IMASS = 3 is taken as 2: concentrated + distributed masses\n";
  const std::size_t at = run.r.out.find(warning);
  ASSERT_NE(at, std::string::npos) << run.r.out;
  EXPECT_EQ(run.r.out.find("IMASS", at + warning.size()), std::string::npos);  // once
  EXPECT_NE(run.rez.find(" Mass Model: Concentrated + Distributed Mass\n"), std::string::npos);
  EXPECT_NE(run.rez.find("RESPONSE EXTREME VALUES"), std::string::npos);
  EXPECT_TRUE(run.rez.ends_with("* STOP PROGRAM EXECUTION *\n")) << run.rez;
  EXPECT_EQ(dumpLine(run, "Mass.dat", 2), g17("1.033333") + g17("0.000000") + g17("0.000000") + g17("0.000000"));
  EXPECT_EQ(dumpLine(run, "Mass.dat", 6), g17("1.006667") + g17("0.000000"));
  EXPECT_EQ(dumpLine(run, "Mass.dat", 8), g17("1.033333"));
}

TEST(WholeRun, RomanianClosingLines) {
  Analysis run("hang", data("hang.inc"), {"-", "R"});
  EXPECT_EQ(run.r.status, 0) << run.r.err;
  for (const std::string* text : {&run.rez, &run.r.out}) {
    EXPECT_NE(text->find("\n  * Timp de executie:"), std::string::npos);
    EXPECT_NE(text->find("\n\n\n           * STOP EXECUTIA PROGRAMULUI *\n"), std::string::npos);
  }
  EXPECT_TRUE(run.rez.ends_with("* STOP EXECUTIA PROGRAMULUI *\n"));
}

TEST(WholeRun, NoLoadingCaseEndsWithAnErrorStatus) {
  std::string inc = hangInc(1);
  inc = inc.substr(0, inc.find("1\n0                      no damping")) + "0\n";
  Analysis run("hang", inc);
  EXPECT_NE(run.r.status, 0);
  EXPECT_NE(run.r.out.find("holds no loading case"), std::string::npos) << run.r.out;
  EXPECT_EQ(run.rez.find("STOP PROGRAM EXECUTION"), std::string::npos);
}

// The sound goes through the first player found on the search path; a stand-in
// player records what it was given.
struct SoundCase {
  const char* name;
  const char* setting;  // contents of Sound.dat, nullptr: no file
  const char* answer;   // to the broken-element question
  const char* played;   // "" when nothing is played
  bool failing = false; // the band factorisation fails (status -1)
};
class Sound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Sound, PlayedWhenSwitchedOnByTheLastStatus) {
  const SoundCase& c = GetParam();
  Sandbox box;
  const std::string bin = box.root() + "/bin", log = box.root() + "/played";
  box.put(bin + "/aplay", "#!/bin/sh\necho \"$@\" >> " + log + "\n");
  fs::permissions(bin + "/aplay", fs::perms::owner_all);
  if (c.setting) box.put(box.exeDir() + "/Sound.dat", c.setting);
  for (const char* w : {"IterDone.wav", "IterDone_Error-1.wav", "IterDone_Error-2.wav"})
    box.put(box.exeDir() + "/Wav/" + w, "RIFF");
  const std::string dat = box.put("hang.dat", data("hang.dat"));
  box.put("hang.inc", c.failing ? negativeMass(data("hang.inc")) : data("hang.inc"));
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  setenv("PATH", (bin + ":" + saved).c_str(), 1);
  testrun::Result r = box.run({dat, "hang.inc"}, std::string(c.answer));
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(r.status == 0, !c.failing) << r.err;
  const std::string played = testrun::slurp(log);
  EXPECT_EQ(played, *c.played ? box.exeDir() + "/Wav/" + c.played + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Settings, Sound,
                         ::testing::Values(SoundCase{"Completed", ".TRUE.\n", "\n", "IterDone.wav"},
                                           SoundCase{"Abandoned", ".TRUE.\n", "n\n", "IterDone.wav"},  // status 1
                                           SoundCase{"BandFailure", ".TRUE.\n", "\n", "IterDone_Error-1.wav", true},
                                           SoundCase{"SwitchedOff", ".FALSE.\n", "\n", ""},
                                           SoundCase{"NoSetting", nullptr, "\n", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
