// The time loop driven directly on a bar with a tip mass: the monitor's
// title, range, positions, texts and close, the console lines, and the step
// count, with a clock that advances one second at every reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/timeloop.h"
#include "tests/analysis/twobar.h"
#include "tests/casename.h"

namespace {

struct FakeMonitor : platform::MonitorBackend {
  std::string caption;
  int lo = -1, hi = -1, closes = 0;
  std::vector<int> positions;
  std::vector<std::string> texts;
  void title(const std::string& t) override { caption = t; }
  void range(int a, int b) override { lo = a, hi = b; }
  void position(int p) override { positions.push_back(p); }
  void text(const std::string& t) override { texts.push_back(t); }
  void flush() override {}
  void close() override { ++closes; }
};

// Node 1 pinned, node 2 at (1, 0) free in X with mass 1 and initial velocity
// 0.1, one linear bar (EA/L = 100) between them; NEWMARK, no load.
class TimeLoop : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    auto& m = model::M();
    m.NN = 2, m.NEL = 1, m.NGL = 2, m.kodTopo = 0, m.MAX = 2, m.NEQ = 1, m.MB = 1, m.IDT = 0;
    model::allocNodes();
    m.NODES(1).INCID(2) = 1;
    m.NODES(2).INCID(1) = 1;
    model::allocRestr();
    m.RESTR(1, 1) = m.RESTR(1, 2) = m.RESTR(2, 2) = 1;
    m.NODES(1).FIXED = true;
    m.NODES(2).IEQ(1) = 1;
    m.NODES(2).CMASS = 1.0f;
    model::allocEqmap();
    m.EQMAP(1, 1) = 2, m.EQMAP(1, 2) = 1;
    model::allocElems();
    auto& e = m.ELEMS(1);
    e.IN = 1, e.FN = 2, e.AREA = 0.01f, e.L0 = 1.0f, e.E0FAC = 1.0f, e.COS0(1) = 1.0f;
    auto& s = m.STATES(1);
    s.CHORD(1) = 1.0f, s.LAMBDA = 1.0f, s.ET = 1.0E4f, s.LAMREF = 1.0f;
    m.LASTEL(2) = 1;
    for (int k = 1; k <= 5; ++k) {
      m.Y0(2, k) = m.Y0_(2, k) = 1.0E4f;
      m.SIGMA(2, k) = 1000.0f * k, m.SIGMA_(2, k) = -1000.0f * k;
      m.STRAIN(2, k) = 0.1f * k, m.STRAIN_(2, k) = -0.1f * k;
    }
    m.KOD = 0, m.TP = 100.0f, m.IMASS = 0, m.EPS = 1.0E-7f, m.LNIT = 10, m.ASKBRK = true;
    m.METHOD = 0, m.NBETA = 0.25f, m.NGAMA = 0.5f, m.DT = 0.01f;
    m.INCFILE = "/data/runs.v2/case.one.inc";
    m.UNITS(1) = "m", m.UNITS(3) = "kN";
    model::openU01(fileio::Status::NEW);
    model::openU2(fileio::Status::NEW);
    model::openP(fileio::Status::NEW);
    model::openEl(fileio::Status::NEW);
    const float z[2] = {0, 0}, v[2] = {0.1f, 0};
    for (int n = 1; n <= 2; ++n) {
      model::writeMotion(0, n, z, n == 2 ? v : z);
      model::writeAcc(0, n, z);
      model::writeLoad(n, z, z);
    }
    model::writeState(0, 1, s);
    fileio::open(2, "out.rez", fileio::Status::UNKNOWN);
    platform::setMonitor(&monitor);
    platform::hooks().clock = [this] {
      platform::ClockTime t;
      t.hour = 10, t.second = ++seconds;
      return t;
    };
  }
  void TearDown() override {
    platform::setMonitor(nullptr);
    EngineDir::TearDown();
  }
  // Node 3, free in X with mass 1 and no element, takes equation 1 with its
  // step-0 motion and a constant load; the bar's node becomes equation 2.
  void addLoneNode(const float* u0, const float* v0, const float* load) {
    auto& m = model::M();
    const auto bar = m.NODES;
    m.NN = 3, m.NEQ = 2;
    model::allocNodes();
    for (int n = 1; n <= 2; ++n) m.NODES(n) = bar(n);
    model::allocRestr();
    m.RESTR(1, 1) = m.RESTR(1, 2) = m.RESTR(2, 2) = m.RESTR(3, 2) = 1;
    model::allocEqmap();
    m.EQMAP(1, 1) = 3, m.EQMAP(1, 2) = 1, m.NODES(3).IEQ(1) = 1;
    m.EQMAP(2, 1) = 2, m.EQMAP(2, 2) = 1, m.NODES(2).IEQ(1) = 2;
    m.NODES(3).CMASS = 1.0f;
    const float z[2] = {0, 0};
    model::writeMotion(0, 3, u0, v0);
    model::writeAcc(0, 3, z);
    model::writeLoad(3, load, load);
  }
  FakeMonitor monitor;
  int seconds = 0;
};

