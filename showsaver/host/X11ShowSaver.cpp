// showsaver: the screen-saver program.
#include <memory>

#include "platform/Files.h"
#include "platform/SoundBackend.h"
#include "platform/SysUtils.h"
#include "platform/sdl/SdlSound.h"
#include "platform/wayland/WaylandApp.h"
#include "platform/x11/X11Desktop.h"
#include "showsaver/host/ErrorText.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/host/WaylandSaverForm.h"
#include "showsaver/host/X11SaverWindows.h"

int main(int argc, char** argv) {
  show::OpenStandardFilesIfClosed();
  show::SetExeName(argv[0]);
  show::SetCommandLine(argc, argv);
  try {
    // The show's music plays through SDL's mixer; the device opens on the
    // first play only.
    show::TSdlSoundBackend sound;
    show::SetDefaultSoundBackend(&sound);
    show::TX11Desktop desktop;
    show::TX11SaverWindows windows(desktop);
    // The full-screen show runs natively on a Wayland compositor that can
    // place it (WaylandSaverForm.h); everything else on X11.
    if (show::ParseMode() == show::smRun) {
      if (std::unique_ptr<show::TWaylandApp> wayland = show::WaylandForFullScreen()) {
        show::TWaylandDesktop waylandDesktop;
        show::TWaylandSaverWindows waylandWindows(*wayland, windows);
        return show::SaverEntry(waylandDesktop, waylandWindows);
      }
    }
    return show::SaverEntry(desktop, windows);
  } catch (const std::exception& e) {
    show::LogToStderr(show::ErrorLine(e));
    return 1;
  }
}
