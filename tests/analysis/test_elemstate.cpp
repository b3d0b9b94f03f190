// Element states: chords and stretches from the displacements, the law
// chosen by the stress sign, slack cables, reference points, ruptures and the
// broken-element question.
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/elemstate.h"
#include "tests/analysis/twobar.h"

namespace {

using model::M;

// Element 1, a cable (type 1), runs from node 1 along X; element 2, a bar
// (type 2), from node 1 along Y; both of length 2 and area 1. Law tables as
// in the material-law tests: moduli 64, 32, 16, 8, 4, end strains 0.25, 0.5,
// 1, 1.5, 2, end stresses 16, 24, 32, 36, 38.
class ElemState : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    model::Model& m = M();
    m.NN = 3, m.NEL = 2, m.NGL = 2, m.DT = 0.1f, m.ASKBRK = true;
    const float E[5] = {64, 32, 16, 8, 4}, eps[5] = {0.25f, 0.5f, 1, 1.5f, 2}, sig[5] = {16, 24, 32, 36, 38};
    for (int t = 1; t <= 2; ++t)
      for (int k = 1; k <= 5; ++k) {
        m.Y0(t, k) = m.Y0_(t, k) = E[k - 1];
        m.STRAIN(t, k) = eps[k - 1], m.STRAIN_(t, k) = -eps[k - 1];
        m.SIGMA(t, k) = sig[k - 1], m.SIGMA_(t, k) = -sig[k - 1];
      }
    m.LASTEL(1) = 1, m.LASTEL(2) = 2;
    model::allocElems();
    for (int e = 1; e <= 2; ++e) {
      model::ELEMREC& el = m.ELEMS(e);
      el.IN = 1, el.FN = e + 1, el.L0 = 2.0f, el.AREA = 1.0f, el.E0FAC = 1.0f;
      el.COS0(e) = 1.0f;
      model::STATEREC& st = m.STATES(e);
      st.CHORD(e) = 1.0f, st.ET = 64.0f;
    }
    m.BRKMARK.allocate(2, 0);
    model::openU01(fileio::Status::NEW);
    model::openEl(fileio::Status::NEW);
    for (int e = 1; e <= 2; ++e) model::writeState(0, e, m.STATES(e));
    fileio::open(2, "out.rez", fileio::Status::NEW);
    for (int s = 0; s <= 20; ++s)
      for (int n = 1; n <= 3; ++n) move(s, n, 0.0f, 0.0f);
  }
  // Element e starts the analysis on segment s with the reference point
  // (lamref, sigref), in STATES and in its step-0 record.
  static void start(int e, int s, float sigref, float lamref) {
    model::STATEREC& st = M().STATES(e);
    st.ISEG = s, st.SIGREF = st.SIG = sigref, st.LAMREF = lamref;
    model::writeState(0, e, st);
  }
  static void move(int step, int node, float ux, float uy) {
    const float X[2] = {ux, uy}, V[2] = {0.0f, 0.0f};
    model::writeMotion(step, node, X, V);
  }
  // With the law starts of `starts` where it holds them.
  float run(int mode) {
    float status = 99.0f;
    analysis::ELEMSTATE(mode, status, starts);
    return status;
  }
  analysis::Assembly starts;
  std::vector<std::string> output() {
    fileio::close(2);
    return lines("out.rez");
  }
  static int count(const std::vector<std::string>& ls, const std::string& what) {
    int n = 0;
    for (const auto& l : ls) n += l.find(what) != std::string::npos;
    return n;
  }
};

TEST_F(ElemState, ReferencePointMovesOnlyAtTheEndOfTheStep) {
  M().IDT = 1;
  move(1, 2, 0.5f, 0.0f);  // stretch 1.25: strain 0.25, the end of segment 1
  EXPECT_EQ(run(0), 0.0f);
  const model::STATEREC& s = M().STATES(1);
  EXPECT_EQ(s.CHORD(1), 1.25f);
  EXPECT_EQ(s.LAMBDA, 1.25f);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.SIG, 16.0f);
  EXPECT_EQ(s.ET, 32.0f);
  EXPECT_EQ(s.NAX, 16.0f / 1.25f);
  EXPECT_EQ(s.LAMREF, 1.0f);
  EXPECT_EQ(s.SIGREF, 0.0f);
  // The end-of-step call starts again from the first segment and reaches the
  // same point, which becomes the reference point.
  EXPECT_EQ(run(1), 0.0f);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.SIG, 16.0f);
  EXPECT_EQ(s.LAMREF, 1.25f);
  EXPECT_EQ(s.SIGREF, 16.0f);
  // The record of the step holds the same state.
  model::STATEREC r;
  r.CHORD.allocate(2, 0.0f);
  model::readState(1, 1, r);
  EXPECT_EQ(r.LAMBDA, 1.25f);
  EXPECT_EQ(r.ISEG, 1);
  EXPECT_EQ(r.NAX, s.NAX);
  EXPECT_EQ(r.LAMREF, 1.25f);
  // The unmoved bar stays on its first segment.
  EXPECT_EQ(M().STATES(2).SIG, 0.0f);
  EXPECT_EQ(M().STATES(2).ET, 64.0f);
}

