// Loading cases read from fixture Loading Files into a chain model: the model
// values, the step-0 work-file records, the mass check, the diameter errors
// and the rejected values.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/nodemass.h"
#include "tests/input/loadingfixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using model::M;
using V = std::vector<float>;

// Returns s padded with blanks, or cut, to col - 1 characters, so the next text appended starts at
// 1-based column col; at(" 5- 7", 15) gives the 5 characters plus 9 blanks, and the next text
// begins in column 15. col must be at least 1.
std::string at(std::string s, std::size_t col) {
  s.resize(col - 1, ' ');
  return s;
}

// Plain substring search, used both on the whole Output File text and on single console lines.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The concentrated masses as "cm.unf" holds them: one framed record per node.
V cmFile() {
  // A missing file leaves the stream unopened, so b is empty and the result is an empty vector;
  // the mass-check tests rely on the file not existing at all.
  std::ifstream in("cm.unf", std::ios::binary);
  const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  V cm;
  // Each record is 12 bytes: a 4-byte frame, the 4-byte float, then another 4-byte frame; the loop
  // stops before any partial record, so a 30-byte file yields two values.
  for (std::size_t off = 0; off + 12 <= b.size(); off += 12) {
    float v;
    // memcpy copies the float out of the byte buffer without reading through a misaligned float
    // pointer.
    std::memcpy(&v, b.data() + off + 4, 4);
    cm.push_back(v);
  }
  return cm;
}

