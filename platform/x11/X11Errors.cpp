#include "platform/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace show {

namespace {
int gErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++gErrors;
  return 0;
}
}  // namespace

TX11ErrorTrap::TX11ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  gErrors = 0;
  previous_ = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(CountError));
}

TX11ErrorTrap::~TX11ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool TX11ErrorTrap::Failed() {
  XSync(display_, False);
  return gErrors != 0;
}

std::string NoDisplayMessage() {
  const char* name = std::getenv("DISPLAY");
  return std::string("cannot open display \"") + (name ? name : "") +
         "\": this mode needs an X display (set DISPLAY)";
}

}  // namespace show