// The starting points kept at the start of a step stand for the records of
// the previous step while they hold that step; dropped, or kept for another
// step, the record is read. A record of step 1 written over with the
// reference point (1.25, 0) after the keep tells the two apart: at the
// stretch 1.25 the copy (1.25, 16) gives 16, the record 0.
TEST_F(ElemState, KeptStartsStandForTheRecordsOfThePreviousStep) {
  M().IDT = 1;
  move(1, 2, 0.5f, 0.0f);
  EXPECT_EQ(run(1), 0.0f);
  M().IDT = 2;
  starts.computeLawStarts();
  model::STATEREC other = M().STATES(1);
  other.SIGREF = 0.0f;
  model::writeState(1, 1, other);
  move(2, 2, 0.5f, 0.0f);
  const model::STATEREC& s = M().STATES(1);
  EXPECT_EQ(run(0), 0.0f);
  EXPECT_EQ(s.SIG, 16.0f);
  starts.freeLawStarts();
  EXPECT_EQ(run(0), 0.0f);
  EXPECT_EQ(s.SIG, 0.0f);
  M().IDT = 1;
  starts.computeLawStarts();  // holds step 0
  M().IDT = 2;
  EXPECT_EQ(run(0), 0.0f);
  EXPECT_EQ(s.SIG, 0.0f);
  starts.freeLawStarts();
}

// Unloading at the end of a step keeps the reference point: the element
// runs down and back up the line of the first modulus through it.
TEST_F(ElemState, UnloadingKeepsTheReferencePoint) {
  M().IDT = 1;
  move(1, 2, 0.5f, 0.0f);  // stretch 1.25: the end of segment 1
  EXPECT_EQ(run(1), 0.0f);
  const model::STATEREC& s = M().STATES(1);
  EXPECT_EQ(s.LAMREF, 1.25f);
  EXPECT_EQ(s.SIGREF, 16.0f);
  M().IDT = 2;
  move(2, 2, 0.25f, 0.0f);  // back to 1.125: 16 - 0.125*64
  EXPECT_EQ(run(1), 0.0f);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.SIG, 8.0f);
  EXPECT_EQ(s.ET, 64.0f);
  EXPECT_EQ(s.LAMREF, 1.25f);
  EXPECT_EQ(s.SIGREF, 16.0f);
  move(2, 2, 0.5f, 0.0f);  // reloaded to the reference point: segment 2 again
  EXPECT_EQ(run(1), 0.0f);
  EXPECT_EQ(s.SIG, 16.0f);
  EXPECT_EQ(s.ET, 32.0f);
}

// A predictor beyond the end of the first segment, corrected back within
// it: the bar stays elastic, with the stress of the first modulus.
TEST_F(ElemState, OvershootCorrectedBackStaysOnTheFirstSegment) {
  M().IDT = 1;
  move(1, 2, 0.75f, 0.0f);  // strain 0.375: 16 + 0.125*32 on segment 2
  EXPECT_EQ(run(0), 0.0f);
  const model::STATEREC& s = M().STATES(1);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.SIG, 20.0f);
  move(1, 2, 0.25f, 0.0f);  // strain 0.125: 0.125*64
  for (int mode : {0, 1}) {
    EXPECT_EQ(run(mode), 0.0f);
    EXPECT_EQ(s.ISEG, 0);
    EXPECT_EQ(s.SIG, 8.0f);
    EXPECT_EQ(s.ET, 64.0f);
  }
  EXPECT_EQ(s.SIGREF, 8.0f);
  EXPECT_EQ(s.LAMREF, 1.125f);
}

// Stress on the curve at strain n/8 (steps n = 1..15) of the fixture's law.
float onCurve(int n) {
  const float at[16] = {0, 8, 16, 20, 24, 26, 28, 30, 32, 33, 34, 35, 36, 36.5f, 37, 37.5f};
  return at[n];
}

