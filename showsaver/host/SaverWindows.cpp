#include "showsaver/host/SaverWindows.h"

#include <cstdio>

namespace show {

// The saver window and the settings dialog are not built yet: each mode ends
// at once without a window.
void TX11SaverWindows::RunSettingsDialog() { std::fprintf(stderr, "showsaver: the settings dialog is not built yet\n"); }
void TX11SaverWindows::RunPreviewWindow(HWND) { std::fprintf(stderr, "showsaver: the preview is not built yet\n"); }
void TX11SaverWindows::RunFullScreenWindow() { std::fprintf(stderr, "showsaver: the full-screen show is not built yet\n"); }

}  // namespace show
