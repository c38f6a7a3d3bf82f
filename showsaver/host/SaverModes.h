// The entry sequence of showsaver: the command-line modes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Desktop.h"

namespace show {

enum TSaverMode : uint8_t { smSettings = 0, smPreview = 1, smRun = 2, smPassword = 3, smHack = 4 };

// smHack: run by an idle daemon (xscreensaver and the ones that follow its
// conventions) with the first argument exactly -root, --root, -window-id or
// --window-id. The show draws into the daemon's window; the daemon owns
// input and locking.

// Settled by ParseMode before any window exists.
extern TSaverMode SaverMode;
// The settings dialog's owner; settled by RunSettings, which hands it to the
// dialog.
extern TWindowId SettingsParent;

// The windows each mode opens and the message loop that runs them.
class TSaverWindows {
 public:
  virtual ~TSaverWindows() = default;
  // Creates the settings dialog as the main window, owned by owner (none
  // when 0), and runs the loop.
  virtual void RunSettingsDialog(TWindowId owner) = 0;
  // Creates the saver window inside host, starts the show and runs the loop.
  virtual void RunPreviewWindow(TWindowId host) = 0;
  // Creates the full-screen saver window and runs the loop.
  virtual void RunFullScreenWindow() = 0;
  // Draws the show into window, or into the desktop's (virtual) root window
  // when window is 0, and runs the loop until the window goes or a
  // termination signal comes.
  virtual void RunHackWindow(TWindowId window) = 0;
};

void HideFromTaskbar(TDesktop& desktop);
TSaverMode ParseMode();
void RunSettings(TDesktop& desktop, TSaverWindows& windows);
void RunPreview(TSaverWindows& windows);
// The full-screen show, unless one already runs on this desktop (ShowLock.h):
// then it ends at once, with a line on stderr.
void RunFullScreen(TDesktop& desktop, TSaverWindows& windows);
// One line to log for each show file missing beside the program (NAME.epc,
// NAME.epi), naming it: the show then runs as the engine's rules say (black,
// or slides without pictures), and the user learns why.
void ReportMissingShowFiles(const std::function<void(const std::string&)>& log);
// Whether arg is one of the daemon's switches that select smHack.
bool IsHackSwitch(const std::string& arg);
// The daemon mode: -window-id ID (or --window-id ID) anywhere on the line
// names the window; otherwise the daemon's window from XSCREENSAVER_WINDOW,
// else the desktop's root. A -window-id without a nonzero number, or an
// XSCREENSAVER_WINDOW that is set but not a nonzero number, shows nothing.
void RunHack(TSaverWindows& windows);

// The program entry after the platform's start-up: hides from the task bar,
// reads the mode and runs it. Returns the exit code, 0.
int SaverEntry(TDesktop& desktop, TSaverWindows& windows);

}  // namespace show
