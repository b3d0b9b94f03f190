// The monitor without a window: title, percentage and remaining time on one
// status line of standard error, rewritten in place.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/monitor.h"

namespace platform {

namespace {

class TerminalMonitor : public Monitor {
 public:
  explicit TerminalMonitor(const MonitorCallbacks& cb) : cb_(cb), tty_(isatty(STDERR_FILENO) != 0) {}

  void title(const std::string& t) override {
    if (!closed_) title_ = t;
  }
  void range(int, int) override {}
  void position(int) override {}
  void text(const std::string& t) override {
    if (!closed_) text_ = t;
  }
  void flush() override {
    if (closed_ || !tty_) return;
    statusShow(title_ + "  " + text_);
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    statusEnd();
    if (cb_.destroyed) cb_.destroyed();
  }
  bool show() override { return true; }
  // Without a window the only way to "press Exit" is Enter on the terminal.
  void loop() override {
    if (!closed_ && isatty(STDIN_FILENO)) {
      std::fputs("Press Enter to close the monitor\n", stderr);
      int c;
      while ((c = std::getchar()) != EOF && c != '\n') {
      }
    }
    if (!closed_) {
      if (cb_.exitPressed) cb_.exitPressed();
      close();
    }
  }
  bool closed() const override { return closed_; }

 private:
  MonitorCallbacks cb_;
  bool tty_;
  bool closed_ = false;
  std::string title_ = "VEK: ITER Monitor";
  std::string text_;
};

}  // namespace

std::unique_ptr<Monitor> createTerminalMonitor(const MonitorCallbacks& cb) {
  return std::make_unique<TerminalMonitor>(cb);
}

#ifndef VELKOR_HAVE_FLTK
std::unique_ptr<Monitor> createWindowMonitor(const MonitorCallbacks&) { return nullptr; }
#endif

}  // namespace platform
