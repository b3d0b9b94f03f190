// Shared pieces of the Geometry File readers: units, language choice, the
// report of a number outside its range and the end of the run on bad input.
#pragma once
#include <string>
#include <string_view>

#include "model/model.h"

namespace input::geo {

constexpr int GEO = 1;  // the Geometry File
constexpr int REZ = 2;  // the Output File
// Exit status of every run that the Geometry File ends.
constexpr int STOP_STATUS = 1;

using model::tr;

// Sections whose records carry node or element numbers.
enum class Section { RESTRAINTS, SUPPORTS, NODES, TOPOLOGY, GROUPS };

// One error line, in the Output File and then on the console.
void reportError(const std::string& line);

// One error line about record `record` (counted from 1 within its section):
// the section, the record number and `what`.
void reportRecord(Section s, int record, const std::string& what);

// Record `record` (counted from 1 within its section) holds `value`, a node
// (or element) number outside 1..limit: one line in the Output File and on
// the console.
void reportRange(Section s, int record, bool node, long long value, int limit);

// Ends the run after input errors already reported.
[[noreturn]] void stopGeometry();
[[noreturn]] void stopQuietly();  // no console line of its own

}  // namespace input::geo
