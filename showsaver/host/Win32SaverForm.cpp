// The form's rules come first: windows.h, included by the platform's files
// only, names some of the form's constants as macros.
#include "showsaver/host/Win32SaverForm.h"

#include <windows.h>

#include "platform/Screen.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32Window.h"

namespace show {

namespace {

class TWin32FormWindow : public TSaverFormWindow {
 public:
  explicit TWin32FormWindow(TWin32Window& window) : window_(window) {}
  void SetColor(TColor color) override { window_.SetColor(color); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    window_.SetBounds(left, top, width, height);
  }
  TRect BoundsRect() const override { return window_.BoundsRect(); }
  TCanvas& Canvas() override { return window_.Canvas(); }
  void Close() override { window_.Close(); }
  void ShowCursor(bool show) override { window_.SetCursorVisible(show); }

 private:
  TWin32Window& window_;
};

// The form's handlers on the window's messages; close and destroy go
// through the form's WndProc.
void Connect(TWin32Window& window, TCaSaverForm& form) {
  window.OnActivate = [&form] { form.FormActivate(); };
  window.OnKeyDown = [&form](unsigned key, unsigned shift) { form.FormKeyDown(static_cast<uint16_t>(key), shift); };
  window.OnMouseMove = [&form](unsigned shift, int x, int y) { form.FormMouseMove(shift, x, y); };
  window.OnCloseRequest = [&form] { form.WndProc(WM_CLOSE); };
  window.OnDestroy = [&form] { form.WndProc(WM_DESTROY); };
}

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
  TWin32FormWindow formWindow(window);
  TSaverFormContext context;
  context.ErrorLog = log;
  {
    TCaSaverForm form(formWindow, std::move(factory), context);
    app.OnException = [&form](const std::exception& e) { form.ReportError(e); };
    Connect(window, form);
    window.Show();
    app.Run();
    app.OnException = nullptr;
  }  // FormDestroy while the window still exists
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
  TWin32FormWindow formWindow(window);
  TCaSaverForm form(formWindow, std::move(factory));
  Connect(window, form);
  formWindow.SetBounds(0, 0, width, height);
  window.Show();
  // Not caught: an engine that cannot start ends the preview.
  form.StartSaver();
  app.Run();
}

}  // namespace show
