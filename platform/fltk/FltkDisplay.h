// FLTK's windows on the X display: the connection they use, and the owner
// window of a dialog (see platform/x11/X11Owner.h).
#pragma once

#include "platform/Desktop.h"

class Fl_Window;
typedef struct _XDisplay Display;

namespace show {

// FLTK's windows (dialogs, message boxes) open on display from now on, beside
// the program's own X windows. While the show holds the keyboard and the
// pointer, only that connection's windows get input, so a box must be on it
// to be answerable.
void ShareDisplayWithFltk(Display* display);

// Opens the display DISPLAY names for FLTK's windows; false when there is
// none.
bool OpenFltkDisplay();

// After dialog is shown: WM_TRANSIENT_FOR owner and _NET_WM_STATE_MODAL
// (plus _NET_WM_STATE_SKIP_TASKBAR with skipTaskbar). Nothing is done for
// owner 0. Errors (an owner that no longer exists) are ignored.
void OwnDialogWindow(Fl_Window& dialog, TWindowId owner, bool skipTaskbar);

// Asks the window manager to activate owner (_NET_ACTIVE_WINDOW) and raises
// it; without a window manager it also gets the input focus. Nothing is done
// for owner 0 or when the display was never opened.
void ActivateOwnerWindow(TWindowId owner);

}  // namespace show
