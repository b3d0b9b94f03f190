// Mass, stiffness and damping entries of the two-bar structure against
// values computed by hand from the entry formulas.
#include <cmath>
#include <functional>

#include "analysis/damping.h"
#include "analysis/entries.h"
#include "tests/analysis/twobar.h"

namespace {

using analysis::AERODKIJ;
using analysis::AEROCIJ;
using analysis::MASSIJ;
using analysis::RAYLCIJ;
using analysis::STIFF0IJ;
using analysis::STIFFIJ;
using analysis::STRCIJ;
using analysis::STRDKIJ;
using model::M;

using Entry = std::function<float(int, int)>;

struct Case {
  const char* what;
  Entry f;
  int I, J;
  double want;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_TRUE(near(c.f(c.I, c.J), c.want)) << c.what << "(" << c.I << "," << c.J << ")";
}

const Entry K = [](int i, int j) { return STIFFIJ(i, j); };
const Entry K0 = [](int i, int j) { return STIFF0IJ(i, j); };
const Entry Ms = [](int i, int j) { return MASSIJ(i, j); };
const Entry Cs = [](int i, int j) { return STRCIJ(i, j); };
const Entry Cr = [](int i, int j) { return RAYLCIJ(i, j); };
Entry aeroC(int krec) { return [krec](int i, int j) { return AEROCIJ(krec, i, j); }; }
Entry strDK(int krec) { return [krec](int i, int j) { return STRDKIJ(krec, i, j); }; }
Entry aeroDK(int krec) { return [krec](int i, int j) { return AERODKIJ(krec, i, j); }; }

using Entries = TwoBar;

// Element terms (delta*NAX + cI*cJ*(E0FAC*ET*AREA - NAX)/LAMBDA^2)/L0:
// element 1: 25, 0, 2; element 2: 2.57, 2.76, 4.18; element 3: 4.98, 5.64, 8.27.
TEST_F(Entries, Stiffness) {
  expectAll({{"K", K, 1, 1, 32.55},   {"K", K, 1, 2, 8.40},   {"K", K, 2, 1, 8.40},
             {"K", K, 2, 2, 14.45},   {"K", K, 1, 3, -2.57},  {"K", K, 3, 1, -4.98},
             {"K", K, 2, 3, -2.76},   {"K", K, 3, 2, -5.64},  {"K", K, 3, 3, 7.55 - 7.0},
             {"K0", K0, 3, 3, 7.55},  {"K0", K0, 1, 1, 32.55}, {"K0", K0, 3, 1, -4.98}});
}

TEST_F(Entries, BrokenElementKeepsMassLosesStiffness) {
  M().STATES(3).ISEG = -1;
  M().STATES(3).NAX = 0.0f;
  // Element 3 is the joining element seen from node 3: 0 though element 2 is intact.
  expectAll({{"K", K, 3, 1, 0.0}, {"K", K, 1, 3, -2.57}, {"K", K, 1, 1, 27.57},
             {"M", Ms, 1, 1, 8.0 / 3.0}, {"M", Ms, 3, 1, 4.0 / 6.0}});
}

TEST_F(Entries, SlackElementKeepsItsMaterialTerm) {
  M().STATES(3).NAX = 0.0f;
  expectAll({{"K", K, 3, 1, -1.44 * 50.0 / 4.0 / 4.0}, {"C", Cs, 3, 1, 0.0}, {"C", Cs, 1, 1, 1.72}});
}

TEST_F(Entries, MassByMassModel) {
  M().IMASS = 1;
  expectAll({{"M", Ms, 1, 1, 8.0 / 3.0}, {"M", Ms, 1, 2, 0.0}, {"M", Ms, 1, 3, 1.0 / 3.0},
             {"M", Ms, 3, 1, 4.0 / 6.0}, {"M", Ms, 3, 3, 2.0}});
  M().IMASS = 2;
  expectAll({{"M", Ms, 1, 1, 8.0 / 3.0 + 10.0}, {"M", Ms, 3, 3, 7.0}, {"M", Ms, 1, 3, 1.0 / 3.0}});
  M().IMASS = 0;
  expectAll({{"M", Ms, 1, 1, 10.0}, {"M", Ms, 2, 2, 10.0}, {"M", Ms, 1, 3, 0.0}, {"M", Ms, 3, 3, 5.0}});
}

TEST_F(Entries, RayleighTermsByFactor) {
  M().alfa_d = 0.5f, M().beta_d = 0.1f;
  expectAll({{"C", Cr, 1, 1, 0.5 * 8.0 / 3.0 + 0.1 * 32.55},
             {"C", Cr, 3, 3, 0.5 * 2.0 + 0.1 * 7.55},
             {"C", Cr, 1, 3, 0.5 / 3.0 - 0.257}});
  M().alfa_d = 0.0f;
  expectAll({{"C", Cr, 1, 2, 0.84}});
  M().alfa_d = 0.5f, M().beta_d = 0.0f;
  expectAll({{"C", Cr, 1, 2, 0.0}, {"C", Cr, 3, 1, 1.0 / 3.0}});
  M().alfa_d = 0.0f;
  expectAll({{"C", Cr, 1, 1, 0.0}});
}

// Dashpot terms CE*cI*cJ/LAMBDA^2: element 1: 1, 0, 0; element 2: 0.72,
// 0.96, 1.28; element 3: 1.08, 1.44, 1.92.
TEST_F(Entries, Dashpots) {
  expectAll({{"C", Cs, 1, 1, 2.8}, {"C", Cs, 1, 2, 2.4}, {"C", Cs, 2, 2, 3.2},
             {"C", Cs, 1, 3, -0.72}, {"C", Cs, 3, 1, -1.08}, {"C", Cs, 3, 3, 1.8}});
}

// Velocity-dependent entries at step 0, node 2 moving (0, 2), node 3 (1, 0).
// In the plane the drag of an element is F = (L0*CDR/2)*(v.n)|v.n|*n, with n
// the unit normal of its axis e, so that dF/dv = L0*CDR*|v.n|*n*n' and, the
// axis turning by dn/du = -e*n'/(lambda*L0) at the final node,
// dF/du = +-(CDR/(2*lambda))*b*n' with b = -(2|v.n|(v.e)*n + (v.n)|v.n|*e),
// + at the final node and - at the initial one.
// Node 2: element 1 n (0, 1), v.n 2, v.e 0; elements 2 and 3 n = +-(-0.8,
// 0.6), |v.n| 1.2, b (2.208, -3.456). Node 3: elements 2 and 3 |v.n| 0.8,
// b(1) 1.152.
TEST_F(Entries, VelocityDependentEntries) {
  expectAll({{"AEROC", aeroC(0), 1, 1, 2.304},     {"AEROC", aeroC(0), 1, 2, -1.728},
             {"AEROC", aeroC(0), 2, 1, -1.728},    {"AEROC", aeroC(0), 2, 2, 5.296},
             {"AEROC", aeroC(0), 1, 3, 0.0},       {"AEROC", aeroC(0), 3, 3, 1.536},
             {"STRDK", strDK(0), 1, 1, 0.2},       {"STRDK", strDK(0), 1, 2, 0.85},
             {"STRDK", strDK(0), 1, 3, -0.08},     {"STRDK", strDK(0), 2, 1, 1.1},
             {"STRDK", strDK(0), 2, 2, -0.825},    {"STRDK", strDK(0), 2, 3, -0.44},
             {"STRDK", strDK(0), 3, 1, -0.12},     {"STRDK", strDK(0), 3, 2, 0.09},
             {"AERODK", aeroDK(0), 1, 1, 0.3312},  {"AERODK", aeroDK(0), 1, 2, -2.2484},
             {"AERODK", aeroDK(0), 1, 3, -0.2208}, {"AERODK", aeroDK(0), 2, 1, -0.5184},
             {"AERODK", aeroDK(0), 2, 2, 0.3888},  {"AERODK", aeroDK(0), 2, 3, 0.3456},
             {"AERODK", aeroDK(0), 3, 1, 0.0576},  {"AERODK", aeroDK(0), 3, 2, -0.0432},
             {"AERODK", aeroDK(0), 3, 3, -0.1728}});
}

// During a step the entries take the velocities of the step itself with
// either record selector (on the first pass the predicted ones), never those
// of the step before, here at rest.
TEST_F(Entries, VelocitiesAreThoseOfTheStepWhateverTheSelector) {
  M().IDT = 2;
  const float X[2] = {0.0f, 0.0f}, V2[2] = {0.0f, 2.0f}, V3[2] = {1.0f, 0.0f}, Z[2] = {0.0f, 0.0f};
  for (int n = 1; n <= 3; ++n) model::writeMotion(1, n, X, Z);
  model::writeMotion(2, 1, X, Z);
  model::writeMotion(2, 2, X, V2);
  model::writeMotion(2, 3, X, V3);
  expectAll({{"AEROC", aeroC(0), 1, 1, 2.304},   {"AEROC", aeroC(1), 1, 1, 2.304},
             {"STRDK", strDK(0), 1, 1, 0.2},     {"STRDK", strDK(1), 1, 1, 0.2},
             {"AERODK", aeroDK(0), 1, 1, 0.3312}, {"AERODK", aeroDK(1), 1, 1, 0.3312}});
}

TEST_F(Entries, EqualEndVelocitiesAddNoDashpotDerivative) {
  const float X[2] = {0.0f, 0.0f}, V[2] = {0.0f, 2.0f};
  model::writeMotion(0, 3, X, V);  // node 3 moves with node 2
  // Only element 1 (node 1 at rest) is left in the diagonal entry; its term
  // in X is 0 because its relative velocity is normal to it.
  expectAll({{"STRDK", strDK(0), 1, 1, 0.0}, {"STRDK", strDK(0), 1, 3, 0.0}, {"C", Cs, 1, 3, -0.72}});
}

// Guards: a zero stretch, a zero initial length and a velocity without a
// normal part give finite entries instead of divisions by 0.
TEST_F(Entries, DegenerateElementsGiveFiniteEntries) {
  model::STATEREC& s1 = M().STATES(1);
  s1.CHORD(1) = 0.0f, s1.CHORD(2) = 0.0f, s1.LAMBDA = 0.0f, s1.NAX = 0.0f;
  EXPECT_TRUE(near(STIFFIJ(1, 1), 2.57 + 4.98));
  s1.NAX = 4.0f;  // the geometric term alone remains
  EXPECT_TRUE(near(STIFFIJ(1, 1), 2.0 + 2.57 + 4.98));
  EXPECT_TRUE(near(STRCIJ(1, 1), 0.72 + 1.08));
  EXPECT_TRUE(std::isfinite(AEROCIJ(0, 1, 1)));
  EXPECT_TRUE(std::isfinite(AERODKIJ(0, 1, 1)));
  EXPECT_TRUE(std::isfinite(STRDKIJ(0, 1, 1)));
  M().ELEMS(1).L0 = 0.0f;
  EXPECT_TRUE(near(STIFFIJ(1, 1), 2.57 + 4.98));

  // Node 3 moving along the common axis of elements 2 and 3: no drag.
  const float X[2] = {0.0f, 0.0f}, V[2] = {0.6f, 0.8f};
  model::writeMotion(0, 3, X, V);
  EXPECT_EQ(AEROCIJ(0, 3, 3), 0.0f);
  EXPECT_EQ(AERODKIJ(0, 3, 3), 0.0f);
  EXPECT_EQ(AERODKIJ(0, 3, 1), 0.0f);
}

TEST_F(Entries, NodeAtRestHasNoDrag) {
  const float X[2] = {0.0f, 0.0f}, Z[2] = {0.0f, 0.0f};
  model::writeMotion(0, 2, X, Z);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(AEROCIJ(0, 1, j), 0.0f);
    EXPECT_EQ(AERODKIJ(0, 1, j), 0.0f);
  }
}

TEST_F(Entries, NormalVelocity) {
  const float E[2] = {1.2f, 1.6f}, V[2] = {0.0f, 2.0f};
  float W[2], WN;
  analysis::NORMVEL(W, WN, E, V, 2.0f);
  EXPECT_TRUE(near(W[0], -0.96));
  EXPECT_TRUE(near(W[1], 0.72));
  EXPECT_TRUE(near(WN, 1.2));
  analysis::NORMVEL(W, WN, E, V, 0.0f);  // no axis: all of V is normal
  EXPECT_EQ(W[0], 0.0f);
  EXPECT_EQ(W[1], 2.0f);
  EXPECT_EQ(WN, 2.0f);
}

}  // namespace
