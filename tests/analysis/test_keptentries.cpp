// The entries of an assembly, formed from the element terms it computes for
// its length and the joining elements of the loading case's pattern, against
// the entries evaluated one by one, bit for bit, and against hand values
// after the states change.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "analysis/assembly.h"
#include "analysis/damping.h"
#include "analysis/entries.h"
#include "tests/analysis/twobar.h"

namespace {

using analysis::EntryPlace;
using model::M;

std::uint32_t bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// A space structure of four nodes (node 1 pinned; equations 1-3 node 2, 4-6
// node 3, 7-9 node 4), two pairs of parallel elements with different terms
// (2 and 3 between nodes 2 and 3, 5 and 6 between nodes 4 and 2) whose
// first one differs by the node whose list is scanned, and an elastic
// support at node 3.
class Spatial : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    model::Model& m = M();
    m.NN = 4, m.NEL = 6, m.NGL = 3, m.kodTopo = 0, m.MAX = 6, m.NEQ = 9, m.MB = 9;
    model::allocNodes();
    const int lists[4][6] = {{1, 0, 0, 0, 0, 0}, {1, 6, 0, 2, 3, 5}, {3, 2, 4, 0, 0, 0}, {0, 5, 4, 6, 0, 0}};
    for (int n = 1; n <= 4; ++n)
      for (int s = 1; s <= 6; ++s) m.NODES(n).INCID(s) = lists[n - 1][s - 1];
    model::allocRestr();
    m.NODES(1).FIXED = true;
    for (int d = 1; d <= 3; ++d) m.RESTR(1, d) = 1;
    m.NODES(3).ELSUP = true;
    m.NODES(3).KEL(1) = 7.0f, m.NODES(3).KEL(2) = 0.3f, m.NODES(3).KEL(3) = 1.1f;
    for (int n = 2; n <= 4; ++n) m.NODES(n).CMASS = 1.7f * static_cast<float>(n);
    model::allocEqmap();
    for (int q = 1; q <= 9; ++q) {
      const int n = 2 + (q - 1) / 3, d = 1 + (q - 1) % 3;
      m.EQMAP(q, 1) = n, m.EQMAP(q, 2) = d;
      m.NODES(n).IEQ(d) = q;
    }
    model::allocElems();
    struct E {
      int in, fn;
      float L0, area, c1, c2, c3, lam, nax, et;
    };
    const E es[6] = {{1, 2, 2.3f, 0.51f, 0.7f, -0.3f, 0.61f, 0.97f, 4.1f, 210.0f},
                     {2, 3, 1.7f, 0.25f, 0.11f, 0.93f, -0.37f, 1.03f, -2.9f, 190.0f},
                     {3, 2, 1.7f, 0.43f, -0.11f, -0.93f, 0.37f, 1.03f, 3.3f, 170.0f},
                     {3, 4, 3.1f, 0.37f, 0.29f, 0.41f, 0.87f, 1.01f, 0.7f, 230.0f},
                     {4, 2, 2.9f, 0.19f, -0.83f, 0.13f, -0.57f, 0.99f, 1.9f, 150.0f},
                     {2, 4, 2.9f, 0.61f, 0.83f, -0.13f, 0.57f, 0.99f, -0.4f, 110.0f}};
    for (int e = 1; e <= 6; ++e) {
      const E& x = es[e - 1];
      model::ELEMREC& el = m.ELEMS(e);
      el.IN = x.in, el.FN = x.fn, el.L0 = x.L0, el.AREA = x.area, el.E0FAC = 1.0f + 0.013f * static_cast<float>(e);
      el.CE = 0.5f + 0.1f * static_cast<float>(e), el.CDR = 0.2f * static_cast<float>(e);
      model::STATEREC& st = m.STATES(e);
      st.CHORD(1) = x.c1, st.CHORD(2) = x.c2, st.CHORD(3) = x.c3;
      st.LAMBDA = x.lam, st.NAX = x.nax, st.ET = x.et;
    }
    model::allocStates0();
    for (int e = 1; e <= 6; ++e) {
      m.STATES0(e) = m.STATES(e);
      m.STATES0(e).NAX = 0.5f * m.STATES(e).NAX + 0.1f;
      m.STATES0(e).CHORD(2) = -m.STATES(e).CHORD(2);
    }
    m.LASTEL(1) = 6;
    m.RO(1) = 2.5f;
    m.alfa_d = 0.3f, m.beta_d = 0.07f;
    model::openU01(fileio::Status::NEW);
    const float X0[3] = {0.0f, 0.0f, 0.0f};
    const float V[4][3] = {{0.0f, 0.0f, 0.0f}, {0.3f, -1.1f, 0.7f}, {1.3f, 0.2f, -0.4f}, {-0.6f, 0.9f, 0.5f}};
    for (int n = 1; n <= 4; ++n) model::writeMotion(0, n, X0, V[n - 1]);
  }
};

