// The saver's window on Windows: frames reach the window, the preview's
// child window lives in its host and goes with it, and the preview shows
// the show in the host until the host goes. Needs a display: run under Wine
// with one (tests/wine runs it on a private X server).
#include <gtest/gtest.h>
// The form's constants before windows.h, which names some of them as macros.
#include "showsaver/host/CaSaverForms.h"
#include "showsaver/host/Win32SaverForm.h"

#include <windows.h>

#include "platform/Timer.h"
#include "platform/win32/Win32App.h"
#include "platform/win32/Win32Window.h"
#include "showsaver/engine/CbScreenSaver.h"
#include "showsaver/host/SaverModes.h"
#include "tests/support/RedEngine.h"

namespace show {
namespace {

constexpr TColor kRed = 0x0000FF;  // TColor: red in the lowest byte

// The colour the window shows at (x, y) of its client area, as 0x00RRGGBB.
uint32_t ShownPixel(::HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

::HWND MakeHost(int w, int h) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"TestHost";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, w, h,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(Win32Window, DrawingReachesTheWindowAsOneFrameOnPresent) {
  TWin32App app;
  TWin32Window window(app, 0, Bounds(0, 0, 120, 90), TWin32WindowKind::FullScreen);
  ASSERT_FALSE(window.Destroyed());
  window.Show();
  Pump();
  const ::HWND hwnd = reinterpret_cast<::HWND>(window.Handle());
  EXPECT_EQ(ShownPixel(hwnd, 60, 45), 0u);  // black until something is drawn
  window.Canvas().Brush.Color = kRed;
  window.Canvas().FillRect(Rect(10, 10, 50, 40));
  Pump();
  EXPECT_EQ(ShownPixel(hwnd, 10, 10), 0u);  // not before the frame
  window.Present();
  EXPECT_EQ(ShownPixel(hwnd, 10, 10), 0xFF0000u);
  EXPECT_EQ(ShownPixel(hwnd, 49, 39), 0xFF0000u);
  EXPECT_EQ(ShownPixel(hwnd, 50, 40), 0u);
  // A new size gives a new picture in the window's colour.
  window.SetColor(clWhite);
  window.SetBounds(0, 0, 100, 80);
  window.Present();
  EXPECT_EQ(ShownPixel(hwnd, 20, 20), 0xFFFFFFu);
}

TEST(Win32Window, AChildGoesWithItsHost) {
  TWin32App app;
  const ::HWND host = MakeHost(160, 120);
  ASSERT_TRUE(host);
  TWin32Window child(app, reinterpret_cast<uintptr_t>(host), Bounds(0, 0, 160, 120), TWin32WindowKind::Child);
  ASSERT_FALSE(child.Destroyed());
  EXPECT_EQ(GetParent(reinterpret_cast<::HWND>(child.Handle())), host);
  int destroyed = 0;
  child.OnDestroy = [&] { ++destroyed; };
  DestroyWindow(host);
  EXPECT_TRUE(child.Destroyed());
  EXPECT_EQ(destroyed, 1);
  // A parent that names no window gives a window born destroyed.
  TWin32Window orphan(app, 0x7FFF0000, Bounds(0, 0, 10, 10), TWin32WindowKind::Child);
  EXPECT_TRUE(orphan.Destroyed());
}

using test::RedEngine;

TEST(Win32Preview, ShowsTheShowInTheHostUntilTheHostGoes) {
  SaverMode = smPreview;
  const ::HWND host = MakeHost(160, 120);
  ASSERT_TRUE(host);
  bool previewMade = false;
  uint32_t shown = 0;
  // While the preview's loop runs: look at the host, then close it.
  TTimer look;
  look.SetInterval(500);
  look.OnTimer = [&] {
    look.SetEnabled(false);
    shown = ShownPixel(host, 80, 60);
    DestroyWindow(host);
  };
  look.SetEnabled(true);
  RunWin32Preview(
      static_cast<show::TWindowId>(reinterpret_cast<uintptr_t>(host)), [](const std::exception& e) { FAIL() << e.what(); },
      [&](TCanvas& canvas, const TRect& bounds, bool preview) -> TScreenSaverPtr<> {
        previewMade = preview && bounds == Bounds(0, 0, 160, 120);
        return MakeScreenSaver<RedEngine>(canvas, bounds, preview);
      });
  EXPECT_TRUE(previewMade);
  EXPECT_EQ(shown, 0xFF0000u);
  EXPECT_FALSE(IsWindow(host));
  SaverMode = smSettings;
}

}  // namespace
}  // namespace show
