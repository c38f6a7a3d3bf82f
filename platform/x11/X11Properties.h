// Reading window properties. Every read of a property of another program's
// window (the window manager's, a desktop's, an idle daemon's) goes through
// here, so that each checks the answer's type, format and length the same
// way before it trusts a byte of it.
#pragma once

typedef struct _XDisplay Display;

namespace show {

// The window id a window-typed property (XA_WINDOW, format 32) of window w
// holds as its first item, or 0 when the property is missing, of another
// type, empty, or w names no window.
unsigned long WindowProperty(Display* display, unsigned long w, const char* property);

// Whether a window manager that follows the extended window-manager hints
// runs on the display: the root's _NET_SUPPORTING_WM_CHECK names a live
// window whose own _NET_SUPPORTING_WM_CHECK names itself. A manager that
// died leaves a stale id behind, which is no manager.
bool WindowManagerRuns(Display* display);

// The desktop's virtual root: the window that __SWM_VROOT on a child of the
// root names, for a window manager that draws the desktop in a window of its
// own; else the root window of the display's default screen.
unsigned long VirtualRoot(Display* display);

}  // namespace show
