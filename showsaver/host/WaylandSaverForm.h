// The full-screen show on a Wayland compositor that offers layer-shell
// surfaces (sway, Hyprland, river, KDE's KWin): TCaSaverForm over a
// TWaylandWindow on one output, black covers on the others, run by the
// Wayland loop until the show ends. The other modes stay on X11.
#pragma once

#include <memory>

#include "platform/Desktop.h"
#include "showsaver/host/CaSaverForms.h"
#include "showsaver/host/SaverModes.h"

namespace show {

class TWaylandApp;

// The compositor the full-screen show runs on, when it runs on Wayland
// (ShowBackend.h: SHOW_BACKEND, WAYLAND_DISPLAY and layer-shell decide);
// nullptr for X11. A forced Wayland that cannot connect raises the error.
std::unique_ptr<TWaylandApp> WaylandForFullScreen();

// The show on one output: the one SHOW_OUTPUT names (its connector, such
// as DP-2), else the first the compositor announced; composed at that
// output's pixels. Every other output, and each one added while the show
// runs, gets a black cover without a cursor; the first key or the fourth
// pointer move on any of them ends the show, as on X11. When the show's
// output goes, the show ends. Errors are drawn on the show and logged as
// RunX11FullScreen does.
void RunWaylandFullScreen(TWaylandApp& app, const TErrorLog& log, TScreenSaverFactory factory = NewScreenSaverMain);

// The desktop of a Wayland session for the entry: no window of its own in
// a task bar, no foreground window to read, and no grab: the show's
// surfaces have the keyboard to themselves.
class TWaylandDesktop : public TDesktop {
 public:
  void HideFromTaskbar() override {}
  TWindowId ForegroundWindow() override { return 0; }
  TWindowId ParentWindow(TWindowId) override { return 0; }
  void SetScreenSaverRunning(bool) override {}
};

// The full-screen show on Wayland; every other mode as others runs it.
class TWaylandSaverWindows : public TSaverWindows {
 public:
  TWaylandSaverWindows(TWaylandApp& app, TSaverWindows& others) : app_(app), others_(others) {}
  void RunSettingsDialog(TWindowId owner) override { others_.RunSettingsDialog(owner); }
  void RunPreviewWindow(TWindowId host) override { others_.RunPreviewWindow(host); }
  void RunFullScreenWindow() override;
  void RunHackWindow(TWindowId window) override { others_.RunHackWindow(window); }

 private:
  TWaylandApp& app_;
  TSaverWindows& others_;
};

}  // namespace show
