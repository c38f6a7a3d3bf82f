// The windows of the saver's modes on X11.
#pragma once

#include "platform/x11/X11Desktop.h"
#include "showsaver/host/SaverModes.h"

namespace show {

class TX11SaverWindows : public TSaverWindows {
 public:
  explicit TX11SaverWindows(TX11Desktop& desktop) : desktop_(desktop) {}
  void RunSettingsDialog(TWindowId owner) override;
  void RunPreviewWindow(TWindowId host) override;
  void RunFullScreenWindow() override;
  void RunHackWindow(TWindowId window) override;

 private:
  TX11Desktop& desktop_;
};

}  // namespace show
