#include "showsaver/host/SaverModes.h"

#include <string>

#include "platform/SysUtils.h"

namespace show {

TSaverMode SaverMode = smSettings;
HWND SettingsParent = 0;

void HideFromTaskbar(TDesktop& desktop) { desktop.HideFromTaskbar(); }

TSaverMode ParseMode() {
  if (ParamCount() == 0) return smSettings;
  std::string s = UpperCase(ParamStr(1));
  s.erase(0, 1);  // the switch character, whatever it is
  if (s.empty()) return smSettings;
  TSaverMode mode;
  switch (s[0]) {
    case 'A': mode = smPassword; break;
    case 'P': mode = smPreview; break;
    case 'S': mode = smRun; break;
    default: mode = smSettings; break;
  }
  SaverMode = mode;
  return mode;
}

void RunSettings(TDesktop& desktop, TSaverWindows& windows) {
  std::string s = ParamStr(1);
  s.erase(0, s.size() < 3 ? s.size() : 3);  // "/c:" in front of the owner
  const HWND n = static_cast<HWND>(NumericValue(s));
  SettingsParent = n == 0 ? desktop.ForegroundWindow() : desktop.ParentWindow(n);
  windows.RunSettingsDialog();
}

void RunPreview(TSaverWindows& windows) {
  if (ParamCount() != 2) return;
  const HWND host = static_cast<HWND>(NumericValue(ParamStr(2)));
  if (host == 0) return;
  windows.RunPreviewWindow(host);
}

void RunFullScreen(TDesktop& desktop, TSaverWindows& windows) {
  desktop.SetScreenSaverRunning(true);
  // The notice is withdrawn however the loop ends.
  struct Withdraw {
    TDesktop& d;
    ~Withdraw() { d.SetScreenSaverRunning(false); }
  } withdraw{desktop};
  windows.RunFullScreenWindow();
}

int SaverEntry(TDesktop& desktop, TSaverWindows& windows) {
  HideFromTaskbar(desktop);
  switch (ParseMode()) {
    case smSettings: RunSettings(desktop, windows); break;
    case smPreview: RunPreview(windows); break;
    case smRun: RunFullScreen(desktop, windows); break;
    case smPassword: break;  // this saver has no password
  }
  return 0;
}

}  // namespace show
