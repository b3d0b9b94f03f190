// Whole runs of small structures with known physics, through the program:
// a bar with a tip mass (k = EA/L = 100, m = 1, so omega = 10) in free
// vibration from an initial velocity or displacement, hanging at rest under
// its weight, under a step load, with Rayleigh and with dashpot damping, or
// held by a dashpot alone; a pair of prestressed cables one of which goes
// slack; a bar that breaks.
// The assertions read the work files and the Output File.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

constexpr double PI = 3.14159265358979;

// Linear material of modulus 1.0E4, segment ends at `top`/5 .. `top`;
// types 2 and above get the same curve in compression.
std::string material(int type, int last, double rho, double top) {
  std::string s = std::to_string(type) + " " + std::to_string(last) + " " + std::to_string(rho) + "\n";
  for (int sign : {1, -1}) {
    for (int k = 1; k <= 5; ++k) s += "10000 " + std::to_string(sign * top * k / 5) + " ";
    s += "\n";
    if (type == 1) break;
  }
  return s;
}

// Node 1 pinned at the origin, node 2 at (1, 0) free in X only, bar 1 -> 2
// of area 0.01; with `second`, node 3 pinned at (2, 0) and element 2 -> 3.
// With `hanging`, node 2 hangs at (0, -1), free in Y only.
std::string geometry(const std::string& mats, bool second, double n0 = 0.0, bool hanging = false) {
  std::string s = "// test structure\nTest structure\n";
  s += second ? "3 2 2 1 0 0\n" : "2 1 2 1 0 0\n";
  s += hanging ? "1 1 1 1\n2 2 1 0\n" : "1 1 1 1\n2 2 0 1\n";
  if (second) s += "3 3 1 1\n";
  s += "END restraints\nEND supports\nm\nm2\nkN\nNODES\n1 0.0 0.0\n";
  s += hanging ? "2 0.0 -1.0\n" : "2 1.0 0.0\n";
  if (second) s += "3 2.0 0.0\n";
  s += "END nodes\n1 1 2\n";
  if (second) s += "2 2 3\n";
  s += "END topology\n1 " + std::string(second ? "2" : "0") + " 0.01 " + std::to_string(n0) + "\n";
  return s + "END groups\n" + mats;
}

struct Case {
  std::string method = "NEWMARK\n4 2\n";  // average acceleration
  std::string damping = "0\n";            // the damping type, then the records after the initial conditions
  double dt = 0.005, tt = 2.0;
  double u0 = 0.0, v0 = 0.1, load = 0.0;  // along the free direction of node 2
  int imass = 0;
  double g = 0.0, cmass = 1.0;
  bool hanging = false;  // node 2 free in Y instead of X
  int lnit = 10;         // iterations at most
};

// The records of one loading case.
std::string caseData(const Case& c) {
  const auto cut = c.damping.find('\n') + 1;
  std::string s = c.damping.substr(0, cut) + "1.0E-7 " + std::to_string(c.lnit) + "\n";
  s += "0 " + std::to_string(c.dt) + " " + std::to_string(c.tt) + " " + std::to_string(c.imass) + " " +
       std::to_string(c.g) + " 0 " + std::to_string(c.tt) + "\n";
  // Values along X and Y of node 2, the free direction taking `x`.
  const auto pair = [&](double x) {
    return c.hanging ? "0.0 " + std::to_string(x) : std::to_string(x) + " 0.0";
  };
  s += "2 0 " + pair(c.u0) + " " + pair(c.v0) + "\nEND initial conditions\n" + c.damping.substr(cut);
  s += "2 0 " + std::to_string(c.cmass) + " " + pair(c.load) + "\nEND masses\n";
  return s + "100.0\nEND first load point\n";
}

std::string loading(const Case& c) { return c.method + "1\n" + caseData(c); }

// Reads float number k (0-based) of record `rec` of a direct-access file.
float field(const std::string& bytes, int recl, int rec, int k) {
  float x = 0.0f;
  std::memcpy(&x, bytes.data() + static_cast<std::size_t>(rec - 1) * recl + 4 * k, 4);
  return x;
}

