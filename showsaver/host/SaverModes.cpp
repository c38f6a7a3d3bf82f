#include "showsaver/host/SaverModes.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ShowLock.h"
#include "platform/SysUtils.h"
#include "showsaver/host/ErrorText.h"

namespace show {

TSaverMode SaverMode = smSettings;
TWindowId SettingsParent = 0;

void HideFromTaskbar(TDesktop& desktop) { desktop.HideFromTaskbar(); }

bool IsHackSwitch(const std::string& arg) {
  return arg == "-root" || arg == "--root" || arg == "-window-id" || arg == "--window-id";
}

TSaverMode ParseMode() {
  if (ParamCount() == 0) return smSettings;
  // The daemon's words, exactly as the daemons write them; every other first
  // argument is read by its one letter.
  if (IsHackSwitch(ParamStr(1))) {
    SaverMode = smHack;
    return smHack;
  }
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
  const TWindowId n = static_cast<TWindowId>(NumericValue(s));
  SettingsParent = n == 0 ? desktop.ForegroundWindow() : desktop.ParentWindow(n);
  windows.RunSettingsDialog(SettingsParent);
}

void RunPreview(TSaverWindows& windows) {
  if (ParamCount() != 2) return;
  const TWindowId host = static_cast<TWindowId>(NumericValue(ParamStr(2)));
  if (host == 0) return;
  windows.RunPreviewWindow(host);
}

void ReportMissingShowFiles(const std::function<void(const std::string&)>& log) {
  const std::string settings = ChangeFileExt(ExeName(), ".epc");
  const std::string images = ChangeFileExt(ExeName(), ".epi");
  const std::string advice = "; start a show by its NAME.scr, beside its NAME.epc and NAME.epi";
  if (!FileExists(settings)) log(settings + ": no such file, so the show runs without its settings" + advice);
  if (!FileExists(images)) log(images + ": no such file, so the slides show without their pictures" + advice);
}

void RunFullScreen(TDesktop& desktop, TSaverWindows& windows) {
  // One show on screen at a time: a second one (a key binding and an idle
  // daemon both starting it, a double click) ends at once and leaves the
  // screen to the first.
  const TShowLock lock;
  if (!lock.Taken()) {
    LogToStderr("a show is already on screen; this one ends");
    return;
  }
  ReportMissingShowFiles(LogToStderr);
  desktop.SetScreenSaverRunning(true);
  // The notice is withdrawn however the loop ends.
  struct Withdraw {
    TDesktop& d;
    ~Withdraw() { d.SetScreenSaverRunning(false); }
  } withdraw{desktop};
  windows.RunFullScreenWindow();
}

void RunHack(TSaverWindows& windows) {
  for (int i = 1; i <= ParamCount(); ++i) {
    const std::string a = ParamStr(i);
    if (a == "-window-id" || a == "--window-id") {
      const TWindowId window = static_cast<TWindowId>(NumericValue(ParamStr(i + 1)));
      if (window != 0) windows.RunHackWindow(window);
      return;
    }
  }
  TWindowId window = 0;
  const char* env = std::getenv("XSCREENSAVER_WINDOW");
  if (env && *env) {
    window = static_cast<TWindowId>(NumericValue(env));
    if (window == 0) return;
  }
  windows.RunHackWindow(window);
}

int SaverEntry(TDesktop& desktop, TSaverWindows& windows) {
  HideFromTaskbar(desktop);
  switch (ParseMode()) {
    case smSettings: RunSettings(desktop, windows); break;
    case smPreview: RunPreview(windows); break;
    case smRun: RunFullScreen(desktop, windows); break;
    case smPassword: break;  // this saver has no password
    case smHack: RunHack(windows); break;
  }
  return 0;
}

}  // namespace show
