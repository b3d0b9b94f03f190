// Room for the work files of a loading case. Every step adds NN records to
// each node file and NEL records to "el.unf": a case whose record numbers
// would pass the 32-bit limit, or whose records the working folder cannot
// hold, is refused before its analysis starts instead of filling the disk.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "fileio/fileio.h"
#include "input/incunits.h"
#include "input/loading.h"
#include "model/model.h"
#include "model/steps.h"
#include "platform/platform.h"

namespace input {

using model::M;
using namespace input::inc;

namespace {

// A count of bytes or steps: exact up to 10^18, three decimals beyond.
std::string figure(double v) {
  if (v < 1.0e18) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3e", v);
  return buf;
}

[[noreturn]] void refuse(const std::string& line) {
  static const fileio::Format F("(A)");
  fileio::writef(fileio::CON, F, {line});
  fileio::writef(REZ, F, {line});
  fileio::stop(" INCARC: the work files of the loading case do not fit", 1);
}

// The bytes that the case's work files already hold and will overwrite.
long long heldBytes() {
  long long held = 0;
  for (const char* f : {"u01.unf", "u2.unf", "u3.unf", "el.unf"})
    held += std::max(0LL, platform::fileSize(f));
  return held;
}

}  // namespace

void CHECKSPACE() {
  const auto& m = M();
  const double steps = model::caseSteps(m.TT);  // steps 0 to the last one
  const double ngl = m.NGL;
  const double nodeBytes = (m.METHOD == 1 ? 16.0 : 12.0) * ngl;  // "u01.unf", "u2.unf" and, X.KV., "u3.unf"
  const double elemBytes = 4.0 * ngl + 28.0;                     // "el.unf"
  if (steps * std::max(m.NN, m.NEL) > static_cast<double>(INT_MAX))
    refuse(tr(" * The loading case has ", " * Cazul de incarcare are ") + figure(steps) +
           tr(" steps: its work-file records would pass the largest record number, 2147483647.",
              " pasi: inregistrarile fisierelor de lucru ar depasi cel mai mare numar, 2147483647."));
  const long long avail = platform::freeSpace(".");
  if (avail < 0) return;  // the system cannot tell
  const double need = steps * (m.NN * nodeBytes + m.NEL * elemBytes);
  const double have = static_cast<double>(avail) + static_cast<double>(heldBytes());
  if (need > have)
    refuse(tr(" * The work files of the loading case need ", " * Fisierele de lucru ale cazului necesita ") +
           figure(need) + tr(" bytes; the working folder has ", " octeti; directorul de lucru are ") +
           figure(have) + tr(" bytes for them.", " octeti pentru ele."));
}

}  // namespace input