TEST_F(TimeLoop, MonitorAndConsoleFollowTheSteps) {
  const struct {
    float TT;
    int maxrange;
    std::vector<std::string> texts;
  } cases[] = {
      {1.0f,
       100,
       {"10 %        9 sec", "20 %        8 sec", "30 %        7 sec", "40 %        6 sec",
        "50 %        5 sec", "60 %        4 sec", "70 %        3 sec", "80 %        2 sec",
        "90 %        1 sec", "100 %        0 sec"}},
      {0.33f, 33, {"30 %        2 sec"}},  // 61 % and 91 % are not multiples of 10
  };
  for (const auto& c : cases) {
    monitor = FakeMonitor();
    console.clear();
    auto& m = model::M();
    m.TT = c.TT, m.IDT = 0;
    float status = 5.0f;
    analysis::TIMELOOP(status);
    EXPECT_EQ(status, 0.0f);
    EXPECT_EQ(m.IDT, c.maxrange + 1);
    EXPECT_EQ(monitor.caption, "ITER Monitor: case.one");
    EXPECT_EQ(monitor.lo, 0);
    EXPECT_EQ(monitor.hi, c.maxrange + 1);
    std::vector<int> tens;
    for (int s = 10; s <= c.maxrange; s += 10) tens.push_back(s);
    EXPECT_EQ(monitor.positions, tens);
    EXPECT_EQ(monitor.texts, c.texts);
    EXPECT_EQ(monitor.closes, 1);
    EXPECT_TRUE(consoleHas(" Maxrange:" + std::string(12 - std::to_string(c.maxrange).size(), ' ') +
                           std::to_string(c.maxrange)));
    for (const auto& t : c.texts) EXPECT_TRUE(consoleHas(t)) << t;
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[console.size() - 1], "");  // two empty lines at the end
    EXPECT_EQ(console[console.size() - 2], "");
    EXPECT_FALSE(m.BRKMARK.allocated());
  }
}

TEST_F(TimeLoop, NoStepBelowHalfATimeStep) {
  auto& m = model::M();
  m.TT = 0.004f;
  float status = 5.0f;
  analysis::TIMELOOP(status);
  EXPECT_EQ(status, 0.0f);
  EXPECT_EQ(m.IDT, 1);
  EXPECT_TRUE(monitor.positions.empty());
  EXPECT_TRUE(std::filesystem::exists("Stiff.dat"));  // the dumps are still written
  float a[2];
  model::readAcc(0, 2, a);
  EXPECT_EQ(a[0], 0.0f);  // at rest in its initial state
}

// A load that is not a number at the lone node: the not-a-number correction
// must keep the step iterating to LNIT.
TEST_F(TimeLoop, NotANumberCorrectionIsNeverConvergence) {
  auto& m = model::M();
  const float z[2] = {0, 0}, nan[2] = {std::nanf(""), 0};
  addLoneNode(z, z, nan);
  m.TT = 0.01f;
  float status = 5.0f;
  analysis::TIMELOOP(status);
  EXPECT_EQ(m.IDT, 2);
  EXPECT_TRUE(std::isnan(m.CORMAX)) << m.CORMAX;
  float x[2], v[2];
  model::readMotion(1, 2, x, v);
  EXPECT_TRUE(std::isfinite(x[0]));  // the equations are uncoupled
}