struct Outcome {
  testrun::Result result;
  std::string u01, u2, el, rez;
  int steps = 0;  // steps recorded after step 0
  int NN = 0;
  float x(int step, int node) const { return field(u01, 16, step * NN + node, 0); }
  float y(int step, int node) const { return field(u01, 16, step * NN + node, 1); }
  float vx(int step, int node) const { return field(u01, 16, step * NN + node, 2); }
  float vy(int step, int node) const { return field(u01, 16, step * NN + node, 3); }
  float nax(int step, int e, int NEL) const { return field(el, 36, step * NEL + e, 3); }
  int iseg(int step, int e, int NEL) const {
    int s = 0;
    std::memcpy(&s, el.data() + static_cast<std::size_t>(step * NEL + e - 1) * 36 + 16, 4);
    return s;
  }
};

Outcome run(const std::string& dat, const std::string& inc, int NN, const std::string& answers = "") {
  testrun::Sandbox box;
  const std::string d = box.put("t.dat", dat), i = box.put("t.inc", inc);
  Outcome r;
  r.result = box.run({d, i}, answers);
  r.u01 = box.workFile("t", "u01.unf");
  r.el = box.workFile("t", "el.unf");
  r.u2 = box.workFile("t", "u2.unf");
  r.rez = testrun::unCR(box.output("t"));
  r.NN = NN;
  r.steps = static_cast<int>(r.u01.size() / (16u * NN)) - 1;
  return r;
}

// Times at which x of node 2 crosses zero upward, and its local maxima.
std::vector<double> upCrossings(const Outcome& r, double dt) {
  std::vector<double> t;
  for (int s = 1; s <= r.steps; ++s) {
    const double a = r.x(s - 1, 2), b = r.x(s, 2);
    if (a < 0.0 && b >= 0.0) t.push_back(dt * (s - 1 + a / (a - b)));
  }
  return t;
}
std::vector<double> peaks(const Outcome& r) {
  std::vector<double> p;
  for (int s = 1; s < r.steps; ++s)
    if (r.x(s, 2) > r.x(s - 1, 2) && r.x(s, 2) >= r.x(s + 1, 2)) p.push_back(r.x(s, 2));
  return p;
}

const std::string BAR = geometry(material(2, 1, 100.0, 5000.0), false);

struct Vibration {
  const char* name;
  std::string method;
  double periodTol;
};

class FreeVibration : public ::testing::TestWithParam<Vibration> {};

TEST_P(FreeVibration, PeriodAndAmplitude) {
  Case c;
  c.method = GetParam().method;
  const Outcome r = run(BAR, loading(c), 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 400);
  const auto t = upCrossings(r, c.dt);
  ASSERT_GE(t.size(), 3u);
  const double period = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
  EXPECT_NEAR(period, 2.0 * PI * std::sqrt(1.0 * 1.0 / (1.0E4 * 0.01)), GetParam().periodTol);
  for (double p : peaks(r)) EXPECT_NEAR(p, c.v0 / 10.0, 1.0E-4);  // no numerical damping
}

INSTANTIATE_TEST_SUITE_P(Methods, FreeVibration,
                         ::testing::Values(Vibration{"Newmark", "NEWMARK\n4 2\n", 2.0E-4},
                                           Vibration{"NewmarkLinear", "NEWMARK\n0 0\n", 2.0E-4},
                                           Vibration{"Xkv", "X.KV.\n0 0 0 0 0 0\n", 5.0E-4}),
                         [](const auto& info) { return info.param.name; });

