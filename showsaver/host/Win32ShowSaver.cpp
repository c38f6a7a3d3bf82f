// showsaver.scr: the screen-saver program on Windows, started by the system
// as NAME.scr with /s, /p HWND or /c[:HWND].
#include <cstdio>

#include "platform/SoundBackend.h"
#include "platform/SysUtils.h"
#include "platform/win32/MciSound.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Desktop.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/host/Win32SaverForm.h"
#include "showsaver/settings/ErrorReport.h"
#include "showsaver/settings/Win32SettingsDialog.h"

namespace show {
namespace {

class TWin32SaverWindows : public TSaverWindows {
 public:
  explicit TWin32SaverWindows(TWin32Desktop& desktop) : desktop_(desktop) {}
  void RunSettingsDialog(TWindowId owner) override {
    RunWin32SettingsDialog(owner, desktop_.HiddenFromTaskbar());
  }
  void RunPreviewWindow(TWindowId host) override {
    RunWin32Preview(host, [](const std::exception& e) { ShowException(e); });
  }
  void RunFullScreenWindow() override {
    RunWin32FullScreen(desktop_.HiddenFromTaskbar(), LogToStderr);
  }
  // Idle daemons are an X11 matter: nothing to draw into here.
  void RunHackWindow(TWindowId) override {}

 private:
  TWin32Desktop& desktop_;
};

}  // namespace
}  // namespace show

// The C runtime's argv is in the ANSI code page: the arguments are taken
// from the system's wide command line instead, in UTF-8.
int main() {
  show::SetExeName(nullptr);  // the program's own file, whatever argv[0] says
  show::SetCommandLine(show::Utf8Arguments());
  try {
    // The show's music plays through the multimedia library (MCI and the
    // wave-sound call).
    show::TMciSoundBackend sound;
    show::SetDefaultSoundBackend(&sound);
    show::TWin32Desktop desktop;
    show::TWin32SaverWindows windows(desktop);
    return show::SaverEntry(desktop, windows);
  } catch (const std::exception& e) {
    show::ShowException(e);
    return 1;
  }
}
