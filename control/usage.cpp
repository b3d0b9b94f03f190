/*
 * Checks the command line before the run starts, without touching any file. Any argument longer
 * than one character that begins with "-" and names no existing file reads as an option. A help
 * option prints the usage lines on the console and gives status 0. Any other such argument is
 * reported, the first one only, followed by the usage on standard error, with status 2. When no
 * argument reads as an option, -1 lets the run go on.
 */
#include "control/usage.h"

#include <string>

#include "control/startup.h"
#include "platform/platform.h"

namespace control {

namespace {

constexpr int GO_ON = -1;
constexpr int HELP_STATUS = 0;
constexpr int USAGE_STATUS = 2;

const char* const USAGE =
    "usage: velkor GEOMETRY.dat LOADING.inc [ignored] [R]\n"
    "  GEOMETRY.dat  the Geometry File: nodes, restraints, elements, materials\n"
    "  LOADING.inc   the Loading File: method and loading cases; a bare name is taken\n"
    "                from the folder of GEOMETRY.dat\n"
    "  ignored       a third argument is not read\n"
    "  R             reports in Romanian (any other letter, or none: English)\n"
    "The Output File LOADING.rez is written beside the Loading File; the work files\n"
    "go to work/LOADING/ beside the parent of the start folder (started in /p/q/run:\n"
    "/p/work/LOADING/). Without arguments the files are asked for on the terminal.\n";

// The file that argument n would name: the Loading File in the folder of the
// Geometry File when its name is bare, any other from the start folder.
std::string namedFile(int n) {
  const std::string start = platform::currentDir();
  const std::string a = platform::arg(n);
  // Argument 2 is resolved against argument 1 exactly as the run would, so "-x" beside the
  // Geometry File counts as a file.
  if (n == 2) return loadingPath(start, platform::arg(1), a);
  return a.empty() || a[0] == '/' ? a : start + "/" + a;
}

void print(void (*writeLine)(const std::string&)) {
  const std::string text = USAGE;
  // Each line ends at its "\n". USAGE ends with one, so every line is printed.
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    writeLine(text.substr(at, nl - at));
}

bool readsAsOption(int n) {
  const std::string a = platform::arg(n);
  // A lone "-" has size 1 and never reads as an option. Neither does "-x" when a file of that name
  // exists.
  return a.size() > 1 && a[0] == '-' && !platform::fileExists(namedFile(n));
}

}  // namespace

int usageCheck() {
  std::string unknown;
  for (int n = 1; n <= platform::argCount(); ++n) {
    if (!readsAsOption(n)) continue;
    const std::string a = platform::arg(n);
    if (a == "-h" || a == "--help") {
      print(platform::consoleWrite);
      return HELP_STATUS;
    }
    // Only the first unknown argument is kept, but the loop goes on, so a later -h or --help still
    // wins.
    if (unknown.empty()) unknown = a;
  }
  if (unknown.empty()) return GO_ON;
  platform::stderrWrite("velkor: unknown option \"" + unknown + "\" (and no file of that name)");
  print(platform::stderrWrite);
  return USAGE_STATUS;
}

}  // namespace control
