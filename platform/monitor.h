// The progress monitor: a small window when a display is available and the
// window toolkit was built in, otherwise a one-line status on a terminal.
#pragma once
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace platform {

// Callbacks the monitor calls: the window was destroyed (posts the quit
// message), the "Exit" button was pressed.
struct MonitorCallbacks {
  std::function<void()> destroyed;
  std::function<void()> exitPressed;
};

struct Monitor : MonitorBackend {
  virtual bool show() = 0;        // false when the window cannot be shown
  virtual void loop() = 0;        // the message loop, until the quit message
  virtual bool closed() const = 0;
};

// The window monitor, or nullptr when no display or no toolkit is available.
std::unique_ptr<Monitor> createWindowMonitor(const MonitorCallbacks& cb);
// The terminal monitor: a status line on standard error when that is a
// terminal, nothing otherwise.
std::unique_ptr<Monitor> createTerminalMonitor(const MonitorCallbacks& cb);

}  // namespace platform
