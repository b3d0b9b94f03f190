#include "control/entry.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "control/driver.h"
#include "control/usage.h"
#include "platform/monitor.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"
#include "model/steps.h"
#include "reports/runnotes.h"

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

// Puts the terminal back whatever way the run ended.
struct ConsoleGuard {
  ~ConsoleGuard() { platform::consoleRelease(); }
};

// Ends the monitor whatever way the run ended.
struct MonitorGuard {
  platform::Monitor* m;
  ~MonitorGuard() {
    platform::setMonitor(nullptr);
    if (m != nullptr && !m->closed()) m->close();
  }
};

// Closes every unit; a failure of the last writes ends the run like any other.
int closeUnits(int status) {
  try {
    fileio::closeAll();
  } catch (const fileio::ProgramEnd& end) {
    return status != 0 ? status : end.status;
  }
  return status;
}

// A stop signal: where the run stopped, then every file closed at its last
// complete line.
int stopped(const platform::Stopped& stop) {
  const auto& m = model::M();
  reports::noteInterrupted(platform::signalName(stop.signal), m.ICASE, stop.step,
                           model::stepTime(stop.step));
  return closeUnits(128 + stop.signal);
}

// The run sequence, with every way it can end turned into an exit status and
// every unit closed, so that buffered output is never lost.
int runDriver() {
  try {
    DRIVER();
  } catch (const platform::Stopped& stop) {
    return stopped(stop);
  } catch (const fileio::ProgramEnd& end) {
    return closeUnits(end.status);
  } catch (const std::bad_alloc&) {
    platform::consoleWrite(" * Not enough memory: the run ends here.");
    return closeUnits(3);
  } catch (const std::exception& e) {
    platform::consoleWrite(std::string(" * Internal error: ") + e.what());
    return closeUnits(3);
  }
  return closeUnits(QUIT_VALUE);
}

}  // namespace

void OPENCONSOLE() { platform::consoleCreate(); }

namespace {

int entry(int argc, char** argv) {
  platform::setArgs(argc, argv);
  if (const int status = usageCheck(); status >= 0) return status;
  quitPosted = false;
  platform::MonitorCallbacks cb{MONDLGCB, EXITCB};
  std::unique_ptr<platform::Monitor> monitor = platform::createWindowMonitor(cb);
  if (!monitor) monitor = platform::createTerminalMonitor(cb);
  if (!monitor) {
    errorBox();
    return 1;
  }
  monitor->text("Procent       Time");
  ConsoleGuard console;
  OPENCONSOLE();
  platform::consoleTitle("VEK: INFO");
  if (!monitor->show()) {
    errorBox();
    return 1;
  }
  MonitorGuard guard{monitor.get()};
  platform::setMonitor(monitor.get());
  const int status = runDriver();
  if (status != QUIT_VALUE) return status;
  while (!quitPosted && platform::stopSignal() == 0) monitor->loop();
  return QUIT_VALUE;
}

}  // namespace

int WinMain(int argc, char** argv) {
  platform::catchStops();
  const int status = entry(argc, argv);
  platform::endIfStopped();  // a stopped run ends by its signal
  return status;
}

}  // namespace control
