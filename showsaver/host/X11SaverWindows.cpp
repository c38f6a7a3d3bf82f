#include "showsaver/host/X11SaverWindows.h"

#include "platform/fltk/Controls.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "showsaver/settings/ErrorReport.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/X11SaverForm.h"

namespace show {

// The settings dialog is the main window: the loop runs until it closes. An
// error that escapes an event handler gets the standard error report and the
// loop goes on.
void TX11SaverWindows::RunSettingsDialog(TWindowId owner) {
  UseDialogBackground();
  TCaSaverConfig form(ScreenMessageBoxes(), owner);
  form.SkipTaskbar = desktop_.HiddenFromTaskbar();
  RunDialog(form, [](const std::exception& e) { ShowException(e); });
}

// The saver window in the preview and full-screen modes; errors that escape
// its handlers get the standard error report.
void TX11SaverWindows::RunPreviewWindow(TWindowId host) {
  RunX11Preview(desktop_.Dpy(), host, [](const std::exception& e) { ShowException(e); });
}

// The full-screen show draws its errors on its own window; both it and the
// daemon mode write one line for each to standard error, naming the file
// (the daemons log it; a box could not be answered under a daemon, which
// holds the keyboard and the mouse).
void TX11SaverWindows::RunFullScreenWindow() {
  RunX11FullScreen(desktop_.Dpy(), desktop_.HiddenFromTaskbar(), desktop_.HoldsInput(), LogToStderr);
}

void TX11SaverWindows::RunHackWindow(TWindowId window) { RunX11Hack(desktop_.Dpy(), window, LogToStderr); }

}  // namespace show
