// A window of the saver on Windows with a canvas over it.
//
// The canvas draws into a DIB section of the window's size. Drawing only
// marks the part it changed; the loop brings the changed part onto the
// window as one frame after each round of messages and timers (Present), so
// the window shows whole drawing steps only and a transition reaches it at
// the pace its steps are drawn. Parts the system asks to repaint are put
// back from the DIB section.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Graphics.h"

namespace show {

class TWin32App;
class TDibSurface;

enum class TWin32WindowKind {
  // A top-level window over the whole screen: borderless, above the others,
  // with key and mouse input.
  FullScreen,
  // A child of another program's window (the preview); no input is read.
  Child,
  // A black top-level window over another monitor during the full-screen
  // show: above the others and with input as FullScreen, but without a
  // picture of its own (nothing is drawn on it: its canvas has no surface),
  // and shown without taking the activation from the show's window.
  Cover,
};

class TWin32Window : private TCanvasObserver {
 public:
  // Creates the window (not yet shown) inside parent (a window handle as a
  // number; 0 for FullScreen). When the parent names no window, the window
  // is born destroyed: Destroyed() is true.
  TWin32Window(TWin32App& app, uintptr_t parent, const TRect& bounds, TWin32WindowKind kind);
  ~TWin32Window() override;
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  // The window's handle as a number.
  uintptr_t Handle() const { return handle_; }
  bool Destroyed() const { return destroyed_; }

  // Shows the window (brought to the front and given the input, for
  // FullScreen; brought to the front only, for Cover).
  void Show();
  // Hides the window and ends the application's loop: the window is the
  // program's main window.
  void Close();
  // Position in the parent and size; a new size gives a new DIB section,
  // filled with the window colour (a Cover has none: it is painted in that
  // colour).
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return bounds_; }
  void SetColor(TColor color) { color_ = color; }
  // No cursor over the window, or the arrow again.
  void SetCursorVisible(bool visible);

  TCanvas& Canvas() { return canvas_; }

  // Puts what was drawn since the last frame onto the window.
  void Present();

  // Messages, each handled on the loop's thread. Activate comes when the
  // window becomes the active one.
  std::function<void()> OnActivate;
  std::function<void(unsigned key, unsigned shift)> OnKeyDown;
  // The pointer moved over the window: a WM_MOUSEMOVE at the position the
  // pointer had before (as the system sends when a window appears under it
  // or the windows' order changes) is no move and does not come here.
  std::function<void(unsigned shift, int x, int y)> OnMouseMove;
  // WM_CLOSE: something asks the window to close.
  std::function<void()> OnCloseRequest;
  // WM_DESTROY: the window goes, as when its host window goes.
  std::function<void()> OnDestroy;

  // The window procedure's work for one message; false leaves the message
  // to the system.
  bool Handle(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result);

 private:
  void Drawn(TDrawKind kind, const TRect& rect) override;
  void MakeSurface(int32_t width, int32_t height);
  void Paint();

  TWin32App& app_;
  TWin32WindowKind kind_;
  uintptr_t handle_ = 0;
  bool destroyed_ = false;
  bool cursorVisible_ = true;
  // The pointer's last position on the screen, from the window's mouse moves
  // and, before the first, from where it was when the window was shown.
  std::optional<std::pair<int, int>> pointer_;
  TRect bounds_;
  TColor color_ = clBlack;
  TRect dirty_;  // drawn since the last frame
  std::unique_ptr<TDibSurface> surface_;
  TCanvas canvas_;
};

// The primary monitor's rectangle on the screen (SM_CXSCREEN, SM_CYSCREEN).
TRect PrimaryMonitorBounds();

// The desktop's monitors (EnumDisplayMonitors), the primary one first, in the
// coordinates of the virtual screen: the primary's top-left corner is (0, 0),
// monitors left of or above it have negative coordinates. In physical pixels
// once the process is per-monitor DPI aware. Never empty: without a monitor
// marked primary, PrimaryMonitorBounds() comes first.
std::vector<TRect> Monitors();

// Makes the process per-monitor DPI aware (version 2), so that monitors,
// windows and their pictures are counted in the monitors' own pixels, not
// scaled by the system. Where the system has no such call (before Windows 10
// 1703, older Wine) or the program's manifest has decided already, nothing
// changes. Call before the first window is made.
void UseMonitorPixels();

// The client area of a window (a window handle as a number) at (0, 0), or
// nothing when the number names no window.
std::optional<TRect> ClientBounds(uintptr_t window);

}  // namespace show
