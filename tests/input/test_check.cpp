// Checks of the Geometry File head: items, summary line, elastic supports,
// the restraint question and the end of the run.
#include <gtest/gtest.h>

#include "tests/input/geofixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

// The Output File that READHEAD writes for the title "T": a blank line, the title indented three
// spaces, an underline of "=" as long as the title, and a blank line.
const std::string TITLE = "\n   T\n   =\n\n";
// Cases append this from its second character on, because `summary` already ends in "\n\n"; the
// report then reads "...values\n\n\n * CHECK1: STOP\n".
const std::string STOP = "\n\n * CHECK1: STOP\n";

// Pads `s` with spaces up to `n` characters; callers keep `s.size() <= n`, since the unsigned
// difference would otherwise wrap.
std::string pad(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }
// One flagged item: the head, then the field name padded to 20 columns, between newlines; for
// example, "NEL" is followed by 17 spaces.
std::string item(const char* head, const char* text) { return "\n" + std::string(head) + pad(text, 20) + "\n"; }
// The sixth echoed value is the count of restrained directions, not the sixth header number. In
// "SingleBarNo", the record "1 1 1 1" restrains both directions of node 1, so the count is 2. A
// value too wide for its column prints as "*", as in "HugeNglBeforeItsTables".
std::string summary(const std::string& values) {
  return "\n* Inputed Data NN, NEL, NGL, kodTopo, MAX, Number of Restraints:\n" + std::string(16, ' ') + values +
         "\n\n";
}

// One head, the typed answer and the Output File the check should leave.
struct CheckCase {
  const char* name;
  const char* head;    // header, restraint and elastic-support sections
  const char* answer;  // to the restraint question ("" = not asked)
  bool romanian;
  std::string report;  // Output File after the title; "" when the head passes
};

class Check : public Geo, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ReportsAndEnds) {
  const CheckCase& c = GetParam();
  open(std::string("T\n") + c.head, c.romanian);
  // An answer is queued only when the case expects the question, so an unexpected question finds
  // no input.
  if (*c.answer) typed = {c.answer};
  // Sizes that nothing can be built from are refused by the header's part of
  // the check, before the sections are read.
  int status = endStatus([] { input::READHEAD(); });
  // The console is cleared once READHEAD returns, so the header echo cannot supply the "Check1
  // Message" looked for below.
  if (status == -1) {
    console.clear();
    status = endStatus([] { input::CHECK1(); });
  }
  const bool asked = consoleText().find("Check1 Message") != std::string::npos;
  EXPECT_EQ(asked, *c.answer != '\0');
  // A head that passes leaves only the title in the Output File, and nothing on the console except
  // the question when it was asked.
  if (c.report.empty()) {
    EXPECT_EQ(status, -1);
    EXPECT_EQ(rez(), TITLE);
    EXPECT_TRUE(console.size() == 0 || asked) << consoleText();
    return;
  }
  EXPECT_GT(status, 0) << "a refused head must not end as a success";
  EXPECT_EQ(rez(), TITLE + c.report);
  // The closing console message follows the language of the run.
  EXPECT_NE(consoleText().find(c.romanian ? "ERORI in fisierul de intrare (Geometry File).\nVezi fisierul de iesire !"
                                          : "ERRORS in input data (Geometry File).\nCheck with Output File !"),
            std::string::npos);
}

// Node 1 is restrained on direction 1 and free on direction 2, while the support "1 5.0 0.0" puts
// 5.0 on direction 1. The restrained-direction count is 3: node 1 direction 1 plus both directions
// of node 2.
const std::string SUPPORT_REPORT =
    summary("2  1  2   1  0  3") + "\n" + pad("* Errors in Elastic Supports specification.", 80) +
    "\n\nNode in error: 1, on Direction: 1\n" + pad("Restraints: ", 26) + "1" + std::string(15, ' ') + "0\n" +
    "Elastic Constants:        5.000           0.000    \n" +
    "\n* Along the direction of an elastic support, the restraint should be \"0\".\n";

