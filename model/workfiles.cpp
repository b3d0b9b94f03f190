// Work-file records: every value 4 bytes little-endian, packed in the order
// of the record layout, whole records only.
#include "model/workfiles.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace model {

namespace {

// The record layouts hold at most 3 values per vector; ngl() rejects any other NGL, so the
// fixed-size buffers below cannot be overrun.
constexpr int kMaxNGL = 3;
// With NGL 3 an "el.unf" record is 4*3 + 28 = 40 bytes, more than the 2*4*3 = 24 bytes of a
// two-vector record, so one buffer of this size fits every single record.
constexpr std::size_t kMaxRecord = 4 * kMaxNGL + 28;  // "el.unf", the longest record

// step*count + index; a step so far on that its number no longer fits in 32
// bits ends the run instead of wrapping onto the records of other steps.
int recordNumber(int unit, int step, int count, int index) {
  // The product is formed in 64 bits so it cannot overflow before the check. For example, step
  // 100000 with NN 30000 gives 3,000,000,000, which is above INT_MAX, so the run ends here.
  const long long r = static_cast<long long>(step) * count + index;
  if (r > INT_MAX)
    fileio::fail("the record of step " + std::to_string(step) + " lies beyond the largest record number", unit);
  return static_cast<int>(r);
}
// The unit is passed only so that a failure names the file it concerns.
int nodeRecOf(int unit, int step, int node) { return recordNumber(unit, step, M().NN, node); }

// The files hold 4-byte little-endian values: on such a host the values in
// memory are the bytes of the records.
constexpr bool kFileOrder = std::endian::native == std::endian::little;

// Packs and unpacks 4-byte little-endian values at a moving position.
class Packer {
 public:
  // Packer never checks bounds: each caller sizes the buffer for exactly the values it packs.
  explicit Packer(unsigned char* p) : p_(p) {}
  void putInt(std::int32_t v) {
    // On a little-endian host the in-memory bytes already have file order, so they are copied as
    // they are.
    if constexpr (kFileOrder) {
      std::memcpy(p_, &v, 4);
      p_ += 4;
    } else {
      auto u = static_cast<std::uint32_t>(v);
      // The lowest byte goes first, so 0x01020304 is written as 04 03 02 01.
      for (int i = 0; i < 4; ++i) *p_++ = static_cast<unsigned char>(u >> (8 * i));
    }
  }
  // std::bit_cast to int32_t compiles only where REAL is 4 bytes wide; the bits are stored
  // unchanged, with no numeric conversion.
  void put(REAL v) { putInt(std::bit_cast<std::int32_t>(v)); }
  void put(const REAL* v, int n) {
    for (int k = 0; k < n; ++k) put(v[k]);
  }
  std::int32_t getInt() {
    std::int32_t v = 0;
    if constexpr (kFileOrder) {
      std::memcpy(&v, p_, 4);
      p_ += 4;
    } else {
      std::uint32_t u = 0;
      // This rebuilds the value from the lowest byte upward, the reverse of putInt.
      for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(*p_++) << (8 * i);
      v = static_cast<std::int32_t>(u);
    }
    return v;
  }
  REAL get() { return std::bit_cast<REAL>(getInt()); }
  void get(REAL* v, int n) {
    for (int k = 0; k < n; ++k) v[k] = get();
  }

