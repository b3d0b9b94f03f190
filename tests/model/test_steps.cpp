// The steps of a loading case: the last step by the single-precision rule
// s*DT <= DT*0.5 + end, at its edges and for many steps, and the count of
// the steps where it passes every record number.
#include <gtest/gtest.h>

#include <string>

#include "model/model.h"
#include "model/steps.h"
#include "tests/casename.h"

namespace {

using model::M;
using testcase::PrintTo;

struct Case {
  const char* name;
  float DT, end;
  int last;
};

class LastStep : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { model::resetModel(); }
  void TearDown() override { model::resetModel(); }
};

TEST_P(LastStep, IsTheLastStepWithinTheCase) {
  const Case& c = GetParam();
  M().DT = c.DT;
  EXPECT_EQ(model::lastStep(c.end), c.last);
  EXPECT_EQ(model::caseSteps(c.end), c.last + 1.0);
  EXPECT_TRUE(c.last < 0 || model::withinCase(c.last, c.end));
  EXPECT_FALSE(model::withinCase(c.last + 1, c.end));
}

// 11*0.01f and 0.005f + 0.105f are the same float, 0.10999999940...: step 11
// is within the case, although (0.105 + 0.005)/0.01 in double is 10.9999997.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastStep,
    ::testing::Values(Case{"TimeShortOfHalfAStep", 0.5f, 5.2f, 10}, Case{"EqualityAdmitted", 0.5f, 5.25f, 11},
                      Case{"NoStepAfterStepZero", 0.5f, 0.2f, 0}, Case{"NotEvenStepZero", 0.5f, -0.5f, -1},
                      Case{"SumRoundedUpToTheStep", 0.01f, 0.105f, 11}, Case{"TenMillionSteps", 1.0e-3f, 1.0e4f, 10000000}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Beyond 2^24 the steps' times round together; the last step is the one the
// time loop's walk from step 1 stops before.
TEST(LastStepOfManySteps, IsWhereTheWalkFromStepZeroStops) {
  model::resetModel();
  M().DT = 1.0e-4f;
  const float end = 3.0e3f;
  int s = -1;
  while (static_cast<float>(s + 1) * 1.0e-4f <= 1.0e-4f * 0.5f + end) ++s;
  EXPECT_EQ(model::lastStep(end), s);
  model::resetModel();
}

TEST(CaseSteps, BeyondEveryRecordNumberAreTheQuotient) {
  model::resetModel();
  M().DT = 1.0e-30f;
  EXPECT_NEAR(model::caseSteps(1.0e29f) / 1.0e59, 1.0, 1.0e-6);
  model::resetModel();
}

}  // namespace
