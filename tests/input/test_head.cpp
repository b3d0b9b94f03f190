// The head of the Geometry File: comment lines and title, header, restraints,
// elastic supports, unit lines.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/input/geofixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using model::M;

TEST_F(Geo, CommentsTitleAndSplitHeader) {
  // Lines that begin with "//" are skipped; "/ title" has one slash and becomes the title. The six
  // header values may span two lines.
  open("//first\n//second\n/ title\n4 3\n2 1 4 0\nEND\nEND\n");
  input::READHEAD();
  auto& m = M();
  EXPECT_EQ(m.TITLE.trim(), "/ title");
  EXPECT_EQ(m.NN, 4);
  EXPECT_EQ(m.NEL, 3);
  EXPECT_EQ(m.NGL, 2);
  EXPECT_EQ(m.kodTopo, 1);
  // With topology code 1, MAX is kept as given (4) and not echoed.
  EXPECT_EQ(m.MAX, 4);
  EXPECT_EQ(m.IDT, 0);
  EXPECT_EQ(rez(), "\n   / title\n   =======\n\n");
  const std::vector<std::string> expected = {"",
                                             "   / title",
                                             "   =======",
                                             "",
                                             "",
                                             "  NUMBER OF NODES =   4",
                                             "  NUMBER OF ELEMENTS =   3",
                                             "  NUMBER OF DEGRES OF FREEDOM =   2",
                                             "  Topology Code = 1",
                                             "",
                                             "  INDEX OF INITIAL MOMENT =   0"};
  EXPECT_EQ(console, expected);
}

TEST_F(Geo, RomanianHeaderEchoWithIncidenceLists) {
  open("T\n3 2 2 0 4 7\nEND\nEND\n", true);
  input::READHEAD();
  const std::vector<std::string> expected = {"",
                                             "   T",
                                             "   =",
                                             "",
                                             "",
                                             "  NUMARUL NODURILOR =   3",
                                             "  NUMARUL ELEMENTELOR =   2",
                                             "  NUMARUL GRADELOR DE LIBERTATE =   2",
                                             "  NUMARUL MAXIM DE ELEMENTE INCIDENTE IN NOD =   4",
                                             "  INDICELE MOMENTULUI INITIAL =   7"};
  EXPECT_EQ(console, expected);
  // With topology code 0, the echo shows the maximum number of incident elements instead of the
  // topology code. Each node's INCID list then holds MAX entries.
  EXPECT_EQ(M().NODES(3).INCID.size(), 4);
}

TEST_F(Geo, LongTitleIsCutAndUnderlined) {
  open(std::string(300, 'A') + "\n1 1 2 1 0 0\nEND\nEND\n");
  input::READHEAD();
  // A 300-character title keeps 256 characters, and its underline matches that length.
  EXPECT_EQ(M().TITLE.lenTrim(), 256);
  EXPECT_EQ(rez(), "\n   " + std::string(256, 'A') + "\n   " + std::string(256, '=') + "\n\n");
}

// A code 1.0 ends the restraint section; the next line is the first support.
TEST_F(Geo, RestraintRanges) {
  // Records give the first node, the last node, then a code for each direction. "6 5" is a
  // reversed range and restrains nothing, so nodes 5 and 6 stay free.
  open("T\n6 5 2 1 0 0\n1 3 1 1\n4 4 0 1\n6 5 1 1\n5 5 1.0 1\n2 0.0 5.0\nEND\n");
  input::READHEAD();
  const auto& m = M();
  const int want[6][2] = {{1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
  for (int n = 1; n <= 6; ++n)
    for (int d = 1; d <= 2; ++d) EXPECT_EQ(m.RESTR(n, d), want[n - 1][d - 1]) << n << "," << d;
  EXPECT_EQ(m.NELAST, 1);
  EXPECT_TRUE(m.NODES(2).ELSUP);
  EXPECT_EQ(m.NODES(2).KEL(2), 5.0f);
}

// A node given twice counts twice; a "/" keeps the node's own constants.
TEST_F(Geo, ElasticSupportsRepeatedAndShortened) {
  // With no restraint record, the first END ends the restraint section. Node 7's two records count
  // as two supports, and the second one changes only direction 1.
  open("T\n8 5 2 1 0 0\nEND\n7 1.0 2.0\n3 9.0 9.0\n7 5.0 /\nEND\n");
  input::READHEAD();
  const auto& m = M();
  EXPECT_EQ(m.NELAST, 3);
  EXPECT_EQ(m.ELASTK(7, 1), 5.0f);
  EXPECT_EQ(m.ELASTK(7, 2), 2.0f);
  EXPECT_EQ(m.NODES(7).KEL(1), 5.0f);
  EXPECT_EQ(m.NODES(7).KEL(2), 2.0f);
  // Beyond NGL directions the constant stays 0.
  EXPECT_EQ(m.NODES(7).KEL(3), 0.0f);
  EXPECT_FALSE(m.NODES(1).ELSUP);
}

TEST_F(Geo, UnitLinesKeepTwentyCharacters) {
  // Each unit line keeps its first 20 characters: "m" is padded, and the third line is cut after
  // its leading space and 19 more.
  open("m\nm2\n kN and a comment that runs on\n");
  input::READUNITS();
  EXPECT_EQ(M().UNITS(1).str(), "m                   ");
  EXPECT_EQ(M().UNITS(3).str(), " kN and a comment th");
}

struct RangeCase {
  const char* name;
  const char* sections;  // restraint and support sections
  const char* message;
};

class HeadRange : public Geo, public ::testing::WithParamInterface<RangeCase> {};

// A node number outside 1..NN is reported and ends the run after its section.
TEST_P(HeadRange, IsReportedAndEndsTheRun) {
  open(std::string("T\n4 3 2 1 0 0\n") + GetParam().sections);
  EXPECT_GT(endStatus([] { input::READHEAD(); }), 0);
  EXPECT_NE(rez().find(GetParam().message), std::string::npos) << rez();
  EXPECT_NE(consoleText().find(GetParam().message), std::string::npos);
}

// In "RestraintAbove", the range 3 to 9 is reported by its last node, 9. In "Support", it is the
// second support record that names node 5.
INSTANTIATE_TEST_SUITE_P(
    Records, HeadRange,
    ::testing::Values(
        RangeCase{"RestraintBelow", "1 1 1 1\n0 2 1 1\nEND\nEND\n",
                  "** ERROR: Restraints, record 2: Node 0 out of range 1 to 4."},
        RangeCase{"RestraintAbove", "3 9 1 1\nEND\nEND\n", "** ERROR: Restraints, record 1: Node 9 out of range 1 to 4."},
        RangeCase{"Support", "1 1 1 1\nEND\n2 1.0 1.0\n5 1.0 1.0\nEND\n",
                  "** ERROR: Elastic Supports, record 2: Node 5 out of range 1 to 4."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
