// Predictors, correctors and averaging on one free node (X free, Y
// restrained) beside a FIXED node, checked against hand-computed values.
#include <gtest/gtest.h>

#include <array>

#include "analysis/integrate.h"
#include "tests/analysis/twobar.h"

namespace {

class Integrate : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    auto& m = model::M();
    m.NN = 2, m.NGL = 2, m.MAX = 2, m.NEQ = 1, m.MB = 1, m.DT = 0.1f, m.DT2 = 0.01f;
    model::allocNodes();
    model::allocRestr();
    m.RESTR(1, 2) = 1;
    m.RESTR(2, 1) = m.RESTR(2, 2) = 1;
    m.NODES(2).FIXED = true;
    m.NODES(1).IEQ(1) = 1;
    model::openU01(fileio::Status::NEW);
    model::openU2(fileio::Status::NEW);
    model::openU3(fileio::Status::NEW);
    const float u[2] = {1, 2}, v[2] = {3, 4}, a[2] = {5, 6}, r[2] = {7, 8}, u2[2] = {9, 9}, z[2] = {0, 0};
    model::writeMotion(0, 1, u, v);
    model::writeAcc(0, 1, a);
    model::writeRate(0, 1, r);
    model::writeMotion(0, 2, u2, z);
    model::writeAcc(0, 2, z);
    model::writeRate(0, 2, z);
    m.IDT = 1;
  }
  struct Motion {
    float u[2], v[2], a[2], r[2];
  };
  static Motion at(int step, int node, bool rate) {
    Motion x{};
    model::readMotion(step, node, x.u, x.v);
    model::readAcc(step, node, x.a);
    if (rate) model::readRate(step, node, x.r);
    return x;
  }
  static void expect(const float* got, float a, float b) {
    EXPECT_FLOAT_EQ(got[0], a);
    EXPECT_FLOAT_EQ(got[1], b);
  }
};

TEST_F(Integrate, NewmarkPredictorAndCorrectors) {
  auto& m = model::M();
  m.NBDT2 = 0.0025f, m.NGDT = 0.05f;
  analysis::PREDNM();
  for (int n = 1; n <= 2; ++n)  // the predictor writes no acceleration
    model::writeAcc(1, n, std::array<float, 2>{-1, -1}.data());
  Motion p = at(1, 1, false);
  expect(p.u, 1.325f, 2.43f);
  expect(p.v, 3.5f, 4.6f);
  expect(at(1, 2, false).u, 9.0f, 9.0f);  // a FIXED node is still predicted

  model::Vec1<float> rhs(1, 2.0f);
  analysis::CORRNM(1, rhs);  // from the acceleration of step 0
  Motion c = at(1, 1, false);
  expect(c.a, 7.0f, 0.0f);
  expect(c.v, 3.6f, 4.6f);  // the restrained direction keeps its prediction
  expect(c.u, 1.33f, 2.43f);
  const Motion f = at(1, 2, false);
  expect(f.u, 0.0f, 0.0f);
  expect(f.a, 0.0f, 0.0f);

  rhs(1) = 1.0f;
  analysis::CORRNM(2, rhs);  // from the acceleration the first one wrote
  c = at(1, 1, false);
  expect(c.a, 8.0f, 0.0f);
  expect(c.v, 3.65f, 4.6f);
  expect(c.u, 1.3325f, 2.43f);
}

TEST_F(Integrate, XkvPredictorCorrectorAndAveraging) {
  auto& m = model::M();
  m.BDT3 = 0.001f, m.GDT2 = 0.01f, m.DDT = 0.1f;
  m.TBDT3 = 0.002f, m.T1GDT2 = 0.02f, m.T2DDT = 0.2f, m.NIU = 0.25f;
  analysis::PREDXK();
  Motion p = at(1, 1, false);
  expect(p.u, 1.332f, 2.438f);
  expect(p.v, 3.57f, 4.68f);
  expect(p.a, 5.7f, 6.8f);

  const model::Vec1<float> rhs(1, 2.0f);
  analysis::CORRXK(1, rhs);  // from the rate of step 0
  const Motion c = at(1, 1, true);
  expect(c.r, 9.0f, 0.0f);  // every quantity of a restrained direction is 0
  expect(c.a, 6.1f, 0.0f);
  expect(c.v, 3.61f, 0.0f);
  expect(c.u, 1.336f, 0.0f);
  expect(at(1, 2, true).r, 0.0f, 0.0f);

  const float mark[2] = {11, 11};
  model::writeRate(1, 2, mark);
  analysis::AVERAGE(model::Vec1<float>(1, 4.0f));
  expect(at(1, 1, true).r, 5.25f, 0.0f);   // 0.25*9 + 0.75*4
  expect(at(1, 2, true).r, 11.0f, 11.0f);  // a FIXED node's rate is left alone
}

}  // namespace