// A bar ramped by 1/8 of strain per step, each step predicted 1/16 beyond
// the strain it converges to: it follows the curve through every segment
// end and breaks at the step whose strain is the end of the last segment.
TEST_F(ElemState, RampWithOvershootsBreaksAtTheEndOfTheLastSegment) {
  typed = {"y"};
  const model::STATEREC& s = M().STATES(2);
  int n = 0;
  while (s.ISEG >= 0 && n < 20) {
    M().IDT = ++n;
    move(n, 3, 0.0f, 0.25f * static_cast<float>(n) + 0.125f);
    run(0);
    move(n, 3, 0.0f, 0.25f * static_cast<float>(n));
    run(0);
    run(1);
    if (s.ISEG >= 0 && n < 16) {
      EXPECT_EQ(s.SIG, onCurve(n)) << n;
      EXPECT_EQ(s.SIGREF, onCurve(n)) << n;
    }
  }
  EXPECT_EQ(n, 16);
  EXPECT_EQ(s.ISEG, -1);
  EXPECT_EQ(count(output(), " * Element 2 is broken. Sigma = 3.825E+01; t = 1.600E+00 (sec)"), 1);
}

// A cable yielded to the reference point (1.375, 20), whose zero-stress
// stretch is 1.375 - 20/64 = 1.0625, goes slack at 1.0 and keeps that
// point, so it tightens again past 1.0625 on the line through it.
TEST_F(ElemState, SlackCableKeepsItsReferencePoint) {
  start(1, 1, 20.0f, 1.375f);
  M().IDT = 1;
  move(1, 2, 0.0f, 0.0f);  // stretch 1.0: the law gives 20 - 0.375*64 = -4
  EXPECT_EQ(run(1), 0.0f);
  const model::STATEREC& s = M().STATES(1);
  EXPECT_EQ(s.NAX, 0.0f);
  EXPECT_EQ(s.SIG, 0.0f);
  EXPECT_EQ(s.ET, 64.0f);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.LAMREF, 1.375f);
  EXPECT_EQ(s.SIGREF, 20.0f);
  M().IDT = 2;
  move(2, 2, 0.25f, 0.0f);  // stretch 1.125: 20 - 0.25*64
  EXPECT_EQ(run(1), 0.0f);
  EXPECT_EQ(s.SIG, 4.0f);
  EXPECT_EQ(s.NAX, 4.0f / 1.125f);
}

TEST_F(ElemState, BarCrossingIntoCompressionUsesTheCompressionTable) {
  M().IDT = 1;
  move(1, 3, 0.0f, -0.25f);  // tension law: -8 on the unloading line
  EXPECT_EQ(run(1), 0.0f);
  const model::STATEREC& s = M().STATES(2);
  EXPECT_EQ(s.SIG, -8.0f);
  EXPECT_EQ(s.NAX, -8.0f / 0.875f);
  EXPECT_EQ(s.SIGREF, -8.0f);
  M().IDT = 2;
  move(2, 3, 0.0f, -0.5f);  // compression law from (-0.125, -8): the end of segment 1
  EXPECT_EQ(run(1), 0.0f);
  EXPECT_EQ(s.ISEG, 1);
  EXPECT_EQ(s.SIG, -16.0f);
  EXPECT_EQ(s.ET, 32.0f);
}

// Element 2 on segment 4 at stress 34 is pulled to strain 1 beyond it.
class Rupture : public ElemState {
 protected:
  void SetUp() override {
    ElemState::SetUp();
    start(2, 3, 34.0f, 1.0f);
    M().IDT = 1;
    move(1, 3, 0.0f, 2.0f);
  }
};

TEST_F(Rupture, AnswerNoAbandonsTheCase) {
  typed = {"n"};
  EXPECT_EQ(run(0), -1.0f);
  const model::STATEREC& s = M().STATES(2);
  EXPECT_EQ(s.ISEG, -1);
  EXPECT_EQ(s.NAX, 0.0f);
  EXPECT_EQ(s.SIG, 39.0f);
  EXPECT_EQ(s.ET, 4.0f);
  EXPECT_FALSE(M().ASKBRK);
  EXPECT_EQ(M().BRKMARK(2), -1);
  const std::string line = " * Element 2 is broken. Sigma = 3.900E+01; t = 1.000E-01 (sec)";
  EXPECT_TRUE(consoleHas(line));
  EXPECT_TRUE(consoleHas("VEK Message"));
  EXPECT_TRUE(consoleHas("** Broken Element(s)."));
  EXPECT_TRUE(consoleHas("Would You Like to Continue?:"));
  EXPECT_EQ(count(output(), line), 1);
}

