#include "showsaver/host/Win32SaverForm.h"

#include <optional>

#include "platform/Screen.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32Window.h"
#include "showsaver/host/SaverFormRuns.h"

namespace show {

namespace {

// The primary monitor's size is the screen's size for the show.
void SetScreenFromSystem() {
  const TRect r = PrimaryMonitorBounds();
  Screen().Width = r.Width();
  Screen().Height = r.Height();
}

}  // namespace

void RunWin32FullScreen(bool skipTaskbar, const TErrorLog& log, TScreenSaverFactory factory) {
  SetScreenFromSystem();
  TWin32App app;
  app.SkipTaskbar = skipTaskbar;
  TWin32Window window(app, 0, Bounds(0, 0, Screen().Width, Screen().Height), TWin32WindowKind::FullScreen);
  if (window.Destroyed()) return;
  TFormWindowOf<TWin32Window> formWindow(window);
  RunFullScreenForm(app, window, formWindow, std::move(factory), log, [](TCaSaverForm&) { return 0; });
}

void RunWin32Preview(TWindowId host, const TErrorReport& report, TScreenSaverFactory factory) {
  const std::optional<TRect> client = ClientBounds(host);
  if (!client) return;
  SetScreenFromSystem();
  TWin32App app;
  app.OnException = report;
  const int32_t width = client->Width(), height = client->Height();
  TWin32Window window(app, host, *client, TWin32WindowKind::Child);
  if (window.Destroyed()) return;  // the host went away meanwhile
  RunPreviewForm(app, window, width, height, std::move(factory));
}

}  // namespace show
