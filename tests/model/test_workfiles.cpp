/*
 * Checks the model's work files byte by byte, once with NGL 2 and once with NGL 3. Each test runs
 * in its own temporary folder, made current, with a reset model of 10 nodes and 4 elements. A test
 * opens the units it needs as NEW, writes records through the model's calls and reads them back,
 * then closes every unit and decodes the raw file with little-endian helpers. Record numbering,
 * the direct-access layouts of the node and element files, whole-step transfers, reads past the
 * last record and the framed sequential exports are covered.
 */
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/workfiles.h"

namespace {

namespace fs = std::filesystem;
using model::M;
using model::REAL;

// Reads the file whole as raw bytes; a file that cannot be opened gives an empty vector, which the
// size assertions that follow then reject.
std::vector<unsigned char> bytesOf(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assembles four bytes least significant first, so the bytes 01 00 00 00 give 1; at() throws if
// off + 3 lies past the end, so a file that is too short fails the test instead of being read
// beyond its end.
std::uint32_t u32At(const std::vector<unsigned char>& b, std::size_t off) {
  return static_cast<std::uint32_t>(b.at(off)) | static_cast<std::uint32_t>(b.at(off + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(off + 2)) << 16 |
         static_cast<std::uint32_t>(b.at(off + 3)) << 24;
}
// Reinterprets the stored bits as a float, so values compare exactly with what was written, with
// no rounding.
float f32At(const std::vector<unsigned char>& b, std::size_t off) {
  return std::bit_cast<float>(u32At(b, off));
}
// The conversion keeps the bit pattern, so a stored FF FF FF FF comes back as -1, as the ISEG
// check needs.
int i32At(const std::vector<unsigned char>& b, std::size_t off) {
  return static_cast<int>(u32At(b, off));
}

// Each test in a fresh folder, made current, with a fresh model.
class WorkFiles : public ::testing::TestWithParam<int> {
 protected:
  // The process id plus a per-process counter gives each test its own folder. remove_all clears
  // anything left from an earlier run. The folder is made current because the units open bare
  // names such as "u01.unf".
  void SetUp() override {
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("velkor_work_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    model::resetModel();
    M().NN = 10;
    M().NEL = 4;
    M().NGL = GetParam();
  }
  // Every unit is closed before the folder is removed, and the starting directory is restored
  // before the removal, so the process never stays inside a deleted folder.
  void TearDown() override {
    fileio::closeAll();
    model::resetModel();
    fs::current_path(start_);
    fs::remove_all(dir_);
  }
  int ngl() const { return GetParam(); }
  fs::path start_, dir_;
  // Incremented by each SetUp, so parameterised runs in one process never share a folder.
  static inline int counter_ = 0;
};

TEST_P(WorkFiles, RecordNumbers) {
  // The examples fit step times NN plus node: 3*10 + 5 = 35. Step 0 of node 1 is record 1.
  EXPECT_EQ(model::nodeRec(3, 5), 35);
  EXPECT_EQ(model::nodeRec(0, 1), 1);
  EXPECT_EQ(model::elemRec(0, 1), 1);
  // Element records are numbered by NEL instead: 2*4 + 3 = 11.
  EXPECT_EQ(model::elemRec(2, 3), 11);
  // A record number beyond 32 bits ends the run rather than wrap.
  M().NN = 100000;
  // With NN 100000, 21474*100000 + 83647 = 2147483647, exactly INT_MAX, so it is still accepted;
  // step 21475 already exceeds it.
  EXPECT_EQ(model::nodeRec(21474, 83647), INT_MAX);
  std::vector<std::string> out;
  // Captures the messages so that the two failing calls below can be counted, two console lines in
  // all, without reaching real output.
  platform::hooks().consoleOut = [&](const std::string& l) { out.push_back(l); };
  EXPECT_THROW(model::nodeRec(21475, 1), fileio::ProgramEnd);
  EXPECT_THROW(model::elemRec(1, INT_MAX), fileio::ProgramEnd);
  platform::resetHooks();
  EXPECT_EQ(out.size(), 2u);
}

// The node files: record length, byte layout, read back whole.
TEST_P(WorkFiles, NodeRecordLayouts) {
  const REAL a[3] = {1.5f, -2.0f, 3.25f}, b[3] = {4.0f, 5.5f, -6.0f};
  model::openU01(fileio::Status::NEW);
  model::openU2(fileio::Status::NEW);
  model::openU3(fileio::Status::NEW);
  model::openP(fileio::Status::NEW);
  model::openX(fileio::Status::NEW);
  // Only record 2 is written, so each file is two records long and record 1 is an unwritten gap.
  model::writeMotion(0, 2, a, b);  // record 2
  model::writeAcc(0, 2, a);
  model::writeRate(0, 2, b);
  model::writeLoad(2, a, b);
  model::writeCoord(2, b);
  REAL x[3] = {}, v[3] = {};
  model::readMotion(0, 2, x, v);
  for (int k = 0; k < ngl(); ++k) EXPECT_EQ(x[k] + v[k], a[k] + b[k]);
  model::readMotion(0, 1, x, v);  // never written: zeros
  EXPECT_EQ(x[0] + v[ngl() - 1], 0.0f);
  model::readLoad(2, x, v);
  EXPECT_EQ(v[ngl() - 1], b[ngl() - 1]);
  model::readRate(0, 2, x);
  EXPECT_EQ(x[0], b[0]);
  fileio::closeAll();

  // Four bytes per float. u01 and p hold two vectors per record, while u2, u3 and x hold one.
  const std::size_t vec = 4u * static_cast<std::size_t>(ngl());  // 8 or 12 bytes
  struct {
    const char* name;
    std::size_t recl;
    const REAL* first;
    const REAL* second;
  } files[] = {{"u01.unf", 2 * vec, a, b}, {"u2.unf", vec, a, nullptr}, {"u3.unf", vec, b, nullptr},
               {"p.unf", 2 * vec, a, b},   {"x.unf", vec, b, nullptr}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::vector<unsigned char> bytes = bytesOf(f.name);
    // The file ends right after record 2. Record 1, at offset 0, must be all zero bytes, and
    // record 2 starts at offset recl with its second vector vec bytes later.
    ASSERT_EQ(bytes.size(), 2 * f.recl);
    for (std::size_t i = 0; i < f.recl; ++i) EXPECT_EQ(bytes[i], 0);
    for (int k = 0; k < ngl(); ++k) {
      EXPECT_EQ(f32At(bytes, f.recl + 4u * k), f.first[k]);
      if (f.second) {
        EXPECT_EQ(f32At(bytes, f.recl + vec + 4u * k), f.second[k]);
      }
    }
  }
}

TEST_P(WorkFiles, ElementStateLayout) {
  model::openEl(fileio::Status::NEW);
  model::STATEREC s;
  // CHORD is given NGL entries before writing, because the record length depends on NGL.
  s.CHORD.allocate(ngl());
  for (int k = 1; k <= ngl(); ++k) s.CHORD(k) = 0.1f * k;
  s.LAMBDA = 1.01f, s.NAX = -20.0f, s.ISEG = -1, s.SIGREF = 30.0f, s.ET = 2.1e5f, s.SIG = 31.0f,
  s.LAMREF = 1.002f;
  // Record 6 = step 1 times NEL 4, plus element 2. It is the only record written, so records 1 to
  // 5 are gaps.
  model::writeState(1, 2, s);  // step 1 of element 2: record 6
  model::STATEREC r;
  model::readState(1, 2, r);
  ASSERT_EQ(r.CHORD.size(), ngl());
  EXPECT_EQ(r.CHORD(ngl()), s.CHORD(ngl()));
  EXPECT_EQ(r.ISEG, -1);
  EXPECT_EQ(r.LAMREF, s.LAMREF);
  fileio::closeAll();

  // NGL floats of CHORD, then seven four-byte fields: LAMBDA, NAX, the integer ISEG, SIGREF, ET,
  // SIG and LAMREF.
  const std::size_t recl = 4u * static_cast<std::size_t>(ngl()) + 28;  // 36 or 40 bytes
  std::vector<unsigned char> bytes = bytesOf("el.unf");
  ASSERT_EQ(bytes.size(), 6 * recl);
  // Record 6 starts at 5*recl, and its fixed fields start right after the CHORD floats.
  const std::size_t at = 5 * recl, f = at + 4u * static_cast<std::size_t>(ngl());
  for (int k = 1; k <= ngl(); ++k) EXPECT_EQ(f32At(bytes, at + 4u * (k - 1)), s.CHORD(k));
  EXPECT_EQ(f32At(bytes, f), s.LAMBDA);
  EXPECT_EQ(f32At(bytes, f + 4), s.NAX);
  EXPECT_EQ(i32At(bytes, f + 8), -1);
  EXPECT_EQ(f32At(bytes, f + 12), s.SIGREF);
  EXPECT_EQ(f32At(bytes, f + 16), s.ET);
  EXPECT_EQ(f32At(bytes, f + 20), s.SIG);
  EXPECT_EQ(f32At(bytes, f + 24), s.LAMREF);
}

// A whole step moves the records of the step, node after node or element
// after element, and no other record.
TEST_P(WorkFiles, WholeStepsAreTheRecordsOfTheStep) {
  const int nn = M().NN, nel = M().NEL, n = ngl();
  model::openU01(fileio::Status::NEW);
  model::openEl(fileio::Status::NEW);
  model::NodeStep motion;
  motion.per = 2 * n;
  // Node by node, 2*n values each: the first value of node k is 0.25*((k-1)*2n + 1). For n = 2 and
  // node 3 this is 2.25, and its last value is 2.25 + 0.25*3 = 3.0.
  for (int k = 0; k < nn * 2 * n; ++k) motion.values.push_back(0.25f * static_cast<REAL>(k + 1));
  // Step 1 fills records 11 to 20 and nothing else, so the file ends at record 20.
  model::writeMotionStep(1, motion);
  REAL x[3], v[3];
  for (int node = 1; node <= nn; ++node) {
    model::readMotion(1, node, x, v);
    const REAL first = 0.25f * static_cast<REAL>((node - 1) * 2 * n + 1);
    EXPECT_EQ(x[0], first) << node;
    EXPECT_EQ(v[n - 1], first + 0.25f * static_cast<REAL>(2 * n - 1)) << node;
  }
  // Step 2 of node 1 is record 21, past the end. With ERREXIT the read returns false instead of
  // ending the run.
  EXPECT_FALSE(model::readMotion(2, 1, x, v, fileio::ERREXIT));  // nothing beyond step 1
  model::readMotionStep(1, motion);
  // The step read refills motion from records 11 to 20; the last value of the last node is
  // 0.25*nn*2n.
  EXPECT_EQ(motion.node(nn)[2 * n - 1], 0.25f * static_cast<REAL>(nn * 2 * n));

  model::Vec1<model::STATEREC> states(nel);
  for (int e = 1; e <= nel; ++e) {
    // Each element's CHORD is filled with 0.5*e, and ISEG equals e, so the elements can be told
    // apart once read back.
    states(e).CHORD.allocate(n, 0.5f * e);
    states(e).ISEG = e, states(e).SIG = -1.0f * e, states(e).LAMREF = 1.0f + 0.125f * e;
  }
  // Records 10 and 11 are written, so the file ends at 11 and records 1 to 9 are gaps.
  model::writeStates(2, states, 2, 3);  // elements 2 and 3 of step 2 only
  model::STATEREC r;
  // Record 9 lies inside the file but was never written, so it reads as zeros and ISEG is 0.
  model::readState(2, 1, r);  // below the run: never written
  EXPECT_EQ(r.ISEG, 0);
  model::readState(2, 3, r);
  EXPECT_EQ(r.ISEG, 3);
  // Element 3: CHORD 0.5*3 = 1.5, LAMREF 1 + 0.125*3 = 1.375.
  EXPECT_EQ(r.CHORD(n), 1.5f);
  EXPECT_EQ(r.LAMREF, 1.375f);
  EXPECT_FALSE(model::readState(2, 4, r, fileio::ERREXIT));  // beyond the run: not in the file
  // Writing record 12 extends the file, so the whole step can be read. Element 1 stays zero, which
  // is why the loop below starts at 2.
  model::writeState(2, 4, states(4));
  model::Vec1<model::STATEREC> back(nel);
  model::readStates(2, back);
  for (int e = 2; e <= nel; ++e) {
    EXPECT_EQ(back(e).SIG, states(e).SIG) << e;
    EXPECT_EQ(back(e).CHORD.size(), n) << e;
  }
}

TEST_P(WorkFiles, ReadingBeyondTheLastRecordEndsTheRun) {
  const REAL a[3] = {};
  model::openU2(fileio::Status::NEW);
  // Records 1 to 10 hold step 0, so step 1 of node 1, record 11, is past the end.
  for (int n = 1; n <= M().NN; ++n) model::writeAcc(0, n, a);
  REAL x[3];
  std::vector<std::string> out;
  platform::hooks().consoleOut = [&](const std::string& l) { out.push_back(l); };
  // Without ERREXIT the read prints a message and throws ProgramEnd.
  EXPECT_THROW(model::readAcc(1, 1, x), fileio::ProgramEnd);
  platform::resetHooks();
  EXPECT_FALSE(out.empty());
}

TEST_P(WorkFiles, ReadingBeyondTheLastRecordWithAnErrorExitReturnsFalse) {
  const REAL a[3] = {1.0f, 2.0f, 3.0f};
  model::openU2(fileio::Status::NEW);
  for (int n = 1; n <= M().NN; ++n) model::writeAcc(0, n, a);
  REAL x[3] = {7.0f, 7.0f, 7.0f};
  EXPECT_FALSE(model::readAcc(1, 1, x, fileio::ERREXIT));
  // A failed read leaves its output unchanged.
  EXPECT_EQ(x[0], 7.0f);  // outputs left as they were
  EXPECT_TRUE(model::readAcc(0, 1, x, fileio::ERREXIT));
  EXPECT_EQ(x[0], 1.0f);
  model::STATEREC st;
  st.NAX = 5.0f;
  model::openEl(fileio::Status::NEW);
  // The element file is newly created and empty, so record 1 is already past its end.
  EXPECT_FALSE(model::readState(0, 1, st, fileio::ERREXIT));
  EXPECT_EQ(st.NAX, 5.0f);
}

// Each export record framed by its byte count before and after.
void expectFramed(const char* name, std::size_t records, std::size_t bytes) {
  SCOPED_TRACE(name);
  std::vector<unsigned char> b = bytesOf(name);
  // Each record takes 8 bytes more than its data: for nei.unf, two records of 16 bytes make 48
  // bytes.
  ASSERT_EQ(b.size(), records * (bytes + 8));
  for (std::size_t r = 0; r < records; ++r) {
    EXPECT_EQ(u32At(b, r * (bytes + 8)), bytes);
    EXPECT_EQ(u32At(b, r * (bytes + 8) + 4 + bytes), bytes);
  }
}

TEST_P(WorkFiles, SequentialExports) {
  M().NN = 2;
  M().NEL = 2;
  // MAX 4 gives each node 4 INCID entries, the 16 bytes per nei record checked below.
  M().MAX = 4;
  model::allocNodes();
  model::allocElems();
  M().NODES(1).INCID(2) = 1;
  M().NODES(2).INCID(1) = 1;
  M().NODES(2).INCID(4) = 2;
  M().NODES(2).CMASS = 7.5f;
  model::ELEMREC& e = M().ELEMS(2);
  e.IN = 2, e.FN = 3, e.AREA = 0.5f, e.L0 = 4.0f, e.N0 = 100.0f, e.E0FAC = 1.25f;
  // The older file is longer than the export, so the exact size check on cm.unf passes only if
  // writing it cuts the file.
  std::ofstream("cm.unf") << "an older and longer file that is cut";
  model::writeNei();
  model::writeElem0();
  model::writeCm();
  // The sequential unit is left closed after the exports.
  EXPECT_FALSE(fileio::connected(model::U_SEQ));

  expectFramed("nei.unf", 2, 16);
  std::vector<unsigned char> nei = bytesOf("nei.unf");
  // Record 1's data starts at byte 4; INCID(2) is its second integer. Record 2 starts at 24, so
  // its data starts at 28.
  EXPECT_EQ(i32At(nei, 4 + 4), 1);             // node 1, INCID(2)
  EXPECT_EQ(i32At(nei, 28 + 4 * 0), 1);        // node 2, INCID(1)
  EXPECT_EQ(i32At(nei, 28 + 4 * 3), 2);        // node 2, INCID(4)
  expectFramed("elem0.unf", 2, 24);
  std::vector<unsigned char> el = bytesOf("elem0.unf");
  // Each elem0 record takes 24 + 8 = 32 bytes, so the second record's data starts at 36: IN and FN
  // as integers, then AREA, L0, N0 and E0FAC as floats.
  const std::size_t at = 32 + 4;  // second record's data
  EXPECT_EQ(i32At(el, at), 2);
  EXPECT_EQ(i32At(el, at + 4), 3);
  EXPECT_EQ(f32At(el, at + 8), 0.5f);
  EXPECT_EQ(f32At(el, at + 12), 4.0f);
  EXPECT_EQ(f32At(el, at + 16), 100.0f);
  EXPECT_EQ(f32At(el, at + 20), 1.25f);
  expectFramed("cm.unf", 2, 4);
  // Each cm record takes 4 + 8 = 12 bytes, so node 2's CMASS is at 12 + 4.
  EXPECT_EQ(f32At(bytesOf("cm.unf"), 12 + 4), 7.5f);
}

// Names the runs NGL2 and NGL3.
INSTANTIATE_TEST_SUITE_P(Model, WorkFiles, ::testing::Values(2, 3),
                         [](const auto& info) { return "NGL" + std::to_string(info.param); });

}  // namespace