 private:
  unsigned char* p_;
};

// NGL as the record layouts need it; anything else is a broken invariant
// that must not overrun the record buffers.
int ngl(int unit) {
  int n = M().NGL;
  // This is checked on every record access, not once at opening, so a change of NGL is caught
  // before any buffer is filled.
  if (n < 1 || n > kMaxNGL) fileio::fail("work-file record for NGL outside 1 to 3", unit);
  return n;
}

// For example, NGL 3 gives 12 bytes per vector.
std::size_t vecBytes(int unit) { return 4u * static_cast<std::size_t>(ngl(unit)); }

void openDirect(int unit, const char* name, fileio::Status st, std::size_t recl) {
  fileio::open(unit, name, st, fileio::Access::DIRECT, fileio::Form::UNFORMATTED,
               static_cast<int>(recl));
}

// Records of one vector (u2, u3, x) or two vectors (u01, p).
void writeVecs(int unit, int rec, const REAL* a, const REAL* b) {
  unsigned char buf[kMaxRecord];
  Packer p(buf);
  const int n = ngl(unit);
  p.put(a, n);
  if (b) p.put(b, n);
  // The length written matches the record length its file was opened with: two vectors for u01 and
  // p, one for u2, u3 and x.
  fileio::dwrite(unit, rec, buf, (b ? 2 : 1) * vecBytes(unit));
}

bool readVecs(int unit, int rec, REAL* a, REAL* b, int exits = fileio::NOEXIT) {
  unsigned char buf[kMaxRecord];
  const int n = ngl(unit);
  // The outputs are unpacked only after a successful read, so a failed ERREXIT read leaves them
  // untouched.
  if (fileio::dread(unit, rec, buf, (b ? 2 : 1) * vecBytes(unit), exits) != fileio::IoStat::OK) return false;
  Packer p(buf);
  p.get(a, n);
  if (b) p.get(b, n);
  return true;
}

// Values of 4 bytes between memory and the records of a file: straight on a
// little-endian host, elsewhere packed one by one.

void readValues(int unit, int rec, int count, int per, REAL* v) {
  const auto n = static_cast<std::size_t>(count) * static_cast<std::size_t>(per);
  if constexpr (kFileOrder) {
    // On a little-endian host the count records of 4*per bytes each arrive straight in the REAL
    // array, because the records of a step are consecutive.
    fileio::dreadRecords(unit, rec, count, v, 4u * static_cast<std::size_t>(per));
  } else {
    // On any other host the records pass through a byte buffer and are unpacked value by value.
    std::vector<unsigned char> buf(4 * n);
    fileio::dreadRecords(unit, rec, count, buf.data(), 4u * static_cast<std::size_t>(per));
    Packer(buf.data()).get(v, static_cast<int>(n));
  }
}

void writeValues(int unit, int rec, int count, int per, const REAL* v) {
  const auto n = static_cast<std::size_t>(count) * static_cast<std::size_t>(per);
  if constexpr (kFileOrder) {
    fileio::dwriteRecords(unit, rec, count, v, 4u * static_cast<std::size_t>(per));
  } else {
    std::vector<unsigned char> buf(4 * n);
    Packer(buf.data()).put(v, static_cast<int>(n));
    fileio::dwriteRecords(unit, rec, count, buf.data(), 4u * static_cast<std::size_t>(per));
  }
}

// The first record of a node file's step; the last must have a number too.
int firstNodeRec(int unit, int step) {
  // The last record number is checked first, so a step too far on fails before any transfer. For
  // example, step 2 with NN 5 covers records 11 to 15.
  nodeRecOf(unit, step, M().NN);
  return nodeRecOf(unit, step, 1);
}

void readNodeStep(int unit, int step, int vectors, NodeStep& s) {
  // A negative NN counts as no nodes.
  const int nn = std::max(M().NN, 0);
  // For example, u01 with NGL 3 gives 6 values per node.
  s.per = vectors * ngl(unit);
  s.values.resize(static_cast<std::size_t>(nn) * static_cast<std::size_t>(s.per));
  if (nn > 0) readValues(unit, firstNodeRec(unit, step), nn, s.per, s.values.data());
}

void writeNodeStep(int unit, int step, int vectors, const NodeStep& s) {
  const int nn = std::max(M().NN, 0);
  // A step whose shape differs from the file's layout ends the run instead of writing a partial or
  // overlong step.
  if (s.per != vectors * ngl(unit) || s.values.size() != static_cast<std::size_t>(nn) * static_cast<std::size_t>(s.per))
    fileio::fail("a step of records that does not match the node file", unit);
  if (nn > 0) writeValues(unit, firstNodeRec(unit, step), nn, s.per, s.values.data());
}

// The 28 bytes are the seven fields after CHORD. For example, NGL 2 gives 36 bytes.
constexpr std::size_t stateBytes(int ngl) { return 4u * static_cast<std::size_t>(ngl) + 28; }

void packState(Packer& p, int n, const STATEREC& s) {
  // CHORD entries past its size are written as 0, and entries beyond n are not written.
  for (int k = 1; k <= n; ++k) p.put(k <= s.CHORD.size() ? s.CHORD(k) : 0.0f);
  p.put(s.LAMBDA);
  p.put(s.NAX);
  // ISEG is stored as a 4-byte integer; every other field is stored as REAL bits.
  p.putInt(s.ISEG);
  p.put(s.SIGREF);
  p.put(s.ET);
  p.put(s.SIG);
  p.put(s.LAMREF);
}

void unpackState(Packer& p, int n, STATEREC& s) {
  // CHORD is reallocated only when its size differs, so reusing the same records across steps does
  // not allocate again.
  if (s.CHORD.size() != n) s.CHORD.allocate(n);
  p.get(s.CHORD.data(), n);
  s.LAMBDA = p.get();
  s.NAX = p.get();
  s.ISEG = p.getInt();
  s.SIGREF = p.get();
  s.ET = p.get();
  s.SIG = p.get();
  s.LAMREF = p.get();
}

// The bytes of a step of element records, kept between calls: a step is
// written at every iteration.
std::vector<unsigned char>& stateBuffer(std::size_t bytes) {
  // One buffer serves readStates and writeStates. It only grows, and a returned reference holds
  // only until the next call grows it.
  static std::vector<unsigned char> buf;
  if (buf.size() < bytes) buf.resize(bytes);
  return buf;
}

// One framed record per item of an export, the unit closed after the last.
template <typename Fill>
void exportRecords(const char* name, int count, std::size_t bytes, Fill fill) {
  // The three exports share U_SEQ, and each one opens and closes it, so they must run one after
  // another.
  fileio::open(U_SEQ, name, fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL,
               fileio::Form::UNFORMATTED);
  std::vector<unsigned char> buf(bytes);
  // Items are numbered from 1; a count below 1 produces an empty file.
  for (int i = 1; i <= count; ++i) {
    Packer p(buf.data());
    fill(i, p);
    fileio::bwrite(U_SEQ, buf.data(), bytes);
  }
  fileio::close(U_SEQ);
}

}  // namespace

