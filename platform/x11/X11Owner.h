// A dialog owned by another window on X11. An X window cannot be disabled
// for another client's input, so the dialog is made transient for its owner
// and asks the window manager to keep it modal over it; when the dialog
// closes, the owner is activated and raised again.
#pragma once

typedef struct _XDisplay Display;

namespace show {

// After dialog is mapped: WM_TRANSIENT_FOR owner and _NET_WM_STATE_MODAL
// (plus _NET_WM_STATE_SKIP_TASKBAR with skipTaskbar). Nothing is done for
// owner 0. Errors (an owner that no longer exists) are ignored.
void SetDialogOwner(Display* display, unsigned long dialog, unsigned long owner, bool skipTaskbar);

// Asks the window manager to activate owner (_NET_ACTIVE_WINDOW) and raises
// it; without a window manager it also gets the input focus. Nothing is done
// for owner 0; errors are ignored.
void ActivateOwner(Display* display, unsigned long owner);

}  // namespace show
