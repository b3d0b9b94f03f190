// The velocity-dependent damping entries are the derivatives of the nodal
// forces they linearise: C(I,J) = dF(I)/dv(J) and DK(I,J) = dF(I)/du(J), F
// the dashpot force (STRFORCE) or the drag force (AEROFORCE) at the node of
// I. Each entry of a free bar in space, inclined and stretched, is checked
// against the central difference of its force.
#include <cmath>
#include <ostream>
#include <string>

#include "analysis/damping.h"
#include "analysis/nodal.h"
#include "tests/analysis/twobar.h"

namespace {

using model::M;

using Force = void (*)(const int&, const int&, float*);
using Entry = float (*)(const int&, const int&, const int&);

float dashpotC(const int&, const int& I, const int& J) { return analysis::STRCIJ(I, J); }

struct Case {
  const char* name;
  Force force;
  Entry entry;
  bool velocity;  // derivative with respect to the velocities, else the displacements
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One bar 1->2 in space, both nodes free: equation 3*(n-1)+d is direction d
// of node n. Chord/L0 (0.75, 1.25, 0.5), stretch 1.54; every value and step
// is a short binary fraction, so the perturbed inputs are exact.
class ForceDerivs : public EngineDir, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    model::Model& m = M();
    m.NN = 2, m.NEL = 1, m.NGL = 3, m.kodTopo = 0, m.MAX = 2, m.NEQ = 6, m.MB = 6;
    model::allocNodes();
    m.NODES(1).INCID(2) = 1;  // starts at node 1
    m.NODES(2).INCID(1) = 1;  // ends at node 2
    model::allocRestr();
    model::allocEqmap();
    for (int q = 1; q <= 6; ++q) {
      m.EQMAP(q, 1) = (q - 1) / 3 + 1, m.EQMAP(q, 2) = (q - 1) % 3 + 1;
      m.NODES(m.EQMAP(q, 1)).IEQ(m.EQMAP(q, 2)) = q;
    }
    model::allocElems();
    model::ELEMREC& el = m.ELEMS(1);
    el.IN = 1, el.FN = 2, el.L0 = 2.0f, el.AREA = 0.5f, el.E0FAC = 1.0f, el.CE = 1.5f, el.CDR = 0.5f;
    model::STATEREC& st = m.STATES(1);
    st.CHORD(1) = 0.75f, st.CHORD(2) = 1.25f, st.CHORD(3) = 0.5f, st.NAX = 3.0f;
    stretch();
    model::openU01(fileio::Status::NEW);
    const float X[3] = {0.0f, 0.0f, 0.0f}, V1[3] = {0.25f, -0.5f, 0.75f}, V2[3] = {1.0f, 0.5f, -0.25f};
    model::writeMotion(0, 1, X, V1);
    model::writeMotion(0, 2, X, V2);
  }

  static void stretch() {
    model::STATEREC& st = M().STATES(1);
    double q = 0.0;
    for (int k = 1; k <= 3; ++k) q += static_cast<double>(st.CHORD(k)) * st.CHORD(k);
    st.LAMBDA = static_cast<float>(std::sqrt(q));
  }

  // Moves direction d of node n by dx in velocity or in position (the chord
  // follows the end node: + at the final node, - at the initial one).
  static void move(bool velocity, int n, int d, float dx) {
    if (velocity) {
      float X[3], V[3];
      model::readMotion(0, n, X, V);
      V[d - 1] += dx;
      model::writeMotion(0, n, X, V);
      return;
    }
    model::STATEREC& st = M().STATES(1);
    const float L0 = M().ELEMS(1).L0;
    st.CHORD(d) += (n == M().ELEMS(1).FN ? dx : -dx) / L0;
    stretch();
  }

  // Central difference of force component dI at node nI for a step h of
  // direction dJ of node nJ.
  static double difference(const Case& c, int nI, int dI, int nJ, int dJ, float h) {
    float Fp[3], Fm[3];
    move(c.velocity, nJ, dJ, h);
    c.force(0, nI, Fp);
    move(c.velocity, nJ, dJ, -2.0f * h);
    c.force(0, nI, Fm);
    move(c.velocity, nJ, dJ, h);
    return (static_cast<double>(Fp[dI - 1]) - Fm[dI - 1]) / (2.0 * h);
  }
};

TEST_P(ForceDerivs, EntriesAreTheDerivativesOfTheForce) {
  const Case& c = GetParam();
  const float h = 1.0f / 64.0f;
  double fd[6][6], scale = 0.0;
  for (int I = 1; I <= 6; ++I)
    for (int J = 1; J <= 6; ++J) {
      fd[I - 1][J - 1] = difference(c, (I - 1) / 3 + 1, (I - 1) % 3 + 1, (J - 1) / 3 + 1, (J - 1) % 3 + 1, h);
      scale = std::max(scale, std::fabs(fd[I - 1][J - 1]));
    }
  ASSERT_GT(scale, 0.1);
  for (int I = 1; I <= 6; ++I)
    for (int J = 1; J <= 6; ++J)
      EXPECT_NEAR(c.entry(0, I, J), fd[I - 1][J - 1], 1e-3 * scale) << c.name << "(" << I << "," << J << ")";
}

INSTANTIATE_TEST_SUITE_P(Damping, ForceDerivs,
                         ::testing::Values(Case{"DashpotDamping", analysis::STRFORCE, dashpotC, true},
                                           Case{"DashpotDerivative", analysis::STRFORCE, analysis::STRDKIJ, false},
                                           Case{"DragDamping", analysis::AEROFORCE, analysis::AEROCIJ, true},
                                           Case{"DragDerivative", analysis::AEROFORCE, analysis::AERODKIJ, false}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
