// Whole runs through the Loading File: two loading cases read in one stream,
// and the exits of the loading-case reader with their status.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using testrun::Sandbox;

// The first lines of a Loading File: the method name, then one line of its parameters; the count
// of loading cases follows these lines.
const std::string HEAD_XKV = "X.KV.\n0 0 0 0 0 0\n";
const std::string HEAD_NEWMARK = "NEWMARK\n0 0\n";

// Puts hang.dat from the test data and the given text as hang.inc into a new sandbox, runs the
// program on both, and keeps the result and the Output File of "hang" passed through
// testrun::unCR.
struct LoadingRunOf {
  Sandbox box;
  testrun::Result r;
  std::string rez;
  explicit LoadingRunOf(const std::string& inc) {
    const std::string dat = box.copy(std::string(VELKOR_TEST_DATA) + "/run/hang.dat");
    box.put("hang.inc", inc);
    r = box.run({dat, "hang.inc"});
    rez = testrun::unCR(box.output("hang"));
  }
};

TEST(LoadingRun, TwoCasesInOneStream) {
  const std::string case1 = "0\n0.0001 20\n3 0.05 0.1 0 0.0 -1 0.1   KOD 3\nEND\n3 0 1.0 0 -1\nEND\n";
  const std::string case2 =
      "0\n0.0001 20\n1 0.05 0.1 0 0.0 -1 0.1   harmonic\nEND\n3 0 1.0 0 0\nEND\n6.283185 0\n3 0 0 -1\nEND\n";
  // The "2" after the head is the count of loading cases, so case1 and case2 are read one after
  // the other from the same Loading File.
  LoadingRunOf run(HEAD_XKV + "2\n" + case1 + case2);
  EXPECT_EQ(run.r.status, 0) << run.r.out;
  const auto c1 = run.rez.find("  LOADING CASE NO.  1\n");
  const auto c2 = run.rez.find("  LOADING CASE NO.  2\n");
  ASSERT_NE(c1, std::string::npos) << run.rez;
  ASSERT_NE(c2, std::string::npos);
  EXPECT_LT(run.rez.find("   X.KV. Method\n"), c1);
  EXPECT_GT(run.rez.find(" OMEGA = 6.283185  (rad/sec)\n PHI =0.  (radians)\n"), c2);
  // The search starts at c2, so this line must appear in the part of the Output File that belongs
  // to case 2.
  EXPECT_NE(run.rez.find("    3   0.   -1.\n", c2), std::string::npos);
  EXPECT_NE(run.box.workFile("hang", "fort.15").find(" beta  ="), std::string::npos);
  EXPECT_NE(run.r.out.find(" *  LOADING CASE no. 2"), std::string::npos);
}

// One way the loading-case reader stops. The name becomes the test's suffix through the lambda
// given to INSTANTIATE_TEST_SUITE_P.
struct Exit {
  const char* name;
  std::string caseData;
  const char* console;  // a text the console shows
  const char* rez;      // a line of the Output File
};

class LoadingExit : public ::testing::TestWithParam<Exit> {};

TEST_P(LoadingExit, EndsTheRunWithANonZeroStatus) {
  const Exit& e = GetParam();
  // Each exit runs a single loading case after the NEWMARK head.
  LoadingRunOf run(HEAD_NEWMARK + "1\n" + e.caseData);
  EXPECT_EQ(run.r.status, 1);
  EXPECT_NE(run.r.out.find(e.console), std::string::npos) << run.r.out;
  // The message reaches standard error too, once.
  const std::size_t first = run.r.err.find(e.console);
  EXPECT_NE(first, std::string::npos) << run.r.err;
  // A second search from just past the first hit finds any repeated copy of the message.
  EXPECT_EQ(run.r.err.find(e.console, first + 1), std::string::npos) << run.r.err;
  EXPECT_NE(run.rez.find(e.rez), std::string::npos) << run.rez;
  // The closing line is missing, so the run ended before its normal end.
  EXPECT_EQ(run.rez.find("STOP PROGRAM EXECUTION"), std::string::npos);
}

const Exit EXITS[] = {
    {"MassBox", "0\n0.0001 20\n3 0.05 0.1 0 0.0 -1 0.1\nEND\nEND no masses\n", "Invalid Mass Model !",
     "\n* ERROR: No MASS specificated in node     3\n"},
    {"DiameterBox", "3\n0.0001 20\n3 0.05 0.1 0 0.0 -1 0.1\nEND\n1.2 1.0\n1 5 0.1\nEND\n3 0 1.0 0 0\nEND\n",
     "Errors in Element Indices for Diameters !", "\n * Errors in Element Indices for Diameter Specification !\n"},
    {"InvalidKod", "0\n0.0001 20\n-3 0.05 0.1 0 0.0 -1 0.1\n", " INCARC: Invalid Value for KOD",
     "\n  * Invalid Value for KOD:           -3\n"},
};
INSTANTIATE_TEST_SUITE_P(Loading, LoadingExit, ::testing::ValuesIn(EXITS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
