#include "platform/x11/X11App.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/Timer.h"
#include "platform/x11/X11Window.h"

namespace show {

namespace {
// Requests on windows that went away meanwhile fail; they are dropped.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The self-pipe of EndOnSignals: the handler writes one byte, the loop waits
// on the reading end. Signal handlers are process-wide, so the pipe is too.
int signalPipe[2] = {-1, -1};
constexpr int kEndSignals[] = {SIGTERM, SIGINT};
struct sigaction previousActions[2];

void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void TX11App::EndOnSignals() {
  if (endOnSignals_) return;
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < 2; ++i) sigaction(kEndSignals[i], &action, &previousActions[i]);
  endOnSignals_ = true;
}

void TX11App::RestoreSignals() {
  if (!endOnSignals_) return;
  for (size_t i = 0; i < 2; ++i) sigaction(kEndSignals[i], &previousActions[i], nullptr);
  endOnSignals_ = false;
}

// Reads what the pipe holds; true when a signal came.
bool TX11App::SignalArrived() {
  if (!endOnSignals_) return false;
  bool arrived = false;
  char buf[16];
  while (::read(signalPipe[0], buf, sizeof buf) > 0) arrived = true;
  return arrived;
}

// Until input arrives on the X connection, a signal of EndOnSignals comes or
// the timeout (ms, -1 for none) runs out.
void TX11App::Wait(int timeoutMs) {
  pollfd p[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
  ::poll(p, endOnSignals_ ? 2 : 1, timeoutMs);
}

TX11App::TX11App(Display* display) : display_(display) {
  previousHandler_ = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(IgnoreError));
}

TX11App::~TX11App() {
  RestoreSignals();
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

template <class F>
void TX11App::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (OnException)
      OnException(e);
    else
      std::fprintf(stderr, "%s\n", e.what());
  }
}

bool TX11App::TakeInput(TX11Window& window, bool grabbed) {
  inputWindow_ = &window;
  rawInput_ = false;
  if (grabbed) return true;
  int event = 0, error = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) return false;
  // Raw events reach every client that selects them only from 2.1 on; before,
  // only the grabbing one.
  int major = 2, minor = 2;
  if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XFlush(display_);
  rawInput_ = true;
  return true;
}

// A raw key or move, as the core event the show's window would have had.
void TX11App::DispatchRaw(XEvent& event) {
  if (!XGetEventData(display_, &event.xcookie)) return;
  const int type = event.xcookie.evtype;
  const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
  XEvent core{};
  core.xany.window = DefaultRootWindow(display_);
  if (type == XI_RawKeyPress) {
    core.type = KeyPress;
    core.xkey.keycode = static_cast<unsigned>(raw->detail);
  } else if (type == XI_RawMotion) {
    // Where the pointer is now: a raw move carries the device's motion, not
    // the position, and a motion that left it where it was is no move.
    Window root, child;
    int x, y;
    unsigned mask;
    core.type = MotionNotify;
    XQueryPointer(display_, core.xany.window, &root, &child, &core.xmotion.x_root, &core.xmotion.y_root, &x, &y,
                  &mask);
    core.xmotion.x = core.xmotion.x_root;
    core.xmotion.y = core.xmotion.y_root;
  }
  XFreeEventData(display_, &event.xcookie);
  if (core.type) inputWindow_->HandleEvent(core);
}

void TX11App::Dispatch(XEvent& event) {
  const bool input = event.type == KeyPress || event.type == MotionNotify;
  if (rawInput_) {
    if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) DispatchRaw(event);
    // Core input also arrives once the other show has let go of the grab:
    // it is the raw event's twin.
    if (input) return;
  }
  const auto it = windows_.find(event.xany.window);
  if (it != windows_.end())
    it->second->HandleEvent(event);
  else if (input && inputWindow_)
    inputWindow_->HandleEvent(event);  // reported on the grab window
}

void TX11App::HandleEvents() {
  while (!terminated_ && XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    Guarded([&] { Dispatch(event); });
  }
}

void TX11App::FireTimers() {
  Guarded([] { TTimerList::Default().FireDue(); });
}

void TX11App::PresentWindows() {
  for (auto& [id, window] : windows_) window->Present();
}

void TX11App::ProcessMessages() {
  XFlush(display_);
  HandleEvents();
  if (!terminated_) FireTimers();
  PresentWindows();
  XFlush(display_);
}

// Each round: the events that are waiting (input first, so that a key
// never waits behind drawing), the timers that are due, then one frame per
// window of what they drew; then a wait for input, a completion or the
// next timer.
void TX11App::Run() {
  while (!terminated_) {
    if (SignalArrived()) {
      Terminate();
      break;
    }
    HandleEvents();
    if (terminated_) break;
    FireTimers();
    if (terminated_) break;
    PresentWindows();
    // Flushes the frame and reads what arrived meanwhile.
    if (XEventsQueued(display_, QueuedAfterFlush) > 0) continue;
    TTimerList& timers = TTimerList::Default();
    const int64_t due = timers.NextDue();
    int timeout = -1;
    if (due >= 0) timeout = static_cast<int>(std::clamp<int64_t>(due - timers.Clock().NowMs(), 0, INT_MAX));
    if (timeout != 0) Wait(timeout);
  }
}

}  // namespace show
