/*
 * Builds the Geometry File's error lines and ends the run on bad input. reportRange words a number
 * as out of range, reportRecord adds the section name and record number, and reportError writes
 * the finished line to the Output File, then to the console. Both stops end with STOP_STATUS; only
 * stopGeometry prints a line.
 */
#include "input/geomsg.h"

#include <string>

#include "fileio/fileio.h"
#include "model/model.h"

namespace input::geo {

namespace {

const char* sectionName(Section s) {
  switch (s) {
    case Section::RESTRAINTS: return tr("Restraints", "Blocaje");
    case Section::SUPPORTS: return tr("Elastic Supports", "Reazeme elastice");
    case Section::NODES: return tr("Coordinates", "Coordonate");
    case Section::TOPOLOGY: return tr("Topology", "Topologie");
    case Section::GROUPS: return tr("Element Groups", "Grupe de elemente");
  }
  // Reached only by a Section value that matches none of the cases.
  return "";
}

}  // namespace

void reportError(const std::string& line) {
  static const fileio::Format F("(/,A)");
  fileio::writef(REZ, F, {line});
  fileio::writef(fileio::CONERR, F, {line});
}

void reportRecord(Section s, int record, const std::string& what) {
  reportError(std::string(tr("** ERROR: ", "** EROARE: ")) + sectionName(s) + tr(", record ", ", inregistrarea ") +
              std::to_string(record) + ": " + what);
}

// For example, (NODES, 3, true, 0, 10) gives "** ERROR: Coordinates, record 3: Node 0 out of range
// 1 to 10."
void reportRange(Section s, int record, bool node, long long value, int limit) {
  reportRecord(s, record,
               (node ? tr("Node ", "Nodul ") : tr("Element ", "Elementul ")) + std::to_string(value) +
                   tr(" out of range 1 to ", " in afara domeniului 1 la ") + std::to_string(limit) + ".");
}

void stopGeometry() { fileio::stop(" * Geometry File: STOP", STOP_STATUS); }

void stopQuietly() { fileio::stop("", STOP_STATUS); }

}  // namespace input::geo
