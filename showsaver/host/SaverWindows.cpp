#include "showsaver/host/SaverWindows.h"

#include <FL/Fl.H>

#include <cstdio>

#include "platform/Graphics.h"
#include "showsaver/settings/CaSaverConfigs.h"
#include "showsaver/settings/ErrorReport.h"

namespace show {

// The settings dialog is the main window: the loop runs until it closes. An
// error that escapes an event handler gets the standard error report and the
// loop goes on.
void TX11SaverWindows::RunSettingsDialog() {
  const uint32_t face = ColorToPixel(clBtnFace);
  Fl::background(uchar(face >> 16), uchar(face >> 8), uchar(face));
  TCaSaverConfig form;
  form.show();
  while (form.shown()) {
    try {
      Fl::wait();
    } catch (const std::exception& e) {
      ShowException(e);
    }
  }
}

// The saver window is not built yet: these modes end at once without a window.
void TX11SaverWindows::RunPreviewWindow(HWND) { std::fprintf(stderr, "showsaver: the preview is not built yet\n"); }
void TX11SaverWindows::RunFullScreenWindow() { std::fprintf(stderr, "showsaver: the full-screen show is not built yet\n"); }

}  // namespace show
