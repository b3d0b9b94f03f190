/*
 * Checks the blank-padded text helpers: trailing blanks count neither in lengths nor in
 * comparisons. adjustLeft moves leading blanks to the end, and indexBack gives the 1-based start
 * of the last match or 0. FText<N> cuts or pads assigned text to exactly N characters.
 */
#include <gtest/gtest.h>

#include "fileio/text.h"

using fileio::FText;

TEST(Text, TrimAndAdjust) {
  EXPECT_EQ(fileio::lenTrim("abc   "), 3);
  EXPECT_EQ(fileio::lenTrim("    "), 0);
  EXPECT_EQ(fileio::lenTrim(""), 0);
  EXPECT_EQ(fileio::lenTrim("  a b"), 5);
  EXPECT_EQ(fileio::trimView(" a b  "), " a b");
  EXPECT_EQ(fileio::adjustLeft("  ab c "), "ab c   ");
  EXPECT_EQ(fileio::adjustLeft("   "), "   ");
  EXPECT_EQ(fileio::adjustLeft("ab"), "ab");
}

TEST(Text, EqualAfterPadding) {
  EXPECT_TRUE(fileio::textEqual("abc", "abc   "));
  EXPECT_TRUE(fileio::textEqual("abc   ", "abc"));
  EXPECT_TRUE(fileio::textEqual("", "  "));
  EXPECT_FALSE(fileio::textEqual("abc", "abcd"));
  EXPECT_FALSE(fileio::textEqual("abc", " abc"));
  EXPECT_FALSE(fileio::textEqual("abc x", "abc"));
}

TEST(Text, SearchBackward) {
  // Positions count from 1: the last slash in C:/data/run.v1.geo is character 8.
  EXPECT_EQ(fileio::indexBack("C:/data/run.v1.geo", "/"), 8);
  EXPECT_EQ(fileio::indexBack("C:/data/run.v1.geo", "."), 15);
  EXPECT_EQ(fileio::indexBack("abcabc", "bc"), 5);
  EXPECT_EQ(fileio::indexBack("abc", "/"), 0);
}

TEST(Text, FixedLengthAssignment) {
  FText<5> t("abcdefg");
  EXPECT_EQ(t.view(), "abcde");
  t = "ab";
  EXPECT_EQ(t.view(), "ab   ");
  EXPECT_EQ(t.lenTrim(), 2);
  EXPECT_EQ(t.trim(), "ab");
  EXPECT_TRUE(t == "ab");
  EXPECT_TRUE(t == FText<8>("ab"));
  EXPECT_FALSE(t == "abc");
}
