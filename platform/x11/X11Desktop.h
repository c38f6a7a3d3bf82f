// TDesktop over an X display.
#pragma once

#include "platform/Desktop.h"

typedef struct _XDisplay Display;

namespace show {

// Opens the display on first use; raises Exception("cannot open display ...")
// when there is none.
class TX11Desktop : public TDesktop {
 public:
  TX11Desktop() = default;
  ~TX11Desktop() override;

  // Remembered for the windows the program makes afterwards; see
  // HiddenFromTaskbar.
  void HideFromTaskbar() override;
  // Whether HideFromTaskbar was called: every top-level window the program
  // makes carries _NET_WM_STATE_SKIP_TASKBAR then.
  bool HiddenFromTaskbar() const { return hiddenFromTaskbar_; }
  // The root window's _NET_ACTIVE_WINDOW, or 0.
  TWindowId ForegroundWindow() override;
  // The X parent, or the WM_TRANSIENT_FOR owner when the parent is the root
  // (0 when it has neither or the id names no window).
  TWindowId ParentWindow(TWindowId window) override;
  // A keyboard and pointer grab on the root window while the show runs, so
  // that no other program takes input from under the show; the program's own
  // windows still receive their events.
  void SetScreenSaverRunning(bool running) override;
  // Whether the keyboard grab of SetScreenSaverRunning(true) was had: false
  // while another program held the keyboard then.
  bool HoldsInput() const { return holdsInput_; }

  Display* Dpy();

 private:
  Display* display_ = nullptr;
  bool hiddenFromTaskbar_ = false;
  bool holdsInput_ = false;
};

}  // namespace show
