// The one shared model and its allocations with the records' initial values.
#include "model/model.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "fileio/fileio.h"

namespace model {

namespace {

ELEMREC freshElem(int ngl) {
  ELEMREC e;
  e.COS0.allocate(ngl, 0.0f);
  return e;
}

STATEREC freshState(int ngl) {
  STATEREC s;
  s.CHORD.allocate(ngl, 0.0f);
  return s;
}

// The sizes come from the Geometry File: a table that the memory cannot hold
// ends the run with a message instead of aborting the program.
template <typename Alloc>
void allocating(const char* table, Alloc alloc) {
  try {
    alloc();
  } catch (const std::bad_alloc&) {
    fileio::stop(std::string(" * Not enough memory for ") + table, 2);
  } catch (const std::length_error&) {
    fileio::stop(std::string(" * Not enough memory for ") + table, 2);
  }
}

}  // namespace

void resetModel() { M() = Model(); }

double tableBytes() {
  const Model& m = M();
  const double ngl = m.NGL > 0 ? m.NGL : 0;
  const double slots = m.kodTopo == 0 && m.MAX > 0 ? m.MAX : 0;
  // A node: its record and incidence slots, RESTR, ELASTK and EQMAP rows.
  const double node = static_cast<double>(sizeof(NODEREC)) + 4.0 * slots + 16.0 * ngl;
  // An element: its record, its state and damping copy, their vectors.
  const double elem = static_cast<double>(sizeof(ELEMREC) + 2 * sizeof(STATEREC)) + 12.0 * ngl;
  return std::max(0, m.NN) * node + std::max(0, m.NEL) * elem;
}

void allocNodes() {
  Model& m = M();
  allocating("NODES", [&] {
    NODEREC node;
    if (m.kodTopo == 0 && m.MAX > 0) node.INCID.allocate(m.MAX, 0);
    m.NODES.allocate(m.NN, node);
  });
}

void allocRestr() {
  Model& m = M();
  allocating("RESTR", [&] { m.RESTR.allocate(m.NN, m.NGL, 0); });
}

void allocElastk() {
  Model& m = M();
  allocating("ELASTK", [&] { m.ELASTK.allocate(m.NN, m.NGL, 0.0f); });
  m.NELAST = 0;
}

void allocElems() {
  Model& m = M();
  allocating("ELEMS", [&] {
    m.ELEMS.allocate(m.NEL, freshElem(m.NGL));
    m.STATES.allocate(m.NEL, freshState(m.NGL));
  });
}

void allocEqmap() {
  Model& m = M();
  allocating("EQMAP", [&] { m.EQMAP.allocate(m.NEQ, 2, 0); });
}

void allocStates0() {
  Model& m = M();
  allocating("STATES0", [&] { m.STATES0.allocate(m.NEL, freshState(m.NGL)); });
}

void keepStatesG() {
  Model& m = M();
  allocating("STATESG", [&] { m.STATESG = m.STATES; });
}

void initElems() {
  Model& m = M();
  const ELEMREC e0 = freshElem(m.NGL);
  const STATEREC s0 = freshState(m.NGL);
  for (int e = 1; e <= m.ELEMS.size(); ++e) m.ELEMS(e) = e0;
  for (int e = 1; e <= m.STATES.size(); ++e) m.STATES(e) = s0;
}

void releaseRecords() {
  Model& m = M();
  m.NODES.release();
  m.ELEMS.release();
  m.STATES.release();
  m.STATESG.release();
}

}  // namespace model
