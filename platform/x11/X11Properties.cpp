#include "platform/x11/X11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/x11/X11Errors.h"

namespace show {

unsigned long WindowProperty(Display* display, unsigned long w, const char* property) {
  const Atom name = XInternAtom(display, property, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long result = 0;
  // A window that is gone answers with an error, which the trap keeps from
  // ending the program; the read then counts as finding nothing.
  TX11ErrorTrap trap(display);
  const int status =
      XGetWindowProperty(display, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
  // Format 32 items come back as longs, whatever the server's word size.
  if (status == Success && data && type == XA_WINDOW && format == 32 && count == 1)
    result = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  if (trap.Failed()) return 0;
  return result;
}

bool WindowManagerRuns(Display* display) {
  const char* const check = "_NET_SUPPORTING_WM_CHECK";
  const unsigned long w = WindowProperty(display, DefaultRootWindow(display), check);
  return w != 0 && WindowProperty(display, w, check) == w;
}

unsigned long VirtualRoot(Display* display) {
  const Window root = DefaultRootWindow(display);
  Window rootReturn, parent, *children = nullptr;
  unsigned int n = 0;
  Window result = root;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && result == root; ++i)
      if (const Window vroot = WindowProperty(display, children[i], "__SWM_VROOT")) result = vroot;
  }
  if (children) XFree(children);
  return result;
}

}  // namespace show
