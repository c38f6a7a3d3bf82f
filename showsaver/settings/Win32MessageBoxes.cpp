// The screen's message boxes on Windows: the system's own MessageBoxW,
// modal over the program's active window. Messages and captions are UTF-8,
// as the FLTK boxes on Linux take them: a path in a message shows with all
// its characters.
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Dialog.h"
#include "showsaver/settings/ErrorReport.h"

namespace show {

namespace {

class TWin32MessageBoxes : public TMessageBoxes {
 public:
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    const UINT type = MB_OK | (icon == TMessageIcon::miError ? MB_ICONERROR : 0);
    ::MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(caption).c_str(), type);
  }
};

}  // namespace

TMessageBoxes& ScreenMessageBoxes() {
  static TWin32MessageBoxes boxes;
  return boxes;
}

}  // namespace show
