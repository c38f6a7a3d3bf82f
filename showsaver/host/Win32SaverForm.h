// The saver window on Windows: TCaSaverForm over a TWin32Window, run by the
// message loop until the window closes.
#pragma once

#include <exception>
#include <functional>

#include "platform/Desktop.h"
#include "showsaver/host/CaSaverForms.h"

namespace show {

// Where errors that escape a message handler go (the loop goes on after).
using TErrorReport = std::function<void(const std::exception&)>;

// The full-screen show: a window over the whole screen, started when it is
// first activated, ended by the user or by a close message. With
// skipTaskbar it stays out of the task bar. An error that escapes a handler
// is drawn on the window (TCaSaverForm::ReportError); log gets its line
// once, and one line for each halt of the show.
void RunWin32FullScreen(bool skipTaskbar, const TErrorLog& log, TScreenSaverFactory factory = NewScreenSaverMain);

// The preview inside host: a child window of the host's client size that
// starts the show at once and ends when the host goes. A number that names
// no window ends it at once, without a window.
void RunWin32Preview(TWindowId host, const TErrorReport& report, TScreenSaverFactory factory = NewScreenSaverMain);

}  // namespace show