using testcase::PrintTo;

struct Spring {
  const char* name;
  float u0, v0;
};

class SupportSpring : public TimeLoop, public ::testing::WithParamInterface<Spring> {};

// The lone node held by its elastic support alone, a restoring spring of
// stiffness 100 (written -100), so omega = 10: it starts with the acceleration
// -k*u0/m, and under average-acceleration NEWMARK its amplitude
// sqrt(u^2 + (v/omega)^2) stays that of the start over three periods. The
// bar's node is at rest, so the lone node's corrections decide when a step
// has converged.
TEST_P(SupportSpring, KeepsItsAmplitude) {
  const Spring& c = GetParam();
  auto& m = model::M();
  const float u0[2] = {c.u0, 0}, v0[2] = {c.v0, 0}, z[2] = {0, 0};
  addLoneNode(u0, v0, z);
  model::writeMotion(0, 2, z, z);
  m.NODES(3).ELSUP = true;
  m.NODES(3).KEL(1) = -100.0f;
  m.TT = 2.0f;
  float status = 5.0f;
  analysis::TIMELOOP(status);
  ASSERT_EQ(status, 0.0f);
  float a[2];
  model::readAcc(0, 3, a);
  EXPECT_NEAR(a[0], -100.0 * c.u0, 1.0E-6);
  const double amp = std::hypot(c.u0, c.v0 / 10.0);
  double worst = 0.0;
  for (int s = 1; s <= 200; ++s) {
    float x[2], v[2];
    model::readMotion(s, 3, x, v);
    worst = std::max(worst, std::fabs(std::hypot(x[0], v[0] / 10.0) - amp));
  }
  EXPECT_LT(worst, 1.0E-4 * amp);
}

INSTANTIATE_TEST_SUITE_P(Starts, SupportSpring,
                         ::testing::Values(Spring{"Moving", 0.0f, 0.1f}, Spring{"Displaced", 0.001f, 0.0f}),
                         [](const auto& info) { return info.param.name; });

struct Damping {
  const char* name;
  int METHOD;
  float EPS;  // of the corrections: accelerations (NEWMARK), acceleration rates (X.KV.)
};

class RayleighIterations : public TimeLoop, public ::testing::WithParamInterface<Damping> {};

// The bar's oscillator with Rayleigh damping (alfa_d 0.5, beta_d 0.005, so
// zeta = 0.05) is linear to the size of its stretch: the first correction of
// a step, formed on the predicted motion with the tangent of the step, solves
// it, and the second is below EPS (1e-5 of the accelerations, or of their
// rates, which X.KV. corrects, times 1/DT). So with LNIT = 2 the last
// correction of every step is below EPS; the run is repeated up to each step,
// whose last correction the loop leaves in CORMAX.
TEST_P(RayleighIterations, EveryStepConvergesInTwoIterations) {
  auto& m = model::M();
  m.METHOD = GetParam().METHOD;
  m.beta = 1.0f / 6.0f, m.teta = 0.25f, m.gama = 0.5f, m.teta1 = 1.0f / 3.0f, m.delta = 1.0f, m.teta2 = 0.5f;
  m.NIU = 0.5f;
  m.LDAMP = true, m.IDAMP = 1, m.alfa_d = 0.5f, m.beta_d = 0.005f;
  model::allocStates0();
  m.EPS = GetParam().EPS, m.LNIT = 2;
  for (int s = 1; s <= 30; ++s) {
    m.TT = static_cast<float>(s) * m.DT, m.IDT = 0;
    float status = 5.0f;
    analysis::TIMELOOP(status);
    ASSERT_EQ(status, 0.0f);
    ASSERT_EQ(m.IDT, s + 1);
    EXPECT_LE(m.CORMAX, m.EPS) << "step " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, RayleighIterations,
                         ::testing::Values(Damping{"Newmark", 0, 1.0E-5f}, Damping{"Xkv", 1, 1.0E-3f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
