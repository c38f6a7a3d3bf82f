/*
 * Implements TDesktop over one X display that Dpy opens on first use and the destructor closes, so
 * the first call that needs the server makes the connection. Window lookups run under a
 * TX11ErrorTrap, so an id that names no window gives 0 and does not end the program.
 * SetScreenSaverRunning takes or drops the root grabs and records whether the keyboard grab was
 * had.
 */
#include "platform/x11/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/SysUtils.h"
#include "platform/x11/X11Errors.h"
#include "platform/x11/X11Properties.h"

namespace show {


TX11Desktop::~TX11Desktop() {
  if (display_) XCloseDisplay(display_);
}

Display* TX11Desktop::Dpy() {
  if (!display_) {
    display_ = XOpenDisplay(nullptr);
    // display_ stays null, so a later call tries to open the display again.
    if (!display_) throw Exception(NoDisplayMessage());
  }
  return display_;
}

void TX11Desktop::HideFromTaskbar() { hiddenFromTaskbar_ = true; }

TWindowId TX11Desktop::ForegroundWindow() {
  Display* d = Dpy();
  return static_cast<TWindowId>(WindowProperty(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW"));
}

TWindowId TX11Desktop::ParentWindow(TWindowId window) {
  Display* d = Dpy();
  TX11ErrorTrap trap(d);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  // An id that names no window makes XQueryTree fail or the trap record the error; both give 0.
  if (!XQueryTree(d, window, &root, &parent, &children, &n) || trap.Failed()) return 0;
  if (children) XFree(children);
  // A parent below the root is preferred; only a top-level window falls back to its transient-for
  // owner.
  if (parent != 0 && parent != root) return static_cast<TWindowId>(parent);
  Window owner = 0;
  if (XGetTransientForHint(d, window, &owner) && !trap.Failed() && owner != root) return static_cast<TWindowId>(owner);
  return 0;
}

void TX11Desktop::SetScreenSaverRunning(bool running) {
  Display* d = Dpy();
  const Window root = DefaultRootWindow(d);
  if (running) {
    // Refused (AlreadyGrabbed) while another program holds the keyboard:
    // another show, a menu, a daemon.
    holdsInput_ = XGrabKeyboard(d, root, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    // Only the keyboard grab's result sets holdsInput_; owner_events True keeps the program's own
    // windows getting their events.
    XGrabPointer(d, root, True, PointerMotionMask | ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
  } else {
    holdsInput_ = false;
    XUngrabPointer(d, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
  }
  // Makes sure the ungrabs reach the server before returning.
  XSync(d, False);
}

}  // namespace show
