// The geometry reader: nodes, topology in both forms, element groups,
// materials, element geometry, step-0 states, exports and every exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/workfiles.h"
#include "tests/input/geofixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using model::M;

// A plane Geometry File of three nodes; every section can be replaced.
struct File {
  // NN 3, NEL 2, NGL 2, topology code 1 (end nodes per element), MAX 0, initial-moment index 0.
  std::string header = "3 2 2 1 0 0";
  // Nodes 1, 2 and 3 form a 3-4-5 triangle, so each element has length 5.
  std::string nodes = "1 0.0 0.0\n2 3.0 4.0\n3 6.0 0.0\n";
  std::string topology = "1 1 2\n2 2 3\n";
  // Elements 1 to 2, area 2.0, initial axial force 10.0, which gives an initial stress of 10/2 =
  // 5.
  std::string groups = "1 2 2.0 10.0\n";
  // Material type 1 covers elements up to 2 and has density 7.85. Five pairs follow: each a
  // segment's modulus and the stress at that segment's end.
  std::string materials = "1 2 7.85\n50 1 50 2 50 3 50 4 50 5\n";
  // Node 1 is restrained on both directions and node 3 on direction 2. Both END lines close the
  // restraint and support sections, which have no supports, and three unit lines follow.
  std::string text() const {
    return "T\n" + header + "\n1 1 1 1\n3 3 0 1\nEND\nEND\nm\nm2\nkN\nNODES\n" + nodes + "END\n" + topology +
           "END\n" + groups + "END\n" + materials;
  }
};

class Dat : public Geo {
 protected:
  // Reads the file up to the end of the geometry reader; the exit status, or
  // -1 when the reader returns.
  int read(const File& f, bool romanian = false) {
    open(f.text(), romanian);
    return endStatus([this] { readToDat(nmat); });
  }
  bool inRez(const std::string& s) { return rez().find(s) != std::string::npos; }
  bool onConsole(const std::string& s) { return consoleText().find(s) != std::string::npos; }
  // Starts at -1, so a reader that never sets the count shows.
  int nmat = -1;
};

// 3-4-5 geometry: length 5, cosines (0.6, 0.8); stress 5 over modulus 50.
TEST_F(Dat, ElementGeometryAndStepZeroState) {
  // Element 2 runs from (3,4) to (6,0), which gives cosines (0.6, -0.8). E0FAC is 1 + SIG/ET = 1 +
  // 5/50 = 1.1.
  ASSERT_EQ(read(File{}), -1);
  auto& m = M();
  EXPECT_EQ(nmat, 1);
  const auto& e = m.ELEMS(1);
  EXPECT_EQ(e.L0, 5.0f);
  EXPECT_FLOAT_EQ(e.COS0(1), 0.6f);
  EXPECT_FLOAT_EQ(e.COS0(2), 0.8f);
  EXPECT_FLOAT_EQ(e.E0FAC, 1.1f);
  EXPECT_FLOAT_EQ(m.ELEMS(2).COS0(2), -0.8f);
  model::STATEREC s;
  // The step-0 state of element 1: SIG = SIGREF = 10/2 = 5, ET is the first tension modulus 50,
  // and no segment is reached yet (ISEG 0).
  model::readState(0, 1, s);
  EXPECT_FLOAT_EQ(s.CHORD(1), 0.6f);
  EXPECT_EQ(s.LAMBDA, 1.0f);
  EXPECT_EQ(s.NAX, 10.0f);
  EXPECT_EQ(s.ISEG, 0);
  EXPECT_EQ(s.SIGREF, 5.0f);
  EXPECT_EQ(s.ET, 50.0f);
  EXPECT_EQ(s.SIG, 5.0f);
  EXPECT_EQ(s.LAMREF, 1.0f);
  EXPECT_EQ(m.MB, 4);
  EXPECT_TRUE(onConsole("\n  HALF BANDWIDTH = 4\n"));
  // The reader leaves both work units connected after it returns.
  EXPECT_TRUE(fileio::connected(model::U_EL));
  EXPECT_TRUE(fileio::connected(model::U_X));
}

