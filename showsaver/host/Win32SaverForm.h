// The saver window on Windows: TCaSaverForm over a TWin32Window, run by the
// message loop until the window closes.
#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "showsaver/host/CaSaverForms.h"

namespace show {

// Where errors that escape a message handler go (the loop goes on after).
using TErrorReport = std::function<void(const std::exception&)>;

// The full-screen show: a window over the primary monitor, started when it
// is first activated, ended by the user or by a close message, and a black
// window over each other monitor that ends it on the same input
// (FullScreenLayout). With skipTaskbar they stay out of the task bar. An
// error that escapes a handler is drawn on the show's window
// (TCaSaverForm::ReportError); log gets its line once, and one line for each
// halt of the show. The process becomes per-monitor DPI aware first, so
// that the show is composed at the primary monitor's own pixels. monitors:
// primary first; empty, the system's (Monitors()); tests give their own.
void RunWin32FullScreen(bool skipTaskbar, const TErrorLog& log, TScreenSaverFactory factory = NewScreenSaverMain,
                        const std::vector<TRect>& monitors = {});

// The preview inside host: a child window of the host's client size that
// starts the show at once and ends when the host goes. A number that names
// no window ends it at once, without a window.
void RunWin32Preview(TWindowId host, const TErrorReport& report, TScreenSaverFactory factory = NewScreenSaverMain);

}  // namespace show
