// The one shared model and its allocations with the records' initial values.
#include "model/model.h"

namespace model {

namespace {

Model& instance() {
  static Model m;
  return m;
}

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

}  // namespace

Model& M() { return instance(); }

void resetModel() { instance() = Model(); }

void allocNodes() {
  Model& m = M();
  NODEREC node;
  if (m.kodTopo == 0 && m.MAX > 0) node.INCID.allocate(m.MAX, 0);
  m.NODES.allocate(m.NN, node);
}

void allocRestr() {
  Model& m = M();
  m.RESTR.allocate(m.NN, m.NGL, 0);
}

void allocElastk() {
  Model& m = M();
  m.ELASTK.allocate(m.NN, m.NGL, 0.0f);
  m.NELAST = 0;
}

void allocElems() {
  Model& m = M();
  m.ELEMS.allocate(m.NEL, freshElem(m.NGL));
  m.STATES.allocate(m.NEL, freshState(m.NGL));
}

void allocEqmap() {
  Model& m = M();
  m.EQMAP.allocate(m.NEQ, 2, 0);
}

void allocStates0() {
  Model& m = M();
  m.STATES0.allocate(m.NEL, freshState(m.NGL));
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
}

}  // namespace model
