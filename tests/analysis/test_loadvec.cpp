// Load vector: interpolation between load points, the stream rule for
// reading points from the Loading File, harmonic and exponential loads,
// accelerograms and the read-error path.
#include <cmath>

#include "analysis/loadvec.h"
#include "analysis/raterhs.h"
#include "tests/analysis/twobar.h"

namespace {

using model::M;

// Two free nodes in the plane, "p.unf" open, the Output File on unit 2.
class LoadVec : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    model::Model& m = M();
    m.NN = 2, m.NGL = 2, m.DT = 0.05f;
    m.LANGNAME = "English";
    m.REZFILE = "case.rez";
    m.UNITS(1) = "m", m.UNITS(3) = "kN";
    model::allocNodes();
    model::openP(fileio::Status::NEW);
    fileio::open(2, "case.rez", fileio::Status::NEW);
    for (int n = 1; n <= 2; ++n) setLoad(n, 0, 0, 0, 0);
  }
  static void setLoad(int n, float p1, float p2, float q1, float q2) {
    const float P[2] = {p1, p2}, PN[2] = {q1, q2};
    model::writeLoad(n, P, PN);
  }
  static std::vector<float> load(int n) {
    float P[2], PN[2];
    model::readLoad(n, P, PN);
    return {P[0], P[1]};
  }
  static void points(const std::string& text) {
    spit("case.inc", text);
    fileio::open(1, "case.inc", fileio::Status::OLD);
  }
  static void step(int idt) {
    M().IDT = idt;
    analysis::LOADVEC();
  }
  static std::string nextLine() {
    fileio::FText<40> t;
    fileio::readLine(1, t);
    return t.trim();
  }
  int reports(const std::string& what) {
    fileio::flush(2);
    int n = 0;
    for (const auto& l : lines("case.rez")) n += l.find(what) != std::string::npos;
    return n;
  }
};

using V = std::vector<float>;

TEST_F(LoadVec, PointsOnTheSteps) {
  M().TP = 0.05f;  // the first point, read with the case
  setLoad(1, 0, 0, 1, 1);
  setLoad(2, 0, 0, 2, 2);
  points("0.10\n1 0 3.0 4.0\nend of point\n0.15\n2 0 5 6\nend\nNEXT CASE\n");
  step(1);
  EXPECT_EQ(load(1), V({1, 1}));
  EXPECT_EQ(load(2), V({2, 2}));
  EXPECT_EQ(reports("LOADINGS at Time"), 0);
  step(2);
  EXPECT_EQ(load(1), V({3, 4}));
  EXPECT_EQ(load(2), V({2, 2}));
  EXPECT_EQ(reports("LOADINGS at Time 0.1 "), 1);
  step(3);
  EXPECT_EQ(load(1), V({3, 4}));
  EXPECT_EQ(load(2), V({5, 6}));
  EXPECT_EQ(reports("LOADINGS at Time"), 2);
  EXPECT_EQ(nextLine(), "NEXT CASE");
}

TEST_F(LoadVec, LoadsRiseLinearlyToTheFirstPoint) {
  M().TP = 0.2f;
  setLoad(1, 1, 0, 5, 0);
  points("NEXT CASE\n");
  for (int s = 1; s <= 4; ++s) {
    step(s);
    EXPECT_NEAR(load(1)[0], 1.0f + static_cast<float>(s), 2e-6f) << "step " << s;
  }
  EXPECT_EQ(M().TP0, 2.0f * 0.05f);  // set by step 3, the last step before the point
  EXPECT_EQ(nextLine(), "NEXT CASE");
}

TEST_F(LoadVec, TwoPointsBetweenTwoStepsAreBothRead) {
  M().DT = 0.1f, M().TP = 0.1f;
  setLoad(1, 0, 0, 1, 1);
  points("0.13\n2 0 7 7\nx\n0.17\n1 0 8 8\nx\n0.2\nx\n0.35\nx\n");
  step(1);
  EXPECT_EQ(reports("LOADINGS"), 0);
  step(2);
  EXPECT_EQ(reports("LOADINGS"), 3);
  EXPECT_EQ(load(1), V({8, 8}));
  EXPECT_EQ(load(2), V({7, 7}));  // named at one point only: keeps its load
  EXPECT_EQ(nextLine(), "0.35");
}

