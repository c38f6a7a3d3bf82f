/*
 * Makes a dialog modal over its owner and later reactivates the owner, through EWMH client
 * messages to the root when WindowManagerRuns finds a manager, else by writing the property or
 * setting the focus directly. Both public functions run under a TX11ErrorTrap and end with
 * Failed(), so errors from an owner that went away are swallowed.
 */
#include "platform/x11/X11Owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "platform/x11/X11Errors.h"
#include "platform/x11/X11Properties.h"

namespace show {

namespace {

// The root with the substructure masks is where a manager takes such requests; the message names
// window as its subject.
void SendToRoot(Display* d, Window window, Atom message, long l0, long l1, long l2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = message;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = 1;  // source: an application
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

void SetDialogOwner(Display* d, unsigned long dialog, unsigned long owner, bool skipTaskbar) {
  if (owner == 0) return;
  TX11ErrorTrap trap(d);
  XSetTransientForHint(d, dialog, owner);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  std::vector<Atom> states{XInternAtom(d, "_NET_WM_STATE_MODAL", False)};
  if (skipTaskbar) states.push_back(XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False));
  if (WindowManagerRuns(d)) {
    // The window is mapped: a window manager takes state changes as requests.
    constexpr long kAdd = 1;
    // One message per state atom, each with action add and no second property.
    for (const Atom a : states) SendToRoot(d, dialog, state, kAdd, static_cast<long>(a), 0);
  } else {
    // Append keeps the states set when the window was made.
    XChangeProperty(d, dialog, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
  }
  trap.Failed();  // syncs; an owner that has gone is no error of ours
}

void ActivateOwner(Display* d, unsigned long owner) {
  if (owner == 0) return;
  TX11ErrorTrap trap(d);
  const bool wm = WindowManagerRuns(d);
  // Data 1 marks the request as an application's.
  SendToRoot(d, owner, XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 1, CurrentTime, 0);
  XRaiseWindow(d, owner);
  if (!wm) {
    XWindowAttributes a;
    // Only a viewable window may take the focus; XSetInputFocus on any other would raise an error.
    if (XGetWindowAttributes(d, owner, &a) && a.map_state == IsViewable)
      XSetInputFocus(d, owner, RevertToPointerRoot, CurrentTime);
  }
  trap.Failed();
}

}  // namespace show
