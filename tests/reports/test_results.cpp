// Motion history and response extreme values, from work-file records written
// here, against text laid out by hand from the report layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/results.h"
#include "tests/fileio/workdir.h"

namespace {

using model::M;
using model::REAL;

std::string unCR(std::string s) {
  std::erase(s, '\r');
  return s;
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(VELKOR_TEST_DATA) + "/results/" + name + ".txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct St {
  REAL nax, sig, sigref, lambda, lamref;
  int iseg;
  REAL et;
};

void putState(int s, int e, const St& v) {
  model::STATEREC st;
  st.CHORD.allocate(M().NGL, 0.5f);
  st.NAX = v.nax;
  st.SIG = v.sig;
  st.SIGREF = v.sigref;
  st.LAMBDA = v.lambda;
  st.LAMREF = v.lamref;
  st.ISEG = v.iseg;
  st.ET = v.et;
  model::writeState(s, e, st);
}

void putNode(int s, int i, REAL x1, REAL x2, REAL v1, REAL v2, REAL a1, REAL a2) {
  const REAL X[] = {x1, x2}, V[] = {v1, v2}, A[] = {a1, a2};
  model::writeMotion(s, i, X, V);
  model::writeAcc(s, i, A);
}

// A plane model of three nodes (node 1 fixed) and three elements of type 1,
// with steps 0 to 2 of a case (DT 1, TT 2) and a step 3 left over from an
// earlier, longer case. Element 1 loads and unloads, element 2 goes slack at
// step 1, element 3 breaks at step 1.
class Results : public WorkDir, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WorkDir::SetUp();
    model::resetModel();
    auto& m = M();
    m.NN = 3, m.NEL = 3, m.NGL = 2, m.kodTopo = 1;
    model::allocNodes();
    m.NODES(1).FIXED = true;
    m.UNITS(1) = "m", m.UNITS(2) = "m2", m.UNITS(3) = "kN";
    m.LASTEL(1) = 3;
    m.Y0(1, 1) = 200.0f;
    m.DT = 1.0f, m.TT = 2.0f, m.TTK = 2.0f;
    m.LANGRO = GetParam();
    fileio::open(2, "out.rez", fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
    model::openU01(fileio::Status::NEW);
    model::openU2(fileio::Status::NEW);
    model::openEl(fileio::Status::NEW);
    for (int s = 0; s <= 3; ++s) putNode(s, 1, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f);
    putNode(0, 2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    putNode(1, 2, 0.5f, -0.25f, 1.5f, -2.0f, 10.0f, -5.0f);
    putNode(2, 2, 0.25f, -0.5f, -1.0f, 2.0f, -20.0f, 5.0f);
    putNode(3, 2, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f);
    putNode(0, 3, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    putNode(1, 3, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    putNode(2, 3, 2.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f);
    putNode(3, 3, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f);
    putState(0, 1, {10.0f, 100.0f, 100.0f, 1.0f, 1.0f, 0, 200.0f});
    putState(1, 1, {20.0f, 200.0f, 150.0f, 1.5f, 1.2f, 1, 100.0f});
    putState(2, 1, {5.0f, 50.0f, 200.0f, 1.0f, 1.5f, 0, 200.0f});
    putState(3, 1, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1, 0.0f});
    putState(0, 2, {3.0f, 30.0f, 30.0f, 1.0f, 1.0f, 0, 200.0f});
    putState(1, 2, {0.0f, 0.0f, 30.0f, 1.0f, 1.0f, 2, 0.0f});
    putState(2, 2, {0.0f, 0.0f, 30.0f, 1.0f, 1.0f, 0, 200.0f});
    putState(3, 2, {1000.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f});
    putState(0, 3, {4.0f, 40.0f, 41.0f, 1.0f, 2.0f, 0, 200.0f});
    putState(1, 3, {0.0f, 0.0f, 41.0f, 1.25f, 2.0f, -1, 0.0f});
    putState(2, 3, {0.0f, 0.0f, 41.0f, 1.25f, 2.0f, -1, 0.0f});
    putState(3, 3, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f});
  }
  std::string report() {
    fileio::close(2);
    return unCR(slurp("out.rez"));
  }
  std::string lang() const { return GetParam() ? "_ro" : "_en"; }
};

TEST_P(Results, MotionHistoryUpToTTK) {
  reports::HISTREP();
  EXPECT_EQ(report(), golden("hist" + lang()));
}

TEST_P(Results, ExtremesOfACompletedCaseIgnoreLaterRecords) {
  M().TTK = 0.0f;  // a completed case reports up to TT, whatever TTK says
  reports::EXTREMES(0.0f);
  EXPECT_EQ(report(), golden("ext" + lang()));
}

INSTANTIATE_TEST_SUITE_P(Languages, Results, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Romanian" : "English"; });

// An abandoned case reports only up to the cut TTK.
class ResultsEnglish : public Results {};
TEST_P(ResultsEnglish, AbandonedCaseStopsAtTheCutTime) {
  M().TTK = 1.0f;
  reports::HISTREP();
  reports::EXTREMES(1.0f);
  const std::string out = report();
  EXPECT_NE(out.find("Step     1"), std::string::npos);
  EXPECT_EQ(out.find("Step     2"), std::string::npos);
  EXPECT_EQ(out.find("(2.0)"), std::string::npos);
  EXPECT_NE(out.find("\n 1.0000           2\n"), std::string::npos);  // slack at step 1 only
  EXPECT_EQ(out.find("\n 2.0000"), std::string::npos);
}

// Records beyond the end of the work files are skipped without a message.
TEST_P(ResultsEnglish, MissingLaterRecordsAreSkipped) {
  M().TTK = 6.0f;
  reports::EXTREMES(-1.0f);
  const std::string out = report();
  EXPECT_NE(out.find(" 100.000     (3.0)"), std::string::npos);  // step 3 read, steps 4 to 6 missing
  EXPECT_TRUE(console.empty());
}

INSTANTIATE_TEST_SUITE_P(English, ResultsEnglish, ::testing::Values(false));

// Twelve elements breaking at the same step: ten numbers on the line of the
// time, two more on a second line from column 17.
TEST_F(WorkDir, BrokenListWrapsAfterTenElements) {
  model::resetModel();
  auto& m = M();
  m.NN = 1, m.NEL = 12, m.NGL = 2, m.kodTopo = 1;
  model::allocNodes();
  m.NODES(1).FIXED = true;
  m.LASTEL(1) = 12;
  m.DT = 1.0f, m.TT = 1.0f;
  fileio::open(2, "out.rez", fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  model::openU01(fileio::Status::NEW);
  model::openU2(fileio::Status::NEW);
  model::openEl(fileio::Status::NEW);
  for (int e = 1; e <= 12; ++e) {
    putState(0, e, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f});
    putState(1, e, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, -1, 0.0f});
  }
  reports::EXTREMES(0.0f);
  fileio::close(2);
  const std::string out = unCR(slurp("out.rez"));
  const std::string lines = "\n 1.0000            1   2   3   4   5   6   7   8   9  10\n"
                            "                  11  12\n";
  EXPECT_NE(out.find(lines), std::string::npos) << out;
  EXPECT_EQ(out.find("S L A C K"), std::string::npos);
}

}  // namespace