// Both cases come from one stream into the one shared model, so after incarc(2) each field set by
// case 2 shows its value and every other field keeps what case 1 left.
TEST_F(LoadingFile, TwoCasesReadInOneStream) {
  open("discrete.inc");
  head();
  ASSERT_EQ(M().NCASES, 2);
  // -1 is what a case read without error returns here; the tests further down that end the run
  // expect 1.
  ASSERT_EQ(incarc(1), -1);
  const auto& m = M();
  EXPECT_FALSE(m.LDAMP);
  EXPECT_EQ(m.LNIT, 10);
  EXPECT_EQ(m.TTK, 1.0f);  // cut to TT
  EXPECT_EQ(m.TP, 0.05f);
  EXPECT_EQ(m.TP0, 0.0f);
  // motion(n) and load(n) are node n's four step-0 values from the work files.
  EXPECT_EQ(motion(1), V(4, 0.0f));
  EXPECT_EQ(motion(2), (V{0.1f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(motion(3), (V{0.0f, 0.0f, 1.0f, 1.0f}));  // the later record holds
  EXPECT_EQ(motion(4), V(4, 0.0f));                   // N2 < N1 skipped
  EXPECT_EQ(load(1), V(4, 0.0f));
  EXPECT_EQ(load(2), (V{10.0f, -5.0f, 20.0f, -10.0f}));  // named at the first point
  EXPECT_EQ(load(3), (V{10.0f, -5.0f, 10.0f, -5.0f}));   // keeps its initial load
  EXPECT_EQ(load(4), (V{0.0f, 7.0f, 0.0f, 7.0f}));
  // Only the two inner nodes carry concentrated mass in this case; the end nodes hold 0.
  EXPECT_EQ(cmFile(), (V{0.0f, 1.5f, 1.5f, 0.0f}));

  ASSERT_EQ(incarc(2), -1);
  EXPECT_EQ(m.IDAMP, 2);
  EXPECT_TRUE(m.LDAMP);
  EXPECT_EQ(m.KOD, 3);
  EXPECT_EQ(m.zeta, 0.05f);
  // With structural damping (IDAMP 2) every element's CE must match analysis::STRCOEF; the next
  // line pins element 3 to a fixed number, so a change inside STRCOEF shows up too.
  for (int e = 1; e <= m.NEL; ++e) EXPECT_EQ(m.ELEMS(e).CE, analysis::STRCOEF(e)) << e;
  EXPECT_FLOAT_EQ(m.ELEMS(3).CE, 178.88544f);
  EXPECT_EQ(motion(2), V(4, 0.0f));  // step 0 rewritten for the case
  EXPECT_EQ(load(2), V(4, 0.0f));
  // The second case's masses replace the first's in cm.unf, so the file holds only the latest
  // case.
  EXPECT_EQ(cmFile(), (V{0.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(atEnd());  // KOD 3 reads no loading section

  // The Output File uses CRLF line ends, so every searched fragment carries "\r\n".
  const std::string out = output();
  EXPECT_TRUE(has(out, "  LOADING CASE NO.  1\r\n"));
  EXPECT_TRUE(has(out, "  LOADING CASE NO.  2\r\n\r\n Damping (Structural): zeta = 0.0500\r\n"));
  EXPECT_TRUE(has(out, " Loading Type: Exponential:  P = A*exp(omega*t)\r\n"));
  EXPECT_FALSE(has(out, "ERROR"));
}

TEST_F(LoadingFile, HarmonicThenExponentialWithDiameters) {
  open("harmonic.inc");
  head();
  ASSERT_EQ(incarc(1), -1);
  const auto& m = M();
  EXPECT_EQ(m.NIU, 0.8f);
  EXPECT_EQ(m.alfa_d, 0.3f);
  EXPECT_EQ(m.beta_d, 0.002f);
  EXPECT_EQ(m.OMEGA, 6.283185f);
  EXPECT_EQ(m.PHI, 0.5f);
  EXPECT_EQ(load(2), (V{1.0f, 1.0f, 3.0f, 4.0f}));
  EXPECT_EQ(load(3), (V{1.0f, 1.0f, 1.0f, 1.0f}));

  ASSERT_EQ(incarc(2), -1);
  EXPECT_EQ(m.NIU, 1.0f);
  EXPECT_EQ(m.OMEGA, -0.5f);
  EXPECT_EQ(m.PHI, 0.5f);  // left by the first case
  EXPECT_EQ(m.ELEMS(1).DIAM, 0.05f);
  EXPECT_EQ(m.ELEMS(3).DIAM, 0.1f);
  EXPECT_FLOAT_EQ(m.ELEMS(2).CDR, 0.03675f);  // 0.05*(1.225*1.2)*0.5
  // Element 3's diameter 0.1 is twice element 2's 0.05, so by the same formula its CDR doubles to
  // 0.0735.
  EXPECT_FLOAT_EQ(m.ELEMS(3).CDR, 0.0735f);
  EXPECT_EQ(load(3), (V{0.0f, 0.0f, 1.0f, 2.0f}));
  EXPECT_TRUE(atEnd());

  const std::string out = output();
  // lines() builds one block of consecutive lines, so this checks both the text and that the two
  // lines are adjacent.
  EXPECT_TRUE(has(out, lines({" OMEGA = 6.283185  (rad/sec)", " PHI =0.5  (radians)"})));
  EXPECT_TRUE(has(out, lines({"    2   3.   4.", "    3   1.   1."})));
  // The diameter table lists element ranges: 1 to 2 at 0.05, written in E format, and 3 to 3 at
  // 0.1, written in fixed format.
  EXPECT_TRUE(has(out, lines({"     Elements      Diameter (m)", "     1      2      5.000E-02",
                              "     3      3      0.100    "})));
  // A negative OMEGA writes no PHI line, so the OMEGA line runs straight into the blank lines and
  // the NODE heading.
  EXPECT_TRUE(has(out, " OMEGA = -0.5  (rad/sec)\r\n\r\n\r\n NODE"));  // no phase line
  EXPECT_TRUE(has(out, "    3   1.   2.\r\n"));
}

TEST_F(LoadingFile, GroundMotionInAllDirectionsAndInOne) {
  open("ground.inc");
  head();
  const auto& m = M();
  ASSERT_EQ(incarc(1), -1);
  EXPECT_EQ(m.AGSCALE, 2.0f);
  EXPECT_FALSE(m.AGONE);
  EXPECT_EQ(m.AG0(1), 0.2f);
  EXPECT_EQ(m.AG0(2), 0.4f);
  EXPECT_EQ(m.AG1(1), 0.6f);
  EXPECT_EQ(m.AG1(2), 0.8f);
  EXPECT_EQ(m.AG(1), 0.0f);
  EXPECT_EQ(m.TP, 0.02f);
  EXPECT_FLOAT_EQ(m.ELEMS(2).CDR, 0.06f);
  EXPECT_EQ(m.ELEMS(2).CE, analysis::STRCOEF(2));
  EXPECT_NE(m.ELEMS(2).CE, 0.0f);
  EXPECT_EQ(load(2), (V{0.0f, -9.81f, 0.0f, -9.81f}));  // no ground term in the loads

  ASSERT_EQ(incarc(2), -1);
  // The second case gives one direction, y: AGDIR is 2 and only the y component of AG0 and AG1 is
  // non-zero.
  EXPECT_TRUE(m.AGONE);
  EXPECT_EQ(m.AGDIR, 2);
  EXPECT_EQ(m.AGDIRL, "y");
  EXPECT_EQ(m.AG0(1), 0.0f);
  EXPECT_EQ(m.AG0(2), 0.5f);
  EXPECT_EQ(m.AG1(1), 0.0f);
  EXPECT_EQ(m.AG1(2), -0.5f);

  // The third case goes back to all directions; AGDIR returns to 0 and both components are set
  // again.
  ASSERT_EQ(incarc(3), -1);
  EXPECT_FALSE(m.AGONE);
  EXPECT_EQ(m.AGDIR, 0);
  EXPECT_EQ(m.AG0(1), 0.5f);
  EXPECT_EQ(m.AG0(2), 1.0f);
  EXPECT_EQ(m.AG1(1), 1.5f);
  EXPECT_EQ(m.AG1(2), 2.0f);
  EXPECT_TRUE(atEnd());

  const std::string out = output();
  EXPECT_TRUE(has(out, lines({" INITIAL ACCELERATIONS in X, Y Directions  (m/sec2)", " 0.2  0.4"})));
  EXPECT_TRUE(has(out, lines({"", " ACCELERATIONS at time 0.2E-01 in X, Y, Z Directions  (m/sec2)", " 0.6  0.8"})));
  EXPECT_TRUE(has(out, " 0.  -0.5\r\n"));
  EXPECT_TRUE(has(out, " 1.5  2.\r\n"));
  // Distributed masses only, under a one-direction accelerogram (the letter
  // gave no direction): the third case still shows its loads table.
  const auto third = out.find("  LOADING CASE NO.  3\r\n");
  ASSERT_NE(third, std::string::npos);
  // The search starts at the third case's heading, so a loads table from an earlier case cannot
  // satisfy it.
  EXPECT_NE(out.find("INITIAL LOADINGS", third), std::string::npos);
}

TEST_F(LoadingFile, RunsOfInitialConditions) {
  open("runs.inc", 12);
  head();
  ASSERT_EQ(incarc(1), -1);
  EXPECT_TRUE(atEnd());  // no damping: X.KV. reads no averaging coefficient
  // Node runs 5-7, 8-9 and 10-10 each share one row of initial values, which begins at column 15;
  // the trailing "" requires a line end after the last row.
  EXPECT_TRUE(has(output(), lines({at(" 5- 7", 15) + "  0.  0.  0.5   0.", at(" 8- 9", 15) + "  0.  0.  0.   0.",
                                   at("10-10", 15) + "  0.1E-02  0.  0.   -1.25", ""})));
}

// ro selects the Romanian texts, error is the single Output File line expected, and box is the
// console message that ends the run.
struct MassCase {
  const char* name;
  const char* file;
  bool ro;
  bool noDensity;  // type 2 without density
  const char* error;
  const char* box;
};

class MassCheck : public LoadingFile, public ::testing::WithParamInterface<MassCase> {};

// The case is read to its end, echoed and reported; then the box ends the run.
TEST_P(MassCheck, ReportsEveryMissingMassAndEndsTheRun) {
  const MassCase& c = GetParam();
  open(c.file, 4, 2, c.ro);
  // The density is cleared after open() has loaded the fixture and before head(), so material type
  // 2 reaches the mass check with RO 0.
  if (c.noDensity) M().RO(2) = 0.0f;
  head();
  // 1 means the run is ended once this case has been read and echoed.
  EXPECT_EQ(incarc(1), 1);
  const std::string out = output();
  // The error line must follow a blank line, hence the two CRLFs in front of it.
  const auto err = out.find(std::string("\r\n\r\n") + c.error + "\r\n");
  ASSERT_NE(err, std::string::npos) << out;
  // The match's text starts at err + 4, so searching from err + 5 skips it and finds only a second
  // copy.
  EXPECT_EQ(out.find(c.error, err + 5), std::string::npos);  // one line only
  EXPECT_NE(out.find(c.ro ? "CAZUL DE INCARCARE" : "LOADING CASE", err), std::string::npos);  // the echo follows
  EXPECT_TRUE(said(c.error));
  EXPECT_TRUE(said(c.box));
  // KOD 0 reads a loading section, whose TP is 0.01 in these files; otherwise the OMEGA echo shows
  // the case was read past its parameters.
  if (M().KOD == 0)  // the loading was read
    EXPECT_EQ(M().TP, 0.01f);
  else
    EXPECT_TRUE(has(out, " OMEGA = "));
  // A failed mass check leaves no cm.unf behind.
  EXPECT_FALSE(std::filesystem::exists("cm.unf"));
}

// The concentrated-mass file runs in both languages; the others run in English only.
const MassCase MASS_CASES[] = {
    {"ConcentratedEnglish", "massfail_concentrated.inc", false, false, "* ERROR: No MASS specificated in node     3",
     "Invalid Mass Model !"},
    {"ConcentratedRomanian", "massfail_concentrated.inc", true, false, "* EROARE: NU s-a specificat masa in nodul     3",
     "Model de masa invalid !"},
    {"Distributed", "massfail_distributed.inc", false, true, "* ERROR: Mass Density =0 - for material type  2",
     "Invalid Mass Model !"},
    {"Both", "massfail_both.inc", false, false, "* ERROR: Concentrated mass: NONE specificated", "Invalid Mass Model !"},
};
// Each test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Loading, MassCheck, ::testing::ValuesIn(MASS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the material types that hold an element need a density.
struct DensityCase {
  const char* name;
  int lastel[3];  // LASTEL of types 1 to 3
  float ro[3];    // their densities
};

class DensityOfTypesInUse : public LoadingFile, public ::testing::WithParamInterface<DensityCase> {};

// The fixture's LASTEL and RO values are overridden before head(). In the second case type 1 holds
// elements 1 to 2, type 2 none (LASTEL 0) and type 3 element 3, so type 2's zero density is never
// asked for.
TEST_P(DensityOfTypesInUse, UnusedTypesNeedNone) {
  const DensityCase& c = GetParam();
  open("massfail_distributed.inc");
  for (int t = 1; t <= 3; ++t) {
    M().LASTEL(t) = c.lastel[t - 1];
    M().RO(t) = c.ro[t - 1];
  }
  head();
  EXPECT_EQ(incarc(1), -1);
  EXPECT_FALSE(has(output(), "ERROR"));
  EXPECT_FALSE(said("Invalid Mass Model !"));
}

// Each row gives zero density only to a type that holds no element.
const DensityCase DENSITY_CASES[] = {
    {"OnlyType2HoldsElements", {0, 3, 0}, {0.0f, 2.0f, 0.0f}},
    {"Type2BetweenHoldsNone", {2, 0, 3}, {7.85f, 0.0f, 1.0f}},
};
INSTANTIATE_TEST_SUITE_P(Loading, DensityOfTypesInUse, ::testing::ValuesIn(DENSITY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A mass model outside 0..2 is read as both kinds of mass, with one warning on
// the console in the run's language.
class MassModelBeyondTheTable : public LoadingFile, public ::testing::WithParamInterface<bool> {};

// IMASS 3 lies outside 0..2 and must come back as 2, with the warning in the run's language.
TEST_P(MassModelBeyondTheTable, IsTakenAsBothKindsWithAWarning) {
  const bool ro = GetParam();
  open("imass_beyond.inc", 4, 2, ro);
  head();
  EXPECT_EQ(incarc(1), -1);
  EXPECT_EQ(M().IMASS, 2);
  const std::string warning = ro ? "  * IMASS = 3 este considerat 2: mase concentrate + distribuite"
                                 : "  * IMASS = 3 is taken as 2: concentrated + distributed masses";
  // The warning must appear exactly once, and the next check rules out any other console line
  // naming IMASS.
  EXPECT_EQ(std::count(console.begin(), console.end(), warning), 1) << warning;
  EXPECT_EQ(std::count_if(console.begin(), console.end(), [](const std::string& l) { return has(l, "IMASS"); }), 1);
  EXPECT_TRUE(has(output(), ro ? "Mase concentrate + distribuite" : "Concentrated + Distributed Mass"));
  // Unlike the discrete case, the last node here also carries 1.5 in cm.unf.
  EXPECT_EQ(cmFile(), (V{0.0f, 1.5f, 1.5f, 1.5f}));
}

INSTANTIATE_TEST_SUITE_P(Loading, MassModelBeyondTheTable, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Romanian" : "English"); });

// The row 4 to 0 is rejected with its error line, and the row after it is still read, so elements
// 1 to 3 all take diameter 0.2.
TEST_F(LoadingFile, DiameterErrorIsReportedAndEndsTheRunAfterTheCase) {
  open("diameter_error.inc");
  head();
  EXPECT_EQ(incarc(1), 1);
  const std::string out = output();
  EXPECT_TRUE(has(out, lines({"     Elements      Diameter (m)", "     4      0      0.100    ",
                              " * Errors in Element Indices for Diameter Specification !",
                              "     1      3      0.200    "})));
  EXPECT_TRUE(has(out, "  LOADING CASE NO.  1"));
  for (int e = 1; e <= 3; ++e) {
    EXPECT_EQ(M().ELEMS(e).DIAM, 0.2f);
    EXPECT_EQ(M().ELEMS(e).CDR, 0.0f);  // not derived
  }
  // After the case is echoed, the diameter error ends the run with its own console box.
  EXPECT_TRUE(said("Errors in Element Indices for Diameters !"));
  EXPECT_FALSE(said("Invalid Mass Model !"));
}

// Both errors in one case: the mass box alone ends the run.
TEST_F(LoadingFile, MassErrorTakesPrecedenceOverDiameterError) {
  open("diameter_and_mass.inc");
  head();
  EXPECT_EQ(incarc(1), 1);
  EXPECT_TRUE(has(output(), " * Errors in Element Indices for Diameter Specification !\r\n"));
  EXPECT_TRUE(said("Invalid Mass Model !"));
  // Only the mass box is shown; the diameter box never reaches the console.
  EXPECT_FALSE(said("Errors in Element Indices for Diameters !"));
}

// line must appear both on the console and in the Output File; stop must be the last console line.
struct RejectCase {
  const char* name;
  const char* file;
  std::string line;
  const char* stop;
};

class Rejection : public LoadingFile, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(Rejection, MessageOnConsoleAndInOutputThenStop) {
  const RejectCase& c = GetParam();
  open(c.file);
  head();
  EXPECT_EQ(incarc(1), 1);
  EXPECT_TRUE(said(c.line)) << c.line;
  ASSERT_FALSE(console.empty());
  // Nothing may be said on the console after the stop line.
  EXPECT_EQ(console.back(), c.stop);
  EXPECT_TRUE(has(output(), c.line + "\r\n"));
}

// Integers as the messages print them, right-aligned in a fixed-width field.
const std::string I5 = "           5", I0 = "           0", I3 = "           3";
const RejectCase REJECTS[] = {
    {"Idamp", "reject_idamp.inc", "  * Invalid Value for IDAMP: " + I5, " INCARC: Invalid Value for IDAMP"},
    {"Lnit", "reject_lnit.inc", "  * Invalid Value for LNIT: " + I0, " INCARC: Invalid Value for LNIT"},
    {"Kod", "reject_kod.inc", "  * Invalid Value for KOD:           -3", " INCARC: Invalid Value for KOD"},
    {"Dt", "reject_dt.inc", "  * Invalid Value for DT:   0.0000000E+00", " INCARC: Invalid Value for DT"},
    {"NegativeEps", "reject_eps.inc", "  * Invalid Value for EPS:  -1.0000000E-03", " INCARC: Invalid Value for EPS"},
    {"NegativeTt", "reject_tt.inc", "  * Invalid Value for TT:  -5.0000000E-02", " INCARC: Invalid Value for TT"},
    {"NegativeTtk", "reject_ttk.inc", "  * Invalid Value for TTK:  -1.0000000E-02", " INCARC: Invalid Value for TTK"},
    {"NodeInInitialConditions", "reject_node_initial.inc", "  * Node indices out of range (initial conditions):" + I3 + I5,
     " INCARC: Node indices out of range"},
    {"NodeInMasses", "reject_node_masses.inc", "  * Node indices out of range (masses and loads):" + I0 + I0,
     " INCARC: Node indices out of range"},
    {"NodeAtFirstPoint", "reject_node_point.inc", "  * Node indices out of range (first load point):" + I5 + I5,
     " INCARC: Node indices out of range"},
};
// Each test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Loading, Rejection, ::testing::ValuesIn(REJECTS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
