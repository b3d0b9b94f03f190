#include "control/entry.h"

#include <memory>

#include "control/driver.h"
#include "control/monitor.h"
#include "control/platform.h"
#include "fileio/fileio.h"

namespace control {

namespace {

constexpr int QUIT_VALUE = 0;
bool quitPosted = false;

// Callback of the monitor itself: its destruction posts the quit message.
void MONDLGCB() { quitPosted = true; }
// The "Exit" button only closes the monitor (the monitor does the closing).
void EXITCB() {}

void errorBox() {
  platform::messageBox("Error initializing application VEK__w", "Error", platform::Buttons::OK, true);
}

// Ends the monitor whatever way the run ended.
struct MonitorGuard {
  Monitor* m;
  ~MonitorGuard() {
    platform::setMonitor(nullptr);
    if (m != nullptr && !m->closed()) m->close();
  }
};

}  // namespace

void OPENCONSOLE() { platform::consoleCreate(); }

int WinMain(int argc, char** argv) {
  platform::setArgs(argc, argv);
  quitPosted = false;
  MonitorCallbacks cb{MONDLGCB, EXITCB};
  std::unique_ptr<Monitor> monitor = createWindowMonitor(cb);
  if (!monitor) monitor = createTerminalMonitor(cb);
  if (!monitor) {
    errorBox();
    return 1;
  }
  monitor->text("Procent       Time");
  OPENCONSOLE();
  platform::consoleTitle("VEK: INFO");
  if (!monitor->show()) {
    errorBox();
    return 1;
  }
  MonitorGuard guard{monitor.get()};
  platform::setMonitor(monitor.get());
  try {
    DRIVER();
  } catch (const fileio::ProgramEnd& end) {
    fileio::closeAll();
    return end.status;
  }
  fileio::closeAll();
  while (!quitPosted) monitor->loop();
  return QUIT_VALUE;
}

}  // namespace control
