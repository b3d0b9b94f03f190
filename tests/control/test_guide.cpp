// The user's guide and its models: every model the guide names runs, gives the
// values a hand calculation gives, and every excerpt the guide quotes is a
// part of the file (or of the Output File) it names; the work-file script
// reads the values that the Output File prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/control/runner.h"

namespace {

namespace fs = std::filesystem;
using testrun::Sandbox;
using testrun::unCR;

const std::string SOURCE = std::string(VELKOR_TEST_DATA) + "/../..";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    out.push_back(l);
  }
  return out;
}

// A model of the guide, run from a nested start folder as the guide says.
struct Model {
  std::string dir;   // folder in the source tree
  std::string name;  // the files' name without extension
  std::string path(const std::string& ext) const { return SOURCE + "/" + dir + "/" + name + ext; }
};

struct ModelRun {
  Sandbox box;
  testrun::Result r;
  std::string rez;
  explicit ModelRun(const Model& m) {
    const std::string dat = box.copy(m.path(".dat"));
    box.copy(m.path(".inc"));
    r = box.run({dat, m.name + ".inc"});
    rez = unCR(box.output(m.name));
  }
};

// One extreme-value line: minimum, its time, maximum, its time.
struct Extreme {
  double min = NAN, tmin = NAN, max = NAN, tmax = NAN;
};

