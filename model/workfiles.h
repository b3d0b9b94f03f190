// The binary work files: record layouts and numbering. Node records are
// addressed step*NN + node, element records step*NEL + element, "p.unf" and
// "x.unf" by the node alone. Every record is read or written whole.
#pragma once
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"

namespace model {

// Units of the work files and exports.
constexpr int U_EL = 4;    // "el.unf"
constexpr int U_U3 = 6;    // "u3.unf"
constexpr int U_P = 7;     // "p.unf"
constexpr int U_U01 = 8;   // "u01.unf"
constexpr int U_U2 = 9;    // "u2.unf"
constexpr int U_X = 10;    // "x.unf"
constexpr int U_SEQ = 11;  // "nei.unf", "elem0.unf", "cm.unf"

int nodeRec(int step, int node);   // step*NN + node
int elemRec(int step, int elem);   // step*NEL + element

// A read with fileio::ERREXIT returns false, and leaves its outputs as they
// were, when the record does not exist; without it such a read ends the run.

// Openings (status from the caller: NEW for a fresh run, OLD otherwise).
void openU01(fileio::Status st);   // unit 8, 8*NGL bytes
void openU2(fileio::Status st);    // unit 9, 4*NGL bytes
void openU3(fileio::Status st);    // unit 6, 4*NGL bytes
void openP(fileio::Status st);     // unit 7, 8*NGL bytes
void openX(fileio::Status st);     // unit 10, 4*NGL bytes
void openEl(fileio::Status st);    // unit 4, 4*NGL + 28 bytes

// "u01.unf": displacements X(1..NGL) and velocities V(1..NGL).
bool readMotion(int step, int node, REAL* X, REAL* V, int exits = fileio::NOEXIT);
void writeMotion(int step, int node, const REAL* X, const REAL* V);
// "u2.unf": accelerations.
bool readAcc(int step, int node, REAL* A, int exits = fileio::NOEXIT);
void writeAcc(int step, int node, const REAL* A);
// "u3.unf": time derivatives of the accelerations (X.KV.).
void readRate(int step, int node, REAL* R);
void writeRate(int step, int node, const REAL* R);
// "p.unf": current load P and load PN at the next point (or amplitudes).
void readLoad(int node, REAL* P, REAL* PN);
void writeLoad(int node, const REAL* P, const REAL* PN);
// "x.unf": coordinates.
bool readCoord(int node, REAL* x, int exits = fileio::NOEXIT);
void writeCoord(int node, const REAL* x);
// "el.unf": the STATEREC fields in order.
bool readState(int step, int elem, STATEREC& s, int exits = fileio::NOEXIT);
void writeState(int step, int elem, const STATEREC& s);

// Whole steps, one transfer each. A node file's step holds the records of
// nodes 1..NN in order, `per` values each as the record lays them out
// ("u01.unf": X(1..NGL) then V(1..NGL); "u2.unf" and "u3.unf": one vector).
struct NodeStep {
  int per = 0;
  std::vector<REAL> values;
  REAL* node(int n) { return values.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(per); }
  const REAL* node(int n) const {
    return values.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(per);
  }
};
void readMotionStep(int step, NodeStep& XV);
void writeMotionStep(int step, const NodeStep& XV);
void readAccStep(int step, NodeStep& A);
void writeAccStep(int step, const NodeStep& A);
void readRateStep(int step, NodeStep& R);
void writeRateStep(int step, const NodeStep& R);
// The "el.unf" records of elements 1..NEL of a step into S, and those of
// elements first..last from S.
void readStates(int step, Vec1<STATEREC>& S);
void writeStates(int step, const Vec1<STATEREC>& S, int first, int last);

// Sequential exports (opened "unknown", closed right after writing).
void writeNei();    // "nei.unf": INCID of every node
void writeElem0();  // "elem0.unf": IN, FN, AREA, L0, N0, E0FAC per element
void writeCm();     // "cm.unf": CMASS per node

}  // namespace model
