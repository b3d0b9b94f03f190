// Fixtures of the element-side tests: a fresh working folder with the
// console captured and a fresh model, and a small plane structure whose
// entries are checked against hand-computed values.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/assembly.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "tests/fileio/workdir.h"

// The working folder of the file-layer tests (fresh, current, console
// captured), with the editor recorded and a fresh model.
class EngineDir : public WorkDir {
 protected:
  // An assembly that holds nothing: the routines evaluate every entry.
  analysis::Assembly none;
  void SetUp() override {
    WorkDir::SetUp();
    platform::hooks().editor = [this](const std::string& path) { edited.push_back(path); };
    model::resetModel();
  }
  void TearDown() override {
    model::resetModel();
    WorkDir::TearDown();
  }

  static std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> out;
    std::istringstream in(slurp(name));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  bool consoleHas(const std::string& text) const {
    for (const auto& l : console)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> edited;  // files opened in the editor
};

// Relative closeness for values computed by hand in double precision.
inline ::testing::AssertionResult near(double got, double want) {
  const double tol = 2e-6 * std::max(1.0, std::fabs(want));
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

// Plane structure of three nodes: node 1 pinned, node 2 free, node 3 free in
// X only and elastically supported in X (KEL 7). Element 1 runs 1->2, element
// 2 runs 2->3 and element 3 runs 3->2, parallel to element 2, so two elements
// join nodes 2 and 3. Incidence lists: node 2 [1, 2, 3, 0], node 3 [0, 3, 2, 0]
// (element 3 is the first of node 3's list, element 2 the first of node 2's).
// Equations: 1 = (node 2, X), 2 = (node 2, Y), 3 = (node 3, X).
// Velocities at step 0: node 2 (0, 2), node 3 (1, 0).
class TwoBar : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    model::Model& m = model::M();
    m.NN = 3, m.NEL = 3, m.NGL = 2, m.kodTopo = 0, m.MAX = 4, m.NEQ = 3, m.MB = 3;
    model::allocNodes();
    const int lists[3][4] = {{0, 0, 0, 0}, {1, 2, 3, 0}, {0, 3, 2, 0}};
    for (int n = 1; n <= 3; ++n)
      for (int s = 1; s <= 4; ++s) m.NODES(n).INCID(s) = lists[n - 1][s - 1];
    model::allocRestr();
    m.RESTR(1, 1) = m.RESTR(1, 2) = 1, m.RESTR(3, 2) = 1;
    m.NODES(1).FIXED = true;
    m.NODES(3).ELSUP = true;
    m.NODES(3).KEL(1) = 7.0f;
    m.NODES(2).CMASS = 10.0f;
    m.NODES(3).CMASS = 5.0f;
    model::allocEqmap();
    const int eqs[3][2] = {{2, 1}, {2, 2}, {3, 1}};
    for (int q = 1; q <= 3; ++q) {
      m.EQMAP(q, 1) = eqs[q - 1][0], m.EQMAP(q, 2) = eqs[q - 1][1];
      m.NODES(eqs[q - 1][0]).IEQ(eqs[q - 1][1]) = q;
    }
    model::allocElems();
    struct E {
      int in, fn;
      float L0, area, ce, cdr, c1, c2, lam, nax;
    };
    const E es[3] = {{1, 2, 2.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 4.0f},
                     {2, 3, 4.0f, 0.25f, 2.0f, 0.5f, 1.2f, 1.6f, 2.0f, 2.0f},
                     {3, 2, 4.0f, 0.5f, 3.0f, 0.25f, -1.2f, -1.6f, 2.0f, 3.0f}};
    for (int e = 1; e <= 3; ++e) {
      const E& x = es[e - 1];
      model::ELEMREC& el = m.ELEMS(e);
      el.IN = x.in, el.FN = x.fn, el.L0 = x.L0, el.AREA = x.area, el.E0FAC = 1.0f;
      el.CE = x.ce, el.CDR = x.cdr;
      el.COS0(1) = x.c1 / x.lam, el.COS0(2) = x.c2 / x.lam;
      model::STATEREC& st = m.STATES(e);
      st.CHORD(1) = x.c1, st.CHORD(2) = x.c2, st.LAMBDA = x.lam, st.NAX = x.nax, st.ET = 100.0f;
    }
    model::allocStates0();
    for (int e = 1; e <= 3; ++e) m.STATES0(e) = m.STATES(e);
    m.LASTEL(1) = 3;
    m.Y0(1, 1) = 100.0f;
    m.RO(1) = 2.0f;
    m.IMASS = 1;
    model::openU01(fileio::Status::NEW);
    const float X0[2] = {0.0f, 0.0f};
    const float V[3][2] = {{0.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 0.0f}};
    for (int n = 1; n <= 3; ++n) model::writeMotion(0, n, X0, V[n - 1]);
  }
};
