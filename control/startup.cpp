// Placeholder until this module is written.
#include <string>
#include "control/startup.h"
namespace control {
void STARTUP() {}
void OPENINC() {}
void SELDAT(fileio::Path&) {}
void SELINC(fileio::Path&) {}
void MKWORKDIR(const std::string&, fileio::Path&) {}
}  // namespace control
