// Checks of the Geometry File head: sizes, MAX, restraints, elements for the
// free nodes, elastic supports on restrained directions.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "fileio/fileio.h"
#include "input/geometry.h"
#include "input/geomsg.h"
#include "model/model.h"
#include "reports/helpers.h"

namespace input {

using fileio::CONERR;
using fileio::Format;
using model::M;
using reports::INTWIDTH;
using namespace geo;

namespace {

// Error items in the order they are reported.
enum Item { SIZES, RESTRAINTS, ELEMENTS, DOFS, MAX_ODD, MAX_SMALL, ITEMS };

// Collects everything the checks find, so that all the errors are reported together before the run
// stops; `item` is indexed by Item and reportItems walks it in that order. any() is true when an
// item or the support error is set.
struct Found {
  std::array<bool, ITEMS> item{};
  bool supports = false;  // an elastic support on a restrained direction
  int maxRead = 0;        // MAX as read
  int restrained = 0;     // R, restrained directions
  double tables = 0.0;    // bytes the tables would take, when more than the memory
  long long memory = 0;   // bytes of memory
  bool any() const {
    for (bool b : item)
      if (b) return true;
    return supports;
  }
};

// A direction is in error only when all three hold: the node has the elastic-support flag, its
// constant on direction d is nonzero and its restraint code there is nonzero.
bool badSupport(int n, int d) {
  const auto& m = M();
  return m.NODES(n).ELSUP && m.ELASTK(n, d) != 0.0f && m.RESTR(n, d) != 0;
}

bool badSupportNode(int n) {
  for (int d = 1; d <= M().NGL; ++d)
    if (badSupport(n, d)) return true;
  return false;
}

// NRN and R; the restraint question when R is too small. Returns the answer YES.
bool checkRestraints(Found& f) {
  auto& m = M();
  m.NRN = 0;
  f.restrained = 0;
  // NRN counts the nodes with at least one nonzero restraint code, R counts every restrained
  // direction over all nodes; both start again from zero on each call.
  for (int n = 1; n <= m.NN; ++n) {
    std::uint32_t sum = 0;  // 32-bit sum, wrapping without undefined behaviour
    for (int d = 1; d <= m.NGL; ++d) {
      sum += static_cast<std::uint32_t>(m.RESTR(n, d));
      if (m.RESTR(n, d) != 0) f.restrained = f.restrained + 1;
    }
    if (sum != 0) m.NRN = m.NRN + 1;
  }
  // A plane model (NGL 2) needs three restrained directions and a space model (NGL 3) six; e.g.
  // NGL 2 with R = 2 asks the question, while any other NGL never asks and returns false.
  const bool few = (m.NGL == 2 && f.restrained < 3) || (m.NGL == 3 && f.restrained < 6);
  if (!few) return false;
  const std::string text =
      m.LANGRO ? "Structura mobila !\n"
                 "(Deplasari de corp rigid permise: Numar insuficient de legaturi.)\n\n"
                 "Vreti sa continuati ?"
               : "Mobile Structure !\n"
                 "(Rigid Body Displacements Allowed: Insufficient number of restraints.)\n\n"
                 "Would You Like to Continue ?";
  // YES accepts the mobile model and sets no item; NO records the restraint error and returns
  // false, just as when there are enough restraints.
  if (platform::messageBox(text, "Check1 Message", platform::Buttons::YESNO) ==
      platform::Answer::YES)
    return true;
  f.item[RESTRAINTS] = true;
  return false;
}

void reportItems(const Found& f) {
  const auto& m = M();
  static const char* const EN[ITEMS] = {"NN, NEL", "Number of Restraints", "NEL", "NGL", "MAX", "MAX"};
  static const char* const RO[ITEMS] = {"NN, NEL", "Numar Blocaje", "NEL", "NGL", "MAX", "MAX"};
  static const Format ITEM("(/,A,A)");
  static const Format ODD("(/,A,I<1>,A,A,I<2>)");
  for (int i = 0; i < ITEMS; ++i) {
    if (!f.item[static_cast<std::size_t>(i)]) continue;
    const fileio::Name text(m.LANGRO ? RO[i] : EN[i]);
    const char* head = tr("** ERROR IN DATA: ", "** EROARE IN DATELE: ");
    fileio::writef(CONERR, ITEM, {head, text});
    fileio::writef(REZ, ITEM, {head, text});
    if (i == MAX_ODD)
      fileio::writef(REZ, ODD,
                     {tr("** ERROR: Inputed MAX Value = ", "** EROARE: Valoarea introdusa pentru MAX = "),
                      f.maxRead, tr(" IS NOT an EVEN NUMBER.", " NU ESTE NUMAR PAR."),
                      tr("   The Program set up: MAX = ", "   Programul a pus: MAX = "), f.maxRead + 1},
                     {INTWIDTH(f.maxRead), INTWIDTH(f.maxRead + 1)});
  }
}

// Sizes whose tables the memory cannot hold, with both figures.
void reportTables(const Found& f) {
  const auto& m = M();
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.3e", f.tables);
  const std::string line = tr("** ERROR: NN = ", "** EROARE: NN = ") + std::to_string(m.NN) + ", NEL = " +
                           std::to_string(m.NEL) + ", MAX = " + std::to_string(m.MAX) +
                           tr(": the tables need ", ": tabelele necesita ") + figures +
                           tr(" bytes, the memory holds ", " octeti, memoria are ") + std::to_string(f.memory) + ".";
  reportError(line);
}

void reportSummary(const Found& f) {
  const auto& m = M();
  static const Format HEAD("(/,A)");
  static const Format DATA("(T17,I<1>,TR2,I<2>,TR2,I1,TR2,I2,TR2,I<3>,TR2,I<4>,/)");
  fileio::writef(REZ, HEAD,
                 {tr("* Inputed Data NN, NEL, NGL, kodTopo, MAX, Number of Restraints:",
                     "* Datele introduse NN, NEL, NGL, kodTopo, MAX, Numar Blocaje:")});
  // MAX appears as read, before CHECK1 made it even.
  fileio::writef(REZ, DATA, {m.NN, m.NEL, m.NGL, m.kodTopo, f.maxRead, f.restrained},
                 {INTWIDTH(m.NN), INTWIDTH(m.NEL), INTWIDTH(f.maxRead), INTWIDTH(f.restrained)});
}

void reportSupports() {
  const auto& m = M();
  static const Format HEAD("(/,A)");
  const fileio::FText<80> title(
      tr("* Errors in Elastic Supports specification.", "* Erori in specificarea Reazemelor Elastice."));
  fileio::writef(CONERR, HEAD, {title});
  fileio::writef(REZ, HEAD, {title});
  // The "$" keeps the node's record open so each direction in error follows on the same line; the
  // leading "/" of the codes format ends it.
  static const Format NODE("(/,A,I<1>,A,$)");
  static const Format DIR("(I1,TR3,$)");
  static const Format CODES_EN("(/,A,T27,<1>(I1,TR15))");
  static const Format CODES_RO("(/,A,T28,<1>(I1,TR15))");
  static const Format CONSTS("(A,<1>G16.4)");
  const int wN = INTWIDTH(m.NN);
  for (int n = 1; n <= m.NN; ++n) {
    if (!badSupportNode(n)) continue;
    fileio::writef(REZ, NODE, {tr("Node in error: ", "Nod cu erori: "), n, tr(", on Direction: ", ", pe Directia: ")},
                   {wN});
    for (int d = 1; d <= m.NGL; ++d)
      if (badSupport(n, d)) fileio::writef(REZ, DIR, {d});
    std::vector<int> codes;
    std::vector<float> consts;
    for (int d = 1; d <= m.NGL; ++d) {
      codes.push_back(m.RESTR(n, d));
      consts.push_back(m.ELASTK(n, d));
    }
    fileio::writef(REZ, m.LANGRO ? CODES_RO : CODES_EN,
                   {tr("Restraints: ", "Blocaje de nod: "), std::span<const int>(codes)}, {m.NGL});
    fileio::writef(REZ, CONSTS, {tr("Elastic Constants: ", "Constante elastice: "), std::span<const float>(consts)},
                   {m.NGL});
  }
  fileio::writef(REZ, HEAD,
                 {tr("* Along the direction of an elastic support, the restraint should be \"0\".",
                     "* Pe directia reazemului elastic, blocajul de nod trebuie sa fie \"0\".")});
}

// The parts go out in a fixed order (items, tables, summary, supports), then the message box and
// the STOP line; stopQuietly ends the run, so the function never returns.
[[noreturn]] void reportAndStop(const Found& f) {
  reportItems(f);
  if (f.tables > 0.0) reportTables(f);
  reportSummary(f);
  if (f.supports) reportSupports();
  const char* text = tr("ERRORS in input data (Geometry File).\nCheck with Output File !",
                        "ERORI in fisierul de intrare (Geometry File).\nVezi fisierul de iesire !");
  platform::messageBox(text, " VEK: CHECK1 Message", platform::Buttons::OK, true);
  static const Format STOP("(/,A)");
  fileio::writef(REZ, STOP, {" * CHECK1: STOP"});
  stopQuietly();
}

// Items 1 and 4 to 6, from the header alone; an odd MAX is taken as made even.
void headerItems(Found& f) {
  const auto& m = M();
  f.maxRead = m.MAX;
  if (m.NN < 1 || m.NEL < 1) f.item[SIZES] = true;
  if (m.NGL != 2 && m.NGL != 3) f.item[DOFS] = true;
  // The two MAX items are checked only when kodTopo is 0; any other code leaves them unset.
  if (m.kodTopo != 0) return;
  f.item[MAX_ODD] = m.MAX % 2 != 0;
  // The sum is taken in long long so that adding one to the largest int cannot overflow; e.g. MAX
  // -1 is odd, counts as 0 and is also too small, while MAX 1 counts as 2 and passes.
  f.item[MAX_SMALL] = m.MAX + (f.item[MAX_ODD] ? 1LL : 0LL) < 2;
}

}  // namespace

void CHECKSIZES() {
  Found f;
  headerItems(f);
  const double tables = model::tableBytes();
  const long long memory = platform::memorySize();
  // A memory size of zero or less counts as unknown and skips the comparison.
  if (memory > 0 && tables > static_cast<double>(memory)) {
    f.tables = tables;
    f.memory = memory;
    f.item[SIZES] = true;
  }
  // Only a wrong NGL or oversized tables stop the run here; other header items are left to CHECK1,
  // but once it stops, reportAndStop reports every item set.
  if (f.item[DOFS] || f.tables > 0.0) reportAndStop(f);
}

void CHECK1() {
  auto& m = M();
  Found f;
  headerItems(f);
  if (f.item[MAX_ODD]) m.MAX = m.MAX + 1;  // the header reader refused the largest integer
  const bool accepted = checkRestraints(f);
  // The element count is checked only when the restraint question was not answered YES: e.g. NN
  // 10, NRN 2, NEL 8 gives 8 >= 8 and the error.
  if (!accepted && m.NN - m.NRN >= m.NEL) f.item[ELEMENTS] = true;
  // The search stops at the first node in error; reportSupports later lists every such node.
  if (m.NELAST >= 1)
    for (int n = 1; n <= m.NN && !f.supports; ++n) f.supports = badSupportNode(n);
  if (f.any()) reportAndStop(f);
}

}  // namespace input
