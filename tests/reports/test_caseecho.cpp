// The loading-case echo with its initial-condition tables and the load,
// acceleration and harmonic reports, compared with Output File text written
// from the layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/caseecho.h"
#include "reports/loadrep.h"
#include "tests/fileio/workdir.h"

namespace {

using model::M;

// `s` followed by blanks up to column `col` - 1: the next text starts in `col`.
std::string at(std::string s, std::size_t col) {
  // Pads with blanks or cuts to exactly col - 1 characters, so at("ab", 5) is "ab" and two blanks,
  // and the text appended next starts in column 5. Text longer than col - 1 is cut.
  s.resize(col - 1, ' ');
  return s;
}

// Each line ends in CR LF, the last one included, so the result compares with the whole report
// file as written.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Only the data pointers are passed, so each vector must hold NGL values. Motion goes into the
// records of step 0, the initial conditions.
void motion(int n, std::vector<float> x, std::vector<float> v) { model::writeMotion(0, n, x.data(), v.data()); }
void load(int n, std::vector<float> p, std::vector<float> pn) { model::writeLoad(n, p.data(), pn.data()); }

// Builds a fresh model for each test, with unit 2 opened on case.rez as the report file and the
// motion and load work files opened new.
class CaseEcho : public WorkDir {
 protected:
  // NN nodes of NGL directions, units m, m2, kN; work files open.
  void model(int nn, int ngl, bool ro) {
    // The model is reset before it is rebuilt. That lets model() be called again within one test,
    // as the language loops do, without earlier settings showing through.
    model::resetModel();
    auto& m = M();
    m.NN = nn;
    m.NGL = ngl;
    m.kodTopo = 1;
    m.LANGRO = ro;
    m.UNITS(1) = "m";
    m.UNITS(2) = "m2";
    m.UNITS(3) = "kN";
    model::allocNodes();
    fileio::open(2, "case.rez", fileio::Status::UNKNOWN);
    model::openU01(fileio::Status::NEW);
    model::openP(fileio::Status::NEW);
    // Every node gets an all-zero motion and load record before the test writes its own, so nodes
    // the test leaves alone read as at rest and unloaded.
    std::vector<float> z(static_cast<std::size_t>(ngl), 0.0f);
    for (int n = 1; n <= nn; ++n) {
      model::writeMotion(0, n, z.data(), z.data());
      model::writeLoad(n, z.data(), z.data());
    }
  }
  // Unit 2 is closed before the file is read, so the whole report text is written out. The next
  // model() call opens it again.
  std::string output() {
    fileio::close(2);
    return slurp("case.rez");
  }
  // Resetting on teardown keeps this test's model out of the next test.
  ~CaseEcho() override { model::resetModel(); }
};

// A plane case without damping, discrete loading, concentrated masses.
void discretePlaneCase() {
  // These settings map to the golden lines. LDAMP false gives "Damping: NO", KOD 0 gives "Loading
  // Type: Discrete", IMASS 0 gives the concentrated mass model and IPRINT 2 gives motion history
  // with maximum values. With METHOD 0, EPS is a tolerance on acceleration in m/sec2.
  auto& m = M();
  m.METHOD = 0;
  m.LDAMP = false;
  m.LNIT = 20;
  m.EPS = 1.0e-4f;
  m.KOD = 0;
  m.DT = 0.01f;
  m.TT = 2.0f;
  m.IMASS = 0;
  m.G = 9.81f;
  m.IPRINT = 2;
  m.TTK = 2.0f;
  // Nodes 1-4 at rest, 5-7 one velocity, 8-9 at rest, 10 another motion, 11-12 at rest.
  for (int n = 5; n <= 7; ++n) motion(n, {0.0f, 0.0f}, {0.5f, 0.0f});
  // Node 10's 0.001 prints as 0.1E-02 in the motion table, while its velocity -1.25 stays in fixed
  // form.
  motion(10, {0.001f, 0.0f}, {0.0f, -1.25f});
  load(2, {10.0f, -5.0f}, {10.0f, -5.0f});
  // Node 2 has a load and a mass, node 3 only a mass and node 4 only a load. All three are listed,
  // with 0. in the columns they lack.
  load(4, {0.0f, 2.5e6f}, {0.0f, 2.5e6f});
  m.NODES(2).CMASS = 1.5f;
  m.NODES(3).CMASS = 2.0f;
}

// The English title starts with a blank and the Romanian one does not; the tables are compared
// character for character.
const std::string DV_EN = " NODES        INITIAL DISPLACEMENTS and VELOCITIES in X, Y Directions";
const std::string DV_RO = "NODURI        DEPLASARI si VITEZE INITIALE in directiile X,Y";

// Runs of consecutive nodes with the same motion share one line, as 5- 7. The at-rest runs 1-4 and
// 11-12 at the ends are left out, while 8- 9, between moving nodes, is listed. Node numbers take
// two places here, against one in the three-node case, and the mass column starts in column 54.
std::vector<std::string> discreteTables(bool ro) {
  return {
      "",
      "",
      ro ? DV_RO : DV_EN,
      at(at("", 15) + "(m)", 45) + "(m/sec)",
      at(" 5- 7", 15) + "  0.  0.  0.5   0.",
      at(" 8- 9", 15) + "  0.  0.  0.   0.",
      at("10-10", 15) + "  0.1E-02  0.  0.   -1.25",
      "",
      at(ro ? "NOD   INCARCARI INITIALE in directiile X, Y" : "NODE  INITIAL LOADINGS in X, Y directions", 54) +
          (ro ? "Masa Concentrata" : "Concentrated Mass"),
      at("      (kN)", 54) + "(kN/(m/sec2))",
      at("   2  10.  -5.", 54) + "1.5",
      at("   3  0.  0.", 54) + "2.",
      at("   4  0.  2500000.", 54) + "0.",
  };
}

TEST_F(CaseEcho, DiscretePlaneCaseInEnglish) {
  model(12, 2, false);
  discretePlaneCase();
  // The case number takes two places after "NO. ", so case 1 prints as " 1" and case 12 as "12".
  reports::ECHOCASEEN(1);
  std::vector<std::string> want = {
      "",
      "",
      "  LOADING CASE NO.  1",
      "",
      " Damping: NO",
      "",
      " Limit Number of Iterations (LNIT)= 20",
      "",
      " Tolerance to Acceleration (EPS)= 1.E-04  (m/sec2)",
      "",
      " Loading Type: Discrete",
      "",
      " Time Step (DT) = 1.E-02;    Response Time (TT) = 2.",
      "",
      " Mass Model: Concentrated Mass",
      "",
      " Gravity Acceleration (G) = 9.81  (m/sec2)",
      "",
      " Printing:  Motion History & Maximum Values",
  };
  for (const auto& l : discreteTables(false)) want.push_back(l);
  // The whole file is compared, so any extra, missing or reordered line fails.
  EXPECT_EQ(output(), joined(want));
}

TEST_F(CaseEcho, DiscretePlaneCaseInRomanian) {
  // model() sets LANGRO, and the tables under the Romanian header are expected in Romanian too.
  model(12, 2, true);
  discretePlaneCase();
  reports::ECHOCASERO(1);
  std::vector<std::string> want = {
      "",
      "",
      "  CAZUL DE INCARCARE NR. 1",
      "",
      " Amortizare: NU",
      "",
      " Numarul limita de iteratii (LNIT)= 20",
      "",
      " Toleranta la acceleratie (EPS)= 1.E-04  (m/sec2)",
      "",
      " Tip de incarcare: Discreta",
      "",
      " Pasul de timp (DT) = 1.E-02;    Timp de raspuns (TT) = 2.",
      "",
      " Modelul de masa: Mase concentrate",
      "",
      " Acceleratia gravitatiei (G) = 9.81  (m/sec2)",
      "",
      " Tiparire: Istoria miscarii + Valorile maxime",
  };
  for (const auto& l : discreteTables(true)) want.push_back(l);
  EXPECT_EQ(output(), joined(want));
}

// A space case under a one-direction accelerogram, X.KV. with averaging,
// aerodynamic and structural damping, both mass kinds.
void groundSpaceCase() {
  // METHOD 1 makes the EPS line a tolerance on the acceleration derivative in m/sec3. IDAMP 4
  // prints both the aerodynamic and the structural damping lines, joined by "and", and NIU 0.5
  // gives the averaging line. KOD -2 gives the one-direction accelerogram, IMASS 2 concentrated
  // plus distributed mass, and IPRINT 1 history up to TTK.
  auto& m = M();
  m.METHOD = 1;
  m.LDAMP = true;
  m.IDAMP = 4;
  m.ro_air = 1.225f;
  m.C_Drag = 1.2f;
  m.zeta = 0.02f;
  m.NIU = 0.5f;
  m.LNIT = 5;
  m.EPS = 0.001f;
  m.KOD = -2;
  m.DT = 0.005f;
  m.TT = 1.5f;
  m.IMASS = 2;
  m.G = 9.81f;
  m.IPRINT = 1;
  m.TTK = 0.75f;
  // The initial ground acceleration in Z appears as the last table, " 0.  0.  -0.5".
  m.AG0(3) = -0.5f;
  motion(2, {0.0f, 0.0f, 0.25f}, {1.0f, 0.0f, 0.0f});
  load(2, {0.0f, 0.0f, -50.0f}, {0.0f, 0.0f, -50.0f});
  load(3, {1.5f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f});
  m.NODES(2).CMASS = 100.0f;
}

// With three directions, the velocity and mass columns both start in column 57. With three nodes,
// each end of the node range takes one place, 2-2.
std::vector<std::string> groundTables(bool ro) {
  return {
      "",
      "",
      ro ? "NODURI        DEPLASARI si VITEZE INITIALE in directiile X,Y,Z"
         : " NODES        INITIAL DISPLACEMENTS and VELOCITIES in X, Y, Z Directions",
      at(at("", 15) + "(m)", 57) + "(m/sec)",
      at("2-2", 15) + "  0.  0.  0.25   1.  0.  0.",
      "",
      at(ro ? "NOD   INCARCARI INITIALE in directiile X, Y, Z" : "NODE  INITIAL LOADINGS in X, Y, Z, directions", 57) +
          (ro ? "Masa Concentrata" : "Concentrated Mass"),
      at("      (kN)", 57) + "(kN/(m/sec2))",
      at("   2  0.  0.  -50.", 57) + "100.",
      at("   3  1.5  0.  0.", 57) + "0.",
      "",
      "",
      ro ? " ACCELERATII INITIALE in directiile X, Y, Z  (m/sec2)" : " INITIAL ACCELERATIONS in X, Y, Z Directions  (m/sec2)",
      " 0.  0.  -0.5",
  };
}

TEST_F(CaseEcho, GroundMotionSpaceCaseInEnglish) {
  model(3, 3, false);
  groundSpaceCase();
  reports::ECHOCASEEN(7);
  std::vector<std::string> want = {
      "",
      "",
      "  LOADING CASE NO.  7",
      "",
      " Damping (Aerodynamic): ro_air = 1.22500   C_Drag = 1.2000",
      " and",
      " Damping (Structural): zeta = 0.0200",
      "",
      " Averaging: NIU =0.50",
      "",
      " Limit Number of Iterations (LNIT)= 5",
      "",
      " Tolerance to Acceleration Derivative (EPS) = 1.E-03  (m/sec3)",
      "",
      " Loading Type: Accelerogram 1 direction",
      "",
      " Time Step (DT) = 5.E-03;    Response Time (TT) = 1.5",
      "",
      " Mass Model: Concentrated + Distributed Mass",
      "",
      " Gravity Acceleration (G) = 9.81  (m/sec2)",
      "",
      " Printing: Motion History up to Time TTK = 0.75",
  };
  for (const auto& l : groundTables(false)) want.push_back(l);
  EXPECT_EQ(output(), joined(want));
}

TEST_F(CaseEcho, GroundMotionSpaceCaseInRomanian) {
  model(3, 3, true);
  groundSpaceCase();
  reports::ECHOCASERO(7);
  std::vector<std::string> want = {
      "",
      "",
      "  CAZUL DE INCARCARE NR. 7",
      "",
      " Amortizare aerodinamica: ro_aer = 1.22500   C_drag = 1.2000",
      " si",
      " Amortizare structurala (de element): zeta = 0.0200",
      "",
      " Mediere: NIU =0.50",
      "",
      " Numarul limita de iteratii (LNIT)= 5",
      "",
      " Toleranta la derivata acceleratiei (EPS)= 1.E-03  (m/sec3)",
      "",
      " Tip de incarcare: Accelerograma -1 directie",
      "",
      " Pasul de timp (DT) = 5.E-03;    Timp de raspuns (TT) = 1.5",
      "",
      " Modelul de masa: Mase concentrate + distribuite",
      "",
      " Acceleratia gravitatiei (G) = 9.81  (m/sec2)",
      "",
      " Tiparire: Istoria miscarii pana la timpul TTK = 0.75",
  };
  for (const auto& l : groundTables(true)) want.push_back(l);
  EXPECT_EQ(output(), joined(want));
}

// The damping and printing lines that the two goldens do not show, and the
// tables' empty forms.
TEST_F(CaseEcho, DampingPrintingAndEmptyTables) {
  // Only header lines and empty forms are checked here. No motion is written beyond the zero
  // records, so the motion table shows its empty form.
  model(3, 2, false);
  auto& m = M();
  m.METHOD = 1;
  m.LDAMP = true;
  m.NIU = 1.0f;
  m.LNIT = 1;
  m.KOD = -1;
  m.IMASS = 1;  // distributed masses with all-direction ground motion: no loads table
  m.IPRINT = -1;
  struct {
    int idamp;
    std::string line;
  } damping[] = {{1, " Damping (Raleigh): alfa_d = 0.1000, beta_d = 0.0025"}, {2, " Damping (Structural): zeta = 0.0500"}};
  m.alfa_d = 0.1f;
  m.beta_d = 0.0025f;
  m.zeta = 0.05f;
  // Both echoes go to the same file one after the other. The checks below only look for each text
  // somewhere in it.
  for (const auto& d : damping) {
    m.IDAMP = d.idamp;
    reports::ECHOCASEEN(12);
  }
  const std::string out = output();
  // NIU 1.0 prints " No Averaging" right after each damping line and a blank line.
  for (const auto& d : damping) EXPECT_NE(out.find("\r\n\r\n" + d.line + "\r\n\r\n No Averaging\r\n"), std::string::npos) << d.line;
  EXPECT_NE(out.find("  LOADING CASE NO. 12\r\n"), std::string::npos);
  EXPECT_NE(out.find(" Printing:  Nothing\r\n"), std::string::npos);
  // The empty motion table: Null from column 15 under the displacement unit, and again from column
  // 45 under the velocity unit.
  EXPECT_NE(out.find(at("", 15) + at("Null", 45 - 14) + "Null\r\n"), std::string::npos);
  EXPECT_EQ(out.find("LOADINGS"), std::string::npos);
  EXPECT_EQ(out.find("ACCELERATIONS"), std::string::npos);
}

// INITLOADTAB alone, on a Romanian model with no loads and no masses, writes only the none line:
// Nu from column 7 and again from column 54.
TEST_F(CaseEcho, NoLoadsAndNoMassesShowTheNoneLine) {
  model(9, 2, true);
  M().KOD = 0;
  reports::INITLOADTAB();
  EXPECT_EQ(output(), at(at("", 7) + "Nu", 54) + "Nu\r\n");
}

// The mass unit is force/(length/sec2). Inside the outer brackets it would be 48 characters,
// ABCDEFGHIJKLMNOPQRST/(abcdefghijklmnopqrst/sec2). Cut to 40, it ends at ...qr, just before the
// closing bracket.
TEST_F(CaseEcho, LongUnitsCutTheMassUnitAtFortyCharacters) {
  model(2, 2, false);
  M().UNITS(1) = "abcdefghijklmnopqrst";
  M().UNITS(3) = "ABCDEFGHIJKLMNOPQRST";
  M().KOD = 0;
  reports::ECHOCASEEN(1);
  EXPECT_NE(output().find("(ABCDEFGHIJKLMNOPQRST/(abcdefghijklmnopqr)\r\n"), std::string::npos);
}

// ---- Load, acceleration and harmonic reports ----------------------------

TEST_F(CaseEcho, LoadsAtALoadPointInBothLanguages) {
  // Each pass rebuilds the model in one language and reads its report alone.
  for (bool ro : {false, true}) {
    model(12, 2, ro);
    // writeLoad takes two load vectors. Node 3 has zeros in the first and 1.5 in the second, and
    // it is listed with the second.
    load(3, {0.0f, 0.0f}, {1.5f, 0.0f});
    load(5, {7.0f, 0.0f}, {0.0f, 0.0f});  // loaded before the point only: not listed
    reports::LOADREP(0.5f);
    // Node numbers take four places in English and three in Romanian.
    const std::string want = ro ? joined({"", "NOD  INCARCARI la timpul 0.5 in directiile X,Y  (kN)", "  3  1.5  0."})
                                : joined({"", "NODE  LOADINGS at Time 0.5 in X, Y directions  (kN)", "   3  1.5  0."});
    EXPECT_EQ(output(), want) << ro;
  }
}

// Each LOADTAB call writes one table: first node 2 with its third component, then, after the load
// is zeroed, the none line in English, and with LANGRO set, in Romanian.
TEST_F(CaseEcho, LoadTableListsAThirdComponentAndShowsNone) {
  model(4, 3, false);
  load(2, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5f});
  reports::LOADTAB();
  load(2, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  reports::LOADTAB();
  M().LANGRO = true;
  reports::LOADTAB();
  EXPECT_EQ(output(), joined({"   2  0.  0.  1.5", "      None", "     Nu"}));
}

// Only NGL = 2 values are printed, though the heading names X, Y and Z.
TEST_F(CaseEcho, GroundAccelerationsInBothLanguages) {
  for (bool ro : {false, true}) {
    model(2, 2, ro);
    M().AG1(1) = 0.25f;
    M().AG1(2) = -1.0f;
    reports::ACCREP(0.5f);
    const std::string head = ro ? " ACCELERATII la timpul 0.5 in directiile X, Y, Z  (m/sec2)"
                                : " ACCELERATIONS at time 0.5 in X, Y, Z Directions  (m/sec2)";
    EXPECT_EQ(output(), joined({"", head, " 0.25  -1."})) << ro;
  }
}

// KOD 1 prints OMEGA and PHI before the amplitudes. Node 6, with zeros in its second vector, is
// left out, and node 4 shows its second vector, 2. and 0..
TEST_F(CaseEcho, HarmonicAndExponentialAmplitudes) {
  model(9, 2, false);
  M().KOD = 1;
  M().OMEGA = 6.283185f;
  M().PHI = 0.5f;
  load(4, {1.0f, 1.0f}, {2.0f, 0.0f});
  load(6, {1.0f, 1.0f}, {0.0f, 0.0f});
  reports::HARMREP();
  EXPECT_EQ(output(), joined({"", " OMEGA = 6.283185  (rad/sec)", " PHI =0.5  (radians)", "", "",
                              " NODE   AMPLITUDES in X, Y, Z Directions  (kN)", "    4   2.   0."}));

  // The second model, Romanian with KOD 2, prints OMEGA alone with no PHI line, and its node
  // numbers are one place narrower.
  model(9, 2, true);
  M().KOD = 2;
  M().OMEGA = -0.5f;
  load(4, {0.0f, 0.0f}, {2.0f, 0.0f});
  reports::HARMREP();
  EXPECT_EQ(output(), joined({"", " OMEGA = -0.5  (rad/sec)", "", "", " NOD   AMPLITUDINI in directiile X, Y, Z  (kN)",
                              "   4   2.   0."}));
}

}  // namespace
