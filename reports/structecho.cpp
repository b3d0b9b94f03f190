// Echo of the structure in the Output File, in Romanian or English: sizes,
// restraints, elastic supports, equations, topology, coordinates, elements,
// direction cosines, materials and characteristic curves.
#include "reports/structecho.h"

#include <cstdint>

#include <array>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/helpers.h"

namespace reports {

using fileio::Format;
using model::M;

namespace {

// The unit that every writef of this file writes to.
constexpr int REZ = 2;

// The headings of one language, one pointer per text. The `ro` flag picks the Romanian formats
// where a text's width differs from the English one.
struct Texts {
  const char *nodes, *elements, *dofs, *incidence, *moment;
  const char *restrTitle, *restrHead, *freeText;
  const char *elasticTitle, *elasticHead;
  const char *equations, *bandwidth, *dataTitle;
  const char *topoTitle, *nodeCol, *incidentCol;
  const char *coordTitle, *coordLine;
  const char *elemTitle, *elemCol, *endNodes, *area, *force, *length;
  const char *cosTitle, *cosSub;
  const char *matTitle, *elemsCol, *densityCol, *curveTitle;
  bool ro;
};

// clang-format off
const Texts EN = {
    "   NUMBER OF NODES = ", "   NUMBER OF ELEMENTS = ", "   NUMBER OF DEGREES OF FREEDOM = ",
    "   MAXIMUM NUMBER OF INCIDENT ELEMENTS IN A NODE = ", "   INDEX OF INITIAL MOMENT = ",
    "   NODES with RESTRAINTS:", "   NODE    Blocked Displacements (Directions)", "Free",
    "   ELASTIC SUPORT NODES:", "   NODE     Restoring Constant (direction)",
    "NUMBER OF EQUATIONS: ", "HALF BANDWIDTH: ", "   STRUCTURE DATA",
    "  TOPOLOGY", "NODE", "INCIDENT ELEMENTS",
    "   COORDINATES  (", "   -----------",
    "   ELEMENTS", "ELEMENT", "IN-FN", "AREA", "AXIAL FORCE", "LENGTH",
    "Direction Cosines:", "( Direction Cosines )",
    "MATERIAL CHARACTERISTICS", "Elements", "Mass Densitaty", "Characteristic Curve:",
    false};
// Aggregate initialisation by position, so the texts here must stay in the order of the members of
// Texts, as in EN.
const Texts RO = {
    "   NUMARUL NODURILOR = ", "   NUMARUL ELEMENTELOR = ", "   NUMARUL GRADELOR DE LIBERTATE = ",
    "   NUMARUL MAXIM DE ELEMENTE IN NOD = ", "   INDICELE MOMENTULUI INITIAL = ",
    "   NODURI cu BLOCAJE:", "   NOD     Deplasari blocate (directii)", "Liber",
    "   NODURI SUPORT ELASTIC:", "   NOD     Constante Elastice (directii)",
    "NUMAR DE ECUATII: ", "SEMI-LATIME DE BANDA: ", "   DATELE STRUCTURII",
    "  TOPOLOGIA", "NOD", "ELEMENTE INCIDENTE",
    "   COORDONATE  (", "   ----------",
    "   ELEMENTE", "ELEMENT", "NI-NF", "ARIE", "FORTA AXIALA", "LUNGIME",
    "Cosinusi directori:", "( cosinusi directori )",
    "CARACTERISTICILE MATERIALELOR", "Elemente", "Densitate de masa", "Curba caracteristica:",
    true};
// clang-format on

const char* const LETTER[3] = {"X", "Y", "Z"};

// A unit text: kept in 20 characters, used trimmed.
std::string unit20(const std::string& s) { return fileio::Name(s).trim(); }
// Unit i's name without blanks. The echo uses unit 1 for coordinates and lengths, 2 for areas and
// 3 for forces.
std::string unitName(int i) { return M().UNITS(i).trim(); }

// Each I<1> width is INTWIDTH of the value written, so counts print without padding. NGL is
// written in a one-digit field.
void sizes(const Texts& t) {
  const auto& m = M();
  static const Format S1("(/,A,I<1>)");
  static const Format S2("(A,I<1>)");
  static const Format S3("(A,I1)");
  fileio::writef(REZ, S1, {t.nodes, m.NN}, {INTWIDTH(m.NN)});
  fileio::writef(REZ, S2, {t.elements, m.NEL}, {INTWIDTH(m.NEL)});
  fileio::writef(REZ, S3, {t.dofs, m.NGL});
  fileio::writef(REZ, S2, {t.incidence, m.MAX}, {INTWIDTH(m.MAX)});
  fileio::writef(REZ, S2, {t.moment, m.IDT}, {INTWIDTH(m.IDT)});
}

// Sets m.NRN to the number of nodes with at least one restrained direction. Nodes whose restraint
// values sum to zero are neither counted nor listed.
void restraints(const Texts& t) {
  auto& m = M();
  static const Format R1("(/,A)");
  static const Format R2("(A)");
  // `$` keeps the record open, so a node's number and the marks of its NGL directions share one
  // line. Each node line begins with a new record ('/'). For example, with NGL = 2 and only Y
  // blocked at node 4, the line reads the node number, then the free text, then "Y".
  static const Format R3("(/,TR3,I<1>,$)");
  static const Format R4("(TR6,A1,$)");
  static const Format R5_EN("(TR3,A4,$)");
  // A5 fits "Liber" and A4 fits "Free", so the free column keeps the width of its text.
  static const Format R5_RO("(TR3,A5,$)");
  fileio::writef(REZ, R1, {t.restrTitle});
  fileio::writef(REZ, R2, {t.restrHead});
  m.NRN = 0;
  for (int i = 1; i <= m.NN; ++i) {
    std::uint32_t sum = 0;  // 32-bit sum, wrapping without undefined behaviour
    for (int d = 1; d <= m.NGL; ++d) sum += static_cast<std::uint32_t>(m.RESTR(i, d));
    if (sum == 0) continue;
    m.NRN = m.NRN + 1;
    fileio::writef(REZ, R3, {i}, {INTWIDTH(m.NN)});
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(i, d) != 0)
        fileio::writef(REZ, R4, {LETTER[d - 1]});
      else
        fileio::writef(REZ, t.ro ? R5_RO : R5_EN, {t.freeText});
    }
  }
}

