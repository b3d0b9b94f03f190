// The parameters of a loading case and its initial conditions, in Romanian
// (ECHOCASERO) or English (ECHOCASEEN).
#include "reports/caseecho.h"

#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/helpers.h"
#include "reports/itemlist.h"

namespace reports {

using fileio::Format;
using model::M;

namespace {

constexpr int REZ = 2;  // the Output File

using model::tr;

// The texts of one language.
struct CaseTexts {
  // The texts are filled by aggregate initialization in field order, so RO and EN must list their
  // texts in exactly this order.
  const char* nodamp;
  const char* rayleigh;
  const char* beta;
  const char* strct;
  const char* aero;
  const char* drag;
  const char* andText;
  const char* noaver;
  const char* aver;
  const char* lnit;
  const char* epsRate;
  const char* eps;
  const char* kod;
  // KOD -2 and -1 are the accelerograms (1 and 3 directions), 0 discrete, 1 sine and 2
  // exponential.
  const char* kods[5];  // KOD + 2
  const char* dt;
  const char* tt;
  const char* mass;
  // Indexed by IMASS 0, 1 and 2.
  const char* masses[3];  // IMASS
  const char* g;
  const char* print1;
  const char* print2;
  // The texts for IPRINT below 0, equal to 0, equal to 1, and above 1.
  const char* ipneg;
  const char* ip0;
  const char* ip1;
  const char* ip2;
  const char* dvNodes;
  const char* dvHead2;
  const char* dvHead3;
};

// clang-format off
const CaseTexts RO{
  " Amortizare: NU",
  " Amortizare (Raleigh): alfa_am =", ", beta_am =",
  " Amortizare structurala (de element): zeta =",
  " Amortizare aerodinamica: ro_aer =", "C_drag =", " si",
  " Fara mediere", " Mediere: NIU =",
  " Numarul limita de iteratii (LNIT)= ",
  " Toleranta la derivata acceleratiei (EPS)=", " Toleranta la acceleratie (EPS)=",
  " Tip de incarcare: ",
  {"Accelerograma -1 directie", "Accelerograma - 3 directii", "Discreta",
   "Sinusoidala:  P = A*sin(omega*t+phi)", "Exponentiala:  P = A*exp(omega*t)"},
  " Pasul de timp (DT) = ", ";    Timp de raspuns (TT) = ",
  " Modelul de masa: ",
  {"Mase concentrate", "Mase distribuite", "Mase concentrate + distribuite"},
  " Acceleratia gravitatiei (G) =",
  " Tiparire:", " Tiparire:",
  "Nimic", "Valorile maxime", "Istoria miscarii pana la timpul TTK =", "Istoria miscarii + Valorile maxime",
  "NODURI", "DEPLASARI si VITEZE INITIALE in directiile X,Y", "DEPLASARI si VITEZE INITIALE in directiile X,Y,Z",
};
// An entry left out or swapped here moves every later text to the wrong field without a compile
// error.
const CaseTexts EN{
  " Damping: NO",
  " Damping (Raleigh): alfa_d =", ", beta_d =",
  " Damping (Structural): zeta =",
  " Damping (Aerodynamic): ro_air =", "C_Drag =", " and",
  " No Averaging", " Averaging: NIU =",
  " Limit Number of Iterations (LNIT)= ",
  " Tolerance to Acceleration Derivative (EPS) =", " Tolerance to Acceleration (EPS)=",
  " Loading Type: ",
  {"Accelerogram 1 direction", "Accelerogram 3 directions", "Discrete",
   "Harmonic (Sine):  P = A*sin(omega*t+phi)", "Exponential:  P = A*exp(omega*t)"},
  " Time Step (DT) = ", ";    Response Time (TT) = ",
  " Mass Model: ",
  {"Concentrated Mass", "Distribuited Mass", "Concentrated + Distributed Mass"},
  " Gravity Acceleration (G) =",
  " Printing:", " Printing: ",
  "Nothing", "Maximum Values", "Motion History up to Time TTK =", "Motion History & Maximum Values",
  " NODES", "INITIAL DISPLACEMENTS and VELOCITIES in X, Y Directions",
  "INITIAL DISPLACEMENTS and VELOCITIES in X, Y, Z Directions",
};
// clang-format on

// A real written 1P,G14.6 into 24 characters, tidied and trimmed.
std::string tidyP(float v) {
  // The static Format is parsed once and then shared by all calls.
  static const Format F("(1P,G14.6)");
  fileio::FText<24> s;
  fileio::writet(s, F, {v});
  TIDYNUM(s);
  // The written number is tidied and stripped of its surrounding blanks.
  return s.trim();
}

// The name of the length unit, trimmed, used to build the units below.
std::string length() { return M().UNITS(1).trim(); }

// Loading type above 2 reads no loading of its own and runs its initial loads
// through the exponential law, so it shows the exponential text.
const char* kodText(const CaseTexts& t, int kod) { return t.kods[(kod > 2 ? 2 : kod) + 2]; }

// An IMASS outside 0..2 gives an empty text, so only the label is printed.
const char* massText(const CaseTexts& t, int imass) {
  return imass >= 0 && imass <= 2 ? t.masses[imass] : "";
}

void damping(const CaseTexts& t) {
  const auto& m = M();
  static const Format NONE("(/,A)");
  static const Format RAYL("(/,A,F7.4,A,F7.4)");
  static const Format STR1("(/,A,F7.4)");
  static const Format AERO("(/,A,F8.5,3X,A,F7.4)");
  static const Format AND("(A)");
  static const Format STR2("(A,F7.4)");
  // Without damping, the function returns before the averaging line, so averaging is reported only
  // for a damped case.
  if (!m.LDAMP) {
    fileio::writef(REZ, NONE, {t.nodamp});
    return;
  }
  // IDAMP 1 is Rayleigh, 2 structural, 3 aerodynamic and 4 aerodynamic plus structural; with
  // damping on and IDAMP 0 or less, no damping line is written.
  if (m.IDAMP == 1) {
    fileio::writef(REZ, RAYL, {t.rayleigh, m.alfa_d, t.beta, m.beta_d});
  } else if (m.IDAMP == 2) {
    fileio::writef(REZ, STR1, {t.strct, m.zeta});
  } else if (m.IDAMP >= 3) {
    fileio::writef(REZ, AERO, {t.aero, m.ro_air, t.drag, m.C_Drag});
    if (m.IDAMP == 4) {
      fileio::writef(REZ, AND, {t.andText});
      fileio::writef(REZ, STR2, {t.strct, m.zeta});
    }
  }
  // METHOD 0 writes no averaging line.
  if (m.METHOD == 0) return;
  static const Format NOAVER("(/,A)");
  static const Format AVER("(/,A,F4.2)");
  // NIU exactly 1.0 is the no-averaging case; the comparison is exact.
  if (m.NIU == 1.0f)
    fileio::writef(REZ, NOAVER, {t.noaver});
  else
    fileio::writef(REZ, AVER, {t.aver, m.NIU});
}

void parameters(const CaseTexts& t) {
  const auto& m = M();
  static const Format LNIT("(/,A,I<1>)");
  // The width comes from INTWIDTH, so LNIT 250 is written as I3 and shows no padding.
  fileio::writef(REZ, LNIT, {t.lnit, m.LNIT}, {INTWIDTH(m.LNIT)});

  static const Format EPS("(/,A,1X,A,2X,A)");
  // METHOD 1 states the tolerance on the acceleration's derivative in length/sec3; any other
  // method states it on the acceleration in length/sec2.
  const bool rate = m.METHOD == 1;
  const std::string epsUnit = parens(length() + (rate ? "/sec3" : "/sec2"));
  fileio::writef(REZ, EPS, {rate ? t.epsRate : t.eps, tidyP(m.EPS), epsUnit});

  static const Format KOD("(/,A,A)");
  // A KOD above 2 is clamped to 2, so KOD 5 uses index 4, the exponential text.
  fileio::writef(REZ, KOD, {t.kod, kodText(t, m.KOD)});

  static const Format DT("(/,A,A,A,A)");
  fileio::writef(REZ, DT, {t.dt, tidyP(m.DT), t.tt, tidyG(m.TT)});

  static const Format MASS("(/,A,A)");
  fileio::writef(REZ, MASS, {t.mass, massText(t, m.IMASS)});

  static const Format G("(/,A,1X,A,2X,A)");
  fileio::writef(REZ, G, {t.g, tidyG(m.G), parens(length() + "/sec2")});

  static const Format P1("(/,A,1X,A,1X,A)");
  static const Format P2("(/,A,1X,A)");
  // IPRINT 1 adds the time TTK after its text; below 0 prints "Nothing", 0 the maximum values, and
  // above 1 history with maximum values.
  if (m.IPRINT == 1)
    fileio::writef(REZ, P1, {t.print1, t.ip1, tidyG(m.TTK)});
  else
    fileio::writef(REZ, P2, {t.print2, m.IPRINT < 0 ? t.ipneg : (m.IPRINT == 0 ? t.ip0 : t.ip2)});
}

// The column where the velocity unit starts: 57 for three directions and 45 for two.
int velocityColumn() { return M().NGL == 3 ? 57 : 45; }

// Widths of the loads table: node column S, mass column m.
int loadNodeWidth() { return std::max(INTWIDTH(M().NN), 4); }
// For example, NN = 250 and NGL = 3 give S = 4 and c = 4 + 53 = 57.
int loadMassColumn() { return loadNodeWidth() + (M().NGL == 3 ? 53 : 50); }

void initialConditions(const CaseTexts& t) {
  const auto& m = M();
  static const Format DVHEAD("(/,/,A,T15,A)");
  fileio::writef(REZ, DVHEAD, {t.dvNodes, m.NGL == 3 ? t.dvHead3 : t.dvHead2});
  static const Format DVUNIT("(T15,A,T<1>,A)");
  fileio::writef(REZ, DVUNIT, {parens(length()), parens(length() + "/sec")}, {velocityColumn()});
  INITDVTAB();

  // The loads table is left out for distributed mass (IMASS 1) unless KOD is 0 or -2.
  if (m.IMASS == 1 && m.KOD != 0 && m.KOD != -2) return;
  const int S = loadNodeWidth(), c = loadMassColumn();
  const bool three = m.NGL == 3;
  static const Format LHEAD("(/,A,T<1>,A,T<2>,A)");
  fileio::writef(REZ, LHEAD,
                 {tr("NODE", "NOD"),
                  three ? tr("INITIAL LOADINGS in X, Y, Z, directions", "INCARCARI INITIALE in directiile X, Y, Z")
                        : tr("INITIAL LOADINGS in X, Y directions", "INCARCARI INITIALE in directiile X, Y"),
                  tr("Concentrated Mass", "Masa Concentrata")},
                 {S + 3, c});
  const std::string force = m.UNITS(3).trim();
  // The mass unit is force over acceleration, for example "kN/(m/sec2)".
  fileio::FText<40> massUnit(force + "/(" + length() + "/sec2)");
  static const Format LUNIT("(T<1>,A,T<2>,A)");
  fileio::writef(REZ, LUNIT, {parens(force), parens(massUnit.trim())}, {S + 3, c});
  INITLOADTAB();

  // Initial accelerations are shown only for the accelerogram types, where KOD is negative.
  if (m.KOD >= 0) return;
  static const Format AHEAD("(/,/,A,A)");
  const char* head = three ? tr(" INITIAL ACCELERATIONS in X, Y, Z Directions", " ACCELERATII INITIALE in directiile X, Y, Z")
                           : tr(" INITIAL ACCELERATIONS in X, Y Directions", " ACCELERATII INITIALE in directiile X, Y");
  fileio::writef(REZ, AHEAD, {head, "  (" + length() + "/sec2" + ")"});
  const auto ag = tidiedAll(m.AG0.v, m.NGL);
  // The repeat count <1> is NGL, one value per direction.
  static const Format AVAL("(1X,<1>(A,2X))");
  fileio::writef(REZ, AVAL, ItemList(ag.begin(), ag.end()), {m.NGL});
}

// The order of the three sections is the order they appear in the Output File.
void echo(const CaseTexts& t) {
  damping(t);
  parameters(t);
  initialConditions(t);
}

}  // namespace

void ECHOCASERO(int ICASE) {
  static const Format F("(/,/,2X,A,I<1>)");
  fileio::writef(REZ, F, {"CAZUL DE INCARCARE NR. ", ICASE}, {INTWIDTH(ICASE)});
  echo(RO);
}

void ECHOCASEEN(int ICASE) {
  static const Format F("(/,/,2X,A,I2)");
  // English uses a fixed width of I2 for the case number, where Romanian fits the width to the
  // number.
  fileio::writef(REZ, F, {"LOADING CASE NO. ", ICASE});
  echo(EN);
}

void INITDVTAB() {
  const auto& m = M();
  const int ngl = m.NGL;
  // With NGL = 3, each node takes 6 floats: 3 displacements, then 3 velocities.
  const auto per = static_cast<std::size_t>(2 * ngl);  // X then V of one node
  std::vector<float> xv(per * static_cast<std::size_t>(m.NN));
  for (int n = 1; n <= m.NN; ++n) {
    float* r = xv.data() + per * static_cast<std::size_t>(n - 1);
    model::readMotion(0, n, r, r + ngl);
  }
  auto row = [&](int n) { return xv.data() + per * static_cast<std::size_t>(n - 1); };
  auto zero = [&](int n) {
    for (std::size_t k = 0; k < per; ++k)
      if (row(n)[k] != 0.0f) return false;
    return true;
  };
  auto same = [&](int a, int b) {
    for (std::size_t k = 0; k < per; ++k)
      if (row(a)[k] != row(b)[k]) return false;
    return true;
  };

  // Nodes whose values are all zero at the start of the list are skipped.
  int first = 1;
  while (first <= m.NN && zero(first)) ++first;
  // When every node is zero, the table is a single "Null" under both headings.
  if (first > m.NN) {
    static const Format NUL("(T15,A,T<1>,A)");
    const char* null = tr("Null", "Nule");
    fileio::writef(REZ, NUL, {null, null}, {velocityColumn()});
    return;
  }
  static const Format RUN("(I<1>,'-',I<1>,T15,3(2X,A),1X,3(2X,A))");
  const int w = INTWIDTH(m.NN);
  for (int a = first; a <= m.NN;) {
    int b = a;
    while (b < m.NN && same(b + 1, a)) ++b;
    // A run of zeros that reaches the last node is not printed; zero runs inside the list are.
    // With nodes 1-2 zero, 3-5 equal and 6-10 zero, only "3-5" is written.
    if (!(b == m.NN && zero(a))) {
      const auto v = tidiedAll(row(a), 2 * ngl);
      // The items are the first and last node of the run, then the 2*NGL values.
      ItemList items{a, b};
      items.insert(items.end(), v.begin(), v.end());
      fileio::writef(REZ, RUN, items, {w});
    }
    a = b + 1;
  }
}

void INITLOADTAB() {
  const auto& m = M();
  const auto ngl = static_cast<std::size_t>(m.NGL);
  std::vector<float> p(ngl * static_cast<std::size_t>(m.NN)), pn(ngl);
  // `pn` is filled again for each node and not used afterwards; only `p` feeds the table.
  for (int n = 1; n <= m.NN; ++n) model::readLoad(n, p.data() + ngl * static_cast<std::size_t>(n - 1), pn.data());

  const int S = loadNodeWidth(), c = loadMassColumn();
  static const Format ROW("(I<1>,T<2>,<3>(A,2X),T<4>,A)");
  bool listed = false;
  for (int n = 1; n <= m.NN; ++n) {
    const float* r = p.data() + ngl * static_cast<std::size_t>(n - 1);
    const float cm = m.NODES(n).CMASS;
    // A node is listed when it has a concentrated mass or any nonzero load.
    bool any = cm != 0.0f;
    for (std::size_t d = 0; d < ngl; ++d) any = any || r[d] != 0.0f;
    if (!any) continue;
    listed = true;
    auto v = tidiedAll(r, m.NGL);
    v.push_back(tidyG(cm));
    // The widths: S for the node number, S+3 where the loads start, NGL for the repeat count, and
    // c for the mass column.
    fileio::writef(REZ, ROW, numbered(n, v), {S, S + 3, m.NGL, c});
  }
  // When no node is listed, "None" is written under both headings.
  if (!listed) {
    static const Format NONE("(T<1>,A,T<2>,A)");
    const char* none = tr("None", "Nu");
    fileio::writef(REZ, NONE, {none, none}, {S + 3, c});
  }
}

}  // namespace reports
