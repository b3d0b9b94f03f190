// The five-segment material law in tension and in compression. The tables
// use binary fractions so that segment ends are hit exactly:
// moduli 64, 32, 16, 8, 4; end strains 0.25, 0.5, 1, 1.5, 2; end stresses
// 16, 24, 32, 36, 38 (all negative in compression).
#include <gtest/gtest.h>

#include "analysis/elemstate.h"
#include "model/model.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using model::M;

// One row of the table: the law is called with segment s and reference stress sigr, then must
// return segment s1, stress sig and tangent modulus et. Segments count from 0 to 4, and -1 marks
// rupture past the fifth end. For example, TensionTwoSegmentJump goes from 0 by 0.75 to strain
// 0.75, inside segment 2 (0.5 to 1), so the stress is 24 + 16*0.25 = 28.
struct LawCase {
  const char* name;
  bool tension;
  int s;        // segment before
  float sigr;   // reference stress
  float de;     // strain increment
  int s1;       // segment after
  float sig;    // stress
  float et;     // tangent modulus
};

// Each case runs on a freshly reset model whose material type 2 holds the five-segment tables.
class MaterialLaw : public ::testing::TestWithParam<LawCase> {
 protected:
  void SetUp() override {
    model::resetModel();
    // Compression tables mirror the tension ones, with negated strains and stresses but the same
    // moduli, so each compression case is a tension case with signs flipped.
    const float E[5] = {64, 32, 16, 8, 4}, eps[5] = {0.25f, 0.5f, 1, 1.5f, 2}, sig[5] = {16, 24, 32, 36, 38};
    for (int k = 1; k <= 5; ++k) {
      M().Y0(2, k) = M().Y0_(2, k) = E[k - 1];
      M().STRAIN(2, k) = eps[k - 1], M().STRAIN_(2, k) = -eps[k - 1];
      M().SIGMA(2, k) = sig[k - 1], M().SIGMA_(2, k) = -sig[k - 1];
    }
  }
  // Resetting again keeps these tables from reaching other tests that share the global model.
  void TearDown() override { model::resetModel(); }
};

TEST_P(MaterialLaw, Segment) {
  const LawCase& c = GetParam();
  int s = c.s;
  // The -999 values show whether the law wrote both outputs, since no case expects them.
  float sig = -999.0f, et = -999.0f;
  if (c.tension)
    analysis::LAWTENS(2, c.de, s, c.sigr, sig, et);
  else
    analysis::LAWCOMP(2, c.de, s, c.sigr, sig, et);
  // s is updated in place, so this checks the segment the law moved to.
  EXPECT_EQ(s, c.s1);
  EXPECT_EQ(sig, c.sig);
  EXPECT_EQ(et, c.et);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Laws, MaterialLaw, ::testing::Values(
  LawCase{"TensionWithinFirst",        true, 0,  0.0f,   0.125f,   0,  8.0f, 64.0f},
  LawCase{"TensionExactEndAdvances",   true, 0,  0.0f,   0.25f,    1, 16.0f, 32.0f},
  LawCase{"TensionTwoSegmentJump",     true, 0,  0.0f,   0.75f,    2, 28.0f, 16.0f},
  LawCase{"TensionThreeEndsGoesTwo",   true, 0,  0.0f,   1.25f,    2, 36.0f, 16.0f},
  LawCase{"TensionJumpToLast",         true, 2, 24.0f,   1.25f,    4, 37.0f,  4.0f},
  LawCase{"TensionFromFourToFive",     true, 3, 34.0f,   0.5f,     4, 37.0f,  4.0f},
  LawCase{"TensionRuptureFromFour",    true, 3, 34.0f,   1.0f,    -1, 39.0f,  4.0f},
  LawCase{"TensionExactEndOfFive",     true, 4, 37.0f,   0.25f,   -1, 38.0f,  4.0f},
  LawCase{"TensionUnloading",          true, 1, 20.0f,  -0.125f,   1, 12.0f, 64.0f},
  LawCase{"TensionNoChange",           true, 1, 20.0f,   0.0f,     1, 20.0f, 32.0f},
  LawCase{"TensionUnloadingAdvanced",  true, 0, 20.0f,  -0.03125f, 1, 18.0f, 64.0f},
  LawCase{"TensionRuptureUnloading",   true, 4, 39.0f,  -0.125f,  -1, 38.5f,  4.0f},
  LawCase{"CompressionUnloading",      false, 1, -20.0f,  0.125f,  1, -12.0f, 64.0f},
  LawCase{"CompressionNoChange",       false, 2, -28.0f,  0.0f,    2, -28.0f, 64.0f},
  LawCase{"CompressionWithinFirst",    false, 0,   0.0f, -0.125f,  0,  -8.0f, 64.0f},
  LawCase{"CompressionExactEnd",       false, 0,   0.0f, -0.25f,   1, -16.0f, 32.0f},
  LawCase{"CompressionTwoSegmentJump", false, 0,   0.0f, -0.75f,   2, -28.0f, 16.0f},
  LawCase{"CompressionFromFourToFive", false, 3, -34.0f, -0.5f,    4, -37.0f,  4.0f},
  LawCase{"CompressionRuptureFromFour",false, 3, -34.0f, -1.0f,   -1, -39.0f,  4.0f},
  LawCase{"CompressionExactEndOfFive", false, 4, -37.0f, -0.25f,  -1, -38.0f,  4.0f}),
  [](const ::testing::TestParamInfo<LawCase>& i) { return std::string(i.param.name); });
// clang-format on

}  // namespace
