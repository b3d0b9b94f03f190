// Whole runs that did not go as asked: each says so in one line on the
// console and on standard error, and keeps its exit status. Stop signals end
// a run at its last complete line, by the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/casename.h"
#include "tests/control/runner.h"

namespace {

using testrun::count;

using testcase::PrintTo;
using testrun::Sandbox;

std::string fixture(const std::string& name) { return testrun::slurp(std::string(VELKOR_TEST_DATA) + "/run/" + name); }

// `text` with its first `from` replaced by `to`.
std::string edit(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

using Edits = std::vector<std::pair<std::string, std::string>>;

// The hanging mass of hang.dat and hang.inc, edited: node 3 (mass 1.0) hangs
// from nodes 1 and 2 by elements 3 and 1 (EA/L = 100/sqrt(2) each, at 45
// degrees) and from node 4 by element 2 (EA/L = 100, initial force 0.5), so
// at step 0 K = diag(71.21, 171.21) and omega = sqrt(171.21) = 13.085 rad/s.
// Cable 1 breaks at t = 0.5 under the load of the Loading File.
struct EndCase {
  const char* name;
  Edits dat, inc;
  std::string inc0;    // a Loading File of its own, in place of hang.inc
  std::string lang;    // the fourth argument
  const char* typed;   // standard input, nullptr: none
  int status;
  std::string line;    // the line on the console and on standard error
  std::string absent;  // a text neither shows
};

class RunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnds, SaysHowTheRunEnded) {
  const EndCase& c = GetParam();
  std::string dat = fixture("hang.dat"), inc = c.inc0.empty() ? fixture("hang.inc") : c.inc0;
  for (const auto& [from, to] : c.dat) dat = edit(dat, from, to);
  for (const auto& [from, to] : c.inc) inc = edit(inc, from, to);
  Sandbox box;
  const std::string datPath = box.put("hang.dat", dat);
  box.put("hang.inc", inc);
  std::vector<std::string> args{datPath, "hang.inc"};
  if (!c.lang.empty()) args.insert(args.end(), {"", c.lang});
  const testrun::Result r = c.typed ? box.run(args, std::string(c.typed)) : box.run(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  const std::string& line = c.line;
  // A line given up to a figure that no hand can give ends in a blank.
  const std::string seek = line.back() == ' ' ? line : line + "\n";
  EXPECT_EQ(count(r.out, seek), 1u) << line << "\n--- out:\n" << r.out;
  EXPECT_EQ(count(r.err, seek), 1u) << line << "\n--- err:\n" << r.err;
  if (!c.absent.empty()) {
    EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(c.absent), std::string::npos) << r.err;
  }
  // Nothing of it reaches the Output File.
  EXPECT_EQ(box.output("hang").find(line), std::string::npos);
}

// The hanging mass under an accelerogram of two points, 0.1 and 0.2 s,
// analysed up to 0.5 s with DT = 0.05: the point at step 5 (0.25 s) is
// missing, so the step of 0.2 s holds the last ground acceleration.
const std::string SHORT_ACCELEROGRAM =
    "NEWMARK\n0 0\n1\n0\n0.0001 20\n-2 0.05 0.5 0 0.0 -1 0.15\nEND\n1.0\ny\n0.0\n3 0 1.0 0.0 0.0\nEND\n"
    "0.1 -1.0\n0.2 -2.0\n";

const Edits XKV = {{"NEWMARK\n0 0 ", "X.KV.\n0 0 0 0 0 0 "}};
Edits xkv(const char* dt) {
  Edits e = XKV;
  e.emplace_back("0 0.05 1.0 0", std::string("0 ") + dt + " 1.0 0");
  return e;
}

const EndCase END_CASES[] = {
    // The load point of 1.0 s is the last; TT = 1.5: from the step of 1.05 s
    // on, the loads stay those of the step of 1.0 s.
    {"LoadPointsEndBeforeTt", {}, {{"0 0.05 1.0 0", "0 0.05 1.5 0"}}, "", "", nullptr, 0,
     " * The load points end before TT = 1.5: the loads are held at their last values from t = 1 to TT.", ""},
    {"AccelerogramEndsBeforeTt", {}, {}, SHORT_ACCELEROGRAM, "", nullptr, 0,
     " * The accelerogram ends before TT = 0.5: the ground acceleration is held at its last value from t = 0.2 to "
     "TT.",
     ""},
    {"AccelerogramEndsBeforeTtInRomanian", {}, {}, SHORT_ACCELEROGRAM, "R", nullptr, 0,
     " * Accelerograma se termina inainte de TT = 0.5: acceleratia terenului ramane la ultima ei valoare de la "
     "t = 0.2 pana la TT.",
     ""},
    {"AnswerNoToTheRuptureQuestion", {}, {}, "", "", "n\n", 0,
     " * Loading case 1 stopped at t = 0.5 by the answer NO to the rupture question: its history stops at t = 0.45.",
     ""},
    {"AnswerNuInRomanian", {}, {}, "", "R", "nu\n", 0,
     " * Cazul de incarcare 1 oprit la t = 0.5 de raspunsul NU la intrebarea de rupere: istoria lui se opreste la "
     "t = 0.45.",
     ""},
    // One iteration a step and a tolerance no correction meets: every one of
    // the 20 steps ends at LNIT, the first at DT.
    {"StepsEndAtLnit", {}, {{"0.0001 20", "1E-30 1"}}, "", "", nullptr, 0,
     " * 20 steps ended at LNIT = 1 iterations without reaching EPS = 1E-30, the first at t = 0.05; the largest "
     "correction left is ",
     ""},
    {"ConvergedStepsSayNothing", {}, {}, "", "", nullptr, 0, "(no answer: YES assumed)", "ended at LNIT"},
    // omega*DT = 13.085*0.2 = 2.617 >= sqrt(6); the limit is sqrt(6)/omega.
    {"XkvBeyondTheStabilityLimit", {}, xkv("0.2"), "", "", nullptr, 0,
     " * X.KV.: DT = 0.2 is beyond the stability limit: omega*DT = 2.617 >= sqrt(6) = 2.449 for the highest natural "
     "frequency at step 0, omega = 13.08 rad/s; DT must stay below 0.1872.",
     ""},
    {"XkvBeyondTheStabilityLimitInRomanian", {}, xkv("0.2"), "", "R", nullptr, 0,
     " * X.KV.: DT = 0.2 depaseste limita de stabilitate: omega*DT = 2.617 >= sqrt(6) = 2.449 pentru cea mai mare "
     "frecventa proprie la pasul 0, omega = 13.08 rad/s; DT trebuie sa ramana sub 0.1872.",
     ""},
    // omega*DT = 1.963: stable, no word.
    {"XkvWithinTheStabilityLimit", {}, xkv("0.15"), "", "", nullptr, 0, "(no answer: YES assumed)", " * X.KV.:"},
};
INSTANTIATE_TEST_SUITE_P(Runs, RunEnds, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Node 3 starts 10 m above its place: all three elements break in one
// step, and the history stops at the step before it.
TEST(RunEnd, AllElementsBroken) {
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", edit(fixture("hang.inc"), "END initial conditions", "3 0 0.0 10.0 0.0 0.0\nEND"));
  const testrun::Result r = box.run({dat, "hang.inc"});
  EXPECT_EQ(r.status, 0);
  const std::string head = " * All elements are broken at t = ", mid = ": loading case 1 stops there, and its history stops at t = ";
  const std::size_t at = r.err.find(head), m = r.err.find(mid);
  ASSERT_NE(at, std::string::npos) << r.err;
  ASSERT_NE(m, std::string::npos) << r.err;
  const double broken = std::stod(r.err.substr(at + head.size())), last = std::stod(r.err.substr(m + mid.size()));
  EXPECT_NEAR(broken - last, 0.05, 1e-6);  // one step, DT
  EXPECT_EQ(count(r.out, r.err.substr(at, r.err.find('\n', at) - at + 1)), 1u);
}

// A stop signal in the time loop: the run ends by that signal, says in
// which step it stopped, and leaves the Output File at a complete line.
class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsAtTheLastCompleteLine) {
  const int sig = GetParam();
  Sandbox box;
  const std::string dat = box.put("hang.dat", fixture("hang.dat"));
  box.put("hang.inc", edit(fixture("hang.inc"), "0 0.05 1.0 0 0.0 2 0.15", "0 0.0001 100.0 0 0.0 2 100.0"));
  box.signalAfter = {{sig, "Maxrange:"}};
  const testrun::Result r = box.run({dat, "hang.inc"});
  EXPECT_EQ(r.status, 128 + sig) << r.out << r.err;
  const std::string name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
  const std::string said = " * Stopped by " + name + " in step ";
  EXPECT_EQ(count(r.err, said), 1u) << r.err;
  EXPECT_NE(r.err.find(" of loading case 1: the steps before it are complete, and the Output File ends at its last "
                       "complete line.\n"),
            std::string::npos)
      << r.err;
  const std::string rez = box.output("hang");
  ASSERT_GT(rez.size(), 2u);
  EXPECT_EQ(rez.substr(rez.size() - 2), "\r\n");
  EXPECT_NE(rez.find("NEWMARK method"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Runs, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
  return std::string(info.param == SIGINT ? "Sigint" : info.param == SIGTERM ? "Sigterm" : "Sighup");
});

}  // namespace
