// Internal, dashpot, drag and Rayleigh forces at the nodes of the two-bar
// structure, against values computed by hand.
#include "analysis/nodal.h"
#include "tests/analysis/twobar.h"

namespace {

using model::M;

using NodalForces = TwoBar;

// Slot signs: + for elements ending at the node (odd slots), - for elements
// starting there (even slots), also after an empty odd slot (node 3).
TEST_F(NodalForces, InternalForceFollowsTheSlotSign) {
  EXPECT_TRUE(near(analysis::INTFORCE(1), 1.0 * 4.0 - 1.2 * 2.0 + -1.2 * 3.0));
  EXPECT_TRUE(near(analysis::INTFORCE(2), 0.0 - 1.6 * 2.0 + -1.6 * 3.0));
  EXPECT_TRUE(near(analysis::INTFORCE(3), 1.2 * 3.0 + 1.2 * 2.0));
  M().STATES(2).NAX = 0.0f;  // slack: walked, adds nothing
  EXPECT_TRUE(near(analysis::INTFORCE(3), 1.2 * 3.0));
}

// Node 2: element 1 stretches normal to its axis (no force); elements 2 and
// 3 shorten at -0.5*(1.2, 1.6) along their axes.
TEST_F(NodalForces, DashpotForcesOpposeAtTheTwoEnds) {
  float F2[2], F3[2];
  analysis::STRFORCE(0, 2, F2);
  analysis::STRFORCE(0, 3, F3);
  EXPECT_TRUE(near(F2[0], 3.0));
  EXPECT_TRUE(near(F2[1], 4.0));
  EXPECT_TRUE(near(F3[0], -3.0));
  EXPECT_TRUE(near(F3[1], -4.0));
  M().STATES(3).NAX = 0.0f;  // slack element 3: element 2 alone
  analysis::STRFORCE(0, 2, F2);
  EXPECT_TRUE(near(F2[0], 1.2));
  EXPECT_TRUE(near(F2[1], 1.6));
}

TEST_F(NodalForces, EqualEndVelocitiesGiveNoDashpotForce) {
  const float X[2] = {0.0f, 0.0f}, V[2] = {0.0f, 2.0f};
  model::writeMotion(0, 3, X, V);
  float F[2];
  analysis::STRFORCE(0, 3, F);
  EXPECT_EQ(F[0], 0.0f);
  EXPECT_EQ(F[1], 0.0f);
}

// Drag of node 2 moving (0, 2): element 1 normal part (0, 2), elements 2
// and 3 normal part (-0.96, 0.72) of length 1.2; weights L0*CDR 2, 2, 1.
TEST_F(NodalForces, DragUsesHalfTheInitialLengths) {
  float F[2];
  analysis::AEROFORCE(0, 2, F);
  EXPECT_TRUE(near(F[0], 0.5 * (-1.152 * 2.0 - 1.152)));
  EXPECT_TRUE(near(F[1], 0.5 * (4.0 * 2.0 + 0.864 * 2.0 + 0.864)));
  float D[2];
  const float E[2] = {1.2f, 1.6f}, along[2] = {0.6f, 0.8f}, across[2] = {-1.6f, 1.2f};
  analysis::DRAGVEC(D, E, along, 2.0f);
  EXPECT_TRUE(near(D[0], 0.0) && near(D[1], 0.0));
  analysis::DRAGVEC(D, E, across, 2.0f);  // |v| = 2: drag of magnitude 4
  EXPECT_TRUE(near(std::hypot(D[0], D[1]), 4.0));
}

TEST_F(NodalForces, AxisProjection) {
  float P[2];
  const float D[2] = {1.2f, 1.6f}, V[2] = {1.0f, -2.0f};
  analysis::AXISPROJ(P, D, V, 2.0f);
  EXPECT_TRUE(near(P[0], -0.6));
  EXPECT_TRUE(near(P[1], -0.8));
  analysis::AXISPROJ(P, D, V, 0.0f);  // no axis: no axial part
  EXPECT_EQ(P[0], 0.0f);
  EXPECT_EQ(P[1], 0.0f);
}

// Row 1 times the velocities (0, 2, 1): node 3, free in X only, supplies
// its own X velocity to equation 3.
TEST_F(NodalForces, RayleighForceReadsEachNodeOfTheBand) {
  M().alfa_d = 0.5f, M().beta_d = 0.1f;
  EXPECT_TRUE(near(analysis::RAYLFORCE(0, 1, none), 2.0 * 0.84 + 1.0 * (0.5 / 3.0 - 0.257)));
  M().MB = 1;  // the diagonal alone: velocity 0 in X
  EXPECT_EQ(analysis::RAYLFORCE(0, 1, none), 0.0f);
}

// During a step the dashpot, drag and Rayleigh forces take the velocities of
// the step itself with either record selector (on the first pass the
// predicted ones); the step before, at rest, would give no force at all.
TEST_F(NodalForces, DampingForcesTakeTheVelocitiesOfTheStep) {
  auto& m = M();
  m.alfa_d = 0.5f, m.beta_d = 0.1f, m.IDT = 2;
  const float X[2] = {0.0f, 0.0f}, V[3][2] = {{0.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 0.0f}};
  for (int n = 1; n <= 3; ++n) {
    model::writeMotion(1, n, X, X);
    model::writeMotion(2, n, X, V[n - 1]);
  }
  for (const int KREC : {0, 1}) {
    float FS[2], FA[2];
    analysis::STRFORCE(KREC, 2, FS);
    analysis::AEROFORCE(KREC, 2, FA);
    EXPECT_TRUE(near(FS[0], 3.0) && near(FS[1], 4.0)) << KREC;
    EXPECT_TRUE(near(FA[1], 0.5 * (4.0 * 2.0 + 0.864 * 2.0 + 0.864))) << KREC;
    EXPECT_TRUE(near(analysis::RAYLFORCE(KREC, 1, none), 2.0 * 0.84 + 1.0 * (0.5 / 3.0 - 0.257))) << KREC;
  }
}

}  // namespace
