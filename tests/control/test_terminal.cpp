// Whole runs on a pseudo-terminal: the status line beside the console lines,
// the terminal title, the final key, the editor after a point that cannot be
// read, and a message that ends the run shown once.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/control/runner.h"

namespace {

using testrun::count;

using testrun::Sandbox;

std::string data(const std::string& name) { return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name); }

bool lineMode(const termios& t) { return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0; }

const std::string CLEAR = "\r\033[K";
const std::string PUSH_TITLE = "\033[22;0t", SET_TITLE = "\033]0;VEK: INFO\007", POP_TITLE = "\033[23;0t";

// The hanging mass under an accelerogram of two points, 0.1 and 0.2 s,
// analysed up to 0.5 s: the points end at step 5 of 10.
const std::string SHORT_ACCELEROGRAM =
    "NEWMARK\n0 0\n1\n0\n0.0001 20\n-2 0.05 0.5 0 0.0 -1 0.15\nEND\n1.0\ny\n0.0\n3 0 1.0 0.0 0.0\nEND\n"
    "0.1 -1.0\n0.2 -2.0\n";

// The hanging mass breaks its bar at 0.5 s; the run goes on.
const testrun::Key GO_ON{"(Enter = Yes): ", "\n"};

// The status line is drawn on the terminal and every console line clears it
// first: whatever follows a drawn status line on the terminal begins by
// clearing the line. The title is set on top of the terminal's own, which
// comes back at the end.
TEST(Terminal, StatusLineNeverRunsIntoAConsoleLineAndTheTitleComesBack) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", data("hang.dat"));
  box.put("hang.inc", data("hang.inc"));
  const testrun::Result r = box.runOnTerminal({dat, "hang.inc"}, {GO_ON, {"Press any key", "x"}});
  EXPECT_EQ(r.status, 0) << r.out;
  std::size_t drawn = 0;
  for (std::size_t at = r.out.find(CLEAR); at != std::string::npos;) {
    const std::size_t from = at + CLEAR.size();
    const std::size_t next = r.out.find(CLEAR, from);
    const std::string piece = r.out.substr(from, next == std::string::npos ? std::string::npos : next - from);
    if (piece.rfind("ITER Monitor: hang  ", 0) == 0) {
      ++drawn;
      EXPECT_EQ(piece.find('\n'), std::string::npos) << "glued to the status line: " << piece;
    }
    at = next;
  }
  EXPECT_GE(drawn, 2u) << r.out;  // 50 % and 100 % of the 20 steps, each after a console line
  const std::size_t set = r.out.find(PUSH_TITLE + SET_TITLE);
  ASSERT_NE(set, std::string::npos) << r.out;
  EXPECT_LT(r.out.find("Press any key"), r.out.rfind(POP_TITLE));
  EXPECT_EQ(count(r.out, "Press any key"), 1u);  // the terminal is standard error too: no copy
  EXPECT_TRUE(lineMode(r.mode));
}

// One key ends the final prompt, without Enter; an interrupt there ends the
// program too, with the terminal's line mode and title put back.
TEST(Terminal, FinalPromptTakesOneKeyAndAnInterruptRestoresTheTerminal) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", data("hang.dat"));
  box.put("hang.inc", data("hang.inc"));
  const testrun::Result key = box.runOnTerminal({dat, "hang.inc"}, {GO_ON, {"Press any key", "q"}}, {}, 60);
  EXPECT_EQ(key.status, 0) << key.out;
  EXPECT_TRUE(lineMode(key.mode));
  const testrun::Result stop = box.runOnTerminal({dat, "hang.inc"}, {GO_ON, {"Press any key", "\003"}}, {}, 60);
  EXPECT_EQ(stop.status, 128 + SIGINT) << stop.out;
  EXPECT_EQ(count(stop.out, " * Stopped by SIGINT outside the time loop: the Output File ends at its last complete line."),
            1u)
      << stop.out;
  EXPECT_TRUE(lineMode(stop.mode));
  EXPECT_LT(stop.out.find("Press any key"), stop.out.rfind(POP_TITLE));
}

// An accelerogram that ends before the response time: the box and the
// editor at the first point that cannot be read, the later steps silent.
TEST(Terminal, ReadErrorOpensTheEditorOncePerCase) {
  Sandbox box;
  const std::string calls = box.root() + "/editor-calls";
  const std::string editor = box.put(box.root() + "/editor.sh", "#!/bin/sh\necho \"$@\" >> " + calls + "\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  const std::string dat = box.put("hang.dat", data("hang.dat"));
  box.put("acc.inc", SHORT_ACCELEROGRAM);
  const testrun::Result r = box.runOnTerminal({dat, "acc.inc"}, {{"Press any key", "x"}},
                                              {{"EDITOR", editor}, {"VISUAL", ""}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(testrun::slurp(calls), box.startDir() + "/acc.rez\n");
  EXPECT_EQ(count(r.out, "Reading Error at TP >0.2E+00"), 1u) << r.out;
  EXPECT_NE(box.output("acc").find("* STOP PROGRAM EXECUTION *"), std::string::npos);
}

// Standard error is the terminal of the console: the message that ends the
// run is shown there once, not once more as its copy.
TEST(Terminal, MessageThatEndsTheRunIsShownOnce) {
  Sandbox box;
  const std::string dat =
      box.put("row.dat", testrun::slurp(std::string(VELKOR_TEST_DATA) + "/geometry/node_range.dat"));
  box.put("row.inc", testrun::slurp(std::string(VELKOR_TEST_DATA) + "/geometry/row.inc"));
  const testrun::Result r = box.runOnTerminal({dat, "row.inc"}, {});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(count(r.out, "** ERROR: Restraints, record 2: Node 4 out of range 1 to 3."), 1u) << r.out;
  EXPECT_EQ(count(r.out, " * Geometry File: STOP"), 1u);
  EXPECT_TRUE(lineMode(r.mode));
  EXPECT_NE(r.out.rfind(POP_TITLE), std::string::npos);
}

}  // namespace
