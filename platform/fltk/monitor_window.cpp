// The monitor window: caption "VEK: ITER Monitor", a progress bar, a text
// and an "Exit" button, kept on top. The analysis drives it between its
// steps; events are handled only when it flushes, and in the loop after the
// run, as with a modeless dialog whose program runs no message loop meanwhile.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Progress.H>
#include <FL/x.H>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/monitor.h"

namespace platform {

namespace {

// The template is laid out in dialog units of an 8-point sans-serif font:
// one unit is a quarter of the average character width horizontally and an
// eighth of the character height vertically.
constexpr double DLU_X = 6.0 / 4.0;
constexpr double DLU_Y = 13.0 / 8.0;
int dx(int u) { return static_cast<int>(u * DLU_X + 0.5); }
int dy(int u) { return static_cast<int>(u * DLU_Y + 0.5); }

const Fl_Color DIALOG_BACK = fl_rgb_color(128, 255, 255);
const Fl_Color TEXT_BACK = fl_rgb_color(255, 255, 0);
const Fl_Color TEXT_FORE = fl_rgb_color(0, 0, 255);
const Fl_Color BAR_BACK = fl_rgb_color(255, 255, 0);

// Asks the window manager to keep the window above the others.
void keepOnTop(Fl_Window* w) {
  Display* d = fl_display;
  Window xid = fl_xid(w);
  if (d == nullptr || xid == 0) return;
  Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(above);
  e.xclient.data.l[3] = 1;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

class WindowMonitor : public Monitor {
 public:
  explicit WindowMonitor(const MonitorCallbacks& cb) : cb_(cb) {
    const int W = dx(223), H = dy(83);
    win_ = std::make_unique<Fl_Double_Window>(W, H, "VEK: ITER Monitor");
    win_->color(DIALOG_BACK);
    bar_ = new Fl_Progress(dx(21), dy(15), dx(180), dy(14));
    bar_->box(FL_BORDER_BOX);
    bar_->color(BAR_BACK);
    bar_->selection_color(fl_rgb_color(0, 0, 160));
    bar_->minimum(0);
    bar_->maximum(100);
    bar_->value(0);
    text_ = new Fl_Box(dx(72), dy(43), dx(78), dy(12));
    text_->box(FL_DOWN_BOX);
    text_->color(TEXT_BACK);
    text_->labelcolor(TEXT_FORE);
    text_->labelsize(12);
    text_->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    setLabel("100 %        1000 sec.");
    exit_ = new Fl_Button(dx(173), dy(68), dx(50), dy(14), "Exit");
    exit_->callback(&WindowMonitor::onExit, this);
    win_->end();
    win_->callback(&WindowMonitor::onClose, this);
    win_->position((Fl::w() - W) / 2, (Fl::h() - H) / 2);
  }

  bool show() override {
    win_->show();
    if (!win_->shown()) return false;
    keepOnTop(win_.get());
    Fl::check();
    return true;
  }
  void title(const std::string& t) override {
    if (closed_) return;
    title_ = t;
    win_->copy_label(title_.c_str());
  }
  void range(int lo, int hi) override {
    if (closed_) return;
    bar_->minimum(static_cast<float>(lo));
    bar_->maximum(static_cast<float>(hi > lo ? hi : lo + 1));
  }
  void position(int pos) override {
    if (!closed_) bar_->value(static_cast<float>(pos));
  }
  void text(const std::string& t) override {
    if (!closed_) setLabel(t);
  }
  void flush() override {
    if (closed_) return;
    win_->redraw();
    Fl::check();  // draws, and lets "Exit" be pressed
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    win_->hide();
    Fl::check();
    if (cb_.destroyed) cb_.destroyed();  // posts the quit message
  }
  void loop() override {
    while (!closed_ && win_->shown() && stopSignal() == 0) Fl::wait(0.1);
    if (!closed_) close();
  }
  bool closed() const override { return closed_; }

 private:
  void setLabel(const std::string& t) {
    label_ = t;
    text_->copy_label(label_.c_str());
  }
  static void onExit(Fl_Widget*, void* self) {
    auto* m = static_cast<WindowMonitor*>(self);
    if (m->cb_.exitPressed) m->cb_.exitPressed();
    m->close();  // the button only closes the monitor, never the analysis
  }
  static void onClose(Fl_Widget*, void* self) { static_cast<WindowMonitor*>(self)->close(); }

  MonitorCallbacks cb_;
  std::unique_ptr<Fl_Double_Window> win_;
  Fl_Progress* bar_ = nullptr;
  Fl_Box* text_ = nullptr;
  Fl_Button* exit_ = nullptr;
  std::string title_, label_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Monitor> createWindowMonitor(const MonitorCallbacks& cb) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  if (fl_display == nullptr) {
    // Opened here so that a display that cannot be reached gives the
    // terminal monitor instead of ending the program.
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return nullptr;
    fl_open_display(d);
  }
  return std::make_unique<WindowMonitor>(cb);
}

}  // namespace platform
