// The head of the Geometry File: comment lines and title, header, restraint
// and elastic-support sections; and the three unit lines after the checks.
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <limits>
#include <vector>

#include "fileio/fileio.h"
#include "input/geometry.h"
#include "input/geomsg.h"
#include "model/model.h"

namespace input {

using fileio::CON;
using fileio::Format;
using model::M;
using namespace geo;

namespace {

void readTitle() {
  auto& m = M();
  fileio::readLine(GEO, m.TITLE);
  while (m.TITLE[0] == '/' && m.TITLE[1] == '/') fileio::readLine(GEO, m.TITLE);
  static const Format F("(/,' ',TR2,A,/,' ',TR2,<1>('='),/)");
  const std::string title = m.TITLE.trim();
  const int n = static_cast<int>(title.size());
  fileio::writef(CON, F, {title}, {n});
  fileio::writef(REZ, F, {title}, {n});
}

// The smallest integer has no magnitude and the largest MAX no even successor:
// the header refuses them before any report writes them.
void refuseExtremes() {
  const auto& m = M();
  const std::pair<const char*, int> values[] = {{"NN", m.NN},           {"NEL", m.NEL}, {"NGL", m.NGL},
                                                {"kodTopo", m.kodTopo}, {"MAX", m.MAX}, {"IDT", m.IDT}};
  bool bad = false;
  for (const auto& [name, v] : values) {
    if (v != INT_MIN && !(v == INT_MAX && name == std::string_view("MAX"))) continue;
    reportError(std::string(tr("** ERROR: Header: ", "** EROARE: Antet: ")) + name + " = " + std::to_string(v) +
                tr(" is out of range.", " este in afara domeniului."));
    bad = true;
  }
  if (bad) stopGeometry();
}

void readHeader() {
  auto& m = M();
  fileio::read(GEO, {m.NN, m.NEL, m.NGL, m.kodTopo, m.MAX, m.IDT});
  refuseExtremes();
  // clang-format off
  static const Format SIZES_EN("(/,'  NUMBER OF NODES =',I4,/,'  NUMBER OF ELEMENTS =',I4,/,"
                               "'  NUMBER OF DEGRES OF FREEDOM =',I4)");
  static const Format SIZES_RO("(/,'  NUMARUL NODURILOR =',I4,/,'  NUMARUL ELEMENTELOR =',I4,/,"
                               "'  NUMARUL GRADELOR DE LIBERTATE =',I4)");
  static const Format MAX_EN("(/,'  MAXIMUN NUMBER OF INCIDENT ELEMENTS IN A NODE =',I4)");
  static const Format MAX_RO("('  NUMARUL MAXIM DE ELEMENTE INCIDENTE IN NOD =',I4)");
  static const Format TOPO_EN("('  Topology Code =',I2)");
  static const Format TOPO_RO("('  Cod Topologie =',I2)");
  static const Format IDT_EN("(/,'  INDEX OF INITIAL MOMENT =',I4)");
  static const Format IDT_RO("('  INDICELE MOMENTULUI INITIAL =',I4)");
  // clang-format on
  const bool ro = m.LANGRO;
  fileio::writef(CON, ro ? SIZES_RO : SIZES_EN, {m.NN, m.NEL, m.NGL});
  if (m.kodTopo == 0)
    fileio::writef(CON, ro ? MAX_RO : MAX_EN, {m.MAX});
  else
    fileio::writef(CON, ro ? TOPO_RO : TOPO_EN, {m.kodTopo});
  fileio::writef(CON, ro ? IDT_RO : IDT_EN, {m.IDT});
}

int dims() { return M().NGL > 0 ? M().NGL : 0; }

// Codes c(1..NGL) for the nodes a..b. Items a "/" leaves unread keep the
// previous record's values (zeros before the first record).
void readRestraints() {
  auto& m = M();
  model::allocRestr();
  int a = 0, b = 0;
  std::vector<int> c(static_cast<std::size_t>(dims()), 0);
  bool bad = false;
  for (int rec = 1;; ++rec) {
    if (fileio::read(GEO, {a, b, std::span<int>(c)}, fileio::ERREXIT) != fileio::IoStat::OK) break;
    if (b < a) continue;
    if (a < 1 || b > m.NN) {
      reportRange(Section::RESTRAINTS, rec, true, a < 1 ? a : b, m.NN);
      bad = true;
      continue;
    }
    for (int n = a; n <= b; ++n)
      for (int d = 1; d <= dims(); ++d) m.RESTR(n, d) = c[static_cast<std::size_t>(d - 1)];
  }
  if (bad) stopGeometry();
}

// Node n and its constants k(1..NGL). A constant that a "/" or a null value
// leaves unread keeps the node's own earlier constant: it is read into a slot
// that the reader can never fill with a NaN.
void readSupports() {
  auto& m = M();
  model::allocElastk();
  const float unread = std::numeric_limits<float>::quiet_NaN();
  int n = 0;
  std::vector<float> k(static_cast<std::size_t>(dims()));
  bool bad = false;
  for (int rec = 1;; ++rec) {
    k.assign(k.size(), unread);
    if (fileio::read(GEO, {n, std::span<float>(k)}, fileio::ERREXIT) != fileio::IoStat::OK) break;
    if (n < 1 || n > m.NN) {
      reportRange(Section::SUPPORTS, rec, true, n, m.NN);
      bad = true;
      continue;
    }
    for (int d = 1; d <= dims(); ++d) {
      const float v = k[static_cast<std::size_t>(d - 1)];
      if (!std::isnan(v)) m.ELASTK(n, d) = v;
    }
    m.NELAST = m.NELAST + 1;
    auto& node = m.NODES(n);
    node.ELSUP = true;
    for (int d = 1; d <= dims() && d <= 3; ++d) node.KEL(d) = m.ELASTK(n, d);
  }
  if (bad) stopGeometry();
}

}  // namespace

void READHEAD() {
  readTitle();
  readHeader();
  CHECKSIZES();
  model::allocNodes();
  readRestraints();
  readSupports();
}

void READUNITS() {
  auto& m = M();
  for (int i = 1; i <= 3; ++i) fileio::readLine(GEO, m.UNITS(i));
}

}  // namespace input
