// The settings dialog's owner window on X11. An X window cannot be disabled
// for another client's input, so the dialog is made transient for its owner
// and asks the window manager to keep it modal over it; when the dialog
// closes, the owner is activated and raised again.
#pragma once

#include "platform/Desktop.h"

class Fl_Window;

namespace show {

// After dialog is shown: WM_TRANSIENT_FOR owner and _NET_WM_STATE_MODAL
// (plus _NET_WM_STATE_SKIP_TASKBAR with skipTaskbar). Nothing is done for
// owner 0. Errors (an owner that no longer exists) are ignored.
void OwnDialogWindow(Fl_Window& dialog, HWND owner, bool skipTaskbar);

// Asks the window manager to activate owner (_NET_ACTIVE_WINDOW) and raises
// it; without a window manager it also gets the input focus. Nothing is done
// for owner 0 or when the display was never opened.
void ActivateOwnerWindow(HWND owner);

}  // namespace show
