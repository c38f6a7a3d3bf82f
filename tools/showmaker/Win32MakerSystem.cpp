#include "tools/showmaker/MakerSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <FL/Fl_Window.H>

#include "platform/win32/MciSound.h"
#include "tools/showpack/ShowSystem.h"

namespace show::maker {

std::unique_ptr<TSoundBackend> MakeSoundBackend() { return std::make_unique<TMciSoundBackend>(); }

void UseProgramIcon() {
  // Icon 1 of the program's resources, at the sizes of the title bar and of
  // the task switcher; the system frees them with the process.
  const HINSTANCE self = GetModuleHandleW(nullptr);
  auto icon = [self](int w, int h) {
    return static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, w, h, LR_DEFAULTCOLOR));
  };
  Fl_Window::default_icons(icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)),
                           icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
}

std::string UserPicturesFolder() {
  for (const KNOWNFOLDERID& id : {FOLDERID_Pictures, FOLDERID_Profile}) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
      folder = pack::Utf8Of(std::filesystem::path(path));
    CoTaskMemFree(path);
    if (!folder.empty()) return folder;
  }
  return "";
}

}  // namespace show::maker
