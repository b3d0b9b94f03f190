// The choice of the kernels' instruction-set family: the widest that runs,
// or the one forced, never one the processor cannot run.
#include <gtest/gtest.h>

#include <string>

#include "platform/processor.h"

namespace {

using platform::Isa;

// forced is the name the run forces, nullptr when none is set; widest is the widest family the
// processor runs; noted says whether a note is expected.
struct Choice {
  std::string name;
  const char* forced;
  Isa widest;
  Isa chosen;
  bool noted;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class KernelFamily : public testing::TestWithParam<Choice> {};

TEST_P(KernelFamily, IsTheForcedOneWhereItRunsAndOtherwiseTheWidest) {
  const Choice& c = GetParam();
  // The note starts non-empty, so a case that expects no note passes only if chooseIsa clears it.
  std::string note = "stale";
  EXPECT_EQ(platform::chooseIsa(c.forced, c.widest, note), c.chosen);
  EXPECT_EQ(!note.empty(), c.noted) << note;
  if (c.noted) {
    // The note names the family used instead: avx512 forced on an avx2 processor gives a note
    // containing "; avx2 is used".
    EXPECT_NE(note.find(std::string("; ") + platform::isaName(c.widest) + " is used"), std::string::npos);
  }
}

// A forced family no wider than the widest is taken silently. A wider one, an unknown name or the
// upper-case AVX2 falls back to the widest with a note. nullptr and an empty name both mean none.
INSTANTIATE_TEST_SUITE_P(
    Forced, KernelFamily,
    testing::Values(Choice{"NotSet", nullptr, Isa::Avx512, Isa::Avx512, false},
                    Choice{"Empty", "", Isa::Avx2, Isa::Avx2, false},
                    Choice{"BaselineOnAvx512", "baseline", Isa::Avx512, Isa::Baseline, false},
                    Choice{"Avx2OnAvx512", "avx2", Isa::Avx512, Isa::Avx2, false},
                    Choice{"Avx512OnAvx512", "avx512", Isa::Avx512, Isa::Avx512, false},
                    Choice{"Avx512OnAvx2", "avx512", Isa::Avx2, Isa::Avx2, true},
                    Choice{"Avx2OnBaseline", "avx2", Isa::Baseline, Isa::Baseline, true},
                    Choice{"UnknownName", "sse9", Isa::Avx2, Isa::Avx2, true},
                    Choice{"UpperCase", "AVX2", Isa::Avx512, Isa::Avx512, true}),
    [](const testing::TestParamInfo<Choice>& p) { return p.param.name; });

TEST(KernelFamily, NamesEachFamily) {
  EXPECT_STREQ(platform::isaName(Isa::Baseline), "baseline");
  EXPECT_STREQ(platform::isaName(Isa::Avx2), "avx2");
  EXPECT_STREQ(platform::isaName(Isa::Avx512), "avx512");
}

}  // namespace
