// Step and rate right-hand sides of the two-bar structure against values
// computed by hand: loads with the weight of the mass model, inertia of the
// selected step, internal forces, the elastic-support term of the step and
// the ground term, counted once with the node's mass under the mass model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/assembly.h"
#include "analysis/entries.h"
#include "analysis/raterhs.h"
#include "analysis/steprhs.h"
#include "tests/analysis/twobar.h"

namespace {

using model::M;

// Masses of the two-bar structure with IMASS = 2 and RO = 2: NODEMASS is
// 4 at node 2 and 3 at node 3, CMASS 10 and 5. Mass entries: M(1,1) =
// M(2,2) = 8/3 + 10, M(3,3) = 2 + 5, M(1,3) = 1/3 (element 2, the first of
// node 2's list), M(3,1) = 2/3 (element 3, the first of node 3's list).
class Rhs : public TwoBar {
 protected:
  void SetUp() override {
    TwoBar::SetUp();
    auto& m = M();
    m.IMASS = 2, m.G = -2.0f, m.KOD = -1, m.IDAMP = 0, m.LDAMP = false;
    model::openU2(fileio::Status::NEW);
    model::openP(fileio::Status::NEW);
    const float P1[2] = {0, 0}, P2[2] = {1, 2}, P3[2] = {0.5f, 9};
    model::writeLoad(1, P1, P1);
    model::writeLoad(2, P2, P2);
    model::writeLoad(3, P3, P3);
  }
  // Motion of a step: accelerations of nodes 2 and 3, displacement of node 3.
  static void motion(int step, float a2x, float a2y, float a3x, float u3x) {
    const float z[2] = {0, 0}, a2[2] = {a2x, a2y}, a3[2] = {a3x, 0}, u3[2] = {u3x, 0};
    model::writeAcc(step, 1, z);
    model::writeAcc(step, 2, a2);
    model::writeAcc(step, 3, a3);
    model::writeMotion(step, 1, z, z);
    model::writeMotion(step, 2, z, z);
    model::writeMotion(step, 3, u3, z);
  }
};

// The NEWMARK inertia takes the accelerations of the step that KREC selects,
// the X.KV. inertia those of step IDT (on the first pass the predicted ones),
// the elastic-support term the displacement of step IDT; every other record
// holds values that must not be read.
TEST_F(Rhs, StepEquationsReadTheSelectedStep) {
  auto& m = M();
  m.AG0(1) = m.AG1(1) = 0.5f, m.AG0(2) = m.AG1(2) = -1.0f;  // constant ground acceleration
  m.TP = 100.0f, m.TP0 = 0.0f, m.DT = 0.1f;
  // Internal forces -2, -8, 6; gravity on node 2: (10 + 4)*G; support 7*0.1;
  // ground: 14*AG at node 2, 8*AG at node 3.
  const double want[3] = {1.0 - (38.0 / 3.0 + 1.0 / 3.0 * 3.0) + 2.0 - 14.0 * 0.5,
                          (2.0 - 28.0) - 38.0 / 3.0 * 2.0 + 8.0 + 14.0,
                          0.5 - (2.0 / 3.0 + 7.0 * 3.0) - 6.0 + 0.7 - 8.0 * 0.5};
  const struct {
    int IDT, KREC, METHOD, accStep;
  } cases[] = {{2, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, 2}};  // the first pass brings AG to the step time
  for (const auto& c : cases) {
    m.METHOD = c.METHOD;
    for (int s = 0; s <= 2; ++s) {
      const bool acc = s == c.accStep;
      motion(s, acc ? 1.0f : 50.0f, acc ? 2.0f : 60.0f, acc ? 3.0f : 70.0f, s == c.IDT ? 0.1f : 80.0f);
    }
    m.IDT = c.IDT;
    model::Vec1<float> rhs(3, 99.0f);
    analysis::STEPRHS(c.KREC, rhs, none);
    for (int q = 1; q <= 3; ++q)
      EXPECT_TRUE(near(rhs(q), want[q - 1])) << c.IDT << " " << c.METHOD << " eq " << q;
  }
}

// The places of nonzero mass computed for a loading case are those of that
// case: under IMASS 0 only the diagonal, under IMASS 2 also M(1,3) = 1/3 and
// M(3,1) = 2/3. The inertia is the change of the right-hand side between
// accelerations 0 and (1, 2, 3) of equations 1 to 3; both sums take the
// places.
TEST_F(Rhs, KeptMassPlacesAreThoseOfTheLoadingCase) {
  auto& m = M();
  m.KOD = 0, m.IDT = 1;
  const struct {
    int IMASS;
    double inertia[3];
  } cases[] = {{0, {10.0, 20.0, 15.0}}, {2, {38.0 / 3.0 + 1.0, 76.0 / 3.0, 2.0 / 3.0 + 21.0}}};
  for (const auto& c : cases) {
    m.IMASS = c.IMASS;
    analysis::Assembly a;
    a.computePattern();
    a.computeMassPlaces();
    model::Vec1<float> rest(3, 99.0f), moving(3, 99.0f);
    motion(1, 0.0f, 0.0f, 0.0f, 0.0f);
    analysis::STEPRHS(1, rest, a);
    motion(1, 1.0f, 2.0f, 3.0f, 0.0f);
    analysis::STEPRHS(1, moving, a);
    for (int q = 1; q <= 3; ++q)
      EXPECT_TRUE(near(rest(q) - moving(q), c.inertia[q - 1])) << "IMASS " << c.IMASS << " eq " << q;
  }
}

// With nodes 2 and 3 no longer joined, M(1,3) is an exact zero that the
// loading case's pattern skips; an infinite acceleration of equation 3 must
// still make the inertia of equation 1 not a number (0 * inf), as the sum
// over the whole band does, while equation 2 (another direction) stays finite.
TEST_F(Rhs, InfiniteAccelerationBeyondThePatternGivesNotANumber) {
  auto& m = M();
  for (int s = 1; s <= 4; ++s) m.NODES(2).INCID(s) = s == 1 ? 1 : 0, m.NODES(3).INCID(s) = 0;
  m.TP = 100.0f, m.TP0 = 0.0f, m.DT = 0.1f, m.IDT = 1;
  motion(0, 1.0f, 2.0f, std::numeric_limits<float>::infinity(), 0.0f);
  for (int s = 1; s <= 2; ++s) motion(s, 0.0f, 0.0f, 0.0f, 0.0f);
  for (const bool withPattern : {false, true}) {
    analysis::Assembly a;
    if (withPattern) a.computePattern(), a.computeMassPlaces();
    model::Vec1<float> rhs(3, 99.0f);
    analysis::STEPRHS(0, rhs, a);
    EXPECT_TRUE(std::isnan(rhs(1))) << withPattern;
    EXPECT_TRUE(std::isfinite(rhs(2))) << withPattern;
  }
}

// Step 0 has no inertia; a case that starts displaced has the support term of
// its initial displacement. Under IMASS 0 gravity and the ground act on CMASS.
TEST_F(Rhs, InitialEquationsHaveNoInertia) {
  auto& m = M();
  m.IDT = 0, m.IMASS = 0;
  m.AG0(1) = 1.0f, m.AG0(2) = 0.5f;
  for (const float u3x : {0.0f, 0.5f}) {
    motion(0, 50.0f, 60.0f, 70.0f, u3x);
    model::Vec1<float> rhs(3, 99.0f);
    analysis::STEPRHS(0, rhs, none);
    EXPECT_TRUE(near(rhs(1), 1.0 + 2.0 - 10.0 * 1.0)) << u3x;
    EXPECT_TRUE(near(rhs(2), (2.0 - 20.0) + 8.0 - 10.0 * 0.5)) << u3x;
    EXPECT_TRUE(near(rhs(3), 0.5 - 6.0 - 5.0 * 1.0 + 7.0 * u3x)) << u3x;
  }
}

// The weight of node 2 is G times its mass under the mass model (CMASS 10,
// NODEMASS 4), at step 0 and during the steps alike: with no acceleration its
// Y equation holds 2 + 8 + G*m.
TEST_F(Rhs, WeightIsTheMassOfTheMassModelTimesG) {
  auto& m = M();
  m.KOD = 0;
  for (int s = 0; s <= 1; ++s) motion(s, 0.0f, 0.0f, 0.0f, 0.0f);
  const struct {
    int IMASS;
    double mass;
  } cases[] = {{0, 10.0}, {1, 4.0}, {2, 14.0}};
  for (const auto& c : cases) {
    m.IMASS = c.IMASS;
    for (int idt : {0, 1}) {
      m.IDT = idt;
      model::Vec1<float> rhs(3, 99.0f);
      analysis::STEPRHS(1, rhs, none);
      EXPECT_TRUE(near(rhs(2), 10.0 - 2.0 * c.mass)) << "IMASS " << c.IMASS << " IDT " << idt;
    }
  }
}

// Without damping the rate equation holds the load rate minus the stiffness
// times the velocities of the step, and under ground motion minus the node's
// mass times the rate of the ground acceleration.
TEST_F(Rhs, RateEquations) {
  auto& m = M();
  m.IDT = 0;
  const float PN2[2] = {3, 6}, P2[2] = {1, 2};
  model::writeLoad(2, P2, PN2);
  m.AG0(1) = 1.0f, m.AG1(1) = 2.0f, m.AG0(2) = 0.0f, m.AG1(2) = -1.0f;
  const float v[3] = {0.0f, 2.0f, 1.0f};  // velocities of the equations at step 0
  double kv[3];
  for (int q = 1; q <= 3; ++q) {
    kv[q - 1] = 0.0;
    for (int j = 1; j <= 3; ++j) kv[q - 1] += analysis::STIFFIJ(q, j) * v[j - 1];
  }
  const struct {
    int KOD;
    float TP;
    double want[3];
  } cases[] = {
      {0, 0.5f, {4.0 - kv[0], 8.0 - kv[1], -kv[2]}},  // (PN - P)/h, h = 0.5
      {0, 0.0f, {-kv[0], -kv[1], -kv[2]}},            // an interval of 0 gives no rate
      {-1, 0.5f, {-kv[0] - 14.0 * 2.0, -kv[1] + 14.0 * 2.0, -kv[2] - 8.0 * 2.0}},
  };
  for (const auto& c : cases) {
    m.KOD = c.KOD, m.TP = c.TP, m.TP0 = 0.0f;
    model::Vec1<float> rhs(3, 99.0f);
    analysis::RATERHS0(rhs, none);
    for (int q = 1; q <= 3; ++q) EXPECT_TRUE(near(rhs(q), c.want[q - 1])) << c.KOD << " eq " << q;
  }
}

// The rate sums skip the places beyond the pattern only while the velocities
// of the step are finite. With nodes 2 and 3 no longer joined, K(1,3) and
// K(2,3) are exact zeros: an infinite velocity of equation 3 must still make
// the rates of equations 1 and 2 not a number (0 * inf), as the sum over the
// whole band does; a finite one leaves equation 2 with -K(2,2)*2 = -4
// (element 1 alone).
TEST_F(Rhs, InfiniteVelocityBeyondThePatternGivesNotANumberRate) {
  auto& m = M();
  for (int s = 1; s <= 4; ++s) m.NODES(2).INCID(s) = s == 1 ? 1 : 0, m.NODES(3).INCID(s) = 0;
  m.IDT = 0, m.KOD = 0, m.TP = 0.0f, m.TP0 = 0.0f;
  const float z[2] = {0.0f, 0.0f}, v2[2] = {0.0f, 2.0f};
  model::writeMotion(0, 2, z, v2);
  for (const bool withPattern : {false, true}) {
    analysis::Assembly a;
    if (withPattern) a.computePattern();
    for (const float v3x : {std::numeric_limits<float>::infinity(), 1.0f}) {
      const float v3[2] = {v3x, 0.0f};
      model::writeMotion(0, 3, z, v3);
      model::Vec1<float> rhs(3, 99.0f);
      analysis::RATERHS0(rhs, a);
      if (std::isinf(v3x)) {
        EXPECT_TRUE(std::isnan(rhs(1)) && std::isnan(rhs(2))) << withPattern;
      } else {
        EXPECT_TRUE(near(rhs(2), -4.0)) << withPattern;
      }
    }
  }
}

}  // namespace