// The words of a line, parentheses counted as blanks.
std::vector<std::string> words(std::string line) {
  for (char& c : line)
    if (c == '(' || c == ')') c = ' ';
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

bool isInt(const std::string& w) { return !w.empty() && w.find_first_not_of("0123456789") == std::string::npos; }

// min (tmin) max (tmax) from w[k] on.
Extreme extremeAt(const std::vector<std::string>& w, std::size_t k) {
  return {std::stod(w[k]), std::stod(w[k + 1]), std::stod(w[k + 2]), std::stod(w[k + 3])};
}

// The displacement extremes (section "D I S P L A C E M E N T") of node n,
// direction d: the node's first line holds its number and X, the others
// their letter only.
Extreme displacement(const std::string& rez, int node, char dir) {
  const std::size_t from = rez.rfind("D I S P L A C E M E N T");
  const std::size_t to = rez.find("A C C E L E R A T I O N", from);
  int current = 0;
  for (const std::string& l : lines(rez.substr(from, to - from))) {
    const std::vector<std::string> w = words(l);
    std::size_t k = 0;
    if (w.size() >= 6 && isInt(w[0])) {
      current = std::stoi(w[0]);
      k = 1;
    }
    if (w.size() < k + 5 || w[k].size() != 1 || std::string("XYZ").find(w[k][0]) == std::string::npos) continue;
    if (current == node && w[k][0] == dir) return extremeAt(w, k + 1);
  }
  return {};
}

// The axial-force extremes of element e in the last extreme-value report.
Extreme axialForce(const std::string& rez, int elem) {
  const std::size_t from = rez.rfind("AXIAL FORCE");
  for (const std::string& l : lines(rez.substr(from))) {
    const std::vector<std::string> w = words(l);
    if (w.size() >= 7 && isInt(w[0]) && std::stoi(w[0]) == elem) return extremeAt(w, 1);
  }
  return {};
}

constexpr double PI = 3.14159265358979;

// A run that went as asked, with its output in a file, shows on standard
// error only the final prompt.
const std::string ONLY_THE_FINAL_PROMPT = "\nPress any key\n";

TEST(GuideModels, TrussSagsUnderItsLoadAndWeight) {
  ModelRun run({"examples", "truss"});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_EQ(run.r.err, ONLY_THE_FINAL_PROMPT);
  EXPECT_NE(run.rez.find("Gravity Acceleration (G) = -9.81"), std::string::npos);
  // The top node only goes down: its highest point is its start.
  const Extreme top = displacement(run.rez, 4, 'Y');
  EXPECT_LT(top.min, -1.0e-3);
  EXPECT_EQ(top.max, 0.0);
  EXPECT_EQ(top.tmax, 0.0);
  // Statics: the diagonals carry the top load and weights in compression,
  // the bottom chord in tension; the first peaks pass the static values.
  const double W = 50.0 + 9.81 * (1.0 + 0.5);  // the load, node 4's weight, node 2's through the vertical
  const double diagonal = W / (2 * 0.6);
  EXPECT_LT(axialForce(run.rez, 3).min, -diagonal);
  EXPECT_GT(axialForce(run.rez, 1).max, 0.8 * diagonal);
}

TEST(GuideModels, HangingCableSwingsToTwiceItsStaticSag) {
  ModelRun run({"docs/models", "cable"});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_EQ(run.r.err, ONLY_THE_FINAL_PROMPT);
  const double m = 2.0, L = 2.0, EA = 2.0e8 * 1.0e-4, W = m * 9.81;
  const double sag = W * L / EA;
  const double period = 2 * PI * std::sqrt(m * L / EA);
  // Case 1 is the first extreme-value report.
  const std::string case1 = run.rez.substr(0, run.rez.find("LOADING CASE NO.  2"));
  const Extreme y = displacement(case1, 2, 'Y');
  EXPECT_NEAR(y.min, -2 * sag, 0.005 * 2 * sag);
  EXPECT_NEAR(y.tmin, period / 2, 0.002);
  EXPECT_EQ(y.max, 0.0);
  EXPECT_NEAR(axialForce(case1, 1).max, 2 * W, 0.005 * 2 * W);
  EXPECT_EQ(axialForce(case1, 1).min, 0.0);  // a cable: never in compression
  for (const char* folder : {"Case1", "Case2"}) EXPECT_TRUE(fs::exists(run.box.workDir("cable") + "/" + folder));
}

TEST(GuideModels, TripodLegsTakeTwiceTheirStaticCompressionThenTheGroundShakes) {
  ModelRun run({"docs/models", "tripod"});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_EQ(run.r.err, ONLY_THE_FINAL_PROMPT);
  // Weight at the apex: its mass and half of each leg's.
  const double leg = std::sqrt(13.0), area = 5.0e-4, rho = 7.85;
  const double W = (0.5 + 3 * 0.5 * rho * area * leg) * 9.81;
  const double sinA = 3.0 / leg;
  const double N = 2 * W / (3 * sinA);
  const Extreme f = axialForce(run.rez, 1);
  EXPECT_NEAR(f.min, -N, 0.01 * N);
  EXPECT_LT(f.tmin, 0.02);  // the first swing, before the ground moves much
  EXPECT_LT(displacement(run.rez, 4, 'Z').min, 0.0);
  EXPECT_NE(run.rez.find("ACCELERATIONS at time 0.1 in X, Y, Z Directions"), std::string::npos);
  EXPECT_LT(displacement(run.rez, 4, 'X').min, 0.0);
  EXPECT_GT(displacement(run.rez, 4, 'X').max, 0.0);
}

// The elastic support's constant is used with its sign: -k restores.
TEST(GuideModels, MassOnASpringWrittenMinusKSwingsToTwiceItsStaticDeflection) {
  const double k = 1000.0, m = 1.0, W = m * 9.81;
  ModelRun run({"docs/models", "spring"});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  EXPECT_EQ(run.r.err, ONLY_THE_FINAL_PROMPT);
  const Extreme y = displacement(run.rez, 2, 'Y');
  EXPECT_NEAR(y.min, -2 * W / k, 0.01 * 2 * W / k);
  EXPECT_NEAR(y.tmin, PI * std::sqrt(m / k), 0.002);
  // Written +k, the support pushes the mass away.
  Sandbox box;
  const std::string dat = box.put("spring.dat", [] {
    std::string t = testrun::slurp(SOURCE + "/docs/models/spring.dat");
    t.replace(t.find("-1000.0"), 7, " 1000.0");
    return t;
  }());
  box.copy(SOURCE + "/docs/models/spring.inc");
  const testrun::Result pushed = box.run({dat, "spring.inc"});
  EXPECT_LT(displacement(unCR(box.output("spring")), 2, 'Y').min, -20 * W / k) << pushed.err;
}

// The numbers of a line of the Output File or of the script; none when a
// word of it is not a number.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    v.push_back(std::strtod(w.c_str(), &end));
    if (*end != '\0') return {};
  }
  return v;
}

// The history lines of node `node` and element `elem` at step `step`.
struct HistoryStep {
  std::vector<double> motion, acc, elem;
};
HistoryStep historyAt(const std::string& rez, int step, int node, int elem) {
  HistoryStep h;
  const std::size_t at = rez.find("Step" + std::string(step < 10 ? "     " : "    ") + std::to_string(step));
  const std::size_t next = std::min(rez.find("Step", at + 4), rez.find("RESPONSE EXTREME", at));
  const std::vector<std::string> ls = lines(rez.substr(at, next - at));
  int part = 0;
  for (const std::string& l : ls) {
    if (l.rfind("ACCELERATIONS", 0) == 0) part = 1;
    if (l.rfind("ELEMENT", 0) == 0) part = 2;
    const std::vector<double> v = numbers(l);
    if (v.empty() || (part < 2 && v[0] != node) || (part == 2 && v[0] != elem)) continue;
    (part == 0 ? h.motion : part == 1 ? h.acc : h.elem) = std::vector<double>(v.begin() + 1, v.end());
  }
  return h;
}

std::optional<std::string> script(const std::string& args) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) return std::nullopt;
  const std::string cmd = "python3 " + SOURCE + "/docs/read_workfiles.py " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