// Started at u0 = 1 mm at rest: the bar's force k*u0 acts from step 0, so the
// mass starts with -k*u0/m and average-acceleration NEWMARK keeps the
// amplitude sqrt(x^2 + (v/omega)^2) at u0, to the resolution of a stretch
// 1 + u in single precision.
TEST(StartedDisplaced, KeepsTheInitialDisplacementAsAmplitude) {
  Case c;
  c.u0 = 0.001, c.v0 = 0.0;
  const Outcome r = run(BAR, loading(c), 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 400);
  EXPECT_NEAR(field(r.u2, 8, 2, 0), -100.0 * c.u0 / 1.0, 1.0E-6);
  double worst = 0.0;
  for (int s = 0; s <= r.steps; ++s)
    worst = std::max(worst, std::fabs(std::hypot(r.x(s, 2), r.vx(s, 2) / 10.0) - c.u0));
  EXPECT_LT(worst, 1.0E-3 * c.u0);
  // The step-0 state in "el.unf": NAX = k*u0/stretch.
  EXPECT_NEAR(r.nax(0, 1, 1), 100.0 * c.u0 / (1.0 + c.u0), 1.0E-6);
}

// A case started displaced writes its own step-0 states; the case after it
// starts again from those of the geometry (NAX = N0 = 0, stretch 1) and, at
// rest in X, with no acceleration.
TEST(StartedDisplaced, TheNextCaseStartsFromTheGeometry) {
  Case displaced, moving;
  displaced.u0 = 0.001, displaced.v0 = 0.0, displaced.tt = moving.tt = 0.05;
  testrun::Sandbox box;
  const std::string d = box.put("t.dat", BAR);
  const std::string i = box.put("t.inc", displaced.method + "2\n" + caseData(displaced) + caseData(moving));
  ASSERT_EQ(box.run({d, i}).status, 0);
  const std::string el1 = box.workFile("t", "Case1/el.unf"), el2 = box.workFile("t", "Case2/el.unf");
  ASSERT_FALSE(el1.empty() || el2.empty());
  EXPECT_NEAR(field(el1, 36, 1, 3), 100.0 * displaced.u0 / (1.0 + displaced.u0), 1.0E-6);
  EXPECT_EQ(field(el2, 36, 1, 2), 1.0f);
  EXPECT_EQ(field(el2, 36, 1, 3), 0.0f);
  EXPECT_EQ(field(box.workFile("t", "Case2/u2.unf"), 8, 2, 0), 0.0f);
}

struct Weight {
  const char* name;
  int imass;
  double n0;  // the weight that the mass model gives node 2: G times its mass
};

class HangingBar : public ::testing::TestWithParam<Weight> {};

// A bar of density 100 (NODEMASS 0.5) holds a concentrated mass of 1 at its
// lower end under G = -9.81, prestressed to the weight of the node's mass
// under the mass model: it starts in equilibrium and stays at rest (a weight
// off by any part of the mass would move it by centimetres).
TEST_P(HangingBar, StaysAtRestUnderItsWeight) {
  Case c;
  c.v0 = 0.0, c.tt = 0.5, c.hanging = true;
  c.imass = GetParam().imass, c.g = -9.81;
  const Outcome r = run(geometry(material(1, 1, 100.0, 50000.0), false, GetParam().n0, true), loading(c), 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 100);
  EXPECT_NEAR(field(r.u2, 8, 2, 1), 0.0, 1.0E-5);
  double far = 0.0;
  for (int s = 0; s <= r.steps; ++s) far = std::max(far, std::fabs(static_cast<double>(r.y(s, 2))));
  EXPECT_LT(far, 1.0E-6);
}

INSTANTIATE_TEST_SUITE_P(MassModels, HangingBar,
                         ::testing::Values(Weight{"Concentrated", 0, 9.81}, Weight{"Distributed", 1, 4.905},
                                           Weight{"Both", 2, 14.715}),
                         [](const auto& info) { return info.param.name; });