// Every entry of the nine equations, both triangles: stiffness from STATES
// and STATES0, mass under both distributed models, Rayleigh, and the
// damping entries that take a joining element, at the places `place` gives
// and by equation numbers. Under each mass model; with `keep`, from the
// terms of every set that `a` computes (the mass model stands while they
// hold).
std::vector<std::uint32_t> entries(analysis::Assembly& a, bool keep,
                                   const std::function<EntryPlace(int, int)>& place) {
  model::Model& m = M();
  std::vector<std::uint32_t> out;
  for (int imass : {0, 1, 2}) {
    m.IMASS = imass;
    if (keep) a.computeTerms(analysis::MASS_TERMS | analysis::STIFF_TERMS | analysis::STIFF0_TERMS);
    for (int c = 1; c <= m.NEQ; ++c)
      for (int r = 1; r <= m.NEQ; ++r) {
        const EntryPlace q = place(r, c);
        for (float x : {a.stiff(q), a.stiff0(q), a.mass(q), a.rayl(q), analysis::strAt(m, q),
                        analysis::strDkAt(m, 0, q), analysis::aeroDkAt(m, 0, q), analysis::STIFFIJ(r, c),
                        analysis::STIFF0IJ(r, c), analysis::MASSIJ(r, c), analysis::RAYLCIJ(r, c),
                        analysis::STRCIJ(r, c), analysis::STRDKIJ(0, r, c), analysis::AERODKIJ(0, r, c)})
          out.push_back(bits(x));
      }
    a.freeTerms();
  }
  return out;
}

// The entries evaluated one by one: no pattern and no kept terms.
std::vector<std::uint32_t> evaluated() {
  analysis::Assembly none;
  return entries(none, false, [](int r, int c) { return analysis::entryPlace(M(), r, c); });
}

