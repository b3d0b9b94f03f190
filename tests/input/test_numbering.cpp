// Equation numbering, incidence lists of the element form and half bandwidth.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/input/geofixture.h"

namespace {

using model::M;

// A model of `nn` nodes, NGL directions, the given restraints and elements.
void build(int nn, int ngl, const std::vector<std::vector<int>>& restr, const std::vector<std::pair<int, int>>& els) {
  auto& m = M();
  m.NN = nn;
  m.NGL = ngl;
  m.NEL = static_cast<int>(els.size());
  m.kodTopo = 1;
  model::allocNodes();
  model::allocRestr();
  for (int n = 1; n <= nn; ++n)
    for (int d = 1; d <= ngl; ++d) m.RESTR(n, d) = restr[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(d - 1)];
  model::allocElems();
  for (int e = 1; e <= m.NEL; ++e) {
    m.ELEMS(e).IN = els[static_cast<std::size_t>(e - 1)].first;
    m.ELEMS(e).FN = els[static_cast<std::size_t>(e - 1)].second;
  }
}

void number() {
  input::COUNTEQ();
  model::allocEqmap();
  input::EQTABLE();
  input::NUMBEREQ();
}

std::vector<int> list(int n) {
  const auto& inc = M().NODES(n).INCID;
  return std::vector<int>(inc.data(), inc.data() + inc.size());
}

// Three nodes in a row: node 1 fixed, node 3 restrained in y.
TEST_F(Geo, RowOfThreeNodes) {
  build(3, 2, {{1, 1}, {0, 0}, {0, 1}}, {{1, 2}, {2, 3}});
  number();
  auto& m = M();
  EXPECT_TRUE(m.NODES(1).FIXED);
  EXPECT_FALSE(m.NODES(3).FIXED);
  EXPECT_EQ(m.NEQ, 3);
  const int eqmap[3][2] = {{2, 1}, {2, 2}, {3, 1}};
  for (int q = 1; q <= 3; ++q) {
    EXPECT_EQ(m.EQMAP(q, 1), eqmap[q - 1][0]);
    EXPECT_EQ(m.EQMAP(q, 2), eqmap[q - 1][1]);
  }
  EXPECT_EQ(m.NODES(1).IEQ(1), 0);
  EXPECT_EQ(m.NODES(2).IEQ(2), 2);
  EXPECT_EQ(m.NODES(3).IEQ(1), 3);
  EXPECT_EQ(m.NODES(3).IEQ(2), 0);
  const std::vector<std::string> lines = {"", "  NUMBER OF EQUATIONS:            3"};
  EXPECT_EQ(console, lines);
  input::INCIDENCE();
  EXPECT_EQ(m.MAX, 2);
  EXPECT_EQ(list(2), (std::vector<int>{1, 2}));
  input::BANDWIDTH();
  EXPECT_EQ(m.MB, 4);
}

// Node 1 free in x alone (equation 1), node 2 free (2, 3), node 3 free in y
// alone (4), node 4 fixed; bar 1 joins nodes 1 and 3. No direction of node 3
// matches one of node 1, yet equations 1 and 4 are coupled, 3 apart: the band
// needs MB = 3 + 1, where the same direction alone gives 0 + NGL = 2.
TEST_F(Geo, BandwidthMeasuresEveryPairOfFreeDirections) {
  build(4, 2, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {{1, 3}, {2, 4}});
  number();
  EXPECT_EQ(M().NODES(3).IEQ(2), 4);
  input::INCIDENCE();
  input::BANDWIDTH();
  EXPECT_EQ(M().MB, 4);
}

TEST_F(Geo, ThreeElementsEndingAtOneNode) {
  build(6, 2, std::vector<std::vector<int>>(6, {0, 0}), {{1, 5}, {2, 5}, {3, 5}, {5, 4}});
  input::INCIDENCE();
  EXPECT_EQ(M().MAX, 6);
  EXPECT_EQ(list(5), (std::vector<int>{1, 4, 2, 0, 3, 0}));
  EXPECT_EQ(list(4), (std::vector<int>{4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list(1), (std::vector<int>{0, 1, 0, 0, 0, 0}));
}

// An element from a node to itself counts at both ends and is listed once;
// rejected ends (-1) are listed nowhere and never measured.
TEST_F(Geo, SelfLoopAndRejectedEnds) {
  build(4, 2, {{1, 1}, {0, 0}, {0, 0}, {0, 0}}, {{4, 4}, {-1, 2}, {3, -1}});
  number();
  input::INCIDENCE();
  EXPECT_EQ(M().MAX, 2);
  EXPECT_EQ(list(4), (std::vector<int>{1, 0}));
  EXPECT_EQ(list(2), (std::vector<int>{2, 0}));
  EXPECT_EQ(list(3), (std::vector<int>{0, 3}));
  input::BANDWIDTH();
  EXPECT_EQ(M().MB, 2);
}

TEST_F(Geo, NegativeCodeRestrains) {
  build(2, 2, {{-1, 0}, {0, 0}}, {{1, 2}});
  number();
  EXPECT_EQ(M().NEQ, 3);
  EXPECT_EQ(M().NODES(1).IEQ(1), 0);
  EXPECT_EQ(M().NODES(1).IEQ(2), 1);
}

TEST_F(Geo, DofNode) {
  M().NGL = 3;
  const int cases[3][3] = {{1, 1, 1}, {3, 1, 3}, {4, 2, 1}};
  for (const auto& c : cases) {
    int node = 0, dir = 0;
    input::DOFNODE(c[0], node, dir);
    EXPECT_EQ(node, c[1]) << c[0];
    EXPECT_EQ(dir, c[2]) << c[0];
  }
}

}  // namespace