TEST(StepLoad, PeakIsTwiceTheStaticDisplacement) {
  Case c;
  c.v0 = 0.0, c.load = 1.0, c.tt = 1.0;
  const Outcome r = run(BAR, loading(c), 2);
  ASSERT_EQ(r.result.status, 0);
  const double stat = 1.0 / 100.0;
  const auto p = peaks(r);
  ASSERT_GE(p.size(), 1u);
  for (double x : p) EXPECT_NEAR(x, 2.0 * stat, 2.0E-5);
  double low = 1.0;
  for (int s = 50; s <= r.steps; ++s) low = std::min(low, static_cast<double>(r.x(s, 2)));
  EXPECT_NEAR(low, 0.0, 2.0E-5);  // it swings back to the start
  // The monitor's console lines: the step count, then every tenth percent.
  EXPECT_NE(r.result.out.find(" Maxrange:         200"), std::string::npos);
  std::istringstream lines(r.result.out);
  int shown = 0;
  for (std::string l; std::getline(lines, l);) {
    int p = 0, sec = 0;
    char tail[8] = "";
    if (std::sscanf(l.c_str(), "%d %%        %d %7s", &p, &sec, tail) == 3 && std::string(tail) == "sec")
      shown += p % 10 == 0 && l.find(" %        ") != std::string::npos;
  }
  EXPECT_EQ(shown, 10);
}

