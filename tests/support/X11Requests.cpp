/*
 * Implements the two requests with a short-lived Xlib connection for each call: a client message
 * asking a window to close, and a 1x1 image read back from a window.
 */
#include "tests/support/X11Requests.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace show::test {

bool SendCloseRequest(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window; the result only
  // tells whether Xlib accepted the request.
  const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XCloseDisplay(d);
  return sent;
}

uint32_t WindowPixel(unsigned long window, int x, int y, Display* display) {
  Display* d = display ? display : XOpenDisplay(nullptr);
  if (!d) return 0xDEADBEEF;
  // XSync first makes the server finish earlier requests on this connection before the pixel is
  // read.
  XSync(d, False);
  uint32_t p = 0xDEADBEEF;
  if (XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
  }
  if (!display) XCloseDisplay(d);
  return p;
}

}  // namespace show::test
