#include "showsaver/host/Win32SaverForm.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/Screen.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32Window.h"
#include "showsaver/host/HackRules.h"
#include "showsaver/host/SaverFormRuns.h"

namespace show {

namespace {

// The primary monitor's size is the screen's size for the show.
void SetScreenFromSystem() {
  const TRect r = PrimaryMonitorBounds();
  Screen().Width = r.Width();
  Screen().Height = r.Height();
}

// A black window without a cursor over each of the covers' rectangles,
// bound to the same handlers as the show's window: the same key or mouse
// move ends the show on any of them. Shown before the show's window, which
// then comes out on top of them and takes the input focus.
std::vector<std::unique_ptr<TWin32Window>> CoverOtherMonitors(TWin32App& app, const std::vector<TRect>& covers,
                                                              TCaSaverForm& form) {
  std::vector<std::unique_ptr<TWin32Window>> windows;
  for (const TRect& monitor : covers) {
    auto cover = std::make_unique<TWin32Window>(app, 0, monitor, TWin32WindowKind::Cover);
    if (cover->Destroyed()) continue;  // a monitor left bare beats no show
    cover->SetCursorVisible(false);
    ConnectInput(*cover, form);
    cover->Show();
    windows.push_back(std::move(cover));
  }
  return windows;
}

}  // namespace

void RunWin32FullScreen(bool skipTaskbar, const TErrorLog& log, TScreenSaverFactory factory,
                        const std::vector<TRect>& monitors) {
  UseMonitorPixels();
  const TFullScreenLayout layout = FullScreenLayout(monitors.empty() ? Monitors() : monitors);
  Screen().Width = layout.Show.Width();
  Screen().Height = layout.Show.Height();
  TWin32App app;
  app.SkipTaskbar = skipTaskbar;
  TWin32Window window(app, 0, layout.Show, TWin32WindowKind::FullScreen);
  if (window.Destroyed()) return;
  TFormWindowOf<TWin32Window> formWindow(window, layout.Show.Left, layout.Show.Top);
  RunFullScreenForm(app, window, formWindow, std::move(factory), log,
                    [&](TCaSaverForm& form) { return CoverOtherMonitors(app, layout.Covers, form); });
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