// An odd MAX is raised to the next even number (3 becomes 4, 9 becomes 10), yet the summary echoes
// the value read. With topology code 1, MAX 0 passes. The answer "n" refuses the single bar and
// "y" accepts it.
INSTANTIATE_TEST_SUITE_P(
    Heads, Check,
    ::testing::Values(
        CheckCase{"SingleBarNo", "2 1 2 1 0 0\n1 1 1 1\nEND\nEND\n", "n", false,
                  item("** ERROR IN DATA: ", "Number of Restraints") + item("** ERROR IN DATA: ", "NEL") +
                      summary("2  1  2   1  0  2") + STOP.substr(1)},
        CheckCase{"SingleBarNoRomanian", "2 1 2 1 0 0\n1 1 1 1\nEND\nEND\n", "n", true,
                  item("** EROARE IN DATELE: ", "Numar Blocaje") + item("** EROARE IN DATELE: ", "NEL") +
                      "\n* Datele introduse NN, NEL, NGL, kodTopo, MAX, Numar Blocaje:\n" + std::string(16, ' ') +
                      "2  1  2   1  0  2\n\n" + STOP.substr(1)},
        CheckCase{"SingleBarYes", "2 1 2 1 0 0\n1 1 1 1\nEND\nEND\n", "y", false, ""},
        CheckCase{"MaxThree", "3 2 2 0 3 0\n1 1 1 1\n3 3 1 1\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "MAX") +
                      "\n** ERROR: Inputed MAX Value = 3 IS NOT an EVEN NUMBER.   The Program set up: MAX = 4\n" +
                      summary("3  2  2   0  3  4") + STOP.substr(1)},
        CheckCase{"MaxNine", "3 2 2 0 9 0\n1 1 1 1\n3 3 1 1\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "MAX") +
                      "\n** ERROR: Inputed MAX Value = 9 IS NOT an EVEN NUMBER.   The Program set up: MAX = 10\n" +
                      summary("3  2  2   0  9  4") + STOP.substr(1)},
        CheckCase{"MaxZero", "3 2 2 0 0 0\n1 1 1 1\n3 3 1 1\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "MAX") + summary("3  2  2   0  0  4") + STOP.substr(1)},
        CheckCase{"ElementFormIgnoresMax", "3 2 2 1 0 0\n1 1 1 1\n3 3 1 1\nEND\nEND\n", "", false, ""},
        CheckCase{"NoNodesFourDirections", "0 1 4 1 0 0\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "NN, NEL") + item("** ERROR IN DATA: ", "NGL") +
                      summary("0  1  4   1  0  0") + STOP.substr(1)},
        CheckCase{"HugeNglBeforeItsTables", "10000 1 10000 1 0 0\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "NGL") + summary("10000  1  *   1  0  0") + STOP.substr(1)},
        CheckCase{"TwelveRestraints", "5 10 3 0 3 0\n1 4 1 1 1\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "MAX") +
                      "\n** ERROR: Inputed MAX Value = 3 IS NOT an EVEN NUMBER.   The Program set up: MAX = 4\n" +
                      summary("5  10  3   0  3  12") + STOP.substr(1)},
        CheckCase{"SixOnOneNode", "2 1 3 1 0 0\n1 1 1 1 1\n2 2 1 1 1\nEND\nEND\n", "", false, ""},
        CheckCase{"CodesAddingToZero", "3 1 2 1 0 0\n1 1 1 -1\n2 2 1 0\nEND\nEND\n", "", false,
                  item("** ERROR IN DATA: ", "NEL") + summary("3  1  2   1  0  3") + STOP.substr(1)},
        CheckCase{"SupportOnRestrainedDirection", "2 1 2 1 0 0\n1 1 1 0\n2 2 1 1\nEND\n1 5.0 0.0\nEND\n", "", false,
                  SUPPORT_REPORT + STOP.substr(1)},
        CheckCase{"SupportOnFreeDirection", "2 1 2 1 0 0\n1 1 1 0\n2 2 1 1\nEND\n1 0.0 5.0\nEND\n", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes whose tables no memory holds are refused before any is allocated,
// with the bytes needed and the bytes of memory.
TEST_F(Geo, TablesBeyondTheMemoryAreRefusedBeforeTheSections) {
  // NN 2e9, NEL 1e9 and MAX 2e6 are refused inside READHEAD, with the item "NN, NEL" and the size
  // message, before any section is read.
  open("T\n2000000000 1000000000 3 0 2000000 0\nEND\nEND\n");
  EXPECT_GT(endStatus([] { input::READHEAD(); }), 0);
  EXPECT_NE(rez().find("\n** ERROR IN DATA: NN, NEL"), std::string::npos) << rez();
  EXPECT_NE(rez().find("** ERROR: NN = 2000000000, NEL = 1000000000, MAX = 2000000: the tables need "),
            std::string::npos);
  EXPECT_NE(rez().find(" * CHECK1: STOP"), std::string::npos);
}

// The smallest integer in the header is refused before the echo writes it.
TEST_F(Geo, SmallestIntegerInTheHeaderIsRefused) {
  // The smallest 32-bit integer is reported as out of range. The console never shows "NUMBER OF
  // NODES", so the refusal comes before the header echo.
  open("T\n-2147483648 1 2 1 0 0\nEND\nEND\n");
  EXPECT_GT(endStatus([] { input::READHEAD(); }), 0);
  EXPECT_NE(rez().find("** ERROR: Header: NN = -2147483648 is out of range."), std::string::npos) << rez();
  EXPECT_EQ(consoleText().find("NUMBER OF NODES"), std::string::npos);
}

// Codes 1 and -1 on one node: both directions count, the node does not.
TEST_F(Geo, RestrainedNodeCount) {
  open("T\n3 1 2 1 0 0\n1 1 1 -1\n2 2 1 0\nEND\nEND\n");
  input::READHEAD();
  // This head fails CHECK1 on NEL (see "CodesAddingToZero"), so the status is ignored; NRN is
  // already set when the check ends the run.
  endStatus([] { input::CHECK1(); });
  EXPECT_EQ(model::M().NRN, 1);
}

}  // namespace
