// The entry sequence of showsaver: the command-line modes.
#pragma once

#include <cstdint>

#include "platform/Desktop.h"

namespace show {

enum TSaverMode : uint8_t { smSettings = 0, smPreview = 1, smRun = 2, smPassword = 3 };

// Settled by ParseMode before any window exists.
extern TSaverMode SaverMode;
// The settings dialog's owner; settled by RunSettings.
extern HWND SettingsParent;

// The windows each mode opens and the message loop that runs them.
class TSaverWindows {
 public:
  virtual ~TSaverWindows() = default;
  // Creates the settings dialog as the main window and runs the loop.
  virtual void RunSettingsDialog() = 0;
  // Creates the saver window inside host, starts the show and runs the loop.
  virtual void RunPreviewWindow(HWND host) = 0;
  // Creates the full-screen saver window and runs the loop.
  virtual void RunFullScreenWindow() = 0;
};

// a when flag is true, else b.
constexpr int32_t Choose(bool flag, int32_t a, int32_t b) { return flag ? a : b; }

void HideFromTaskbar(TDesktop& desktop);
TSaverMode ParseMode();
void RunSettings(TDesktop& desktop, TSaverWindows& windows);
void RunPreview(TSaverWindows& windows);
void RunFullScreen(TDesktop& desktop, TSaverWindows& windows);

// The program entry after the platform's start-up: hides from the task bar,
// reads the mode and runs it. Returns the exit code, 0.
int SaverEntry(TDesktop& desktop, TSaverWindows& windows);

}  // namespace show
