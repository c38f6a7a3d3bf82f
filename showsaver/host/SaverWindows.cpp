#include "showsaver/host/SaverWindows.h"

#include <FL/Fl.H>

#include <cstdio>

#include "platform/Graphics.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "showsaver/settings/ErrorReport.h"
#include "showsaver/host/X11SaverForm.h"

namespace show {

// The settings dialog is the main window: the loop runs until it closes. An
// error that escapes an event handler gets the standard error report and the
// loop goes on.
void TX11SaverWindows::RunSettingsDialog() {
  const uint32_t face = ColorToPixel(clBtnFace);
  Fl::background(uchar(face >> 16), uchar(face >> 8), uchar(face));
  TCaSaverConfig form;
  form.SkipTaskbar = desktop_.HiddenFromTaskbar();
  form.show();
  while (form.shown()) {
    try {
      Fl::wait();
    } catch (const std::exception& e) {
      ShowException(e);
    }
  }
}

// The saver window in the preview and full-screen modes; errors that escape
// its handlers get the standard error report.
void TX11SaverWindows::RunPreviewWindow(HWND host) {
  RunX11Preview(desktop_.Dpy(), host, [](const std::exception& e) { ShowException(e); });
}

void TX11SaverWindows::RunFullScreenWindow() {
  RunX11FullScreen(desktop_.Dpy(), desktop_.HiddenFromTaskbar(), [](const std::exception& e) { ShowException(e); });
}

// Under a daemon errors go to standard error, which the daemon logs: a
// message box there could not be answered, since the daemon holds the
// keyboard and the mouse.
void TX11SaverWindows::RunHackWindow(HWND window) {
  RunX11Hack(desktop_.Dpy(), window,
             [](const std::exception& e) { std::fprintf(stderr, "showsaver: %s\n", e.what()); });
}

}  // namespace show
