/*
 * Hands FLTK an X display, either the program's own connection or a new one, and marks a shown
 * dialog as owned by another window on that display.
 */
#include "platform/fltk/FltkDisplay.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/x11/X11Owner.h"

namespace show {

void ShareDisplayWithFltk(Display* display) { fl_open_display(display); }

bool OpenFltkDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  fl_open_display(display);
  return true;
}

void OwnDialogWindow(Fl_Window& dialog, TWindowId owner, bool skipTaskbar) {
  // fl_xid has a window only once the dialog is shown.
  if (owner == 0 || !fl_display || !dialog.shown()) return;
  SetDialogOwner(fl_display, fl_xid(&dialog), owner, skipTaskbar);
}

void ActivateOwnerWindow(TWindowId owner) {
  if (owner == 0 || !fl_display) return;
  ActivateOwner(fl_display, owner);
}

}  // namespace show
