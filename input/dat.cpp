// The rest of the Geometry File: nodes, topology, element groups, materials;
// then the element geometry, the step-0 element states and the exports.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "input/geometry.h"
#include "input/geomsg.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/helpers.h"
#include "reports/structecho.h"

namespace input {

using fileio::CON;
using fileio::CONERR;
using fileio::Format;
using fileio::IoStat;
using model::M;
using reports::INTWIDTH;
using namespace geo;

namespace {

std::size_t dims() { return static_cast<std::size_t>(M().NGL); }
int clampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

void countMessage(const char* en1, const char* ro1, const char* en2, const char* ro2, long long count,
                  bool consoleFirst) {
  static const Format F("(/,/,/,A,I4,A,/,/)");
  const char* a = tr(en1, ro1);
  const char* b = tr(en2, ro2);
  fileio::writef(consoleFirst ? CONERR : REZ, F, {a, clampInt(count), b});
  fileio::writef(consoleFirst ? REZ : CONERR, F, {a, clampInt(count), b});
}

void nodeCountMessage(int count) {
  countMessage(" NUMBER OF READ NODES", " NUMARUL DE NODURI CITIT", "  DIFFERENT FROM \"NN\"",
               "  DIFERIT DE \"NN\"", count, false);
}

// The nodes that no record gave, one line each up to a few, then their count.
bool reportMissingNodes(const std::vector<bool>& given) {
  constexpr int SHOWN = 20;
  int missing = 0;
  for (int n = 1; n <= M().NN; ++n) {
    if (given[static_cast<std::size_t>(n)]) continue;
    missing = missing + 1;
    if (missing <= SHOWN)
      reportError(tr("** ERROR: Coordinates: Node ", "** EROARE: Coordonate: Nodul ") + std::to_string(n) +
                  tr(" has no coordinates.", " nu are coordonate."));
  }
  if (missing > SHOWN)
    reportError(tr("** ERROR: Coordinates: ", "** EROARE: Coordonate: ") + std::to_string(missing) +
                tr(" nodes in all have no coordinates.", " noduri in total nu au coordonate."));
  return missing > 0;
}

// Node records into "x.unf". A count other than NN, a node given twice or a
// node without coordinates ends the run: every element must be measured from
// coordinates that were given.
void readNodes() {
  auto& m = M();
  model::openX(fileio::Status::NEW);
  int node = 0;
  std::vector<float> x(dims(), 0.0f);
  std::vector<bool> given(static_cast<std::size_t>(m.NN) + 1, false);
  int count = 0;
  bool bad = false;
  for (int rec = 1;; ++rec) {
    if (fileio::read(GEO, {node, std::span<float>(x)}, fileio::ERREXIT) != IoStat::OK) break;
    if (node < 1 || node > m.NN) {
      reportRange(Section::NODES, rec, true, node, m.NN);
      bad = true;
      continue;
    }
    if (given[static_cast<std::size_t>(node)]) {
      reportRecord(Section::NODES, rec,
                   tr("Node ", "Nodul ") + std::to_string(node) + tr(" given twice.", " dat de doua ori."));
      bad = true;
    }
    given[static_cast<std::size_t>(node)] = true;
    model::writeCoord(node, x.data());
    count = count + 1;
  }
  if (count != m.NN) nodeCountMessage(count);
  bad = reportMissingNodes(given) || bad;
  if (bad || count != m.NN) stopGeometry();
}

void halfBandwidthLine() {
  static const Format F("(/,A,I<1>)");
  fileio::writef(CON, F, {tr("  HALF BANDWIDTH = ", "  SEMI-LATIMEA DE BANDA = "), M().MB}, {INTWIDTH(M().MB)});
}

// One incidence list per node; the end nodes follow from the slots.
void readIncidenceLists() {
  auto& m = M();
  int node = 0;
  std::vector<int> list(static_cast<std::size_t>(m.MAX), 0);
  int lines = 0;
  bool bad = false;
  for (int rec = 1;; ++rec) {
    if (fileio::read(GEO, {node, std::span<int>(list)}, fileio::ERREXIT) != IoStat::OK) break;
    bool ok = true;
    if (node < 1 || node > m.NN) {
      reportRange(Section::TOPOLOGY, rec, true, node, m.NN);
      ok = false;
    }
    for (int e : list) {
      if (e < 0 || e > m.NEL) {
        reportRange(Section::TOPOLOGY, rec, false, e, m.NEL);
        ok = false;
      }
    }
    bad = bad || !ok;
    if (!ok) continue;
    auto& inc = m.NODES(node).INCID;
    for (int k = 1; k <= m.MAX; ++k) inc(k) = list[static_cast<std::size_t>(k - 1)];
    lines = lines + 1;
  }
  if (bad) stopGeometry();
  if (lines != m.NN) {
    nodeCountMessage(lines);
    return;  // no end node derived, no bandwidth: the geometry pass stops the run
  }
  for (int n = 1; n <= m.NN; ++n) {
    const auto& inc = m.NODES(n).INCID;
    for (int k = 1; k <= m.MAX / 2; ++k)
      if (inc(2 * k - 1) != 0) m.ELEMS(inc(2 * k - 1)).FN = n;
    for (int k = 1; k <= m.MAX / 2; ++k)
      if (inc(2 * k) != 0) m.ELEMS(inc(2 * k)).IN = n;
  }
  BANDWIDTH();
  halfBandwidthLine();
}

// e, IN, FN in the listing line of a topology message.
void listing(int e, int a, int b) {
  static const Format F("(I<1>,':',TR2,I<2>,TR2,I<2>)");
  const int v = std::max({INTWIDTH(M().NN), INTWIDTH(a), INTWIDTH(b)});
  fileio::writef(REZ, F, {e, a, b}, {INTWIDTH(M().NEL), v});
}

void endNodeMessage(int e, const char* en, const char* ro) {
  static const Format F("(/,A,I<1>,A)");
  fileio::writef(REZ, F, {tr("** ERROR: Topology: Element ", "** EROARE: Topologie: Elementul "), e, tr(en, ro)},
                 {INTWIDTH(M().NEL)});
}

void takeEnds(int e, int a, int b) {
  auto& m = M();
  auto& el = m.ELEMS(e);
  if (el.IN > 0 && el.FN > 0) {
    static const Format F("(/,A,I<1>,'.',/,A)");
    fileio::writef(REZ, F,
                   {tr("** ERROR: Topology: Multiple Declaration for Element ",
                       "** EROARE: Topologie: Declaratii multiple pentru elementul "),
                    e,
                    tr("          The last inputed values are taken as end nodes.",
                       "           Ultimile valorile introduse sunt luate ca noduri de capat.")},
                   {INTWIDTH(m.NEL)});
    listing(e, el.IN, el.FN);
    listing(e, a, b);
  }
  el.IN = a;
  el.FN = b;
  if (a <= 0 || b <= 0) {
    endNodeMessage(e, ": End Nodes <=0.", ": Noduri de capat <= 0.");
    listing(e, a, b);
    if (a <= 0) el.IN = -1;
    if (b <= 0) el.FN = -1;
  }
  if (a > m.NN || b > m.NN) {
    endNodeMessage(e, ": End Nodes > No. of Nodes.", ": Noduri de capat > Nr. nodurilor.");
    listing(e, a, b);
    if (a > m.NN) el.IN = -1;
    if (b > m.NN) el.FN = -1;
  }
}

// Element, initial node, final node; the incidence lists follow from them.
void readElementEnds() {
  auto& m = M();
  int e = 0, a = 0, b = 0;
  bool bad = false;
  for (int rec = 1;; ++rec) {
    if (fileio::read(GEO, {e, a, b}, fileio::ERREXIT) != IoStat::OK) break;
    if (e < 1 || e > m.NEL) {
      reportRange(Section::TOPOLOGY, rec, false, e, m.NEL);
      bad = true;
      continue;
    }
    // The smallest integer has no width in the listing lines: refused here.
    if (a == INT_MIN || b == INT_MIN) {
      reportRange(Section::TOPOLOGY, rec, true, INT_MIN, m.NN);
      bad = true;
      continue;
    }
    takeEnds(e, a, b);
  }
  if (bad) stopGeometry();
  INCIDENCE();
  BANDWIDTH();
  halfBandwidthLine();
}

// Area and initial axial force of the elements e1..e2.
void readGroups() {
  auto& m = M();
  int e1 = 0, e2 = 0;
  float area = 0.0f, force = 0.0f;
  long long count = 0;
  bool bad = false;
  for (int rec = 1;; ++rec) {
    if (fileio::read(GEO, {e1, e2, area, force}, fileio::ERREXIT) != IoStat::OK) break;
    if (e2 == 0) e2 = e1;
    count = count + (static_cast<long long>(e2) - e1 + 1);
    if (e2 < e1) continue;
    if (e1 < 1 || e2 > m.NEL) {
      reportRange(Section::GROUPS, rec, false, e1 < 1 ? e1 : e2, m.NEL);
      bad = true;
      continue;
    }
    for (int e = e1; e <= e2; ++e) {
      m.ELEMS(e).AREA = area;
      m.ELEMS(e).N0 = force;
    }
  }
  if (count != m.NEL)
    countMessage(" NUMBER OF READ ELEMENTS", " NUMARUL DE ELEMENTE CITIT", "  DIFFERENT FROM \"NEL\"",
                 "  DIFERIT DE \"NEL\"", count, true);
  if (bad) stopGeometry();
}

// Ten reals of a curve, moduli and end stresses in turn, into the tables as
// read: a value the read leaves untouched keeps the table's.
IoStat readCurve(model::Fix2<float, 5, 5>& y0, model::Fix2<float, 5, 5>& sigma, int t, int exits) {
  float v[10];
  for (int s = 1; s <= 5; ++s) {
    v[2 * s - 2] = y0(t, s);
    v[2 * s - 1] = sigma(t, s);
  }
  const IoStat st = fileio::read(GEO, {std::span<float>(v, 10)}, exits);
  for (int s = 1; s <= 5; ++s) {
    y0(t, s) = v[2 * s - 2];
    sigma(t, s) = v[2 * s - 1];
  }
  return st;
}

// Up to five material types; returns how many were read completely.
int readMaterials() {
  auto& m = M();
  for (int t = 1; t <= 5; ++t) {
    m.RO(t) = 0.0f;
    m.LASTEL(t) = 0;
  }
  int nmat = 0;
  int itm = 0;
  for (;;) {
    // The type's last element and density go into its tables as they are
    // read; the slots the reader leaves untouched change nothing.
    int last = INT_MIN;
    float ro = std::numeric_limits<float>::quiet_NaN();
    const IoStat st = fileio::read(GEO, {itm, last, ro}, fileio::ERREXIT);
    if (itm >= 1 && itm <= 5) {
      if (last != INT_MIN) m.LASTEL(itm) = last;
      if (!std::isnan(ro)) m.RO(itm) = ro;
    }
    if (st != IoStat::OK) break;
    if (itm < 1 || itm > 5) {
      fileio::write(CONERR, {tr(" * Error: ITM=", " * Eroare: ITM ="), itm,
                          tr(" must be less than 5!", " trebuie sa fie mai mic decat 5!")});
      stopQuietly();
    }
    readCurve(m.Y0, m.SIGMA, itm, fileio::NOEXIT);
    if (itm >= 2 && readCurve(m.Y0_, m.SIGMA_, itm, fileio::ERREXIT) != IoStat::OK) break;
    nmat = nmat + 1;
  }
  return nmat;
}

[[noreturn]] void topologyError(int e) {
  const auto& el = M().ELEMS(e);
  fileio::write(CONERR, {tr(" * Error in Topology specification:", " * Eroare in specificarea topologiei:")});
  static const Format LINE("(/,'  Element:',I4,TR4,A,I4,TR4,A,I4)");
  fileio::writef(CONERR, LINE,
                 {e, tr("Initial Node =", "Nod initial ="), el.IN, tr("Final Node =", "Nod final ="), el.FN});
  static const Format STOPPED("(A)");
  fileio::writef(CONERR, STOPPED, {tr(" * Stopped by \"DAT\"", " * Stopat de \"DAT\"")});
  stopQuietly();
}

// An element without area carries no initial stress (one with a force but
// no area is refused after the geometry pass).
float initialStress(const model::ELEMREC& el) { return el.AREA != 0.0f ? el.N0 / el.AREA : 0.0f; }

// Coordinates of node n from "x.unf"; false when the record does not exist.
bool coordinates(int n, std::vector<float>& x) {
  if (n < 1) return false;
  return model::readCoord(n, x.data(), fileio::ERREXIT);
}

// Ends of a length that single precision cannot hold (a difference or the
// length itself overflows): the element is reported and the run ends.
bool finiteLength(int e, const std::vector<float>& d, double len) {
  bool finite = std::isfinite(static_cast<float>(len));
  for (float v : d) finite = finite && std::isfinite(v);
  if (!finite) {
    const auto& el = M().ELEMS(e);
    reportError(tr("** ERROR: Element ", "** EROARE: Elementul ") + std::to_string(e) +
                tr(": the length from node ", ": lungimea de la nodul ") + std::to_string(el.IN) +
                tr(" to node ", " la nodul ") + std::to_string(el.FN) +
                tr(" is not a finite number.", " nu este un numar finit."));
  }
  return finite;
}

// Length, direction cosines and step-0 state of every element. Returns the
// first element of zero length, 0 when there is none; an element whose length
// is not finite is reported and the run ends after the pass.
int firstPass() {
  auto& m = M();
  model::openEl(m.IDT == 0 ? fileio::Status::NEW : fileio::Status::OLD);
  std::vector<float> xi(dims()), xj(dims()), d(dims()), c(dims());
  int firstZero = 0;
  bool infinite = false;
  for (int e = 1; e <= m.NEL; ++e) {
    auto& el = m.ELEMS(e);
    if (!coordinates(el.IN, xi) || !coordinates(el.FN, xj)) topologyError(e);
    double sum = 0.0;
    for (std::size_t k = 0; k < dims(); ++k) {
      d[k] = xj[k] - xi[k];
      sum += static_cast<double>(d[k]) * static_cast<double>(d[k]);
    }
    const double len = std::sqrt(sum);
    if (!finiteLength(e, d, len)) {
      infinite = true;
      continue;
    }
    if (len == 0.0) {
      static const Format F("(' ',T9,A,I4,A)");
      fileio::writef(REZ, F, {tr("ELEMENT ", "ELEMENTUL "), e, tr(" HAS ZERO LENGTH", " ARE LUNGIME ZERO")});
      if (firstZero == 0) firstZero = e;
      continue;
    }
    for (std::size_t k = 0; k < dims(); ++k) c[k] = static_cast<float>(static_cast<double>(d[k]) / len);
    const float sigma0 = initialStress(el);
    model::STATEREC s;
    s.CHORD.allocate(m.NGL);
    for (int k = 1; k <= m.NGL; ++k) s.CHORD(k) = c[static_cast<std::size_t>(k - 1)];
    s.LAMBDA = 1.0f;
    s.NAX = el.N0;
    s.ISEG = 0;
    s.SIGREF = sigma0;
    s.ET = 1.0f;
    s.SIG = sigma0;
    s.LAMREF = 1.0f;
    model::writeState(0, e, s);
    for (int k = 1; k <= m.NGL; ++k) el.COS0(k) = c[static_cast<std::size_t>(k - 1)];
    el.L0 = static_cast<float>(len);
  }
  if (infinite) stopGeometry();
  return firstZero;
}

// The first modulus of each element's curve into its step-0 state and E0FAC.
void secondPass() {
  auto& m = M();
  model::STATEREC s;
  for (int e = 1; e <= m.NEL; ++e) {
    model::readState(0, e, s);
    const int t = model::ELEMTYPE(e);
    const float E = s.SIGREF >= 0.0f ? m.Y0(t, 1) : m.Y0_(t, 1);
    m.ELEMS(e).E0FAC = s.SIGREF / E + 1.0f;
    s.ET = E;
    model::writeState(0, e, s);
  }
}

// A zero modulus on a curve: its end strains and the material law divide by it.
bool zeroModuli(int t, const model::Fix2<float, 5, 5>& y0, const char* en, const char* ro) {
  bool found = false;
  for (int s = 1; s <= 5; ++s) {
    if (y0(t, s) != 0.0f) continue;
    reportError(tr("** ERROR: Material type ", "** EROARE: Materialul de tip ") + std::to_string(t) + ": " +
                tr(en, ro) + std::to_string(s) + tr(" is 0.", " este 0."));
    found = true;
  }
  return found;
}

// Element data the analysis would turn into infinities and NaNs: a zero
// modulus on a curve that an element uses, a cable (type 1, no compression
// curve) with a compressive initial force, an initial force on an element
// without area. Each is reported; then the run ends.
void refuseUnusableData() {
  const auto& m = M();
  const auto used = model::TYPESUSED();
  bool bad = false;
  for (int t = 1; t <= 5; ++t) {
    if (!used(t)) continue;
    if (m.RO(t) < 0.0f) {
      reportError(tr("** ERROR: Material type ", "** EROARE: Materialul de tip ") + std::to_string(t) +
                  tr(": negative mass density.", ": densitate de masa negativa."));
      bad = true;
    }
    bad = zeroModuli(t, m.Y0, "tension modulus of segment ", "modulul de intindere al segmentului ") || bad;
    if (t >= 2)
      bad = zeroModuli(t, m.Y0_, "compression modulus of segment ", "modulul de compresiune al segmentului ") || bad;
  }
  for (int e = 1; e <= m.NEL; ++e) {
    const auto& el = m.ELEMS(e);
    const char* en = nullptr;
    const char* ro = nullptr;
    if (el.AREA < 0.0f) {
      en = ": negative area.";
      ro = ": arie negativa.";
    } else if (el.AREA == 0.0f && el.N0 != 0.0f) {
      en = ": initial axial force without area.";
      ro = ": forta axiala initiala fara arie.";
    } else if (initialStress(el) < 0.0f && model::ELEMTYPE(e) == 1) {
      en = ": a cable (type 1) cannot take a compressive initial force.";
      ro = ": un cablu (tip 1) nu poate prelua o forta initiala de compresiune.";
    }
    if (!en) continue;
    reportError(tr("** ERROR: Element ", "** EROARE: Elementul ") + std::to_string(e) + tr(en, ro));
    bad = true;
  }
  if (bad) stopGeometry();
}

// Elements without area are accepted (they carry nothing); the console names
// them as ranges, lines of at most 80 characters.
void warnWithoutArea() {
  const auto& m = M();
  std::string line = tr(" * Warning: elements without area:", " * Atentie: elemente fara arie:");
  bool any = false;
  static const Format F("(A)");
  for (int e = 1; e <= m.NEL; ++e) {
    if (m.ELEMS(e).AREA != 0.0f || (e > 1 && m.ELEMS(e - 1).AREA == 0.0f)) continue;
    int last = e;
    while (last < m.NEL && m.ELEMS(last + 1).AREA == 0.0f) last = last + 1;
    // Appended piece by piece: " " + a temporary makes GCC 12 warn of a
    // restrict overlap in the standard library.
    std::string range = " ";
    range += std::to_string(e);
    if (last > e) range += '-' + std::to_string(last);
    if (line.size() + range.size() > 80) {
      fileio::writef(CON, F, {line});
      line = "  ";
    }
    line += range;
    any = true;
  }
  if (any) fileio::writef(CON, F, {line});
}

void strainBreakpoints() {
  auto& m = M();
  for (int t = 1; t <= 5; ++t) {
    if (m.LASTEL(t) == 0) continue;
    m.STRAIN(t, 1) = m.SIGMA(t, 1) / m.Y0(t, 1);
    for (int s = 2; s <= 5; ++s)
      m.STRAIN(t, s) = m.STRAIN(t, s - 1) + (m.SIGMA(t, s) - m.SIGMA(t, s - 1)) / m.Y0(t, s);
    if (t < 2) continue;
    m.STRAIN_(t, 1) = m.SIGMA_(t, 1) / m.Y0_(t, 1);
    for (int s = 2; s <= 5; ++s)
      m.STRAIN_(t, s) = m.STRAIN_(t, s - 1) + (m.SIGMA_(t, s) - m.SIGMA_(t, s - 1)) / m.Y0_(t, s);
  }
}

}  // namespace

void DAT(int& NMAT) {
  auto& m = M();
  char heading[80];
  fileio::readLine(GEO, heading, sizeof heading);
  readNodes();
  if (m.kodTopo == 0)
    readIncidenceLists();
  else
    readElementEnds();
  readGroups();
  NMAT = readMaterials();
  const bool badCount = NMAT == 0 || NMAT > 5;
  if (badCount) {
    static const Format F("(/,A,I3,A)");
    const char* a = tr(" * Error: Number of read materials =", " * Eroare: Numarul de materiale citite =");
    fileio::writef(REZ, F, {a, NMAT, " - INVALID!"});
    fileio::writef(CONERR, F, {a, NMAT, " - INVALID!"});
  }
  const int zero = firstPass();
  if (badCount) {
    if (m.LANGRO)
      reports::ECHOSTRRO(NMAT);
    else
      reports::ECHOSTREN(NMAT);
    fileio::stop("\"DAT\"", STOP_STATUS);
  }
  if (zero != 0) {
    // The analysis divides by the initial length.
    static const Format F("(/,A,I<1>,A)");
    const char* a = tr(" * Element ", " * Elementul ");
    const char* b = tr(" has zero length: the analysis cannot run.", " are lungime zero: analiza nu poate rula.");
    fileio::writef(REZ, F, {a, zero, b}, {INTWIDTH(zero)});
    fileio::writef(CONERR, F, {a, zero, b}, {INTWIDTH(zero)});
    stopGeometry();
  }
  secondPass();
  refuseUnusableData();
  warnWithoutArea();
  strainBreakpoints();
  model::writeNei();
  model::writeElem0();
}

}  // namespace input