// Points at 0.075 s (node 1: 3) and 0.175 s (node 1: -1), between the steps
// of 0.05 s, then 0.3 s: every step takes the load line at its time, between
// the points that bracket it, and the slope of that segment; node 2, named at
// no point, keeps its load.
TEST_F(LoadVec, PointsBetweenTheStepsStayOnTheLoadLine) {
  M().TP = 0.075f;  // the first point, read with the case
  setLoad(1, 0, 0, 3, 0);
  setLoad(2, 5, 0, 5, 0);
  points("0.175\n1 0 -1 0\nend\n0.3\nend\nNEXT CASE\n");
  const struct {
    float load, slope;
  } want[] = {{2.0f, 40.0f}, {2.0f, -40.0f}, {0.0f, -40.0f}, {-1.0f, 0.0f}, {-1.0f, 0.0f}};
  for (int s = 1; s <= 5; ++s) {
    step(s);
    EXPECT_NEAR(load(1)[0], want[s - 1].load, 2e-6f) << "step " << s;
    EXPECT_NEAR(M().PRATE(1, 1), want[s - 1].slope, 2e-4f) << "step " << s;
    EXPECT_EQ(load(2), V({5, 0})) << "step " << s;
  }
  EXPECT_EQ(reports("LOADINGS at Time"), 2);
  EXPECT_EQ(nextLine(), "NEXT CASE");
}

// A last point between two steps: the steps after it hold its own loads,
// not those of the step before it.
TEST_F(LoadVec, LastPointBetweenTheStepsIsTheLoadHeld) {
  M().TP = 0.075f;
  setLoad(1, 1, 0, 3, 0);
  points("");
  step(1);
  EXPECT_NEAR(load(1)[0], 3.0f - (2.0f / 0.075f) * 0.025f, 2e-6f);
  for (int s = 2; s <= 4; ++s) {
    step(s);
    EXPECT_EQ(load(1), V({3, 0})) << "step " << s;
    EXPECT_EQ(M().PRATE(1, 1), 0.0f) << "step " << s;
  }
  EXPECT_TRUE(consoleHas("Reading Error at TP >"));
}

TEST_F(LoadVec, NodeOutsideTheStructureStops) {
  for (const char* rec : {"3 0 1 1", "0 1 1 1", "2 1 1 1"}) {
    M().TP = 0.0f;
    points(std::string("0.05\n") + rec + "\nend\n");
    EXPECT_THROW(step(1), fileio::ProgramEnd) << rec;
    EXPECT_TRUE(consoleHas("Error in Loadings: Node indices out of range"));
    fileio::resetUnits();
    model::openP(fileio::Status::OLD);
  }
}

// The box and the editor at the first failure of a loading case only; the
// later steps of the case hold the loads silently, and the next case shows
// its own first failure again.
TEST_F(LoadVec, MissingPointShowsTheBoxAndTheOutputFileOncePerCase) {
  M().TP = 0.2f;
  setLoad(1, 1, 0, 5, 0);
  points("");
  for (int s = 1; s <= 4; ++s) step(s);
  step(5);
  EXPECT_TRUE(consoleHas("[!] Error"));
  EXPECT_TRUE(consoleHas("Reading Error at TP >0.1E+00"));
  EXPECT_EQ(edited, std::vector<std::string>({"case.rez"}));
  EXPECT_EQ(load(1), V({5, 0}));
  console.clear();
  step(6);
  step(7);
  EXPECT_TRUE(console.empty());
  EXPECT_EQ(edited.size(), 1u);
  EXPECT_EQ(load(1), V({5, 0}));
  M().READERR = false;  // the next loading case
  M().LANGNAME = "romanian";
  step(8);
  EXPECT_TRUE(consoleHas("Erorare ce citire la TP >0.1E+00"));
  EXPECT_EQ(edited.size(), 2u);
}

TEST_F(LoadVec, HarmonicAndExponentialLoads) {
  M().NODES(2).FIXED = true;
  setLoad(1, 9, 9, 1, 2);
  setLoad(2, 9, 9, 3, 3);
  M().KOD = 1, M().OMEGA = 2.0f, M().PHI = 0.0f;
  step(1);
  const float f = std::sin(2.0f * 0.05f);
  EXPECT_EQ(load(1), V({f * 1.0f, f * 2.0f}));
  EXPECT_EQ(load(2), V({9, 9}));  // fixed node untouched
  M().KOD = 2, M().OMEGA = 0.0f;
  step(2);
  EXPECT_EQ(load(1), V({1, 2}));
  M().KOD = 3, M().OMEGA = 0.5f;
  step(3);
  const float g = std::exp(0.5f * (3.0f * 0.05f));
  EXPECT_EQ(load(1), V({g * 1.0f, g * 2.0f}));
}