int nodeRec(int step, int node) { return nodeRecOf(U_U01, step, node); }
int elemRec(int step, int elem) { return recordNumber(U_EL, step, M().NEL, elem); }

// u01 holds X and V for each node, hence two vectors per record.
void openU01(fileio::Status st) { openDirect(U_U01, "u01.unf", st, 2 * vecBytes(U_U01)); }
void openU2(fileio::Status st) { openDirect(U_U2, "u2.unf", st, vecBytes(U_U2)); }
void openU3(fileio::Status st) { openDirect(U_U3, "u3.unf", st, vecBytes(U_U3)); }
void openP(fileio::Status st) { openDirect(U_P, "p.unf", st, 2 * vecBytes(U_P)); }
void openX(fileio::Status st) { openDirect(U_X, "x.unf", st, vecBytes(U_X)); }
void openEl(fileio::Status st) { openDirect(U_EL, "el.unf", st, stateBytes(ngl(U_EL))); }

bool readMotion(int step, int node, REAL* X, REAL* V, int exits) {
  return readVecs(U_U01, nodeRec(step, node), X, V, exits);
}
void writeMotion(int step, int node, const REAL* X, const REAL* V) {
  writeVecs(U_U01, nodeRec(step, node), X, V);
}
bool readAcc(int step, int node, REAL* A, int exits) {
  return readVecs(U_U2, nodeRecOf(U_U2, step, node), A, nullptr, exits);
}
void writeAcc(int step, int node, const REAL* A) {
  writeVecs(U_U2, nodeRecOf(U_U2, step, node), A, nullptr);
}
void readRate(int step, int node, REAL* R) { readVecs(U_U3, nodeRecOf(U_U3, step, node), R, nullptr); }
void writeRate(int step, int node, const REAL* R) {
  writeVecs(U_U3, nodeRecOf(U_U3, step, node), R, nullptr);
}
// Load and coordinate records have no step: the record number is the node itself.
void readLoad(int node, REAL* P, REAL* PN) { readVecs(U_P, node, P, PN); }
void writeLoad(int node, const REAL* P, const REAL* PN) { writeVecs(U_P, node, P, PN); }
bool readCoord(int node, REAL* x, int exits) { return readVecs(U_X, node, x, nullptr, exits); }
void writeCoord(int node, const REAL* x) { writeVecs(U_X, node, x, nullptr); }

