// Free-format reading and whole-line reading from files and the console.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "tests/fileio/workdir.h"
#include "tests/casename.h"

using fileio::ENDEXIT;
using fileio::ERREXIT;
using fileio::IoStat;
using fileio::NOEXIT;
using fileio::Status;

namespace {

using testcase::PrintTo;

// The unit every test connects to in.txt.
constexpr int U = 1;
constexpr int KEPT = -1;  // the value every item has before the read

// openWith writes the text to in.txt in the test's own directory, then opens it as an existing
// file on unit U, so each read starts at the file's first line.
class FreeRead : public WorkDir {
 protected:
  void openWith(const std::string& text) {
    spit("in.txt", text);
    fileio::open(U, "in.txt", Status::OLD);
  }
};

struct IntCase {
  const char* name;
  const char* text;
  // Exit flags for read: with ERREXIT alone, running out of lines is reported as ERR, as
  // EndWithErrorExitOnly shows.
  int exits;
  IoStat stat;
  std::vector<int> want;  // the items after the read, KEPT where unchanged
};

class IntRead : public FreeRead, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntRead, TakesTheValuesOfTheLines) {
  const IntCase& c = GetParam();
  openWith(c.text);
  // Every item starts at KEPT, so items the read leaves alone stay KEPT.
  std::vector<int> got(c.want.size(), KEPT);
  EXPECT_EQ(fileio::read(U, {std::span<int>(got)}, c.exits), c.stat);
  EXPECT_EQ(got, c.want);
}