TEST_F(Dat, StrainBreakpoints) {
  File f;
  // Each breakpoint adds (stress step)/modulus to the last one: 1/100 = 0.01, then 0.01 + 1/50 =
  // 0.03, 0.03 + 1/20 = 0.08, 0.08 + 1/10 = 0.18 and 0.18 + 1/10 = 0.28.
  f.materials = "1 2 7.85\n100 1 50 2 20 3 10 4 10 5\n";
  ASSERT_EQ(read(f), -1);
  const float want[5] = {0.01f, 0.03f, 0.08f, 0.18f, 0.28f};
  for (int s = 1; s <= 5; ++s) EXPECT_FLOAT_EQ(M().STRAIN(1, s), want[s - 1]) << s;
}

// A negative initial force takes the first compression modulus.
TEST_F(Dat, CompressionModulus) {
  File f;
  f.groups = "1 2 2.0 -10.0\n";
  // Type 2 reads a compression curve after the tension curve. Stress -10/2 = -5 over the modulus
  // 25 gives E0FAC 1 - 0.2 = 0.8, and the second compression breakpoint is -1/25 - 1/25 = -0.08.
  f.materials = "2 2 7.85\n50 1 50 2 50 3 50 4 50 5\n25 -1 25 -2 25 -3 25 -4 25 -5\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_FLOAT_EQ(M().ELEMS(1).E0FAC, 0.8f);
  EXPECT_FLOAT_EQ(M().STRAIN_(2, 2), -0.08f);
  model::STATEREC s;
  model::readState(0, 2, s);
  EXPECT_EQ(s.ET, 25.0f);
}

TEST_F(Dat, IncidenceListsGiveTheEndNodes) {
  File f;
  f.header = "3 2 2 0 4 0";
  // Topology code 0 with MAX 4: each node record lists MAX element entries. Here the first entry
  // names an element that ends at the node and the second one that starts there.
  f.topology = "1 0 1 0 0\n2 1 2 0 0\n3 2 0 0 0\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_EQ(M().ELEMS(1).IN, 1);
  EXPECT_EQ(M().ELEMS(1).FN, 2);
  EXPECT_EQ(M().ELEMS(2).IN, 2);
  EXPECT_EQ(M().ELEMS(2).FN, 3);
  EXPECT_EQ(M().MB, 4);
}

// One list missing: the count message, no bandwidth, and element 1 without
// ends stops the run in the geometry pass.
TEST_F(Dat, MissingIncidenceList) {
  File f;
  f.header = "3 2 2 0 4 0";
  // Node 3's list is absent: the read count 2 differs from NN 3, MB stays 0, and element 1 is left
  // with ends 0 and 0.
  f.topology = "1 0 1 0 0\n2 1 2 0 0\n";
  EXPECT_GT(read(f), 0);
  EXPECT_TRUE(inRez("\n\n\n NUMBER OF READ NODES   2  DIFFERENT FROM \"NN\"\n\n\n"));
  EXPECT_EQ(M().MB, 0);
  EXPECT_TRUE(onConsole(" * Error in Topology specification:\n\n  Element:   1    Initial Node =   0    Final Node =   0\n"
                        " * Stopped by \"DAT\"\n"));
}

TEST_F(Dat, MultipleDeclaration) {
  File f;
  f.header = "3 3 2 1 0 0";
  // Element 3 comes twice. Both records are echoed and the second one's ends are kept, so FN is 3.
  f.topology = "1 1 2\n2 2 3\n3 1 2\n3 1 3\n";
  f.groups = "1 3 2.0 0.0\n";
  f.materials = "1 3 7.85\n50 1 50 2 50 3 50 4 50 5\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_TRUE(inRez("\n** ERROR: Topology: Multiple Declaration for Element 3.\n"
                    "          The last inputed values are taken as end nodes.\n3:  1  2\n3:  1  3\n"));
  EXPECT_EQ(M().ELEMS(3).FN, 3);
}