// The whole section, title included, is left out when no node has ELSUP. The scan stops at the
// first node that has it.
void supports(const Texts& t) {
  const auto& m = M();
  bool any = false;
  for (int i = 1; i <= m.NN && !any; ++i) any = m.NODES(i).ELSUP;
  if (!any) return;
  static const Format E1("(/,/,A)");
  static const Format E2("(A)");
  // <2> repeats the E10.3 field NGL times over node.KEL.v. The English form has three more blanks
  // before the first constant.
  static const Format E3_EN("(/,TR3,I<1>,TR3,<2>(TR3,1P,E10.3))");
  static const Format E3_RO("(/,TR3,I<1>,<2>(TR3,1P,E10.3))");
  fileio::writef(REZ, E1, {t.elasticTitle});
  fileio::writef(REZ, E2, {t.elasticHead});
  for (int i = 1; i <= m.NN; ++i) {
    const auto& node = m.NODES(i);
    if (!node.ELSUP) continue;
    fileio::writef(REZ, t.ro ? E3_RO : E3_EN,
                   {i, std::span<const float>(node.KEL.v, static_cast<std::size_t>(m.NGL))},
                   {INTWIDTH(m.NN), m.NGL});
  }
}

// Three blank records come before the equation count. The STRUCTURE DATA title written last heads
// the sections after it.
void equations(const Texts& t) {
  const auto& m = M();
  static const Format Q1("(/,/,/,TR3,A,I<1>)");
  static const Format Q2("(/,TR3,A,I<1>)");
  static const Format D1("(/,/,/,A)");
  fileio::writef(REZ, Q1, {t.equations, m.NEQ}, {INTWIDTH(m.NEQ)});
  fileio::writef(REZ, Q2, {t.bandwidth, m.MB}, {INTWIDTH(m.MB)});
  fileio::writef(REZ, D1, {t.dataTitle});
}

// Each node's row is padded with zeros to MAX places, and incident elements past MAX are left out.
// A negative MAX counts as 0. For example, with MAX = 3, a node on elements 5 and 7 prints 5 7 0.
void topology(const Texts& t) {
  const auto& m = M();
  const int wN = INTWIDTH(m.NN);
  static const Format T1("(/,/,A,/,'  ---------',/,A,TR<1>,A,/)");
  static const Format T2("(I<1>,TR3,<2>(I<3>,TR2))");
  fileio::writef(REZ, T1, {t.topoTitle, t.nodeCol, t.incidentCol}, {wN});
  const int max = m.MAX > 0 ? m.MAX : 0;
  for (int i = 1; i <= m.NN; ++i) {
    const auto& inc = m.NODES(i).INCID;
    std::vector<int> list(static_cast<std::size_t>(max), 0);
    for (int k = 1; k <= max && k <= inc.size(); ++k) list[static_cast<std::size_t>(k - 1)] = inc(k);
    fileio::writef(REZ, T2, {i, std::span<const int>(list)}, {wN, max, INTWIDTH(m.NEL)});
  }
}

