// The saver window on X11: TCaSaverForm over a TX11Window, run by the X11
// event loop until the window closes.
#pragma once

#include <exception>
#include <functional>

#include "platform/Desktop.h"
#include "showsaver/host/CaSaverForms.h"

typedef struct _XDisplay Display;

namespace show {

// Where errors that escape an event handler go (the loop goes on after).
using TErrorReport = std::function<void(const std::exception&)>;

// The full-screen show: a window over the whole display, started when it is
// first mapped, ended by the user or the window manager. With skipTaskbar
// its windows carry _NET_WM_STATE_SKIP_TASKBAR. holdsInput: the program
// holds the keyboard and pointer grab on the root (TX11App::TakeInput says
// how the show reads its input either way). An error that escapes a
// handler is drawn on the window (TCaSaverForm::ReportError); log gets its
// line once, and one line for each halt of the show.
void RunX11FullScreen(Display* display, bool skipTaskbar, bool holdsInput, const TErrorLog& log,
                      TScreenSaverFactory factory = NewScreenSaverMain);

// The preview inside host: a child window of the host's size that starts
// the show at once and ends when the host goes. An id that names no window
// ends it at once, without a window.
void RunX11Preview(Display* display, TWindowId host, const TErrorReport& report,
                   TScreenSaverFactory factory = NewScreenSaverMain);

// The show drawn into another program's window, for an idle daemon: window,
// or when it is 0 the desktop's virtual root (__SWM_VROOT), else the root.
// No input is read; the program ends when the window is destroyed or on
// SIGTERM or SIGINT, the engine stopped first (sound, files). The show
// starts again at the new size when the window's size changes. An id that
// names no window ends it at once. Errors that escape a handler and the
// show's halts go to log, one line each naming the file: no window may open
// for them, since the daemon holds the keyboard and the mouse and nobody
// could answer it.
void RunX11Hack(Display* display, TWindowId window, const TErrorLog& log);

}  // namespace show