// A first declaration with a rejected end leaves -1: no multiple declaration.
TEST_F(Dat, RejectedEndIsNoDeclaration) {
  File f;
  // "2 0 2" is refused, so the later "2 2 3" is taken as the first declaration of element 2.
  f.topology = "1 1 2\n2 0 2\n2 2 3\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_TRUE(inRez("\n** ERROR: Topology: Element 2: End Nodes <=0.\n2:  0  2\n"));
  EXPECT_FALSE(inRez("Multiple"));
  EXPECT_EQ(M().ELEMS(2).IN, 2);
}

TEST_F(Dat, BothEndsRejectedStopInTheGeometryPass) {
  File f;
  // "2 0 4" fails both checks (0 <= 0 and 4 > NN 3), so both lines are written and element 2 stays
  // at -1 and -1.
  f.topology = "1 1 2\n2 0 4\n";
  EXPECT_GT(read(f, true), 0);
  EXPECT_TRUE(inRez("\n** EROARE: Topologie: Elementul 2: Noduri de capat <= 0.\n2:  0  4\n"
                    "\n** EROARE: Topologie: Elementul 2: Noduri de capat > Nr. nodurilor.\n2:  0  4\n"));
  EXPECT_TRUE(onConsole(" * Eroare in specificarea topologiei:\n\n  Element:   2    Nod initial =  -1    Nod final =  -1\n"
                        " * Stopat de \"DAT\"\n"));
}

struct CountCase {
  const char* name;
  const char* groups;
  int nel;
  // The "NUMBER OF READ ELEMENTS" value expected, or 0 for none.
  int reported;  // 0 = no message
};

class ElementCount : public Dat, public ::testing::WithParamInterface<CountCase> {};

// The count covers element numbers, overlaps each time, reversed ranges negative.
TEST_P(ElementCount, CountsTheNumbersCovered) {
  const CountCase& c = GetParam();
  File f;
  f.header = "3 " + std::to_string(c.nel) + " 2 1 0 0";
  f.topology = "";
  // Every element joins nodes 1 and 2, and the material type covers up to element 20, so only the
  // groups change the count.
  for (int e = 1; e <= c.nel; ++e) f.topology += std::to_string(e) + " 1 2\n";
  f.groups = c.groups;
  f.materials = "1 20 1.0\n50 1 50 2 50 3 50 4 50 5\n";
  ASSERT_EQ(read(f), -1);
  if (c.reported == 0) {
    EXPECT_FALSE(inRez("NUMBER OF READ ELEMENTS"));
    return;
  }
  char line[80];
  std::snprintf(line, sizeof line, "\n\n\n NUMBER OF READ ELEMENTS%4d  DIFFERENT FROM \"NEL\"\n\n\n", c.reported);
  EXPECT_TRUE(inRez(line));
  EXPECT_TRUE(onConsole(line));
}

