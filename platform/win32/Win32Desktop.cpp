#include "platform/win32/Win32Desktop.h"

#include <windows.h>

namespace show {

namespace {

// Window handles fit in 32 bits on 64-bit Windows too, which is how other
// programs pass them on the command line.
::HWND Native(show::TWindowId window) { return reinterpret_cast<::HWND>(static_cast<uintptr_t>(window)); }
show::TWindowId Number(::HWND window) { return static_cast<show::TWindowId>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace

TWindowId TWin32Desktop::ForegroundWindow() { return Number(GetForegroundWindow()); }

// The parent of a child window, else the owner of a top-level one; 0 for a
// top-level window without an owner and for a number that names no window.
TWindowId TWin32Desktop::ParentWindow(TWindowId window) {
  const ::HWND w = Native(window);
  if (!IsWindow(w)) return 0;
  if (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) return Number(GetAncestor(w, GA_PARENT));
  return Number(GetWindow(w, GW_OWNER));
}

void TWin32Desktop::SetScreenSaverRunning(bool running) {
  BOOL old = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &old, 0);
}

}  // namespace show