TEST(GroundMotion, ConstantGroundAccelerationCountsOnce) {
  // A ground acceleration of 1 in X from time 0 on: the motion relative to
  // the ground swings between 0 and -2*m*ag/k, like a step load of -m*ag.
  const std::string inc =
      "NEWMARK\n4 2\n1\n0\n1.0E-7 10\n-2 0.005 1.0 0 0.0 0 1.0\nEND initial conditions\n"
      "1.0\nx\n1.0\n2 0 1.0 0.0 0.0\nEND masses\n100.0 1.0\n";
  const Outcome r = run(BAR, inc, 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  double low = 0.0;
  for (int s = 0; s <= r.steps; ++s) low = std::min(low, static_cast<double>(r.x(s, 2)));
  EXPECT_NEAR(low, -2.0 * 1.0 * 1.0 / 100.0, 2.0E-5);
  EXPECT_FLOAT_EQ(field(r.u2, 8, 2, 0), -1.0f);  // step 0: relative acceleration -ag
}

struct Damped {
  const char* name;
  std::string method, damping;
  int lnit = 10;
};

class DampedVibration : public ::testing::TestWithParam<Damped> {};

// zeta = 0.05 both ways: Rayleigh alfa_d = 2*zeta*omega; dashpot coefficient
// 2*zeta*A*sqrt(E*rho) with rho*A*L = m. The oscillator is linear to the
// size of its stretch, so X.KV. with one iteration a step (LNIT = 1) decays
// alike.
TEST_P(DampedVibration, DecaysAtTheDampingRatio) {
  Case c;
  c.method = GetParam().method;
  c.damping = GetParam().damping;
  c.lnit = GetParam().lnit;
  const Outcome r = run(BAR, loading(c), 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  const auto p = peaks(r);
  ASSERT_GE(p.size(), 3u);
  const double zeta = 0.05;
  const double perPeriod = 2.0 * PI * zeta / std::sqrt(1.0 - zeta * zeta);
  const double measured = std::log(p[0] / p.back()) / static_cast<double>(p.size() - 1);
  EXPECT_NEAR(measured / perPeriod, 1.0, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DampedVibration,
    ::testing::Values(Damped{"Rayleigh", "NEWMARK\n4 2\n", "1\n1.0 0.0\n"},
                      Damped{"Dashpot", "NEWMARK\n4 2\n", "2\n0.05\n"},
                      Damped{"RayleighXkvAveraged", "X.KV.\n0 0 0 0 0 0\n", "1\n0.5\n1.0 0.0\n"},
                      Damped{"RayleighXkvOneIteration", "X.KV.\n0 0 0 0 0 0\n", "1\n0.5\n1.0 0.0\n", 1}),
    [](const auto& info) { return info.param.name; });

class DashpotHeldNode : public ::testing::TestWithParam<int> {};

// Node 2 moves across the unstressed bar, which gives it no stiffness to the
// first order: only a mass-proportional dashpot (Rayleigh alfa_d = 10) holds
// it, so v = v0*exp(-alfa*t). Average-acceleration NEWMARK gives the factor
// (1 - alfa*DT/2)/(1 + alfa*DT/2) a step; the equation is linear, so a
// single iteration (LNIT = 1) gives the same.
TEST_P(DashpotHeldNode, VelocityDecaysExponentially) {
  Case c;
  c.hanging = true, c.v0 = 0.01, c.dt = 0.01, c.tt = 0.5, c.lnit = GetParam();
  c.damping = "1\n10.0 0.0\n";
  std::string dat = BAR;
  dat.replace(dat.find("2 2 0 1\n"), 8, "2 2 1 0\n");  // free in Y only
  const Outcome r = run(dat, loading(c), 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 50);
  const double exact = c.v0 * std::exp(-10.0 * 0.5), scheme = c.v0 * std::pow(0.95 / 1.05, 50);
  EXPECT_NEAR(r.vy(50, 2), exact, 0.01 * exact);
  EXPECT_NEAR(r.vy(50, 2), scheme, 1.0E-3 * scheme);
}

INSTANTIATE_TEST_SUITE_P(Iterations, DashpotHeldNode, ::testing::Values(1, 10),
                         [](const auto& info) { return "Lnit" + std::to_string(info.param); });

struct LoadLine {
  const char* name;
  std::string points;        // the load points of node 2 in Y, from a load 0 at t = 0
  double (*load)(double t);  // the user's load line
  double impulse;            // of the line sampled at the steps, by the trapezoid over them
};

class LoadPointsBetweenSteps : public ::testing::TestWithParam<LoadLine> {};

// A mass of 1000 moves across the unstressed bar, which gives it no stiffness
// to the first order, so that the load of every step is m times its
// acceleration, and m times its velocity is the trapezoid of the loads over
// the steps (average-acceleration NEWMARK). Every bend of the load lines lies
// between two steps of 0.01 s.
TEST_P(LoadPointsBetweenSteps, LoadsFollowTheLoadLine) {
  const LoadLine& c = GetParam();
  std::string dat = BAR;
  dat.replace(dat.find("2 2 0 1\n"), 8, "2 2 1 0\n");  // free in Y only
  const std::string inc =
      "NEWMARK\n4 2\n1\n0\n1.0E-7 10\n0 0.01 0.2 0 0.0 0 0.2\nEND initial conditions\n"
      "2 0 1000.0 0.0 0.0\nEND masses\n" +
      c.points;
  const Outcome r = run(dat, inc, 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 20);
  for (int s = 1; s <= r.steps; ++s)
    EXPECT_NEAR(1000.0 * field(r.u2, 8, s * 2 + 2, 1), c.load(0.01 * s), 0.01) << "step " << s;
  EXPECT_NEAR(1000.0 * r.vy(r.steps, 2), c.impulse, 0.01);
}

// The pulse 0 -> 1000 at 0.055 s -> 0 at 0.11 s: steps 1 to 10 take 1000*k/5.5
// for k = 1..5, 5..1, whose sum times 0.01 is 54.55 (55 for the exact line).
// The ramp to 1000 at 0.035 s, then held: steps 1 to 3 take 1000*t/0.035.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoadPointsBetweenSteps,
    ::testing::Values(LoadLine{"Pulse", "0.055\n2 0 0.0 1000.0\nEND\n0.11\n2 0 0.0 0.0\nEND\n1.0\nEND\n",
                               [](double t) {
                                 return t < 0.055 ? 1000.0 * t / 0.055
                                                  : std::max(0.0, 1000.0 * (0.11 - t) / 0.055);
                               },
                               10.0 * 30.0 / 5.5},
                      LoadLine{"Ramp", "0.035\n2 0 0.0 1000.0\nEND\n1.0\nEND\n",
                               [](double t) { return std::min(1000.0, 1000.0 * t / 0.035); },
                               0.01 * 1000.0 * (6.0 / 3.5 + 16.5)}),
    [](const auto& info) { return info.param.name; });

TEST(Cable, GoesSlackAndTightensAgain) {
  // Two cables prestressed to 0.2 (k = 100 each) hold the mass between them;
  // moving towards node 3 slackens cable 2 once its prestress is used up.
  const std::string dat = geometry(material(1, 2, 0.0, 5000.0), true, 0.2);
  Case c;
  c.tt = 0.5;
  const Outcome r = run(dat, loading(c), 3);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  // Up to the first peak: 2k within the prestress range, then k + N0. Cable
  // 2 takes tension again when the mass swings back into that range.
  const double up = 0.002, k = 100.0;
  const double U = (-k * up + std::sqrt(k * k * up * up + 2.0 * k * (0.5 * 0.01 + 0.5 * k * up * up))) / k;
  const auto p = peaks(r);
  ASSERT_GE(p.size(), 1u);
  EXPECT_NEAR(p[0], U, 0.02 * U);
  int slack = 0, tightAfter = 0;
  bool out = true;  // on the way to the first peak cable 1 stays taut
  for (int s = 1; s <= r.steps; ++s) {
    out = out && r.x(s, 2) < p[0];
    if (out) {
      EXPECT_GT(r.nax(s, 1, 2), 0.0f) << s;
    }
    if (r.nax(s, 2, 2) == 0.0f)
      ++slack;
    else if (slack > 0)
      ++tightAfter;
  }
  EXPECT_GT(slack, 3);
  EXPECT_GT(tightAfter, 3);
}

// A 10 kg mass hangs at rest on a 1 m steel wire (EA = 2e5 N, k = 2e5 N/m,
// omega = sqrt(k/m)) and is thrown up at 2 m/s. The wire lets go within its
// static stretch d = mg/k, the mass flies freely under gravity, and the wire
// takes it again when the mass is back at its start, with -2 m/s.
TEST(Cable, TightensAgainAtItsOwnZeroStressLength) {
  const std::string dat =
      "// wire\nWire\n2 1 2 1 0 0\n1 1 1 1\n2 2 1 0\nEND restraints\nEND supports\nm\nm2\nN\nNODES\n"
      "1 0.0 0.0\n2 0.0 -1.0\nEND nodes\n1 1 2\nEND topology\n1 0 1.0E-6 98.1\nEND groups\n"
      "1 1 0.0\n2.0E11 2.0E9 2.0E11 4.0E9 2.0E11 6.0E9 2.0E11 8.0E9 2.0E11 1.0E10\n";
  const double dt = 0.001, g = 9.81, m = 10.0, k = 2.0E5, v0 = 2.0, d = m * g / k;
  const std::string inc = "NEWMARK\n4 2\n1\n0\n1.0E-5 20\n0 " + std::to_string(dt) +
                          " 0.45 0 -9.81 0 0.45\n2 0 0.0 0.0 0.0 2.0\nEND initial conditions\n"
                          "2 0 10.0 0.0 0.0\nEND masses\n100.0\nEND first load point\n";
  const Outcome r = run(dat, inc, 2);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  ASSERT_EQ(r.steps, 450);
  // The wire lets go at y = d, after t1, with v1^2 = v0^2 - k*d^2/m; the
  // flight rises v1^2/(2g) above it and returns there after 2*v1/g.
  const double omega = std::sqrt(k / m), t1 = std::asin(omega * d / v0) / omega;
  const double v1 = std::sqrt(v0 * v0 - k * d * d / m), back = t1 + 2.0 * v1 / g;
  int top = 0, caught = 0;
  for (int s = 1; s <= r.steps; ++s) {
    if (r.y(s, 2) > r.y(top, 2)) top = s;
    if (caught == 0 && s * dt > 0.01 && r.nax(s, 1, 1) > 0.0f) caught = s;
  }
  // The first step, in which the wire lets go, takes the mean of the
  // accelerations at its ends, which lifts the flight by up to v0*dt/2.
  EXPECT_NEAR(r.y(top, 2), d + v1 * v1 / (2.0 * g), v0 * dt * 0.6);
  EXPECT_NEAR(top * dt, t1 + v1 / g, 2.0 * dt);
  for (int s = 10; s < caught; ++s) EXPECT_EQ(r.nax(s, 1, 1), 0.0f) << s;
  ASSERT_GT(caught, 0);
  EXPECT_NEAR(caught * dt, back, 1.5 * dt);
  EXPECT_NEAR(r.vy(caught - 1, 2), -v1, 0.01);
  EXPECT_NEAR(r.y(caught, 2), 0.0, 1.0E-3);
  // Then it swings about the hanging position with the amplitude
  // sqrt(d^2 + (v0/omega)^2): the wire's largest force is k*(d + amplitude).
  float most = 0.0f;
  for (int s = caught; s <= r.steps; ++s) most = std::max(most, r.nax(s, 1, 1));
  const double amp = std::sqrt(d * d + (v0 / omega) * (v0 / omega));
  EXPECT_NEAR(most, k * (d + amp), 0.02 * k * (d + amp));
}

struct Rupture {
  const char* name;
  std::string answer;
  bool abandoned;
};

class BarBreaks : public ::testing::TestWithParam<Rupture> {};

// Bar 1 (strength 50) and bar 2 (strength 5000) hold the mass from both sides;
// a step load of 1 would take bar 1 to stress 100.
TEST_P(BarBreaks, AsksAndGoesOnOrStops) {
  const std::string dat = geometry(material(2, 1, 0.0, 50.0) + material(3, 2, 0.0, 5000.0), true);
  Case c;
  c.v0 = 0.0, c.load = 1.0, c.tt = 0.5;
  const Outcome r = run(dat, loading(c), 3, GetParam().answer);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_NE(r.result.out.find("Would You Like to Continue?"), std::string::npos);
  const auto at = r.rez.find(" * Element 1 is broken. Sigma =");
  ASSERT_NE(at, std::string::npos);
  const double t = std::stod(r.rez.substr(r.rez.find("t =", at) + 3));
  const int broken = static_cast<int>(std::lround(t / c.dt));
  EXPECT_EQ(r.iseg(broken, 1, 2), -1);
  EXPECT_EQ(r.nax(broken, 1, 2), 0.0f);
  if (GetParam().abandoned) {
    EXPECT_EQ(r.steps, broken);  // nothing beyond the step of the rupture
  } else {
    EXPECT_EQ(r.steps, 100);
    for (int s = broken; s <= r.steps; ++s) EXPECT_EQ(r.iseg(s, 1, 2), -1);
    // Bar 2 alone (k = 100) now carries the load.
    double high = 0.0;
    for (int s = broken; s <= r.steps; ++s) high = std::max(high, static_cast<double>(r.x(s, 2)));
    EXPECT_GT(high, 0.011);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, BarBreaks,
                         ::testing::Values(Rupture{"Yes", "y\n", false}, Rupture{"No", "n\n", true}),
                         [](const auto& info) { return info.param.name; });

TEST(Dumps, StiffnessAndMassOfTheBar) {
  testrun::Sandbox box;
  Case c;
  c.tt = 0.01;
  const std::string d = box.put("t.dat", BAR), i = box.put("t.inc", loading(c));
  ASSERT_EQ(box.run({d, i}).status, 0);
  EXPECT_EQ(testrun::unCR(box.workFile("t", "Stiff.dat")),
            " Stiffness Matrix (Upper Triangle) (kN/m); Half-Bandwidth: 2\n\n     100.0000    \n");
  EXPECT_EQ(testrun::unCR(box.workFile("t", "Mass.dat")),
            " Mass Matrix (Upper Triangle) (kN*s^2/m); Half-Bandwidth: 2\n\n     1.000000    \n");
}

}  // namespace
