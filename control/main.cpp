// Program entry: console, run sequence, exit status.
#include "control/driver.h"
#include "control/platform.h"
#include "fileio/fileio.h"

int main(int argc, char** argv) {
  platform::setArgs(argc, argv);
  try {
    platform::consoleCreate();
    control::DRIVER();
  } catch (const fileio::ProgramEnd& end) {
    fileio::closeAll();
    return end.status;
  }
  fileio::closeAll();
  return 0;
}
