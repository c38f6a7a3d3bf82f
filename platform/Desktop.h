// What the saver's entry asks of the window system before any window of its
// own exists. The X11 form is in platform/x11/X11Desktop; tests use fakes.
#pragma once

#include <cstdint>

namespace show {

// A native window by its number: an X window id on X11, a window handle
// as a number on Windows (the command line names windows so).
using TWindowId = uint32_t;

class TDesktop {
 public:
  virtual ~TDesktop() = default;
  // Every top-level window the program creates from now on stays out of the
  // task bar.
  virtual void HideFromTaskbar() = 0;
  // The window now in the foreground, or 0.
  virtual TWindowId ForegroundWindow() = 0;
  // The parent or owner of a window, or 0 (also for a top-level window and
  // for an id that names no window).
  virtual TWindowId ParentWindow(TWindowId window) = 0;
  // Tells the system that a screen saver starts or stops running.
  virtual void SetScreenSaverRunning(bool running) = 0;
};

}  // namespace show
