#include "platform/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace show {

namespace {
// Xlib's error handler is one per process and takes no context: the traps
// alive on this thread form a chain, innermost first.
thread_local TX11ErrorTrap* tInnermost = nullptr;
}  // namespace

int CountX11Error(Display*, void*) {
  if (tInnermost) ++tInnermost->errors_;
  return 0;
}

namespace {
int OnX11Error(Display* d, XErrorEvent* e) { return CountX11Error(d, e); }
}  // namespace

TX11ErrorTrap::TX11ErrorTrap(Display* display) : display_(display), outer_(tInnermost) {
  // Errors of requests made before the trap still reach the handler (and
  // trap) that was in force when they were made.
  XSync(display_, False);
  tInnermost = this;
  previous_ = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(OnX11Error));
}

TX11ErrorTrap::~TX11ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
  tInnermost = outer_;
}

bool TX11ErrorTrap::Failed() {
  XSync(display_, False);
  return errors_ != 0;
}

std::string NoDisplayMessage() {
  const char* name = std::getenv("DISPLAY");
  return std::string("cannot open display \"") + (name ? name : "") +
         "\": this mode needs an X display (set DISPLAY)";
}

}  // namespace show
