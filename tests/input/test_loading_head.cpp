// The head of the Loading File: comment lines, the method line, the method
// parameters with their defaults, and the number of loading cases.
#include <filesystem>

#include "tests/input/loadingfixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using model::M;

// method 0 reads two values (NBETA, NGAMA), any other six; rez and console are the exact expected
// Output File and console lines.
struct HeadCase {
  const char* name;
  const char* file;
  bool ro;
  int method;
  std::vector<float> values;  // NBETA, NGAMA or beta, teta, gama, teta1, delta, teta2
  int ncases;
  std::vector<std::string> rez;
  std::vector<std::string> console;
};

// Fixed-width renderings of 1/3, 1/6 and 1/2 as they appear in fort.15.
const std::string THIRD = "  0.3333333    ", SIXTH = "  0.1666667    ", HALF = "  0.5000000    ";
// Builds the three fort.15 lines for the X.KV. method; only delta differs between the cases, so it
// is passed in.
std::string fort15(const std::string& delta) {
  return lines({"  beta  = " + SIXTH + "   teta  = " + "  0.2500000    ", "  gama = " + HALF + "   teta1 = " + THIRD,
                "  delta = " + delta + "   teta2 = " + HALF});
}
const std::vector<std::string> COEFF = {" beta = 0.1666667  teta = 0.2500000", " gama = 0.5000000  teta1= 0.3333333",
                                        " delta= 1.0000000  teta2= 0.5000000", ""};

// Returns a followed by b, for building the expected line lists.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// clang-format off
const HeadCase HEADS[] = {
  {"NewmarkAfterComments", "head_newmark.inc", false, 0, {0.25f, 0.5f}, 1,
   {"", "   NEWMARK method", "   ==============", "", "", "  beta =  0.2500000  gama =  0.5000000", ""},
   {"", "   NEWMARK method", "   ==============", "", "  beta =   0.2500000      gama =   0.5000000    "}},
  {"NewmarkInRomanian", "head_newmark.inc", true, 0, {0.25f, 0.5f}, 1,
   {"", "   Metoda NEWMARK", "   ==============", "", "", "  beta =  0.2500000  gama =  0.5000000", ""},
   {"", "   Metoda NEWMARK", "   ==============", "", "  beta =   0.2500000      gama =   0.5000000    "}},
  {"NewmarkDefaults", "head_newmark_defaults.inc", false, 0, {1.0f / 6.0f, 0.5f}, 0,
   {"", "   NEWMARK method", "   ==============", "", "", "  beta =  0.1666667  gama =  0.5000000", ""},
   {"", "   NEWMARK method", "   ==============", "", "  beta =   0.1666667      gama =   0.5000000    "}},
  {"XkvDefaults", "head_xkv.inc", false, 1, {1.0f / 6.0f, 0.25f, 0.5f, 1.0f / 3.0f, 1.0f, 0.5f}, 2,
   plus({"", "   X.KV. Method", "   ============", "", "Coefficients:"}, COEFF),
   {"", "   X.KV. Method", "   ============", ""}},
  {"XkvKeepsAGivenDelta", "head_xkv_delta.inc", true, 1, {1.0f / 6.0f, 0.25f, 0.5f, 1.0f / 3.0f, 2.0f, 0.5f}, 1,
   {"", "   Metoda X.KV.", "   ============", "", "Coeficienti:", COEFF[0], COEFF[1],
    " delta= 2.0000000  teta2= 0.5000000", ""},
   {"", "   Metoda X.KV.", "   ============", ""}},
  {"BlankFirstCharacterIsAnUndefinedMethod", "head_blank.inc", false, 1,
   {1.0f / 6.0f, 0.25f, 0.5f, 1.0f / 3.0f, 1.0f, 0.5f}, 1,
   plus({"", " *** Undefined Method in inputed data!", " *** X.KV. method has been set!", "Coefficients:"}, COEFF),
   {"", " *** Undefined Method in inputed data!", " *** X.KV. method has been set!"}},
  {"UndefinedMethodInRomanian", "head_blank.inc", true, 1,
   {1.0f / 6.0f, 0.25f, 0.5f, 1.0f / 3.0f, 1.0f, 0.5f}, 1,
   plus({"", " *** Metoda nedefinita in datele de intrare!", " *** Se ia metoda X.KV.!", "Coeficienti:"}, COEFF),
   {"", " *** Metoda nedefinita in datele de intrare!", " *** Se ia metoda X.KV.!"}},
};
// clang-format on

class Head : public LoadingFile, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(Head, MethodParametersAndNumberOfCases) {
  const HeadCase& c = GetParam();
  open(c.file, 4, 2, c.ro);
  head();
  const auto& m = M();
  EXPECT_EQ(m.METHOD, c.method);
  // Which members to compare depends on the method: Newmark has two parameters, X.KV. six.
  const std::vector<float> got = c.method == 0 ? std::vector<float>{m.NBETA, m.NGAMA}
                                               : std::vector<float>{m.beta, m.teta, m.gama, m.teta1, m.delta, m.teta2};
  EXPECT_EQ(got, c.values);
  EXPECT_EQ(m.NCASES, c.ncases);
  // These files hold only the head, so head() must read them to the end.
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(output(), lines(c.rez));
  EXPECT_EQ(console, c.console);
  // fort.15 is checked only after unit 15 is closed; the Newmark cases never create it.
  fileio::close(15);
  if (c.method == 0)
    EXPECT_FALSE(std::filesystem::exists("fort.15"));
  else
    EXPECT_EQ(slurp("fort.15"), fort15(c.values[4] == 2.0f ? "   2.000000    " : "   1.000000    "));
}

// Each test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Loading, Head, ::testing::ValuesIn(HEADS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