// Tab stops come from the node-number width wN, 16 columns apart: X at wN+5, Y at wN+21, Z at
// wN+37. The fourth parameter is the width of the node number itself.
void coordinates(const Texts& t) {
  const auto& m = M();
  const int wN = INTWIDTH(m.NN);
  static const Format C1("(/,/,A)");
  static const Format C2("(A)");
  static const Format C3_2("(T1,A,T<1>,A,T<2>,A,/)");
  static const Format C3_3("(T1,A,T<1>,A,T<2>,A,T<3>,A,/)");
  static const Format C4_2("(I<4>,T<1>,A,T<2>,A)");
  static const Format C4_3("(I<4>,T<1>,A,T<2>,A,T<3>,A)");
  fileio::writef(REZ, C1, {std::string(t.coordTitle) + unitName(1) + ")"});
  fileio::writef(REZ, C2, {t.coordLine});
  // Only NGL = 3 writes a Z column; any other NGL writes X and Y.
  const bool space = m.NGL == 3;
  const fileio::Params cols = {wN + 5, wN + 21, wN + 37, wN};
  if (space)
    fileio::writef(REZ, C3_3, {t.nodeCol, "X", "Y", "Z"}, cols);
  else
    fileio::writef(REZ, C3_2, {t.nodeCol, "X", "Y"}, cols);
  float x[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= m.NN; ++i) {
    model::readCoord(i, x);
    if (space)
      fileio::writef(REZ, C4_3, {i, tidyG(x[0]), tidyG(x[1]), tidyG(x[2])}, cols);
    else
      fileio::writef(REZ, C4_2, {i, tidyG(x[0]), tidyG(x[1])}, cols);
  }
  // U_X is closed once readCoord has given the coordinates of every node.
  fileio::close(model::U_X);
}

// Element numbers take INTWIDTH(NEL) and end nodes INTWIDTH(NN), one blank apart. Area, force and
// length stand at tabs 19, 33 and 47, under their headings and the unit row.
void elements(const Texts& t) {
  const auto& m = M();
  static const Format L1("(/,/,A)");
  static const Format L2("(A)");
  static const Format L3("(/,A,T9,A,T19,A,T33,A,T47,A)");
  static const Format L4("(T19,A,T33,A,T47,A,/)");
  static const Format L5("(I<1>,T9,I<2>,TR1,I<2>,T19,A,T33,A,T47,A)");
  fileio::writef(REZ, L1, {t.elemTitle});
  fileio::writef(REZ, L2, {"   --------"});
  fileio::writef(REZ, L3, {t.elemCol, t.endNodes, t.area, t.force, t.length});
  fileio::writef(REZ, L4,
                 {parens(unitName(2)), parens(unitName(3)), parens(unitName(1))});
  for (int e = 1; e <= m.NEL; ++e) {
    const auto& el = m.ELEMS(e);
    fileio::writef(REZ, L5, {e, el.IN, el.FN, tidyG(el.AREA), tidyG(el.N0), tidyG(el.L0)},
                   {INTWIDTH(m.NEL), INTWIDTH(m.NN)});
  }
}

// The direction cosines COS0 are written two per element in the plane and three when NGL = 3. The
// subheading then moves from tab 10 to tab 17.
void cosines(const Texts& t) {
  const auto& m = M();
  static const Format K1("(/,/,A)");
  static const Format K2("(/,'ELEMENT',T10,'TETAX',T26,'TETAY',/,' ',T10,A,/)");
  static const Format K3("(/,'ELEMENT',T10,'TETAX',T26,'TETAY',T42,'TETAZ',/,' ',T17,A,/)");
  static const Format K4_2("(I<1>,T10,A,T26,A)");
  static const Format K4_3("(I<1>,T10,A,T26,A,T42,A)");
  fileio::writef(REZ, K1, {t.cosTitle});
  const bool space = m.NGL == 3;
  fileio::writef(REZ, space ? K3 : K2, {t.cosSub});
  for (int e = 1; e <= m.NEL; ++e) {
    const auto& c = m.ELEMS(e).COS0;
    if (space)
      fileio::writef(REZ, K4_3, {e, tidyG(c(1)), tidyG(c(2)), tidyG(c(3))}, {INTWIDTH(m.NEL)});
    else
      fileio::writef(REZ, K4_2, {e, tidyG(c(1)), tidyG(c(2))}, {INTWIDTH(m.NEL)});
  }
}

