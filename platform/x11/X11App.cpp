#include "platform/x11/X11App.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/Timer.h"
#include "platform/x11/X11Window.h"

namespace show {

namespace {
// Requests on windows that went away meanwhile fail; they are dropped.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

TX11App::TX11App(Display* display) : display_(display) {
  previousHandler_ = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(IgnoreError));
}

TX11App::~TX11App() {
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

void TX11App::Dispatch(XEvent& event) {
  const auto it = windows_.find(event.xany.window);
  if (it != windows_.end()) it->second->HandleEvent(event);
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
  const int fd = ConnectionNumber(display_);
  while (!terminated_) {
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
    if (timeout != 0) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, timeout);
    }
  }
}

}  // namespace show