// A repeat r*v gives r copies, and r* gives r nulls that leave items unchanged. A slash ends the
// read, leaving the rest unchanged. A bad value stops the read with the earlier items already set,
// as 4 in 4 1.0 6. A count of 4294967298 still just fills the three items.
const IntCase INT_CASES[] = {
    {"WordsAfterTheNumbersDropped", "12 30 3 2 1 0 NN NEL NGL\n", NOEXIT, IoStat::OK, {12, 30, 3, 2, 1, 0}},
    {"ValuesOverTwoLines", "5\n6 7\n", NOEXIT, IoStat::OK, {5, 6, 7}},
    {"NullBetweenCommas", "5, ,7\n", NOEXIT, IoStat::OK, {5, KEPT, 7}},
    {"RepeatThenSlash", "2*9 /\n", NOEXIT, IoStat::OK, {9, 9, KEPT}},
    {"RepeatedNulls", "2* 4\n", NOEXIT, IoStat::OK, {KEPT, KEPT, 4}},
    {"HugeRepeatCount", "4294967298*5\n", NOEXIT, IoStat::OK, {5, 5, 5}},
    {"ZeroRepeatIsError", "0*5\n", ERREXIT, IoStat::ERR, {KEPT}},
    {"LeadingCommaIsNull", ",5,6\n", NOEXIT, IoStat::OK, {KEPT, 5, 6}},
    {"CommaAtLineEnd", "5,\n6,7\n", NOEXIT, IoStat::OK, {5, 6, 7}},
    {"EmptyLinesAndTabs", "\n   \n\t+5\t-6 ,  0\n", NOEXIT, IoStat::OK, {5, -6, 0}},
    {"CrBeforeLfDropped", "1\r\n2\r\n3\r\n", NOEXIT, IoStat::OK, {1, 2, 3}},
    {"PointInIntegerIsError", "4 1.0 6\n", ERREXIT, IoStat::ERR, {4, KEPT, KEPT}},
    {"WordIsError", "node 6\n", ERREXIT, IoStat::ERR, {KEPT, KEPT}},
    {"EndExit", "1 2\n", ENDEXIT | ERREXIT, IoStat::END, {1, 2, KEPT}},
    {"EndWithErrorExitOnly", "1\n", ERREXIT, IoStat::ERR, {1, KEPT}},
    {"EmptyFile", "", ENDEXIT, IoStat::END, {KEPT}},
};
// The name field becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Cases, IntRead, ::testing::ValuesIn(INT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A read takes whole lines. The first read takes 1 and drops 2 3 comment, and the failed read
// still uses up x 9. So the third read starts at 4 and goes on to the next line for 5.
TEST_F(FreeRead, EveryReadStartsOnTheNextLine) {
  openWith("1 2 3 comment\nx 9\n4\n5 6\n");
  int a = KEPT, b = KEPT;
  EXPECT_EQ(fileio::read(U, {a}), IoStat::OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(fileio::read(U, {b}, ERREXIT), IoStat::ERR);  // the bad line counts as read
  EXPECT_EQ(fileio::read(U, {a, b}), IoStat::OK);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
}

TEST_F(FreeRead, RealForms) {
  // Exponents use E or D in either case, a mantissa may lack digits on one side of the point, and
  // an integer text reads as a real.
  openWith("1.5 -2.5E3 1D2 .5 3 +1e-2 -7.d0 1.0d+03\n");
  std::vector<float> got(8, 0.0f);
  ASSERT_EQ(fileio::read(U, {std::span<float>(got)}), IoStat::OK);
  EXPECT_EQ(got, (std::vector<float>{1.5f, -2500.0f, 100.0f, 0.5f, 3.0f, 0.01f, -7.0f, 1000.0f}));
}

TEST_F(FreeRead, BadRealsAreErrors) {
  // Each bad text must leave v at 7.0; closing the unit lets the next pass reopen in.txt with new
  // contents.
  for (const char* bad : {"1.2.3", "E5", "1E", "1.0E+", "-", "2x", "'1'"}) {
    openWith(std::string(bad) + "\n");
    float v = 7.0f;
    EXPECT_EQ(fileio::read(U, {v}, ERREXIT), IoStat::ERR) << bad;
    EXPECT_EQ(v, 7.0f) << bad;
    fileio::close(U);
  }
}

TEST_F(FreeRead, Logicals) {
  // Both .TRUE. and T, in upper or lower case and with or without dots, are read, while yes is an
  // error.
  openWith(".TRUE. false T .f\nyes\n");
  bool a = false, b = true, c = false, d = true, e = false;
  ASSERT_EQ(fileio::read(U, {a, b, c, d}), IoStat::OK);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_FALSE(d);
  EXPECT_EQ(fileio::read(U, {e}, ERREXIT), IoStat::ERR);
}

TEST_F(FreeRead, TextsQuotedAndUndelimited) {
  // A quoted text keeps commas, slashes and blanks and turns a doubled quote into one. A value is
  // cut or padded to its item's length, so longer_than_item becomes long in FText<4>.
  openWith("'it''s a, b/c' word \"q\" longer_than_item\n");
  fileio::FText<12> a;
  fileio::FText<4> b, d;
  fileio::FText<3> c;
  ASSERT_EQ(fileio::read(U, {a, b, c, d}), IoStat::OK);
  EXPECT_EQ(a.str(), "it's a, b/c ");
  EXPECT_EQ(b.str(), "word");
  EXPECT_EQ(c.str(), "q  ");
  EXPECT_EQ(d.str(), "long");
}

// Without exit flags, a bad value (abc) and running out of lines (1 for two items) both throw
// ProgramEnd with a nonzero status, close the units and write a console line naming the file.
TEST_F(FreeRead, WithoutExitTheRunEnds) {
  for (const char* text : {"abc\n", "1\n"}) {
    openWith(text);
    int a = 0, b = 0;
    try {
      fileio::read(U, {a, b});
      ADD_FAILURE() << text;
    } catch (const fileio::ProgramEnd& end) {
      EXPECT_NE(end.status, 0);
    }
    EXPECT_FALSE(fileio::connected(U));  // every unit closed
    ASSERT_FALSE(console.empty());
    EXPECT_NE(console.back().find("in.txt"), std::string::npos) << console.back();
  }
}

TEST_F(FreeRead, ConsoleLines) {
  // typed feeds the console reads in order. The empty first line gives no values, so the read goes
  // on to 42 3.5. readLine then cuts some text to 8 characters, and with nothing left it returns
  // END.
  typed = {"", "42 3.5", "some text"};
  int n = 0;
  float x = 0.0f;
  fileio::FText<8> t;
  ASSERT_EQ(fileio::read(fileio::CON, {n, x}), IoStat::OK);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(x, 3.5f);
  ASSERT_EQ(fileio::readLine(fileio::CON, t), IoStat::OK);
  EXPECT_EQ(t.str(), "some tex");
  EXPECT_EQ(fileio::readLine(fileio::CON, t, ENDEXIT), IoStat::END);
}

TEST_F(FreeRead, WholeLines) {
  // The last line has no line end and still reads. CR before LF is dropped, and an empty line
  // reads as all blanks. Once the lines run out, readLine without ENDEXIT throws ProgramEnd.
  openWith("abc\r\nlonger line\n\nx");
  fileio::FText<5> t;
  std::vector<std::string> got;
  while (fileio::readLine(U, t, ENDEXIT) == IoStat::OK) got.push_back(t.str());
  EXPECT_EQ(got, (std::vector<std::string>{"abc  ", "longe", "     ", "x    "}));
  EXPECT_THROW(fileio::readLine(U, t), fileio::ProgramEnd);
}

}  // namespace
