// The form's rules come first: windows.h, included by the platform's files
// only, names some of the form's constants as macros.
#include "showsaver/host/Win32SaverForm.h"

#include <windows.h>

#include "platform/Screen.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32Window.h"
#include "showsaver/host/SaverFormRuns.h"

namespace show {

namespace {

// The primary monitor's size is the screen's size for the show.
void SetScreenFromSystem() {
  Screen().Width = GetSystemMetrics(SM_CXSCREEN);
  Screen().Height = GetSystemMetrics(SM_CYSCREEN);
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
  const ::HWND parent = reinterpret_cast<::HWND>(static_cast<uintptr_t>(host));
  RECT client;
  if (!IsWindow(parent) || !GetClientRect(parent, &client)) return;
  SetScreenFromSystem();
  TWin32App app;
  app.OnException = report;
  const int32_t width = client.right - client.left, height = client.bottom - client.top;
  TWin32Window window(app, reinterpret_cast<uintptr_t>(parent), Bounds(0, 0, width, height),
                      TWin32WindowKind::Child);
  if (window.Destroyed()) return;  // the host went away meanwhile
  RunPreviewForm(app, window, width, height, std::move(factory));
}

}  // namespace show