bool readState(int step, int elem, STATEREC& s, int exits) {
  const int n = ngl(U_EL);
  unsigned char buf[kMaxRecord];
  // elemRec may end the run before anything is read when the record number does not fit in 32
  // bits.
  if (fileio::dread(U_EL, elemRec(step, elem), buf, stateBytes(n), exits) != fileio::IoStat::OK) return false;
  Packer p(buf);
  unpackState(p, n, s);
  return true;
}

void writeState(int step, int elem, const STATEREC& s) {
  const int n = ngl(U_EL);
  unsigned char buf[kMaxRecord];
  Packer p(buf);
  packState(p, n, s);
  fileio::dwrite(U_EL, elemRec(step, elem), buf, stateBytes(n));
}

void readMotionStep(int step, NodeStep& XV) { readNodeStep(U_U01, step, 2, XV); }
void writeMotionStep(int step, const NodeStep& XV) { writeNodeStep(U_U01, step, 2, XV); }
void readAccStep(int step, NodeStep& A) { readNodeStep(U_U2, step, 1, A); }
void writeAccStep(int step, const NodeStep& A) { writeNodeStep(U_U2, step, 1, A); }
void readRateStep(int step, NodeStep& R) { readNodeStep(U_U3, step, 1, R); }
void writeRateStep(int step, const NodeStep& R) { writeNodeStep(U_U3, step, 1, R); }

void readStates(int step, Vec1<STATEREC>& S) {
  const int n = ngl(U_EL), nel = M().NEL;
  // With no elements S is left as it was.
  if (nel < 1) return;
  const int first = elemRec(step, 1);
  // The result is discarded: the call only makes the last record's number fail before the
  // transfer.
  elemRec(step, nel);
  // For example, NEL 1000 with NGL 3 needs 40000 bytes.
  std::vector<unsigned char>& buf = stateBuffer(static_cast<std::size_t>(nel) * stateBytes(n));
  fileio::dreadRecords(U_EL, first, nel, buf.data(), stateBytes(n));
  Packer p(buf.data());
  // Each unpack advances the packer by one record, so S must hold entries 1 to NEL.
  for (int e = 1; e <= nel; ++e) unpackState(p, n, S(e));
}

void writeStates(int step, const Vec1<STATEREC>& S, int first, int last) {
  // An empty or reversed range writes nothing.
  if (first < 1 || last < first) return;
  const int n = ngl(U_EL);
  const int rec = elemRec(step, first);
  elemRec(step, last);
  // For example, first 5 and last 8 write 4 consecutive records starting at step*NEL + 5.
  std::vector<unsigned char>& buf = stateBuffer(static_cast<std::size_t>(last - first + 1) * stateBytes(n));
  Packer p(buf.data());
  for (int e = first; e <= last; ++e) packState(p, n, S(e));
  fileio::dwriteRecords(U_EL, rec, last - first + 1, buf.data(), stateBytes(n));
}

void writeNei() {
  const Model& m = M();
  // A negative MAX gives records of no values.
  const int max = m.MAX > 0 ? m.MAX : 0;
  exportRecords("nei.unf", m.NN, 4u * static_cast<std::size_t>(max), [&](int n, Packer& p) {
    const Vec1<int>& inc = m.NODES(n).INCID;
    // Each record holds exactly MAX entries: INCID is padded with zeros, and entries beyond MAX
    // are left out.
    for (int k = 1; k <= max; ++k) p.putInt(k <= inc.size() ? inc(k) : 0);
  });
}

void writeElem0() {
  const Model& m = M();
  // 24 bytes: IN and FN as integers, then four REALs.
  exportRecords("elem0.unf", m.NEL, 24, [&](int e, Packer& p) {
    const ELEMREC& r = m.ELEMS(e);
    p.putInt(r.IN);
    p.putInt(r.FN);
    p.put(r.AREA);
    p.put(r.L0);
    p.put(r.N0);
    p.put(r.E0FAC);
  });
}

void writeCm() {
  const Model& m = M();
  // One REAL per node, so each record is 4 bytes.
  exportRecords("cm.unf", m.NN, 4, [&](int n, Packer& p) { p.put(m.NODES(n).CMASS); });
}

}  // namespace model
