/*
 * Checks the report number helpers. INTWIDTH gives the places an integer takes when written.
 * TIDYNUM tidies a written real in place: it drops leading blanks and the mantissa's trailing
 * zeros and pads with blanks to the same length. tidyG applies the same tidying to a float's
 * general form and trims it.
 */
#include <gtest/gtest.h>

#include "reports/helpers.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using reports::INTWIDTH;
using reports::TIDYNUM;

// The width is the digits plus one for a minus sign: -10 takes 3 places, and the most negative
// int, -2147483648, takes 11.
TEST(Intwidth, Widths) {
  struct {
    int n, width;
  } cases[] = {{0, 1},        {1, 1},        {9, 1},         {10, 2},       {99, 2},
               {100, 3},      {-1, 2},       {-5, 2},        {-10, 3},      {999, 3},
               {1000, 4},     {999999, 6},   {1000000, 7},   {-1000000, 8}, {9999989, 7},
               {9999999, 8},  {10000000, 8}, {2147483647, 10}, {-2147483647, 11}, {-2147483647 - 1, 11}};
  for (const auto& c : cases) EXPECT_EQ(INTWIDTH(c.n), c.width) << c.n;
}

struct TidyCase {
  const char* name;
  const char* written;
  const char* tidied;
};

class Tidynum : public ::testing::TestWithParam<TidyCase> {};

TEST_P(Tidynum, TidiesInPlaceKeepingTheLength) {
  const TidyCase& c = GetParam();
  std::string s = c.written;
  // Padding to 24 shows that blanks added on the right survive and that the length never changes.
  s.resize(24, ' ');
  std::string t = TIDYNUM(s);
  ASSERT_EQ(t.size(), 24u);
  std::string expect = c.tidied;
  expect.resize(24, ' ');
  EXPECT_EQ(t, expect);
  EXPECT_EQ(TIDYNUM(t), t) << "tidy text changed again";
}

// Zeros are cut only before the exponent letter, E or D, whose digits stay, as 0.2500000E+08
// becomes 0.25E+08. A point with nothing after it is kept, as in 100.; text without a point,
// blanks and asterisks are only moved left.
INSTANTIATE_TEST_SUITE_P(
    Reports, Tidynum,
    ::testing::Values(TidyCase{"G_zero", "  0.000000    ", "0."},
                      TidyCase{"G_fixed", "  1234.568    ", "1234.568"},
                      TidyCase{"G_half", " 0.5000000    ", "0.5"},
                      TidyCase{"G_hundred", "  100.0000    ", "100."},
                      TidyCase{"G_exponent", " 0.2500000E+08", "0.25E+08"},
                      TidyCase{"G_negative", "-0.1000000E-04", "-0.1E-04"},
                      TidyCase{"G_exponent_zeros_kept", " 0.1000000E+01", "0.1E+01"},
                      TidyCase{"P_G", "   5.00000    ", "5."},
                      TidyCase{"P_E", " 1.000E+03", "1.E+03"},
                      TidyCase{"F", "    2.5000", "2.5"},
                      TidyCase{"D_exponent", "  1.500D+02", "1.5D+02"},
                      TidyCase{"blank", "", ""},
                      TidyCase{"asterisks", "  **********", "**********"},
                      TidyCase{"no_point", "   1200", "1200"},
                      TidyCase{"zero_before_point", "  100.", "100."}),
    [](const auto& info) { return std::string(info.param.name); });

// An FText<10> is tidied in place and keeps its ten characters; a string argument is returned
// tidied.
TEST(Tidynum, FixedTextsAndShortBuffers) {
  fileio::FText<10> f("    2.5000");
  TIDYNUM(f);
  EXPECT_EQ(f.str(), "2.5       ");
  EXPECT_EQ(TIDYNUM(std::string(" 1.000E+03")), "1.E+03    ");
  EXPECT_EQ(TIDYNUM(std::string("")), "");
}

TEST(TidyG, GeneralFormTidiedAndTrimmed) {
  struct {
    float v;
    const char* text;
  } cases[] = {{0.0f, "0."}, {1234.5678f, "1234.568"}, {0.5f, "0.5"}, {100.0f, "100."},
               {2.5e7f, "0.25E+08"}, {-1.0e-5f, "-0.1E-04"}};
  for (const auto& c : cases) EXPECT_EQ(reports::tidyG(c.v), c.text) << c.v;
}

}  // namespace
