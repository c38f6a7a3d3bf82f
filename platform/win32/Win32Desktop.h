// TDesktop on Windows: the system's foreground and parent windows, and its
// notice that a screen saver runs.
#pragma once

#include "platform/Desktop.h"

namespace show {

class TWin32Desktop : public TDesktop {
 public:
  void HideFromTaskbar() override { hidden_ = true; }
  bool HiddenFromTaskbar() const { return hidden_; }
  TWindowId ForegroundWindow() override;
  TWindowId ParentWindow(TWindowId window) override;
  void SetScreenSaverRunning(bool running) override;

 private:
  bool hidden_ = false;
};

}  // namespace show