// The two nodes with their four equations, at rest, so that the rate
// right-hand side of a step holds the load rates alone.
class LoadRate : public LoadVec {
 protected:
  void SetUp() override {
    LoadVec::SetUp();
    model::Model& m = M();
    m.NEQ = 4, m.MB = 1, m.DT = 0.01f;
    model::allocRestr();
    model::allocEqmap();
    for (int q = 1; q <= 4; ++q) {
      m.EQMAP(q, 1) = (q + 1) / 2, m.EQMAP(q, 2) = 2 - q % 2;
      m.NODES(m.EQMAP(q, 1)).IEQ(m.EQMAP(q, 2)) = q;
    }
    model::openU01(fileio::Status::NEW);
    const float Z[2] = {0.0f, 0.0f};
    for (int s = 0; s <= 32; ++s)
      for (int n = 1; n <= 2; ++n) model::writeMotion(s, n, Z, Z);
  }
};

// Points every 10 steps: node 1 in X a ramp of 1e5 N/s up to the last point
// at 0.3 s, then held; node 2 in Y down to -2e3 at 0.1 s, up to 4e3 at 0.2 s,
// and held there from its last point on. Every step, also one on a point
// (which ends a segment), sees the slope of the segment that leads to it.
TEST_F(LoadRate, RateIsTheSlopeOfTheLoadSegment) {
  M().TP = 0.1f;  // the first point, read with the case
  setLoad(1, 0, 0, 1e4f, 0);
  setLoad(2, 0, 0, 0, -2e3f);
  points("0.2\n1 0 2e4 0\n2 0 0 4e3\nend\n0.3\n1 0 3e4 0\nend\nNEXT CASE\n");
  for (int s = 1; s <= 32; ++s) {
    step(s);
    model::Vec1<float> rhs(4, 99.0f);
    analysis::RATERHS(rhs, none);
    const double node2 = s <= 10 ? -2e4 : s <= 20 ? 6e4 : 0.0;
    const double want[4] = {s <= 30 ? 1e5 : 0.0, 0.0, 0.0, node2};
    for (int q = 1; q <= 4; ++q) EXPECT_NEAR(rhs(q), want[q - 1], 1.0) << "step " << s << " eq " << q;
  }
  EXPECT_EQ(edited.size(), 1u);  // step 31 finds no further point; step 32 holds silently
}

class Accelerogram : public LoadVec {
 protected:
  void SetUp() override {
    LoadVec::SetUp();
    model::Model& m = M();
    m.KOD = -1, m.DT = 0.1f, m.AGSCALE = 2.0f, m.TP = 0.05f;
    m.AG1(1) = 2.0f, m.AG1(2) = -2.0f;  // the first point, scaled
  }
};

TEST_F(Accelerogram, PointsEveryHalfStep) {
  points("0.1 2 -2\n0.15 3 -3\n0.2 4 -4\nNEXT CASE\n");
  step(1);
  EXPECT_EQ(M().AG(1), 4.0f);
  EXPECT_EQ(M().AG(2), -4.0f);
  EXPECT_EQ(reports("ACCELERATIONS at time"), 1);
  step(2);
  EXPECT_EQ(M().AG(1), 8.0f);
  EXPECT_EQ(M().AG(2), -8.0f);
  EXPECT_EQ(M().TP0, 0.15f);
  EXPECT_EQ(M().AG0(1), 6.0f);
  EXPECT_EQ(reports("ACCELERATIONS at time"), 3);
  EXPECT_EQ(nextLine(), "NEXT CASE");
}

TEST_F(Accelerogram, OneDirectionAndInterpolation) {
  M().KOD = -2, M().AGONE = true, M().AGDIR = 1;
  M().AG1(2) = 0.0f;
  points("0.2 5\nNEXT\n");
  step(1);  // halfway from (2, 0) at 0.05 to (10, 0) at 0.2... at a third
  EXPECT_NEAR(M().AG(1), 2.0f + 8.0f * (0.05f / 0.15f), 1e-5f);
  EXPECT_EQ(M().AG(2), 0.0f);
  EXPECT_EQ(M().AG1(1), 10.0f);
}

TEST_F(Accelerogram, EndedAccelerogramHoldsTheLastValue) {
  M().AG(1) = 1.0f, M().AG(2) = 1.5f;
  points("");
  step(1);
  step(2);
  EXPECT_EQ(M().AG(1), 1.0f);
  EXPECT_EQ(M().AG(2), 1.5f);
  EXPECT_EQ(edited.size(), 1u);  // the first failure of the case only
}

}  // namespace
