/*
 * Checks list-directed output from fileio::freeFormatLines, which turns a braced list of values
 * into record texts. A real takes 15 characters: F form with seven significant digits and four
 * trailing blanks when the rounded value allows it, otherwise E form with eight digits. An integer
 * takes 12 characters, a text is copied as it stands and a logical shows T or F. Records are
 * broken so that five reals or six integers fill a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/fileio.h"

using fileio::freeFormatLines;
using Lines = std::vector<std::string>;

namespace {

struct RealCase {
  float v;
  const char* expect;
};

TEST(FreeWrite, Reals) {
  // 0.1 stays in F form while 0.099999994 goes to E. 9999999.5 rounds to 10^7 and switches to E,
  // and zero of either sign is written in E form.
  const RealCase cases[] = {
      {1.0f, "   1.000000    "},        {0.25f, "  0.2500000    "},
      {-123.4567f, "  -123.4567    "},    {0.0f, "  0.0000000E+00"},
      {-0.0f, "  0.0000000E+00"},       {1.0e10f, "  1.0000000E+10"},
      {-2.5e-3f, " -2.5000000E-03"},    {0.1f, "  0.1000000    "},
      {0.099999994f, "  9.9999990E-02"}, {9999999.0f, "   9999999.    "},
      {9999999.5f, "  1.0000000E+07"},  {1.9999999f, "   2.000000    "},
      {-3.4028235e38f, " -3.4028230E+38"}, {1.2345678e-5f, "  1.2345680E-05"},
      {0.0099999998f, "  1.0000000E-02"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.expect);
    EXPECT_EQ(freeFormatLines({c.v}), Lines{c.expect});
  }
}

TEST(FreeWrite, IntegersAndTexts) {
  EXPECT_EQ(freeFormatLines({" NUMBER OF EQUATIONS:", 48}), Lines{"  NUMBER OF EQUATIONS:          48"});
  EXPECT_EQ(freeFormatLines({-5}), Lines{"          -5"});
  EXPECT_EQ(freeFormatLines({-2147483647 - 1}), Lines{" -2147483648"});
  EXPECT_EQ(freeFormatLines({"a", "b"}), Lines{" ab"});
  EXPECT_EQ(freeFormatLines({"a", 1, "b"}), Lines{" a           1 b"});
  EXPECT_EQ(freeFormatLines({1, "b"}), Lines{"           1  b"});
  EXPECT_EQ(freeFormatLines({"x  ", 2.0f}), Lines{" x     2.000000    "});
  EXPECT_EQ(freeFormatLines({true, false}), Lines{" T F"});
  EXPECT_EQ(freeFormatLines({}), Lines{""});
}

TEST(FreeWrite, LinesOfAtMostEightyCharacters) {
  // 25 reals of 15 characters make five lines of 75 characters; seven integers of 12 make a line
  // of six and a line of one.
  std::vector<float> r(25, 1.0f);
  Lines out = freeFormatLines({std::span<const float>(r)});
  ASSERT_EQ(out.size(), 5u);
  for (const std::string& l : out) EXPECT_EQ(l.size(), 75u);

  std::vector<int> n(7, 3);
  std::string six;
  for (int k = 0; k < 6; ++k) six += "           3";
  EXPECT_EQ(freeFormatLines({std::span<const int>(n)}), (Lines{six, "           3"}));
}

TEST(FreeWrite, TextThatDoesNotFitStartsANewLine) {
  float r[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // A text that does not fit in what is left of the line moves whole to a new record, even one of
  // 100 characters that no line can hold.
  Lines out = freeFormatLines({std::span<const float>(r), "abcdef"});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], " abcdef");

  std::string longText(100, 'p');
  out = freeFormatLines({"dir:", longText});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], " dir:");
  EXPECT_EQ(out[1], " " + longText);
}

}  // namespace