struct Variant {
  const char* name;
  std::function<void(model::Model&)> change;
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class KeptEntries : public Spatial, public ::testing::WithParamInterface<Variant> {};

TEST_P(KeptEntries, EqualTheEntriesEvaluatedOneByOne) {
  GetParam().change(M());
  const std::vector<std::uint32_t> want = evaluated();
  analysis::Assembly a;
  a.computePattern();
  const analysis::BandPattern& p = *a.pattern();
  // Joining elements as the band factorisation takes them, column after column.
  analysis::ColumnJoins join(p);
  EXPECT_EQ(entries(a, true, [&](int r, int c) { return analysis::entryPlace(M(), r, c, join(r, c)); }), want);
  // Joining elements of the walks of the rows' places, as the dense assembly,
  // the right-hand sides and the dumps take them.
  const auto rowJoin = [&](int r, int c) {
    int e = 0;
    a.forRow(r, &p, [&](int j, const EntryPlace& q) { e = j == c ? q.e : e; });
    return e;
  };
  EXPECT_EQ(entries(a, true, [&](int r, int c) { return analysis::entryPlace(M(), r, c, rowJoin(r, c)); }), want);
  EXPECT_EQ(entries(a, true, [&](int r, int c) { return a.place(r, c); }), want);
  EXPECT_EQ(entries(a, false, [&](int r, int c) { return a.place(r, c); }), want);  // the pattern alone
}

// The entries of the pattern's places, both triangles, from the terms kept
// at the term places of the pattern, as the band factorisation takes them.
TEST_P(KeptEntries, AtTheTermPlacesEqualTheEntriesEvaluatedOneByOne) {
  GetParam().change(M());
  model::Model& m = M();
  analysis::Assembly a;
  a.computePattern();
  const analysis::BandPattern& p = *a.pattern();
  for (int imass : {0, 1, 2}) {
    m.IMASS = imass;
    a.computeTerms(analysis::MASS_TERMS | analysis::STIFF_TERMS | analysis::STIFF0_TERMS);
    const analysis::KeptTerms kept(a.terms());
    for (int I = 1; I <= m.NEQ; ++I)
      for (int k = p.first[I - 1]; k < p.first[I]; ++k) {
        const int J = p.eqs[k];
        for (const auto& [r, c, at] : {std::tuple{I, J, p.rowTerms[k]}, std::tuple{J, I, p.colTerms[k]}}) {
          const EntryPlace q = analysis::entryPlace(m, r, c);
          const auto place = [&] { return q; };
          SCOPED_TRACE(testing::Message() << "IMASS " << imass << ", entry (" << r << ", " << c << ")");
          EXPECT_EQ(bits(analysis::massAt(m, at, place, kept)), bits(analysis::MASSIJ(r, c)));
          EXPECT_EQ(bits(analysis::stiffAt(m, at, place, kept)), bits(analysis::STIFFIJ(r, c)));
          EXPECT_EQ(bits(analysis::stiff0At(m, at, place, kept)), bits(analysis::STIFF0IJ(r, c)));
          EXPECT_EQ(bits(analysis::raylAt(m, at, place, kept)), bits(analysis::RAYLCIJ(r, c)));
        }
      }
    a.freeTerms();
  }
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    States, KeptEntries,
    ::testing::Values(
        Variant{"AsBuilt", [](model::Model&) {}},
        Variant{"BrokenFirstOfTwo", [](model::Model& m) { m.STATES(2).ISEG = -1, m.STATES0(6).ISEG = -1; }},
        Variant{"NodesNotJoined",
                [](model::Model& m) {
                  for (int n : {2, 4})
                    for (int s = 1; s <= m.MAX; ++s)
                      if (m.NODES(n).INCID(s) >= 5) m.NODES(n).INCID(s) = 0;
                }},
        Variant{"Slack", [](model::Model& m) { m.STATES(4).NAX = 0.0f, m.STATES(3).NAX = -0.0f; }},
        Variant{"ZeroLength", [](model::Model& m) { m.ELEMS(5).L0 = 0.0f; }},
        Variant{"CoincidentEnds",
                [](model::Model& m) {
                  for (int d = 1; d <= 3; ++d) m.STATES(6).CHORD(d) = 0.0f;
                  m.STATES(6).LAMBDA = 0.0f;
                }},
        Variant{"NotANumber",
                [](model::Model& m) {
                  m.STATES(2).CHORD(1) = NaN, m.STATES(2).CHORD(2) = -NaN;
                  m.STATES(4).LAMBDA = NaN, m.STATES0(3).NAX = -NaN;
                }},
        Variant{"InfiniteTerms",
                [](model::Model& m) {
                  m.STATES(4).ET = 3.0e38f, m.STATES(5).ET = -3.0e38f;
                  m.ELEMS(4).L0 = m.ELEMS(5).L0 = 1.0e-3f;
                }}),
    [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

using KeptTerms = TwoBar;

// Element terms as in the entries' tests: element 1: 25, 0, 2; element 2:
// 2.57, 2.76, 4.18; element 3: 4.98, 5.64, 8.27 (pairs XX, XY, YY).
TEST_F(KeptTerms, FollowTheStatesFromAssemblyToAssembly) {
  model::Model& m = M();
  analysis::Assembly a;
  a.computePattern();
  const auto stiff = [&](int r, int c) { return a.stiff(a.place(r, c)); };
  const auto stiff0 = [&](int r, int c) { return a.stiff0(a.place(r, c)); };
  const unsigned both = analysis::STIFF_TERMS | analysis::STIFF0_TERMS;
  a.computeTerms(both);
  EXPECT_TRUE(near(stiff(1, 1), 32.55));
  EXPECT_TRUE(near(stiff0(3, 3), 7.55));
  EXPECT_TRUE(near(stiff(3, 3), 0.55));
  a.freeTerms();
  m.STATES(1).ET = 200.0f;  // element 1: (4 + (100 - 4))/2 = 50 in XX
  m.STATES(3).ISEG = -1;    // the joining element from node 3 breaks
  EXPECT_TRUE(near(stiff(1, 1), 57.55 - 4.98));
  a.computeTerms(both);
  EXPECT_TRUE(near(stiff(1, 1), 57.55 - 4.98));
  EXPECT_EQ(bits(stiff(3, 1)), bits(0.0f));
  EXPECT_TRUE(near(stiff(1, 3), -2.57));
  EXPECT_TRUE(near(stiff0(3, 1), -4.98));  // the step-0 states are intact
  a.freeTerms();
}

}  // namespace