void expectSame(const std::vector<double>& printed, const std::vector<double>& read) {
  ASSERT_EQ(printed.size(), read.size());
  for (std::size_t k = 0; k < read.size(); ++k)
    EXPECT_NEAR(printed[k], read[k], 1.0e-5 * std::fabs(read[k]) + 1.0e-12) << "value " << k;
}

// The script's step 5 of node 2 and element 1 of the hanging cable against the
// motion history of the Output File.
TEST(GuideScript, ReadsTheValuesThatTheHistoryPrints) {
  ModelRun run({"docs/models", "cable"});
  ASSERT_EQ(run.r.status, 0) << run.r.err;
  const std::string folder = run.box.workDir("cable") + "/Case1";
  const std::optional<std::string> node = script(folder + " node 2 --dt 0.0005 --last 5");
  if (!node) GTEST_SKIP() << "python3 is not available";
  const std::optional<std::string> elem = script(folder + " element 1 --last 5");
  ASSERT_TRUE(elem);
  const std::vector<std::string> nl = lines(*node), el = lines(*elem);
  ASSERT_EQ(nl.size(), 7u);  // heading, steps 0 to 5
  ASSERT_EQ(el.size(), 7u);
  const HistoryStep h = historyAt(run.rez, 5, 2, 1);
  const std::vector<double> n5 = numbers(nl[6]), e5 = numbers(el[6]);
  EXPECT_EQ(n5[0], 5);
  EXPECT_DOUBLE_EQ(n5[1], 0.0025);
  expectSame(h.motion, {n5.begin() + 2, n5.begin() + 6});  // X, Y, VX, VY
  expectSame(h.acc, {n5.begin() + 6, n5.end()});
  // SIGMA, IND, SLOPE of the history: the script's SIG and ISEG; the tangent
  // modulus ET is the first modulus, so the slope index is 1.
  ASSERT_EQ(h.elem.size(), 3u);
  ASSERT_EQ(e5.size(), 10u);  // step, CHORD x y, LAMBDA, NAX, ISEG, SIGREF, ET, SIG, LAMREF
  EXPECT_NEAR(h.elem[0], e5[8], 0.001 + 1.0e-5 * std::fabs(e5[8]));
  EXPECT_EQ(h.elem[1], e5[5]);
  EXPECT_EQ(h.elem[2], 1);
  EXPECT_EQ(e5[7], 2.0e8);
}

// An excerpt of the guide: a fenced block after a marker naming its source.
struct Excerpt {
  std::string doc, source;
  bool output;  // the source is a model whose Output File holds the block
  std::vector<std::string> text;
};

std::vector<Excerpt> excerpts() {
  std::vector<Excerpt> all;
  for (const char* doc : {"input.md", "output.md", "running.md"}) {
    const std::vector<std::string> ls = lines(testrun::slurp(SOURCE + "/docs/" + doc));
    for (std::size_t k = 0; k + 1 < ls.size(); ++k) {
      // <!-- file: PATH --> or <!-- output: MODEL -->
      const std::vector<std::string> w = words(ls[k]);
      if (w.size() != 4 || w[0] != "<!--" || w[3] != "-->" || (w[1] != "file:" && w[1] != "output:")) continue;
      Excerpt e{doc, w[2], w[1] == "output:", {}};
      std::size_t j = k + 1;
      const std::string fence = ls[j].substr(0, ls[j].find_first_not_of(' '));
      for (++j; j < ls.size() && ls[j].find("```") == std::string::npos; ++j)
        e.text.push_back(ls[j].substr(std::min(fence.size(), ls[j].find_first_not_of(' ') == std::string::npos
                                                               ? ls[j].size()
                                                               : ls[j].find_first_not_of(' '))));
      all.push_back(e);
    }
  }
  return all;
}

bool contains(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  if (part.empty() || part.size() > whole.size()) return false;
  for (std::size_t at = 0; at + part.size() <= whole.size(); ++at) {
    std::size_t k = 0;
    while (k < part.size() && whole[at + k] == part[k]) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

TEST(GuideExcerpts, AreThePartsOfTheFilesTheyName) {
  const std::vector<Excerpt> all = excerpts();
  EXPECT_GE(all.size(), 5u);
  std::map<std::string, std::string> outputs;  // Output Files of the models, run once each
  for (const Excerpt& e : all) {
    std::string whole;
    if (e.output) {
      if (!outputs.count(e.source)) {
        const fs::path p(e.source);
        outputs[e.source] = ModelRun({p.parent_path().string(), p.filename().string()}).rez;
      }
      whole = outputs[e.source];
    } else {
      whole = testrun::slurp(SOURCE + "/" + e.source);
    }
    EXPECT_TRUE(contains(lines(whole), e.text)) << e.doc << ": the excerpt of " << e.source << " beginning\n"
                                                << (e.text.empty() ? "" : e.text[0]);
  }
}

}  // namespace
