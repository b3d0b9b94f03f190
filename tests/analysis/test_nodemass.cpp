/*
 * Checks the lumped mass of each node and the dashpot coefficient of elements in a four-node chain
 * against hand values.
 */
#include <gtest/gtest.h>

#include "analysis/nodemass.h"
#include "tests/input/chainmodel.h"

namespace {

using model::M;

TEST(NodeMass, HalfOfEveryIncidentElementWithoutTheConcentratedMass) {
  chainModel(4, 2);
  M().NODES(2).CMASS = 100.0f;
  M().STATES(1).ISEG = -1;  // a broken element still carries its mass
  EXPECT_FLOAT_EQ(analysis::NODEMASS(1), 7.85f);   // 3.925*1*2
  EXPECT_FLOAT_EQ(analysis::NODEMASS(2), 31.4f);   // + 3.925*2*3
  EXPECT_FLOAT_EQ(analysis::NODEMASS(3), 35.55f);  // 23.55 + 1*3*4 (type 2)
  EXPECT_FLOAT_EQ(analysis::NODEMASS(4), 12.0f);
}

TEST(StrCoef, TwiceZetaTimesAreaTimesRootOfModulusAndDensity) {
  chainModel(4, 2);
  M().zeta = 0.05f;
  EXPECT_FLOAT_EQ(analysis::STRCOEF(1), 256.78787f);  // 0.1*2*sqrt(2.1e5*7.85)
  EXPECT_FLOAT_EQ(analysis::STRCOEF(3), 178.88544f);  // 0.1*4*sqrt(1e5*2)
  // With a zero density for element 3's type, its coefficient must come out exactly zero.
  M().RO(2) = 0.0f;
  EXPECT_EQ(analysis::STRCOEF(3), 0.0f);
}

}  // namespace
