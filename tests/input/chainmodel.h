// A chain of NN nodes joined by NN-1 elements (element e from node e to node
// e+1, AREA 1+e, L0 e), set up directly in the shared model: node 1 fully
// restrained, node NN elastically supported; the last element of material
// type 2 (density 2, first modulus 1e5), the others of type 1 (7.85, 2.1e5).
// Units m, m2, kN.
#pragma once
#include "model/model.h"

inline void chainModel(int nn, int ngl, bool ro = false) {
  model::resetModel();
  auto& m = model::M();
  m.NN = nn;
  m.NEL = nn - 1;
  m.NGL = ngl;
  m.kodTopo = 0;
  m.MAX = 2;
  m.LANGRO = ro;
  m.UNITS(1) = "m";
  m.UNITS(2) = "m2";
  m.UNITS(3) = "kN";
  model::allocNodes();
  model::allocElems();
  for (int e = 1; e <= m.NEL; ++e) {
    auto& el = m.ELEMS(e);
    el.IN = e;
    el.FN = e + 1;
    el.AREA = static_cast<float>(1 + e);
    el.L0 = static_cast<float>(e);
    m.NODES(e + 1).INCID(1) = e;  // ends at e+1
    m.NODES(e).INCID(2) = e;      // starts at e
  }
  m.NODES(1).FIXED = true;
  m.NODES(nn).ELSUP = true;
  m.LASTEL(1) = m.NEL - 1;
  m.LASTEL(2) = m.NEL;
  m.RO(1) = 7.85f;
  m.RO(2) = 2.0f;
  m.Y0(1, 1) = 2.1e5f;
  m.Y0(2, 1) = 1.0e5f;
}