// A number text written with all its 24 characters.
std::string tidyG24(float v) { return fileio::FText<24>(tidyG(v)).str(); }

// Each of the five material slots with a nonzero LASTEL gets one row: its element range, its
// number and its density RO. The range starts at 1 for slot 1, otherwise one past the previous
// slot's LASTEL. For example, with LASTEL = {10, 25, 0, 0, 0}, the rows are 1–10 and 11–25.
void materials(const Texts& t) {
  const auto& m = M();
  // unit20 keeps at most 20 characters before trimming, so a composed unit longer than that is
  // cut. The density unit is built from the already cut acceleration text.
  const std::string accel = unit20(unitName(1) + "/" + "sec2");
  const std::string density = unit20(unitName(3) + "/" + accel + "/(" + unitName(1) + "*" + unitName(2) + ")");
  static const Format M1("(/,/,TR4,A,/,TR4,29('-'))");
  static const Format M2("(/,A,T11,A,T21,A,A)");
  static const Format M3("(/,I<1>,TR2,I<1>,T13,I1,T21,A)");
  fileio::writef(REZ, M1, {t.matTitle});
  fileio::writef(REZ, M2, {t.elemsCol, "Material", t.densityCol, "  (" + density + ")"});
  const int wE = INTWIDTH(m.NEL);
  for (int k = 1; k <= 5; ++k) {
    if (m.LASTEL(k) == 0) continue;
    const int first = (k == 1 || m.LASTEL(k - 1) == 0) ? 1 : m.LASTEL(k - 1) + 1;
    fileio::writef(REZ, M3, {first, m.LASTEL(k), k, tidyG24(m.RO(k))}, {wE});
  }
}

// The five values of one curve row as number texts.
std::array<std::string, 5> row(const model::Fix2<float, 5, 5>& values, int k) {
  std::array<std::string, 5> v;
  for (int s = 1; s <= 5; ++s) v[static_cast<std::size_t>(s - 1)] = tidyG(values(k, s));
  return v;
}

// The title is always written; with nmat == 0 nothing follows it. Otherwise each used slot gets a
// row of moduli Y0 and a row of stresses SIGMA. Slots 2 to 5 also get Y0_ and SIGMA_.
void curves(const Texts& t, int nmat) {
  const auto& m = M();
  static const Format M4("(/,A)");
  // The material number takes one digit (I1), then the heading, then the five values on the next
  // line.
  static const Format MODULI("(I1,TR2,A,/,TR1,5(A,TR2))");  // a moduli row, either curve
  static const Format STRESSES("(A,/,TR1,5(A,TR2),/)");    // a stress row, either curve
  fileio::writef(REZ, M4, {t.curveTitle});
  if (nmat == 0) return;
  const std::string stress = unit20(unitName(3) + "/" + unitName(2));
  // The head text is joined with the stress unit (unit 3 over unit 2) and "):" to make the row's
  // heading.
  auto moduli = [&](const char* head, const model::Fix2<float, 5, 5>& y, int k) {
    const auto v = row(y, k);
    fileio::writef(REZ, MODULI, {k, head + stress + "):", v[0], v[1], v[2], v[3], v[4]});
  };
  auto stresses = [&](const char* head, const model::Fix2<float, 5, 5>& y, int k) {
    const auto v = row(y, k);
    fileio::writef(REZ, STRESSES, {head + stress + "):", v[0], v[1], v[2], v[3], v[4]});
  };
  for (int k = 1; k <= 5; ++k) {
    if (m.LASTEL(k) == 0) continue;
    moduli("Y0  (", m.Y0, k);
    stresses("   SIGMA  (", m.SIGMA, k);
    if (k < 2) continue;
    moduli("Y0_  (", m.Y0_, k);
    stresses("   SIGMA_  (", m.SIGMA_, k);
  }
}

// Sections are written in the order of these calls. restraints recomputes NRN on every echo.
void echo(const Texts& t, int nmat) {
  sizes(t);
  restraints(t);
  supports(t);
  equations(t);
  topology(t);
  coordinates(t);
  elements(t);
  cosines(t);
  materials(t);
  curves(t, nmat);
}

}  // namespace

// Both entry points run the same echo and differ only in their table of texts.
void ECHOSTRRO(int NMAT) { echo(RO, NMAT); }
void ECHOSTREN(int NMAT) { echo(EN, NMAT); }

}  // namespace reports
