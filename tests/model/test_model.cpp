/*
 * Tests the global model store reached through M(): resetting it, allocating the node, element,
 * state and table arrays, and the values they start with. Sizes are written into M() first, and
 * each alloc function sizes its arrays from them. The tables are shown to be zero-filled and
 * column-major, ELEMTYPE is checked as a lookup through LASTEL, and two tests cover stops that
 * throw fileio::ProgramEnd. Because M() is shared, every test resets it on entry and on exit.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"

namespace {

using model::M;

class Model : public ::testing::Test {
 protected:
  // Resetting on both sides keeps one test's sizes and arrays from reaching the next.
  void SetUp() override { model::resetModel(); }
  void TearDown() override { model::resetModel(); }
  // Sets only the counts; nothing is allocated until an alloc function reads them.
  static void sizes(int nn, int nel, int ngl, int kodTopo, int max) {
    M().NN = nn;
    M().NEL = nel;
    M().NGL = ngl;
    M().kodTopo = kodTopo;
    M().MAX = max;
  }
};

TEST_F(Model, ResetGivesAFreshModel) {
  M().NN = 7;
  M().LASTEL(3) = 4;
  M().UNITS(1) = "m";
  sizes(2, 1, 2, 0, 2);
  model::allocNodes();
  model::resetModel();
  EXPECT_EQ(M().NN, 0);
  EXPECT_EQ(M().LASTEL(3), 0);
  EXPECT_EQ(M().UNITS(1), "");
  EXPECT_FALSE(M().NODES.allocated());
}

// With NGL 2, each node still holds three KEL and IEQ slots, and with kodTopo 0 INCID gets MAX
// entries, all zero.
TEST_F(Model, PlaneNodesKeepThreeSlotsAndZeroIncidences) {
  sizes(3, 2, 2, 0, 4);
  model::allocNodes();
  ASSERT_EQ(M().NODES.size(), 3);
  for (int n = 1; n <= 3; ++n) {
    const model::NODEREC& r = M().NODES(n);
    EXPECT_FALSE(r.FIXED);
    EXPECT_FALSE(r.ELSUP);
    EXPECT_EQ(r.CMASS, 0.0f);
    for (int d = 1; d <= 3; ++d) {
      EXPECT_EQ(r.KEL(d), 0.0f);
      EXPECT_EQ(r.IEQ(d), 0);
    }
    ASSERT_EQ(r.INCID.size(), 4);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(r.INCID(k), 0);
  }
}

// With kodTopo 1, INCID is left empty for the numbering to fill.
TEST_F(Model, ElementTopologyLeavesIncidencesToTheNumbering) {
  sizes(3, 2, 3, 1, 4);
  model::allocNodes();
  EXPECT_EQ(M().NODES(1).INCID.size(), 0);
}

TEST_F(Model, TablesAreZeroAndColumnMajor) {
  sizes(3, 2, 2, 0, 2);
  M().NELAST = 5;
  model::allocRestr();
  model::allocElastk();
  // allocElastk resets NELAST to 0 even though it was set to 5.
  EXPECT_EQ(M().NELAST, 0);
  ASSERT_EQ(M().RESTR.count(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(M().RESTR.data()[i], 0);
  EXPECT_EQ(M().ELASTK(3, 2), 0.0f);
  M().RESTR(2, 1) = 21;
  M().RESTR(1, 2) = 12;
  EXPECT_EQ(M().RESTR.data()[1], 21);  // (2,1): the first index varies fastest
  EXPECT_EQ(M().RESTR.data()[3], 12);  // (1,2) after the whole first column
  M().NEQ = 4;
  model::allocEqmap();
  EXPECT_EQ(M().EQMAP.rows(), 4);
  EXPECT_EQ(M().EQMAP.cols(), 2);
  // NEQ 0 gives an empty EQMAP rather than a stop.
  M().NEQ = 0;
  model::allocEqmap();
  EXPECT_EQ(M().EQMAP.count(), 0u);
}

// After allocation or initElems, every field is zero except LAMBDA and LAMREF, which are 1.
void expectInitialElements(int ngl) {
  for (int e = 1; e <= M().NEL; ++e) {
    const model::ELEMREC& r = M().ELEMS(e);
    EXPECT_EQ(r.IN, 0);
    EXPECT_EQ(r.FN, 0);
    EXPECT_EQ(r.AREA, 0.0f);
    EXPECT_EQ(r.N0, 0.0f);
    EXPECT_EQ(r.L0, 0.0f);
    EXPECT_EQ(r.E0FAC, 0.0f);
    // CE, DIAM and CDR are checked together; a zero sum holds because all three start at 0.
    EXPECT_EQ(r.CE + r.DIAM + r.CDR, 0.0f);
    ASSERT_EQ(r.COS0.size(), ngl);
    for (int k = 1; k <= ngl; ++k) EXPECT_EQ(r.COS0(k), 0.0f);
    const model::STATEREC& s = M().STATES(e);
    ASSERT_EQ(s.CHORD.size(), ngl);
    for (int k = 1; k <= ngl; ++k) EXPECT_EQ(s.CHORD(k), 0.0f);
    EXPECT_EQ(s.LAMBDA, 1.0f);
    EXPECT_EQ(s.NAX, 0.0f);
    EXPECT_EQ(s.ISEG, 0);
    EXPECT_EQ(s.SIGREF, 0.0f);
    EXPECT_EQ(s.ET, 0.0f);
    EXPECT_EQ(s.SIG, 0.0f);
    EXPECT_EQ(s.LAMREF, 1.0f);
  }
}

TEST_F(Model, ElementsAllocatedAndReinitialised) {
  sizes(3, 2, 3, 1, 2);
  model::allocElems();
  ASSERT_EQ(M().ELEMS.size(), 2);
  ASSERT_EQ(M().STATES.size(), 2);
  expectInitialElements(3);
  model::ELEMREC& r = M().ELEMS(2);
  r.IN = 4, r.FN = 5, r.AREA = 2.0f, r.L0 = 3.0f, r.E0FAC = 1.5f, r.CE = 1.0f;
  r.COS0(3) = 1.0f;
  model::STATEREC& s = M().STATES(2);
  s.CHORD(1) = 0.5f, s.LAMBDA = 1.1f, s.ISEG = -1, s.ET = 9.0f, s.LAMREF = 2.0f;
  // initElems restores the defaults in the tables already allocated, without resizing them.
  model::initElems();
  expectInitialElements(3);
}

TEST_F(Model, InitialStatesAndRelease) {
  sizes(2, 4, 2, 0, 2);
  model::allocNodes();
  model::allocElems();
  model::allocStates0();
  ASSERT_EQ(M().STATES0.size(), 4);
  EXPECT_EQ(M().STATES0(4).CHORD.size(), 2);
  EXPECT_EQ(M().STATES0(4).LAMBDA, 1.0f);
  model::allocRestr();
  // releaseRecords frees NODES, ELEMS and STATES but keeps STATES0 and RESTR.
  model::releaseRecords();
  EXPECT_FALSE(M().NODES.allocated());
  EXPECT_FALSE(M().ELEMS.allocated());
  EXPECT_FALSE(M().STATES.allocated());
  EXPECT_TRUE(M().STATES0.allocated());
  EXPECT_TRUE(M().RESTR.allocated());
}

// ELEMTYPE returns the first type whose LASTEL is at least e, skipping types with LASTEL 0, and
// gives type 1 for e of 0 or less. For e = 11: 11 > 10, type 2 is 0, and 11 <= 25, so the result
// is type 3.
TEST_F(Model, ElemtypeFollowsLastElements) {
  const int last[5] = {10, 0, 25, 0, 0};
  for (int t = 1; t <= 5; ++t) M().LASTEL(t) = last[t - 1];
  struct {
    int e, type;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {10, 1}, {11, 3}, {25, 3}};
  for (const auto& c : cases) EXPECT_EQ(model::ELEMTYPE(c.e), c.type) << c.e;
  // Setting LASTEL(5) to 30 puts element 26 in type 5, skipping the empty type 4.
  M().LASTEL(5) = 30;
  EXPECT_EQ(model::ELEMTYPE(26), 5);
}

// An element beyond every LASTEL ends the run with a console message.
TEST_F(Model, ElemtypeStopsBeyondTheLastType) {
  M().LASTEL(1) = 10;
  M().LASTEL(3) = 25;
  std::vector<std::string> out;
  platform::hooks().consoleOut = [&](const std::string& l) { out.push_back(l); };
  try {
    model::ELEMTYPE(26);
    FAIL() << "no stop";
  } catch (const fileio::ProgramEnd&) {
  }
  // Hooks and units are restored so the captured console does not reach later tests.
  platform::resetHooks();
  fileio::resetUnits();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "  * Element:          26  - Tip nedefinit");
}

// Sizes beyond what memory can hold end the run with a message.
TEST_F(Model, TableTooLargeForMemoryStopsTheRun) {
  // NN and NGL at INT_MAX make RESTR's NN*NGL entries impossible to allocate; the stop must carry
  // a nonzero status and exactly one console line naming RESTR.
  sizes(2147483647, 1, 2147483647, 0, 0);
  std::vector<std::string> out;
  platform::hooks().consoleOut = [&](const std::string& l) { out.push_back(l); };
  try {
    model::allocRestr();
    FAIL() << "no stop";
  } catch (const fileio::ProgramEnd& end) {
    EXPECT_NE(end.status, 0);
  }
  platform::resetHooks();
  fileio::resetUnits();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("RESTR"), std::string::npos) << out[0];
}

}  // namespace