// A group "11 0" counts one element, so 10 + 1 = 11 matches NEL. Overlap gives 10 + 8 = 18.
// Reversed gives 12 + (3 - 8 + 1) = 8.
INSTANTIATE_TEST_SUITE_P(Groups, ElementCount,
                         ::testing::Values(CountCase{"Exact", "1 10 1.0 0.0\n11 0 1.0 0.0\n", 11, 0},
                                           CountCase{"Overlap", "1 10 1.0 0.0\n5 12 1.0 0.0\n", 12, 18},
                                           CountCase{"Reversed", "1 12 1.0 0.0\n8 3 1.0 0.0\n", 12, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Type 2 whose compression curve does not read is not counted; what it read
// stays in the tables. No element is of type 2, so its empty compression
// curve is never used.
TEST_F(Dat, IncompleteMaterialType) {
  File f;
  // Type 2 reads its tension curve, but "NONE" is no compression curve.
  f.materials = "1 2 7.85\n50 1 50 2 50 3 50 4 50 5\n2 2 2.5\n60 1 60 2 60 3 60 4 60 5\nNONE\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_EQ(nmat, 1);
  EXPECT_EQ(M().LASTEL(2), 2);
  EXPECT_EQ(M().Y0(2, 1), 60.0f);
  EXPECT_EQ(M().RO(2), 2.5f);
}

// An element that no group covers has neither area nor force: no initial
// stress, and the state carries no infinity.
TEST_F(Dat, UncoveredElementHasNoInitialStress) {
  File f;
  // Last element 0 makes the group cover element 1 alone, so element 2 has no group.
  f.groups = "1 0 2.0 10.0\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_EQ(M().ELEMS(2).E0FAC, 1.0f);
  model::STATEREC s;
  model::readState(0, 2, s);
  EXPECT_EQ(s.SIGREF, 0.0f);
  EXPECT_EQ(s.SIG, 0.0f);
  EXPECT_EQ(s.NAX, 0.0f);
  // The modulus still comes from the tension curve, as the force is 0.
  EXPECT_EQ(s.ET, 50.0f);
}

struct RefusedCase {
  const char* name;
  // A member pointer into File, so that each case replaces one section.
  std::string File::*section;
  const char* text;
  bool romanian;
  const char* message;
};

class Refused : public Dat, public ::testing::WithParamInterface<RefusedCase> {};

// Data that would give the analysis infinite strains or moduli: reported in
// both outputs, then the run ends before any step.
TEST_P(Refused, IsReportedAndEndsTheRun) {
  const RefusedCase& c = GetParam();
  File f;
  f.*c.section = c.text;
  EXPECT_GT(read(f, c.romanian), 0);
  EXPECT_TRUE(inRez(std::string("\n") + c.message + "\n")) << rez();
  EXPECT_TRUE(onConsole(std::string("\n") + c.message + "\n")) << consoleText();
  // The run ends with this line on the console after the report.
  EXPECT_EQ(console.back(), " * Geometry File: STOP");
}

// "CompressionCurveMissing" differs from "IncompleteMaterialType" in that type 1 now ends at
// element 1, so element 2 uses type 2's empty compression curve. "ForceWithoutArea" gives element
// 2 a force of 5 on area 0.
INSTANTIATE_TEST_SUITE_P(
    Elements, Refused,
    ::testing::Values(
        RefusedCase{"TensionCurvePadded", &File::materials, "1 2 7.85\n50 1 50 2 0 0 0 0 0 0\n", false,
                    "** ERROR: Material type 1: tension modulus of segment 3 is 0."},
        RefusedCase{"CompressionModulusZero", &File::materials,
                    "2 2 7.85\n50 1 50 2 50 3 50 4 50 5\n25 -1 25 -2 25 -3 0 -4 25 -5\n", true,
                    "** EROARE: Materialul de tip 2: modulul de compresiune al segmentului 4 este 0."},
        RefusedCase{"CompressionCurveMissing", &File::materials,
                    "1 1 7.85\n50 1 50 2 50 3 50 4 50 5\n2 2 2.5\n60 1 60 2 60 3 60 4 60 5\nNONE\n", false,
                    "** ERROR: Material type 2: compression modulus of segment 1 is 0."},
        RefusedCase{"CompressedCable", &File::groups, "1 2 2.0 -10.0\n", false,
                    "** ERROR: Element 1: a cable (type 1) cannot take a compressive initial force."},
        RefusedCase{"ForceWithoutArea", &File::groups, "1 0 2.0 10.0\n2 0 0.0 5.0\n", true,
                    "** EROARE: Elementul 2: forta axiala initiala fara arie."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dat, TwoCompleteTypes) {
  File f;
  // Type 1 takes element 1 with a tension curve only, and type 2 takes element 2 with both curves,
  // so both count.
  f.materials = "1 1 7.85\n50 1 50 2 50 3 50 4 50 5\n2 2 2.5\n60 1 60 2 60 3 60 4 60 5\n"
                "60 -1 60 -2 60 -3 60 -4 60 -5\n";
  ASSERT_EQ(read(f), -1);
  EXPECT_EQ(nmat, 2);
}

TEST_F(Dat, TypeNumberOutOfRange) {
  File f;
  f.materials = "7 2 7.85\n50 1 50 2 50 3 50 4 50 5\n";
  EXPECT_GT(read(f), 0);
  // The type number is reported on the console only; the Output File never mentions it.
  EXPECT_TRUE(onConsole(" * Error: ITM=           7  must be less than 5!")) << consoleText();
  EXPECT_FALSE(inRez("ITM"));
}

// No material type: the message, the echo, then the stop "DAT".
TEST_F(Dat, NoMaterial) {
  File f;
  f.materials = "";
  EXPECT_GT(read(f), 0);
  const std::string msg = "\n * Error: Number of read materials =  0 - INVALID!\n";
  EXPECT_TRUE(inRez(msg));
  EXPECT_TRUE(onConsole(msg));
  // The curve heading is still echoed before the stop.
  EXPECT_TRUE(inRez("\nCharacteristic Curve:\n"));
  EXPECT_EQ(console.back(), "\"DAT\"");
}

TEST_F(Dat, ElementBeyondEveryType) {
  File f;
  // Type 1 ends at element 1, so element 2 has no type; the console message is in Romanian even in
  // an English run.
  f.materials = "1 1 7.85\n50 1 50 2 50 3 50 4 50 5\n";
  EXPECT_GT(read(f), 0);
  EXPECT_TRUE(onConsole(" * Element:           2  - Tip nedefinit")) << consoleText();
}

TEST_F(Dat, ZeroLengthEndsTheRun) {
  File f;
  // Nodes 2 and 3 coincide, so element 2 has length 0.
  f.nodes = "1 0.0 0.0\n2 3.0 4.0\n3 3.0 4.0\n";
  EXPECT_GT(read(f), 0);
  EXPECT_TRUE(inRez(" " + std::string(7, ' ') + "ELEMENT    2 HAS ZERO LENGTH\n"));
  EXPECT_TRUE(inRez("\n * Element 2 has zero length: the analysis cannot run.\n"));
  EXPECT_TRUE(onConsole(" * Element 2 has zero length: the analysis cannot run."));
}

TEST_F(Dat, NodeCountEndsTheRun) {
  File f;
  f.nodes = "1 0.0 0.0\n2 3.0 4.0\n";
  EXPECT_GT(read(f), 0);
  const std::string msg = "\n\n\n NUMBER OF READ NODES   2  DIFFERENT FROM \"NN\"\n\n\n";
  EXPECT_TRUE(inRez(msg));
  EXPECT_TRUE(onConsole(msg));
}

struct RangeCase {
  const char* name;
  File file;
  const char* message;
};

class DatRange : public Dat, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DatRange, IsReportedAndEndsTheRun) {
  EXPECT_GT(read(GetParam().file), 0);
  // Each message names the record, the value and its range.
  EXPECT_TRUE(inRez(GetParam().message)) << rez();
  EXPECT_TRUE(onConsole(GetParam().message));
}

// The default File with one section and, optionally, the header replaced.
File with(std::string File::*section, const char* text, const char* header = nullptr) {
  File f;
  f.*section = text;
  if (header) f.header = header;
  return f;
}

// The list cases use topology code 0 with MAX 2, so each node record holds two entries. In
// "GroupElement", the range 1 to 3 exceeds NEL 2.
INSTANTIATE_TEST_SUITE_P(
    Records, DatRange,
    ::testing::Values(
        RangeCase{"Node", with(&File::nodes, "1 0 0\n2 3 4\n9 6 0\n"), "** ERROR: Coordinates, record 3: Node 9 out of range 1 to 3."},
        RangeCase{"ListNode", with(&File::topology, "1 0 1\n4 1 2\n3 2 0\n", "3 2 2 0 2 0"),
                  "** ERROR: Topology, record 2: Node 4 out of range 1 to 3."},
        RangeCase{"ListElement", with(&File::topology, "1 0 1\n2 1 7\n3 2 0\n", "3 2 2 0 2 0"),
                  "** ERROR: Topology, record 2: Element 7 out of range 1 to 2."},
        RangeCase{"EndsElement", with(&File::topology, "1 1 2\n0 2 3\n"), "** ERROR: Topology, record 2: Element 0 out of range 1 to 2."},
        RangeCase{"GroupElement", with(&File::groups, "1 3 2.0 1.0\n"), "** ERROR: Element Groups, record 1: Element 3 out of range 1 to 2."}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads four bytes at `at` as little-endian, with the first byte least significant; callers keep
// `at + 4` within `b`.
std::uint32_t u32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
// Takes the same four bytes as the bit pattern of a float.
float f32(const std::string& b, std::size_t at) {
  const std::uint32_t u = u32(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Byte layouts of the step-0 states and the two exports of the row of nodes.
TEST_F(Geo, WorkFileLayouts) {
  openFixture("row_elem.dat");
  readAll();
  fileio::closeAll();
  const std::string el = slurp("el.unf");
  // Two records of 36 bytes, one per element, so NGL is 2 here.
  ASSERT_EQ(el.size(), 2u * 36u);  // NGL + 7 four-byte values per element
  const float rec2[9] = {1.0f, 0.0f, 1.0f, -4.0f, 0.0f, -20000.0f, 2.0e8f, -20000.0f, 1.0f};
  for (int k = 0; k < 9; ++k) {
    // Word 4 is ISEG, an integer, so it is compared by its bits and not as a float.
    if (k == 4)
      EXPECT_EQ(u32(el, 36 + 16), 0u) << "ISEG";
    else
      EXPECT_FLOAT_EQ(f32(el, 36 + 4 * static_cast<std::size_t>(k)), rec2[k]) << k;
  }
  // Byte 24 is word 6 of element 1's record, the same slot that holds 2.0e8 for element 2.
  EXPECT_FLOAT_EQ(f32(el, 24), 100.0f) << "ET of element 1";

  const std::string nei = slurp("nei.unf");
  // Three records, each framed by its byte count 8 before and after, around two four-byte
  // integers.
  const std::uint32_t neiWords[] = {8, 0, 1, 8, 8, 1, 2, 8, 8, 2, 0, 8};
  ASSERT_EQ(nei.size(), sizeof neiWords);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(u32(nei, 4 * i), neiWords[i]) << i;

  const std::string elem0 = slurp("elem0.unf");
  ASSERT_EQ(elem0.size(), 2u * 32u);
  // Element 2's record begins at byte 32: the count 24, then two integers and four floats, then
  // the count again (4 + 24 + 4 = 32).
  EXPECT_EQ(u32(elem0, 32), 24u);
  EXPECT_EQ(u32(elem0, 36), 2u);
  EXPECT_EQ(u32(elem0, 40), 3u);
  EXPECT_FLOAT_EQ(f32(elem0, 44), 0.0002f);
  EXPECT_FLOAT_EQ(f32(elem0, 48), 2.5f);
  EXPECT_FLOAT_EQ(f32(elem0, 52), -4.0f);
  EXPECT_FLOAT_EQ(f32(elem0, 56), 0.9999f);
  EXPECT_EQ(u32(elem0, 60), 24u);
}

}  // namespace
