// The shared model: the one program-wide store of sizes, run settings,
// loading-case parameters, method settings, material tables, tables and
// records. Every routine reads and writes it by name through M().
#pragma once
#include <cstdint>

#include "fileio/text.h"
#include "model/arrays.h"

namespace model {

using REAL = float;
using fileio::FText;

struct NODEREC {
  bool FIXED = false;    // every direction restrained
  bool ELSUP = false;    // elastic support
  Fix1<REAL, 3> KEL;     // support constant per direction
  Fix1<int, 3> IEQ;      // equation number per direction, 0 = restrained
  Vec1<int> INCID;       // MAX slots: ending elements odd, starting even
  REAL CMASS = 0.0f;     // concentrated mass
};

struct ELEMREC {
  int IN = 0, FN = 0;    // initial and final node
  REAL AREA = 0.0f;
  REAL N0 = 0.0f;        // initial axial force
  REAL L0 = 0.0f;        // initial length
  REAL E0FAC = 0.0f;     // 1 + (N0/AREA)/E
  Vec1<REAL> COS0;       // NGL direction cosines at step 0
  REAL CE = 0.0f;        // structural damping coefficient
  REAL DIAM = 0.0f;      // diameter for aerodynamic damping
  REAL CDR = 0.0f;       // drag factor
};

struct STATEREC {
  Vec1<REAL> CHORD;      // NGL: current chord vector / L0
  REAL LAMBDA = 1.0f;    // stretch
  REAL NAX = 0.0f;       // axial force
  int ISEG = 0;          // law segment 0..4, -1 broken
  REAL SIGREF = 0.0f;    // stress at the reference point
  REAL ET = 0.0f;        // tangent modulus
  REAL SIG = 0.0f;       // stress
  REAL LAMREF = 1.0f;    // stretch at the reference point
};

struct Model {
  // 1. Sizes
  int NN = 0, NEL = 0, NGL = 0, kodTopo = 0, MAX = 0, IDT = 0;
  int NEQ = 0, MB = 0, NRN = 0, NELAST = 0, NCASES = 0, ICASE = 0;

  // 2. Run settings
  bool LANGRO = false;
  FText<20> LANGNAME;
  Fix1<FText<20>, 3> UNITS;      // (1) length, (2) area, (3) force
  FText<260> DATFILE, INCFILE, REZFILE, WORKDIR, STARTDIR, EXEDIR;
  FText<256> TITLE;
  bool LANGGIVEN = false;        // a language letter was given

  // 3. Current loading case
  int IDAMP = 0;
  bool LDAMP = false;
  REAL EPS = 0.0f;
  int LNIT = 0;
  int KOD = 0;
  REAL DT = 0.0f, TT = 0.0f;
  int IMASS = 0;
  REAL G = 0.0f;
  int IPRINT = 0;
  REAL TTK = 0.0f, TP0 = 0.0f, TP = 0.0f, OMEGA = 0.0f, PHI = 0.0f;
  Fix1<REAL, 3> AG0, AG1, AG;
  Mat2<REAL> PRATE;    // (NN, NGL) discrete loads: slope of the load line of the step
  REAL AGSCALE = 0.0f;
  FText<1> AGDIRL;
  int AGDIR = 0;
  bool AGONE = false;
  REAL alfa_d = 0.0f, beta_d = 0.0f, zeta = 0.0f, ro_air = 0.0f, C_Drag = 0.0f, NIU = 0.0f;
  bool ASKBRK = false;
  bool READERR = false;  // a point of the case could not be read, and that was shown
  REAL CORMAX = 0.0f;

  // 4. Method settings (0 NEWMARK, 1 X.KV.) and derived coefficients
  int METHOD = 0;
  REAL NBETA = 0.0f, NGAMA = 0.0f;
  REAL beta = 0.0f, gama = 0.0f, delta = 0.0f, teta = 0.0f, teta1 = 0.0f, teta2 = 0.0f;
  REAL DT2 = 0.0f, BDT3 = 0.0f, GDT2 = 0.0f, DDT = 0.0f;
  REAL TBDT3 = 0.0f, T1GDT2 = 0.0f, T2DDT = 0.0f, NBDT2 = 0.0f, NGDT = 0.0f;
  REAL CK = 0.0f, CM = 0.0f, CC = 0.0f;

  // 5. Material tables (type 1..5, segment 1..5)
  Fix2<REAL, 5, 5> Y0, SIGMA, STRAIN, Y0_, SIGMA_, STRAIN_;
  Fix1<REAL, 5> RO;
  Fix1<int, 5> LASTEL;

  // 6. Tables
  Mat2<int> RESTR;     // (NN, NGL)
  Mat2<REAL> ELASTK;   // (NN, NGL)
  Mat2<int> EQMAP;     // (NEQ, 2): node, direction
  Vec1<int> BRKMARK;   // (NEL), one loading case

  // 7. Records
  Vec1<NODEREC> NODES;
  Vec1<ELEMREC> ELEMS;
  Vec1<STATEREC> STATES;
  Vec1<STATEREC> STATES0;
  Vec1<STATEREC> STATESG;  // the geometry's step-0 states, kept once a case writes its own over them
};

// The one instance. Defined here, so that every access, of which the
// analysis makes millions a step, is an inline load rather than a call.
inline Model& M() {
  static Model m;
  return m;
}

// The text of the run's language: Romanian when LANGRO is set, else English.
inline const char* tr(const char* en, const char* ro) { return M().LANGRO ? ro : en; }
void resetModel();   // a fresh model (tests, and the start of a run)

// Allocations of the run sequence, with the initial values of the records.
// Bytes that the tables sized by NN, NEL, NGL and MAX will take, estimated
// before any is allocated (double: the sizes may be far beyond memory).
double tableBytes();
void allocNodes();    // NODES(NN), each INCID(MAX) when kodTopo = 0
void allocRestr();    // RESTR(NN,NGL) zero-filled
void allocElastk();   // ELASTK(NN,NGL) zero-filled, NELAST = 0
void allocElems();    // ELEMS(NEL) with COS0(NGL), STATES(NEL) with CHORD(NGL)
void allocEqmap();    // EQMAP(NEQ,2)
void allocStates0();  // STATES0(NEL) with CHORD(NGL)
void keepStatesG();   // STATESG := STATES
void initElems();     // every element record and state to its initial values
void releaseRecords();  // NODES, ELEMS, STATES, STATESG

// Material type 1..5 of element e from LASTEL; an element beyond the last type
// stops the program.
int ELEMTYPE(int e);
// The last element that ELEMTYPE gives a type; those after it stop the program.
int LASTTYPED();

// The material types 1..5 that hold at least one element.
Fix1<bool, 5> TYPESUSED();

}  // namespace model
