/*
 * Checks formatted output character by character. Each case parses a format text into a Format and
 * passes it, with values and run-time parameters, to fileio::formatRecords. It then compares the
 * returned record lines, and for whole statements also the open flag. One table tries I, F, E, G
 * and A fields one value at a time. Another tries whole statements with several values, slashes,
 * tabs, reversion and <n> parameters. Later tests feed a line, an open flag and a column from one
 * call into the next to continue a record, and bad format texts must throw std::invalid_argument
 * from the Format constructor.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fileio/fileio.h"

using fileio::Format;
using fileio::OutItem;
using fileio::Records;

namespace {

// Parses the format afresh on each call and keeps only the record texts, dropping the open flag
// and column that formatRecords also returns; a parse error leaves as the constructor's exception.
std::vector<std::string> lines(const char* format, fileio::Items values = {}, fileio::Params params = {}) {
  Format f(format);
  return fileio::formatRecords(f, values, params).lines;
}

using Lines = std::vector<std::string>;

// One value, one record: the exact characters of the field.
struct FieldCase {
  const char* format;
  // The one value passed to formatRecords; rows give ints, floats and string literals in this same
  // field.
  OutItem value;
  // The only record expected, with its exact blanks and asterisks.
  const char* expect;
};

// A field too narrow is filled with asterisks: (I3) of 1234 needs four characters and so writes
// three asterisks. E without a scale factor writes 0.ddd, so 1.5 = 0.15 × 10^1 gives 0.15E+01;
// with 1P one digit stands before the point, so 1234.5 gives 1.235E+03. G rounds first and then
// picks the form. For example, (G10.3) of 0.09996 rounds to 0.100 and is written in F form with
// four trailing blanks, while 999.6 rounds to 1000 and falls to E form.
const FieldCase FIELDS[] = {
    // integers
    {"(I5)", 42, "   42"},
    {"(I5)", -42, "  -42"},
    {"(I2.2)", 5, "05"},
    {"(I4.3)", -7, "-007"},
    {"(I3)", 1234, "***"},
    {"(I3)", -99, "-99"},
    {"(I2)", -10, "**"},
    {"(I11)", -2147483647 - 1, "-2147483648"},
    {"(i3)", 7, "  7"},
    // F: the zero before the point only when there is room
    {"(F4.2)", 0.5f, "0.50"},
    {"(F4.2)", -0.5f, "-.50"},
    {"(F4.2)", 12.5f, "****"},
    {"(F10.4)", 2.5f, "    2.5000"},
    {"(F6.2)", 0.125f, "  0.13"},  // exact half-way, away from zero
    {"(F4.1)", 9.96f, "10.0"},
    {"(F3.1)", 9.96f, "***"},
    {"(F6.1)", -0.04f, "   0.0"},
    {"(F5.0)", 2.5f, "   3."},
    // E without scale factor: 0.ddd form
    {"(E9.2)", 1.5f, " 0.15E+01"},
    {"(E9.2)", -1.5f, "-0.15E+01"},
    {"(E7.1)", -2.6f, "-.3E+01"},
    {"(E10.3)", 0.0f, " 0.000E+00"},
    {"(E6.1)", 12345.0f, ".1E+05"},
    {"(E5.1)", 12345.0f, "*****"},
    {"(E10.3)", 0.9996f, " 0.100E+01"},
    {"(E10.3)", 3.0e-30f, " 0.300E-29"},
    // E with scale factor 1
    {"(1PE10.3)", 1234.5f, " 1.235E+03"},
    {"(1P,E10.3)", 1000.0f, " 1.000E+03"},
    {"(1P E10.1)", 1.0e-6f, "   1.0E-06"},
    {"(1PE10.3)", -0.0f, " 0.000E+00"},
    {"(1PE8.3)", -1234.5f, "********"},
    {"(1PE10.3)", 9.9996f, " 1.000E+01"},
    // G, rule 4 examples and boundaries
    {"(G14.7)", 0.0f, "  0.000000    "},
    {"(G14.7)", -0.0f, "  0.000000    "},
    {"(G14.7)", 1234.5678f, "  1234.568    "},
    {"(G14.7)", 0.5f, " 0.5000000    "},
    {"(G14.7)", 1.0e7f, " 0.1000000E+08"},
    {"(G14.7)", -1.0e-5f, "-0.1000000E-04"},
    {"(G14.7)", 100.0f, "  100.0000    "},
    {"(G14.7)", 2.5e7f, " 0.2500000E+08"},
    {"(G14.7)", 0.1f, " 0.1000000    "},
    {"(G14.7)", 0.099999994f, " 0.9999999E-01"},
    {"(G14.7)", 9999999.0f, "  9999999.    "},
    {"(1PG14.6)", 1.0e-3f, "  1.000000E-03"},
    {"(1P,G14.6)", 5.0f, "   5.00000    "},
    {"(1P G14.6)", 1.0e7f, "  1.000000E+07"},
    {"(1P,G17.7)", -1.0e-6f, "   -1.0000000E-06"},
    // rounding that carries into a new digit, the form chosen on the result
    {"(G10.3)", 0.09996f, " 0.100    "},
    {"(G10.3)", 0.09994f, " 0.999E-01"},
    {"(G10.3)", 99.96f, "  100.    "},
    {"(G10.3)", 999.6f, " 0.100E+04"},
    {"(G14.6)", 0.099999994f, "  0.100000    "},
    {"(G14.6)", 9999999.0f, "  0.100000E+08"},
    // G overflow: the whole field
    {"(G8.3)", 12345.0f, ".123E+05"},
    {"(G7.3)", 12345.0f, "*******"},
    {"(G8.3)", -0.5f, "********"},
    {"(G9.3)", -0.5f, "-.500    "},
    // texts
    {"(A)", "abc  ", "abc  "},
    {"(A2)", "abc", "ab"},
    {"(A5)", "abc", "  abc"},
    {"(A1)", "X", "X"},
    // an empty text writes nothing: the skips before it stay pending
    {"(' ',TR2,A)", "", " "},
    {"(T9,A)", "", ""},
    {"(' ',TR2,A,'x')", "", "   x"},
    {"(' ',TR2,A3)", "", "      "},
};

// SCOPED_TRACE tags a failure with the format text; each value is wrapped as a one-item list.
TEST(Format, Fields) {
  for (const FieldCase& c : FIELDS) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(lines(c.format, {c.value}), Lines{c.expect});
  }
}

// Whole statements: several values, records, positioning and control.
struct StatementCase {
  const char* name;
  const char* format;
  // All values of a case are ints, passed as one span item, so one list entry supplies several
  // values.
  std::vector<int> ints;
  // Values for the <n> markers, by position: in (TR<1>,'x',<2>X,'y') with {2, 1}, TR<1> is TR2 and
  // <2>X is 1X.
  fileio::Params params;
  Lines expect;
};

// When values remain at the closing parenthesis, the record ends and output restarts at the last
// top-level group, or at the start if there is none. For example, ('n',I2,2(I3)) with 1..5 writes
// n 1 2 3, then reverts to 2(I3) for 4 and 5. A group of literals alone is no such target. Output
// stops at the first data item with no value left, so literals before it are still written unless
// a colon comes first.
const StatementCase STATEMENTS[] = {
    {"reversion to the start", "(I3,I3)", {1, 2, 3, 4, 5}, {}, {"  1  2", "  3  4", "  5"}},
    {"stops at a data item", "('a=',I2,' b=',I2)", {1}, {}, {"a= 1 b="}},
    {"colon", "('a=',I2,:,' b=',I2)", {1}, {}, {"a= 1"}},
    {"closing parenthesis", "(I2,' end')", {1}, {}, {" 1 end"}},
    {"no values, no data item", "(' hello')", {}, {}, {" hello"}},
    {"no values, data item", "(I5)", {}, {}, {""}},
    {"slashes at the start", "(//,'x')", {}, {}, {"", "", "x"}},
    {"slashes between", "('a',//,'b')", {}, {}, {"a", "", "b"}},
    {"slashes at the end", "('x',//)", {}, {}, {"x", "", ""}},
    {"slashes without commas", "(I1/I1//I1)", {1, 2, 3}, {}, {"1", "2", "", "3"}},
    {"T to the left overwrites", "('abcdef',T3,'XY')", {}, {}, {"abXYef"}},
    {"T to column 1", "('abc',T1,'X')", {}, {}, {"Xbc"}},
    {"skips at the end add nothing", "('ab',5X)", {}, {}, {"ab"}},
    {"skips then a character", "('ab',3X,'c',TR2,'d')", {}, {}, {"ab   c  d"}},
    {"T to the right", "(T5,'x')", {}, {}, {"    x"}},
    {"repeated text", "(3('-'),'|')", {}, {}, {"---|"}},
    {"doubled quotes", "('it''s',\"say \"\"hi\"\"\")", {}, {}, {"it'ssay \"hi\""}},
    {"repeated group", "(2(I2,'/'),I2)", {1, 2, 3}, {}, {" 1/ 2/ 3"}},
    {"reversion to the last group", "('n',I2,2(I3))", {1, 2, 3, 4, 5}, {}, {"n 1  2  3", "  4  5"}},
    {"repeated literal is no reversion target", "(I3,2('-'))", {1, 2, 3}, {}, {"  1--", "  2--", "  3--"}},
    {"reversion past a repeated literal", "(2(I2),3('-'))", {1, 2, 3}, {}, {" 1 2---", " 3"}},
    {"run-time width", "(I<1>,'|')", {5}, {3}, {"  5|"}},
    {"run-time skip", "(TR<1>,'x',<2>X,'y')", {}, {2, 1}, {"  x y"}},
    {"run-time column", "(T<2>,'x')", {}, {1, 4}, {"   x"}},
    {"run-time text count", "(<1>('ab'))", {}, {3}, {"ababab"}},
    {"run-time zero count", "('[',<1>('ab'),']')", {}, {0}, {"[]"}},
    {"run-time group count", "(<1>(I2),'|')", {1, 2, 3}, {3}, {" 1 2 3|"}},
    {"run-time minimum digits", "(I4.<1>)", {7}, {3}, {" 007"}},
};

TEST(Format, Statements) {
  for (const StatementCase& c : STATEMENTS) {
    SCOPED_TRACE(c.name);
    Format f(c.format);
    // std::span<const int> over the ints makes one item that covers every value.
    Records r = fileio::formatRecords(f, {std::span<const int>(c.ints)}, c.params);
    EXPECT_EQ(r.lines, c.expect);
    // No format here ends with $, so no record may be left open.
    EXPECT_FALSE(r.open);
  }
}

// The reverted group keeps its count of six, so 14 values give lines of 6, 6 and 2; the leading
// slash lies outside the group and is not repeated, so only the first line is empty.
TEST(Format, ReversionToGroupKeepsItsCountAndScale) {
  std::vector<float> v(14, 1.0e-3f);
  Lines out = lines("(/,6(1P,G17.7))", {std::span<const float>(v)});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "");
  std::string f17 = "    1.0000000E-03";
  EXPECT_EQ(out[1], f17 + f17 + f17 + f17 + f17 + f17);
  EXPECT_EQ(out[2], out[1]);
  EXPECT_EQ(out[3], f17 + f17);
  // The scale factor set before the group stays in force after the reversion.
  std::vector<float> w(5, 1.0f);
  // Without the 1P carried over, the reverted (2E10.2) would write 0.10E+01; five values split 1,
  // 2, 2 across the records.
  EXPECT_EQ(lines("(1P,E10.2,/,(2E10.2))", {std::span<const float>(w)}),
            (Lines{"  1.00E+00", "  1.00E+00  1.00E+00", "  1.00E+00  1.00E+00"}));
}

// A run-time count before a data item repeats that item, so <1> = 2 puts two values in each record
// and the third in a new one; then both width and digits come from parameters, giving G8.2 for
// 2.5.
TEST(Format, RunTimeRepeatOfDataItems) {
  float v[] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(lines("(<1>G10.3)", {std::span<const float>(v)}, {2}),
            (Lines{"  1.00      2.00    ", "  3.00    "}));
  EXPECT_EQ(lines("(G<1>.<2>)", {2.5f}, {8, 2}), Lines{" 2.5    "});
}

TEST(Format, MixedValues) {
  Format f("(/,A,I<1>,A,1P,E10.3,' (sec)')");
  // The braced list mixes texts, an int and a float, matched in order to A, I<1>, A and E10.3; the
  // leading slash makes an empty first record.
  Records r = fileio::formatRecords(f, {" * Element ", 12, ": t =", 0.5f}, {2});
  EXPECT_EQ(r.lines, (Lines{"", " * Element 12: t = 5.000E-01 (sec)"}));
}

TEST(Format, DollarKeepsTheRecordOpen) {
  Format prompt("('abc',$)");
  Records a = fileio::formatRecords(prompt, {});
  EXPECT_EQ(a.lines, Lines{"abc"});
  EXPECT_TRUE(a.open);

  Format more("('def')");
  // The last line of the open record and true make output continue that record rather than start a
  // new one.
  Records b = fileio::formatRecords(more, {}, {}, a.lines.back(), true);
  EXPECT_EQ(b.lines, Lines{"abcdef"});
  EXPECT_FALSE(b.open);

  // Without continuing, the text given is not used.
  EXPECT_EQ(fileio::formatRecords(more, {}, {}, "zzz", false).lines, Lines{"def"});

  // A leading slash ends the continued line: k slashes give k - 1 empty lines.
  Format slashes("(//,'x')");
  EXPECT_EQ(fileio::formatRecords(slashes, {}, {}, "abc", true).lines, (Lines{"abc", "", "x"}));

  // Columns count from the start of the continued record.
  Format tab("(T2,'X')");
  EXPECT_EQ(fileio::formatRecords(tab, {}, {}, "abc", true).lines, Lines{"aXc"});
}

// A skip just before $ is not written as blanks. It comes back as the column, which the next call
// takes along with the line and the open flag.
TEST(Format, SkipBeforeDollarCarriesIntoTheNextStatement) {
  Format dir("(I1,TR3,$)");
  std::string line;
  bool open = false;
  std::size_t column = 0;
  for (int d = 1; d <= 3; ++d) {
    // line, open and column from the previous call carry the record across statements.
    Records r = fileio::formatRecords(dir, {d}, {}, line, open, column);
    ASSERT_EQ(r.lines.size(), 1u);
    ASSERT_TRUE(r.open);
    line = r.lines.back();
    open = r.open;
    column = r.column;
  }
  EXPECT_EQ(line, "1   2   3");
  // The 9 characters written plus the pending TR3 give column 12.
  EXPECT_EQ(column, 12u);
  // A later character makes the skipped columns blanks ...
  Format end("('|')");
  EXPECT_EQ(fileio::formatRecords(end, {}, {}, line, open, column).lines, Lines{"1   2   3   |"});
  // ... but a record ended at once gets nothing from the skip.
  Format next("(/,'x')");
  EXPECT_EQ(fileio::formatRecords(next, {}, {}, line, open, column).lines, (Lines{"1   2   3", "x"}));
}

// writes returns one record as a string. writet fills a fixed-length FText<24>, which is blank
// after the 14-character field.
TEST(Format, WriteIntoText) {
  static const Format G("(G14.7)");
  EXPECT_EQ(fileio::writes(G, {0.0f}), "  0.000000    ");
  fileio::FText<24> t;
  fileio::writet(t, G, {0.0f});
  EXPECT_EQ(t.view(), "  0.000000              ");
}

TEST(Format, BadFormatsAreRejected) {
  for (const char* bad : {"I5", "(I)", "(F5)", "('abc)", "(Q5)", "(2(I3)", "(I3))", "(E10.0)", "(3'ab')"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Format{bad}, std::invalid_argument);
  }
}

#ifdef NDEBUG
// Only built without assertions: each value that does not match its descriptor fills its width
// with asterisks, 3 + 5 = 8 here.
TEST(Format, MismatchedValueWritesAsterisks) {
  EXPECT_EQ(lines("(I3,F5.1)", {1.5f, 2}), Lines{"********"});
}
#endif

}  // namespace

TEST(Format, ValuesBuiltAtRunTimeWriteLikeABracedList) {
  // A vector of OutItem wrapped in ItemSpan must write the same records as a braced list of the
  // same values.
  Format f("(I3,<1>F6.2)");
  const std::vector<fileio::OutItem> v{7, 1.5f, 2.25f};
  EXPECT_EQ(fileio::formatRecords(f, fileio::ItemSpan(v), {2}).lines,
            fileio::formatRecords(f, {7, 1.5f, 2.25f}, {2}).lines);
}