TEST_F(Rupture, AnswerYesGoesOnAndIsAskedOnce) {
  typed = {"y"};
  EXPECT_EQ(run(0), 0.0f);
  move(1, 3, 0.0f, 0.0f);  // a broken element is not recomputed
  EXPECT_EQ(run(1), 0.0f);
  int asked = 0;
  for (const auto& l : console) asked += l.find("VEK Message") != std::string::npos;
  EXPECT_EQ(asked, 1);
  const model::STATEREC& s = M().STATES(2);
  EXPECT_EQ(s.ISEG, -1);
  EXPECT_EQ(s.LAMBDA, 2.0f);
  EXPECT_EQ(s.SIG, 39.0f);
  model::STATEREC r;
  r.CHORD.allocate(2, 0.0f);
  model::readState(1, 2, r);
  EXPECT_EQ(r.ISEG, -1);
  EXPECT_EQ(r.NAX, 0.0f);
  EXPECT_EQ(count(output(), "is broken"), 1);
}

TEST_F(Rupture, AllElementsBrokenEndsTheCaseAfterYes) {
  M().STATES(1).ISEG = -1;
  M().BRKMARK(1) = -1;  // reported before
  M().LANGRO = true;
  typed = {"y"};
  EXPECT_EQ(run(0), -1.0f);
  EXPECT_TRUE(consoleHas(" * Elementul 2 este rupt. Sigma = 3.900E+01; t = 1.000E-01 (sec)"));
  EXPECT_TRUE(consoleHas("Vreti sa continuati?:"));
  const auto out = output();
  const std::string all = " ** TOATE ELEMENTELE S-AU RUPT. SE ABANDONEAZA CAZUL CURENT DE INCARCARE.";
  ASSERT_EQ(count(out, all), 1);
  std::size_t i = 0;
  while (out[i] != all) ++i;
  ASSERT_GE(i, 2u);
  EXPECT_EQ(out[i - 1], "");
  EXPECT_EQ(out[i - 2], "");
  ASSERT_EQ(out.size(), i + 4);  // three empty lines after it
  EXPECT_EQ(count(out, " * Elementul 1"), 0);
}

TEST_F(ElemState, ChordThatIsNotANumberIsReportedOnUnit11) {
  M().IDT = 1;
  move(1, 2, std::numeric_limits<float>::quiet_NaN(), 0.0f);
  EXPECT_EQ(run(0), 0.0f);
  fileio::close(11);
  const auto diag = lines("fort.11");
  ASSERT_EQ(diag.size(), 2u);
  EXPECT_EQ(diag[0], "           1");
}

// The run ends at an element without a material type; "el.unf" then holds
// the step's records of the elements before it, and none of its own.
TEST_F(ElemState, ElementWithoutATypeEndsTheRunAfterTheRecordsBeforeIt) {
  M().IDT = 1;
  M().LASTEL(2) = 1;  // element 2 beyond the last type
  move(1, 2, 0.5f, 0.0f);
  EXPECT_THROW(run(0), fileio::ProgramEnd);
  const std::string el = slurp("el.unf");
  constexpr std::size_t RECL = 4 * 2 + 28;
  ASSERT_EQ(el.size(), 3 * RECL);  // records 1 and 2 of step 0, record 3: element 1 of step 1
  float chord = 0.0f;
  std::memcpy(&chord, el.data() + 2 * RECL, 4);
  EXPECT_EQ(chord, 1.25f);
}

// Coinciding end nodes: no direction, no axial force, and nothing infinite.
TEST_F(ElemState, ZeroStretchCarriesNoForce) {
  M().IDT = 1;
  move(1, 3, 0.0f, -2.0f);
  EXPECT_EQ(run(1), 0.0f);
  const model::STATEREC& s = M().STATES(2);
  EXPECT_EQ(s.LAMBDA, 0.0f);
  EXPECT_EQ(s.NAX, 0.0f);
  EXPECT_TRUE(std::isfinite(s.SIG));
}

TEST_F(ElemState, NoElementsNothingToDo) {
  M().NEL = 0;
  EXPECT_EQ(run(1), 0.0f);
}

}  // namespace
